#pragma once
// What the pictures of a document resident at once may take once loaded.
// Each picture may be up to 8192 x 8192 (256 MB decoded) and compresses to a
// few hundred KB, so a small document could otherwise make us decode
// gigabytes. Every picture is counted from its header, as the texture it
// becomes holds it (sides rounded up to powers of two, every level, block-
// compressed levels stored decoded, plus the memory copy a block-compressed
// or signed texture keeps: gfx::TextureHeldBytes), before any is decoded;
// the slide check and loading ahead count the textures the same way.
// Resident at once are the pictures of the slide on screen and of the next
// one, and those no slide owns (a module's, loaded with the document, and
// those handed out outside any slide). A document is refused (DS_Error
// naming the limit) when the modules' pictures and any one of its own do
// not fit together; the slide show refuses a slide whose pictures do not
// fit (naming the slide) once its slides are set up, before anything of
// theirs is decoded, keeps and loads a slide's pictures ahead only while
// they fit beside those on screen, and withholds a picture first taken
// during play that does not fit beside them.

#include <cstdint>
#include <span>
#include <string>

// 1 GiB of 32-bit pixels.
inline constexpr std::uint64_t kDocumentPictureBudget = std::uint64_t(1) << 30;

// The budget documents are read with: kDocumentPictureBudget unless a test
// lowered it.
std::uint64_t DocumentPictureBudget();
// Test hook: another budget for documents read afterwards; 0 restores the
// standard one.
void SetDocumentPictureBudgetForTesting(std::uint64_t bytes);

// The bytes the texture of a stored picture holds once loaded with the
// standard parameters, from the picture's header; 0 for bytes that are no
// picture, whose header states one its decoder refuses (larger than the
// decoders take, say), or that is never made into a texture (a DDS cube map
// or volume).
std::uint64_t StoredPictureTextureBytes(std::span<const std::uint8_t> picture);

// "1024 MB" for whole mebibytes, else the bytes counted.
std::string PictureBudgetText(std::uint64_t bytes);

class PictureBudget {
public:
    explicit PictureBudget(std::uint64_t limit = DocumentPictureBudget()) : m_limit(limit) {}

    // Counts one stored picture from its header as the texture it becomes;
    // throws DS_Error when the pictures counted so far exceed the limit.
    // Bytes whose header is not a picture's, or states one its decoder
    // refuses, count nothing (they decode to nothing either).
    void Charge(std::span<const std::uint8_t> picture);
    // The same without throwing: false when the limit is exceeded.
    bool TryCharge(std::span<const std::uint8_t> picture);

    std::uint64_t Used() const { return m_used; }

private:
    std::uint64_t m_limit;
    std::uint64_t m_used = 0;
};

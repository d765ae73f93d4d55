#pragma once
// The total that the pictures a document stores may take once loaded.
// Each picture may be up to 8192 x 8192 (256 MB decoded) and compresses to a
// few hundred KB, so a small document could otherwise make us decode
// gigabytes while it is read. Every stored picture is counted from its
// header, as the texture it becomes (sides rounded up to powers of two, every
// level), and all of them are counted before the first is decoded: a document
// over the budget is refused (DS_Error naming the limit) having decoded
// nothing.

#include <cstdint>
#include <span>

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
// picture.
std::uint64_t StoredPictureTextureBytes(std::span<const std::uint8_t> picture);

class PictureBudget {
public:
    explicit PictureBudget(std::uint64_t limit = DocumentPictureBudget()) : m_limit(limit) {}

    // Counts one stored picture from its header as the texture it becomes;
    // throws DS_Error when the pictures counted so far exceed the limit.
    // Bytes whose header is not a picture's count nothing (they decode to
    // nothing either).
    void Charge(std::span<const std::uint8_t> picture);
    // The same without throwing: false when the limit is exceeded.
    bool TryCharge(std::span<const std::uint8_t> picture);

    std::uint64_t Used() const { return m_used; }

private:
    std::uint64_t m_limit;
    std::uint64_t m_used = 0;
};

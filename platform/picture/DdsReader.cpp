/*
 * Reads and writes DDS files laid out as a four-byte magic, a 124-byte header and the stored
 * levels back to back. ReadDdsLayout checks the header, refuses cube maps, volumes and sizes
 * outside 1..kMaxImageDimension, finds the format by FourCC number or by bit masks, and counts the
 * levels that lie whole inside the bytes. ReadDds then copies exactly those levels into Images and
 * looks at the decode stop between bands of rows. WriteDds fills the header from the same mask
 * table and FourCC numbering that the reader matches against.
 */
#include "platform/picture/DdsReader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/picture/DecodeStop.h"

namespace gfx {
namespace {

// The first dword of every DDS file, compared with Dword in host byte order.
constexpr std::uint32_t kMagic = MakeFourCC('D', 'D', 'S', ' ');
// Bytes of the header after the magic; the header's own size field (at offset 4) must hold this
// value too.
constexpr std::size_t kHeaderSize = 124;
// The pixel-format block starts with its own size, which must be 32; its seven fields follow, four
// bytes apart.
constexpr std::size_t kPixelFormatAt = 4 + 72;  // in the file, after the magic

// Header flags and pixel-format flags.
constexpr std::uint32_t kFlagMipMapCount = 0x20000;
constexpr std::uint32_t kFlagDepth = 0x800000;
constexpr std::uint32_t kPfAlphaPixels = 0x1, kPfAlpha = 0x2, kPfFourCC = 0x4, kPfRgb = 0x40, kPfBumpDuDv = 0x80000;
constexpr std::uint32_t kCaps2CubeMap = 0x200, kCaps2Volume = 0x200000;
constexpr std::uint32_t kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipMap = 0x400000;

// The seven pixel-format dwords after the block's size, in file order (kPixelFormatAt + 4 to +
// 28).
struct PixelFormatFields {
    std::uint32_t flags, fourCC, bitCount, rMask, gMask, bMask, aMask;
};

// Uncompressed layouts recognised by their bit masks.
struct MaskedFormat {
    // A file matches when it has at least one of these flags: the A8 entry accepts kPfAlpha alone
    // or kPfAlphaPixels alone.
    std::uint32_t flagsAnyOf, bitCount, rMask, gMask, bMask, aMask;
    Format format;
};

constexpr std::array kMaskedFormats{
    MaskedFormat{kPfRgb, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, Format::A8R8G8B8},
    MaskedFormat{kPfRgb, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0x00000000, Format::X8R8G8B8},
    MaskedFormat{kPfAlpha | kPfAlphaPixels, 8, 0, 0, 0, 0xFF, Format::A8},
    MaskedFormat{kPfBumpDuDv, 16, 0x00FF, 0xFF00, 0, 0, Format::V8U8},
    MaskedFormat{kPfBumpDuDv, 32, 0x0000FFFF, 0xFFFF0000, 0, 0, Format::V16U16},
};

// Formats stored by their own number in the FourCC field.
constexpr std::array kFourCCFormats{Format::A8R8G8B8, Format::X8R8G8B8, Format::A8, Format::V8U8,
                                    Format::V16U16,   Format::DXT1,     Format::DXT3, Format::DXT5};

// memcpy reads without any alignment need; the caller keeps at + 4 within bytes.
std::uint32_t Dword(std::span<const std::uint8_t> bytes, std::size_t at) {
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// The FourCC flag decides the path: with it set, the masks are never consulted and the FourCC must
// equal a Format's number.
std::optional<Format> FormatOf(const PixelFormatFields& pf) {
    if (pf.flags & kPfFourCC) {
        for (Format format : kFourCCFormats)
            if (static_cast<std::uint32_t>(format) == pf.fourCC) return format;
        return std::nullopt;
    }
    for (const MaskedFormat& m : kMaskedFormats) {
        // The alpha mask counts only with an alpha flag set: a 32-bit RGB file with aMask
        // 0xFF000000 but no alpha flag matches X8R8G8B8, not A8R8G8B8.
        const std::uint32_t aMask = (pf.flags & (kPfAlphaPixels | kPfAlpha)) ? pf.aMask : 0;
        if ((pf.flags & m.flagsAnyOf) && pf.bitCount == m.bitCount && pf.rMask == m.rMask && pf.gMask == m.gMask &&
            pf.bMask == m.bMask && aMask == m.aMask)
            return m.format;
    }
    return std::nullopt;
}

// Copies a level's stored rows (of pixels or of blocks) from the file into
// `image`, looking at the stop between bands of them: a large level takes
// a while to copy. False when told to stop.
bool CopyStoredRows(const std::uint8_t* from, Image& image) {
    // The caller has checked that Rows() * Pitch() bytes lie at `from`; the stop is looked at on
    // rows 0, 16, 32 and so on.
    for (std::uint32_t row = 0; row < image.Rows(); ++row) {
        if (DecodeStoppedAtRow(row)) return false;
        std::memcpy(image.Row(row), from + row * image.Pitch(), image.Pitch());
    }
    return true;
}

// The caller has sized `out` so that at + 4 fits.
void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) { std::memcpy(out.data() + at, &value, 4); }

}  // namespace

// Only the magic is checked; the header may still be short or malformed.
bool IsDds(std::span<const std::uint8_t> bytes) { return bytes.size() >= 4 && Dword(bytes, 0) == kMagic; }

namespace {

bool HasDdsHeader(std::span<const std::uint8_t> bytes) {
    // The length check runs before the two Dword reads, so both stay inside the bytes.
    return IsDds(bytes) && bytes.size() >= 4 + kHeaderSize && Dword(bytes, 4) == kHeaderSize && Dword(bytes, kPixelFormatAt) == 32;
}

}  // namespace

std::optional<PictureSize> ReadDdsSize(std::span<const std::uint8_t> bytes) {
    if (!HasDdsHeader(bytes)) return std::nullopt;
    // Width sits at offset 16 and height at 12; no range check is made here, so 0 or huge sizes
    // come back as stated.
    return PictureSize{Dword(bytes, 16), Dword(bytes, 12)};
}

std::optional<DdsLayout> ReadDdsLayout(std::span<const std::uint8_t> bytes, std::string& error) {
    if (!HasDdsHeader(bytes)) {
        error = "not a DDS file";
        return std::nullopt;
    }
    const std::uint32_t flags = Dword(bytes, 8), height = Dword(bytes, 12), width = Dword(bytes, 16);
    const std::uint32_t caps2 = Dword(bytes, 4 + 108);
    // The depth field (offset 24) counts only when its flag is set, and a depth of 0 or 1 is
    // accepted as 2D.
    if ((caps2 & (kCaps2CubeMap | kCaps2Volume)) || ((flags & kFlagDepth) && Dword(bytes, 24) > 1)) {
        error = "DDS cube maps and volumes are not supported";
        return std::nullopt;
    }
    if (width == 0 || height == 0 || width > kMaxImageDimension || height > kMaxImageDimension) {
        error = "DDS size " + std::to_string(width) + "x" + std::to_string(height) + " is not supported";
        return std::nullopt;
    }
    const PixelFormatFields pf{Dword(bytes, kPixelFormatAt + 4),  Dword(bytes, kPixelFormatAt + 8),
                               Dword(bytes, kPixelFormatAt + 12), Dword(bytes, kPixelFormatAt + 16),
                               Dword(bytes, kPixelFormatAt + 20), Dword(bytes, kPixelFormatAt + 24),
                               Dword(bytes, kPixelFormatAt + 28)};
    const auto format = FormatOf(pf);
    if (!format) {
        error = "DDS pixel format is not supported";
        return std::nullopt;
    }
    // No mip-count flag means one level; a stated 0 becomes 1, and a count above
    // FullMipCount(width, height) is cut to it.
    const std::uint32_t stated =
        std::clamp((flags & kFlagMipMapCount) ? Dword(bytes, 28) : 1u, 1u, FullMipCount(width, height));
    DdsLayout layout{width, height, 0, *format};
    // The levels that are whole in the file: a file that claims more keeps
    // those; one without a whole first level is refused.
    std::size_t at = 4 + kHeaderSize;
    for (std::uint32_t level = 0; level < stated; ++level) {
        const std::size_t size = layout.LevelBytes(level);
        // Written as a subtraction so that at + size cannot overflow; at never passes
        // bytes.size(), as it only grows after this check.
        if (size > bytes.size() - at) break;
        at += size;
        ++layout.levelCount;
    }
    if (layout.levelCount == 0) {
        error = "DDS file is truncated";
        return std::nullopt;
    }
    return layout;
}

// ReadDdsLayout has already found every counted level whole inside the bytes, so the copies below
// stay in range.
std::optional<DdsImage> ReadDds(std::span<const std::uint8_t> bytes, std::string& error) {
    const auto layout = ReadDdsLayout(bytes, error);
    if (!layout) return std::nullopt;
    DdsImage dds;
    dds.format = layout->format;
    std::size_t at = 4 + kHeaderSize;
    for (std::uint32_t level = 0; level < layout->levelCount; ++level) {
        const std::size_t size = layout->LevelBytes(level);
        // Its pitch and row count come from the same RowPitch and RowCount as LevelBytes, so the
        // copy fills every byte and ends exactly at at + size.
        Image image = Image::ForOverwrite(LevelSize(layout->width, level), LevelSize(layout->height, level), layout->format);
        if (!CopyStoredRows(bytes.data() + at, image)) {
            // A stop fails the whole read; levels already made are dropped.
            error = kDecodeStoppedReason;
            return std::nullopt;
        }
        dds.levels.push_back(std::move(image));
        at += size;
    }
    return dds;
}

std::vector<std::uint8_t> WriteDds(const std::vector<Image>& levels) {
    if (levels.empty() || levels[0].Empty()) return {};
    const Image& top = levels[0];
    std::vector<std::uint8_t> out(4 + kHeaderSize, 0);
    PutU32(out, 0, kMagic);
    PutU32(out, 4, kHeaderSize);
    // The mip-count flag is always set, so a reader takes the count at offset 28 even for one
    // level.
    PutU32(out, 8, 0x1 | 0x2 | 0x4 | 0x1000 | kFlagMipMapCount);
    PutU32(out, 12, top.Height());
    PutU32(out, 16, top.Width());
    PutU32(out, 28, static_cast<std::uint32_t>(levels.size()));
    PutU32(out, kPixelFormatAt, 32);
    const Format format = top.PixelFormat();
    // A compressed format is stored by its own number, which kFourCCFormats matches on reading.
    if (IsBlockCompressed(format)) {
        PutU32(out, kPixelFormatAt + 4, kPfFourCC);
        PutU32(out, kPixelFormatAt + 8, static_cast<std::uint32_t>(format));
    } else {
        // The first entry with this format supplies the fields; a format in neither table leaves
        // them zero, and such a file's format is refused on reading.
        for (const MaskedFormat& m : kMaskedFormats) {
            if (m.format != format) continue;
            // kPfAlphaPixels goes with a nonzero alpha mask, so FormatOf counts that mask when
            // reading the file back.
            PutU32(out, kPixelFormatAt + 4, m.flagsAnyOf | (m.aMask ? kPfAlphaPixels : 0));
            PutU32(out, kPixelFormatAt + 12, m.bitCount);
            PutU32(out, kPixelFormatAt + 16, m.rMask);
            PutU32(out, kPixelFormatAt + 20, m.gMask);
            PutU32(out, kPixelFormatAt + 24, m.bMask);
            PutU32(out, kPixelFormatAt + 28, m.aMask);
            break;
        }
    }
    // Complex and mipmap caps are set only when there is more than one level.
    PutU32(out, 4 + 104, kCapsTexture | (levels.size() > 1 ? kCapsComplex | kCapsMipMap : 0));
    // Levels follow the header back to back, level 0 first, with no padding, which is where
    // ReadDdsLayout looks for them.
    for (const Image& level : levels) out.insert(out.end(), level.Bytes().begin(), level.Bytes().end());
    return out;
}

}  // namespace gfx

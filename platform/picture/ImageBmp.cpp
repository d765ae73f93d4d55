#include "platform/picture/ImageBmp.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/picture/DecodeStop.h"

namespace gfx {
namespace {

constexpr std::size_t kFileHeaderBytes = 14;

// Info header sizes: OS/2 core, OS/2 2.x short and full, Windows V1-V5.
constexpr std::uint32_t kCoreHeader = 12, kOs2ShortHeader = 16, kV1Header = 40, kV2Header = 52, kV3Header = 56,
                        kOs2Header = 64, kV4Header = 108, kV5Header = 124;

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5, kAlphaBitFields = 6 };

std::uint32_t LittleEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Fields of the headers, at offsets the caller has checked.
std::uint16_t U16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t U32(std::span<const std::uint8_t> bytes, std::size_t at) { return LittleEndian32(bytes.data() + at); }

bool IsKnownInfoHeader(std::uint32_t size) {
    switch (size) {
    case kCoreHeader: case kOs2ShortHeader: case kV1Header: case kV2Header:
    case kV3Header: case kOs2Header: case kV4Header: case kV5Header: return true;
    default: return false;
    }
}

// The fields every header states, as the file stores them.
struct Dimensions {
    std::uint32_t infoBytes = 0;
    std::int64_t width = 0, height = 0;  // height < 0: rows stored top-down
    std::uint16_t bitCount = 0;
};

std::optional<Dimensions> ReadDimensions(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.size() < kFileHeaderBytes + 4 || bytes[0] != 'B' || bytes[1] != 'M') {
        error = "not a BMP picture";
        return std::nullopt;
    }
    Dimensions d;
    d.infoBytes = U32(bytes, kFileHeaderBytes);
    if (!IsKnownInfoHeader(d.infoBytes)) {
        error = "BMP header of " + std::to_string(d.infoBytes) + " bytes is not supported";
        return std::nullopt;
    }
    if (d.infoBytes > bytes.size() - kFileHeaderBytes) {
        error = "damaged BMP: its header runs past the end of the file";
        return std::nullopt;
    }
    constexpr std::size_t info = kFileHeaderBytes + 4;
    if (d.infoBytes == kCoreHeader) {
        d.width = U16(bytes, info);
        d.height = U16(bytes, info + 2);
        d.bitCount = U16(bytes, info + 6);
    } else {
        d.width = static_cast<std::int32_t>(U32(bytes, info));
        d.height = static_cast<std::int32_t>(U32(bytes, info + 4));
        d.bitCount = U16(bytes, info + 10);
    }
    return d;
}

// One colour channel of a bit-field pixel, scaled to 0..255.
struct BitFieldChannel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t maximum = 0;  // the mask's value shifted down

    static BitFieldChannel Of(std::uint32_t mask) {
        BitFieldChannel c;
        c.mask = mask;
        if (mask == 0) return c;
        c.shift = std::countr_zero(mask);
        c.maximum = mask >> c.shift;
        return c;
    }
    std::uint32_t From(std::uint32_t pixel) const {
        if (maximum == 0) return 0;
        const std::uint64_t value = (pixel & mask) >> shift;
        return static_cast<std::uint32_t>((value * 255 + maximum / 2) / maximum);
    }
};

struct Layout {
    std::uint32_t width = 0, height = 0;
    bool topDown = false;
    std::uint16_t bitCount = 0;
    std::uint32_t compression = kRgb;
    std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha
    bool alphaMask = false;                // the file states an alpha mask
    std::array<std::uint32_t, 256> palette{};
    std::size_t pixelStart = 0;

    std::uint32_t ImageRow(std::uint32_t storedRow) const { return topDown ? storedRow : height - 1 - storedRow; }
};

bool RefuseBmp(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

// A decode told to stop (DecodeStop.h) gives nothing, with that reason.
std::nullopt_t RefuseStopped(std::string& error) {
    error = kDecodeStoppedReason;
    return std::nullopt;
}

bool CheckCompression(const Dimensions& d, std::uint32_t compression, std::string& error) {
    if (d.infoBytes == kOs2Header && compression > kRle4)
        return RefuseBmp(error, "OS/2 BMP compression " + std::to_string(compression) + " is not supported");
    switch (compression) {
    case kRgb: return true;
    case kRle8:
        return d.bitCount == 8 || RefuseBmp(error, "damaged BMP: RLE8 with " + std::to_string(d.bitCount) + " bits a pixel");
    case kRle4:
        return d.bitCount == 4 || RefuseBmp(error, "damaged BMP: RLE4 with " + std::to_string(d.bitCount) + " bits a pixel");
    case kBitFields:
    case kAlphaBitFields:
        return d.bitCount == 16 || d.bitCount == 32 ||
               RefuseBmp(error, "damaged BMP: bit fields with " + std::to_string(d.bitCount) + " bits a pixel");
    case kJpeg:
    case kPng: return RefuseBmp(error, "BMP holding a JPEG or PNG picture is not supported");
    default: return RefuseBmp(error, "BMP compression " + std::to_string(compression) + " is not supported");
    }
}

// The masks of a bit-field picture: in the header from V2 on (alpha from
// V3), otherwise in the bytes after it. Returns the bytes they take after
// the header, or nothing when they are not in the file.
std::optional<std::size_t> ReadMasks(std::span<const std::uint8_t> bytes, const Dimensions& d, Layout& layout,
                                     std::string& error) {
    const std::size_t headerEnd = kFileHeaderBytes + d.infoBytes;
    if (layout.compression != kBitFields && layout.compression != kAlphaBitFields) {
        // Masks a header may hold mean nothing without bit fields: the
        // format's own layout applies.
        if (d.bitCount == 16) layout.masks = {0x7C00u, 0x03E0u, 0x001Fu, 0};
        if (d.bitCount == 32) layout.masks = {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u};
        return 0;
    }
    // The OS/2 2.x header is as long as V3's but holds no masks (and takes
    // no bit fields: its compression 3 is another coding, refused above).
    const std::size_t inHeader = d.infoBytes == kOs2Header ? 0 : d.infoBytes >= kV3Header ? 4 : d.infoBytes == kV2Header ? 3 : 0;
    const std::size_t wanted = layout.compression == kAlphaBitFields ? 4 : 3;
    const std::size_t count = std::max(inHeader, wanted);
    const std::size_t after = (count - inHeader) * 4;
    if (after > bytes.size() - headerEnd) {
        RefuseBmp(error, "damaged BMP: its bit-field masks run past the end of the file");
        return std::nullopt;
    }
    for (std::size_t i = 0; i < count; ++i) layout.masks[i] = U32(bytes, kFileHeaderBytes + kV1Header + 4 * i);
    layout.alphaMask = count == 4 && layout.masks[3] != 0;
    return after;
}

// The palette the file stores between its header (and masks) and the pixel
// data: at most what the bit count addresses and what fits before the data.
// Entries past it stay opaque black.
void ReadPalette(std::span<const std::uint8_t> bytes, const Dimensions& d, std::size_t paletteStart,
                 std::uint32_t coloursUsed, Layout& layout) {
    layout.palette.fill(kOpaqueBlack);
    if (d.bitCount > 8) return;
    const std::uint32_t addressable = 1u << d.bitCount;
    const std::uint32_t stated = coloursUsed != 0 ? std::min(coloursUsed, addressable) : addressable;
    const std::size_t entryBytes = d.infoBytes == kCoreHeader ? 3 : 4;
    const std::size_t fits = (layout.pixelStart - paletteStart) / entryBytes;
    const std::size_t entries = std::min<std::size_t>(stated, fits);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::uint8_t* entry = bytes.data() + paletteStart + i * entryBytes;  // B, G, R
        layout.palette[i] = kOpaqueBlack | std::uint32_t(entry[2]) << 16 | std::uint32_t(entry[1]) << 8 | entry[0];
    }
}

bool ReadLayout(std::span<const std::uint8_t> bytes, Layout& layout, std::string& error) {
    const auto d = ReadDimensions(bytes, error);
    if (!d) return false;
    const std::int64_t height = d->height < 0 ? -d->height : d->height;
    if (d->width <= 0 || height == 0 || d->width > kMaxImageDimension || height > kMaxImageDimension)
        return RefuseBmp(error, "picture size " + std::to_string(d->width) + "x" + std::to_string(height) +
                                 " is not supported");
    // The compression goes first: a BMP holding a JPEG or PNG states a bit
    // count of 0, and its own message says more.
    constexpr std::size_t info = kFileHeaderBytes + 4;
    const bool longHeader = d->infoBytes >= kV1Header;
    layout.compression = longHeader ? U32(bytes, info + 12) : kRgb;
    if (!CheckCompression(*d, layout.compression, error)) return false;
    switch (d->bitCount) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
    default: return RefuseBmp(error, "BMP of " + std::to_string(d->bitCount) + " bits a pixel is not supported");
    }
    layout.width = static_cast<std::uint32_t>(d->width);
    layout.height = static_cast<std::uint32_t>(height);
    layout.topDown = d->height < 0;
    layout.bitCount = d->bitCount;
    const auto maskBytes = ReadMasks(bytes, *d, layout, error);
    if (!maskBytes) return false;

    // The pixel data starts at the file header's offset, which may leave a
    // gap after the palette or cut a palette short; an offset inside the
    // headers cannot be right.
    const std::size_t paletteStart = kFileHeaderBytes + d->infoBytes + *maskBytes;
    const std::uint32_t offset = U32(bytes, 10);
    if (offset < paletteStart) return RefuseBmp(error, "damaged BMP: its pixel data offset points into its header");
    if (offset > bytes.size()) return RefuseBmp(error, "damaged BMP: its pixel data offset lies past the end of the file");
    layout.pixelStart = offset;
    ReadPalette(bytes, *d, paletteStart, longHeader ? U32(bytes, info + 28) : 0, layout);
    return true;
}

// ---- Uncompressed rows ---------------------------------------------------------

class PixelReader {
public:
    explicit PixelReader(const Layout& layout)
        : layout_(layout), red_(BitFieldChannel::Of(layout.masks[0])), green_(BitFieldChannel::Of(layout.masks[1])),
          blue_(BitFieldChannel::Of(layout.masks[2])), alpha_(BitFieldChannel::Of(layout.masks[3])) {}

    // Pixel x of a stored row, as 0xAARRGGBB; alpha as the file states it
    // (the caller decides what a picture without alpha reads).
    std::uint32_t At(const std::uint8_t* row, std::uint32_t x) const {
        switch (layout_.bitCount) {
        case 1: case 2: case 4: {
            const std::uint32_t bit = x * layout_.bitCount;
            const std::uint32_t shift = 8 - layout_.bitCount - bit % 8;
            return layout_.palette[(row[bit / 8] >> shift) & ((1u << layout_.bitCount) - 1)];
        }
        case 8: return layout_.palette[row[x]];
        case 24: {
            const std::uint8_t* p = row + std::size_t(x) * 3;
            return kOpaqueBlack | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
        }
        case 16: return FromFields(std::uint32_t(row[x * 2]) | std::uint32_t(row[x * 2 + 1]) << 8);
        default: return FromFields(LittleEndian32(row + std::size_t(x) * 4));
        }
    }

private:
    std::uint32_t FromFields(std::uint32_t pixel) const {
        return alpha_.From(pixel) << 24 | red_.From(pixel) << 16 | green_.From(pixel) << 8 | blue_.From(pixel);
    }

    const Layout& layout_;
    BitFieldChannel red_, green_, blue_, alpha_;
};

// Bytes from one stored row to the next: rows are padded to 4 bytes.
std::uint64_t Stride(const Layout& layout) { return (std::uint64_t(layout.width) * layout.bitCount + 31) / 32 * 4; }

// Whether every row of an uncompressed picture is in the file.
bool RowsInFile(std::span<const std::uint8_t> bytes, const Layout& layout, std::string& error) {
    const std::uint64_t rowBits = std::uint64_t(layout.width) * layout.bitCount;
    // The last row's padding may be missing: some writers leave it out.
    const std::uint64_t needed = Stride(layout) * (layout.height - 1) + (rowBits + 7) / 8;
    return needed <= bytes.size() - layout.pixelStart ||
           RefuseBmp(error, "damaged BMP: its pixel data runs past the end of the file");
}

// Alpha from the file: an alpha mask, or the fourth byte of an uncompressed
// 32-bit pixel. The picture is A8R8G8B8 then, even where every fourth byte
// is 0 and its pixels are made opaque.
bool HasFileAlpha(const Layout& layout) {
    return layout.alphaMask || (layout.bitCount == 32 && layout.compression == kRgb);
}

std::optional<Image> DecodeRows(std::span<const std::uint8_t> bytes, const Layout& layout, std::string& error) {
    if (!RowsInFile(bytes, layout, error)) return std::nullopt;
    const std::uint64_t stride = Stride(layout);
    const bool fileAlpha = HasFileAlpha(layout);
    Image image = Image::ForOverwrite(layout.width, layout.height, fileAlpha ? Format::A8R8G8B8 : Format::X8R8G8B8);
    if (image.Empty()) {
        error = "out of memory";
        return std::nullopt;
    }
    const PixelReader reader(layout);
    const std::uint32_t opaque = fileAlpha ? 0 : kOpaqueBlack;
    std::uint32_t alphaSeen = 0;
    for (std::uint32_t stored = 0; stored < layout.height; ++stored) {
        if (DecodeStopped()) return RefuseStopped(error);
        const std::uint8_t* row = bytes.data() + layout.pixelStart + stored * stride;
        const std::uint32_t y = layout.ImageRow(stored);
        for (std::uint32_t x = 0; x < layout.width; ++x) {
            const std::uint32_t pixel = reader.At(row, x) | opaque;
            alphaSeen |= pixel;
            image.SetPixel(x, y, pixel);
        }
    }
    // A 32-bit picture whose fourth bytes are all 0 left them unused.
    if (!layout.alphaMask && fileAlpha && (alphaSeen & kOpaqueBlack) == 0)
        for (std::uint32_t y = 0; y < layout.height; ++y)
            for (std::uint32_t x = 0; x < layout.width; ++x) image.SetPixel(x, y, image.Pixel(x, y) | kOpaqueBlack);
    return image;
}

// ---- RLE -----------------------------------------------------------------------

class RleDecoder {
public:
    // Without an image the decoder only counts the pixels the stream writes.
    RleDecoder(std::span<const std::uint8_t> data, const Layout& layout, Image* image)
        : data_(data), layout_(layout), image_(image) {}

    // Decodes until the end of the bitmap, of the picture or of the data,
    // or until the decode is told to stop (Stopped()); returns the number of
    // pixels written.
    std::uint64_t Run() {
        while (row_ < layout_.height && Has(2)) {
            if (TimeToLook() && DecodeStopped()) {
                stopped_ = true;
                break;
            }
            const std::uint8_t count = data_[at_], value = data_[at_ + 1];
            at_ += 2;
            if (count > 0) {
                Repeat(count, value);
            } else if (value == 0) {  // end of line
                x_ = 0;
                ++row_;
            } else if (value == 1) {  // end of bitmap
                break;
            } else if (value == 2) {  // delta: move right and up the stored rows
                if (!Has(2)) break;
                x_ = std::min<std::uint32_t>(x_ + data_[at_], layout_.width);
                row_ += data_[at_ + 1];
                at_ += 2;
            } else if (!Absolute(value)) {
                break;
            }
        }
        return written_;
    }

    bool Stopped() const { return stopped_; }

private:
    // Packets decoded between two looks at the stop however few rows they
    // end: a stream may run long on a single row, its runs cut at the edge.
    static constexpr std::uint32_t kPacketsBetweenStopLooks = 4096;

    // Whether to look at the stop before the next packet: on entering each
    // band of rows, and after many packets on the same band.
    bool TimeToLook() {
        if (row_ / kRowsBetweenStopLooks == lookedBand_ && ++packetsSinceLook_ < kPacketsBetweenStopLooks) return false;
        lookedBand_ = row_ / kRowsBetweenStopLooks;
        packetsSinceLook_ = 0;
        return true;
    }

    bool Has(std::size_t count) const { return count <= data_.size() - at_; }
    bool Rle4() const { return layout_.compression == kRle4; }

    // The high nibble for the even pixels of a run, the low for the odd.
    static std::uint8_t Nibble(std::uint8_t byte, std::uint32_t i) {
        return static_cast<std::uint8_t>(i % 2 == 0 ? byte >> 4 : byte & 0x0F);
    }

    void Put(std::uint8_t index) {
        if (x_ >= layout_.width) return;  // a run past the row is cut there
        if (image_) image_->SetPixel(x_, layout_.ImageRow(row_), layout_.palette[index]);
        ++x_;
        ++written_;
    }

    // An encoded run: one index repeated, or two alternating in RLE4.
    void Repeat(std::uint8_t count, std::uint8_t value) {
        for (std::uint32_t i = 0; i < count && x_ < layout_.width; ++i)
            Put(Rle4() ? Nibble(value, i) : value);
    }

    // `count` indices stored as they are, padded to a 16-bit boundary.
    bool Absolute(std::uint8_t count) {
        const std::size_t bytes = Rle4() ? (count + 1u) / 2 : count;
        const std::size_t padded = (bytes + 1) & ~std::size_t{1};
        if (!Has(bytes)) return false;
        for (std::uint32_t i = 0; i < count && x_ < layout_.width; ++i) {
            const std::uint8_t byte = data_[at_ + (Rle4() ? i / 2 : i)];
            Put(Rle4() ? Nibble(byte, i) : byte);
        }
        at_ += std::min(padded, data_.size() - at_);
        return true;
    }

    std::span<const std::uint8_t> data_;
    const Layout& layout_;
    Image* image_;
    std::size_t at_ = 0;
    std::uint32_t x_ = 0, row_ = 0;
    std::uint64_t written_ = 0;
    // The band of rows last looked at the stop in (none yet), and the
    // packets decoded since.
    std::uint32_t lookedBand_ = UINT32_MAX, packetsSinceLook_ = 0;
    bool stopped_ = false;
};

// An RLE picture has alpha only when its stream leaves some pixels out:
// the stream is read once without a picture to learn that. Nothing when the
// decode was told to stop meanwhile.
std::optional<Format> RleFormat(std::span<const std::uint8_t> bytes, const Layout& layout) {
    RleDecoder counter(bytes.subspan(layout.pixelStart), layout, nullptr);
    const bool whole = counter.Run() == std::uint64_t(layout.width) * layout.height;
    if (counter.Stopped()) return std::nullopt;
    return whole ? Format::X8R8G8B8 : Format::A8R8G8B8;
}

// Makes every pixel transparent black, what the runs of an RLE picture do
// not write stays; looks at the stop between bands of rows, as clearing a
// large picture takes a while. False when told to stop.
bool ClearRows(Image& image) {
    for (std::uint32_t y = 0; y < image.Height(); ++y) {
        if (DecodeStoppedAtRow(y)) return false;
        std::memset(image.Row(y), 0, image.Pitch());
    }
    return true;
}

bool IsRle(const Layout& layout) { return layout.compression == kRle8 || layout.compression == kRle4; }

std::optional<Image> DecodeRleBmp(std::span<const std::uint8_t> bytes, const Layout& layout, std::string& error) {
    const auto format = RleFormat(bytes, layout);
    if (!format) return RefuseStopped(error);
    Image image = Image::ForOverwrite(layout.width, layout.height, *format);
    if (image.Empty()) {
        error = "out of memory";
        return std::nullopt;
    }
    if (!ClearRows(image)) return RefuseStopped(error);
    RleDecoder decoder(bytes.subspan(layout.pixelStart), layout, &image);
    decoder.Run();
    if (decoder.Stopped()) return RefuseStopped(error);
    return image;
}

}  // namespace

std::optional<PictureSize> ReadBmpSize(std::span<const std::uint8_t> bytes) {
    std::string ignored;
    const auto d = ReadDimensions(bytes, ignored);
    if (!d || d->width <= 0 || d->height == 0) return std::nullopt;
    return PictureSize{static_cast<std::uint32_t>(d->width), static_cast<std::uint32_t>(d->height < 0 ? -d->height : d->height)};
}

std::optional<BmpInfo> ReadBmpInfo(std::span<const std::uint8_t> bytes, std::string& error) {
    Layout layout;
    if (!ReadLayout(bytes, layout, error)) return std::nullopt;
    if (IsRle(layout)) {
        const auto format = RleFormat(bytes, layout);
        if (!format) return RefuseStopped(error);
        return BmpInfo{layout.width, layout.height, *format};
    }
    if (!RowsInFile(bytes, layout, error)) return std::nullopt;
    return BmpInfo{layout.width, layout.height, HasFileAlpha(layout) ? Format::A8R8G8B8 : Format::X8R8G8B8};
}

std::optional<Image> DecodeBmp(std::span<const std::uint8_t> bytes, std::string& error) {
    Layout layout;
    if (!ReadLayout(bytes, layout, error)) return std::nullopt;
    if (IsRle(layout)) return DecodeRleBmp(bytes, layout, error);
    return DecodeRows(bytes, layout, error);
}

}  // namespace gfx

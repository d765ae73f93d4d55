/*
 * Converts images between pixel formats by way of 0xAARRGGBB pixels. ToArgb decodes by a row copy
 * for the two 32-bit formats, by the block decoder for compressed ones, or pixel by pixel
 * otherwise, and FromArgb encodes the other way. ConvertImage copies or relabels rows directly
 * between the two 32-bit formats and otherwise chains ToArgb into FromArgb. Every loop looks at
 * the decode stop and gives an empty result once told to stop. SetShape fixes the size fields that
 * Row and Pitch rely on, and the constructors allocate pitch times rows bytes.
 */
#include "platform/picture/Image.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/picture/BlockCompression.h"
#include "platform/picture/DdsBlockCodec.h"
#include "platform/picture/DecodeStop.h"

namespace gfx {
namespace {

std::uint32_t LoadU32(const std::uint8_t* p) {
    std::uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

void StoreU32(std::uint8_t* p, std::uint32_t value) { std::memcpy(p, &value, 4); }

// Signed component -1..1 <-> biased 8-bit colour value.
std::uint32_t BiasedFromSigned(float value) {
    // Example: -1 gives 0, 0 gives lround(127.5) = 128, and 1 gives 255.
    const float clamped = std::clamp(value, -1.0f, 1.0f);
    return static_cast<std::uint32_t>(std::lround((clamped + 1.0f) * 0.5f * 255.0f));
}

// Example: 0 gives -1, 255 gives 1, and 128 gives about 0.0039, which SignedComponent rounds to 0.
float SignedFromBiased(std::uint32_t colour) { return static_cast<float>(colour) / 255.0f * 2.0f - 1.0f; }

template <typename T>
T SignedComponent(float value, float scale) {
    // With a scale of 127, the colour 0 gives -127, so -128 is never written.
    return static_cast<T>(std::lround(std::clamp(value, -1.0f, 1.0f) * scale));
}

// Rows of 4 x 4 blocks encoded between two looks at the stop.
constexpr std::uint32_t kBlockRowsBetweenStopLooks = kRowsBetweenStopLooks / 4;

// False when told to stop (DecodeStop.h) before every row of blocks is made.
bool EncodeBlocks(std::span<const std::uint32_t> argb, Image& image) {
    // Blocks past the right or bottom edge repeat edge pixels: for a width of 5 there are two
    // block columns, and x = 7 reads column 4.
    std::uint32_t block[16];
    const std::uint32_t width = image.Width(), height = image.Height();
    for (std::uint32_t by = 0; by < image.Rows(); ++by) {
        // Four block rows are 16 pixel rows, the same band as the other loops.
        if (DecodeStoppedAtRow(by, kBlockRowsBetweenStopLooks)) return false;
        std::uint8_t* row = image.Row(by);
        for (std::uint32_t bx = 0; bx * 4 < width; ++bx) {
            // Pixels past the edge repeat the last row and column.
            for (std::uint32_t y = 0; y < 4; ++y)
                for (std::uint32_t x = 0; x < 4; ++x)
                    block[y * 4 + x] = argb[std::min(by * 4 + y, height - 1) * width + std::min(bx * 4 + x, width - 1)];
            EncodeDxtBlock(image.PixelFormat(), block, row + bx * LayoutOf(image.PixelFormat()).blockBytes);
        }
    }
    return true;
}

std::uint32_t DecodePixel(Format format, const std::uint8_t* p) {
    switch (format) {
    case Format::A8R8G8B8: return LoadU32(p);
    case Format::X8R8G8B8: return LoadU32(p) | 0xFF000000u;
    case Format::A8: return static_cast<std::uint32_t>(p[0]) << 24;
    case Format::V8U8: {
        // The bytes -128 and -127 both give -1 (colour 0), and 127 gives colour 255; blue and
        // alpha are set to 0xFF.
        const float u = std::max(-1.0f, static_cast<std::int8_t>(p[0]) / 127.0f);
        const float v = std::max(-1.0f, static_cast<std::int8_t>(p[1]) / 127.0f);
        return 0xFF000000u | BiasedFromSigned(u) << 16 | BiasedFromSigned(v) << 8 | 0xFF;
    }
    case Format::V16U16: {
        std::int16_t uv[2];
        std::memcpy(uv, p, 4);
        const float u = std::max(-1.0f, uv[0] / 32767.0f), v = std::max(-1.0f, uv[1] / 32767.0f);
        return 0xFF000000u | BiasedFromSigned(u) << 16 | BiasedFromSigned(v) << 8 | 0xFF;
    }
    // Any other format reads as 0, which is transparent black.
    default: return 0;
    }
}

void EncodePixel(Format format, std::uint32_t argb, std::uint8_t* p) {
    // u comes from red and v from green; they are worked out up front but used only by the signed
    // cases.
    const float u = SignedFromBiased((argb >> 16) & 0xFF), v = SignedFromBiased((argb >> 8) & 0xFF);
    switch (format) {
    case Format::A8R8G8B8: StoreU32(p, argb); break;
    case Format::X8R8G8B8: StoreU32(p, argb | 0xFF000000u); break;
    // Only alpha is kept; the colour channels are dropped.
    case Format::A8: p[0] = static_cast<std::uint8_t>(argb >> 24); break;
    case Format::V8U8:
        p[0] = static_cast<std::uint8_t>(SignedComponent<std::int8_t>(u, 127.0f));
        p[1] = static_cast<std::uint8_t>(SignedComponent<std::int8_t>(v, 127.0f));
        break;
    case Format::V16U16: {
        const std::int16_t uv[2] = {SignedComponent<std::int16_t>(u, 32767.0f), SignedComponent<std::int16_t>(v, 32767.0f)};
        std::memcpy(p, uv, 4);
        break;
    }
    default: break;
    }
}

// A8R8G8B8 and X8R8G8B8 rows are already 0xAARRGGBB: copy them whole.
bool IsArgb(Format format) { return format == Format::A8R8G8B8 || format == Format::X8R8G8B8; }

// Between the two four-byte formats only alpha differs: it is opaque when
// either side has none.
bool ArgbConversionSetsAlpha(Format from, Format to) { return from == Format::X8R8G8B8 || to == Format::X8R8G8B8; }

void SetOpaque(std::uint8_t* row, std::uint32_t width) {
    // Alpha is the fourth byte of each pixel in the B, G, R, A byte order the code uses.
    for (std::uint32_t x = 0; x < width; ++x) row[x * 4 + 3] = 0xFF;
}

// False when told to stop before every row is copied.
bool CopyArgbRows(const Image& from, Image& to) {
    const bool alpha = ArgbConversionSetsAlpha(from.PixelFormat(), to.PixelFormat());
    for (std::uint32_t y = 0; y < from.Height(); ++y) {
        if (DecodeStoppedAtRow(y)) return false;
        std::memcpy(to.Row(y), from.Row(y), from.Pitch());
        if (alpha) SetOpaque(to.Row(y), from.Width());
    }
    return true;
}

}  // namespace

// Everything is checked before any field is set, so a refused shape (for example a width of 8193)
// leaves the image as it was.
bool Image::SetShape(std::uint32_t width, std::uint32_t height, Format format) {
    if (!IsTextureFormat(format) || width == 0 || height == 0 || width > kMaxImageDimension ||
        height > kMaxImageDimension)
        return false;
    width_ = width;
    height_ = height;
    format_ = format;
    pitch_ = RowPitch(format, width);
    rows_ = RowCount(format, height);
    return true;
}

Image::Image(std::uint32_t width, std::uint32_t height, Format format) {
    // A refused shape leaves the image empty, with no bytes allocated.
    if (SetShape(width, height, format)) bytes_.assign(pitch_ * rows_, 0);
}

Image Image::ForOverwrite(std::uint32_t width, std::uint32_t height, Format format) {
    Image image;
    // The allocator's construct does no initialisation, so resize leaves the bytes unset.
    if (image.SetShape(width, height, format)) image.bytes_.resize(image.pitch_ * image.rows_);
    return image;
}

// There is no bounds or format check; the caller keeps x below the width and the format four bytes
// a pixel.
std::uint32_t Image::Pixel(std::uint32_t x, std::uint32_t y) const { return LoadU32(Row(y) + x * 4); }

void Image::SetPixel(std::uint32_t x, std::uint32_t y, std::uint32_t argb) { StoreU32(Row(y) + x * 4, argb); }

std::vector<std::uint32_t> ToArgb(const Image& image) {
    if (image.Empty()) return {};
    std::vector<std::uint32_t> out(static_cast<std::size_t>(image.Width()) * image.Height());
    if (IsArgb(image.PixelFormat())) {
        const bool opaque = image.PixelFormat() == Format::X8R8G8B8;
        for (std::uint32_t y = 0; y < image.Height(); ++y) {
            if (DecodeStoppedAtRow(y)) return {};
            // The stored row is copied as it is; X8R8G8B8 then has its alpha byte forced to 0xFF
            // below.
            std::memcpy(&out[std::size_t(y) * image.Width()], image.Row(y), image.Pitch());
            if (opaque)
                for (std::uint32_t x = 0; x < image.Width(); ++x) out[std::size_t(y) * image.Width() + x] |= 0xFF000000u;
        }
        return out;
    }
    if (IsBlockCompressed(image.PixelFormat())) {
        // Rows are RowPitch() apart, so the level is one run of blocks; the
        // decoder writes bytes B, G, R, A, which is 0xAARRGGBB in memory.
        if (!DecodeBlockCompressed(image.PixelFormat(), image.Row(0), image.Width(), image.Height(),
                                   reinterpret_cast<std::uint8_t*>(out.data())))
            return {};
        return out;
    }
    // An uncompressed format's block is one pixel, so blockBytes is the step between pixels.
    const std::uint32_t bytesPerPixel = LayoutOf(image.PixelFormat()).blockBytes;
    for (std::uint32_t y = 0; y < image.Height(); ++y) {
        if (DecodeStoppedAtRow(y)) return {};
        for (std::uint32_t x = 0; x < image.Width(); ++x)
            out[y * image.Width() + x] = DecodePixel(image.PixelFormat(), image.Row(y) + x * bytesPerPixel);
    }
    return out;
}

Image FromArgb(std::span<const std::uint32_t> argb, std::uint32_t width, std::uint32_t height, Format format) {
    Image image(width, height, format);
    // The image is built before the size check; input shorter than width * height pixels gives an
    // empty image.
    if (image.Empty() || argb.size() < static_cast<std::size_t>(width) * height) return {};
    if (IsBlockCompressed(format)) {
        if (!EncodeBlocks(argb, image)) return {};
        return image;
    }
    const std::uint32_t bytesPerPixel = LayoutOf(format).blockBytes;
    for (std::uint32_t y = 0; y < height; ++y) {
        if (DecodeStoppedAtRow(y)) return {};
        for (std::uint32_t x = 0; x < width; ++x)
            EncodePixel(format, argb[y * width + x], image.Row(y) + x * bytesPerPixel);
    }
    return image;
}

Image ConvertImage(const Image& image, Format format) {
    // The same format gives a copy of the image.
    if (image.PixelFormat() == format) return image;
    if (IsArgb(image.PixelFormat()) && IsArgb(format)) {
        Image out = Image::ForOverwrite(image.Width(), image.Height(), format);
        // An empty source makes an empty `out`, which is returned as it is.
        if (!out.Empty() && !CopyArgbRows(image, out)) return {};
        return out;
    }
    // When ToArgb stops, its empty vector fails FromArgb's size check, so the result is empty too.
    return FromArgb(ToArgb(image), image.Width(), image.Height(), format);
}

Image ConvertImage(Image&& image, Format format) {
    if (image.PixelFormat() == format) return std::move(image);
    // Anything other than a swap between the two 32-bit formats falls back to the copying
    // overload.
    if (image.Empty() || !IsArgb(image.PixelFormat()) || !IsArgb(format)) return ConvertImage(std::as_const(image), format);
    // The same rows in place: a large picture is not copied into fresh memory.
    const bool alpha = ArgbConversionSetsAlpha(image.PixelFormat(), format);
    // The same width, height and a four-byte format pass SetShape, so the rows are relabelled and
    // the bytes stay where they are.
    image.SetShape(image.Width(), image.Height(), format);
    if (alpha)
        for (std::uint32_t y = 0; y < image.Height(); ++y) {
            if (DecodeStoppedAtRow(y)) return {};
            SetOpaque(image.Row(y), image.Width());
        }
    return std::move(image);
}

}  // namespace gfx

#pragma once
// A picture in memory: width, height, pixel format and rows stored top row
// first, `Pitch()` bytes apart (a row of 4x4 blocks for DXT formats). The
// loaders decode files into images, size and filter them as the texture
// loader asks, and the device uploads them; nothing here needs a GL context.
//
// Conversions between formats pass through 0xAARRGGBB pixels. Signed formats
// (V8U8, V16U16) are read into and written from biased colours: a component
// c of -1..1 is the colour value (c + 1) / 2, so a normal map computed into
// A8R8G8B8 converts into the du/dv map V8U8 that bump mapping reads.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "platform/picture/PixelFormat.h"

namespace gfx {

// Largest width or height of a picture or texture we make. Larger sizes are
// refused rather than allocated.
inline constexpr std::uint32_t kMaxImageDimension = 8192;

// The 0xAARRGGBB pixel of opaque black.
inline constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

// A picture's size as a file's header states it.
struct PictureSize {
    std::uint32_t width = 0, height = 0;
    // Bytes of the picture decoded to 32-bit pixels.
    std::uint64_t DecodedBytes() const { return std::uint64_t(width) * height * 4; }
};

class Image {
public:
    Image() = default;
    // A zero-filled image. Empty when the format cannot be a texture or a side
    // is 0 or above kMaxImageDimension.
    Image(std::uint32_t width, std::uint32_t height, Format format);
    // The same size and format with bytes left as they come, for a caller
    // that writes every byte itself: filling a large picture with zeros that
    // are overwritten at once costs as much as writing it.
    static Image ForOverwrite(std::uint32_t width, std::uint32_t height, Format format);

    bool Empty() const { return bytes_.empty(); }
    std::uint32_t Width() const { return width_; }
    std::uint32_t Height() const { return height_; }
    Format PixelFormat() const { return format_; }
    std::size_t Pitch() const { return pitch_; }
    std::uint32_t Rows() const { return rows_; }  // rows of pixels, or of 4x4 blocks

    std::uint8_t* Row(std::uint32_t row) { return bytes_.data() + row * pitch_; }
    const std::uint8_t* Row(std::uint32_t row) const { return bytes_.data() + row * pitch_; }
    std::span<std::uint8_t> Bytes() { return bytes_; }
    std::span<const std::uint8_t> Bytes() const { return bytes_; }

    // Pixel access for A8R8G8B8 and X8R8G8B8 images (0xAARRGGBB).
    std::uint32_t Pixel(std::uint32_t x, std::uint32_t y) const;
    void SetPixel(std::uint32_t x, std::uint32_t y, std::uint32_t argb);

private:
    // Value-initialises nothing: resize() leaves the bytes as they come.
    template <typename T>
    struct DefaultInitAllocator : std::allocator<T> {
        template <typename U>
        struct rebind {
            using other = DefaultInitAllocator<U>;
        };
        template <typename U>
        void construct(U* p) noexcept {
            ::new (static_cast<void*>(p)) U;
        }
        template <typename U, typename... Args>
        void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };

    friend Image ConvertImage(Image&& image, Format format);

    // Sets the size and format; false (and nothing set) when the image must be empty.
    bool SetShape(std::uint32_t width, std::uint32_t height, Format format);

    std::uint32_t width_ = 0, height_ = 0, rows_ = 0;
    Format format_ = Format::Unknown;
    std::size_t pitch_ = 0;
    std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>> bytes_;
};

// The pixels of an image as 0xAARRGGBB, row by row (X8R8G8B8 reads alpha as
// 0xFF, A8 as black with its alpha). Empty for an empty image.
//
// These conversions look at the stop of the decode on this thread between
// bands of rows (DecodeStop.h) and give an empty result once told to stop.
std::vector<std::uint32_t> ToArgb(const Image& image);

// An image of the given format from 0xAARRGGBB pixels (width x height of
// them); empty when the format cannot be a texture.
Image FromArgb(std::span<const std::uint32_t> argb, std::uint32_t width, std::uint32_t height, Format format);

// The image in another format; the same image when the format is the same.
Image ConvertImage(const Image& image, Format format);
// The same, reusing the image's rows where the pixel size stays.
Image ConvertImage(Image&& image, Format format);

}  // namespace gfx

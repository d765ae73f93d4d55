#pragma once
// Picture fixtures for the loader tests: files encoded in memory with
// stb_image_write (JPEG with libjpeg-turbo), GIFs written by hand (tests/support/GifFixture.h), and
// noise pictures with a hash of their bytes for results that must not change.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/picture/Image.h"
#include "platform/picture/ImageCodec.h"
#include "platform/picture/TextureLoader.h"
#include "tests/support/GifFixture.h"
#include "tests/support/JpegWriter.h"

extern "C" {
#include <stb/stb_image_write.h>
}

namespace gfx::testing {

enum class PictureKind { Png, Bmp, Tga, Jpg };

// width x height pixels of 0xAARRGGBB, encoded as a picture file.
inline std::vector<std::uint8_t> EncodePicture(PictureKind kind, const std::vector<std::uint32_t>& argb, int width,
                                               int height, int channels = 4) {
    std::vector<std::uint8_t> rgba;
    for (std::uint32_t p : argb) {
        const std::uint8_t all[4] = {std::uint8_t(p >> 16), std::uint8_t(p >> 8), std::uint8_t(p), std::uint8_t(p >> 24)};
        rgba.insert(rgba.end(), all, all + channels);
    }
    std::vector<std::uint8_t> out;
    auto sink = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    };
    switch (kind) {
    case PictureKind::Png: stbi_write_png_to_func(sink, &out, width, height, channels, rgba.data(), width * channels); break;
    case PictureKind::Bmp: stbi_write_bmp_to_func(sink, &out, width, height, channels, rgba.data()); break;
    case PictureKind::Tga: stbi_write_tga_to_func(sink, &out, width, height, channels, rgba.data()); break;
    case PictureKind::Jpg:
        return jpeg_writer::WriteJpeg(jpeg_writer::JpegKind::Baseline, std::uint32_t(width), std::uint32_t(height),
                                      [&](std::uint32_t x, std::uint32_t y) { return argb[y * std::size_t(width) + x]; });
    }
    return out;
}

// A picture whose left half is one colour and right half another.
inline std::vector<std::uint32_t> TwoHalves(int width, int height, std::uint32_t left, std::uint32_t right) {
    std::vector<std::uint32_t> pixels(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[std::size_t(y) * width + x] = x < width / 2 ? left : right;
    return pixels;
}

// Noise with every channel and alpha varying, from a fixed sequence, so that
// each byte made from it depends on every weight that makes it.
inline Image NoisePicture(std::uint32_t width, std::uint32_t height) {
    Image image(width, height, Format::A8R8G8B8);
    std::uint32_t state = width * 7919u + height;
    for (std::uint8_t& byte : image.Bytes()) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return image;
}

// FNV-1a over the bytes, carried on from `hash` to cover several runs.
inline std::uint64_t Fnv1a(std::span<const std::uint8_t> bytes, std::uint64_t hash = 14695981039346656037ull) {
    for (std::uint8_t byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

// The pixels of an A8R8G8B8 or X8R8G8B8 image as 0xAARRGGBB, row by row.
inline std::vector<std::uint32_t> PixelsOf(const Image& image) {
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t y = 0; y < image.Height(); ++y)
        for (std::uint32_t x = 0; x < image.Width(); ++x) pixels.push_back(image.Pixel(x, y));
    return pixels;
}

inline int ChannelDistance(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        worst = std::max(worst, d < 0 ? -d : d);
    }
    return worst;
}

// A stored picture's texture is made from its header before the picture is
// decoded, and filled later with what decoding gives: both must agree. The
// header's information must be the decoded picture's, and the texture it
// makes (size, levels, format) the one the decoded picture fills, with one
// level as stored pictures are loaded and with a whole chain; a header
// refused must be a picture the decoder refuses. Returns the header's
// reason for a refusal.
inline std::string ExpectHeaderAsDecoded(std::span<const std::uint8_t> file) {
    std::string headerError, decodeError;
    const auto info = ReadPictureInfo(file, headerError);
    const auto decoded = DecodeImage(file, decodeError);
    EXPECT_EQ(info.has_value(), decoded.has_value()) << "header: " << headerError << "; decoder: " << decodeError;
    if (!info || !decoded) return headerError;
    EXPECT_EQ(info->width, decoded->info.width);
    EXPECT_EQ(info->height, decoded->info.height);
    EXPECT_EQ(info->depth, decoded->info.depth);
    EXPECT_EQ(info->mipLevels, decoded->info.mipLevels);
    EXPECT_EQ(info->format, decoded->info.format);
    EXPECT_EQ(info->fileFormat, decoded->info.fileFormat);
    TextureLoadOptions oneLevel;
    oneLevel.mipLevels = 1;
    oneLevel.mipFilter = kD3dxFilterNone;
    for (const TextureLoadOptions& options : {oneLevel, TextureLoadOptions{}}) {
        std::string error;
        const auto texture = PrepareTextureImage(*decoded, options, error);
        if (!texture || texture->levels.empty()) {
            ADD_FAILURE() << error;
            continue;
        }
        const TextureExtent extent = TextureExtentFor({info->width, info->height}, options);
        EXPECT_EQ(extent.width, texture->levels[0].Width()) << options.mipLevels;
        EXPECT_EQ(extent.height, texture->levels[0].Height()) << options.mipLevels;
        EXPECT_EQ(extent.levels, texture->levels.size()) << options.mipLevels;
        EXPECT_EQ(info->format, texture->levels[0].PixelFormat()) << options.mipLevels;
    }
    return headerError;
}

}  // namespace gfx::testing

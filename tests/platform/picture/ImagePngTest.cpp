// PNG pictures of every colour type, bit depth and interlacing decode to the
// bytes stb_image gives for them (the decoder the loader used before): the
// same pixels, the same format from the same channel count.

#include <gtest/gtest.h>

#include "platform/picture/ImagePng.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <unistd.h>

#include "platform/picture/ImageCodec.h"
#include "tests/support/PngWriter.h"

#include "tests/platform/picture/StbReference.h"

namespace gfx {
namespace {

using png_writer::PngKind;
using png_writer::WritePng;

// The picture as stb_image decodes it, in the format its channel count gives.
Image DecodeWithStb(const std::vector<std::uint8_t>& png) {
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> pixels(
        ReferencePngRgba(png.data(), int(png.size()), &width, &height, &channels), &ReferenceFree);
    if (!pixels) return {};
    const bool alpha = channels == 2 || channels == 4;
    return ImageFromRgba(pixels.get(), std::uint32_t(width), std::uint32_t(height),
                         alpha ? Format::A8R8G8B8 : Format::X8R8G8B8);
}

TEST(ImagePngTest, EveryKindDecodesAsStbImageDecodesIt) {
    const PngKind kinds[] = {
        {"grey 1-bit", 0, 1, false, false},       {"grey 2-bit", 0, 2, false, false},
        {"grey 4-bit", 0, 4, false, false},       {"grey 8-bit", 0, 8, false, false},
        {"grey 16-bit", 0, 16, false, false},     {"grey with colour key", 0, 8, false, true},
        {"RGB 8-bit", 2, 8, false, false},        {"RGB 16-bit", 2, 16, false, false},
        {"RGB with colour key", 2, 8, false, true}, {"palette 4-bit", 3, 4, false, false},
        {"palette with alpha", 3, 8, false, true}, {"grey and alpha", 4, 8, false, false},
        {"grey and alpha 16-bit", 4, 16, false, false}, {"RGBA 8-bit", 6, 8, false, false},
        {"RGBA 16-bit", 6, 16, false, false},     {"RGBA interlaced", 6, 8, true, false},
        {"palette 2-bit interlaced", 3, 2, true, true},
    };
    for (const PngKind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        const auto png = WritePng(kind, 13, 11);
        const Image expected = DecodeWithStb(png);
        ASSERT_FALSE(expected.Empty());
        std::string error;
        const auto decoded = DecodeImage(png, error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(decoded->info.fileFormat, ImageFileFormat::Png);
        EXPECT_EQ(decoded->info.format, expected.PixelFormat());
        const Image& image = decoded->levels.at(0);
        EXPECT_EQ(image.PixelFormat(), expected.PixelFormat());
        ASSERT_EQ(image.Width(), 13u);
        ASSERT_EQ(image.Height(), 11u);
        EXPECT_TRUE(std::equal(image.Bytes().begin(), image.Bytes().end(), expected.Bytes().begin()));
    }
}

// Damage that stb_image never looked at (checksums) does not refuse a
// picture; damage to the picture data does.
TEST(ImagePngTest, ChecksumsAreNotEnforcedButBrokenDataIsRefused) {
    const auto png = WritePng({"RGBA", 6, 8, false, false}, 16, 16);
    auto badCrc = png;
    badCrc[8 + 8 + 13] ^= 0xFF;  // the IHDR chunk's CRC
    std::string error;
    EXPECT_TRUE(DecodePng(badCrc, error)) << error;

    auto truncated = png;
    truncated.resize(png.size() - 30);  // into the IDAT data
    EXPECT_FALSE(DecodePng(truncated, error));
    EXPECT_NE(error.find("damaged picture"), std::string::npos) << error;
}

// A chunk whose stated length is far beyond the file: libpng allocates a
// chunk's stated length before reading it, so the decoder refuses the chunk
// by name before libpng sees it, rather than allocating its length and then
// running out of bytes.
TEST(ImagePngTest, AChunkStatingAHugeLengthIsRefusedBeforeItIsAllocated) {
    const std::vector<std::uint8_t> picture = WritePng({"RGB", 2, 8, false, false}, 13, 11);
    constexpr std::size_t kAfterHeader = 8 + 12 + 13;  // the signature and the IHDR chunk
    for (const char* type : {"iTXt", "tEXt", "zTXt", "iCCP", "sPLT"}) {
        SCOPED_TRACE(type);
        std::vector<std::uint8_t> png(picture.begin(), picture.begin() + kAfterHeader);
        png.insert(png.end(), {0x50, 0x4C, 0x54, 0x19});  // about 1.3 GB
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0, 0});
        png.insert(png.end(), picture.begin() + kAfterHeader, picture.end());
        std::string error;
        EXPECT_FALSE(DecodePng(png, error));
        EXPECT_NE(error.find(std::string(type) + " chunk runs past the end"), std::string::npos) << error;
    }
}

// Frames written as PNG files read back with the same colours, whatever the
// pixels' alpha (a frame is opaque), at sizes whose rows are not a multiple
// of anything; a file that cannot be made, or pixels that are not the size
// stated, are refused with the path in the error.
TEST(ImagePngTest, WrittenFramesReadBackOpaqueWithTheirColours) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("orvanta-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    struct Size {
        std::uint32_t width, height;
    };
    for (const Size size : {Size{1, 1}, Size{13, 7}, Size{300, 2}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        std::vector<std::uint32_t> pixels(std::size_t(size.width) * size.height);
        std::uint32_t state = 12345;
        for (std::uint32_t& pixel : pixels) pixel = state = state * 1664525u + 1013904223u;
        const std::string path = (folder / "frame.png").string();
        std::string error;
        ASSERT_TRUE(WritePngFile(path, size.width, size.height, pixels, error)) << error;
        std::ifstream file(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
        const auto image = DecodePng(bytes, error);
        ASSERT_TRUE(image) << error;
        ASSERT_EQ(image->PixelFormat(), Format::X8R8G8B8);
        ASSERT_EQ(image->Width(), size.width);
        ASSERT_EQ(image->Height(), size.height);
        for (std::uint32_t y = 0; y < size.height; ++y)
            for (std::uint32_t x = 0; x < size.width; ++x)
                ASSERT_EQ(image->Pixel(x, y) & 0xFFFFFFu, pixels[std::size_t(y) * size.width + x] & 0xFFFFFFu)
                    << x << "," << y;
    }
    const std::vector<std::uint32_t> four(4, 0xFF102030u);
    std::string error;
    const std::string missing = (folder / "no-such-folder" / "frame.png").string();
    EXPECT_FALSE(WritePngFile(missing, 2, 2, four, error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    const std::string path = (folder / "short.png").string();
    EXPECT_FALSE(WritePngFile(path, 3, 2, four, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace gfx

#include "platform/picture/ImageCodec.h"

#include <gtest/gtest.h>

#include "tests/platform/picture/ImageTestSupport.h"

namespace gfx {
namespace {

using testing::ChannelDistance;
using testing::EncodePicture;
using testing::PictureKind;

std::vector<std::uint32_t> Gradient(int width, int height) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(0x80000000u | std::uint32_t(x * 255 / (width - 1)) << 16 | std::uint32_t(y * 255 / (height - 1)) << 8 | 0x40);
    return pixels;
}

TEST(ImageCodecTest, PicturesDecodeAtTheirSizeAndColours) {
    struct Case {
        PictureKind kind;
        int channels;
        ImageFileFormat file;
        Format format;
        int tolerance;
    };
    const Case cases[] = {
        {PictureKind::Png, 4, ImageFileFormat::Png, Format::A8R8G8B8, 0},
        {PictureKind::Png, 3, ImageFileFormat::Png, Format::X8R8G8B8, 0},
        {PictureKind::Bmp, 3, ImageFileFormat::Bmp, Format::X8R8G8B8, 0},
        {PictureKind::Bmp, 4, ImageFileFormat::Bmp, Format::A8R8G8B8, 0},
        {PictureKind::Tga, 4, ImageFileFormat::Tga, Format::A8R8G8B8, 0},
        {PictureKind::Jpg, 3, ImageFileFormat::Jpg, Format::X8R8G8B8, 12},
    };
    const int width = 37, height = 21;  // odd sizes catch pitch mistakes
    const auto pixels = Gradient(width, height);
    for (const Case& c : cases) {
        const auto file = EncodePicture(c.kind, pixels, width, height, c.channels);
        std::string error;
        const auto decoded = DecodeImage(file, error);
        ASSERT_TRUE(decoded) << int(c.kind) << ": " << error;
        EXPECT_EQ(decoded->info.width, std::uint32_t(width));
        EXPECT_EQ(decoded->info.height, std::uint32_t(height));
        EXPECT_EQ(decoded->info.fileFormat, c.file);
        EXPECT_EQ(decoded->info.format, c.format);
        const Image& image = decoded->levels.at(0);
        int worst = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint32_t expected = pixels[std::size_t(y) * width + x];
                if (c.format == Format::X8R8G8B8) expected |= 0xFF000000u;
                worst = std::max(worst, ChannelDistance(image.Pixel(x, y), expected));
            }
        EXPECT_LE(worst, c.tolerance) << int(c.kind);
    }
}

TEST(ImageCodecTest, DamagedPicturesAreRefused) {
    const auto png = EncodePicture(PictureKind::Png, Gradient(16, 16), 16, 16);
    const auto jpg = EncodePicture(PictureKind::Jpg, Gradient(16, 16), 16, 16, 3);
    std::vector<std::vector<std::uint8_t>> damaged = {
        {},
        {'x', 'y', 'z'},
        {png.begin(), png.begin() + 40},
        {jpg.begin(), jpg.begin() + 20},
        {'G', 'I', 'F', '8', '9', 'a', 1, 0},
        {'B', 'M', 0, 0},
    };
    // A PNG that claims a size past our limit is refused before decoding.
    auto huge = png;
    huge[16] = 0x00; huge[17] = 0x01; huge[18] = 0x00; huge[19] = 0x00;  // width 65536
    damaged.push_back(huge);
    for (const auto& bytes : damaged) {
        std::string error;
        EXPECT_FALSE(DecodeImage(bytes, error));
        EXPECT_FALSE(error.empty());
    }
}

// HDR pictures go to stb_image, which maps their colours to 8 bits (gamma
// 2.2): 0 stays black, 1 and more are white.
TEST(ImageCodecTest, HdrPicturesDecodeThroughStb) {
    const std::vector<float> rgb = {0, 0, 0, 1, 1, 1, 4, 0, 0, 0, 0, 2};
    std::vector<std::uint8_t> hdr;
    stbi_write_hdr_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        },
        &hdr, 2, 2, 3, rgb.data());
    std::string error;
    const auto decoded = DecodeImage(hdr, error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->info.fileFormat, ImageFileFormat::Hdr);
    EXPECT_EQ(decoded->info.format, Format::X8R8G8B8);
    EXPECT_EQ(testing::PixelsOf(decoded->levels.at(0)),
              (std::vector<std::uint32_t>{0xFF000000u, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF0000FFu}));
    EXPECT_EQ(ReadPictureInfo(hdr)->format, Format::X8R8G8B8);
    const std::vector<std::uint8_t> header(hdr.begin(), hdr.begin() + 12);
    EXPECT_FALSE(DecodeImage(header, error));
    EXPECT_NE(error.find("HDR"), std::string::npos) << error;
}

}  // namespace
}  // namespace gfx

/*
 * Tests the picture decoder entry points DecodeImage and ReadPictureInfo. Pictures written by the
 * test support encoders must decode to their stated size, file format, pixel format and colours,
 * within a per-format tolerance. Damaged, cut, oversized or unsupported files must be refused with
 * a non-empty error. HDR input is mapped to 8-bit colours, and a header-only read must pass
 * exactly where full decoding would, with expected reasons matched as substrings.
 */
#include <gtest/gtest.h>

#include "platform/picture/ImageCodec.h"

#include <string_view>

#include "tests/platform/picture/ImageTestSupport.h"

namespace gfx {
namespace {

using testing::ChannelDistance;
using testing::EncodePicture;
using testing::PictureKind;

// Builds ARGB pixels row by row with alpha 0x80, red rising from 0 to 255 across x, green from 0
// to 255 down y, and blue fixed at 0x40. For width 37, x = 18 gives 18 * 255 / 36 = 127 and x = 36
// gives 255. Width and height must each be at least 2, since width - 1 and height - 1 are
// divisors.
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
    // Three channels must decode as X8R8G8B8 and four as A8R8G8B8. Only the lossy JPEG case allows
    // a per-channel difference (12); every other format must round-trip exactly.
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
        // The kind's number in the message names which case failed, since every case runs in one
        // loop.
        ASSERT_TRUE(decoded) << int(c.kind) << ": " << error;
        EXPECT_EQ(decoded->info.width, std::uint32_t(width));
        EXPECT_EQ(decoded->info.height, std::uint32_t(height));
        EXPECT_EQ(decoded->info.fileFormat, c.file);
        EXPECT_EQ(decoded->info.format, c.format);
        // at(0) throws instead of reading past the end if the decoder returned no level.
        const Image& image = decoded->levels.at(0);
        int worst = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint32_t expected = pixels[std::size_t(y) * width + x];
                // A three-channel file stores no alpha, so the gradient's 0x80 alpha is lost and
                // the decoded pixel is expected to be opaque.
                if (c.format == Format::X8R8G8B8) expected |= 0xFF000000u;
                // Keeps the largest channel difference over every pixel, so one bad pixel anywhere
                // fails the case.
                worst = std::max(worst, ChannelDistance(image.Pixel(x, y), expected));
            }
        EXPECT_LE(worst, c.tolerance) << int(c.kind);
    }
}

TEST(ImageCodecTest, DamagedPicturesAreRefused) {
    const auto png = EncodePicture(PictureKind::Png, Gradient(16, 16), 16, 16);
    const auto jpg = EncodePicture(PictureKind::Jpg, Gradient(16, 16), 16, 16, 3);
    // The list holds an empty file, bytes of no format, a PNG cut at 40 bytes, a JPEG cut at 20, a
    // GIF header with nothing after it, and a bare BMP signature.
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
    // The PNG IHDR width is the big-endian word at bytes 16 to 19, after the 8-byte signature,
    // chunk length and chunk type; 0x00010000 is 65536.
    huge[16] = 0x00; huge[17] = 0x01; huge[18] = 0x00; huge[19] = 0x00;  // width 65536
    damaged.push_back(huge);
    for (const auto& bytes : damaged) {
        std::string error;
        EXPECT_FALSE(DecodeImage(bytes, error));
        // A refusal must also explain itself; an empty error fails the case.
        EXPECT_FALSE(error.empty());
    }
}

// HDR colours are mapped to 8 bits (gamma 2.2): 0 stays black, 1 and more
// are white.
TEST(ImageCodecTest, HdrPicturesDecodeToEightBitColours) {
    // Four RGB pixels of a 2x2 picture in row order: 0 maps to black, 1 to white, and 4 and 2
    // clamp to full red and full blue.
    const std::vector<float> rgb = {0, 0, 0, 1, 1, 1, 4, 0, 0, 0, 0, 2};
    std::vector<std::uint8_t> hdr;
    // The writer hands its output in chunks; the callback appends each one to the vector passed as
    // context.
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
    // Only the first 12 bytes are kept, so the header is cut short, and the error must name HDR.
    const std::vector<std::uint8_t> header(hdr.begin(), hdr.begin() + 12);
    EXPECT_FALSE(DecodeImage(header, error));
    EXPECT_NE(error.find("HDR"), std::string::npos) << error;
}

// A JPEG of two components, which name no colour space the decoder converts.
std::vector<std::uint8_t> TwoComponentJpeg() {
    // SOI, then a DQT segment of length 67 holding table 0 followed by its 64 entries.
    std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0};  // a quantisation table of 1s
    jpeg.insert(jpeg.end(), 64, 1);
    // SOF0 of length 14: 8-bit precision, height 16, width 16, and two components, each with 1x1
    // sampling and quantisation table 0.
    jpeg.insert(jpeg.end(), {0xFF, 0xC0, 0, 14, 8, 0, 16, 0, 16, 2, 1, 0x11, 0, 2, 0x11, 0});  // 16 x 16
    // SOS of length 10 covering both components, spectral range 0 to 63, no successive
    // approximation.
    jpeg.insert(jpeg.end(), {0xFF, 0xDA, 0, 10, 2, 1, 0x00, 2, 0x00, 0, 63, 0});  // a scan of both
    // Two bytes of entropy data, then EOI.
    jpeg.insert(jpeg.end(), {0, 0, 0xFF, 0xD9});
    return jpeg;
}

// A picture whose decoder refuses it can never show: its header is refused
// as it is read, with the decoder's reason where the decoder states one,
// and every picture whose header passes decodes to what the header says.
TEST(ImageCodecTest, HeadersAreRefusedWhereTheirDecodersRefuseThePicture) {
    using jpeg_writer::JpegKind;
    // Red grows by 15 per column and green by 15 per row, so a 16 x 16 picture tops out at 225
    // (0xE1) and never carries into the next channel.
    const auto colours = [](std::uint32_t x, std::uint32_t y) { return x * 0x0F0000u + y * 0x000F00u + 0x40u; };
    const auto jpeg = jpeg_writer::WriteJpeg(JpegKind::Baseline, 16, 16, colours);
    const std::uint32_t palette[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    const auto gif = testing::WriteGif(4, 2, palette, {{{0, 1, 2, 3, 3, 2, 1, 0}, 0}});
    const auto png = EncodePicture(PictureKind::Png, Gradient(16, 16), 16, 16);
    auto widePng = png;
    widePng[18] = 0x23;  // IHDR width 9000 (0x2328)
    widePng[19] = 0x28;
    auto brokenPng = png;
    // Breaks the fourth signature byte. The expected reason quotes the first eight bytes, with
    // control bytes written as \x escapes.
    brokenPng[3] = 'X';  // "\x89PNX..."
    const auto bytesOf = [](std::string_view text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    const auto tga = EncodePicture(PictureKind::Tga, Gradient(16, 16), 16, 16);
    auto deepTga = tga;
    // Byte 16 of a TGA header is the bits per pixel.
    deepTga[16] = 8;  // true colour of 8 bits a pixel
    // TGA has no signature: a file of no format that is read is refused as
    // such, naming no format it is not, while a TGA damaged or of a kind not
    // read keeps its TGA reason.
    constexpr const char* kNumberPastTheCap = "damaged PNM: its header states a number of 1073741824 or more";
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        const char* reason;  // nullptr: the header passes
    };
    // The two PNM numbers each exceed 2^32 (2^32 + 3 and 2^32 + 255), so they would wrap to small
    // plausible values if narrowed to 32 bits. They must still be refused as past the 2^30 cap.
    const Case cases[] = {
        {"a JPEG of 16 x 16", jpeg, nullptr},
        {"a progressive JPEG", jpeg_writer::WriteJpeg(JpegKind::Progressive, 40, 24, colours), nullptr},
        {"an arithmetic-coded JPEG", jpeg_writer::WriteJpeg(JpegKind::Arithmetic, 40, 24, colours), nullptr},
        {"a CMYK JPEG", jpeg_writer::WriteJpeg(JpegKind::AdobeCmyk, 16, 8, colours), nullptr},
        {"a GIF of 4 x 2", gif, nullptr},
        {"a JPEG of 12000 x 9000", jpeg_writer::StatingSize(jpeg, 12000, 9000), "picture size 12000x9000 is not supported"},
        {"a JPEG of 8200 x 16", jpeg_writer::StatingSize(jpeg, 8200, 16), "picture size 8200x16 is not supported"},
        {"a JPEG of two components", TwoComponentJpeg(), "unsupported JPEG picture: Unsupported color conversion"},
        // Its coefficients, all kept while its scans come, take 512 MB.
        {"a progressive CMYK JPEG of 8192 x 8192",
         jpeg_writer::StatingSize(jpeg_writer::WriteJpeg(JpegKind::AdobeCmyk, 16, 16, colours), 8192, 8192, true),
         "unsupported JPEG picture: its scans would take more than 512 MB to decode"},
        {"a GIF of 9000 x 10", testing::StatingScreen(gif, 9000, 10), "picture size 9000x10 is not supported"},
        {"a GIF of 0 x 2", testing::StatingScreen(gif, 0, 2), "picture size 0x2 is not supported"},
        {"a PNG of 9000 x 16", widePng, "Invalid IHDR data"},
        {"a PNG with a broken signature", brokenPng,
         R"(not a picture format that is read: it starts "\x89PNX\x0D\x0A\x1A\x0A"...)"},
        {"a PAM", bytesOf("P7\nWIDTH 3\nHEIGHT 2\nDEPTH 1\nMAXVAL 255\nTUPLTYPE GRAYSCALE\nENDHDR\nABCDEF"),
         R"(not a picture format that is read: it starts "P7\x0AWIDTH"...)"},
        {"an empty file", {}, "not a picture format that is read: the file is empty"},
        {"a TGA cut in its header", {tga.begin(), tga.begin() + 10}, "damaged TGA: its header is cut short"},
        {"a TGA of 8-bit true colour", deepTga, "true-colour TGA of 8 bits a pixel is not supported"},
        {"a PNM of width 4294967299", bytesOf("P5\n4294967299 2\n255\nABCDEF"), kNumberPastTheCap},
        {"a PNM of maximum 4294967551", bytesOf("P5\n3 2\n4294967551\nABCDEF"), kNumberPastTheCap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The returned reason comes from the support check that compares the header read with a
        // full decode. It is the text searched below, not the error from ReadPictureInfo.
        const std::string reason = testing::ExpectHeaderAsDecoded(c.file);
        std::string error;
        // The header read must succeed exactly for the cases whose reason is null.
        EXPECT_EQ(ReadPictureInfo(c.file, error).has_value(), c.reason == nullptr);
        if (c.reason) {
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        }
    }
}

}  // namespace
}  // namespace gfx

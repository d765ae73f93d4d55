// PNM pictures of every kind, written by tests/support/PnmWriter.h; samples
// are scaled to 8 bits with rounding, so the values below sit on either side
// of a half step.

#include <gtest/gtest.h>

#include "platform/picture/ImagePnm.h"

#include "platform/picture/ImageCodec.h"
#include "tests/platform/picture/ImageTestSupport.h"
#include "tests/support/PnmWriter.h"

namespace gfx {
namespace {

using testing::PixelsOf;

using pnm_writer::WritePnm;

constexpr std::uint32_t kPnmBlack = 0xFF000000u, kPnmWhite = 0xFFFFFFFFu;

std::uint32_t PnmGrey(std::uint32_t level) { return 0xFF000000u | level * 0x010101u; }

TEST(ImagePnmTest, EveryKindDecodesToItsScaledSamples) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        std::vector<std::uint32_t> expected;  // 3 x 2 pixels
    };
    // 257 * k + 128 is just below k + 1/2 of 65535's steps, + 129 just above.
    const std::vector<std::uint32_t> wide = {0, 65535, 257 * 18 + 128, 257 * 18 + 129, 32767, 32768};
    const std::vector<std::uint32_t> wideGreys = {PnmGrey(0), PnmGrey(255), PnmGrey(18), PnmGrey(19), PnmGrey(127), PnmGrey(128)};
    // Of 15, each step is 17 levels.
    const std::vector<std::uint32_t> fifteen = {0, 15, 7, 8, 1, 16};
    const std::vector<std::uint32_t> fifteenGreys = {PnmGrey(0), PnmGrey(255), PnmGrey(119), PnmGrey(136), PnmGrey(17), PnmGrey(255)};
    const std::vector<std::uint32_t> bits = {1, 0, 1, 0, 0, 1};
    const std::vector<std::uint32_t> bitPixels = {kPnmBlack, kPnmWhite, kPnmBlack, kPnmWhite, kPnmWhite, kPnmBlack};
    const std::vector<std::uint32_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 255, 255, 255, 0, 0, 0};
    const std::vector<std::uint32_t> rgbPixels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF0A141Eu, kPnmWhite, kPnmBlack};
    std::vector<std::uint32_t> rgbWide;
    for (std::uint32_t v : rgb) rgbWide.push_back(v * 257);
    // A sample above the maximum reads as the maximum (16 in fifteen).
    const Case cases[] = {
        {"P1", WritePnm('1', 3, 2, 1, bits), bitPixels},
        {"P4", WritePnm('4', 3, 2, 1, bits), bitPixels},
        {"P2 of 15", WritePnm('2', 3, 2, 15, fifteen), fifteenGreys},
        {"P5 of 15", WritePnm('5', 3, 2, 15, fifteen), fifteenGreys},
        {"P2 of 65535", WritePnm('2', 3, 2, 65535, wide), wideGreys},
        {"P5 of 65535", WritePnm('5', 3, 2, 65535, wide), wideGreys},
        {"P3", WritePnm('3', 3, 2, 255, rgb), rgbPixels},
        {"P6", WritePnm('6', 3, 2, 255, rgb), rgbPixels},
        {"P6 of 65535", WritePnm('6', 3, 2, 65535, rgbWide), rgbPixels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto decoded = DecodeImage(c.file, error);
        EXPECT_TRUE(decoded) << error;
        if (!decoded) continue;
        EXPECT_EQ(decoded->info.fileFormat, ImageFileFormat::Ppm);
        EXPECT_EQ(decoded->info.format, Format::X8R8G8B8);
        EXPECT_EQ(PixelsOf(decoded->levels.at(0)), c.expected);
        const auto info = ReadPictureInfo(c.file);
        EXPECT_TRUE(info);
        if (!info) continue;
        EXPECT_EQ(info->width, 3u);
        EXPECT_EQ(info->height, 2u);
    }
}

// Comments may stand wherever the header has space, also between the
// maximum and the samples; text samples may run together over lines.
TEST(ImagePnmTest, CommentsAndSpacingAreRead) {
    const std::string files[] = {
        "P5#a\n2# width\n#\n1 # height\n255#last\nAB",
        "P5\r\n2\t1\r\n255\nAB",
        "P2 2 1 255 65\n#between\n66",
        "P1 2 1 10",
    };
    const std::vector<std::uint32_t> expected[] = {
        {PnmGrey('A'), PnmGrey('B')}, {PnmGrey('A'), PnmGrey('B')}, {PnmGrey(65), PnmGrey(66)}, {kPnmBlack, kPnmWhite}};
    for (std::size_t i = 0; i < std::size(files); ++i) {
        const std::vector<std::uint8_t> bytes(files[i].begin(), files[i].end());
        std::string error;
        const auto image = DecodePnm(bytes, error);
        ASSERT_TRUE(image) << files[i] << ": " << error;
        EXPECT_EQ(PixelsOf(*image), expected[i]) << files[i];
    }
}

TEST(ImagePnmTest, DamagedFilesAreRefusedWithTheirReason) {
    struct Case {
        std::string file;
        std::string error;
    };
    const Case cases[] = {
        {"P5\n2 1\n", "damaged PNM: its header is cut short or holds no number"},
        {"P5\nx 1 255\nAB", "damaged PNM: its header is cut short or holds no number"},
        {"P5\n2 1\n0\nAB", "PNM maximum value 0 is not supported"},
        {"P5\n2 1\n65536\nAB", "PNM maximum value 65536 is not supported"},
        // Numbers past 32 bits, which would wrap to 3 and to 255.
        {"P5\n4294967299 2\n255\nABCDEF", "damaged PNM: its header states a number of 1073741824 or more"},
        {"P5\n3 2\n4294967551\nABCDEF", "damaged PNM: its header states a number of 1073741824 or more"},
        {"P5\n0 1\n255\n", "picture size 0x1 is not supported"},
        {"P6\n8193 1\n255\n", "picture size 8193x1 is not supported"},
        {"P5\n2 1\n255\nA", "damaged PNM: its pixel data runs past the end of the file"},
        {"P5\n1 1\n65535\n\x12", "damaged PNM: its pixel data runs past the end of the file"},
        // Stated at 8192 x 8192 with a few bytes: refused before anything is
        // allocated for it.
        {"P6\n8192 8192\n255\nABC", "damaged PNM: its pixel data runs past the end of the file"},
        {"P3\n2 1\n255\n1 2 3 4 5 x", "damaged PNM: its samples end before the picture does"},
        {"P1\n3 1\n1 0 2", "damaged PNM: its samples end before the picture does"},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes(c.file.begin(), c.file.end());
        std::string error;
        EXPECT_FALSE(DecodePnm(bytes, error)) << c.file;
        EXPECT_EQ(error, c.error) << c.file;
        EXPECT_FALSE(DecodeImage(bytes, error)) << c.file;
    }
}

// A text sample of more digits than 32 bits hold is above the maximum:
// 4294967296 would wrap to 0, black.
TEST(ImagePnmTest, ATextSampleTooLargeForThirtyTwoBitsReadsAsTheMaximum) {
    const std::string file = "P2 2 1 255 4294967296 99999999999999999999";
    std::string error;
    const auto image = DecodePnm(std::vector<std::uint8_t>(file.begin(), file.end()), error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(PixelsOf(*image), (std::vector<std::uint32_t>{kPnmWhite, kPnmWhite}));
}

// Fifteen bytes of a 16-bit grey picture: its one sample is 0x1234, which
// scales to 0x12.
TEST(ImagePnmTest, ASixteenBitSampleIsReadAsTwoBytes) {
    const std::string file = "P5\n1 1\n65535\n\x12\x34";
    std::string error;
    const auto decoded = DecodeImage(std::vector<std::uint8_t>(file.begin(), file.end()), error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->levels.at(0).Pixel(0, 0), PnmGrey(0x12));
}

}  // namespace
}  // namespace gfx

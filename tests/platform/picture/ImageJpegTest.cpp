// JPEG pictures of every kind libjpeg-turbo writes, made in the test from
// flat colours whose blocks line up with the file's 16x16 units, so that
// each decoded pixel is the colour written within the codec's rounding.

#include <gtest/gtest.h>

#include "platform/picture/ImageJpeg.h"

#include "platform/picture/ImageCodec.h"
#include "tests/platform/picture/ImageTestSupport.h"
#include "tests/support/JpegWriter.h"

namespace gfx {
namespace {

using jpeg_writer::JpegKind;

constexpr std::uint32_t kJpegWidth = 48, kJpegHeight = 32;

// Six 16x16 blocks of saturated and mixed colours. Pixels next to a block's
// edge take a share of the neighbouring block's colour (the decoder
// interpolates the subsampled colour planes), so only those at least
// kJpegEdge inside are compared.
constexpr std::uint32_t kJpegEdge = 2;
std::uint32_t FlatBlocks(std::uint32_t x, std::uint32_t y) {
    static constexpr std::uint32_t kBlocks[2][3] = {{0xC82850, 0x14B4F0, 0xFFFFFF}, {0x000000, 0xFF0000, 0x808040}};
    return kBlocks[y / 16][x / 16];
}

std::uint32_t GreyOf(std::uint32_t rgb) { return (rgb & 0xFF) * 0x010101u; }

TEST(ImageJpegTest, EveryKindDecodesToTheColoursWritten) {
    struct Case {
        const char* what;
        JpegKind kind;
    };
    const Case cases[] = {
        {"baseline", JpegKind::Baseline},       {"progressive", JpegKind::Progressive},
        {"arithmetic", JpegKind::Arithmetic},   {"grey", JpegKind::Grey},
        {"Adobe CMYK", JpegKind::AdobeCmyk},    {"Adobe YCCK", JpegKind::AdobeYcck},
    };
    // Flat 8x8 blocks keep only their mean; colour conversion and chroma
    // subsampling round by a few levels.
    constexpr int kTolerance = 4;
    for (const Case& c : cases) {
        const auto file = jpeg_writer::WriteJpeg(c.kind, kJpegWidth, kJpegHeight, &FlatBlocks);
        std::string error;
        const auto decoded = DecodeImage(file, error);
        ASSERT_TRUE(decoded) << c.what << ": " << error;
        EXPECT_EQ(decoded->info.fileFormat, ImageFileFormat::Jpg) << c.what;
        EXPECT_EQ(decoded->info.format, Format::X8R8G8B8) << c.what;
        const Image& image = decoded->levels.at(0);
        ASSERT_EQ(image.Width(), kJpegWidth) << c.what;
        ASSERT_EQ(image.Height(), kJpegHeight) << c.what;
        int worst = 0;
        for (std::uint32_t y = 0; y < kJpegHeight; ++y)
            for (std::uint32_t x = 0; x < kJpegWidth; ++x) {
                if (x % 16 < kJpegEdge || x % 16 >= 16 - kJpegEdge || y % 16 < kJpegEdge || y % 16 >= 16 - kJpegEdge)
                    continue;
                const std::uint32_t rgb = c.kind == JpegKind::Grey ? GreyOf(FlatBlocks(x, y)) : FlatBlocks(x, y);
                worst = std::max(worst, testing::ChannelDistance(image.Pixel(x, y), 0xFF000000u | rgb));
            }
        EXPECT_LE(worst, kTolerance) << c.what;
        const auto size = ReadPictureSize(file);
        ASSERT_TRUE(size) << c.what;
        EXPECT_EQ(size->width, kJpegWidth) << c.what;
        EXPECT_EQ(size->height, kJpegHeight) << c.what;
    }
}

// Where a marker stands in a file: the first of the kind from `from`.
std::size_t MarkerAt(const std::vector<std::uint8_t>& file, std::uint8_t marker, std::size_t from = 2) {
    for (std::size_t at = from; at + 1 < file.size(); ++at)
        if (file[at] == 0xFF && file[at + 1] == marker) return at;
    return file.size();
}

// The worst distance from the colours written over the pixels at least
// kJpegEdge inside their block, in rows [0, rows).
int WorstDistance(const Image& image, std::uint32_t rows) {
    int worst = 0;
    for (std::uint32_t y = 0; y < rows; ++y)
        for (std::uint32_t x = 0; x < kJpegWidth; ++x) {
            if (x % 16 < kJpegEdge || x % 16 >= 16 - kJpegEdge || y % 16 < kJpegEdge || y % 16 >= 16 - kJpegEdge)
                continue;
            worst = std::max(worst, testing::ChannelDistance(image.Pixel(x, y), 0xFF000000u | FlatBlocks(x, y)));
        }
    return worst;
}

// Files whose data breaks off or is cut by a marker are shown as
// libjpeg-turbo decodes them, as viewers show them: what the data holds is
// there.
TEST(ImageJpegTest, DataCutShortOrCutByAMarkerIsShown) {
    const auto baseline = jpeg_writer::WriteJpeg(JpegKind::Baseline, kJpegWidth, kJpegHeight, &FlatBlocks);
    // The scan's data breaks off three quarters of the way, where the
    // end-of-picture marker follows: the decoder meets a marker inside the
    // second row of blocks.
    const std::size_t scan = MarkerAt(baseline, 0xDA), end = MarkerAt(baseline, 0xD9, scan);
    ASSERT_LT(end, baseline.size());
    const std::size_t data = scan + 2 + (baseline[scan + 2] << 8 | baseline[scan + 3]);
    std::vector<std::uint8_t> markerCut(baseline.begin(), baseline.begin() + long(data + (end - data) * 3 / 4));
    markerCut.insert(markerCut.end(), {0xFF, 0xD9});
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        std::uint32_t intactRows;
    };
    const Case cases[] = {
        {"a scan cut by the end marker", markerCut, 16},
        // The second row of blocks loses its last bytes and the end marker.
        {"a baseline file cut short", {baseline.begin(), baseline.end() - 12}, 16},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto decoded = DecodeImage(c.file, error);
        ASSERT_TRUE(decoded) << c.what << ": " << error;
        EXPECT_LE(WorstDistance(decoded->levels.at(0), c.intactRows), 4) << c.what;
    }
}

// What libjpeg-turbo cannot go on from refuses the file.
TEST(ImageJpegTest, FilesWithoutAPictureAreRefused) {
    const auto baseline = jpeg_writer::WriteJpeg(JpegKind::Baseline, kJpegWidth, kJpegHeight, &FlatBlocks);
    std::vector<std::vector<std::uint8_t>> damaged = {
        {baseline.begin(), baseline.begin() + 20},
        // Cut before the first scan: the file holds no picture.
        {baseline.begin(), baseline.begin() + long(MarkerAt(baseline, 0xDA))},
    };
    // A frame header that states a width of 0.
    auto noWidth = baseline;
    const std::size_t frame = MarkerAt(noWidth, 0xC0);
    ASSERT_LT(frame + 9, noWidth.size());
    noWidth[frame + 7] = 0;
    noWidth[frame + 8] = 0;
    damaged.push_back(noWidth);
    for (const auto& bytes : damaged) {
        std::string error;
        EXPECT_FALSE(DecodeImage(bytes, error)) << bytes.size();
        EXPECT_FALSE(error.empty()) << bytes.size();
    }
}

// The size is checked from the header: a picture wider than the limit is
// refused before anything is allocated for it.
TEST(ImageJpegTest, APictureLargerThanTheLimitIsRefusedFromItsHeader) {
    const auto file = jpeg_writer::WriteJpeg(JpegKind::Baseline, kMaxImageDimension + 8, 8,
                                             [](std::uint32_t, std::uint32_t) { return 0x336699u; }, 50);
    std::string error;
    EXPECT_FALSE(DecodeJpeg(file, error));
    EXPECT_EQ(error, "picture size 8200x8 is not supported");
    EXPECT_EQ(ReadPictureSize(file)->width, kMaxImageDimension + 8);
}

}  // namespace
}  // namespace gfx

// GIF pictures shown as their first frame drawn as the format defines it:
// each expected pixel below is worked out from the file's rectangle,
// transparency, background and colour tables, not taken from a decoder.

#include <gtest/gtest.h>

#include "platform/picture/ImageGif.h"

#include "platform/picture/ImageCodec.h"
#include "tests/platform/picture/ImageTestSupport.h"
#include "tests/support/GifFixture.h"

namespace gfx {
namespace {

using testing::PixelsOf;

using testing::DisposalAnimation;
using testing::GifAnimation;
using testing::GifAnimationFrame;
using testing::GifFrameAt;

constexpr std::uint32_t kClear = 0x00000000u, kBlack = 0xFF000000u, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u,
                        kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu, kYellow = 0xFFFFFF00u;
// Black, red, green, blue.
const std::vector<std::uint32_t> kGifColours = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

std::vector<std::uint32_t> FirstFrame(const GifAnimation& animation) {
    std::string error;
    const auto image = DecodeGifFirstFrame(testing::WriteGif(animation), error);
    EXPECT_TRUE(image) << error;
    return image ? PixelsOf(*image) : std::vector<std::uint32_t>{};
}

TEST(ImageGifTest, TheFrameIsDrawnFromItsRectangleAndTables) {
    struct Case {
        const char* what;
        GifAnimation animation;
        std::vector<std::uint32_t> pixels;
    };
    // 1x9: rows 0, 8 in the first pass, 4 in the second, 2, 6 in the third,
    // the odd rows in the fourth.
    GifAnimationFrame interlaced = GifFrameAt(0, 0, 1, 9, {0, 1, 2, 3, 0, 1, 2, 3, 0});
    interlaced.interlaced = true;
    GifAnimationFrame local = GifFrameAt(0, 0, 2, 1, {1, 0});
    local.localTable = {0xFFFFFF, 0xFFFF00};
    GifAnimationFrame seeThrough = GifFrameAt(0, 0, 2, 1, {2, 3});
    seeThrough.transparentIndex = 2;
    const Case cases[] = {
        // A rectangle reaching past the canvas is cut to it.
        {"past the canvas", {2, 2, kGifColours, 0, {GifFrameAt(1, 1, 2, 2, {1, 2, 3, 1})}}, {kClear, kClear, kClear, kRed}},
        {"interlaced", {1, 9, kGifColours, 0, {interlaced}},
         {kBlack, kRed, kGreen, kBlue, kBlack, kRed, kGreen, kBlue, kBlack}},
        {"local table", {2, 1, kGifColours, 0, {local}}, {kYellow, kWhite}},
        // The transparent index leaves the background (index 1, red) below it.
        {"transparency", {2, 1, kGifColours, 1, {seeThrough}}, {kRed, kBlue}},
        // The background (index 1, red) shows where the first frame does not draw.
        {"background", {2, 1, kGifColours, 1, {GifFrameAt(1, 0, 1, 1, {3})}}, {kRed, kBlue}},
        // A table of two colours: index 3 is past it.
        {"index past the table", {2, 1, {0x00FF00, 0x0000FF}, 0, {GifFrameAt(0, 0, 2, 1, {1, 3})}}, {kBlue, kBlack}},
    };
    for (const Case& c : cases) EXPECT_EQ(FirstFrame(c.animation), c.pixels) << c.what;
}

TEST(ImageGifTest, ThePictureDecoderShowsTheComposedFirstFrame) {
    const GifAnimation background{2, 1, kGifColours, 1, {GifFrameAt(1, 0, 1, 1, {3}), GifFrameAt(0, 0, 2, 1, {2, 2})}};
    std::string error;
    const auto first = DecodeImage(testing::WriteGif(background), error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(first->info.fileFormat, ImageFileFormat::Gif);
    EXPECT_EQ(first->info.format, Format::A8R8G8B8);
    EXPECT_EQ(PixelsOf(first->levels.at(0)), (std::vector<std::uint32_t>{kRed, kBlue}));
    EXPECT_EQ(ReadPictureSize(testing::WriteGif(background))->width, 2u);
}

// Frames after the first are not read: a file cut inside one, or one whose
// later frames clear or restore the canvas, shows its first frame.
TEST(ImageGifTest, LaterFramesLeaveTheFirstAsItIs) {
    for (std::uint8_t disposal = 0; disposal <= 3; ++disposal) {
        auto bytes = testing::WriteGif(DisposalAnimation(disposal, kGifColours));
        for (const std::size_t cut : {std::size_t{0}, std::size_t{6}}) {
            const std::vector<std::uint8_t> file(bytes.begin(), bytes.end() - long(cut));
            std::string error;
            const auto image = DecodeGifFirstFrame(file, error);
            ASSERT_TRUE(image) << error;
            EXPECT_EQ(PixelsOf(*image), (std::vector<std::uint32_t>{kRed, kRed, kRed})) << int(disposal) << " " << cut;
        }
    }
}

TEST(ImageGifTest, OversizedOrDamagedFilesAreRefused) {
    const std::uint32_t palette[4] = {};
    auto big = testing::WriteGif(4, 4, palette, {{std::vector<std::uint8_t>(16, 0), 1}});
    big[6] = 0x01; big[7] = 0x20;  // 8193 wide
    std::string error;
    EXPECT_FALSE(DecodeGifFirstFrame(big, error));
    EXPECT_EQ(error, "GIF picture too large");

    const auto gif = testing::WriteGif(2, 2, palette, {{{0, 1, 2, 3}, 10}});
    for (std::size_t size : {std::size_t{0}, std::size_t{10}, gif.size() / 2}) {
        std::vector<std::uint8_t> cut(gif.begin(), gif.begin() + long(size));
        error.clear();
        EXPECT_FALSE(DecodeGifFirstFrame(cut, error)) << size;
        EXPECT_FALSE(error.empty()) << size;
    }
}

}  // namespace
}  // namespace gfx

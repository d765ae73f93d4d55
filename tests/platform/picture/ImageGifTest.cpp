// GIF animations composed as the format defines them: each expected pixel
// below is worked out from the file's frames, rectangles, disposal methods,
// transparency and colour tables, not taken from a decoder.

#include "platform/picture/ImageGif.h"

#include <gtest/gtest.h>

#include "platform/picture/ImageCodec.h"
#include "tests/support/GifFixture.h"

namespace gfx {
namespace {

using testing::DisposalAnimation;
using testing::GifAnimation;
using testing::GifAnimationFrame;
using testing::GifFrameAt;

constexpr std::uint32_t kClear = 0x00000000u, kBlack = 0xFF000000u, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u,
                        kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu, kYellow = 0xFFFFFF00u;
// Black, red, green, blue.
const std::vector<std::uint32_t> kGifColours = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

// The pixels of a frame, row by row.
std::vector<std::uint32_t> PixelsOf(const Image& image) {
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t y = 0; y < image.Height(); ++y)
        for (std::uint32_t x = 0; x < image.Width(); ++x) pixels.push_back(image.Pixel(x, y));
    return pixels;
}

std::vector<std::vector<std::uint32_t>> DecodedFrames(const GifAnimation& animation) {
    std::string error;
    const auto frames = DecodeGifFrames(testing::WriteGif(animation), error);
    EXPECT_TRUE(frames) << error;
    std::vector<std::vector<std::uint32_t>> pixels;
    if (frames)
        for (const GifFrame& frame : *frames) pixels.push_back(PixelsOf(frame.image));
    return pixels;
}

// Frame 2 of DisposalAnimation paints the middle green over red; frame 3
// shows what its disposal left there.
TEST(ImageGifTest, EachDisposalLeavesWhatTheFormatSays) {
    struct Case {
        std::uint8_t disposal;
        std::uint32_t middleOfThirdFrame;
    };
    const Case cases[] = {
        {0, kGreen},  // no disposal: the frame stays
        {1, kGreen},  // keep
        {2, kClear},  // restore to background: transparent
        {3, kRed},    // restore to what was there before the frame
    };
    for (const Case& c : cases) {
        const auto frames = DecodedFrames(DisposalAnimation(c.disposal, kGifColours));
        ASSERT_EQ(frames.size(), 3u) << int(c.disposal);
        EXPECT_EQ(frames[0], (std::vector<std::uint32_t>{kRed, kRed, kRed})) << int(c.disposal);
        EXPECT_EQ(frames[1], (std::vector<std::uint32_t>{kRed, kGreen, kRed})) << int(c.disposal);
        EXPECT_EQ(frames[2], (std::vector<std::uint32_t>{kRed, c.middleOfThirdFrame, kBlue})) << int(c.disposal);
    }
}

TEST(ImageGifTest, FramesAreComposedFromTheirRectanglesAndTables) {
    struct Case {
        const char* what;
        GifAnimation animation;
        std::vector<std::uint32_t> lastFrame;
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
        // The transparent index leaves the frame below it.
        {"transparency", {2, 1, kGifColours, 0, {GifFrameAt(0, 0, 2, 1, {1, 1}), seeThrough}}, {kRed, kBlue}},
        // The background (index 1, red) shows where the first frame does not draw.
        {"background", {2, 1, kGifColours, 1, {GifFrameAt(1, 0, 1, 1, {3})}}, {kRed, kBlue}},
        // A table of two colours: index 3 is past it.
        {"index past the table", {2, 1, {0x00FF00, 0x0000FF}, 0, {GifFrameAt(0, 0, 2, 1, {1, 3})}}, {kBlue, kBlack}},
    };
    for (const Case& c : cases) {
        const auto frames = DecodedFrames(c.animation);
        ASSERT_EQ(frames.size(), c.animation.frames.size()) << c.what;
        EXPECT_EQ(frames.back(), c.lastFrame) << c.what;
    }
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

// A file cut inside a later frame keeps the frames before it.
TEST(ImageGifTest, AFileCutShortKeepsItsWholeFrames) {
    auto bytes = testing::WriteGif(DisposalAnimation(1, kGifColours));
    bytes.resize(bytes.size() - 6);
    std::string error;
    const auto frames = DecodeGifFrames(bytes, error);
    ASSERT_TRUE(frames) << error;
    EXPECT_EQ(frames->size(), 2u);
}

TEST(ImageGifTest, FramesAndDelays) {
    const std::uint32_t palette[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    const auto gif = testing::WriteGif(2, 2, palette, {{{0, 1, 2, 3}, 10}, {{3, 3, 0, 0}, 25}, {{1, 1, 1, 1}, 0}});
    std::string error;
    const auto frames = DecodeGifFrames(gif, error);
    ASSERT_TRUE(frames) << error;
    ASSERT_EQ(frames->size(), 3u);
    EXPECT_EQ((*frames)[0].delayMs, 100u);
    EXPECT_EQ((*frames)[1].delayMs, 250u);
    EXPECT_EQ((*frames)[2].delayMs, 0u);
    EXPECT_EQ((*frames)[0].image.Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ((*frames)[0].image.Pixel(1, 0), 0xFF00FF00u);
    EXPECT_EQ((*frames)[0].image.Pixel(0, 1), 0xFF0000FFu);
    EXPECT_EQ((*frames)[1].image.Pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ((*frames)[1].image.Pixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ((*frames)[2].image.Pixel(1, 1), 0xFF00FF00u);

    // The picture decoder shows the first frame.
    const auto first = DecodeImage(gif, error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(first->info.fileFormat, ImageFileFormat::Gif);
    EXPECT_EQ(first->levels[0].Pixel(1, 0), 0xFF00FF00u);
}

TEST(ImageGifTest, FrameBudgetAndDamageAreRefused) {
    const std::uint32_t palette[4] = {};
    // 8192 x 8192 frames: one alone is 256 MiB, two would pass the budget.
    auto big = testing::WriteGif(4, 4, palette, {{std::vector<std::uint8_t>(16, 0), 1}, {std::vector<std::uint8_t>(16, 0), 1}});
    big[6] = 0x00; big[7] = 0x20; big[8] = 0x00; big[9] = 0x20;
    std::string error;
    EXPECT_FALSE(DecodeGifFrames(big, error));
    EXPECT_EQ(error, "GIF picture too large");

    const auto gif = testing::WriteGif(2, 2, palette, {{{0, 1, 2, 3}, 10}});
    for (std::size_t size : {std::size_t{0}, std::size_t{10}, gif.size() / 2}) {
        std::vector<std::uint8_t> cut(gif.begin(), gif.begin() + long(size));
        EXPECT_FALSE(DecodeGifFrames(cut, error)) << size;
    }
}

}  // namespace
}  // namespace gfx

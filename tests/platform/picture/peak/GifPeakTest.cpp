// A GIF is shown as its first frame: decoding it holds one canvas of the
// picture's size, whatever its disposal, and hands that canvas on without a
// copy.

#include <gtest/gtest.h>

#include "platform/picture/ImageCodec.h"
#include "tests/platform/picture/peak/AllocationCount.h"
#include "tests/support/GifFixture.h"

namespace gfx {
namespace {

TEST(GifPeakTest, TheFirstFrameTakesOneCanvas) {
    constexpr std::uint16_t kSide = 1024;
    constexpr double kCanvasBytes = double(kSide) * kSide * 4;
    const std::vector<std::uint32_t> colours = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    for (std::uint8_t disposal = 0; disposal <= 3; ++disposal) {
        // A small first frame on a large canvas, with the disposal given,
        // and a second frame.
        testing::GifAnimation animation{kSide, kSide, colours, 1, {}};
        animation.frames.push_back(testing::GifFrameAt(0, 0, 2, 1, {2, 3}, disposal));
        animation.frames.push_back(testing::GifFrameAt(0, 0, 1, 1, {1}));
        const auto gif = testing::WriteGif(animation);
        allocation_count::ResetPeak();
        const std::size_t before = allocation_count::LiveBytes();
        std::string error;
        const auto decoded = DecodeImage(gif, error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(decoded->levels.at(0).Pixel(1, 0), 0xFF0000FFu);
        EXPECT_LE(double(allocation_count::PeakBytes() - before), 1.15 * kCanvasBytes) << int(disposal);
    }
}

}  // namespace
}  // namespace gfx

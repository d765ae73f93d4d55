// A GIF is shown as its first frame: decoding it holds one canvas of the
// picture's size, whatever its disposal, and hands that canvas on without a
// copy; a file without a frame is refused before any canvas is made.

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

// A few hundred bytes that state a screen of 8000 x 8000 (a canvas of 256 MB)
// but hold no frame, or only an extension, or bytes that are no record.
TEST(GifPeakTest, AFileWithoutAFrameIsRefusedWithoutACanvas) {
    constexpr std::uint16_t kSide = 8000;
    const std::vector<std::uint32_t> colours = {0x000000, 0xFF0000};
    const auto header = testing::WriteGif(testing::GifAnimation{kSide, kSide, colours, 0, {}});
    const std::vector<std::uint8_t> trailerOnly = header;
    std::vector<std::uint8_t> extensionOnly(header.begin(), header.end() - 1);
    extensionOnly.insert(extensionOnly.end(), {0x21, 0xF9, 4, 0, 0, 0, 0, 0, 0x3B});
    std::vector<std::uint8_t> noRecord(header.begin(), header.end() - 1);
    noRecord.insert(noRecord.end(), 200, '4');
    for (const auto& [name, gif] : {std::pair{"trailer only", trailerOnly}, std::pair{"extension only", extensionOnly},
                                    std::pair{"no record", noRecord}}) {
        allocation_count::ResetPeak();
        const std::size_t before = allocation_count::LiveBytes();
        std::string error;
        EXPECT_FALSE(DecodeImage(gif, error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_LT(allocation_count::PeakBytes() - before, std::size_t{1} << 20) << name;
    }
}

}  // namespace
}  // namespace gfx

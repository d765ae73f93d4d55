// Converting an image that is no longer needed gives the bytes a copying
// conversion gives, and between the two four-byte formats reuses its rows
// instead of writing the picture into fresh memory.

#include <gtest/gtest.h>

#include "platform/picture/Image.h"

#include <algorithm>
#include <string>
#include <utility>

namespace gfx {
namespace {

Image Noise(Format format) {
    Image image(7, 5, format);
    std::uint8_t value = 3;
    for (std::uint8_t& byte : image.Bytes()) byte = value = std::uint8_t(value * 73 + 41);
    return image;
}

TEST(ImageTest, ConvertingATemporaryGivesTheCopysBytesAndKeepsArgbRowsInPlace) {
    struct Case {
        Format from, to;
        bool inPlace;
    };
    for (const Case c : {Case{Format::X8R8G8B8, Format::A8R8G8B8, true}, Case{Format::A8R8G8B8, Format::X8R8G8B8, true},
                         Case{Format::A8R8G8B8, Format::A8R8G8B8, true}, Case{Format::A8R8G8B8, Format::A8, false},
                         Case{Format::A8, Format::A8R8G8B8, false}}) {
        SCOPED_TRACE(std::to_string(int(c.from)) + " to " + std::to_string(int(c.to)));
        const Image source = Noise(c.from);
        const Image copied = ConvertImage(source, c.to);
        Image moved = source;
        const std::uint8_t* rows = moved.Row(0);
        const Image converted = ConvertImage(std::move(moved), c.to);
        EXPECT_EQ(converted.PixelFormat(), copied.PixelFormat());
        EXPECT_EQ(converted.Width(), copied.Width());
        EXPECT_EQ(converted.Height(), copied.Height());
        EXPECT_TRUE(std::ranges::equal(converted.Bytes(), copied.Bytes()));
        EXPECT_EQ(converted.Row(0) == rows, c.inPlace);
    }
}

}  // namespace
}  // namespace gfx

#include <gtest/gtest.h>

#include "platform/picture/ImageResample.h"

#include <cstdint>

#include "tests/platform/picture/ImageTestSupport.h"

namespace gfx {
namespace {

using testing::Fnv1a;
using testing::NoisePicture;

struct ResampleCase {
    std::uint32_t fromWidth, fromHeight, toWidth, toHeight;
    ImageFilter filter;
    std::uint64_t hash;  // of the bytes this resampler has always given
};

// Enlarging, shrinking, both at once, single rows and columns, and the
// clamped edges of tiny pictures: the bytes must never change, as every
// picture of a stored document is sized through here and its frames were
// drawn from these bytes.
TEST(ImageResampleTest, GivesTheSameBytesAsEver) {
    const ResampleCase cases[] = {
        {240, 135, 256, 256, ImageFilter::Triangle, 14392555817623945112ull},
        {300, 200, 128, 64, ImageFilter::Triangle, 12202507275659215050ull},
        {50, 200, 64, 128, ImageFilter::Triangle, 13647423878664359613ull},
        {37, 5, 64, 8, ImageFilter::Triangle, 16179728269108863619ull},
        {5, 37, 8, 64, ImageFilter::Triangle, 17069051438983788549ull},
        {1, 1, 4, 4, ImageFilter::Triangle, 4690215697955000037ull},
        {100, 1, 7, 1, ImageFilter::Linear, 5044239978772316890ull},
        {400, 300, 16, 8, ImageFilter::Triangle, 17848048937463460753ull},
        {3, 3, 1, 1, ImageFilter::Triangle, 11278882983698341683ull},
        {100, 60, 30, 17, ImageFilter::Box, 14725133407107618000ull},
        {10, 10, 33, 21, ImageFilter::Box, 17404419671149311228ull},
        {100, 60, 128, 64, ImageFilter::Point, 2925762072940648371ull},
        {100, 60, 128, 64, ImageFilter::None, 16197533486652955564ull},
    };
    for (const ResampleCase& c : cases) {
        const Image out = ResampleImage(NoisePicture(c.fromWidth, c.fromHeight), c.toWidth, c.toHeight, c.filter);
        ASSERT_EQ(out.Width(), c.toWidth);
        ASSERT_EQ(out.Height(), c.toHeight);
        EXPECT_EQ(Fnv1a(out.Bytes()), c.hash) << c.fromWidth << "x" << c.fromHeight << " to " << c.toWidth << "x"
                                              << c.toHeight << " filter " << static_cast<int>(c.filter);
    }
}

// An image no longer needed that already has the size asked for is handed
// on as it is, whatever the filter: its pixels are not copied.
TEST(ImageResampleTest, MovesAnImageOfTheSizeAskedFor) {
    for (ImageFilter filter : {ImageFilter::None, ImageFilter::Point, ImageFilter::Triangle, ImageFilter::Box}) {
        Image image = NoisePicture(64, 32);
        const std::uint64_t hash = Fnv1a(image.Bytes());
        const std::uint8_t* pixels = image.Bytes().data();
        const Image out = ResampleImage(std::move(image), 64, 32, filter);
        EXPECT_EQ(out.Bytes().data(), pixels) << static_cast<int>(filter);
        EXPECT_EQ(Fnv1a(out.Bytes()), hash) << static_cast<int>(filter);
    }
}

}  // namespace
}  // namespace gfx

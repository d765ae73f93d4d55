/*
 * Tests PrepareTextureImage, which turns a picture file or an already decoded picture into a
 * texture's levels as TextureLoadOptions ask: sized to powers of two or kept, stretched or placed
 * in the corner, with a given number of mip levels and a given format, moving in levels it can
 * take as they are, refusing bad input and stopping on a flag. Pictures come from the test support
 * helpers and are checked pixel by pixel, by channel distance, or by an FNV-1a hash of every
 * level. Prepare wraps the call so that a failure is recorded with its error text and the test
 * still gets a texture, one with no levels.
 */
#include <gtest/gtest.h>

#include "platform/picture/TextureLoader.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "tests/platform/picture/ImageTestSupport.h"

namespace gfx {
namespace {

using testing::EncodePicture;
using testing::Fnv1a;
using testing::NoisePicture;
using testing::PictureKind;

// Colours as ARGB words: alpha in the top byte, red in bits 16 to 23, blue in the low byte, which
// the seam checks below read back.
constexpr std::uint32_t kTextureLoaderRed = 0xFFFF0000u, kTextureLoaderBlue = 0xFF0000FFu;

TextureImage Prepare(const std::vector<std::uint8_t>& file, const TextureLoadOptions& options) {
    std::string error;
    auto texture = PrepareTextureImage(file, options, error);
    EXPECT_TRUE(texture) << error;
    // On failure the empty texture makes a later ASSERT on the level count fail instead of reading
    // a missing level.
    return texture ? std::move(*texture) : TextureImage{};
}

TEST(TextureLoaderTest, NextPowerOfTwo) {
    // Zero stays zero rather than becoming 1, exact powers are kept, and 1080 and 1920 both round
    // up to 2048.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 0}, {1, 1}, {5, 8}, {8, 8}, {1080, 2048}, {1920, 2048}};
    for (auto [n, expected] : cases) EXPECT_EQ(NextPowerOfTwo(n), expected) << n;
}

TEST(TextureLoaderTest, FilterNoneKeepsThePictureInTheCorner) {
    // TwoHalves gives a 100 x 50 picture with columns 0 to 49 red and 50 to 99 blue, so the
    // texture rounds up to 128 x 64.
    const auto png = EncodePicture(PictureKind::Png, testing::TwoHalves(100, 50, kTextureLoaderRed, kTextureLoaderBlue), 100, 50);
    TextureLoadOptions options;
    options.mipLevels = 1;
    // With no filter the picture is copied unscaled into the top-left corner of the larger
    // texture.
    options.filter = kD3dxFilterNone;
    const TextureImage texture = Prepare(png, options);
    ASSERT_EQ(texture.levels.size(), 1u);
    const Image& level = texture.levels[0];
    EXPECT_EQ(level.Width(), 128u);
    EXPECT_EQ(level.Height(), 64u);
    EXPECT_EQ(texture.info.width, 100u);  // the picture's own size: u extent 100/128
    EXPECT_EQ(texture.info.height, 50u);
    // Pixel takes column then row: (49, 49) and (50, 0) sit on either side of the colour edge at
    // column 50.
    EXPECT_EQ(level.Pixel(0, 0), kTextureLoaderRed);
    EXPECT_EQ(level.Pixel(49, 49), kTextureLoaderRed);
    EXPECT_EQ(level.Pixel(50, 0), kTextureLoaderBlue);
    EXPECT_EQ(level.Pixel(99, 49), kTextureLoaderBlue);
    EXPECT_EQ(level.Pixel(100, 0), 0u);  // outside the picture: transparent black
    EXPECT_EQ(level.Pixel(10, 50), 0u);
    EXPECT_EQ(level.Pixel(127, 63), 0u);
}

TEST(TextureLoaderTest, FilterTriangleStretchesThePictureOverTheTexture) {
    const auto png = EncodePicture(PictureKind::Png, testing::TwoHalves(100, 50, kTextureLoaderRed, kTextureLoaderBlue), 100, 50);
    TextureLoadOptions options;
    options.mipLevels = 1;
    // The triangle filter scales the 100 x 50 picture up to fill the whole 128 x 64 texture.
    options.filter = kD3dxFilterTriangle;
    const TextureImage texture = Prepare(png, options);
    const Image& level = texture.levels.at(0);
    EXPECT_EQ(level.Width(), 128u);
    EXPECT_EQ(level.Height(), 64u);
    EXPECT_EQ(texture.info.width, 100u);
    EXPECT_EQ(level.Pixel(0, 0), kTextureLoaderRed);
    EXPECT_EQ(level.Pixel(60, 63), kTextureLoaderRed);   // the red half now spans 64 columns
    // Column 67 is a few columns past the seam at 64, clear of the pixels where the filter mixes
    // the halves.
    EXPECT_EQ(level.Pixel(67, 0), kTextureLoaderBlue);
    EXPECT_EQ(level.Pixel(127, 63), kTextureLoaderBlue);
    const std::uint32_t seam = level.Pixel(64, 30);  // a blend of both at the seam
    // Both the red byte and the blue byte are nonzero only where the two colours were blended.
    EXPECT_GT((seam >> 16) & 0xFF, 0u);
    EXPECT_GT(seam & 0xFF, 0u);
}

TEST(TextureLoaderTest, SizesLevelsAndFormatsAsAsked) {
    // The trailing 3 passed to EncodePicture goes with the X8R8G8B8 that Format::Unknown gives in
    // the first two cases.
    const auto png = EncodePicture(PictureKind::Png, testing::TwoHalves(100, 50, kTextureLoaderRed, kTextureLoaderBlue), 100, 50, 3);
    struct Case {
        std::uint32_t width, height, mipLevels;
        Format format;
        std::uint32_t expectWidth, expectHeight, expectLevels;
        Format expectFormat;
    };
    // kD3dxDefault and 0 round 100 x 50 up to 128 x 64; kD3dxDefaultNonPow2 and kD3dxFromFile keep
    // 100 and 50; mipLevels 0 asks for the full chain, which for 128 x 64 is 8 levels: widths 128,
    // 64, 32, 16, 8, 4, 2 and 1.
    const Case cases[] = {
        {kD3dxDefault, kD3dxDefault, 1, Format::Unknown, 128, 64, 1, Format::X8R8G8B8},
        {kD3dxDefault, kD3dxDefault, 0, Format::Unknown, 128, 64, 8, Format::X8R8G8B8},
        {kD3dxDefaultNonPow2, kD3dxFromFile, 1, Format::A8R8G8B8, 100, 50, 1, Format::A8R8G8B8},
        {32, 16, 3, Format::DXT1, 32, 16, 3, Format::DXT1},
        {0, 0, 2, Format::DXT5, 128, 64, 2, Format::DXT5},
    };
    for (const Case& c : cases) {
        TextureLoadOptions options;
        options.width = c.width;
        options.height = c.height;
        options.mipLevels = c.mipLevels;
        options.format = c.format;
        const TextureImage texture = Prepare(png, options);
        ASSERT_EQ(texture.levels.size(), c.expectLevels);
        EXPECT_EQ(texture.levels[0].Width(), c.expectWidth);
        EXPECT_EQ(texture.levels[0].Height(), c.expectHeight);
        // Every level has the asked format, and each width halves from the level above but never
        // drops below 1.
        for (std::size_t i = 0; i < texture.levels.size(); ++i) {
            EXPECT_EQ(texture.levels[i].PixelFormat(), c.expectFormat);
            EXPECT_EQ(texture.levels[i].Width(), std::max(1u, c.expectWidth >> i));
        }
        // Colours survive any format: the top-left corner is red.
        const auto argb = ToArgb(texture.levels[0]);
        // The tolerance of 8 leaves room for the loss of block formats such as DXT1 and DXT5.
        EXPECT_LE(testing::ChannelDistance(argb[0], kTextureLoaderRed), 8);
    }
}

// A decoded picture of noise in `format`, with `fileLevels` levels (each
// side halved from one to the next), as a DDS file brings them.
DecodedImage DecodedNoise(std::uint32_t width, std::uint32_t height, Format format, std::uint32_t fileLevels) {
    DecodedImage picture;
    // More than one level marks the picture as coming from a DDS file, a single level as a PNG.
    picture.info = {width, height, 1, fileLevels, format, fileLevels > 1 ? ImageFileFormat::Dds : ImageFileFormat::Png};
    for (std::uint32_t i = 0; i < fileLevels; ++i)
        picture.levels.push_back(ConvertImage(NoisePicture(std::max(1u, width >> i), std::max(1u, height >> i)), format));
    return picture;
}

// A texture's every level, its size, format and bytes, in one hash.
std::uint64_t LevelsHash(const TextureImage& texture) {
    // The chain starts from the hash of no bytes.
    std::uint64_t hash = Fnv1a({});
    for (const Image& level : texture.levels) {
        // The shape is hashed before the bytes, so identical bytes at another size or format
        // change the hash; it is hashed in the host's byte order.
        const std::uint32_t shape[3] = {level.Width(), level.Height(), static_cast<std::uint32_t>(level.PixelFormat())};
        hash = Fnv1a({reinterpret_cast<const std::uint8_t*>(shape), sizeof shape}, hash);
        hash = Fnv1a(level.Bytes(), hash);
    }
    return hash;
}

TextureLoadOptions Options(std::uint32_t size, std::uint32_t mipLevels, Format format, std::uint32_t filter,
                           std::uint32_t mipFilter) {
    TextureLoadOptions options;
    // Width and height get the same size; options not set here keep their defaults.
    options.width = options.height = size;
    options.mipLevels = mipLevels;
    options.format = format;
    options.filter = filter;
    options.mipFilter = mipFilter;
    return options;
}

// Every way a texture's levels are made (sized or kept, converted or not,
// a file's own levels kept and the chain completed from the last of them,
// each mip filter): the bytes must never change, as stored documents'
// frames were drawn from them.
TEST(TextureLoaderTest, GivesTheSameLevelsAsEver) {
    // Local names for the filter values the cases pass as filter or mip filter.
    constexpr std::uint32_t kDefault = kD3dxDefault, kPoint = 2, kBox = 5;
    struct Case {
        std::uint32_t width, height;
        Format pictureFormat;
        std::uint32_t fileLevels;
        TextureLoadOptions options;
        std::size_t levels;
        std::uint64_t hash;
    };
    // Each hash is fixed, so any change to scaling, conversion, level making or mip filtering
    // shows as a failure; 100 x 60 rounds up to 128 x 64 and its full chain has 8 levels, a
    // 64-wide full chain has 7, and kD3dxFromFile keeps the file's own 2.
    const Case cases[] = {
        {100, 60, Format::A8R8G8B8, 1, Options(kDefault, 1, Format::Unknown, kD3dxFilterTriangle, kD3dxFilterNone), 1, 15126173813961719340ull},
        {100, 60, Format::A8R8G8B8, 1, Options(kDefault, kDefault, Format::Unknown, kDefault, kDefault), 8, 5687113289924650867ull},
        {100, 60, Format::X8R8G8B8, 1, Options(kDefault, 3, Format::DXT1, kDefault, kDefault), 3, 10497444148266313587ull},
        {64, 64, Format::X8R8G8B8, 1, Options(kDefault, 0, Format::Unknown, kDefault, kDefault), 7, 6529032425813832500ull},
        {64, 64, Format::X8R8G8B8, 1, Options(kDefault, 0, Format::A8R8G8B8, kDefault, kBox), 7, 12825578354962116191ull},
        {64, 64, Format::A8R8G8B8, 2, Options(kDefault, 0, Format::Unknown, kDefault, kDefault), 7, 10601168758361918866ull},
        {64, 64, Format::A8R8G8B8, 2, Options(kDefault, kD3dxFromFile, Format::Unknown, kDefault, kDefault), 2, 12187079943927615257ull},
        {64, 32, Format::DXT1, 2, Options(kDefault, 0, Format::Unknown, kDefault, kDefault), 7, 2603147327088377156ull},
        {64, 64, Format::A8R8G8B8, 1, Options(128, 2, Format::Unknown, kD3dxFilterNone, kPoint), 2, 2049369899468263176ull},
    };
    for (const Case& c : cases) {
        // The trace labels every failure with the case's picture and options.
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " format " << int(c.pictureFormat) << " levels "
                                        << c.fileLevels << " to " << c.options.mipLevels << " format "
                                        << int(c.options.format));
        std::string error;
        const auto texture = PrepareTextureImage(DecodedNoise(c.width, c.height, c.pictureFormat, c.fileLevels), c.options, error);
        ASSERT_TRUE(texture) << error;
        EXPECT_EQ(texture->levels.size(), c.levels);
        EXPECT_EQ(LevelsHash(*texture), c.hash);
    }
}

// The levels of a picture no longer needed that the texture takes as they
// are (its size and format) become the texture's own: moved, not copied.
TEST(TextureLoaderTest, LevelsAlreadyAsTheTextureHoldsThemAreMovedIn) {
    struct Case {
        Format format;
        std::uint32_t fileLevels, mipLevels;
        std::size_t levels, moved;
    };
    const Case cases[] = {
        {Format::A8R8G8B8, 1, 1, 1, 1},  // a picture the document shows as it is
        {Format::X8R8G8B8, 1, 0, 7, 1},  // and its full chain made below it
        {Format::A8R8G8B8, 2, 0, 7, 2},  // a file's own levels, the chain completed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "format " << int(c.format) << " levels " << c.fileLevels);
        // The pointers and hashes are taken before the picture is moved into the loader, as it
        // must not be read afterwards.
        DecodedImage picture = DecodedNoise(64, 64, c.format, c.fileLevels);
        std::vector<const std::uint8_t*> pixels;
        std::vector<std::uint64_t> hashes;
        for (const Image& level : picture.levels) {
            pixels.push_back(level.Bytes().data());
            hashes.push_back(Fnv1a(level.Bytes()));
        }
        TextureLoadOptions options;
        options.mipLevels = c.mipLevels;
        std::string error;
        const auto texture = PrepareTextureImage(std::move(picture), options, error);
        ASSERT_TRUE(texture) << error;
        ASSERT_EQ(texture->levels.size(), c.levels);
        // Only the first c.moved levels came from the picture; the levels below them are made by
        // the loader and are not compared.
        for (std::size_t i = 0; i < c.moved; ++i) {
            // The same buffer address shows the level was moved and not copied; the matching hash
            // shows its contents were not touched.
            EXPECT_EQ(texture->levels[i].Bytes().data(), pixels[i]) << "level " << i;
            EXPECT_EQ(Fnv1a(texture->levels[i].Bytes()), hashes[i]) << "level " << i;
        }
    }
}

TEST(TextureLoaderTest, BadInputGivesNoTexture) {
    const auto png = EncodePicture(PictureKind::Png, testing::TwoHalves(8, 8, kTextureLoaderRed, kTextureLoaderBlue), 8, 8);
    std::string error;
    TextureLoadOptions badFilter;
    // 9 is not a filter the loader accepts.
    badFilter.filter = 9;
    EXPECT_FALSE(PrepareTextureImage(png, badFilter, error));
    TextureLoadOptions badFormat;
    // A depth-stencil format cannot hold a picture, so it is refused.
    badFormat.format = Format::D24S8;
    EXPECT_FALSE(PrepareTextureImage(png, badFormat, error));
    const std::vector<std::uint8_t> truncated(png.begin(), png.begin() + long(png.size() / 2));
    EXPECT_FALSE(PrepareTextureImage(truncated, TextureLoadOptions{}, error));
    // Only the last call's error text is checked here.
    EXPECT_FALSE(error.empty());
}

// Work told to stop ends without a texture, saying so; a flag never set
// changes nothing.
TEST(TextureLoaderTest, StopsWhenToldTo) {
    const auto png = EncodePicture(PictureKind::Png, testing::TwoHalves(40, 24, kTextureLoaderRed, kTextureLoaderBlue), 40, 24);
    // The reference result, made without any stop flag.
    const TextureImage unstopped = Prepare(png, TextureLoadOptions{});
    std::atomic<bool> stop{false};
    std::string error;
    const auto notStopped = PrepareTextureImage(png, TextureLoadOptions{}, error, &stop);
    ASSERT_TRUE(notStopped) << error;
    ASSERT_EQ(notStopped->levels.size(), unstopped.levels.size());
    for (std::size_t i = 0; i < unstopped.levels.size(); ++i)
        EXPECT_TRUE(std::ranges::equal(notStopped->levels[i].Bytes(), unstopped.levels[i].Bytes())) << "level " << i;
    // The flag is set before the call, so the work stops and gives no texture.
    stop = true;
    EXPECT_FALSE(PrepareTextureImage(png, TextureLoadOptions{}, error, &stop));
    EXPECT_EQ(error, "stopped");
}

}  // namespace
}  // namespace gfx

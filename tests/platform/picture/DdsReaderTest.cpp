/*
 * Tests DDS reading and the DXT block codec. Hand-built colour halves are decoded to check DXT1's
 * four- and three-colour modes and the DXT3 and DXT5 alpha schemes, and an encode-then-decode
 * round trip must keep colours within a small channel distance. TwoBandDds writes an 8 x 4 picture
 * of two DXT blocks with WriteDds. The reader tests decode it, round-trip uncompressed mip chains,
 * and patch single 32-bit header fields to check that damaged files are refused. The header-only
 * reading must agree with the full decode, both on accepted layouts and on the reason for a
 * refusal.
 */
#include <gtest/gtest.h>

#include "platform/picture/DdsReader.h"

#include <cstring>

#include "platform/picture/DdsBlockCodec.h"
#include "platform/picture/ImageCodec.h"
#include "platform/picture/TextureLoader.h"
#include "tests/platform/picture/ImageTestSupport.h"

namespace gfx {
namespace {

// A 4x4 DXT block's colour half: two 565 ends and 2-bit indices, row by row.
void ColourHalf(std::uint8_t* block, std::uint16_t c0, std::uint16_t c1, const int indices[16]) {
    // The two ends go first; which one is numerically larger picks the block's mode in the tests
    // below.
    std::memcpy(block, &c0, 2);
    std::memcpy(block + 2, &c1, 2);
    // The index bytes are cleared first because the loop below only ORs bits in.
    std::memset(block + 4, 0, 4);
    // Pixel i lands in byte 4 + i / 4 at bit 2 * (i % 4): pixel 6 (row 1, column 2) takes bits 4-5
    // of byte 5.
    for (int i = 0; i < 16; ++i) block[4 + i / 4] |= std::uint8_t(indices[i] << (2 * (i % 4)));
}

// One index per row, so pixels 0, 4, 8 and 12 show indices 0 to 3.
constexpr int kIndexRows[16] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};

TEST(DdsBlockCodecTest, Dxt1FourAndThreeColourBlocks) {
    std::uint8_t block[8];
    std::uint32_t pixels[16];
    // Red (0xF800) over blue (0x001F): four colours, thirds in between.
    ColourHalf(block, 0xF800, 0x001F, kIndexRows);
    DecodeDxtBlock(Format::DXT1, block, pixels);
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
    EXPECT_EQ(pixels[4], 0xFF0000FFu);
    EXPECT_EQ(pixels[8], 0xFFAA0055u);   // (2 red + blue) / 3
    // Index 3 is (red + 2 blue) / 3, giving 0x55 red and 0xAA blue.
    EXPECT_EQ(pixels[12], 0xFF5500AAu);
    // Blue first (smaller): three colours, the half, and transparent black.
    ColourHalf(block, 0x001F, 0xF800, kIndexRows);
    DecodeDxtBlock(Format::DXT1, block, pixels);
    EXPECT_EQ(pixels[0], 0xFF0000FFu);
    // With c0 <= c1, index 2 is the average: 255 / 2 gives 0x7F in both red and blue.
    EXPECT_EQ(pixels[8], 0xFF7F007Fu);
    EXPECT_EQ(pixels[12], 0x00000000u);
}

TEST(DdsBlockCodecTest, Dxt3AndDxt5Alpha) {
    std::uint8_t block[16];
    std::uint32_t pixels[16];
    // DXT3: explicit 4-bit alpha, pixel i has alpha i * 17.
    for (int i = 0; i < 8; ++i) block[i] = std::uint8_t((2 * i) | (2 * i + 1) << 4);
    ColourHalf(block + 8, 0x07E0, 0x07E0, kIndexRows);  // green
    DecodeDxtBlock(Format::DXT3, block, pixels);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(pixels[i], std::uint32_t(i * 17) << 24 | 0x00FF00u) << i;
    // DXT5: ends 255 and 0 with six steps between.
    block[0] = 255;
    block[1] = 0;
    const int alphaIndex[16] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 1, 1, 1, 1};
    std::uint64_t bits = 0;
    // Sixteen 3-bit indices make 48 bits, stored low byte first in bytes 2 to 7.
    for (int i = 0; i < 16; ++i) bits |= std::uint64_t(alphaIndex[i]) << (3 * i);
    for (int i = 0; i < 6; ++i) block[2 + i] = std::uint8_t(bits >> (8 * i));
    DecodeDxtBlock(Format::DXT5, block, pixels);
    // With alpha0 > alpha1, index k from 2 to 7 gives (8 - k) * 255 / 7 with the fraction dropped:
    // index 2 gives 1530 / 7 = 218, index 4 gives 1020 / 7 = 145.
    const std::uint32_t expected[8] = {255, 0, 218, 182, 145, 109, 72, 36};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(pixels[i] >> 24, expected[i]) << i;
    // The alpha half leaves the colour half's green in place.
    EXPECT_EQ(pixels[12] & 0xFFFFFF, 0x00FF00u);
}

TEST(DdsBlockCodecTest, EncodingKeepsColoursAndTransparency) {
    std::uint32_t pixels[16];
    for (int i = 0; i < 16; ++i) pixels[i] = i < 8 ? 0xFFFF0000u : 0xFF0000FFu;
    // Pixel 15 keeps its blue but has alpha 0; in DXT1 only the three-colour mode can give a
    // transparent pixel.
    pixels[15] = 0x000000FFu;  // one transparent pixel (of the colours the block has)
    for (Format format : {Format::DXT1, Format::DXT3, Format::DXT5}) {
        std::uint8_t block[16];
        std::uint32_t decoded[16];
        EncodeDxtBlock(format, pixels, block);
        DecodeDxtBlock(format, block, decoded);
        // Pixel 15 is left out here because only its alpha is checked.
        for (int i = 0; i < 15; ++i) EXPECT_LE(testing::ChannelDistance(decoded[i], pixels[i]), 8) << i;
        EXPECT_EQ(decoded[15] >> 24, 0u) << static_cast<std::uint32_t>(format);
    }
}

// A 4x4 DDS whose top half is red and bottom half blue, in DXT1 and DXT5.
std::vector<std::uint8_t> TwoBandDds(Format format) {
    // 8 x 4 is one row of two blocks, so Row(0) holds both.
    Image image(8, 4, format);
    for (std::uint32_t bx = 0; bx < 2; ++bx) {
        // Each block starts blockBytes after the one before it.
        std::uint8_t* block = image.Row(0) + bx * LayoutOf(format).blockBytes;
        if (format == Format::DXT5) {
            block[0] = 128;  // alpha 128 everywhere (index 0)
            // The DXT5 colour half sits after its 8 alpha bytes.
            block += 8;
        }
        // Rows 0-1 take c0 (red) and rows 2-3 take c1 (blue).
        const int indices[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
        ColourHalf(block, 0xF800, 0x001F, indices);
    }
    return WriteDds({image});
}

TEST(DdsReaderTest, DxtFilesDecodeToTheirColours) {
    struct Case {
        Format format;
        std::uint32_t alpha;
    };
    // DXT1 reads opaque; DXT5 reads the 128 written into its first alpha end.
    for (const Case c : {Case{Format::DXT1, 0xFF}, Case{Format::DXT5, 128}}) {
        std::string error;
        const auto decoded = DecodeImage(TwoBandDds(c.format), error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(decoded->info.fileFormat, ImageFileFormat::Dds);
        // The format is reported as the file stores it, while ToArgb expands level 0 to
        // 0xAARRGGBB.
        EXPECT_EQ(decoded->info.format, c.format);
        EXPECT_EQ(decoded->info.width, 8u);
        const auto argb = ToArgb(decoded->levels[0]);
        for (std::uint32_t y = 0; y < 4; ++y)
            for (std::uint32_t x = 0; x < 8; ++x)
                EXPECT_EQ(argb[y * 8 + x], c.alpha << 24 | (y < 2 ? 0xFF0000u : 0x0000FFu)) << x << "," << y;
    }
}

TEST(DdsReaderTest, UncompressedFormatsAndMipLevelsRoundTrip) {
    for (Format format : {Format::A8R8G8B8, Format::X8R8G8B8, Format::A8, Format::V8U8, Format::V16U16}) {
        std::vector<Image> levels;
        // Sizes run 4, 2, 1; halving 1 gives 0 and ends the loop, so there are three levels.
        for (std::uint32_t size = 4; size >= 1; size /= 2) {
            Image level(size, size, format);
            // i * 7 + size gives each level its own byte pattern, so a level read from the wrong
            // offset would not match.
            for (std::size_t i = 0; i < level.Bytes().size(); ++i) level.Bytes()[i] = std::uint8_t(i * 7 + size);
            levels.push_back(level);
        }
        std::string error;
        const auto dds = ReadDds(WriteDds(levels), error);
        ASSERT_TRUE(dds) << error;
        EXPECT_EQ(dds->format, format);
        ASSERT_EQ(dds->levels.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(std::equal(levels[i].Bytes().begin(), levels[i].Bytes().end(), dds->levels[i].Bytes().begin()));
    }
}

TEST(DdsReaderTest, DamagedFilesAreRefused) {
    const auto good = TwoBandDds(Format::DXT1);
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    // Each case patches one 32-bit field of a good file after the 4-byte magic: 4 is the header's
    // size, 12 and 16 are height and width, 84 is the fourCC, and 112 holds the flags where 0x200
    // marks a cube map.
    const Case cases[] = {
        {"header size", 4, 100},    {"height 0", 12, 0},         {"huge width", 16, 0x100000},
        {"unknown fourcc", 84, 7},  {"cube map", 112, 0x200},
    };
    for (const Case& c : cases) {
        auto bytes = good;
        std::memcpy(bytes.data() + c.at, &c.value, 4);
        std::string error;
        EXPECT_FALSE(ReadDds(bytes, error)) << c.what;
        EXPECT_FALSE(error.empty());
    }
    // Cuts inside the magic, inside the header, and one byte short of the only level's data.
    for (std::size_t size : {std::size_t{3}, std::size_t{100}, good.size() - 1}) {
        std::string error;
        EXPECT_FALSE(ReadDds({good.data(), size}, error)) << size;
    }
    // A file with more mip levels claimed than present keeps the whole ones.
    auto bytes = good;
    const std::uint32_t levels = 4;
    // Offset 28 is the header's mip count; four levels are claimed but the file holds data for
    // one.
    std::memcpy(bytes.data() + 28, &levels, 4);
    std::string error;
    const auto dds = ReadDds(bytes, error);
    ASSERT_TRUE(dds) << error;
    EXPECT_EQ(dds->levels.size(), 1u);
}

// Each layout the reader takes, read from its header alone, gives the
// texture its decoded levels fill; each file the reader refuses is refused
// from its header for the same reason.
TEST(DdsReaderTest, TheHeaderGivesTheDecodedTexture) {
    struct Variant {
        const char* what;
        std::vector<std::uint8_t> file;
    };
    std::vector<Variant> variants = {
        {"DXT1", TwoBandDds(Format::DXT1)}, {"DXT3", TwoBandDds(Format::DXT3)}, {"DXT5", TwoBandDds(Format::DXT5)}};
    for (Format format : {Format::A8R8G8B8, Format::X8R8G8B8, Format::A8, Format::V8U8, Format::V16U16}) {
        // 12 x 6 with its whole chain, and alone.
        std::vector<Image> levels;
        for (std::uint32_t level = 0; level < 4; ++level) levels.emplace_back(LevelSize(12, level), LevelSize(6, level), format);
        variants.push_back({"uncompressed with levels", WriteDds(levels)});
        variants.push_back({"uncompressed, one level", WriteDds({levels[0]})});
    }
    std::vector<Image> dxtLevels;
    for (std::uint32_t level = 0; level < 5; ++level) dxtLevels.emplace_back(LevelSize(16, level), LevelSize(6, level), Format::DXT5);
    variants.push_back({"DXT5 with levels", WriteDds(dxtLevels)});
    auto cutLevels = WriteDds(dxtLevels);
    // Dropping the last byte leaves the final level partial; the ASSERT below requires the header
    // reading to accept it.
    cutLevels.resize(cutLevels.size() - 1);
    variants.push_back({"levels cut short", cutLevels});
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        std::string error;
        ASSERT_TRUE(ReadPictureInfo(v.file, error)) << error;
        // This checks that what the header alone states matches the decoded result.
        testing::ExpectHeaderAsDecoded(v.file);
    }

    const auto good = TwoBandDds(Format::DXT1);
    struct Edit {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    const Edit edits[] = {
        {"header size", 4, 100},  {"height 0", 12, 0},   {"huge width", 16, 0x100000}, {"unknown fourcc", 84, 7},
        {"cube map", 112, 0x200}, {"volume", 112, 0x200000},
    };
    std::vector<std::vector<std::uint8_t>> refused;
    for (const Edit& edit : edits) {
        refused.push_back(good);
        std::memcpy(refused.back().data() + edit.at, &edit.value, 4);
    }
    // With a single level there is no whole level to keep, so this cut is refused.
    refused.emplace_back(good.begin(), good.end() - 1);  // its only level cut short
    for (const auto& bytes : refused) {
        std::string error;
        EXPECT_FALSE(DecodeImage(bytes, error));
        // The header reading's error must equal the decoder's, so a file is refused for the same
        // reason either way.
        EXPECT_EQ(testing::ExpectHeaderAsDecoded(bytes), error);
    }
}

TEST(DdsReaderTest, TextureKeepsTheFileLevelsWhenNothingChanges) {
    const auto dds = TwoBandDds(Format::DXT1);
    TextureLoadOptions options;
    // Asking for one level, as the file has, means no new levels need to be made.
    options.mipLevels = 1;
    std::string error;
    const auto texture = PrepareTextureImage(dds, options, error);
    ASSERT_TRUE(texture) << error;
    ASSERT_EQ(texture->levels.size(), 1u);
    EXPECT_EQ(texture->levels[0].PixelFormat(), Format::DXT1);
    // The level's bytes equal the file's bytes after the 128-byte magic and header, so the blocks
    // pass through undecoded.
    EXPECT_TRUE(std::equal(texture->levels[0].Bytes().begin(), texture->levels[0].Bytes().end(), dds.begin() + 128));
}

}  // namespace
}  // namespace gfx

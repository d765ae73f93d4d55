// TGA pictures of every layout, written by tests/support/TgaWriter.h from a
// small picture whose colours 15- and 16-bit samples hold exactly; each
// must decode to that picture, whatever corner its rows start from, however
// its colour map is laid out and whether it is run-length encoded.

#include <gtest/gtest.h>

#include "platform/picture/ImageTga.h"

#include "platform/picture/ImageCodec.h"
#include "tests/platform/picture/ImageTestSupport.h"
#include "tests/support/TgaWriter.h"

namespace gfx {
namespace {

using testing::PixelsOf;

using tga_writer::TgaFile;
using tga_writer::WriteTga;

// Four by three gives twelve pixels, one for each entry of kTgaIndices and kTgaSeeThrough, which
// are read in row order.
constexpr std::uint16_t kTgaWidth = 4, kTgaHeight = 3;

// Channels of 0x00, 0x7B and 0xFF: 5-bit samples hold them exactly (15 and
// 31 scale back to 0x7B and 0xFF). Runs of one colour cross a row's end, so
// RLE packets run on into the next row.
constexpr std::uint32_t kTgaRed = 0xFF0000, kTgaGreen = 0x00FF00, kTgaBlue = 0x0000FF, kTgaOlive = 0x7B7B00, kTgaGrey = 0x7B7B7B,
                        kTgaWhite = 0xFFFFFF;
// Positions 0 to 5 here are also the colour-map indices, because MapEntries copies these colours
// in this order and adds its transparent entry after them.
const std::vector<std::uint32_t> kTgaColours = {kTgaRed, kTgaGreen, kTgaBlue, kTgaOlive, kTgaGrey, kTgaWhite};
// Read in rows of four, the rows hold indices 0,0,0,1 / 1,2,2,2 / 3,4,5,1.
const std::vector<std::uint32_t> kTgaIndices = {0, 0, 0, 1, 1, 2, 2, 2, 3, 4, 5, 1};
// Which pixels are transparent where the file has alpha.
const std::vector<bool> kTgaSeeThrough = {false, false, true, false, true, false, false, true, false, true, false, false};

// Builds the ARGB value written for each pixel: alpha 0 where kTgaSeeThrough marks the pixel, 0xFF
// elsewhere.
std::vector<std::uint32_t> TrueColours(bool greyOnly) {
    std::vector<std::uint32_t> argb;
    for (std::size_t i = 0; i < kTgaIndices.size(); ++i) {
        std::uint32_t colour = kTgaColours[kTgaIndices[i]];
        // Copies the blue byte into all three channels, since a grey file stores one sample: blue
        // 0x0000FF becomes 0xFFFFFF, red 0xFF0000 becomes 0, and olive 0x7B7B00 becomes 0.
        if (greyOnly) colour = (colour & 0xFF) * 0x010101u;
        argb.push_back((kTgaSeeThrough[i] ? 0u : 0xFF000000u) | colour);
    }
    return argb;
}

// The colour map's entries, with alpha as the pixels have it.
std::vector<std::uint32_t> MapEntries() {
    std::vector<std::uint32_t> entries;
    for (std::uint32_t colour : kTgaColours) entries.push_back(0xFF000000u | colour);
    // MappedIndices sends every see-through pixel here, so a mapped file gets its transparency
    // from the map and not from the pixels.
    entries.push_back(0x00FFFFFFu);  // a transparent white: index 6
    return entries;
}

// Each pixel's index is offset by the map's first index: with first = 5, pixel 2 (see-through)
// stores 11, and pixel 3 (colour 1) stores 6.
std::vector<std::uint32_t> MappedIndices(std::uint16_t first) {
    std::vector<std::uint32_t> indices;
    for (std::size_t i = 0; i < kTgaIndices.size(); ++i) indices.push_back(first + (kTgaSeeThrough[i] ? 6 : kTgaIndices[i]));
    return indices;
}

// One layout under test; `alpha` also chooses between A8R8G8B8 and X8R8G8B8 as the expected
// format.
struct TgaCase {
    const char* what;
    TgaFile file;
    bool alpha;  // the picture is decoded with alpha
};

std::vector<std::uint8_t> WriteCase(const TgaCase& c) {
    // Image type 1 is colour-mapped, so it stores map indices offset by mapFirst; every other type
    // stores colours, and type 3 stores their grey form.
    if (c.file.imageType == 1) return WriteTga(c.file, kTgaWidth, kTgaHeight, MappedIndices(c.file.mapFirst));
    return WriteTga(c.file, kTgaWidth, kTgaHeight, TrueColours(c.file.imageType == 3));
}

// What the picture must decode to: its colours, with alpha where the file
// has it and opaque otherwise (a transparent map entry is white).
std::vector<std::uint32_t> ExpectedPixels(const TgaCase& c) {
    std::vector<std::uint32_t> expected = TrueColours(c.file.imageType == 3);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // A mapped see-through pixel decodes to entry 6, which is transparent white, not to its
        // own colour with alpha 0.
        if (c.file.imageType == 1 && kTgaSeeThrough[i]) expected[i] = 0x00FFFFFFu;
        // Without decoded alpha, every pixel is expected opaque, including pixels the file marks
        // transparent.
        if (!c.alpha) expected[i] |= 0xFF000000u;
    }
    return expected;
}

// indexBits is the stored index width: first = 200 plus 6 still fits in 8 bits, while first = 1000
// needs the 16-bit indices.
TgaFile Mapped(std::uint8_t entryBits, std::uint16_t first, std::uint8_t indexBits = 8, std::uint8_t attributeBits = 0) {
    TgaFile file;
    file.imageType = 1;
    file.pixelBits = indexBits;
    file.map = MapEntries();
    file.mapFirst = first;
    file.mapEntryBits = entryBits;
    file.attributeBits = attributeBits;
    return file;
}

TgaFile TrueColour(std::uint8_t bits, std::uint8_t attributeBits = 0) {
    TgaFile file;
    file.pixelBits = bits;
    file.attributeBits = attributeBits;
    return file;
}

TgaFile GreyTga(std::uint8_t bits, std::uint8_t attributeBits = 0) {
    TgaFile file;
    file.imageType = 3;
    file.pixelBits = bits;
    file.attributeBits = attributeBits;
    return file;
}

// unusedMap carries a map and a 5-byte id field that a true-colour decode must step over.
// ignoredAlpha and statedAlpha differ only in attributesType, so that value alone decides whether
// the 8 attribute bits count as alpha.
std::vector<TgaCase> Layouts() {
    TgaFile unusedMap = TrueColour(24);
    unusedMap.map = MapEntries();
    unusedMap.mapFirst = 3;
    unusedMap.idLength = 5;
    TgaFile ignoredAlpha = TrueColour(32, 8);
    ignoredAlpha.attributesType = 2;  // undefined, to be kept: not alpha
    TgaFile statedAlpha = TrueColour(32, 8);
    statedAlpha.attributesType = 3;
    return {
        {"true colour 15-bit", TrueColour(15), false},
        {"true colour 16-bit without attribute bits", TrueColour(16), false},
        {"true colour 16-bit with an attribute bit", TrueColour(16, 1), true},
        {"true colour 24-bit", TrueColour(24), false},
        {"true colour 32-bit with alpha", TrueColour(32, 8), true},
        {"true colour 32-bit without attribute bits", TrueColour(32), false},
        {"true colour with an unused colour map and an id", unusedMap, false},
        {"alpha the extension area ignores", ignoredAlpha, false},
        {"alpha the extension area states", statedAlpha, true},
        {"grey 8-bit", GreyTga(8), false},
        {"grey with alpha", GreyTga(16, 8), true},
        {"map of 15-bit entries", Mapped(15, 0), false},
        {"map of 16-bit entries with an attribute bit", Mapped(16, 0, 8, 1), true},
        {"map of 24-bit entries from index 5", Mapped(24, 5), false},
        {"map of 32-bit entries from index 200", Mapped(32, 200, 8, 8), true},
        {"16-bit indices into a map from index 1000", Mapped(24, 1000, 16), false},
    };
}

TEST(ImageTgaTest, EveryLayoutDecodesToThePictureWritten) {
    // `c` is a copy, so setting rle on it leaves the vector returned by Layouts unchanged.
    for (TgaCase c : Layouts()) {
        for (bool rle : {false, true}) {
            c.file.rle = rle;
            SCOPED_TRACE(std::string(c.what) + (rle ? ", RLE" : ""));
            const auto bytes = WriteCase(c);
            std::string error;
            const auto decoded = DecodeImage(bytes, error);
            EXPECT_TRUE(decoded) << error;
            // Skipping the rest avoids dereferencing a failed decode; EXPECT_TRUE has already
            // recorded the failure.
            if (!decoded) continue;
            EXPECT_EQ(decoded->info.fileFormat, ImageFileFormat::Tga);
            EXPECT_EQ(decoded->info.format, c.alpha ? Format::A8R8G8B8 : Format::X8R8G8B8);
            EXPECT_EQ(PixelsOf(decoded->levels.at(0)), ExpectedPixels(c));
            // The header alone gives what the decoder gives.
            const auto info = ReadPictureInfo(bytes);
            EXPECT_TRUE(info);
            if (!info) continue;
            // The header must settle opaque or alpha on its own, with no pixel data read.
            EXPECT_EQ(info->format, decoded->info.format);
            EXPECT_EQ(info->width, kTgaWidth);
            EXPECT_EQ(info->height, kTgaHeight);
        }
    }
}

// Bit 4 of the descriptor stores rows right to left, bit 5 top to bottom.
TEST(ImageTgaTest, RowsStoredFromAnyCornerComeOutUpright) {
    // All eight combinations of encoding, horizontal order and vertical order are covered.
    for (bool rle : {false, true})
        for (bool rightToLeft : {false, true})
            for (bool topDown : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "RLE " << rle << ", right to left " << rightToLeft << ", top down " << topDown);
                TgaFile file = TrueColour(24);
                file.rle = rle;
                file.rightToLeft = rightToLeft;
                file.topDown = topDown;
                std::string error;
                const auto decoded = DecodeImage(WriteTga(file, kTgaWidth, kTgaHeight, TrueColours(false)), error);
                ASSERT_TRUE(decoded) << error;
                // Every storage order must give the same top-row-first, left-to-right pixels as
                // the default layout.
                EXPECT_EQ(PixelsOf(decoded->levels.at(0)), ExpectedPixels({"", file, false}));
            }
}

TEST(ImageTgaTest, DamagedOrUnsupportedFilesAreRefusedWithTheirReason) {
    // Three intact files (plain, RLE and colour-mapped) that each case below damages by
    // overwriting or truncating a copy.
    const auto plain = WriteTga(TrueColour(24), kTgaWidth, kTgaHeight, TrueColours(false));
    TgaFile rleFile = TrueColour(24);
    rleFile.rle = true;
    const auto rle = WriteTga(rleFile, kTgaWidth, kTgaHeight, TrueColours(false));
    const auto mapped = WriteTga(Mapped(24, 0), kTgaWidth, kTgaHeight, MappedIndices(0));
    // Takes the file by value, so each case overwrites bytes from offset `at` in its own copy and
    // the base files stay intact.
    const auto with = [](std::vector<std::uint8_t> bytes, std::size_t at, std::vector<std::uint8_t> values) {
        std::copy(values.begin(), values.end(), bytes.begin() + long(at));
        return bytes;
    };
    // Drops the last `less` bytes of the file.
    const auto cut = [](const std::vector<std::uint8_t>& bytes, std::size_t less) {
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end() - long(less));
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string error;
    };
    // Offsets follow the TGA header: 1 is the map type, 2 the image type, 5-6 the map length, 7
    // the entry size, 12-13 the width and 16 the pixel depth, all little-endian. For example,
    // {0x01, 0x20} makes the width 0x2001 = 8193, and {0xFF, 0x7F} announces 32767 map entries.
    const Case cases[] = {
        {"a header cut short", {plain.begin(), plain.begin() + 10}, "damaged TGA: its header is cut short"},
        {"no image", with(plain, 2, {0}), "TGA holding no picture"},
        {"an unknown image type", with(plain, 2, {32}), "TGA image type 32 is not supported"},
        {"a depth true colour has not", with(plain, 16, {8}), "true-colour TGA of 8 bits a pixel is not supported"},
        {"a depth grey has not", with(with(plain, 2, {3}), 16, {24}), "grey TGA of 24 bits a pixel is not supported"},
        {"a colour-mapped picture without a map", with(mapped, 1, {0}),
         "damaged TGA: a colour-mapped picture without a colour map"},
        {"map entries of 8 bits", with(mapped, 7, {8}), "TGA colour map of 8-bit entries is not supported"},
        {"a map past the end", with(mapped, 5, {0xFF, 0x7F}), "damaged TGA: its colour map runs past the end of the file"},
        {"width 0", with(plain, 12, {0, 0}), "picture size 0x3 is not supported"},
        {"wider than the limit", with(plain, 12, {0x01, 0x20}), "picture size 8193x3 is not supported"},
        {"plain pixels cut short", cut(plain, 1), "damaged TGA: its pixel data runs past the end of the file"},
        {"RLE packets cut short", cut(rle, 2), "damaged TGA: its RLE data ends before the picture does"},
        // 18 bytes stating 8192 x 8192 RLE pixels: refused before anything
        // is allocated for them.
        {"RLE far too short for its size", with(rle, 12, {0, 0x20, 0, 0x20}),
         "damaged TGA: its RLE data is too short for its picture"},
    };
    for (const Case& c : cases) {
        std::string error;
        // The exact wording is checked only from DecodeTga; DecodeImage is only required to refuse
        // the same bytes.
        EXPECT_FALSE(DecodeTga(c.bytes, error)) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_FALSE(DecodeImage(c.bytes, error)) << c.what;
    }
}

// An index outside the map reads opaque black.
TEST(ImageTgaTest, AnIndexOutsideTheMapReadsBlack) {
    // The map starts at index 5 and is cut to two entries, so index 5 is red, 6 is green, and 4
    // and 7 fall outside it.
    TgaFile file = Mapped(24, 5);
    file.map.resize(2);
    std::string error;
    // A one-row picture whose four raw indices are 4, 5, 6 and 7.
    const auto decoded = DecodeImage(WriteTga(file, 4, 1, {4, 5, 6, 7}), error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(PixelsOf(decoded->levels.at(0)), (std::vector<std::uint32_t>{0xFF000000u, 0xFF000000u | kTgaRed, 0xFF000000u | kTgaGreen, 0xFF000000u}));
}

}  // namespace
}  // namespace gfx

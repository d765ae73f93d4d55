#include <gtest/gtest.h>

#include "platform/picture/ImageBmp.h"

#include <array>
#include <bit>

#include "platform/picture/ImageCodec.h"
#include "tests/platform/picture/ImageTestSupport.h"
#include "tests/support/BmpWriter.h"

// A namespace of its own: the tests of this folder may be compiled as one
// translation unit.
namespace gfx::bmp_test {
namespace {

using bmp_writer::BmpFile;

// Every case is a picture of 5 x 3 pixels: an odd width pads every row.
constexpr std::uint32_t kWidth = 5, kHeight = 3;
constexpr std::uint32_t kOpaque = 0xFF000000u;

struct Expected {
    std::vector<std::uint32_t> argb;  // top row first
    Format format;
};

// ---- Palette pictures --------------------------------------------------------------

// A palette of `count` distinct colours, 0xRRGGBB.
std::vector<std::uint32_t> Palette(std::uint32_t count) {
    std::vector<std::uint32_t> colours;
    for (std::uint32_t i = 0; i < count; ++i) colours.push_back((i * 0x9E3779B1u >> 8) & 0xFFFFFFu);
    return colours;
}

// Indices spread over all `count` entries: (0, 0) takes 0, the last pixel count - 1.
std::vector<std::uint32_t> Indices(std::uint32_t count) {
    std::vector<std::uint32_t> indices;
    for (std::uint32_t i = 0; i < kWidth * kHeight; ++i)
        indices.push_back(i + 1 == kWidth * kHeight ? count - 1 : (i * 7) % count);
    return indices;
}

// An index past the palette the file stores reads opaque black.
Expected Looked(const std::vector<std::uint32_t>& indices, const std::vector<std::uint32_t>& stored) {
    Expected e{{}, Format::X8R8G8B8};
    for (std::uint32_t i : indices) e.argb.push_back(kOpaque | (i < stored.size() ? stored[i] : 0));
    return e;
}

struct BmpCase {
    const char* what;
    std::vector<std::uint8_t> file;
    Expected expected;
};

BmpCase PaletteCase(const char* what, BmpFile file, std::uint32_t indexCount, std::size_t storedEntries) {
    const auto palette = Palette(1u << file.bitCount);
    file.palette.assign(palette.begin(), palette.begin() + long(storedEntries));
    const auto indices = Indices(indexCount);
    return {what, bmp_writer::WriteBmp(file, indices), Looked(indices, file.palette)};
}

BmpFile Described(std::uint32_t header, std::uint16_t bitCount, bool topDown = false) {
    BmpFile file;
    file.headerBytes = header;
    file.width = kWidth;
    file.height = topDown ? -std::int32_t(kHeight) : std::int32_t(kHeight);
    file.bitCount = bitCount;
    return file;
}

std::vector<BmpCase> PaletteCases() {
    using namespace bmp_writer;
    auto full = [](const char* what, BmpFile file) {
        const std::uint32_t colours = 1u << file.bitCount;
        return PaletteCase(what, file, colours, colours);
    };
    BmpFile gap = Described(kV1, 8);
    gap.gapBytes = 10;
    BmpFile coreGap = Described(kCore, 1);
    coreGap.gapBytes = 3;
    BmpFile stated = Described(kV1, 8);
    stated.coloursUsed = 3;  // indices 3 and up are past the palette
    BmpFile unstated = Described(kV1, 4);  // 16 colours by its bit count, 5 stored before the pixel data
    return {
        full("core 1-bit, two colours", Described(kCore, 1)),
        full("core 4-bit", Described(kCore, 4)),
        full("core 8-bit", Described(kCore, 8)),
        full("core 1-bit after a gap", coreGap),
        full("OS/2 2.x 8-bit", Described(kOs2, 8)),
        full("V1 1-bit", Described(kV1, 1)),
        full("V1 2-bit", Described(kV1, 2)),
        full("V1 4-bit", Described(kV1, 4)),
        full("V1 8-bit", Described(kV1, 8)),
        full("V1 8-bit top-down", Described(kV1, 8, true)),
        full("V5 4-bit", Described(kV5, 4)),
        full("V1 8-bit after a gap", gap),
        PaletteCase("V1 8-bit, 3 colours stated, indices to 15", stated, 16, 3),
        PaletteCase("V1 4-bit, 5 colours before the pixel data", unstated, 16, 5),
    };
}

// ---- Direct colour -------------------------------------------------------------------

// 0xRRGGBB colours spread over the range, black and white among them.
std::uint32_t Rgb(std::uint32_t i) {
    if (i == 0) return 0;
    if (i == kWidth * kHeight - 1) return 0xFFFFFF;
    return (i * 0x6B43A9B5u >> 4) & 0xFFFFFFu;
}

std::vector<BmpCase> TrueColourCases() {
    using namespace bmp_writer;
    std::vector<std::uint32_t> rgb;
    Expected expected{{}, Format::X8R8G8B8};
    for (std::uint32_t i = 0; i < kWidth * kHeight; ++i) {
        rgb.push_back(Rgb(i));
        expected.argb.push_back(kOpaque | Rgb(i));
    }
    BmpFile gap = Described(kV4, 24);
    gap.gapBytes = 7;
    std::vector<BmpCase> cases;
    for (const auto& [what, file] : {std::pair{"core 24-bit", Described(kCore, 24)},
                                     std::pair{"OS/2 2.x short header 24-bit", Described(kOs2Short, 24)},
                                     std::pair{"V1 24-bit", Described(kV1, 24)},
                                     std::pair{"V1 24-bit top-down", Described(kV1, 24, true)},
                                     std::pair{"V4 24-bit after a gap", gap}})
        cases.push_back({what, bmp_writer::WriteBmp(file, rgb), expected});
    return cases;
}

// A channel value of `bits` bits as 8 bits: the fraction of full scale it
// stands for, rounded.
std::uint32_t Scaled(std::uint32_t value, std::uint32_t bits) {
    const std::uint32_t full = (1u << bits) - 1;
    return (value * 255 + full / 2) / full;
}

// Pixels of a bit-field layout: channel c of pixel i takes a value spread
// over its mask's range (0 at the first pixel, full at the last). The
// pixel value is what the file stores; the colour what the format means.
struct BitFieldPicture {
    std::vector<std::uint32_t> values;
    Expected expected;
};

BitFieldPicture BitFields(const std::array<std::uint32_t, 4>& masks, bool alpha) {
    BitFieldPicture picture{{}, {{}, alpha ? Format::A8R8G8B8 : Format::X8R8G8B8}};
    for (std::uint32_t i = 0; i < kWidth * kHeight; ++i) {
        std::uint32_t value = 0, argb = alpha ? 0 : kOpaque;
        for (int c = 0; c < 4; ++c) {
            if (masks[c] == 0) continue;
            const int shift = std::countr_zero(masks[c]);
            const std::uint32_t bits = std::popcount(masks[c]);
            const std::uint32_t full = masks[c] >> shift;
            const std::uint32_t v = i == 0 ? 0 : i + 1 == kWidth * kHeight ? full : (i * 2654435761u >> 7) % (full + 1);
            value |= v << shift;
            const int outShift = c == 3 ? 24 : 16 - 8 * c;  // red, green, blue, alpha
            if (c < 3 || alpha) argb |= Scaled(v, bits) << outShift;
        }
        picture.values.push_back(value);
        picture.expected.argb.push_back(argb);
    }
    return picture;
}

std::vector<BmpCase> BitFieldCases() {
    using namespace bmp_writer;
    constexpr std::array<std::uint32_t, 4> k555{0x7C00, 0x03E0, 0x001F, 0}, k565{0xF800, 0x07E0, 0x001F, 0},
        k1555{0x7C00, 0x03E0, 0x001F, 0x8000}, kBgra{0xFF0000, 0xFF00, 0xFF, 0xFF000000u},
        kRgba{0xFF000000u, 0xFF0000, 0xFF00, 0xFF}, k2101010{0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000u},
        kBgrx{0xFF0000, 0xFF00, 0xFF, 0};
    struct Layout {
        const char* what;
        std::uint32_t header;
        std::uint16_t bitCount;
        std::uint32_t compression;
        std::array<std::uint32_t, 4> masks;
        std::size_t storedMasks;  // how many the file holds
        bool alpha;
        bool topDown = false;
    };
    const Layout layouts[] = {
        {"V1 16-bit without masks: 5-5-5", kV1, 16, kRgb, k555, 0, false},
        {"V1 16-bit bit fields 5-6-5", kV1, 16, kBitFields, k565, 3, false},
        {"V2 16-bit bit fields 5-6-5", kV2, 16, kBitFields, k565, 3, false},
        {"V3 16-bit bit fields 1-5-5-5", kV3, 16, kBitFields, k1555, 4, true},
        {"V4 16-bit bit fields 5-6-5", kV4, 16, kBitFields, k565, 4, false},
        {"V5 16-bit bit fields 5-5-5", kV5, 16, kBitFields, k555, 4, false},
        {"V1 32-bit alpha bit fields R-G-B-A", kV1, 32, kAlphaBitFields, kRgba, 4, true},
        {"V1 32-bit bit fields without alpha", kV1, 32, kBitFields, kBgrx, 3, false},
        {"V3 32-bit bit fields B-G-R-A", kV3, 32, kBitFields, kBgra, 4, true},
        {"V4 32-bit bit fields B-G-R-A", kV4, 32, kBitFields, kBgra, 4, true},
        {"V5 32-bit bit fields 2-10-10-10", kV5, 32, kBitFields, k2101010, 4, true},
        {"V5 32-bit bit fields without alpha, top-down", kV5, 32, kBitFields, kBgrx, 4, false, true},
        {"V1 32-bit without masks, alpha in the fourth byte", kV1, 32, kRgb, kBgra, 0, true},
    };
    std::vector<BmpCase> cases;
    for (const Layout& layout : layouts) {
        BmpFile file = Described(layout.header, layout.bitCount, layout.topDown);
        file.compression = layout.compression;
        file.masks.assign(layout.masks.begin(), layout.masks.begin() + long(layout.storedMasks));
        const BitFieldPicture picture = BitFields(layout.masks, layout.alpha);
        cases.push_back({layout.what, bmp_writer::WriteBmp(file, picture.values), picture.expected});
    }
    // Fourth bytes all 0 are a byte the writer left unused: the picture is opaque.
    BmpFile unused = Described(kV1, 32);
    const BitFieldPicture opaque = BitFields(kBgrx, false);
    cases.push_back({"V1 32-bit without masks, fourth bytes 0", bmp_writer::WriteBmp(unused, opaque.values),
                     {opaque.expected.argb, Format::A8R8G8B8}});
    return cases;
}

// ---- RLE -------------------------------------------------------------------------------

// Palette indices top row first; -1 where the stream writes nothing.
Expected FromIndices(const std::vector<int>& indices, const std::vector<std::uint32_t>& palette) {
    Expected e{{}, Format::X8R8G8B8};
    for (int i : indices) {
        if (i < 0) e.format = Format::A8R8G8B8;
        e.argb.push_back(i < 0 ? 0u : kOpaque | palette[std::size_t(i)]);
    }
    return e;
}

BmpCase RleCase(const char* what, std::uint16_t bitCount, std::vector<std::uint8_t> stream, const std::vector<int>& indices,
             bool topDown = false) {
    BmpFile file = Described(bmp_writer::kV1, bitCount, topDown);
    file.compression = bitCount == 8 ? bmp_writer::kRle8 : bmp_writer::kRle4;
    file.palette = Palette(bitCount == 8 ? 256 : 16);
    file.pixels = std::move(stream);
    return {what, bmp_writer::WriteBmp(file), FromIndices(indices, file.palette)};
}

std::vector<BmpCase> RleCases() {
    // Streams run from the bottom row up (top-down where said). Escapes:
    // 0 0 end of line, 0 1 end of bitmap, 0 2 dx dy delta, 0 n absolute run.
    return {
        RleCase("RLE8, every pixel written", 8,
                {5, 9, 0, 0,                     // bottom row: five 9s
                 2, 200, 0, 3, 1, 2, 3, 0, 0, 0,  // 200 200 1 2 3 (absolute run padded to even)
                 1, 4, 4, 255, 0, 0, 0, 1},
                {4, 255, 255, 255, 255, 200, 200, 1, 2, 3, 9, 9, 9, 9, 9}),
        RleCase("RLE8 with delta, early end of line and of bitmap", 8,
                {3, 7, 0, 0,          // bottom row: 7 7 7, the rest skipped
                 1, 8, 0, 2, 2, 1,    // middle row: 8, then two right and one up
                 2, 9, 0, 1},         // top row from x 3: 9 9; end of bitmap
                {-1, -1, -1, 9, 9, 8, -1, -1, -1, -1, 7, 7, 7, -1, -1}),
        RleCase("RLE4 with delta, early end of line and of bitmap", 4,
                {5, 0x12, 0, 0,                 // bottom row: 1 2 1 2 1
                 0, 3, 0x34, 0x50, 0, 2, 1, 0,  // middle row: 3 4 5, then one right
                 1, 0xF0, 0, 0,                 // 15 at x 4
                 0, 5, 0x67, 0x89, 0xA0, 0,     // top row: 6 7 8 9 10 (three bytes padded to four)
                 0, 1},
                {6, 7, 8, 9, 10, 3, 4, 5, -1, 15, 1, 2, 1, 2, 1}),
        RleCase("RLE8 top-down", 8, {5, 1, 0, 0, 5, 2, 0, 0, 5, 3, 0, 1},
                {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3}, true),
        // Runs longer than the row are cut at its end, never carried into the
        // next; a delta past the picture ends it; a stream that ends without
        // its end of bitmap ends there.
        RleCase("RLE8 runs past the row", 8,
                {200, 6, 0, 7, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0,  // bottom row: 6s, the absolute run cut
                 0, 8, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0,           // middle row: 2s, cut
                 0, 2, 200, 200, 3, 3},                        // a delta past the picture
                {-1, -1, -1, -1, -1, 2, 2, 2, 2, 2, 6, 6, 6, 6, 6}),
        RleCase("RLE4 stream without end", 4, {3, 0x45, 0, 0, 2}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 4, 5, 4, -1, -1}),
    };
}

void ExpectPixels(const BmpCase& c) {
    SCOPED_TRACE(c.what);
    std::string error;
    const auto decoded = DecodeImage(c.file, error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->info.fileFormat, ImageFileFormat::Bmp);
    EXPECT_EQ(decoded->info.format, c.expected.format);
    const Image& image = decoded->levels.at(0);
    ASSERT_EQ(image.Width(), kWidth);
    ASSERT_EQ(image.Height(), kHeight);
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x) pixels.push_back(image.Pixel(x, y));
    EXPECT_EQ(pixels, c.expected.argb);
    const auto size = ReadPictureSize(c.file);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, kWidth);
    EXPECT_EQ(size->height, kHeight);
    testing::ExpectHeaderAsDecoded(c.file);
}

TEST(ImageBmpTest, PalettePicturesReadTheirColours) {
    for (const BmpCase& c : PaletteCases()) ExpectPixels(c);
}

TEST(ImageBmpTest, TrueColourPicturesReadTheirColours) {
    for (const BmpCase& c : TrueColourCases()) ExpectPixels(c);
}

TEST(ImageBmpTest, BitFieldPicturesScaleEachChannel) {
    for (const BmpCase& c : BitFieldCases()) ExpectPixels(c);
}

TEST(ImageBmpTest, RlePicturesLeaveSkippedPixelsTransparent) {
    for (const BmpCase& c : RleCases()) ExpectPixels(c);
}

// ---- Damage ------------------------------------------------------------------------------

void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

TEST(ImageBmpTest, DamagedPicturesAreRefused) {
    using namespace bmp_writer;
    const auto rgb = WriteBmp(Described(kV1, 24), std::vector<std::uint32_t>(kWidth * kHeight, 0x123456));
    struct Edit {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    constexpr std::size_t kOffset = 10, kInfo = 14, kWidthField = 18, kHeightField = 22, kBits = 28, kCompression = 30;
    const Edit edits[] = {
        {"pixel data offset past the end", kOffset, 1000},
        {"pixel data offset far past the end", kOffset, 0xFFFFFFF0u},
        {"pixel data offset inside the header", kOffset, 20},
        {"unknown header size", kInfo, 20},
        {"header larger than the file", kInfo, 124},
        {"width past the limit", kWidthField, 9000},
        {"height past the limit", kHeightField, 9000},
        {"top-down height past the limit", kHeightField, std::uint32_t(-9000)},
        {"lowest height", kHeightField, 0x80000000u},
        {"zero width", kWidthField, 0},
        {"negative width", kWidthField, std::uint32_t(-5)},
        {"zero height", kHeightField, 0},
        {"3 bits a pixel", kBits, 3},
        {"bit fields at 24 bits", kCompression, kBitFields},
        {"RLE8 at 24 bits", kCompression, kRle8},
        {"embedded JPEG", kCompression, 4},
        {"unknown compression", kCompression, 77},
    };
    // The header refuses each as the decoder does, for the same reason: the
    // picture is refused at load, not when its slide comes.
    const auto refusedAlike = [](std::span<const std::uint8_t> bytes) {
        std::string error;
        const bool decoded = DecodeImage(bytes, error).has_value();
        EXPECT_EQ(testing::ExpectHeaderAsDecoded(bytes), error);
        return !decoded && !error.empty();
    };
    for (const Edit& edit : edits) {
        auto bytes = rgb;
        PutU32(bytes, edit.at, edit.value);
        EXPECT_TRUE(refusedAlike(bytes)) << edit.what;
    }
    // Every cut short of the last row's padding, which writers may leave out.
    for (std::size_t size = 0; size + 1 < rgb.size(); ++size)
        EXPECT_TRUE(refusedAlike({rgb.data(), size})) << size;
    std::string error;
    EXPECT_TRUE(DecodeImage({rgb.data(), rgb.size() - 1}, error)) << error;
    // A BMP holding a JPEG or PNG states 0 bits a pixel: the message says
    // what it holds.
    for (const std::uint32_t compression : {4u, 5u}) {
        auto embedded = rgb;
        PutU32(embedded, kCompression, compression);
        embedded[kBits] = embedded[kBits + 1] = 0;
        EXPECT_FALSE(DecodeImage(embedded, error));
        EXPECT_EQ(error, "BMP holding a JPEG or PNG picture is not supported");
    }
    // Bit-field masks after a V1 header that the file does not hold.
    BmpFile masked = Described(kV1, 32);
    masked.compression = kBitFields;
    masked.masks = {0xFF0000, 0xFF00, 0xFF};
    auto cut = WriteBmp(masked);
    cut.resize(14 + 40 + 8);
    PutU32(cut, kOffset, 14 + 40);
    EXPECT_TRUE(refusedAlike(cut));
    EXPECT_FALSE(DecodeImage(cut, error));
    EXPECT_NE(error.find("mask"), std::string::npos) << error;
}

TEST(ImageBmpTest, SizeIsReadFromTheHeaderWithoutDecoding) {
    using namespace bmp_writer;
    // Only the header: a picture past the limits still states its size, so
    // that the document's budget can count it; decoding refuses it.
    BmpFile big = Described(kV1, 24, true);
    big.width = 9000;
    big.height = -4000;
    const auto header = WriteBmp(big);
    const auto size = ReadPictureSize(header);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 9000u);
    EXPECT_EQ(size->height, 4000u);
    std::string error;
    EXPECT_FALSE(DecodeImage(header, error));
    EXPECT_EQ(error, "picture size 9000x4000 is not supported");
    EXPECT_FALSE(ReadPictureSize(std::vector<std::uint8_t>{'B', 'M', 0, 0}));
}

}  // namespace
}  // namespace gfx::bmp_test

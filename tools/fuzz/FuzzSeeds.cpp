/*
 * Builds the seed corpus of the fuzz targets, with each seed naming the entry that reads it (the
 * names Targets() lists), a file name and the bytes, all made by the test writers and fixtures.
 * Seeds() calls one adder per family of inputs, and each adder appends to the same vector, so the
 * corpus keeps the order of those calls. The picture helpers share small fixed sides and the
 * Gradient colour function, so most seeds stay a few hundred bytes. A false fourth member, as on
 * the truncated PNG or a sample document whose wellFormed flag is false, marks a seed as not well
 * formed.
 */
#include "tools/fuzz/FuzzSeeds.h"

#include "platform/picture/DdsReader.h"
#include "platform/picture/Image.h"
#include "platform/win/ResourcePack.h"
#include "tests/support/BmpFixture.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/DocumentWriter.h"
#include "tests/support/GifFixture.h"
#include "tests/support/JpegWriter.h"
#include "tests/support/PngWriter.h"
#include "tests/support/PnmWriter.h"
#include "tests/support/SampleDocuments.h"
#include "tests/support/SoundWriter.h"
#include "tests/support/TgaWriter.h"
#include "tests/support/XFileWriter.h"

#include <stb/stb_image_write.h>

namespace fuzz {
namespace {

// Copies the characters as bytes. With a literal ending in sv, embedded NUL characters are kept,
// and the tEXt and iTXt chunks use them as separators.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Puts x * 0x20 in the red byte and y * 0x20 in the green byte over a fixed blue of 0x40: x = 1, y
// = 2 gives 0x204040. Coordinates below 8 keep each product within its own byte.
std::uint32_t Gradient(std::uint32_t x, std::uint32_t y) { return (x * 0x20u) << 16 | (y * 0x20u) << 8 | 0x40u; }

// A side of the PNG seeds: past 8, so that every pass of an interlaced
// picture has pixels, and small enough that a fuzzer mutates it quickly.
constexpr std::uint32_t kPngWidth = 13;
constexpr std::uint32_t kPngHeight = 11;

using png_writer::ExtraChunk;
using png_writer::PngKind;

// Every colour type at 8 and 16 bits (the palette and grey also at low
// depths), transparency as a palette's alphas and as colour keys, and
// interlacing: each takes another path through libpng's transforms.
constexpr PngKind kPngKinds[] = {
    {"grey-1bit", 0, 1, false, false},          {"grey-8bit", 0, 8, false, false},
    {"grey-16bit", 0, 16, false, false},        {"grey-key", 0, 8, false, true},
    {"rgb-8bit", 2, 8, false, false},           {"rgb-16bit", 2, 16, false, false},
    {"rgb-16bit-key", 2, 16, false, true},      {"palette-1bit", 3, 1, false, false},
    {"palette-4bit", 3, 4, false, false},       {"palette-8bit-alpha", 3, 8, false, true},
    {"grey-alpha-8bit", 4, 8, false, false},    {"grey-alpha-16bit", 4, 16, false, false},
    {"rgba-8bit", 6, 8, false, false},          {"rgba-16bit", 6, 16, false, false},
    {"rgba-8bit-interlaced", 6, 8, true, false}, {"grey-16bit-interlaced", 0, 16, true, false},
    {"palette-2bit-alpha-interlaced", 3, 2, true, true},
};

// An RGB picture with the ancillary chunks libpng reads for an RGB picture:
// colour space, background, density, significant bits, time and text.
std::vector<std::uint8_t> PngWithRgbChunks()
{
    using namespace std::string_view_literals;
    // Each chunk is its type and raw payload. The payload sizes follow PNG's rules for colour type
    // 2: sRGB takes one byte, sBIT one value per channel, and bKGD three 16-bit samples.
    const std::vector<ExtraChunk> chunks = {
        {"gAMA", {0, 0, 0xB1, 0x8F}},
        {"cHRM", {0, 0, 0x7A, 0x26, 0, 0, 0x80, 0x84, 0, 0, 0xFA, 0, 0, 0, 0x80, 0xE8,
                  0, 0, 0x75, 0x30, 0, 0, 0xEA, 0x60, 0, 0, 0x3A, 0x98, 0, 0, 0x17, 0x70}},
        {"sRGB", {0}},
        {"sBIT", {5, 6, 5}},
        {"bKGD", {0, 0x10, 0, 0x20, 0, 0x30}},
        {"pHYs", {0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x13, 1}},
        {"tIME", {0x07, 0xEA, 12, 12, 9, 30, 0}},
        {"tEXt", Bytes("Title\0gradient"sv)},
        {"iTXt", Bytes("Comment\0\0\0en\0Comment\0seed"sv)},
    };
    // Colour type 2 at 8 bits, not interlaced and with no transparency, which is the type the
    // chunks above are sized for.
    return png_writer::WritePng({"rgb", 2, 8, false, false}, kPngWidth, kPngHeight, chunks);
}

// A 2-bit palette picture with the chunks that refer to its palette.
std::vector<std::uint8_t> PngWithPaletteChunks()
{
    // A palette picture's bKGD is a single index. hIST holds one 16-bit count per palette entry,
    // so its eight bytes give four counts, the most colours a 2-bit picture can index.
    const std::vector<ExtraChunk> chunks = {
        {"bKGD", {2}},
        {"hIST", {0, 1, 0, 2, 0, 3, 0, 4}},
        {"sPLT", {'s', 'e', 'e', 'd', 0, 8, 0x10, 0x20, 0x30, 0xFF, 0, 1}},
    };
    return png_writer::WritePng({"palette", 3, 2, false, false}, kPngWidth, kPngHeight, chunks);
}

// Returns 20 seeds: one per entry of kPngKinds (17), the two chunk pictures and the truncated
// picture. The target is only copied into each seed, so the same pictures serve the picture entry
// and, by file name, the document built below.
std::vector<Seed> PngSeeds(std::string_view target)
{
    std::vector<Seed> seeds;
    // Each file name is the kind's label plus .png, for example grey-key.png.
    for (const PngKind& kind : kPngKinds)
        seeds.push_back({target, std::string(kind.what) + ".png", png_writer::WritePng(kind, kPngWidth, kPngHeight)});
    seeds.push_back({target, "rgb-chunks.png", PngWithRgbChunks()});
    seeds.push_back({target, "palette-chunks.png", PngWithPaletteChunks()});
    // Cut inside the picture data: libpng runs out of bytes mid-row.
    auto truncated = png_writer::WritePng({"rgba", 6, 8, true, false}, kPngWidth, kPngHeight);
    truncated.erase(truncated.end() - 40, truncated.end());
    // The false marks this seed as not well formed; the other PNG seeds leave that member out.
    seeds.push_back({target, "truncated.png", std::move(truncated), false});
    return seeds;
}

// A document whose manager stores PNG pictures, as texture sets and as a
// GUID texture: its read decodes them on the picture workers. The truncated
// picture only leaves its texture missing; the document is still read.
std::vector<std::uint8_t> DocumentWithPngPictures()
{
    // One texture set per PNG seed, keyed by the seed's file name and an id counting up from 1, so
    // every key is distinct.
    DocResManagerRecord record;
    std::int64_t id = 1;
    for (const Seed& seed : PngSeeds("document")) {
        ModuleResourceBlob picture(crt::FromUtf8(seed.fileName));
        picture.SetBytes(seed.bytes);
        record.textureSetRecords[{crt::FromUtf8(seed.fileName), id++}] = {picture};
    }
    const std::uint8_t guidBytes[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                                        0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    // The texture is keyed by a GUID built from the fixed bytes above, the name glow and 1. The
    // entry stores the same key again beside the blob.
    const GuidNameKey key{crt::GuidFromBytes(guidBytes), u"glow", 1};
    ResourceBlob texture(u"glow.png");
    texture.SetBytes(png_writer::WritePng({"rgba", 6, 8, false, false}, kPngWidth, kPngHeight));
    record.guidTextures[key] = {key, texture};
    DocumentWriter writer;
    writer.Header().SlideShowBegin(0).Int(0).DocResManager(record);
    return writer.Bytes();
}

void AddDocuments(std::vector<Seed>& seeds)
{
    // The sample documents are moved out of the vector SampleDocuments returns, which lives until
    // the loop ends. Each seed keeps its sample's own wellFormed flag.
    for (SampleDocument& sample : SampleDocuments())
        seeds.push_back({"document", sample.fileName, std::move(sample.bytes), sample.wellFormed});
    seeds.push_back({"document", "png-pictures.vsd", DocumentWithPngPictures()});
}

// Draws the gradient at 8 x 8 and again at 4, 2 and 1, giving four levels. Each level is drawn in
// A8R8G8B8 and then converted, so the DXT seeds hold compressed blocks of the same picture.
std::vector<std::uint8_t> DdsWithLevels(gfx::Format format)
{
    std::vector<gfx::Image> levels;
    // The loop ends when 1 / 2 yields 0, which fails size >= 1.
    for (std::uint32_t size = 8; size >= 1; size /= 2) {
        gfx::Image level(size, size, gfx::Format::A8R8G8B8);
        for (std::uint32_t y = 0; y < size; ++y)
            for (std::uint32_t x = 0; x < size; ++x)
                level.SetPixel(x, y, 0xFF000000u | Gradient(x, y));
        levels.push_back(gfx::ConvertImage(level, format));
    }
    return gfx::WriteDds(levels);
}

// GIF animations that take each path of the frame composition: every
// disposal method, a rectangle past the canvas, an interlaced frame with a
// local table, transparency and a background colour.
void AddGifAnimations(std::vector<Seed>& seeds)
{
    using namespace gfx::testing;
    // Four colours shared by every animation; the frames' pixel indices refer to them.
    const std::vector<std::uint32_t> colours = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    // Disposal methods 0 to 3, one file each, named disposal-0.gif to disposal-3.gif.
    for (std::uint8_t disposal = 0; disposal <= 3; ++disposal)
        seeds.push_back({"picture", "disposal-" + std::to_string(disposal) + ".gif",
                         WriteGif(DisposalAnimation(disposal, colours))});
    // A 3 x 9 frame at the origin whose 27 pixels all use index 1, read through its own two-colour
    // table instead of the shared one.
    GifAnimationFrame interlaced = GifFrameAt(0, 0, 3, 9, std::vector<std::uint8_t>(27, 1));
    interlaced.interlaced = true;
    interlaced.localTable = {0xFFFFFF, 0x808080};
    // A 4 x 4 frame at (2, 1) of 16 pixels, all at index 2. Because index 2 is the transparent
    // one, none of its pixels covers what is below.
    GifAnimationFrame seeThrough = GifFrameAt(2, 1, 4, 4, std::vector<std::uint8_t>(16, 2), 2);
    seeThrough.transparentIndex = 2;
    seeThrough.delayCentiseconds = 5;
    // The canvas is built from 4 and 9 with the shared colours. The see-through frame starts at
    // column 2 and is 4 wide, so it reaches column 5.
    const GifAnimation composed{4, 9, colours, 3, {interlaced, seeThrough}};
    seeds.push_back({"picture", "composed.gif", WriteGif(composed)});
}

// JPEG pictures of each kind the decoder reads, 16 x 16 units of colour.
void AddJpegs(std::vector<Seed>& seeds)
{
    using jpeg_writer::JpegKind;
    // Six files, each drawn from Gradient at 13 x 11, the PNG sides. Neither side is a multiple of
    // 8, so the decoder meets partial blocks at the right and bottom edges.
    const std::pair<JpegKind, const char*> kinds[] = {
        {JpegKind::Baseline, "baseline.jpg"}, {JpegKind::Progressive, "progressive.jpg"},
        {JpegKind::Arithmetic, "arithmetic.jpg"}, {JpegKind::Grey, "grey.jpg"},
        {JpegKind::AdobeCmyk, "adobe-cmyk.jpg"}, {JpegKind::AdobeYcck, "adobe-ycck.jpg"},
    };
    for (const auto& [kind, name] : kinds)
        seeds.push_back({"picture", name, jpeg_writer::WriteJpeg(kind, kPngWidth, kPngHeight, &Gradient, 75)});
}

// One BMP of each header, bit count and compression the reader takes, a
// side past 8 so that every row has padding and several bytes of pixels.
struct BmpVariant {
    // what is the file-name stem and header a header kind of bmp_writer. masks stays empty for
    // variants without bit fields. topDown flips the sign of the height, and gapBytes is passed
    // through to the writer.
    const char* what;
    std::uint32_t header;
    std::uint16_t bitCount;
    std::uint32_t compression;
    std::vector<std::uint32_t> masks;
    bool topDown = false;
    std::uint32_t gapBytes = 0;
};

std::vector<std::uint8_t> WriteBmpVariant(const BmpVariant& variant)
{
    // 11 is odd, so every bit count below 32 leaves a row needing padding to four bytes; at 24
    // bits, for example, 33 bytes are padded to 36.
    constexpr std::uint32_t kWidth = 11, kHeight = 5;
    bmp_writer::BmpFile file;
    file.headerBytes = variant.header;
    file.width = kWidth;
    // In BMP, a negative height marks rows stored with the top row first.
    file.height = variant.topDown ? -std::int32_t(kHeight) : std::int32_t(kHeight);
    file.bitCount = variant.bitCount;
    file.compression = variant.compression;
    file.masks = variant.masks;
    file.gapBytes = variant.gapBytes;
    std::vector<std::uint32_t> values;
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x)
            values.push_back(variant.bitCount == 32 ? Gradient(x, y) | (x * 0x17u) << 24 : Gradient(x, y) * 0x9E37u >> 3);
    // Palette depths get 2^bitCount entries (2 for 1 bit, 256 for 8), each masked to 24 bits.
    // Every pixel value is then reduced modulo that count so it is a valid index.
    if (variant.bitCount <= 8) {
        const std::uint32_t colours = 1u << variant.bitCount;
        for (std::uint32_t i = 0; i < colours; ++i)
            file.palette.push_back((i * 0x9E3779B1u >> 8) & 0xFFFFFFu);
        for (std::uint32_t& value : values)
            value %= colours;
    }
    return bmp_writer::WriteBmp(file, values);
}

// Runs, an absolute run, a delta across rows, an early end of line and the
// end of the bitmap.
std::vector<std::uint8_t> WriteRleBmp(std::uint16_t bitCount)
{
    bmp_writer::BmpFile file;
    file.width = 11;
    file.height = 5;
    file.bitCount = bitCount;
    // bitCount is expected to be 4 or 8: any value other than 8 gets RLE4.
    file.compression = bitCount == 8 ? bmp_writer::kRle8 : bmp_writer::kRle4;
    for (std::uint32_t i = 0; i < (1u << bitCount); ++i)
        file.palette.push_back((i * 0x9E3779B1u >> 8) & 0xFFFFFFu);
    // The pixel bytes are given as stored, already run-length encoded, so WriteBmp is called
    // without values.
    file.pixels = {11, 0x12, 0, 0, 0, 5, 1, 2, 3, 4, 5, 0, 0, 2, 3, 1, 4, 7, 0, 0, 6, 0x34, 0, 1};
    return bmp_writer::WriteBmp(file);
}

// Nineteen header and depth variants plus the RLE8 and RLE4 files, all for the picture entry.
std::vector<Seed> BmpSeeds()
{
    using namespace bmp_writer;
    // The 16-bit sets are 5-6-5 and 1-5-5-5. The 32-bit sets put alpha in the top byte (kBgra),
    // the bottom byte (kRgba) or the top two bits (k2101010).
    const std::vector<std::uint32_t> k565 = {0xF800, 0x07E0, 0x001F}, k1555 = {0x7C00, 0x03E0, 0x001F, 0x8000},
                                     kBgra = {0xFF0000, 0xFF00, 0xFF, 0xFF000000u}, kRgba = {0xFF000000u, 0xFF0000, 0xFF00, 0xFF},
                                     k2101010 = {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000u};
    const BmpVariant variants[] = {
        {"core-1bit", kCore, 1, kRgb, {}},          {"core-4bit", kCore, 4, kRgb, {}},
        {"core-8bit-gap", kCore, 8, kRgb, {}, false, 6}, {"core-24bit", kCore, 24, kRgb, {}},
        {"os2-short-24bit", kOs2Short, 24, kRgb, {}}, {"os2-8bit", kOs2, 8, kRgb, {}},
        {"v1-1bit", kV1, 1, kRgb, {}},              {"v1-2bit", kV1, 2, kRgb, {}},
        {"v1-4bit", kV1, 4, kRgb, {}},              {"v1-8bit-top-down", kV1, 8, kRgb, {}, true},
        {"v1-16bit", kV1, 16, kRgb, {}},            {"v1-24bit-gap", kV1, 24, kRgb, {}, false, 9},
        {"v1-32bit", kV1, 32, kRgb, {}},            {"v1-16bit-565", kV1, 16, kBitFields, k565},
        {"v1-32bit-alpha-fields", kV1, 32, kAlphaBitFields, kRgba},
        {"v2-16bit-565", kV2, 16, kBitFields, k565}, {"v3-16bit-1555", kV3, 16, kBitFields, k1555},
        {"v4-32bit-bgra", kV4, 32, kBitFields, kBgra},
        {"v5-32bit-2101010-top-down", kV5, 32, kBitFields, k2101010, true},
    };
    std::vector<Seed> seeds;
    for (const BmpVariant& variant : variants)
        seeds.push_back({"picture", std::string(variant.what) + ".bmp", WriteBmpVariant(variant)});
    seeds.push_back({"picture", "rle8.bmp", WriteRleBmp(8)});
    seeds.push_back({"picture", "rle4.bmp", WriteRleBmp(4)});
    return seeds;
}

// A side of the TGA, PNM and HDR seeds: odd, and wide enough for RLE
// packets of several pixels and for HDR's run-length rows (8 and more).
constexpr std::uint32_t kSeedWidth = 13, kSeedHeight = 5;

// Colours step every three columns through Gradient(x / 3, y), so runs of equal pixels give RLE
// packets. The alpha (x * 0x40) << 24 keeps only the low byte of the product, so it cycles 0x00,
// 0x40, 0x80, 0xC0 every four columns.
std::vector<std::uint32_t> SeedPixels(bool alpha)
{
    std::vector<std::uint32_t> argb;
    for (std::uint32_t y = 0; y < kSeedHeight; ++y)
        for (std::uint32_t x = 0; x < kSeedWidth; ++x)
            argb.push_back((alpha ? (x * 0x40u) << 24 : 0xFF000000u) | Gradient(x / 3, y));
    return argb;
}

// Every image type, depth, map layout and origin the TGA reader takes, each
// plain and run-length encoded.
void AddTgas(std::vector<Seed>& seeds)
{
    using tga_writer::TgaFile;
    struct Variant {
        const char* what;
        TgaFile file;
    };
    // Nine colour-map entries, with alpha rising by 0x1C from 0 to 0xE0.
    std::vector<std::uint32_t> map;
    for (std::uint32_t i = 0; i < 9; ++i)
        map.push_back((i * 0x1Cu) << 24 | Gradient(i, i));
    // Sets the fields every variant needs: the TGA image type (1 mapped, 2 true colour, 3 grey),
    // bits per pixel, alpha bits and the two origin flags.
    const auto layout = [](std::uint8_t type, std::uint8_t bits, std::uint8_t alpha, bool rightToLeft = false,
                           bool topDown = false) {
        TgaFile file;
        file.imageType = type;
        file.pixelBits = bits;
        file.attributeBits = alpha;
        file.rightToLeft = rightToLeft;
        file.topDown = topDown;
        return file;
    };
    // Builds a type 1 picture over the shared map with the given first index and entry size;
    // indexBits sets the size of each pixel.
    const auto mapped = [&](std::uint8_t entryBits, std::uint16_t first, std::uint8_t indexBits, std::uint8_t alpha) {
        TgaFile file = layout(1, indexBits, alpha);
        file.map = map;
        file.mapFirst = first;
        file.mapEntryBits = entryBits;
        return file;
    };
    // A true-colour picture that still carries the map and a 3-byte image ID, both of which come
    // before the pixels in the file.
    TgaFile unusedMap = layout(2, 24, 0);
    unusedMap.map = map;
    unusedMap.idLength = 3;
    TgaFile footer = layout(2, 32, 8);
    footer.attributesType = 3;
    // 14 variants, each written plain and run-length encoded below, giving 28 TGA seeds.
    const Variant variants[] = {
        {"true-15", layout(2, 15, 0)},
        {"true-16-alpha", layout(2, 16, 1)},
        {"true-24-top-left", layout(2, 24, 0, false, true)},
        {"true-24-bottom-right", layout(2, 24, 0, true, false)},
        {"true-32-top-right", layout(2, 32, 8, true, true)},
        {"true-24-unused-map", unusedMap},
        {"true-32-footer", footer},
        {"grey-8", layout(3, 8, 0)},
        {"grey-alpha-16", layout(3, 16, 8)},
        {"mapped-15", mapped(15, 0, 8, 0)},
        {"mapped-16-alpha", mapped(16, 2, 8, 1)},
        {"mapped-24-first-7", mapped(24, 7, 8, 0)},
        {"mapped-32-alpha", mapped(32, 0, 8, 8)},
        {"mapped-16-bit-indices", mapped(24, 300, 16, 0)},
    };
    // variant is a copy, so setting rle leaves the table unchanged. Each pass writes one file, and
    // the second pass adds -rle to the name.
    for (Variant variant : variants)
        for (bool rle : {false, true}) {
            variant.file.rle = rle;
            std::vector<std::uint32_t> values = SeedPixels(variant.file.attributeBits > 0);
            // Mapped pixels become indices: mapFirst plus the green byte modulo the 9 entries.
            // Green is y * 0x20, so rows 0 to 4 give 0, 5, 1, 6, 2. Row 1 of mapped-24-first-7
            // therefore uses index 12, and mapped-16-bit-indices uses indices from 300, which need
            // its 16-bit pixels.
            if (variant.file.imageType == 1)
                for (std::uint32_t& value : values)
                    value = variant.file.mapFirst + (value >> 8 & 0xFF) % map.size();
            seeds.push_back({"picture", std::string(variant.what) + (rle ? "-rle" : "") + ".tga",
                             tga_writer::WriteTga(variant.file, kSeedWidth, kSeedHeight, values)});
        }
}

// Each PNM kind, the grey and colour ones at one and two bytes a sample.
void AddPnms(std::vector<Seed>& seeds)
{
    struct Kind {
        const char* what;
        char kind;
        std::uint32_t maximum;
    };
    // P1 to P6 at their usual maximum, then 16-bit maxima and the odd maxima 1000 and 15.
    const Kind kinds[] = {
        {"p1.pbm", '1', 1},         {"p2.pgm", '2', 255},         {"p3.ppm", '3', 255},
        {"p4.pbm", '4', 1},         {"p5.pgm", '5', 255},         {"p6.ppm", '6', 255},
        {"p2-16bit.pgm", '2', 65535}, {"p5-16bit.pgm", '5', 65535}, {"p6-16bit.ppm", '6', 1000},
        {"p5-15.pgm", '5', 15},
    };
    for (const Kind& kind : kinds) {
        // P3 and P6 carry three samples a pixel; the other kinds carry one.
        const std::uint32_t channels = kind.kind == '3' || kind.kind == '6' ? 3 : 1;
        std::vector<std::uint32_t> samples;
        for (std::uint32_t colour : SeedPixels(false))
            for (std::uint32_t c = 0; c < channels; ++c)
                samples.push_back((colour >> (8 * c) & 0xFF) * kind.maximum / 255);
        seeds.push_back({"picture", kind.what, pnm_writer::WritePnm(kind.kind, kSeedWidth, kSeedHeight, kind.maximum, samples)});
    }
}

// HDR pictures as stb's writer makes them: rows run-length encoded from 8
// pixels wide, stored flat below.
void AddHdrs(std::vector<Seed>& seeds)
{
    // Widths 13 and 5 fall on each side of the 8-pixel threshold.
    for (const std::uint32_t width : {kSeedWidth, 5u}) {
        std::vector<float> rgb;
        for (std::uint32_t y = 0; y < kSeedHeight; ++y)
            for (std::uint32_t x = 0; x < width; ++x)
                rgb.insert(rgb.end(), {float(x) / 4.0f, float(y) / 2.0f, 0.25f});
        std::vector<std::uint8_t> bytes;
        // stb calls the lambda for each block of output, and it appends that block to bytes
        // through the context pointer. bytes therefore holds the whole file once the call returns.
        stbi_write_hdr_to_func(
            [](void* context, void* data, int size) {
                auto* out = static_cast<std::vector<std::uint8_t>*>(context);
                out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
            },
            &bytes, int(width), int(kSeedHeight), 3, rgb.data());
        seeds.push_back({"picture", "width-" + std::to_string(width) + ".hdr", std::move(bytes)});
    }
}

void AddPictures(std::vector<Seed>& seeds)
{
    // A 2 x 2 GIF of two frames, the second using the first's indices reversed, with 10 and 20 as
    // their timing values.
    const std::uint32_t palette[4] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    const auto gif = gfx::testing::WriteGif(2, 2, palette, {{{0, 1, 2, 3}, 10}, {{3, 2, 1, 0}, 20}});
    // The same A8R8G8B8 DDS is a seed for both the picture and the DDS entries; the DXT1 and DXT5
    // files are seeds only for the DDS entry.
    const auto dds = DdsWithLevels(gfx::Format::A8R8G8B8);
    seeds.push_back({"picture", "gradient.bmp", bmp_fixture::BmpPicture(5, 3, &Gradient)});
    seeds.push_back({"picture", "two-frames.gif", gif});
    seeds.push_back({"picture", "levels.dds", dds});
    seeds.push_back({"dds", "levels-argb.dds", dds});
    seeds.push_back({"dds", "levels-dxt1.dds", DdsWithLevels(gfx::Format::DXT1)});
    seeds.push_back({"dds", "levels-dxt5.dds", DdsWithLevels(gfx::Format::DXT5)});
    for (Seed& png : PngSeeds("picture"))
        seeds.push_back(std::move(png));
    AddGifAnimations(seeds);
    AddJpegs(seeds);
    for (Seed& bmp : BmpSeeds())
        seeds.push_back(std::move(bmp));
    AddTgas(seeds);
    AddPnms(seeds);
    AddHdrs(seeds);
}

void AddMeshes(std::vector<Seed>& seeds)
{
    // The .x header is xof, version 0303, txt or bin, then 0032 for 32-bit floats. The text seed
    // has a newline after it; the binary seed does not.
    const std::string text = x_file_writer::QuadMeshText();
    seeds.push_back({"mesh", "quad.x", Bytes("xof 0303txt 0032\n" + text)});
    std::vector<std::string> blocks;
    // The text is cut into blocks of 100 characters, the last one shorter, and handed with the
    // total length to the compressed writer.
    for (std::size_t at = 0; at < text.size(); at += 100)
        blocks.push_back(text.substr(at, 100));
    seeds.push_back({"mesh", "quad-compressed.x", x_file_writer::CompressedTextFile(blocks, text.size())});
    const std::string binary = x_file_writer::CubeWithTemplatesBinary();
    seeds.push_back({"mesh", "cube-templates-binary.x", Bytes("xof 0303bin 0032" + binary)});
    std::vector<std::string> binaryBlocks;
    for (std::size_t at = 0; at < binary.size(); at += 100)
        binaryBlocks.push_back(binary.substr(at, 100));
    seeds.push_back({"mesh", "cube-templates-compressed.x", x_file_writer::CompressedFile("bzip", binaryBlocks, binary.size())});
}

void AddPacks(std::vector<Seed>& seeds)
{
    // The two entries match the lookups ReadResourcePack makes, type DDS with id 5 and RT_RCDATA
    // with id 185, so both of its Find calls reach an entry.
    win::ResourcePackWriter writer;
    writer.Add("DDS", 5, bmp_fixture::BmpPicture(2, 2, &Gradient));
    writer.Add(win::RT_RCDATA, 185, Bytes("orvanta-effect 1\n"));
    seeds.push_back({"pack", "two-entries.dll", writer.Build()});
}

void AddEffects(std::vector<Seed>& seeds)
{
    // One parameter, texture and sampler, a vertex and a fragment program, and one technique of
    // one pass, with each section closed by end.
    seeds.push_back({"effect", "colour.fx", Bytes("orvanta-effect 1\n"
                                                  "parameter vec4 Colour = 1 0.5 0.25 1\n"
                                                  "parameter texture Texture\n"
                                                  "sampler Texture AddressU=Clamp MinFilter=Linear\n"
                                                  "vertex Quad\n"
                                                  "void main() { gl_Position = vec4(0.0); }\n"
                                                  "end\n"
                                                  "fragment Flat\n"
                                                  "void main() { outColour = Colour; }\n"
                                                  "end\n"
                                                  "technique Flat\n"
                                                  "pass\n"
                                                  "  vertex Quad\n"
                                                  "  fragment Flat\n"
                                                  "  state AlphaBlendEnable True\n"
                                                  "end\n")});
}

void AddSounds(std::vector<Seed>& seeds)
{
    // 64 samples stepping by 512, from 0 to 63 * 512 = 32256, which stays inside the int16 range.
    std::vector<std::int16_t> ramp(64);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<std::int16_t>(i * 512);
    seeds.push_back({"sound", "mono.wav", sound_writer::Pcm16WaveImage(ramp, 1, 22050)});
    seeds.push_back({"sound", "stereo.wav", sound_writer::Pcm16WaveImage(ramp, 2, 44100)});
}

} // namespace

// Builds every seed anew on each call, into a fresh vector.
std::vector<Seed> Seeds()
{
    std::vector<Seed> seeds;
    AddDocuments(seeds);
    AddPictures(seeds);
    AddMeshes(seeds);
    AddPacks(seeds);
    AddEffects(seeds);
    AddSounds(seeds);
    return seeds;
}

} // namespace fuzz

// PNG pictures of every colour type, bit depth and interlacing decode to the
// bytes stb_image gives for them (the decoder the loader used before): the
// same pixels, the same format from the same channel count.

#include "platform/gfx/ImagePng.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <functional>
#include <memory>

#include "platform/gfx/ImageCodec.h"

extern "C" {
#include <stb/stb_image.h>
}

namespace gfx {
namespace {

// Describes one PNG to write: colour type, bits per sample, interlacing, and whether a tRNS chunk
// is added.
struct PngKind {
    const char* what;
    int colourType;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    int depth;
    bool interlaced;
    bool transparency;  // a tRNS chunk
};

// Grey and palette, colour types 0 and 3, fall to the default of one sample per pixel.
int SamplesPerPixel(int colourType) {
    switch (colourType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
    }
}

// Appends a 32-bit value most significant byte first, the byte order PNG uses.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

// Writes length, type, data and a zlib crc32; start marks the byte after the length, so the CRC
// covers only type and data.
void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    PutU32(out, std::uint32_t(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutU32(out, std::uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// The sample of channel c at (x, y): varied so that every pixel differs.
std::uint32_t Sample(std::uint32_t x, std::uint32_t y, int c, int depth) {
    // Reducing modulo 2^depth keeps each sample in range: only 0 and 1 at depth 1, up to 65535 at
    // depth 16. Example at depth 8: x = 1, y = 2, c = 0 gives 37 + 202 + 0 + 2 = 241.
    const std::uint32_t max = (1u << depth) - 1;
    return (x * 37 + y * 101 + std::uint32_t(c) * 59 + x * y) % (max + 1);
}

// A row of the given pixels (x = first, first + step, ...) packed with a
// leading filter byte 0.
void PutRow(std::vector<std::uint8_t>& raw, const PngKind& kind, std::uint32_t y, std::uint32_t first,
            std::uint32_t step, std::uint32_t width) {
    // Filter type 0 leaves the row's bytes unfiltered.
    raw.push_back(0);
    const int samples = SamplesPerPixel(kind.colourType);
    std::uint32_t bits = 0, used = 0;
    for (std::uint32_t x = first; x < width; x += step)
        for (int c = 0; c < samples; ++c) {
            const std::uint32_t value = Sample(x, y, c, kind.depth);
            // 16-bit samples are written as two bytes, high byte first.
            if (kind.depth == 16) {
                raw.push_back(std::uint8_t(value >> 8));
                raw.push_back(std::uint8_t(value));
                continue;
            }
            // Smaller samples are packed high bits first; depths 1, 2, 4 and 8 all divide 8, so
            // used reaches exactly 8 and a full byte is pushed.
            bits = bits << kind.depth | value;
            used += std::uint32_t(kind.depth);
            if (used == 8) raw.push_back(std::uint8_t(bits)), bits = used = 0;
        }
    // A partly filled last byte is shifted up so its samples sit in the high bits; for example, 13
    // one-bit samples leave 5 bits, shifted left by 3.
    if (used) raw.push_back(std::uint8_t(bits << (8 - used)));
}

std::vector<std::uint8_t> WritePng(const PngKind& kind, std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> raw;
    // Without interlacing, every row starts at x = 0 with step 1.
    if (!kind.interlaced) {
        for (std::uint32_t y = 0; y < height; ++y) PutRow(raw, kind, y, 0, 1, width);
    } else {
        // Adam7: (first x, first y, x step, y step) of each pass.
        const std::uint32_t passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        // Passes whose first column is beyond the width are skipped, so no row made of a lone
        // filter byte is written; passes starting past the height add no rows through the y loop.
        for (const auto& p : passes)
            if (p[0] < width)
                for (std::uint32_t y = p[1]; y < height; y += p[3]) PutRow(raw, kind, y, p[0], p[2], width);
    }
    // compress writes a zlib stream, the form IDAT data takes; compressBound sizes the buffer for
    // the worst case, and resize trims it to what was written.
    std::vector<std::uint8_t> packed(compressBound(uLong(raw.size())));
    uLongf packedSize = uLongf(packed.size());
    compress(packed.data(), &packedSize, raw.data(), uLong(raw.size()));
    packed.resize(packedSize);

    // The fixed eight-byte PNG signature.
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutU32(header, width);
    PutU32(header, height);
    // Bit depth, colour type, compression method 0, filter method 0 and the interlace flag
    // complete the 13-byte IHDR.
    header.insert(header.end(), {std::uint8_t(kind.depth), std::uint8_t(kind.colourType), 0, 0,
                                 std::uint8_t(kind.interlaced ? 1 : 0)});
    PutChunk(png, "IHDR", header);
    if (kind.colourType == 3) {
        std::vector<std::uint8_t> palette;
        // One palette entry per possible index, 2^depth of them; the uint8_t casts let large
        // products wrap.
        for (int i = 0; i < (1 << kind.depth); ++i)
            palette.insert(palette.end(), {std::uint8_t(i * 53), std::uint8_t(255 - i * 17), std::uint8_t(i * 91)});
        PutChunk(png, "PLTE", palette);
    }
    if (kind.transparency) {
        std::vector<std::uint8_t> trns;
        // For a palette the tRNS chunk holds one alpha per entry; for grey or RGB it holds one
        // 16-bit key per sample, here the value 1 written as bytes 0 and 1.
        if (kind.colourType == 3)
            for (int i = 0; i < (1 << kind.depth); ++i) trns.push_back(std::uint8_t(i * 71));
        else
            for (int c = 0; c < SamplesPerPixel(kind.colourType); ++c) trns.insert(trns.end(), {0, 1});
        PutChunk(png, "tRNS", trns);
    }
    // IDAT follows the palette and transparency chunks, and IEND closes the file with no data.
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

// The picture as stb_image decodes it, in the format its channel count gives.
Image DecodeWithStb(const std::vector<std::uint8_t>& png) {
    int width = 0, height = 0, channels = 0;
    // Asks stb_image for four channels regardless, while channels still reports the file's own
    // count; the unique_ptr frees the pixels with stbi_image_free on every return.
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
        stbi_load_from_memory(png.data(), int(png.size()), &width, &height, &channels, 4), &stbi_image_free);
    if (!pixels) return {};
    // Two or four channels mean alpha, so the expected format is A8R8G8B8; otherwise it is
    // X8R8G8B8.
    const bool alpha = channels == 2 || channels == 4;
    return ImageFromRgba(pixels.get(), std::uint32_t(width), std::uint32_t(height),
                         alpha ? Format::A8R8G8B8 : Format::X8R8G8B8);
}

// Writes each kind at 13 x 11, decodes it with both DecodeImage and stb_image, and requires equal
// format, size and bytes.
TEST(ImagePngTest, EveryKindDecodesAsStbImageDecodesIt) {
    const PngKind kinds[] = {
        {"grey 1-bit", 0, 1, false, false},       {"grey 2-bit", 0, 2, false, false},
        {"grey 4-bit", 0, 4, false, false},       {"grey 8-bit", 0, 8, false, false},
        {"grey 16-bit", 0, 16, false, false},     {"grey with colour key", 0, 8, false, true},
        {"RGB 8-bit", 2, 8, false, false},        {"RGB 16-bit", 2, 16, false, false},
        {"RGB with colour key", 2, 8, false, true}, {"palette 4-bit", 3, 4, false, false},
        {"palette with alpha", 3, 8, false, true}, {"grey and alpha", 4, 8, false, false},
        {"grey and alpha 16-bit", 4, 16, false, false}, {"RGBA 8-bit", 6, 8, false, false},
        {"RGBA 16-bit", 6, 16, false, false},     {"RGBA interlaced", 6, 8, true, false},
        {"palette 2-bit interlaced", 3, 2, true, true},
    };
    for (const PngKind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        // 13 and 11 are not multiples of 8, so sub-byte rows end in partial bytes and every Adam7
        // pass ends short.
        const auto png = WritePng(kind, 13, 11);
        const Image expected = DecodeWithStb(png);
        ASSERT_FALSE(expected.Empty());
        std::string error;
        const auto decoded = DecodeImage(png, error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(decoded->info.fileFormat, ImageFileFormat::Png);
        EXPECT_EQ(decoded->info.format, expected.PixelFormat());
        // at(0) throws rather than reading past an empty level list.
        const Image& image = decoded->levels.at(0);
        EXPECT_EQ(image.PixelFormat(), expected.PixelFormat());
        ASSERT_EQ(image.Width(), 13u);
        ASSERT_EQ(image.Height(), 11u);
        EXPECT_TRUE(std::equal(image.Bytes().begin(), image.Bytes().end(), expected.Bytes().begin()));
    }
}

// Damage that stb_image never looked at (checksums) does not refuse a
// picture; damage to the picture data does.
TEST(ImagePngTest, ChecksumsAreNotEnforcedButBrokenDataIsRefused) {
    // 16 x 16 RGBA at 8 bits, not interlaced.
    const auto png = WritePng({"RGBA", 6, 8, false, false}, 16, 16);
    auto badCrc = png;
    // 8 signature bytes, 8 bytes of IHDR length and type and 13 bytes of IHDR data put the CRC at
    // offset 29.
    badCrc[8 + 8 + 13] ^= 0xFF;  // the IHDR chunk's CRC
    std::string error;
    EXPECT_TRUE(DecodePng(badCrc, error)) << error;

    auto truncated = png;
    // 30 bytes = 12 for the IEND chunk + 4 for the IDAT CRC + 14 bytes of compressed data, so the
    // cut lands inside IDAT.
    truncated.resize(png.size() - 30);  // into the IDAT data
    EXPECT_FALSE(DecodePng(truncated, error));
    // The refusal's error text must mention a damaged picture.
    EXPECT_NE(error.find("damaged picture"), std::string::npos) << error;
}

}  // namespace
}  // namespace gfx

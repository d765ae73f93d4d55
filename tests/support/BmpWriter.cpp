/*
 * Turns a BmpFile description into BMP bytes. WriteBmp works out the pixel-data offset from the
 * header size, the masks that do not fit in the header, the palette and the gap. It then writes
 * the 14-byte file header, and PutInfoHeader writes only the fields that the stated header size
 * has room for. MasksInHeader decides where each mask goes, so the two writers always agree on the
 * split. PackRows and PackRle8Rows build the pixel data on their own, for the caller to put into
 * BmpFile::pixels.
 */
#include "tests/support/BmpWriter.h"

#include <algorithm>

namespace bmp_writer {
namespace {

class LittleEndianBytes {
public:
    // Writes the low `count` bytes of `value`, least significant first; for example, Put(0x1234,
    // 2) gives 34 12.
    void Put(std::uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i)
            out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void Append(const std::vector<std::uint8_t>& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

    std::vector<std::uint8_t> out;
};

// How many masks the header itself holds.
std::size_t MasksInHeader(std::uint32_t headerBytes)
{
    // The OS/2 header is checked first: at 64 bytes it is past the V3 size, yet it holds no masks.
    if (headerBytes == kOs2)
        return 0;
    // V2 holds red, green and blue; V3 and the larger headers add alpha; V1 holds none.
    return headerBytes >= kV3 ? 4 : headerBytes == kV2 ? 3 : 0;
}

void PutInfoHeader(LittleEndianBytes& bytes, const BmpFile& file, std::uint32_t pixelBytes)
{
    const std::size_t start = bytes.out.size();
    bytes.Put(file.headerBytes, 4);
    if (file.headerBytes == kCore) {
        // The core header stores width and height in 16 bits.
        bytes.Put(static_cast<std::uint32_t>(file.width), 2);
        bytes.Put(static_cast<std::uint32_t>(file.height), 2);
        bytes.Put(1, 2);
        bytes.Put(file.bitCount, 2);
        return;
    }
    bytes.Put(static_cast<std::uint32_t>(file.width), 4);
    bytes.Put(static_cast<std::uint32_t>(file.height), 4);
    bytes.Put(1, 2);
    bytes.Put(file.bitCount, 2);
    // The short OS/2 header ends after the bit count, at 16 bytes.
    if (file.headerBytes == kOs2Short)
        return;
    bytes.Put(file.compression, 4);
    bytes.Put(pixelBytes, 4);
    bytes.Put(2835, 4); // 72 dpi
    bytes.Put(2835, 4);
    bytes.Put(file.coloursUsed, 4);
    bytes.Put(0, 4);
    // Masks the description lacks are written as 0.
    for (std::size_t i = 0; i < MasksInHeader(file.headerBytes); ++i)
        bytes.Put(i < file.masks.size() ? file.masks[i] : 0, 4);
    if (file.headerBytes >= kV4)
        bytes.Put(0x73524742, 4); // colour space "sRGB"; its end points and gamma stay 0
    // Pads with zeros up to the stated size; a V1 header is already exactly 40 bytes here.
    while (bytes.out.size() - start < file.headerBytes)
        bytes.Put(0, 1);
}

} // namespace

std::vector<std::uint8_t> WriteBmp(const BmpFile& file)
{
    // The masks left over once the header is full, written right after it.
    const std::size_t masksAfter = file.masks.size() - std::min(file.masks.size(), MasksInHeader(file.headerBytes));
    const std::size_t entryBytes = file.headerBytes == kCore ? 3 : 4;
    // The 14-byte file header comes before the info header.
    const std::size_t offset = 14 + file.headerBytes + masksAfter * 4 + file.palette.size() * entryBytes + file.gapBytes;
    const auto pixelBytes = static_cast<std::uint32_t>(file.pixels.size());
    LittleEndianBytes bytes;
    bytes.Put('B', 1);
    bytes.Put('M', 1);
    bytes.Put(static_cast<std::uint32_t>(offset + pixelBytes), 4);
    bytes.Put(0, 4);
    bytes.Put(static_cast<std::uint32_t>(offset), 4);
    PutInfoHeader(bytes, file, pixelBytes);
    for (std::size_t i = file.masks.size() - masksAfter; i < file.masks.size(); ++i)
        bytes.Put(file.masks[i], 4);
    for (std::uint32_t rgb : file.palette)
        bytes.Put(rgb, static_cast<int>(entryBytes)); // B, G, R (and a reserved 0)
    // The gap bytes are filled with 0xEE, so they stand apart from zero padding.
    bytes.out.resize(bytes.out.size() + file.gapBytes, 0xEE);
    bytes.Append(file.pixels);
    return bytes.out;
}

std::vector<std::uint8_t> PackRows(std::uint16_t bitCount, std::uint32_t width, std::uint32_t height, bool topDown,
                                   const std::vector<std::uint32_t>& values)
{
    // Each row is rounded up to a whole number of 32-bit words; for example, 3 pixels at 24 bits
    // take (72 + 31) / 32 x 4 = 12 bytes.
    const std::size_t stride = (std::size_t(width) * bitCount + 31) / 32 * 4;
    std::vector<std::uint8_t> out(stride * height, 0);
    for (std::uint32_t stored = 0; stored < height; ++stored) {
        // Bottom-up files store the last picture row first.
        const std::uint32_t y = topDown ? stored : height - 1 - stored;
        std::uint8_t* row = out.data() + stored * stride;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t value = values[std::size_t(y) * width + x];
            if (bitCount < 8) {
                const std::uint32_t bit = x * bitCount;
                // Pixels smaller than a byte fill it from the top bit down; at 1 bit, x 0 is
                // shifted by 7.
                row[bit / 8] |= static_cast<std::uint8_t>(value << (8 - bitCount - bit % 8));
                continue;
            }
            // Wider pixels go least significant byte first, so 0xRRGGBB at 24 bits becomes B, G,
            // R.
            for (int i = 0; i < bitCount / 8; ++i)
                row[x * (bitCount / 8) + i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    }
    return out;
}

std::vector<std::uint8_t> PackRle8Rows(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& indices)
{
    std::vector<std::uint8_t> out;
    for (std::uint32_t stored = 0; stored < height; ++stored) {
        const std::uint8_t* row = indices.data() + std::size_t(height - 1 - stored) * width;
        for (std::uint32_t x = 0; x < width;) {
            std::uint32_t run = 1;
            // A run stops at the row's end or at 255, since its count is a single byte.
            while (x + run < width && run < 255 && row[x + run] == row[x])
                ++run;
            out.push_back(std::uint8_t(run));
            out.push_back(row[x]);
            x += run;
        }
        out.insert(out.end(), {0, 0}); // end of line
    }
    out.insert(out.end(), {0, 1}); // end of bitmap
    return out;
}

} // namespace bmp_writer

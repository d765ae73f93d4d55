#pragma once
// BMP files of every header and pixel layout, written field by field from a
// description, for the picture reader's tests and the fuzz seeds. Nothing is
// checked: a description may state what no valid file does (a short palette,
// an offset past the end), which the damaged-file cases use.

#include <cstdint>
#include <vector>

namespace bmp_writer {

// Info header sizes: OS/2 core and 2.x (short and full), Windows V1-V5.
enum HeaderBytes : std::uint32_t { kCore = 12, kOs2Short = 16, kV1 = 40, kV2 = 52, kV3 = 56, kOs2 = 64, kV4 = 108, kV5 = 124 };

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

struct BmpFile {
    std::uint32_t headerBytes = kV1;
    std::int32_t width = 0, height = 0;  // a negative height stores the rows top-down
    std::uint16_t bitCount = 24;
    std::uint32_t compression = kRgb;
    // Red, green, blue and alpha masks: those a header from V2 on holds go
    // into it, the rest right after it (a V1 header's bit fields).
    std::vector<std::uint32_t> masks;
    std::vector<std::uint32_t> palette;  // 0xRRGGBB, 3 bytes each after a core header, else 4
    std::uint32_t coloursUsed = 0;       // as the header states it
    std::uint32_t gapBytes = 0;          // between the palette and the pixel data
    std::vector<std::uint8_t> pixels;    // the pixel data as stored
};

// The file; its pixel data offset and size fields follow from the description.
std::vector<std::uint8_t> WriteBmp(const BmpFile& file);

// Stored rows of `values` (top row first; palette indices up to 8 bits, the
// pixel values themselves at 16 and 32, 0xRRGGBB at 24), each padded to 4
// bytes, bottom row first unless topDown.
std::vector<std::uint8_t> PackRows(std::uint16_t bitCount, std::uint32_t width, std::uint32_t height, bool topDown,
                                   const std::vector<std::uint32_t>& values);

// RLE8 data of a width x height picture of palette `indices` (top row
// first): each stored row, bottom row first, as runs of one index, ended
// by an end of line, and the whole by an end of bitmap.
std::vector<std::uint8_t> PackRle8Rows(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& indices);

// A file of a whole picture from a description without pixels.
inline std::vector<std::uint8_t> WriteBmp(BmpFile file, const std::vector<std::uint32_t>& values) {
    const std::uint32_t height = static_cast<std::uint32_t>(file.height < 0 ? -file.height : file.height);
    file.pixels = PackRows(file.bitCount, static_cast<std::uint32_t>(file.width), height, file.height < 0, values);
    return WriteBmp(file);
}

} // namespace bmp_writer

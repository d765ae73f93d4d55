#include "tests/support/PngWriter.h"

#include <zlib.h>

namespace png_writer {
namespace {

int SamplesPerPixel(int colourType) {
    switch (colourType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
    }
}

void PutBigEndianU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    PutBigEndianU32(out, std::uint32_t(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndianU32(out, std::uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// The sample of channel c at (x, y): varied so that every pixel differs.
std::uint32_t VariedSample(std::uint32_t x, std::uint32_t y, int c, int depth) {
    const std::uint32_t max = (1u << depth) - 1;
    return (x * 37 + y * 101 + std::uint32_t(c) * 59 + x * y) % (max + 1);
}

// A row of the given pixels (x = first, first + step, ...) packed with a
// leading filter byte 0.
void PutRow(std::vector<std::uint8_t>& raw, const PngKind& kind, std::uint32_t y, std::uint32_t first,
            std::uint32_t step, std::uint32_t width) {
    raw.push_back(0);
    const int samples = SamplesPerPixel(kind.colourType);
    std::uint32_t bits = 0, used = 0;
    for (std::uint32_t x = first; x < width; x += step)
        for (int c = 0; c < samples; ++c) {
            const std::uint32_t value = VariedSample(x, y, c, kind.depth);
            if (kind.depth == 16) {
                raw.push_back(std::uint8_t(value >> 8));
                raw.push_back(std::uint8_t(value));
                continue;
            }
            bits = bits << kind.depth | value;
            used += std::uint32_t(kind.depth);
            if (used == 8) raw.push_back(std::uint8_t(bits)), bits = used = 0;
        }
    if (used) raw.push_back(std::uint8_t(bits << (8 - used)));
}

std::vector<std::uint8_t> RawRows(const PngKind& kind, std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> raw;
    if (!kind.interlaced) {
        for (std::uint32_t y = 0; y < height; ++y) PutRow(raw, kind, y, 0, 1, width);
        return raw;
    }
    // Adam7: (first x, first y, x step, y step) of each pass.
    const std::uint32_t passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    for (const auto& p : passes)
        if (p[0] < width)
            for (std::uint32_t y = p[1]; y < height; y += p[3]) PutRow(raw, kind, y, p[0], p[2], width);
    return raw;
}

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> packed(compressBound(uLong(raw.size())));
    uLongf packedSize = uLongf(packed.size());
    compress(packed.data(), &packedSize, raw.data(), uLong(raw.size()));
    packed.resize(packedSize);
    return packed;
}

}  // namespace

std::vector<std::uint8_t> WritePng(const PngKind& kind, std::uint32_t width, std::uint32_t height,
                                   const std::vector<ExtraChunk>& extra) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    PutBigEndianU32(header, width);
    PutBigEndianU32(header, height);
    header.insert(header.end(), {std::uint8_t(kind.depth), std::uint8_t(kind.colourType), 0, 0,
                                 std::uint8_t(kind.interlaced ? 1 : 0)});
    PutChunk(png, "IHDR", header);
    if (kind.colourType == 3) {
        std::vector<std::uint8_t> palette;
        for (int i = 0; i < (1 << kind.depth); ++i)
            palette.insert(palette.end(), {std::uint8_t(i * 53), std::uint8_t(255 - i * 17), std::uint8_t(i * 91)});
        PutChunk(png, "PLTE", palette);
    }
    if (kind.transparency) {
        std::vector<std::uint8_t> trns;
        if (kind.colourType == 3)
            for (int i = 0; i < (1 << kind.depth); ++i) trns.push_back(std::uint8_t(i * 71));
        else
            for (int c = 0; c < SamplesPerPixel(kind.colourType); ++c) trns.insert(trns.end(), {0, 1});
        PutChunk(png, "tRNS", trns);
    }
    for (const ExtraChunk& chunk : extra)
        if (chunk.type.size() == 4) PutChunk(png, chunk.type.c_str(), chunk.data);
    PutChunk(png, "IDAT", Deflate(RawRows(kind, width, height)));
    PutChunk(png, "IEND", {});
    return png;
}

}  // namespace png_writer

#pragma once
// PNG pictures written chunk by chunk, of any colour type, bit depth and
// interlacing, with or without transparency: the picture-decoding tests'
// pictures and the fuzzers' PNG seeds. Every pixel differs from its
// neighbours, so a row or pass decoded in the wrong place shows.

#include <cstdint>
#include <string>
#include <vector>

namespace png_writer {

struct PngKind {
    const char* what;
    int colourType;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    int depth;       // 1, 2, 4, 8 or 16 bits a sample, as the colour type allows
    bool interlaced;
    bool transparency;  // a tRNS chunk: a palette's alphas, or a colour key
};

// A chunk written after the header (and palette) and before the data.
struct ExtraChunk {
    std::string type;  // four letters
    std::vector<std::uint8_t> data;
};

std::vector<std::uint8_t> WritePng(const PngKind& kind, std::uint32_t width, std::uint32_t height,
                                   const std::vector<ExtraChunk>& extra = {});

}  // namespace png_writer

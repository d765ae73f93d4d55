#pragma once
// TGA files of every layout the reader takes, for the picture tests and the
// fuzzers' seeds: colour-mapped, true-colour and grey pictures, plain or
// run-length encoded, stored from any corner, with a colour map of any
// entry size and first index (also one a true-colour picture carries
// unused), and a TGA 2.0 footer whose extension area states what the
// attribute bits hold.

#include <cstdint>
#include <optional>
#include <vector>

namespace tga_writer {

struct TgaFile {
    std::uint8_t imageType = 2;  // 1 colour-mapped, 2 true colour, 3 grey
    bool rle = false;
    std::uint8_t pixelBits = 24;
    std::uint8_t attributeBits = 0;  // the descriptor's count of alpha bits
    bool rightToLeft = false, topDown = false;
    // A colour map (0xAARRGGBB entries) of mapEntryBits a entry, its first
    // entry standing for index mapFirst; none when empty.
    std::vector<std::uint32_t> map;
    std::uint16_t mapFirst = 0;
    std::uint8_t mapEntryBits = 24;
    std::uint8_t idLength = 0;  // bytes of an image id before the map
    // With a value, a TGA 2.0 extension area and footer stating this
    // attributes type (0 no alpha ... 3 alpha).
    std::optional<std::uint8_t> attributesType;
};

// A width x height picture of `values` in display order, (0, 0) the
// top-left pixel: a colour-mapped picture's indices, else 0xAARRGGBB (grey
// takes the blue byte as its level). 15- and 16-bit samples keep the top 5
// bits of each channel and alpha's top bit.
std::vector<std::uint8_t> WriteTga(const TgaFile& file, std::uint16_t width, std::uint16_t height,
                                   const std::vector<std::uint32_t>& values);

}  // namespace tga_writer

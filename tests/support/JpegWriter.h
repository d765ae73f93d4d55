#pragma once
// JPEG pictures made with libjpeg-turbo's compressor for the picture tests
// and the fuzzers' seeds: baseline, progressive and arithmetic-coded YCbCr,
// grey, and CMYK or YCCK with Adobe's marker (inks stored inverted, as
// Photoshop writes them).

#include <cstdint>
#include <functional>
#include <vector>

namespace jpeg_writer {

enum class JpegKind { Baseline, Progressive, Arithmetic, Grey, AdobeCmyk, AdobeYcck };

// 0xRRGGBB of the pixel at (x, y).
using Colours = std::function<std::uint32_t(std::uint32_t x, std::uint32_t y)>;

// The CMYK kinds store each colour as its inks: K = 255 - the largest of R,
// G and B, and C, M, Y the rest, so that a decoder's RGB is the colour given.
std::vector<std::uint8_t> WriteJpeg(JpegKind kind, std::uint32_t width, std::uint32_t height, const Colours& colours,
                                    int quality = 95);

// The JPEG with its frame header stating another size, and for
// `progressive` a progressive file's frame marker, its data unchanged: what
// a header alone says of a picture that nothing need encode.
std::vector<std::uint8_t> StatingSize(std::vector<std::uint8_t> jpeg, std::uint16_t width, std::uint16_t height,
                                      bool progressive = false);

}  // namespace jpeg_writer

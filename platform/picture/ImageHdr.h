#pragma once
// Radiance HDR pictures ("#?RADIANCE" or "#?RGBE") through our own reader:
// 32-bit RGBE pixels stored flat, with the old run-length runs (a pixel of
// 1, 1, 1 repeating the one before it) or as the newer run-length rows
// (2, 2 and the row's length, then each of the four components in runs).
// Every orientation the resolution line may state ("-Y H +X W", the
// usual one, and the other seven) is placed as it says. Colours are mapped
// to 8 bits as stb_image maps them (gamma 2.2, 1.0 and above white); the
// result is X8R8G8B8. XYZE pictures are refused.
//
// A file is untrusted input: the size limits and the bytes each scanline
// needs at the least are checked from the header before anything is
// allocated; a run that would pass the end of its row, a run of no pixels
// and pixels that end before the picture does refuse it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/picture/Image.h"

namespace gfx {

// The width and height the header states, limits not applied; nothing when
// the bytes hold no HDR header we read.
std::optional<PictureSize> ReadHdrSize(std::span<const std::uint8_t> bytes);

// The size of a picture DecodeHdr would decode, from every check it makes
// before decoding; nothing, with its reason in error, for one it would
// refuse so.
std::optional<PictureSize> ReadHdrInfo(std::span<const std::uint8_t> bytes, std::string& error);

// Nothing, with the reason in error, when the bytes are no HDR picture we
// read, are damaged, or the picture is larger than kMaxImageDimension on a
// side.
std::optional<Image> DecodeHdr(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace gfx

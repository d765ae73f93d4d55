#pragma once
// PNM pictures (PBM, PGM and PPM) through our own reader: P1 to P6, samples
// written as decimal text (P1, P2, P3) or stored as bytes (P4, P5, P6), with
// comments ("#" to the end of the line) wherever the header allows space.
// Maximum values from 1 to 65535: samples above 255 are stored as two bytes,
// most significant first, and every sample is scaled to 0..255 with rounding
// (value * 255 / maximum); a sample above the maximum reads as the maximum.
// A bitmap's 1 is black. The result is X8R8G8B8; only the file's first
// picture is read.
//
// A file is untrusted input: the size limits are checked from the header,
// and the bytes the samples need at the least are checked to be in the file,
// before anything is allocated; samples that end before the picture does
// refuse it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/picture/Image.h"

namespace gfx {

// True when the bytes start as a PNM picture does ("P1" to "P6" and space).
bool LooksLikePnm(std::span<const std::uint8_t> bytes);

// The width and height the header states, limits not applied; nothing when
// the bytes hold no PNM header we read.
std::optional<PictureSize> ReadPnmSize(std::span<const std::uint8_t> bytes);

// The size of a picture DecodePnm would decode, from every check it makes
// before decoding; nothing, with its reason in error, for one it would
// refuse so.
std::optional<PictureSize> ReadPnmInfo(std::span<const std::uint8_t> bytes, std::string& error);

// Nothing, with the reason in error, when the bytes are no PNM we read, are
// damaged, or the picture is larger than kMaxImageDimension on a side.
std::optional<Image> DecodePnm(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace gfx

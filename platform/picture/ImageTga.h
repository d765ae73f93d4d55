#pragma once
// TGA pictures through our own reader: colour-mapped (8- or 16-bit indices
// into a map of 15-, 16-, 24- or 32-bit entries that may start at any first
// index), true colour of 15, 16, 24 and 32 bits, grey of 8 bits and grey
// with 8 bits of alpha, each stored plain or run-length encoded; rows stored
// from any corner (bits 4 and 5 of the image descriptor). A true-colour
// picture that carries a colour map it does not use has the map skipped.
//
// What the result holds where the format leaves a choice:
// - the attribute bits (the top bit of a 16-bit pixel or entry, the fourth
//   byte of a 32-bit one, the second byte of grey with alpha) are alpha when
//   the descriptor counts attribute bits and the extension area, when the
//   file has one, does not say they are to be ignored; the picture is then
//   A8R8G8B8, otherwise X8R8G8B8;
// - an index outside the colour map reads opaque black;
// - 5-bit channels are scaled to 8 bits (c * 255 / 31, rounded).
//
// A file is untrusted input: the size limits are checked from the header
// before anything is allocated, plain pixel data must be in the file whole,
// RLE data must hold at least the packets that could cover the picture, and
// RLE data that ends before the picture does is refused.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/picture/Image.h"

namespace gfx {

// True when the bytes start as a TGA does. TGA has no signature: its first
// three bytes are an ID length (any), a colour-map type (0 or 1) and an image
// type of those the format defines; a file that fails this is no TGA.
bool LooksLikeTga(std::span<const std::uint8_t> bytes);

struct TgaHeaderInfo {
    PictureSize size;
    bool alpha = false;  // decoded as A8R8G8B8
};

// The size and alpha the header (and footer) state, limits not applied;
// nothing when the bytes hold no TGA header we read.
std::optional<TgaHeaderInfo> ReadTgaHeader(std::span<const std::uint8_t> bytes);

// The size and alpha of a picture DecodeTga would decode, from every check
// it makes before decoding; nothing, with its reason in error, for one it
// would refuse so.
std::optional<TgaHeaderInfo> ReadTgaInfo(std::span<const std::uint8_t> bytes, std::string& error);

// Nothing, with the reason in error, when the bytes are no TGA we read, are
// damaged, or the picture is larger than kMaxImageDimension on a side.
std::optional<Image> DecodeTga(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace gfx

#pragma once
// BMP pictures through our own reader: the OS/2 core header (12 bytes, 3-byte
// palette entries), the OS/2 2.x headers (16 and 64 bytes) and the Windows
// headers of 40, 52, 56, 108 and 124 bytes; rows stored bottom-up or top-down
// (negative height); 1, 2, 4, 8, 16, 24 and 32 bits a pixel; RLE8 and RLE4;
// bit-field masks for 16 and 32 bits. The pixel data starts where the file
// header's offset says: after a gap, or where it cuts the palette short
// (the entries past it are not stored); an offset into the headers or past
// the file is refused.
//
// What the result holds where the format leaves a choice:
// - an index past the palette the file stores reads opaque black;
// - 24-bit, palette and 16-bit pictures without an alpha mask are X8R8G8B8;
// - 32-bit pictures without masks are A8R8G8B8 whose fourth byte is alpha,
//   unless every fourth byte is 0: those are opaque (a writer that leaves
//   the byte unused leaves it 0; pictures shown so far rely on the rule);
// - bit-field pictures with an alpha mask are A8R8G8B8 with that alpha;
// - pixels that an RLE picture skips (delta, early end of line or bitmap,
//   data that ends before the bitmap does) are transparent black, and the
//   picture is A8R8G8B8 then (X8R8G8B8 when it writes every pixel); runs
//   past the end of a row are cut there.
//
// A file is untrusted input: every field is read within the bytes there are,
// the size limits are checked from the header before anything is allocated,
// and an uncompressed picture whose rows are not all in the file is refused.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/picture/Image.h"

namespace gfx {

// The width and height the header states (a top-down picture's height as a
// positive number), limits not applied; nothing when the bytes hold no BMP
// header we read.
std::optional<PictureSize> ReadBmpSize(std::span<const std::uint8_t> bytes);

// The size and format DecodeBmp gives, from the headers without making the
// picture (an RLE stream's runs are walked to learn whether it leaves pixels
// out). Nothing, with DecodeBmp's reason in error, for every file DecodeBmp
// refuses but for want of memory.
struct BmpInfo {
    std::uint32_t width = 0, height = 0;
    Format format = Format::Unknown;
};
std::optional<BmpInfo> ReadBmpInfo(std::span<const std::uint8_t> bytes, std::string& error);

// Nothing, with the reason in error, when the bytes are no BMP we read, are
// damaged, or the picture is larger than kMaxImageDimension on a side.
std::optional<Image> DecodeBmp(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace gfx

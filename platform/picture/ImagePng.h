#pragma once
// PNG pictures through libpng, decoded straight into the rows of an
// A8R8G8B8 or X8R8G8B8 image (no intermediate RGBA copy). The result is the
// one the other picture decoders give: palettes and low bit depths expanded,
// 16-bit samples cut to their high byte, grey spread to R, G and B; a picture
// with an alpha channel or transparency (a palette's, or a colour key, which
// makes its colour transparent) is A8R8G8B8, any other X8R8G8B8. Checksums are not enforced, as the other
// decoders do not: a picture that decodes is shown.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/picture/Image.h"
#include "platform/picture/ImageCodec.h"

namespace gfx {

// The size the header (IHDR) states; nothing when it is not there.
std::optional<PictureSize> ReadPngSize(std::span<const std::uint8_t> bytes);

// Nothing, with the reason in error, when the bytes are no PNG we read or the
// picture is larger than kMaxImageDimension on a side.
std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes, std::string& error);

// The size and format DecodePng gives, from the chunks before the picture
// data alone; nothing, with DecodePng's reason in error, when they cannot be
// read or state a picture DecodePng refuses.
std::optional<ImageInfo> ReadPngInfo(std::span<const std::uint8_t> bytes, std::string& error);

// Writes width x height 0xXXRRGGBB pixels, row by row, to an opaque RGB PNG
// file; false, with the reason in error, when the file cannot be written.
bool WritePngFile(const std::string& path, std::uint32_t width, std::uint32_t height,
                  std::span<const std::uint32_t> pixels, std::string& error);

}  // namespace gfx

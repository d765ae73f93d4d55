#pragma once
// GIF pictures as a still picture shows them: the first frame, decoded by
// giflib and drawn here onto a canvas of the picture's size. The canvas
// starts as the background colour when the global table's background index
// is above 0, else transparent; the frame draws its pixels that are not
// transparent (its graphic control block's transparency index) inside its
// rectangle cut to the canvas, from its local colour table or the global
// one (an index past the table reads black); interlaced rows are put in
// their place. An animation's later frames reach the player as pictures of
// their own (a document stores each frame's bytes), so none is composed
// here.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/picture/Image.h"

namespace gfx {

struct GifLayout {
    std::uint32_t width = 0, height = 0, frameCount = 0;
};

// Walks the blocks of a GIF file; nothing when it is no GIF or its blocks
// leave the file before the first frame.
std::optional<GifLayout> ScanGif(std::span<const std::uint8_t> bytes);

// The first frame; nothing, with the reason in error, when the file holds
// none that can be read whole, or the picture is larger than
// kMaxImageDimension on a side.
std::optional<Image> DecodeGifFirstFrame(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace gfx

#pragma once
// The frames of an animated GIF, decoded by giflib and composed here onto
// the full picture as the file's disposal rules say, with their delays. The
// canvas starts as the background colour when the global table's background
// index is above 0, else transparent; each frame draws its pixels that are
// not transparent (its graphic control block's transparency index) inside
// its rectangle cut to the canvas, from its local colour table or the global
// one (an index past the table reads black); interlaced rows are put in
// their place. After the frame is shown, disposal 2 clears its rectangle to
// transparent and 3 puts back what was there before it; 0 and 1 leave it.
// The file's structure is walked first to count the frames, so that a small
// file cannot make us allocate more than kMaxGifFrameBytes of frames.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/picture/Image.h"

namespace gfx {

inline constexpr std::size_t kMaxGifFrameBytes = 256u << 20;

struct GifFrame {
    Image image;                  // A8R8G8B8, the picture's full size
    std::uint32_t delayMs = 0;    // as stored (hundredths of a second) x 10
};

struct GifLayout {
    std::uint32_t width = 0, height = 0, frameCount = 0;
};

// Walks the blocks of a GIF file; nothing when it is no GIF or its blocks
// leave the file before the first frame.
std::optional<GifLayout> ScanGif(std::span<const std::uint8_t> bytes);

// Every frame; nothing, with the reason in error, when not even the first
// frame can be read. A file that breaks off later keeps the frames before.
std::optional<std::vector<GifFrame>> DecodeGifFrames(std::span<const std::uint8_t> bytes, std::string& error);

// The first frame alone, as the picture decoder shows a GIF.
std::optional<Image> DecodeGifFirstFrame(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace gfx

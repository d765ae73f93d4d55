#pragma once
// GIF89a pictures written by hand for the picture-loading tests and the
// fuzzers' seeds: a plain writer of 4-colour full-size frames, and one of
// every feature the decoder composes (frame rectangles, disposal,
// transparency, local colour tables, interlacing, the background index).

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace gfx::testing {

namespace gif_detail {

inline void Word(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

inline void Colours(std::vector<std::uint8_t>& out, const std::vector<std::uint32_t>& rgb) {
    for (std::uint32_t colour : rgb)
        out.insert(out.end(), {std::uint8_t(colour >> 16), std::uint8_t(colour >> 8), std::uint8_t(colour)});
}

// The flags' size field of a colour table: 2^(field + 1) entries hold count.
inline std::uint8_t TableSizeField(std::size_t count) {
    std::uint8_t field = 0;
    while ((std::size_t{2} << field) < count && field < 7) ++field;
    return field;
}

// Pads a table to the 2^(field + 1) entries its size field states.
inline std::vector<std::uint32_t> PaddedTable(std::vector<std::uint32_t> rgb) {
    rgb.resize(std::size_t{2} << TableSizeField(rgb.size()), 0);
    return rgb;
}

// The frame's LZW data as sub-blocks, with its minimum code size first. A
// clear code goes before every pixel, so the table never grows and every
// code keeps minCodeSize + 1 bits: the writer stays trivial.
inline void UncompressedLzw(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& indices,
                            std::uint8_t minCodeSize) {
    out.push_back(minCodeSize);
    const std::uint32_t clear = 1u << minCodeSize, end = clear + 1, width = minCodeSize + 1u;
    std::vector<std::uint8_t> data;
    std::uint32_t bits = 0, count = 0;
    auto code = [&](std::uint32_t c) {
        bits |= c << count;
        count += width;
        while (count >= 8) {
            data.push_back(std::uint8_t(bits));
            bits >>= 8;
            count -= 8;
        }
    };
    for (std::uint8_t index : indices) {
        code(clear);
        code(index);
    }
    code(end);
    if (count > 0) data.push_back(std::uint8_t(bits));
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        out.push_back(std::uint8_t(n));
        out.insert(out.end(), data.begin() + long(at), data.begin() + long(at + n));
    }
    out.push_back(0);
}

// Rows of an interlaced frame in the order the file stores them: every 8th
// from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
inline std::vector<std::uint8_t> InterlacedOrder(const std::vector<std::uint8_t>& indices, std::uint16_t width,
                                                 std::uint16_t height) {
    std::vector<std::uint8_t> stored;
    const std::uint16_t passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto& pass : passes)
        for (std::uint32_t y = pass[0]; y < height; y += pass[1])
            stored.insert(stored.end(), indices.begin() + long(y * width), indices.begin() + long((y + 1) * width));
    return stored;
}

}  // namespace gif_detail

struct GifFrameSpec {
    std::vector<std::uint8_t> indices;  // one palette index per pixel
    std::uint16_t delayCentiseconds;
};

// A GIF89a of full-size 4-colour frames, each kept in place (disposal 1).
inline std::vector<std::uint8_t> WriteGif(std::uint16_t width, std::uint16_t height, const std::uint32_t palette[4],
                                          const std::vector<GifFrameSpec>& frames) {
    std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    gif_detail::Word(out, width);
    gif_detail::Word(out, height);
    out.insert(out.end(), {0x81, 0, 0});  // global table of 4 colours
    gif_detail::Colours(out, {palette, palette + 4});
    for (const GifFrameSpec& frame : frames) {
        out.insert(out.end(), {0x21, 0xF9, 4, 0x04});  // graphic control: keep the frame
        gif_detail::Word(out, frame.delayCentiseconds);
        out.insert(out.end(), {0, 0});
        out.push_back(0x2C);
        gif_detail::Word(out, 0);
        gif_detail::Word(out, 0);
        gif_detail::Word(out, width);
        gif_detail::Word(out, height);
        out.push_back(0);  // no local table, not interlaced
        gif_detail::UncompressedLzw(out, frame.indices, 2);
    }
    out.push_back(0x3B);
    return out;
}

// One frame of an animation: its rectangle (which may reach past the
// canvas), its pixels in display order, and its graphic control block.
struct GifAnimationFrame {
    std::uint16_t left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> indices;
    std::uint8_t disposal = 1;
    int transparentIndex = -1;  // none
    std::uint16_t delayCentiseconds = 0;
    std::vector<std::uint32_t> localTable;  // 0xRRGGBB; none when empty
    bool interlaced = false;
};

struct GifAnimation {
    std::uint16_t width = 0, height = 0;
    std::vector<std::uint32_t> globalTable;  // 0xRRGGBB; none when empty
    std::uint8_t backgroundIndex = 0;
    std::vector<GifAnimationFrame> frames;
};

inline GifAnimationFrame GifFrameAt(std::uint16_t left, std::uint16_t top, std::uint16_t width, std::uint16_t height,
                                    std::vector<std::uint8_t> indices, std::uint8_t disposal = 1) {
    GifAnimationFrame frame;
    frame.left = left;
    frame.top = top;
    frame.width = width;
    frame.height = height;
    frame.indices = std::move(indices);
    frame.disposal = disposal;
    return frame;
}

// A 3x1 canvas: frame 1 paints it with index 1 and stays; frame 2 paints
// the middle pixel with index 2 and the disposal given; frame 3 paints the
// right pixel with index 3. What frame 3 shows in the middle is what frame
// 2's disposal left.
inline GifAnimation DisposalAnimation(std::uint8_t secondDisposal, std::vector<std::uint32_t> globalTable) {
    GifAnimation animation{3, 1, std::move(globalTable), 0, {}};
    animation.frames.push_back(GifFrameAt(0, 0, 3, 1, {1, 1, 1}));
    animation.frames.push_back(GifFrameAt(1, 0, 1, 1, {2}, secondDisposal));
    animation.frames.push_back(GifFrameAt(2, 0, 1, 1, {3}));
    return animation;
}

inline std::vector<std::uint8_t> WriteGif(const GifAnimation& animation) {
    using namespace gif_detail;
    std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    Word(out, animation.width);
    Word(out, animation.height);
    const bool global = !animation.globalTable.empty();
    out.push_back(global ? std::uint8_t(0x80 | TableSizeField(animation.globalTable.size())) : 0);
    out.insert(out.end(), {animation.backgroundIndex, 0});
    if (global) Colours(out, PaddedTable(animation.globalTable));
    for (const GifAnimationFrame& frame : animation.frames) {
        const bool transparent = frame.transparentIndex >= 0;
        out.insert(out.end(), {0x21, 0xF9, 4, std::uint8_t(frame.disposal << 2 | (transparent ? 1 : 0))});
        Word(out, frame.delayCentiseconds);
        out.insert(out.end(), {std::uint8_t(transparent ? frame.transparentIndex : 0), 0});
        out.push_back(0x2C);
        Word(out, frame.left);
        Word(out, frame.top);
        Word(out, frame.width);
        Word(out, frame.height);
        const bool local = !frame.localTable.empty();
        out.push_back(std::uint8_t((local ? 0x80 | TableSizeField(frame.localTable.size()) : 0) |
                                   (frame.interlaced ? 0x40 : 0)));
        if (local) Colours(out, PaddedTable(frame.localTable));
        UncompressedLzw(out, frame.interlaced ? InterlacedOrder(frame.indices, frame.width, frame.height) : frame.indices,
                        8);
    }
    out.push_back(0x3B);
    return out;
}

// The GIF with its logical screen stating another size, its frames unchanged.
inline std::vector<std::uint8_t> StatingScreen(std::vector<std::uint8_t> gif, std::uint16_t width, std::uint16_t height) {
    gif[6] = std::uint8_t(width);
    gif[7] = std::uint8_t(width >> 8);
    gif[8] = std::uint8_t(height);
    gif[9] = std::uint8_t(height >> 8);
    return gif;
}

}  // namespace gfx::testing

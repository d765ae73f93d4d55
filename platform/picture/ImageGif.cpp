#include "platform/picture/ImageGif.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>

#include "platform/picture/DecodeStop.h"
#include "platform/picture/ImageCodec.h"

namespace gfx {
namespace {

constexpr std::uint8_t kExtension = 0x21, kImage = 0x2C, kTrailer = 0x3B;

class GifCursor {
public:
    explicit GifCursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool Skip(std::size_t count) {
        if (count > bytes_.size() - at_) return false;
        at_ += count;
        return true;
    }
    std::optional<std::uint8_t> Byte() {
        if (at_ >= bytes_.size()) return std::nullopt;
        return bytes_[at_++];
    }
    std::optional<std::uint16_t> Word() {
        if (bytes_.size() - at_ < 2) return std::nullopt;
        const auto value = static_cast<std::uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
        at_ += 2;
        return value;
    }
    // Data sub-blocks: a size byte and that many bytes, until a size of 0.
    bool SkipSubBlocks() {
        for (;;) {
            const auto size = Byte();
            if (!size) return false;
            if (*size == 0) return true;
            if (!Skip(*size)) return false;
        }
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

std::size_t ColourTableBytes(std::uint8_t flags) { return (flags & 0x80) ? 3u * (2u << (flags & 7)) : 0; }

bool SkipImage(GifCursor& cursor) {
    if (!cursor.Skip(8)) return false;  // left, top, width, height
    const auto flags = cursor.Byte();
    return flags && cursor.Skip(ColourTableBytes(*flags)) && cursor.Skip(1) && cursor.SkipSubBlocks();
}

// giflib reads the file through this: bytes from memory, never past their end.
struct GifSource {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* into, int count) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    const std::size_t wanted = count > 0 ? static_cast<std::size_t>(count) : 0;
    const std::size_t given = std::min(wanted, source->bytes.size() - source->at);
    if (given > 0) std::memcpy(into, source->bytes.data() + source->at, given);
    source->at += given;
    return static_cast<int>(given);
}

struct GifClose {
    void operator()(GifFileType* gif) const {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifClose>;

std::string DamagedGif(int code) {
    const char* reason = GifErrorString(code);
    return std::string("damaged GIF picture: ") + (reason ? reason : "unreadable data");
}

constexpr std::uint32_t kTransparent = 0;

// Stores 0xAARRGGBB as the bytes B, G, R, A of an A8R8G8B8 pixel.
void StorePixel(std::uint8_t* at, std::uint32_t argb) {
    at[0] = std::uint8_t(argb);
    at[1] = std::uint8_t(argb >> 8);
    at[2] = std::uint8_t(argb >> 16);
    at[3] = std::uint8_t(argb >> 24);
}

// A colour table as 0xAARRGGBB pixels with an entry for every index a frame
// can hold: indices past the file's table read black.
using Palette = std::array<std::uint32_t, 256>;

Palette PaletteOf(const ColorMapObject* map) {
    Palette palette;
    palette.fill(kOpaqueBlack);
    if (!map || !map->Colors) return palette;
    const int count = std::clamp(map->ColorCount, 0, 256);
    for (int i = 0; i < count; ++i) {
        const GifColorType& c = map->Colors[i];
        palette[std::size_t(i)] = kOpaqueBlack | std::uint32_t(c.Red) << 16 | std::uint32_t(c.Green) << 8 | c.Blue;
    }
    return palette;
}

// What the canvas shows before the first frame: the global table's
// background colour when its index is above 0, else transparent (pixels
// the first frame does not cover keep it).
std::uint32_t BackgroundOf(const GifFileType& gif) {
    const ColorMapObject* map = gif.SColorMap;
    if (!map || gif.SBackGroundColor <= 0 || gif.SBackGroundColor >= map->ColorCount) return kTransparent;
    return PaletteOf(map)[std::size_t(gif.SBackGroundColor)];
}

// What the graphic control block says of the next frame that a still
// picture uses: its transparent index.
struct FrameControl {
    int transparentIndex = NO_TRANSPARENT_COLOR;
};

bool ReadExtension(GifFileType& gif, FrameControl& control) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(&gif, &code, &block) == GIF_ERROR) return false;
    GraphicsControlBlock gcb;
    if (code == GRAPHICS_EXT_FUNC_CODE && block && DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK)
        control.transparentIndex = gcb.TransparentColor;
    while (block)
        if (DGifGetExtensionNext(&gif, &block) == GIF_ERROR) return false;
    return true;
}

// The part of the frame's rectangle that lies on the canvas (a rectangle
// reaching past the canvas is cut to it).
struct Clip {
    std::uint32_t left = 0, top = 0, right = 0, bottom = 0;
};

Clip ClipOf(const GifImageDesc& frame, const Image& canvas) {
    const auto end = [](int start, int size, std::uint32_t limit) {
        return static_cast<std::uint32_t>(std::min<std::int64_t>(std::int64_t{start} + size, limit));
    };
    Clip clip;
    clip.left = std::min(static_cast<std::uint32_t>(std::max(frame.Left, 0)), canvas.Width());
    clip.top = std::min(static_cast<std::uint32_t>(std::max(frame.Top, 0)), canvas.Height());
    clip.right = std::max(clip.left, end(frame.Left, frame.Width, canvas.Width()));
    clip.bottom = std::max(clip.top, end(frame.Top, frame.Height, canvas.Height()));
    return clip;
}

// The canvas row of the index-th row an interlaced frame stores: its rows
// come in four passes, every 8th from row 0, every 8th from 4, every 4th
// from 2, every 2nd from 1.
std::uint32_t InterlacedRow(std::uint32_t index, std::uint32_t height) {
    struct Pass {
        std::uint32_t start, step;
    };
    static constexpr Pass kPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const Pass& pass : kPasses) {
        const std::uint32_t rows = pass.start < height ? (height - pass.start + pass.step - 1) / pass.step : 0;
        if (index < rows) return pass.start + index * pass.step;
        index -= rows;
    }
    return height;
}

// Reads past the coded data of a frame without pixels.
bool SkipFrameData(GifFileType& gif) {
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(&gif, &codeSize, &block) == GIF_ERROR) return false;
    while (block)
        if (DGifGetCodeNext(&gif, &block) == GIF_ERROR) return false;
    return true;
}

// Decodes the current frame's rows and draws the pixels that are on the
// canvas and not transparent.
bool DrawFrame(GifFileType& gif, const FrameControl& control, Image& canvas) {
    const GifImageDesc& frame = gif.Image;
    if (frame.Width <= 0 || frame.Height <= 0) return SkipFrameData(gif);
    const Palette palette = PaletteOf(frame.ColorMap ? frame.ColorMap : gif.SColorMap);
    const Clip clip = ClipOf(frame, canvas);
    const auto height = static_cast<std::uint32_t>(frame.Height);
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    for (std::uint32_t index = 0; index < height; ++index) {
        if (DecodeStopped() || DGifGetLine(&gif, line.data(), frame.Width) == GIF_ERROR) return false;
        const std::uint32_t y = static_cast<std::uint32_t>(frame.Top) + (frame.Interlace ? InterlacedRow(index, height) : index);
        if (y < clip.top || y >= clip.bottom) continue;
        std::uint8_t* row = canvas.Row(y);
        for (std::uint32_t x = clip.left; x < clip.right; ++x) {
            const GifPixelType colour = line[x - static_cast<std::uint32_t>(frame.Left)];
            if (colour != control.transparentIndex) StorePixel(row + std::size_t{x} * 4, palette[colour]);
        }
    }
    return true;
}

// The logical screen, filled with the background colour.
std::optional<Image> BackgroundCanvas(const GifFileType& gif) {
    Image canvas = Image::ForOverwrite(static_cast<std::uint32_t>(gif.SWidth), static_cast<std::uint32_t>(gif.SHeight),
                                       Format::A8R8G8B8);
    if (canvas.Empty()) return std::nullopt;
    const std::uint32_t background = BackgroundOf(gif);
    for (std::uint32_t y = 0; y < canvas.Height(); ++y)
        for (std::uint32_t x = 0; x < canvas.Width(); ++x) StorePixel(canvas.Row(y) + std::size_t{x} * 4, background);
    return canvas;
}

// The first frame drawn on a canvas of the picture's size: the background
// colour (or transparent) where the frame does not draw. Nothing after the
// first frame is read: its disposal only matters to the frames after it.
std::optional<Image> DecodeFirstFrame(std::span<const std::uint8_t> bytes, std::string& error) {
    GifSource source{bytes};
    int openError = 0;
    const GifHandle gif(DGifOpen(&source, &ReadFromMemory, &openError));
    if (!gif) {
        error = DamagedGif(openError);
        return std::nullopt;
    }
    if (gif->SWidth <= 0 || gif->SHeight <= 0 || gif->SWidth > int(kMaxImageDimension) ||
        gif->SHeight > int(kMaxImageDimension)) {
        error = "GIF picture too large";
        return std::nullopt;
    }
    // The canvas, of the logical screen's size, is made only once the first
    // frame's descriptor has been read: a file that states a large screen
    // but holds no frame is refused without allocating it.
    FrameControl control;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    while (DGifGetRecordType(gif.get(), &record) == GIF_OK && record != TERMINATE_RECORD_TYPE) {
        if (record == EXTENSION_RECORD_TYPE) {
            if (!ReadExtension(*gif, control)) break;
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif.get()) == GIF_ERROR) break;
        std::optional<Image> canvas = BackgroundCanvas(*gif);
        if (!canvas) {
            error = "out of memory";
            return std::nullopt;
        }
        if (!DrawFrame(*gif, control, *canvas)) break;
        return canvas;
    }
    error = DamagedGif(gif->Error);
    return std::nullopt;
}

}  // namespace

std::optional<GifLayout> ScanGif(std::span<const std::uint8_t> bytes) {
    if (DetectImageFileFormat(bytes) != ImageFileFormat::Gif) return std::nullopt;
    GifCursor cursor(bytes);
    cursor.Skip(6);
    const auto width = cursor.Word(), height = cursor.Word();
    const auto flags = cursor.Byte();
    if (!width || !height || !flags || !cursor.Skip(2) || !cursor.Skip(ColourTableBytes(*flags))) return std::nullopt;

    GifLayout layout{*width, *height, 0};
    // A file cut short after some frames still shows those frames.
    for (auto block = cursor.Byte(); block && *block != kTrailer; block = cursor.Byte()) {
        const bool whole = *block == kImage       ? SkipImage(cursor)
                           : *block == kExtension ? cursor.Skip(1) && cursor.SkipSubBlocks()
                                                  : false;
        if (*block == kImage) ++layout.frameCount;
        if (!whole) break;
    }
    if (layout.frameCount == 0) return std::nullopt;
    return layout;
}

std::optional<Image> DecodeGifFirstFrame(std::span<const std::uint8_t> bytes, std::string& error) {
    return DecodeFirstFrame(bytes, error);
}

}  // namespace gfx

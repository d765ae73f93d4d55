#include "platform/picture/ImagePng.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <png.h>

#include "platform/picture/DecodeStop.h"

namespace gfx {
namespace {

// libpng reports errors by longjmp to the setjmp of the reading function, so
// the functions between setjmp and libpng hold no object with a destructor;
// what must be freed lives in PngReader, outside them.
struct PngSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngSource source{};
    char message[128] = "damaged picture";

    ~PngReader() { png_destroy_read_struct(&png, &info, nullptr); }
};

void ReadBytes(png_structp png, png_bytep out, std::size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->position) png_error(png, "the picture ends early");
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
}

void OnError(png_structp png, png_const_charp message) {
    auto* reader = static_cast<PngReader*>(png_get_error_ptr(png));
    std::snprintf(reader->message, sizeof reader->message, "damaged picture: %s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// The largest block libpng may allocate. Its largest needs are a row of the
// widest picture (8192 pixels of four 16-bit samples) and a colour profile or
// text inflated from a compressed chunk: a block past this is refused, so a
// small compressed chunk cannot inflate to gigabytes.
constexpr png_alloc_size_t kMaxAllocationBytes = 8u << 20;

png_voidp Allocate(png_structp, png_alloc_size_t size) { return size > kMaxAllocationBytes ? nullptr : std::malloc(size); }

void Free(png_structp, png_voidp block) { std::free(block); }

std::uint32_t BigEndian32(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

// libpng reads every chunk before the picture data whole, into a block of
// the length the chunk states, allocated before the chunk is read: a few
// bytes that state a length near 2 GB would allocate it. Such a chunk cannot
// be read from these bytes anyway, so it is refused here, with its name.
// The picture data itself is read in small pieces whatever its length.
bool ChunksBeforeDataFit(std::span<const std::uint8_t> bytes, std::string& error) {
    constexpr std::size_t kSignatureBytes = 8, kChunkHeaderBytes = 8;
    for (std::size_t at = kSignatureBytes; at + kChunkHeaderBytes <= bytes.size();) {
        const std::uint32_t length = BigEndian32(&bytes[at]);
        const std::string type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        if (type == "IDAT") return true;
        if (length > bytes.size() - at - kChunkHeaderBytes) {
            error = "damaged picture: its " + type + " chunk runs past the end of the picture";
            return false;
        }
        at += kChunkHeaderBytes + length + 4;  // and the checksum
    }
    return true;
}

struct PngShape {
    std::uint32_t width = 0, height = 0;
    bool alpha = false;
    int passes = 1;  // 7 for an interlaced picture, whose rows are read once a pass
};

// Reads the header and sets the transforms that give 8-bit B, G, R, A.
bool ReadPngHeader(PngReader& reader, PngShape& shape) {
    if (setjmp(png_jmpbuf(reader.png))) return false;
    png_set_read_fn(reader.png, &reader.source, &ReadBytes);
    png_set_user_limits(reader.png, kMaxImageDimension, kMaxImageDimension);
    png_set_crc_action(reader.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(reader.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_read_info(reader.png, reader.info);
    const int colour = png_get_color_type(reader.png, reader.info);
    shape.width = png_get_image_width(reader.png, reader.info);
    shape.height = png_get_image_height(reader.png, reader.info);
    // Grey or RGB with a transparent colour key keep their channel count.
    // Transparency (a palette's or a colour key's) becomes the alpha channel.
    shape.alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(reader.png, reader.info, PNG_INFO_tRNS) != 0;
    png_set_expand(reader.png);
    png_set_strip_16(reader.png);
    png_set_gray_to_rgb(reader.png);
    png_set_bgr(reader.png);
    png_set_filler(reader.png, 0xFF, PNG_FILLER_AFTER);
    shape.passes = png_set_interlace_handling(reader.png);
    png_read_update_info(reader.png, reader.info);
    return png_get_rowbytes(reader.png, reader.info) == std::size_t(shape.width) * 4;
}

// Reads every pass of every row, as png_read_image does, looking between
// bands of rows at whether the decode was told to stop: false then, with
// the reason in the reader's message.
bool ReadRowsUnlessStopped(PngReader& reader, const PngShape& shape, png_bytepp rows) {
    for (int pass = 0; pass < shape.passes; ++pass)
        for (std::uint32_t y = 0; y < shape.height; ++y) {
            if (DecodeStoppedAtRow(y)) {
                std::snprintf(reader.message, sizeof reader.message, "%s", kDecodeStoppedReason);
                return false;
            }
            png_read_row(reader.png, rows[y], nullptr);
        }
    return true;
}

bool ReadRows(PngReader& reader, const PngShape& shape, png_bytepp rows) {
    if (setjmp(png_jmpbuf(reader.png))) return false;
    return ReadRowsUnlessStopped(reader, shape, rows);
}

// A reader over `bytes` with its header read; false with the reason in error.
bool StartReading(std::span<const std::uint8_t> bytes, PngReader& reader, PngShape& shape, std::string& error) {
    if (!ChunksBeforeDataFit(bytes, error)) return false;
    reader.source = {bytes.data(), bytes.size(), 0};
    reader.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &reader, &OnError, &OnWarning, nullptr, &Allocate,
                                          &Free);
    if (reader.png) reader.info = png_create_info_struct(reader.png);
    if (!reader.png || !reader.info) {
        error = "out of memory";
        return false;
    }
    if (!ReadPngHeader(reader, shape)) {
        error = reader.message;
        return false;
    }
    return true;
}

// The writing side: as for reading, what must be freed lives outside the
// function that holds the setjmp.
struct PngWriter {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;
    char message[128] = "cannot write the picture";

    ~PngWriter() {
        png_destroy_write_struct(&png, &info);
        if (file) std::fclose(file);
    }
};

void OnWriteError(png_structp png, png_const_charp message) {
    auto* writer = static_cast<PngWriter*>(png_get_error_ptr(png));
    std::snprintf(writer->message, sizeof writer->message, "%s", message);
    png_longjmp(png, 1);
}

bool WriteRows(PngWriter& writer, std::uint32_t width, std::uint32_t height, png_bytepp rows) {
    if (setjmp(png_jmpbuf(writer.png))) return false;
    png_init_io(writer.png, writer.file);
    // A frame is written for looking at and comparing, often many of them:
    // the fastest deflate with the one-pixel difference filter is far
    // quicker than the smallest file and a little larger.
    png_set_compression_level(writer.png, 1);
    png_set_filter(writer.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(writer.png, writer.info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer.png, writer.info);
    // Pixels are 0xXXRRGGBB words: bytes B, G, R and a filler in memory.
    png_set_bgr(writer.png);
    png_set_filler(writer.png, 0, PNG_FILLER_AFTER);
    png_write_image(writer.png, rows);
    png_write_end(writer.png, nullptr);
    return true;
}

}  // namespace

std::optional<PictureSize> ReadPngSize(std::span<const std::uint8_t> bytes) {
    // Signature (8 bytes), the first chunk's length and type, then width and height.
    constexpr std::size_t kTypeAt = 12, kWidthAt = 16, kHeightAt = 20, kHeaderEnd = 24;
    if (bytes.size() < kHeaderEnd || std::memcmp(&bytes[kTypeAt], "IHDR", 4) != 0) return std::nullopt;
    const PictureSize size{BigEndian32(&bytes[kWidthAt]), BigEndian32(&bytes[kHeightAt])};
    if (size.width == 0 || size.height == 0) return std::nullopt;
    return size;
}

std::optional<ImageInfo> ReadPngInfo(std::span<const std::uint8_t> bytes, std::string& error) {
    PngReader reader;
    PngShape shape;
    if (!StartReading(bytes, reader, shape, error)) return std::nullopt;
    return ImageInfo{shape.width, shape.height, 1, 1, shape.alpha ? Format::A8R8G8B8 : Format::X8R8G8B8,
                     ImageFileFormat::Png};
}

std::optional<Image> DecodePng(std::span<const std::uint8_t> bytes, std::string& error) {
    PngReader reader;
    PngShape shape;
    if (!StartReading(bytes, reader, shape, error)) return std::nullopt;
    Image image = Image::ForOverwrite(shape.width, shape.height, shape.alpha ? Format::A8R8G8B8 : Format::X8R8G8B8);
    if (image.Empty()) {
        error = "picture size " + std::to_string(shape.width) + "x" + std::to_string(shape.height) + " is not supported";
        return std::nullopt;
    }
    std::vector<png_bytep> rows(shape.height);
    for (std::uint32_t y = 0; y < shape.height; ++y) rows[y] = image.Row(y);
    if (!ReadRows(reader, shape, rows.data())) {
        error = reader.message;
        return std::nullopt;
    }
    return image;
}

bool WritePngFile(const std::string& path, std::uint32_t width, std::uint32_t height,
                  std::span<const std::uint32_t> pixels, std::string& error) {
    if (width == 0 || height == 0 || pixels.size() != std::size_t(width) * height) {
        error = "no picture to write to " + path;
        return false;
    }
    PngWriter writer;
    writer.file = std::fopen(path.c_str(), "wb");
    writer.png = writer.file ? png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer, OnWriteError, OnWarning) : nullptr;
    writer.info = writer.png ? png_create_info_struct(writer.png) : nullptr;
    if (!writer.info) {
        error = "cannot write " + path;
        return false;
    }
    std::vector<png_bytep> rows(height);
    for (std::uint32_t y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(const_cast<std::uint32_t*>(&pixels[std::size_t(y) * width]));
    if (!WriteRows(writer, width, height, rows.data())) {
        error = "cannot write " + path + ": " + writer.message;
        return false;
    }
    // Closed here so that a failure to flush the last bytes is seen.
    const bool closed = std::fclose(writer.file) == 0;
    writer.file = nullptr;
    if (!closed) error = "cannot write " + path;
    return closed;
}

}  // namespace gfx

/*
 * Compresses a picture given by a colour callback into an in-memory JPEG with libjpeg, one
 * scanline at a time. The kind decides the component count, the input and stored colour spaces,
 * progression and arithmetic coding. Row lays out each pixel as the compressor was told to expect
 * it, turning colours into inverted inks for the CMYK kinds. Any libjpeg error ends the process
 * through Abort rather than returning. StatingSize patches the frame header of a finished file.
 */
#include "tests/support/JpegWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace jpeg_writer {
namespace {

bool IsCmyk(JpegKind kind) { return kind == JpegKind::AdobeCmyk || kind == JpegKind::AdobeYcck; }

// The inks of an RGB colour, stored inverted (255 is no ink): K leaves the
// largest channel's light, C, M and Y take each channel down from it, so
// that channel = stored C (M, Y) x stored K / 255.
void InvertedInks(std::uint32_t rgb, std::uint8_t* cmyk) {
    const std::uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    // For example, 0x804020 gives r 128, g 64, b 32 and light 128. The shares are 255, (16320 +
    // 64) / 128 = 128 and (8160 + 64) / 128 = 64, with K stored as 128. That gives back 128, about
    // 64 and about 32. Black (light 0) stores all zeros instead of dividing by zero.
    const std::uint32_t light = std::max({r, g, b});
    const auto share = [light](std::uint32_t channel) {
        return std::uint8_t(light == 0 ? 0u : (channel * 255 + light / 2) / light);
    };
    cmyk[0] = share(r);
    cmyk[1] = share(g);
    cmyk[2] = share(b);
    cmyk[3] = std::uint8_t(light);
}

void Row(JpegKind kind, std::uint32_t y, std::uint32_t width, const Colours& colours, std::vector<JSAMPLE>& row) {
    for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint32_t rgb = colours(x, y);
        if (kind == JpegKind::Grey) {
            // Grey takes only the low byte of the colour, so callers give equal channels.
            row[x] = JSAMPLE(rgb & 0xFF);
        } else if (IsCmyk(kind)) {
            InvertedInks(rgb, &row[std::size_t{x} * 4]);
        } else {
            row[std::size_t{x} * 3] = JSAMPLE(rgb >> 16);
            row[std::size_t{x} * 3 + 1] = JSAMPLE(rgb >> 8);
            row[std::size_t{x} * 3 + 2] = JSAMPLE(rgb);
        }
    }
}

// The writer's inputs are the tests' own: an error is a fault of the test.
[[noreturn]] void Abort(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX] = {};
    cinfo->err->format_message(cinfo, message);
    std::fprintf(stderr, "JPEG writer: %s\n", message);
    std::abort();
}

}  // namespace

std::vector<std::uint8_t> WriteJpeg(JpegKind kind, std::uint32_t width, std::uint32_t height, const Colours& colours,
                                    int quality) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    // libjpeg calls error_exit on any error, and Abort never returns, so no setjmp recovery is
    // needed.
    errors.error_exit = &Abort;
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the buffer and sets size when compression finishes. It is copied out and
    // then freed with free below.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = kind == JpegKind::Grey ? 1 : IsCmyk(kind) ? 4 : 3;
    cinfo.in_color_space = kind == JpegKind::Grey ? JCS_GRAYSCALE : IsCmyk(kind) ? JCS_CMYK : JCS_RGB;
    // jpeg_set_defaults picks the stored colour space from in_color_space, so in_color_space must
    // be set first. The YCCK, quality and progression settings that follow override those
    // defaults.
    jpeg_set_defaults(&cinfo);
    if (kind == JpegKind::AdobeYcck) jpeg_set_colorspace(&cinfo, JCS_YCCK);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (kind == JpegKind::Progressive) jpeg_simple_progression(&cinfo);
    cinfo.arith_code = kind == JpegKind::Arithmetic;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(std::size_t{width} * std::size_t(cinfo.input_components));
    // next_scanline advances with each written row, so it doubles as the y passed to Row.
    while (cinfo.next_scanline < height) {
        Row(kind, cinfo.next_scanline, width, colours, row);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The copy must come before jpeg_destroy_compress and free release the buffer.
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return bytes;
}

std::vector<std::uint8_t> StatingSize(std::vector<std::uint8_t> jpeg, std::uint16_t width, std::uint16_t height,
                                      bool progressive) {
    // Skips the two SOI bytes and looks for an SOF0 or SOF2 marker. at + 9 < size guarantees the
    // bytes up to at + 8 exist. With no such marker, the input comes back unchanged.
    for (std::size_t at = 2; at + 9 < jpeg.size(); ++at) {
        if (jpeg[at] != 0xFF || (jpeg[at + 1] != 0xC0 && jpeg[at + 1] != 0xC2)) continue;
        // Marker, length and precision, then height and width.
        if (progressive) jpeg[at + 1] = 0xC2;
        // The sizes are big-endian: height first, then width.
        jpeg[at + 5] = std::uint8_t(height >> 8);
        jpeg[at + 6] = std::uint8_t(height);
        jpeg[at + 7] = std::uint8_t(width >> 8);
        jpeg[at + 8] = std::uint8_t(width);
        break;
    }
    return jpeg;
}

}  // namespace jpeg_writer

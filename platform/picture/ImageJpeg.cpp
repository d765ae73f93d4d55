#include "platform/picture/ImageJpeg.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it; jerror.h names the
// messages that jpeglib.h's configuration enables.
#include <jpeglib.h>
#include <jerror.h>

#include "platform/picture/DecodeStop.h"

namespace gfx {
namespace {

// Each scan of a progressive file passes over all of the picture's
// coefficients: a small file of thousands of scans would take minutes.
constexpr int kMaxScans = 500;
// What libjpeg may allocate besides the image (a progressive file keeps the
// whole picture's coefficients).
constexpr long kMaxDecoderMemory = 512L << 20;

// libjpeg reports errors through error_exit, which must not return: ours
// keeps the message and jumps back into Guarded.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool logWarnings;  // only the decode logs: its header was read before
};

JpegErrors& ErrorsOf(j_common_ptr cinfo) { return *reinterpret_cast<JpegErrors*>(cinfo->err); }

[[noreturn]] void Fail(j_common_ptr cinfo, const char* message) {
    JpegErrors& errors = ErrorsOf(cinfo);
    std::snprintf(errors.message, sizeof errors.message, "%s", message);
    std::longjmp(errors.jump, 1);
}

[[noreturn]] void ExitWithError(j_common_ptr cinfo) {
    char message[JMSG_LENGTH_MAX] = {};
    cinfo->err->format_message(cinfo, message);
    Fail(cinfo, message);
}

// Level -1 is a warning about the data: libjpeg goes on past it (data cut
// short or corrupt decodes to what the file holds, the rest grey), as every
// viewer built on it shows such a file. The first warning of a picture is
// logged; other levels are traces and are not printed.
void EmitMessage(j_common_ptr cinfo, int level) {
    if (level != -1) return;
    if (cinfo->err->num_warnings++ == 0 && ErrorsOf(cinfo).logWarnings) {
        char message[JMSG_LENGTH_MAX] = {};
        cinfo->err->format_message(cinfo, message);
        std::fprintf(stderr, "orvanta: a JPEG picture's data is damaged: %s\n", message);
    }
}

// libjpeg calls this between rows of coefficients as it reads a scan (the
// whole of a progressive file is read before its first row comes) and
// between rows of output: where a decode told to stop ends.
void LimitScans(j_common_ptr cinfo) {
    if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans)
        Fail(cinfo, "too many scans");
    if (DecodeStopped()) Fail(cinfo, kDecodeStoppedReason);
}

// Ink to light: Adobe's files store CMYK inverted (0 is full ink).
std::uint32_t Light(std::uint8_t sample, bool inverted) { return inverted ? sample : 255u - sample; }

void CmykToBgrx(const std::uint8_t* cmyk, std::uint8_t* bgrx, std::uint32_t width, bool inverted) {
    for (std::uint32_t x = 0; x < width; ++x, cmyk += 4, bgrx += 4) {
        const std::uint32_t k = Light(cmyk[3], inverted);
        bgrx[0] = static_cast<std::uint8_t>((Light(cmyk[2], inverted) * k + 127) / 255);
        bgrx[1] = static_cast<std::uint8_t>((Light(cmyk[1], inverted) * k + 127) / 255);
        bgrx[2] = static_cast<std::uint8_t>((Light(cmyk[0], inverted) * k + 127) / 255);
        bgrx[3] = 0xFF;
    }
}

// One decompression from memory. Every call into libjpeg runs inside
// Guarded, whose setjmp an error jumps back to; the calls themselves create
// no object that would need destroying.
class JpegReader {
public:
    JpegReader(std::span<const std::uint8_t> bytes, bool logWarnings) : bytes_(bytes) {
        errors_.logWarnings = logWarnings;
        cinfo_.err = jpeg_std_error(&errors_.manager);
        errors_.manager.error_exit = &ExitWithError;
        errors_.manager.emit_message = &EmitMessage;
        progress_.progress_monitor = &LimitScans;
        created_ = Guarded([this] { jpeg_create_decompress(&cinfo_); });
    }
    ~JpegReader() {
        if (created_) jpeg_destroy_decompress(&cinfo_);
    }
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    const char* Message() const { return errors_.message; }
    // libjpeg's number of the last message; JERR_NO_BACKING_STORE is its
    // refusal to take more memory than it may.
    int MessageCode() const { return errors_.manager.msg_code; }

    bool ReadHeader() {
        if (!created_) return false;
        cinfo_.progress = &progress_;
        cinfo_.mem->max_memory_to_use = kMaxDecoderMemory;
        return Guarded([this] {
            jpeg_mem_src(&cinfo_, bytes_.data(), static_cast<unsigned long>(bytes_.size()));
            jpeg_read_header(&cinfo_, TRUE);
        });
    }

    PictureSize Size() const { return {cinfo_.image_width, cinfo_.image_height}; }

    bool Cmyk() const { return cinfo_.jpeg_color_space == JCS_CMYK || cinfo_.jpeg_color_space == JCS_YCCK; }

    // Sets up decoding as Decode does, which refuses what the decoder
    // cannot convert or upsample, and a file of many scans whose
    // coefficients would take more than kMaxDecoderMemory, without decoding
    // anything: such a file is set up for reading scan by scan, which keeps
    // the same coefficients but reads none until asked.
    bool CheckDecodable() {
        cinfo_.out_color_space = Cmyk() ? JCS_CMYK : JCS_EXT_BGRX;
        return Guarded([this] {
            cinfo_.buffered_image = jpeg_has_multiple_scans(&cinfo_);
            jpeg_start_decompress(&cinfo_);
        });
    }

    // Every row into image, made at the header's size once the decoder has
    // started: a file it refuses to start allocates no picture.
    bool Decode(Image& image) {
        const bool cmyk = Cmyk();
        cinfo_.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
        if (!Guarded([this] { jpeg_start_decompress(&cinfo_); })) return false;
        image = Image::ForOverwrite(cinfo_.image_width, cinfo_.image_height, Format::X8R8G8B8);
        if (cinfo_.output_width != image.Width() || cinfo_.output_height != image.Height()) {
            std::snprintf(errors_.message, sizeof errors_.message, "the decoder's size differs from the header's");
            return false;
        }
        std::vector<std::uint8_t> cmykRow(cmyk ? std::size_t{image.Width()} * 4 : 0);
        const bool inverted = cinfo_.saw_Adobe_marker;
        while (cinfo_.output_scanline < cinfo_.output_height) {
            const std::uint32_t y = cinfo_.output_scanline;
            JSAMPROW row = cmyk ? cmykRow.data() : image.Row(y);
            if (!Guarded([this, &row] { jpeg_read_scanlines(&cinfo_, &row, 1); })) return false;
            if (cmyk) CmykToBgrx(cmykRow.data(), image.Row(y), image.Width(), inverted);
        }
        return true;
    }

private:
    template <class Step>
    bool Guarded(const Step& step) {
        if (setjmp(errors_.jump) != 0) return false;
        step();
        return true;
    }

    std::span<const std::uint8_t> bytes_;
    jpeg_decompress_struct cinfo_{};
    JpegErrors errors_{};
    jpeg_progress_mgr progress_{};
    bool created_ = false;
};

}  // namespace

std::optional<PictureSize> ReadJpegSize(std::span<const std::uint8_t> bytes) {
    JpegReader reader(bytes, false);
    if (!reader.ReadHeader()) return std::nullopt;
    return reader.Size();
}

namespace {

// Reads the header and refuses what it states that the decoder refuses
// before decoding anything: no size, or one past the limit.
std::optional<PictureSize> ReadCheckedHeader(JpegReader& reader, std::string& error) {
    if (!reader.ReadHeader()) {
        error = std::string("unreadable JPEG picture: ") + reader.Message();
        return std::nullopt;
    }
    const PictureSize size = reader.Size();
    if (size.width == 0 || size.height == 0 || size.width > kMaxImageDimension || size.height > kMaxImageDimension) {
        error = "picture size " + std::to_string(size.width) + "x" + std::to_string(size.height) + " is not supported";
        return std::nullopt;
    }
    return size;
}

}  // namespace

std::optional<PictureSize> ReadJpegInfo(std::span<const std::uint8_t> bytes, std::string& error) {
    JpegReader reader(bytes, false);
    const auto size = ReadCheckedHeader(reader, error);
    if (!size) return std::nullopt;
    if (!reader.CheckDecodable()) {
        error = std::string("unsupported JPEG picture: ") +
                (reader.MessageCode() == JERR_NO_BACKING_STORE
                     ? "its scans would take more than " + std::to_string(kMaxDecoderMemory >> 20) + " MB to decode"
                     : reader.Message());
        return std::nullopt;
    }
    return size;
}

std::optional<Image> DecodeJpeg(std::span<const std::uint8_t> bytes, std::string& error) {
    JpegReader reader(bytes, true);
    if (!ReadCheckedHeader(reader, error)) return std::nullopt;
    Image image;
    if (!reader.Decode(image)) {
        error = std::string("damaged JPEG picture: ") + reader.Message();
        return std::nullopt;
    }
    return image;
}

}  // namespace gfx

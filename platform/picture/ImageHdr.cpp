#include "platform/picture/ImageHdr.h"

#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/picture/DecodeStop.h"

namespace gfx {
namespace {

using Rgbe = std::array<std::uint8_t, 4>;

constexpr std::string_view kRgbeFormat = "32-bit_rle_rgbe";
// Rows this wide and no wider can be stored as run-length rows: their
// length is stated in 15 bits.
constexpr std::uint32_t kShortestRunLengthRow = 8, kLongestRunLengthRow = 0x7fff;
// An old run's count is its pixel's exponent byte shifted 8 bits further for
// each run that follows another; after three the count no longer fits a row.
constexpr std::uint32_t kLargestOldRunShift = 24;

struct HdrHeader {
    std::uint32_t width = 0, height = 0;
    // The resolution line names the axis its scanlines step along first:
    // "-Y H +X W" is rows from the top, each from the left.
    bool scanlinesAreColumns = false;
    bool fromRight = false, fromBottom = false;
    std::size_t dataStart = 0;

    std::uint32_t Scanlines() const { return scanlinesAreColumns ? width : height; }
    std::uint32_t ScanlineLength() const { return scanlinesAreColumns ? height : width; }
};

bool RefuseHdr(std::string& error, std::string_view message) {
    error = message;
    return false;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Reads the next line (without its "\n") from at; false when no line end
// is left.
bool NextLine(std::span<const std::uint8_t> bytes, std::size_t& at, std::string_view& line) {
    for (std::size_t end = at; end < bytes.size(); ++end) {
        if (bytes[end] != '\n') continue;
        line = std::string_view(reinterpret_cast<const char*>(bytes.data()) + at, end - at);
        at = end + 1;
        return true;
    }
    return false;
}

// One axis of the resolution line: "-Y 480" and the like.
bool ReadAxis(std::string_view& line, char& sign, char& axis, std::uint32_t& size) {
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line.size() < 2 || (line[0] != '-' && line[0] != '+') || (line[1] != 'X' && line[1] != 'Y')) return false;
    sign = line[0];
    axis = line[1];
    line.remove_prefix(2);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line.empty() || line.front() < '0' || line.front() > '9') return false;
    std::uint64_t value = 0;
    while (!line.empty() && line.front() >= '0' && line.front() <= '9') {
        value = std::min<std::uint64_t>(value * 10 + std::uint64_t(line.front() - '0'), 1u << 30);
        line.remove_prefix(1);
    }
    size = static_cast<std::uint32_t>(value);
    return true;
}

bool ParseResolution(std::string_view line, HdrHeader& h) {
    char firstSign = 0, firstAxis = 0, secondSign = 0, secondAxis = 0;
    std::uint32_t firstSize = 0, secondSize = 0;
    if (!ReadAxis(line, firstSign, firstAxis, firstSize) || !ReadAxis(line, secondSign, secondAxis, secondSize))
        return false;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\r')) line.remove_prefix(1);
    if (!line.empty() || firstAxis == secondAxis) return false;
    h.scanlinesAreColumns = firstAxis == 'X';
    const char xSign = h.scanlinesAreColumns ? firstSign : secondSign;
    const char ySign = h.scanlinesAreColumns ? secondSign : firstSign;
    h.width = h.scanlinesAreColumns ? firstSize : secondSize;
    h.height = h.scanlinesAreColumns ? secondSize : firstSize;
    // Radiance's Y axis points up: -Y starts at the top.
    h.fromRight = xSign == '-';
    h.fromBottom = ySign == '+';
    return true;
}

bool ParseHdrHeader(std::span<const std::uint8_t> bytes, HdrHeader& h, std::string& error) {
    std::size_t at = 0;
    std::string_view line;
    if (!NextLine(bytes, at, line) || (line != "#?RADIANCE" && line != "#?RGBE"))
        return RefuseHdr(error, "unreadable HDR picture: not a Radiance picture");
    // Variables up to an empty line; only the pixel format matters here.
    for (;;) {
        if (!NextLine(bytes, at, line)) return RefuseHdr(error, "unreadable HDR picture: its header is cut short");
        if (line.empty()) break;
        if (StartsWith(line, "FORMAT=") && line.substr(7) != kRgbeFormat)
            return RefuseHdr(error, "HDR picture format " + std::string(line.substr(7)) + " is not supported");
    }
    if (!NextLine(bytes, at, line) || !ParseResolution(line, h))
        return RefuseHdr(error, "unreadable HDR picture: its resolution line cannot be read");
    h.dataStart = at;
    return true;
}

// Every check DecodeHdr makes before it allocates the picture.
bool CheckHdr(std::span<const std::uint8_t> bytes, HdrHeader& h, std::string& error) {
    if (!ParseHdrHeader(bytes, h, error)) return false;
    if (h.width == 0 || h.height == 0 || h.width > kMaxImageDimension || h.height > kMaxImageDimension)
        return RefuseHdr(error, "picture size " + std::to_string(h.width) + "x" + std::to_string(h.height) +
                                 " is not supported");
    // Every scanline takes a 4-byte pixel or row header at the least.
    if (std::uint64_t{h.Scanlines()} * 4 > bytes.size() - h.dataStart)
        return RefuseHdr(error, "damaged HDR picture: its pixel data runs past the end of the file");
    return true;
}

class HdrCursor {
public:
    HdrCursor(std::span<const std::uint8_t> bytes, std::size_t at) : bytes_(bytes), at_(at) {}

    bool Has(std::size_t count) const { return bytes_.size() - at_ >= count; }
    std::uint8_t Peek(std::size_t offset) const { return bytes_[at_ + offset]; }
    std::uint8_t Next() { return bytes_[at_++]; }
    Rgbe NextPixel() {
        const Rgbe pixel{bytes_[at_], bytes_[at_ + 1], bytes_[at_ + 2], bytes_[at_ + 3]};
        at_ += 4;
        return pixel;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_;
};

constexpr std::string_view kPixelsEnded = "damaged HDR picture: its pixels end before the picture does";

// A run-length row: after its 4-byte header, each component of every pixel
// in turn, as runs (a count above 128, then the value) and dumps (a count
// of 1 to 128, then that many values).
bool ReadRunLengthRow(HdrCursor& cursor, std::span<Rgbe> scan, std::string& error) {
    const std::uint32_t length = static_cast<std::uint32_t>(scan.size());
    const std::uint32_t stated = std::uint32_t(cursor.Peek(2)) << 8 | cursor.Peek(3);
    if (stated != length)
        return RefuseHdr(error, "damaged HDR picture: a row states " + std::to_string(stated) + " pixels of " +
                                 std::to_string(length));
    for (int i = 0; i < 4; ++i) cursor.Next();
    for (std::size_t component = 0; component < 4; ++component) {
        for (std::uint32_t x = 0; x < length;) {
            if (!cursor.Has(1)) return RefuseHdr(error, kPixelsEnded);
            const std::uint32_t count = cursor.Next();
            const bool run = count > 128;
            const std::uint32_t pixels = run ? count - 128 : count;
            if (pixels == 0 || pixels > length - x)
                return RefuseHdr(error, "damaged HDR picture: a run does not fit its row");
            if (!cursor.Has(run ? 1 : pixels)) return RefuseHdr(error, kPixelsEnded);
            if (run) {
                const std::uint8_t value = cursor.Next();
                for (std::uint32_t end = x + pixels; x < end; ++x) scan[x][component] = value;
            } else {
                for (std::uint32_t end = x + pixels; x < end; ++x) scan[x][component] = cursor.Next();
            }
        }
    }
    return true;
}

// Pixels stored whole, where a pixel of 1, 1, 1 repeats the one before it
// (which may end the previous scanline) by its exponent byte, shifted 8 bits
// further for each such run that follows another.
bool ReadFlatRow(HdrCursor& cursor, std::span<Rgbe> scan, std::optional<Rgbe>& last, std::string& error) {
    const std::size_t length = scan.size();
    std::uint32_t shift = 0;
    for (std::size_t x = 0; x < length;) {
        if (!cursor.Has(4)) return RefuseHdr(error, kPixelsEnded);
        const Rgbe pixel = cursor.NextPixel();
        if (pixel[0] == 1 && pixel[1] == 1 && pixel[2] == 1) {
            const std::uint64_t count = std::uint64_t{pixel[3]} << shift;
            if (!last || count > length - x || shift > kLargestOldRunShift)
                return RefuseHdr(error, "damaged HDR picture: a run does not fit its row");
            for (std::uint64_t i = 0; i < count; ++i) scan[x++] = *last;
            shift += 8;
            continue;
        }
        scan[x++] = pixel;
        last = pixel;
        shift = 0;
    }
    return true;
}

bool ReadScanline(HdrCursor& cursor, std::span<Rgbe> scan, std::optional<Rgbe>& last, std::string& error) {
    const std::size_t length = scan.size();
    const bool runLengthRow = length >= kShortestRunLengthRow && length <= kLongestRunLengthRow && cursor.Has(4) &&
                              cursor.Peek(0) == 2 && cursor.Peek(1) == 2 && (cursor.Peek(2) & 0x80) == 0;
    if (!runLengthRow) return ReadFlatRow(cursor, scan, last, error);
    if (!ReadRunLengthRow(cursor, scan, error)) return false;
    last = scan.back();
    return true;
}

// 8-bit values of RGBE components, as stb_image maps them: the mantissa
// times 2^(exponent - 136), raised to 1/2.2, scaled to 255 and clamped. A
// table for each exponent the picture uses, made when it is first met.
class LdrTable {
public:
    LdrTable() : values_(256 * 256), made_{} {}

    std::uint8_t Map(std::uint8_t mantissa, std::uint8_t exponent) {
        if (!made_[exponent]) Make(exponent);
        return values_[std::size_t{exponent} * 256 + mantissa];
    }

private:
    void Make(std::uint8_t exponent) {
        made_[exponent] = true;
        std::uint8_t* row = values_.data() + std::size_t{exponent} * 256;
        if (exponent == 0) return;  // the vector starts as zeros: black
        const float unit = static_cast<float>(std::ldexp(1.0f, int{exponent} - 136));
        for (int mantissa = 0; mantissa < 256; ++mantissa) {
            const float linear = static_cast<float>(mantissa) * unit;
            float z = static_cast<float>(std::pow(double{linear}, double{1.0f / 2.2f})) * 255 + 0.5f;
            z = std::min(std::max(z, 0.0f), 255.0f);
            row[mantissa] = static_cast<std::uint8_t>(z);
        }
    }

    std::vector<std::uint8_t> values_;
    std::array<bool, 256> made_;
};

void PlaceScanline(Image& image, const HdrHeader& h, std::uint32_t index, std::span<const Rgbe> scan,
                   LdrTable& ldr) {
    for (std::uint32_t i = 0; i < scan.size(); ++i) {
        const std::uint32_t along = h.scanlinesAreColumns ? index : i;  // x before flipping
        const std::uint32_t down = h.scanlinesAreColumns ? i : index;   // y before flipping
        const std::uint32_t x = h.fromRight ? h.width - 1 - along : along;
        const std::uint32_t y = h.fromBottom ? h.height - 1 - down : down;
        std::uint8_t* at = image.Row(y) + std::size_t{x} * 4;
        const Rgbe& pixel = scan[i];
        at[0] = ldr.Map(pixel[2], pixel[3]);  // B, G, R, X
        at[1] = ldr.Map(pixel[1], pixel[3]);
        at[2] = ldr.Map(pixel[0], pixel[3]);
        at[3] = 0xFF;
    }
}

}  // namespace

std::optional<PictureSize> ReadHdrSize(std::span<const std::uint8_t> bytes) {
    HdrHeader h;
    std::string ignored;
    if (!ParseHdrHeader(bytes, h, ignored) || h.width == 0 || h.height == 0) return std::nullopt;
    return PictureSize{h.width, h.height};
}

std::optional<PictureSize> ReadHdrInfo(std::span<const std::uint8_t> bytes, std::string& error) {
    HdrHeader h;
    if (!CheckHdr(bytes, h, error)) return std::nullopt;
    return PictureSize{h.width, h.height};
}

std::optional<Image> DecodeHdr(std::span<const std::uint8_t> bytes, std::string& error) {
    HdrHeader h;
    if (!CheckHdr(bytes, h, error)) return std::nullopt;
    Image image = Image::ForOverwrite(h.width, h.height, Format::X8R8G8B8);
    if (image.Empty()) {
        error = "out of memory for an HDR picture";
        return std::nullopt;
    }
    HdrCursor cursor(bytes, h.dataStart);
    std::vector<Rgbe> scan(h.ScanlineLength());
    std::optional<Rgbe> last;
    LdrTable ldr;
    for (std::uint32_t index = 0; index < h.Scanlines(); ++index) {
        if (DecodeStopped()) {
            error = kDecodeStoppedReason;
            return std::nullopt;
        }
        if (!ReadScanline(cursor, scan, last, error)) return std::nullopt;
        PlaceScanline(image, h, index, scan, ldr);
    }
    return image;
}

}  // namespace gfx

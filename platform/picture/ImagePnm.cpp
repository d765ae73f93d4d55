#include "platform/picture/ImagePnm.h"

#include <algorithm>
#include <vector>

#include "platform/picture/DecodeStop.h"

namespace gfx {
namespace {

constexpr std::uint32_t kLargestPnmMaximum = 65535;
// Numbers are read up to this value; larger ones stay here, which no size
// or maximum accepts (a header stating one is refused).
constexpr std::uint32_t kPnmNumberCap = 1u << 30;

bool IsPnmSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }

class PnmCursor {
public:
    explicit PnmCursor(std::span<const std::uint8_t> bytes, std::size_t at = 0) : bytes_(bytes), at_(at) {}

    std::size_t At() const { return at_; }
    std::size_t Remaining() const { return bytes_.size() - at_; }
    const std::uint8_t* Here() const { return bytes_.data() + at_; }

    // Space and comments, which run from "#" to the end of the line.
    void SkipSpace() {
        while (at_ < bytes_.size()) {
            if (IsPnmSpace(bytes_[at_])) {
                ++at_;
            } else if (bytes_[at_] == '#') {
                while (at_ < bytes_.size() && bytes_[at_] != '\n' && bytes_[at_] != '\r') ++at_;
            } else {
                return;
            }
        }
    }

    // A decimal number after space; nothing when there are no digits.
    std::optional<std::uint32_t> Number() {
        SkipSpace();
        if (at_ >= bytes_.size() || !IsDigit(bytes_[at_])) return std::nullopt;
        // Each step is taken in 64 bits, where a value up to the cap times
        // ten cannot wrap before it is capped.
        std::uint64_t value = 0;
        for (; at_ < bytes_.size() && IsDigit(bytes_[at_]); ++at_)
            value = std::min<std::uint64_t>(value * 10 + (bytes_[at_] - '0'), kPnmNumberCap);
        return static_cast<std::uint32_t>(value);
    }

    // A bitmap's sample in text: "0" or "1", after optional space.
    std::optional<std::uint32_t> Bit() {
        SkipSpace();
        if (at_ >= bytes_.size() || (bytes_[at_] != '0' && bytes_[at_] != '1')) return std::nullopt;
        return std::uint32_t(bytes_[at_++] - '0');
    }

    // The one space between the header's last number and stored samples;
    // a comment there is skipped up to its line end, which ends the header.
    void EndHeader() {
        if (at_ < bytes_.size() && bytes_[at_] == '#')
            while (at_ < bytes_.size() && bytes_[at_] != '\n' && bytes_[at_] != '\r') ++at_;
        if (at_ < bytes_.size()) ++at_;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_;
};

struct PnmHeader {
    char kind = 0;  // '1' to '6'
    std::uint32_t width = 0, height = 0, maximum = 1;
    std::size_t dataStart = 0;

    bool Text() const { return kind <= '3'; }
    bool Bitmap() const { return kind == '1' || kind == '4'; }
    std::uint32_t Channels() const { return kind == '3' || kind == '6' ? 3 : 1; }
    std::uint64_t Samples() const { return std::uint64_t{width} * height * Channels(); }
};

bool RefusePnm(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

bool ParsePnmHeader(std::span<const std::uint8_t> bytes, PnmHeader& h, std::string& error) {
    if (!LooksLikePnm(bytes)) return RefusePnm(error, "not a PNM picture");
    h.kind = static_cast<char>(bytes[1]);
    PnmCursor cursor(bytes, 2);
    const auto width = cursor.Number(), height = cursor.Number();
    const auto maximum = h.Bitmap() ? std::optional<std::uint32_t>(1) : cursor.Number();
    if (!width || !height || !maximum) return RefusePnm(error, "damaged PNM: its header is cut short or holds no number");
    if (std::max({*width, *height, *maximum}) >= kPnmNumberCap)
        return RefusePnm(error, "damaged PNM: its header states a number of " + std::to_string(kPnmNumberCap) + " or more");
    if (*maximum == 0 || *maximum > kLargestPnmMaximum)
        return RefusePnm(error, "PNM maximum value " + std::to_string(*maximum) + " is not supported");
    h.width = *width;
    h.height = *height;
    h.maximum = *maximum;
    cursor.EndHeader();
    h.dataStart = cursor.At();
    return true;
}

// The fewest bytes the samples can take: a byte (or two) each stored, a
// digit and a space each as text (a bitmap's digits need no space).
std::uint64_t LeastDataBytes(const PnmHeader& h) {
    if (h.kind == '4') return std::uint64_t{(h.width + 7) / 8} * h.height;
    if (h.kind == '1') return h.Samples();
    if (h.Text()) return h.Samples() * 2 - 1;
    return h.Samples() * (h.maximum > 255 ? 2 : 1);
}

// Writes the picture's pixels from next(), which gives each sample in turn
// already scaled to 0..255, or a value above 255 when the samples end;
// false then, and when the decode is told to stop.
template <class Next>
bool FillPixels(Image& image, std::uint32_t channels, const Next& next) {
    for (std::uint32_t y = 0; y < image.Height(); ++y) {
        if (DecodeStopped()) return false;
        std::uint8_t* at = image.Row(y);
        for (std::uint32_t x = 0; x < image.Width(); ++x, at += 4) {
            std::uint32_t rgb[3];
            for (std::uint32_t c = 0; c < channels; ++c)
                if ((rgb[c] = next()) > 255) return false;
            if (channels == 1) rgb[1] = rgb[2] = rgb[0];
            at[0] = std::uint8_t(rgb[2]);  // B, G, R, X
            at[1] = std::uint8_t(rgb[1]);
            at[2] = std::uint8_t(rgb[0]);
            at[3] = 0xFF;
        }
    }
    return true;
}

constexpr std::uint32_t kSamplesEnded = 256;

bool DecodeSamples(std::span<const std::uint8_t> bytes, const PnmHeader& h, Image& image) {
    // Every value a sample can hold, scaled with rounding; above the
    // maximum reads as the maximum.
    std::vector<std::uint8_t> scale(h.maximum + 1);
    for (std::uint32_t v = 0; v <= h.maximum; ++v)
        scale[v] = static_cast<std::uint8_t>((std::uint64_t{v} * 255 + h.maximum / 2) / h.maximum);
    const auto scaled = [&](std::uint32_t v) -> std::uint32_t { return scale[std::min(v, h.maximum)]; };
    PnmCursor cursor(bytes, h.dataStart);
    const std::uint32_t channels = h.Channels();
    switch (h.kind) {
    case '1':  // 1 is black
        return FillPixels(image, 1, [&] {
            const auto bit = cursor.Bit();
            return bit ? (*bit ? 0u : 255u) : kSamplesEnded;
        });
    case '2':
    case '3':
        return FillPixels(image, channels, [&] {
            const auto value = cursor.Number();
            return value ? scaled(*value) : kSamplesEnded;
        });
    case '4': {  // rows of bits, most significant first, each row whole bytes
        const std::uint8_t* data = cursor.Here();
        const std::size_t rowBytes = (image.Width() + 7) / 8;
        std::uint32_t x = 0, y = 0;
        return FillPixels(image, 1, [&] {
            const bool black = data[y * rowBytes + x / 8] >> (7 - x % 8) & 1;
            if (++x == image.Width()) x = 0, ++y;
            return black ? 0u : 255u;
        });
    }
    default: {
        const std::uint8_t* data = cursor.Here();
        if (h.maximum > 255)
            return FillPixels(image, channels, [&] {
                const std::uint32_t value = std::uint32_t(data[0]) << 8 | data[1];
                data += 2;
                return scaled(value);
            });
        return FillPixels(image, channels, [&] { return scaled(*data++); });
    }
    }
}

}  // namespace

bool LooksLikePnm(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6' &&
           (IsPnmSpace(bytes[2]) || bytes[2] == '#');
}

std::optional<PictureSize> ReadPnmSize(std::span<const std::uint8_t> bytes) {
    PnmHeader h;
    std::string ignored;
    if (!ParsePnmHeader(bytes, h, ignored) || h.width == 0 || h.height == 0) return std::nullopt;
    return PictureSize{h.width, h.height};
}

namespace {

// Every check DecodePnm makes before it allocates the picture.
bool CheckPnm(std::span<const std::uint8_t> bytes, PnmHeader& h, std::string& error) {
    if (!ParsePnmHeader(bytes, h, error)) return false;
    if (h.width == 0 || h.height == 0 || h.width > kMaxImageDimension || h.height > kMaxImageDimension) {
        error = "picture size " + std::to_string(h.width) + "x" + std::to_string(h.height) + " is not supported";
        return false;
    }
    if (LeastDataBytes(h) > bytes.size() - h.dataStart) {
        error = "damaged PNM: its pixel data runs past the end of the file";
        return false;
    }
    return true;
}

}  // namespace

std::optional<PictureSize> ReadPnmInfo(std::span<const std::uint8_t> bytes, std::string& error) {
    PnmHeader h;
    if (!CheckPnm(bytes, h, error)) return std::nullopt;
    return PictureSize{h.width, h.height};
}

std::optional<Image> DecodePnm(std::span<const std::uint8_t> bytes, std::string& error) {
    PnmHeader h;
    if (!CheckPnm(bytes, h, error)) return std::nullopt;
    Image image = Image::ForOverwrite(h.width, h.height, Format::X8R8G8B8);
    if (image.Empty()) {
        error = "out of memory";
        return std::nullopt;
    }
    if (!DecodeSamples(bytes, h, image)) {
        error = "damaged PNM: its samples end before the picture does";
        return std::nullopt;
    }
    return image;
}

}  // namespace gfx

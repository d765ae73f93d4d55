#include "platform/picture/ImageTga.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/picture/DecodeStop.h"

namespace gfx {
namespace {

constexpr std::size_t kTgaHeaderBytes = 18;
constexpr std::uint32_t kTgaOpaque = 0xFF000000u;

enum TgaImageType : std::uint8_t { kNoImage = 0, kColourMapped = 1, kTrueColour = 2, kGrey = 3 };
constexpr std::uint8_t kRleFlag = 8;

// How one stored pixel or colour-map entry is laid out.
enum class Sample { Bgr555, Bgra5551, Bgr24, Bgra32, Grey8, GreyAlpha16, Index8, Index16 };

std::uint16_t TgaU16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

struct TgaHeader {
    std::uint8_t idLength = 0, mapType = 0, imageType = 0;
    std::uint16_t mapFirst = 0, mapLength = 0;
    std::uint8_t mapEntryBits = 0;
    std::uint16_t width = 0, height = 0;
    std::uint8_t pixelBits = 0, descriptor = 0;

    std::uint8_t Kind() const { return imageType & 7; }
    bool Rle() const { return (imageType & kRleFlag) != 0; }
    std::uint32_t AttributeBits() const { return descriptor & 0x0Fu; }
    bool RightToLeft() const { return (descriptor & 0x10) != 0; }
    bool TopDown() const { return (descriptor & 0x20) != 0; }
    std::size_t MapBytes() const { return mapType == 1 ? std::size_t{mapLength} * ((mapEntryBits + 7u) / 8) : 0; }
    std::size_t DataStart() const { return kTgaHeaderBytes + idLength + MapBytes(); }
};

bool RefuseTga(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

std::optional<Sample> ColourSample(std::uint8_t bits) {
    switch (bits) {
    case 15: return Sample::Bgr555;
    case 16: return Sample::Bgra5551;
    case 24: return Sample::Bgr24;
    case 32: return Sample::Bgra32;
    default: return std::nullopt;
    }
}

std::size_t SampleBytes(Sample sample) {
    switch (sample) {
    case Sample::Grey8: case Sample::Index8: return 1;
    case Sample::Bgr24: return 3;
    case Sample::Bgra32: return 4;
    default: return 2;
    }
}

bool SampleHasAttributes(Sample sample) {
    return sample == Sample::Bgra5551 || sample == Sample::Bgra32 || sample == Sample::GreyAlpha16;
}

// The header's fields, checked for a kind of picture we read. Sizes are not
// checked against the limits here.
bool ParseTgaHeader(std::span<const std::uint8_t> bytes, TgaHeader& h, std::string& error) {
    if (!LooksLikeTga(bytes)) return RefuseTga(error, "not a TGA picture");
    if (bytes.size() < kTgaHeaderBytes) return RefuseTga(error, "damaged TGA: its header is cut short");
    h = {bytes[0], bytes[1], bytes[2], TgaU16(bytes, 3), TgaU16(bytes, 5), bytes[7],
         TgaU16(bytes, 12), TgaU16(bytes, 14), bytes[16], bytes[17]};
    if (h.imageType == kNoImage) return RefuseTga(error, "TGA holding no picture");
    if ((h.imageType & ~kRleFlag) < kColourMapped || (h.imageType & ~kRleFlag) > kGrey)
        return RefuseTga(error, "TGA image type " + std::to_string(h.imageType) + " is not supported");
    const std::string depth = std::to_string(h.pixelBits);
    switch (h.Kind()) {
    case kColourMapped:
        if (h.mapType != 1) return RefuseTga(error, "damaged TGA: a colour-mapped picture without a colour map");
        if (h.mapLength == 0) return RefuseTga(error, "damaged TGA: its colour map has no entries");
        if (!ColourSample(h.mapEntryBits))
            return RefuseTga(error, "TGA colour map of " + std::to_string(h.mapEntryBits) + "-bit entries is not supported");
        if (h.pixelBits != 8 && h.pixelBits != 16)
            return RefuseTga(error, "colour-mapped TGA of " + depth + " bits a pixel is not supported");
        return true;
    case kTrueColour:
        return ColourSample(h.pixelBits) ||
               RefuseTga(error, "true-colour TGA of " + depth + " bits a pixel is not supported");
    default:
        return h.pixelBits == 8 || h.pixelBits == 16 ||
               RefuseTga(error, "grey TGA of " + depth + " bits a pixel is not supported");
    }
}

Sample PixelSample(const TgaHeader& h) {
    switch (h.Kind()) {
    case kColourMapped: return h.pixelBits == 8 ? Sample::Index8 : Sample::Index16;
    case kTrueColour: return *ColourSample(h.pixelBits);
    default: return h.pixelBits == 8 ? Sample::Grey8 : Sample::GreyAlpha16;
    }
}

// The extension area of a TGA 2.0 file (found through the footer) states
// what the attribute bits hold: types 0 to 2 are no alpha (none, undefined
// and to be ignored, undefined and to be kept), 3 and 4 are alpha.
bool ExtensionDeniesAlpha(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kFooterBytes = 26, kExtensionBytes = 495, kAttributesType = 494;
    static constexpr char kSignature[] = "TRUEVISION-XFILE.";  // with its terminating 0
    if (bytes.size() < kTgaHeaderBytes + kFooterBytes) return false;
    const std::size_t footer = bytes.size() - kFooterBytes;
    if (std::memcmp(bytes.data() + footer + 8, kSignature, sizeof kSignature) != 0) return false;
    const std::size_t extension = TgaU16(bytes, footer) | std::size_t{TgaU16(bytes, footer + 2)} << 16;
    if (extension < kTgaHeaderBytes || extension > footer || footer - extension < kExtensionBytes) return false;
    return bytes[extension + kAttributesType] < 3;
}

bool HasAlpha(std::span<const std::uint8_t> bytes, const TgaHeader& h) {
    const Sample source = h.Kind() == kColourMapped ? *ColourSample(h.mapEntryBits) : PixelSample(h);
    return h.AttributeBits() > 0 && SampleHasAttributes(source) && !ExtensionDeniesAlpha(bytes);
}

std::uint32_t Expand5(std::uint32_t value) { return (value * 255 + 15) / 31; }

// A colour sample as 0xAARRGGBB, alpha as stored (0 where there is none).
std::uint32_t ColourOf(Sample sample, const std::uint8_t* p) {
    switch (sample) {
    case Sample::Bgr555:
    case Sample::Bgra5551: {
        const std::uint32_t v = p[0] | std::uint32_t(p[1]) << 8;
        const std::uint32_t alpha = sample == Sample::Bgra5551 && (v & 0x8000) ? kTgaOpaque : 0;
        return alpha | Expand5(v >> 10 & 31) << 16 | Expand5(v >> 5 & 31) << 8 | Expand5(v & 31);
    }
    case Sample::Bgr24: return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    case Sample::Bgra32: return std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
    case Sample::Grey8: return p[0] * 0x010101u;
    case Sample::GreyAlpha16: return std::uint32_t(p[1]) << 24 | p[0] * 0x010101u;
    default: return 0;
    }
}

// The colour map as 0xAARRGGBB entries, looked up by a pixel's index less
// the map's first index.
class ColourMap {
public:
    ColourMap(std::span<const std::uint8_t> bytes, const TgaHeader& h) : first_(h.mapFirst) {
        const Sample sample = *ColourSample(h.mapEntryBits);
        const std::uint8_t* entry = bytes.data() + kTgaHeaderBytes + h.idLength;
        entries_.resize(h.mapLength);
        for (std::uint32_t& colour : entries_) {
            colour = ColourOf(sample, entry);
            entry += SampleBytes(sample);
        }
    }
    std::uint32_t At(std::uint32_t index) const {
        return index >= first_ && index - first_ < entries_.size() ? entries_[index - first_] : kTgaOpaque;
    }

private:
    std::uint32_t first_;
    std::vector<std::uint32_t> entries_;
};

// Puts pixels in the order the file stores them where its origin says:
// rows from the bottom unless the descriptor says top, each row from the
// left unless it says right.
class PixelPlacer {
public:
    PixelPlacer(Image& image, const TgaHeader& h, bool alpha)
        : image_(image), rightToLeft_(h.RightToLeft()), topDown_(h.TopDown()), opaque_(alpha ? 0 : kTgaOpaque) {
        StartRow();
    }
    void Put(std::uint32_t argb) {
        argb |= opaque_;
        const std::uint32_t x = rightToLeft_ ? image_.Width() - 1 - column_ : column_;
        std::uint8_t* at = row_ + std::size_t{x} * 4;  // B, G, R, A
        at[0] = std::uint8_t(argb);
        at[1] = std::uint8_t(argb >> 8);
        at[2] = std::uint8_t(argb >> 16);
        at[3] = std::uint8_t(argb >> 24);
        if (++column_ == image_.Width() && ++storedRow_ < image_.Height()) StartRow();
    }

private:
    void StartRow() {
        column_ = 0;
        row_ = image_.Row(topDown_ ? storedRow_ : image_.Height() - 1 - storedRow_);
    }

    Image& image_;
    bool rightToLeft_, topDown_;
    std::uint32_t opaque_;
    std::uint32_t column_ = 0, storedRow_ = 0;
    std::uint8_t* row_ = nullptr;
};

// How a decode of the pixel data ended.
enum class TgaPixels { Whole, Short, Stopped };

// Calls decode with the function that reads one stored pixel, chosen once
// for the picture.
template <class Decode>
TgaPixels WithPixelReader(Sample sample, const ColourMap* map, const Decode& decode) {
    switch (sample) {
    case Sample::Index8: return decode([map](const std::uint8_t* p) { return map->At(p[0]); });
    case Sample::Index16: return decode([map](const std::uint8_t* p) { return map->At(p[0] | std::uint32_t(p[1]) << 8); });
    case Sample::Bgr24: return decode([](const std::uint8_t* p) { return ColourOf(Sample::Bgr24, p); });
    case Sample::Bgra32: return decode([](const std::uint8_t* p) { return ColourOf(Sample::Bgra32, p); });
    default: return decode([sample](const std::uint8_t* p) { return ColourOf(sample, p); });
    }
}

template <class Read>
void DecodePlain(const std::uint8_t* data, std::size_t pixels, std::size_t stride, const Read& read, PixelPlacer& out) {
    for (std::size_t n = 0; n < pixels; ++n, data += stride) out.Put(read(data));
}

// Every stored row as it is, looking at the stop between bands of rows.
template <class Read>
TgaPixels DecodePlainRows(const std::uint8_t* data, const TgaHeader& h, std::size_t stride, const Read& read,
                          PixelPlacer& out) {
    const std::size_t rowBytes = std::size_t{h.width} * stride;
    for (std::uint32_t row = 0; row < h.height; ++row, data += rowBytes) {
        if (DecodeStoppedAtRow(row)) return TgaPixels::Stopped;
        DecodePlain(data, h.width, stride, read, out);
    }
    return TgaPixels::Whole;
}

// Packets of a repeated pixel (top bit set) or of pixels stored as they are,
// 1 to 128 of them; a packet may run on into the next row. Short when the
// data ends before the picture does. Looks at the stop once the packets
// enter each band of rows.
template <class Read>
TgaPixels DecodeRleTga(std::span<const std::uint8_t> data, const TgaHeader& h, std::size_t stride, const Read& read,
                       PixelPlacer& out) {
    const std::size_t pixels = std::size_t{h.width} * h.height;
    const std::size_t pixelsBetweenLooks = std::size_t{h.width} * kRowsBetweenStopLooks;
    std::size_t at = 0, nextLook = 0;
    for (std::size_t done = 0; done < pixels;) {
        if (done >= nextLook) {
            if (DecodeStopped()) return TgaPixels::Stopped;
            nextLook = done + pixelsBetweenLooks;
        }
        if (at >= data.size()) return TgaPixels::Short;
        const std::uint8_t packet = data[at++];
        const std::size_t count = std::min<std::size_t>((packet & 0x7Fu) + 1, pixels - done);
        const std::size_t stored = packet & 0x80 ? stride : count * stride;
        if (stored > data.size() - at) return TgaPixels::Short;
        if (packet & 0x80) {
            const std::uint32_t argb = read(data.data() + at);
            for (std::size_t i = 0; i < count; ++i) out.Put(argb);
        } else {
            DecodePlain(data.data() + at, count, stride, read, out);
        }
        at += stored;
        done += count;
    }
    return TgaPixels::Whole;
}

// The stored data must be able to hold the picture before it is allocated:
// plain pixels whole, RLE at least the fewest packets that cover it.
bool CheckDataLength(const TgaHeader& h, std::size_t available, std::string& error) {
    const std::uint64_t pixels = std::uint64_t{h.width} * h.height;
    const std::uint64_t stride = SampleBytes(PixelSample(h));
    if (!h.Rle())
        return pixels * stride <= available ||
               RefuseTga(error, "damaged TGA: its pixel data runs past the end of the file");
    return (pixels + 127) / 128 * (1 + stride) <= available ||
           RefuseTga(error, "damaged TGA: its RLE data is too short for its picture");
}

}  // namespace

bool LooksLikeTga(std::span<const std::uint8_t> bytes) {
    // No image, colour-mapped, true colour and grey, each plain or RLE, and
    // the first version's two compressed colour-mapped kinds (read by no
    // reader of ours, but a TGA all the same).
    static constexpr std::uint8_t kDefinedTypes[] = {0, 1, 2, 3, 9, 10, 11, 32, 33};
    return bytes.size() >= 3 && bytes[1] <= 1 && std::ranges::find(kDefinedTypes, bytes[2]) != std::end(kDefinedTypes);
}

std::optional<TgaHeaderInfo> ReadTgaHeader(std::span<const std::uint8_t> bytes) {
    TgaHeader h;
    std::string ignored;
    if (!ParseTgaHeader(bytes, h, ignored) || h.width == 0 || h.height == 0) return std::nullopt;
    return TgaHeaderInfo{{h.width, h.height}, HasAlpha(bytes, h)};
}

namespace {

// Every check DecodeTga makes before it allocates the picture.
bool CheckTga(std::span<const std::uint8_t> bytes, TgaHeader& h, std::string& error) {
    if (!ParseTgaHeader(bytes, h, error)) return false;
    if (h.width == 0 || h.height == 0 || h.width > kMaxImageDimension || h.height > kMaxImageDimension) {
        error = "picture size " + std::to_string(h.width) + "x" + std::to_string(h.height) + " is not supported";
        return false;
    }
    if (h.DataStart() > bytes.size()) {
        error = "damaged TGA: its colour map runs past the end of the file";
        return false;
    }
    return CheckDataLength(h, bytes.size() - h.DataStart(), error);
}

}  // namespace

std::optional<TgaHeaderInfo> ReadTgaInfo(std::span<const std::uint8_t> bytes, std::string& error) {
    TgaHeader h;
    if (!CheckTga(bytes, h, error)) return std::nullopt;
    return TgaHeaderInfo{{h.width, h.height}, HasAlpha(bytes, h)};
}

std::optional<Image> DecodeTga(std::span<const std::uint8_t> bytes, std::string& error) {
    TgaHeader h;
    if (!CheckTga(bytes, h, error)) return std::nullopt;
    const std::span<const std::uint8_t> data = bytes.subspan(h.DataStart());

    const bool alpha = HasAlpha(bytes, h);
    Image image = Image::ForOverwrite(h.width, h.height, alpha ? Format::A8R8G8B8 : Format::X8R8G8B8);
    if (image.Empty()) {
        error = "out of memory";
        return std::nullopt;
    }
    std::optional<ColourMap> map;
    if (h.Kind() == kColourMapped) map.emplace(bytes, h);
    const Sample sample = PixelSample(h);
    const std::size_t stride = SampleBytes(sample);
    PixelPlacer out(image, h, alpha);
    const TgaPixels decoded = WithPixelReader(sample, map ? &*map : nullptr, [&](const auto& read) {
        return h.Rle() ? DecodeRleTga(data, h, stride, read, out) : DecodePlainRows(data.data(), h, stride, read, out);
    });
    if (decoded == TgaPixels::Stopped) {
        error = kDecodeStoppedReason;
        return std::nullopt;
    }
    if (decoded == TgaPixels::Short) {
        error = "damaged TGA: its RLE data ends before the picture does";
        return std::nullopt;
    }
    return image;
}

}  // namespace gfx

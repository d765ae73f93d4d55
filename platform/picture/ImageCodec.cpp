/*
 * Finds a picture's file format from its first bytes and passes the bytes to that format's size
 * reader, info reader or decoder, putting each result into the shared PictureSize, ImageInfo or
 * DecodedImage form. ReadPictureSize, ReadPictureInfo and DecodeImage each start from
 * DetectImageFileFormat, so the three agree on which format a file is. Detection tries the fixed
 * signatures in table order, then the PNM check, then the TGA check, as TGA has no signature. A
 * file that no check claims is refused with its first bytes quoted. DecodeImage swaps any failure
 * reason for the stop reason when a stop was requested.
 */
#include "platform/picture/ImageCodec.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/picture/DdsReader.h"
#include "platform/picture/DecodeStop.h"
#include "platform/picture/ImageBmp.h"
#include "platform/picture/ImageGif.h"
#include "platform/picture/ImageHdr.h"
#include "platform/picture/ImageJpeg.h"
#include "platform/picture/ImagePng.h"
#include "platform/picture/ImagePnm.h"
#include "platform/picture/ImageTga.h"

namespace gfx {
namespace {

struct Signature {
    std::string_view magic;
    ImageFileFormat format;
};

// The first signature that matches wins. A short magic such as "BM" claims any file starting with
// those two bytes, before the PNM and TGA checks are tried.
constexpr std::array kSignatures{
    Signature{"\x89PNG\r\n\x1a\n", ImageFileFormat::Png}, Signature{"\xFF\xD8\xFF", ImageFileFormat::Jpg},
    Signature{"BM", ImageFileFormat::Bmp},                Signature{"GIF87a", ImageFileFormat::Gif},
    Signature{"GIF89a", ImageFileFormat::Gif},            Signature{"DDS ", ImageFileFormat::Dds},
    Signature{"#?RADIANCE", ImageFileFormat::Hdr},        Signature{"#?RGBE", ImageFileFormat::Hdr},
};

// A picture of one level, as every decoder but DDS's gives it.
std::optional<DecodedImage> SingleLevel(std::optional<Image> image, ImageFileFormat file) {
    // An empty result passes through unchanged, so the error the decoder set is kept.
    if (!image) return std::nullopt;
    DecodedImage decoded;
    // The fourth field is the level count, which DecodeDds fills with the number of levels. A
    // picture from any other decoder has exactly 1.
    decoded.info = {image->Width(), image->Height(), 1, 1, image->PixelFormat(), file};
    decoded.levels.push_back(std::move(*image));
    return decoded;
}

std::optional<DecodedImage> DecodeDds(std::span<const std::uint8_t> bytes, std::string& error) {
    auto dds = ReadDds(bytes, error);
    if (!dds) return std::nullopt;
    DecodedImage decoded;
    // The picture's size is taken from its first level.
    decoded.info = {dds->levels[0].Width(), dds->levels[0].Height(), 1,
                    static_cast<std::uint32_t>(dds->levels.size()), dds->format, ImageFileFormat::Dds};
    decoded.levels = std::move(dds->levels);
    return decoded;
}

// The limit every decoder applies before it allocates the picture.
bool SupportedSize(std::int64_t width, std::int64_t height, std::string& error) {
    // The sizes are 64-bit, so a header value that is negative or past 32 bits is compared as it
    // is, without wrapping. For example, 0x5 fails on the zero height and 5x-3 fails on the
    // negative height.
    if (width > 0 && height > 0 && width <= kMaxImageDimension && height <= kMaxImageDimension) return true;
    error = "picture size " + std::to_string(width) + "x" + std::to_string(height) + " is not supported";
    return false;
}

}  // namespace

std::optional<ImageFileFormat> DetectImageFileFormat(std::span<const std::uint8_t> bytes) {
    // The length is checked before memcmp, so a file shorter than a magic is never read past its
    // end.
    for (const Signature& s : kSignatures)
        if (bytes.size() >= s.magic.size() && std::memcmp(bytes.data(), s.magic.data(), s.magic.size()) == 0)
            return s.format;
    // PNM is tried before TGA, so a file that passes both checks is read as PNM.
    if (LooksLikePnm(bytes)) return ImageFileFormat::Ppm;
    if (LooksLikeTga(bytes)) return ImageFileFormat::Tga;
    return std::nullopt;
}

namespace {

// The first bytes of a file as text: printable ASCII as it is, any other
// byte (and a quote or backslash) as \xNN.
std::string FirstBytesQuoted(std::span<const std::uint8_t> bytes) {
    // A 10-byte file shows its first 8 bytes followed by an ellipsis. A file of 8 bytes or fewer
    // is shown whole.
    constexpr std::size_t kShown = 8;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "\"";
    for (const std::uint8_t c : bytes.first(std::min(bytes.size(), kShown))) {
        // A quote or backslash is escaped as well, so the quoted text cannot end early or read as
        // an escape. For example, a line feed becomes \x0A.
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\')
            text += static_cast<char>(c);
        else
            text += {'\\', 'x', kHex[c >> 4], kHex[c & 15]};
    }
    // The ellipsis goes after the closing quote, marking that the file goes on past the bytes
    // shown.
    return text + (bytes.size() > kShown ? "\"..." : "\"");
}

// A file of no format we read is refused as such, with what it starts with,
// rather than with a fault of one format it is not.
std::nullopt_t RefuseUnknownFormat(std::span<const std::uint8_t> bytes, std::string& error) {
    error = "not a picture format that is read: ";
    // An empty file gets its own wording, since it has no bytes to quote.
    error += bytes.empty() ? "the file is empty" : "it starts " + FirstBytesQuoted(bytes);
    return std::nullopt;
}

}  // namespace

Image ImageFromRgba(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, Format format) {
    Image image = Image::ForOverwrite(width, height, format);
    // An empty image is returned as it is, and the caller has to check Empty.
    if (image.Empty()) return image;
    // ORing 0xFF into the alpha byte makes an X8R8G8B8 picture opaque whatever alpha the source
    // holds. An A8R8G8B8 picture keeps the source alpha as it is.
    const std::uint8_t alphaForce = format == Format::X8R8G8B8 ? 0xFF : 0;
    for (std::uint32_t y = 0; y < height; ++y) {
        // Source rows are packed at width*4 bytes, while destination rows come from Row, so the
        // image's own pitch may differ. Casting y to size_t first keeps y*width*4 from wrapping in
        // 32 bits.
        const std::uint8_t* source = rgba + static_cast<std::size_t>(y) * width * 4;
        std::uint8_t* dest = image.Row(y);
        // Bytes R G B A become B G R A (0xAARRGGBB in memory).
        for (std::uint32_t x = 0; x < width; ++x, source += 4, dest += 4) {
            dest[0] = source[2];
            dest[1] = source[1];
            dest[2] = source[0];
            dest[3] = source[3] | alphaForce;
        }
    }
    return image;
}

std::optional<PictureSize> ReadPictureSize(std::span<const std::uint8_t> bytes) {
    const auto detected = DetectImageFileFormat(bytes);
    if (!detected) return std::nullopt;
    switch (*detected) {
    case ImageFileFormat::Dds: return ReadDdsSize(bytes);
    case ImageFileFormat::Png: return ReadPngSize(bytes);
    case ImageFileFormat::Jpg: return ReadJpegSize(bytes);
    case ImageFileFormat::Bmp: return ReadBmpSize(bytes);
    case ImageFileFormat::Gif: {
        // A GIF's size is the logical screen that ScanGif reads.
        const auto layout = ScanGif(bytes);
        if (!layout) return std::nullopt;
        return PictureSize{layout->width, layout->height};
    }
    case ImageFileFormat::Ppm: return ReadPnmSize(bytes);
    case ImageFileFormat::Hdr: return ReadHdrSize(bytes);
    case ImageFileFormat::Tga: {
        const auto tga = ReadTgaHeader(bytes);
        if (!tga) return std::nullopt;
        return tga->size;
    }
    }
    // This is reached only for a format value that the switch does not list.
    return std::nullopt;
}

namespace {

// A JPEG is always opaque.
std::optional<ImageInfo> ReadJpegPictureInfo(std::span<const std::uint8_t> bytes, std::string& error) {
    const auto size = ReadJpegInfo(bytes, error);
    if (!size) return std::nullopt;
    return ImageInfo{size->width, size->height, 1, 1, Format::X8R8G8B8, ImageFileFormat::Jpg};
}

// A GIF frame always has alpha (its transparency); the picture is the
// logical screen the file states.
std::optional<ImageInfo> ReadGifInfo(std::span<const std::uint8_t> bytes, std::string& error) {
    const auto layout = ScanGif(bytes);
    if (!layout) {
        error = "damaged GIF picture: no frame";
        return std::nullopt;
    }
    // ScanGif gives no reason, so the damaged-file message and the size limit are both set here.
    if (!SupportedSize(layout->width, layout->height, error)) return std::nullopt;
    return ImageInfo{layout->width, layout->height, 1, 1, Format::A8R8G8B8, ImageFileFormat::Gif};
}

std::optional<ImageInfo> ReadBmpPictureInfo(std::span<const std::uint8_t> bytes, std::string& error) {
    const auto bmp = ReadBmpInfo(bytes, error);
    if (!bmp) return std::nullopt;
    // The BMP format already reflects whether an RLE stream leaves pixels out, so no allowance is
    // made for that here.
    return ImageInfo{bmp->width, bmp->height, 1, 1, bmp->format, ImageFileFormat::Bmp};
}

std::optional<ImageInfo> ReadDdsInfo(std::span<const std::uint8_t> bytes, std::string& error) {
    const auto dds = ReadDdsLayout(bytes, error);
    if (!dds) return std::nullopt;
    return ImageInfo{dds->width, dds->height, 1, dds->levelCount, dds->format, ImageFileFormat::Dds};
}

std::optional<ImageInfo> ReadPnmPictureInfo(std::span<const std::uint8_t> bytes, std::string& error) {
    const auto size = ReadPnmInfo(bytes, error);
    if (!size) return std::nullopt;
    return ImageInfo{size->width, size->height, 1, 1, Format::X8R8G8B8, ImageFileFormat::Ppm};
}

std::optional<ImageInfo> ReadHdrPictureInfo(std::span<const std::uint8_t> bytes, std::string& error) {
    const auto size = ReadHdrInfo(bytes, error);
    if (!size) return std::nullopt;
    return ImageInfo{size->width, size->height, 1, 1, Format::X8R8G8B8, ImageFileFormat::Hdr};
}

// TGA, which has no signature; its alpha is stated in its header.
std::optional<ImageInfo> ReadTgaPictureInfo(std::span<const std::uint8_t> bytes, std::string& error) {
    const auto tga = ReadTgaInfo(bytes, error);
    if (!tga) return std::nullopt;
    return ImageInfo{tga->size.width, tga->size.height, 1, 1, tga->alpha ? Format::A8R8G8B8 : Format::X8R8G8B8,
                     ImageFileFormat::Tga};
}

}  // namespace

std::optional<ImageInfo> ReadPictureInfo(std::span<const std::uint8_t> bytes, std::string& error) {
    const auto detected = DetectImageFileFormat(bytes);
    if (!detected) return RefuseUnknownFormat(bytes, error);
    switch (*detected) {
    case ImageFileFormat::Png: return ReadPngInfo(bytes, error);
    case ImageFileFormat::Jpg: return ReadJpegPictureInfo(bytes, error);
    case ImageFileFormat::Gif: return ReadGifInfo(bytes, error);
    case ImageFileFormat::Bmp: return ReadBmpPictureInfo(bytes, error);
    case ImageFileFormat::Dds: return ReadDdsInfo(bytes, error);
    case ImageFileFormat::Ppm: return ReadPnmPictureInfo(bytes, error);
    case ImageFileFormat::Hdr: return ReadHdrPictureInfo(bytes, error);
    // Every format the switch does not name, TGA included, goes to the TGA reader.
    default: return ReadTgaPictureInfo(bytes, error);
    }
}

std::optional<ImageInfo> ReadPictureInfo(std::span<const std::uint8_t> bytes) {
    std::string ignored;
    // The reason for a failure is discarded here, and only whether the read succeeded is kept.
    return ReadPictureInfo(bytes, ignored);
}

namespace {

// The picture decoded by the decoder of its format.
std::optional<DecodedImage> DecodeDetected(std::span<const std::uint8_t> bytes, std::string& error) {
    const auto detected = DetectImageFileFormat(bytes);
    if (!detected) return RefuseUnknownFormat(bytes, error);
    switch (*detected) {
    case ImageFileFormat::Dds: return DecodeDds(bytes, error);
    case ImageFileFormat::Png: return SingleLevel(DecodePng(bytes, error), ImageFileFormat::Png);
    case ImageFileFormat::Jpg: return SingleLevel(DecodeJpeg(bytes, error), ImageFileFormat::Jpg);
    case ImageFileFormat::Gif: return SingleLevel(DecodeGifFirstFrame(bytes, error), ImageFileFormat::Gif);
    case ImageFileFormat::Bmp: return SingleLevel(DecodeBmp(bytes, error), ImageFileFormat::Bmp);
    case ImageFileFormat::Ppm: return SingleLevel(DecodePnm(bytes, error), ImageFileFormat::Ppm);
    case ImageFileFormat::Hdr: return SingleLevel(DecodeHdr(bytes, error), ImageFileFormat::Hdr);
    // As with the info path, a file detected as anything not named above is decoded as TGA.
    default: return SingleLevel(DecodeTga(bytes, error), ImageFileFormat::Tga);
    }
}

}  // namespace

std::optional<DecodedImage> DecodeImage(std::span<const std::uint8_t> bytes, std::string& error) {
    auto decoded = DecodeDetected(bytes, error);
    // A decoder told to stop fails, whatever reason it gives for it.
    if (!decoded && DecodeStopped()) error = kDecodeStoppedReason;
    return decoded;
}

}  // namespace gfx

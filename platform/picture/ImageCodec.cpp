#include "platform/picture/ImageCodec.h"

#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/picture/DdsReader.h"
#include "platform/picture/ImageBmp.h"
#include "platform/picture/ImageGif.h"
#include "platform/picture/ImageJpeg.h"
#include "platform/picture/ImagePng.h"
#include "platform/picture/ImagePnm.h"
#include "platform/picture/ImageTga.h"

extern "C" {
#include <stb/stb_image.h>
}

namespace gfx {
namespace {

struct Signature {
    std::string_view magic;
    ImageFileFormat format;
};

constexpr std::array kSignatures{
    Signature{"\x89PNG\r\n\x1a\n", ImageFileFormat::Png}, Signature{"\xFF\xD8\xFF", ImageFileFormat::Jpg},
    Signature{"BM", ImageFileFormat::Bmp},                Signature{"GIF87a", ImageFileFormat::Gif},
    Signature{"GIF89a", ImageFileFormat::Gif},            Signature{"DDS ", ImageFileFormat::Dds},
    Signature{"#?RADIANCE", ImageFileFormat::Hdr},        Signature{"#?RGBE", ImageFileFormat::Hdr},
};

struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

// A picture of one level, as every decoder but DDS's gives it.
std::optional<DecodedImage> SingleLevel(std::optional<Image> image, ImageFileFormat file) {
    if (!image) return std::nullopt;
    DecodedImage decoded;
    decoded.info = {image->Width(), image->Height(), 1, 1, image->PixelFormat(), file};
    decoded.levels.push_back(std::move(*image));
    return decoded;
}

std::optional<DecodedImage> DecodeDds(std::span<const std::uint8_t> bytes, std::string& error) {
    auto dds = ReadDds(bytes, error);
    if (!dds) return std::nullopt;
    DecodedImage decoded;
    decoded.info = {dds->levels[0].Width(), dds->levels[0].Height(), 1,
                    static_cast<std::uint32_t>(dds->levels.size()), dds->format, ImageFileFormat::Dds};
    decoded.levels = std::move(dds->levels);
    return decoded;
}

std::optional<PictureSize> ReadStbPictureSize(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels) ||
        width <= 0 || height <= 0)
        return std::nullopt;
    return PictureSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

// HDR pictures, through stb_image: its colours mapped to 8 bits as stb
// maps them (gamma 2.2, clamped).
std::optional<DecodedImage> DecodeHdr(std::span<const std::uint8_t> bytes, std::string& error) {
    const auto size = ReadStbPictureSize(bytes);
    if (!size) {
        const char* reason = stbi_failure_reason();
        error = std::string("unreadable HDR picture: ") + (reason ? reason : "its header cannot be read");
        return std::nullopt;
    }
    if (size->width > kMaxImageDimension || size->height > kMaxImageDimension) {
        error = "picture size " + std::to_string(size->width) + "x" + std::to_string(size->height) + " is not supported";
        return std::nullopt;
    }
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, StbFree> pixels(
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4));
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        error = std::string("damaged HDR picture: ") + (reason ? reason : "its pixels cannot be read");
        return std::nullopt;
    }
    return SingleLevel(ImageFromRgba(pixels.get(), std::uint32_t(width), std::uint32_t(height), Format::X8R8G8B8),
                       ImageFileFormat::Hdr);
}

}  // namespace

std::optional<ImageFileFormat> DetectImageFileFormat(std::span<const std::uint8_t> bytes) {
    for (const Signature& s : kSignatures)
        if (bytes.size() >= s.magic.size() && std::memcmp(bytes.data(), s.magic.data(), s.magic.size()) == 0)
            return s.format;
    if (LooksLikePnm(bytes)) return ImageFileFormat::Ppm;
    return std::nullopt;
}

Image ImageFromRgba(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height, Format format) {
    Image image = Image::ForOverwrite(width, height, format);
    if (image.Empty()) return image;
    const std::uint8_t alphaForce = format == Format::X8R8G8B8 ? 0xFF : 0;
    for (std::uint32_t y = 0; y < height; ++y) {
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
    switch (DetectImageFileFormat(bytes).value_or(ImageFileFormat::Tga)) {
    case ImageFileFormat::Dds: return ReadDdsSize(bytes);
    case ImageFileFormat::Png: return ReadPngSize(bytes);
    case ImageFileFormat::Jpg: return ReadJpegSize(bytes);
    case ImageFileFormat::Bmp: return ReadBmpSize(bytes);
    case ImageFileFormat::Gif: {
        const auto layout = ScanGif(bytes);
        if (!layout) return std::nullopt;
        return PictureSize{layout->width, layout->height};
    }
    case ImageFileFormat::Ppm: return ReadPnmSize(bytes);
    case ImageFileFormat::Hdr: return ReadStbPictureSize(bytes);
    default: {
        const auto tga = ReadTgaHeader(bytes);
        if (!tga) return std::nullopt;
        return tga->size;
    }
    }
}

std::optional<ImageInfo> ReadPictureInfo(std::span<const std::uint8_t> bytes) {
    const auto detected = DetectImageFileFormat(bytes);
    const auto fromSize = [](std::optional<PictureSize> size, Format format,
                             ImageFileFormat file) -> std::optional<ImageInfo> {
        if (!size) return std::nullopt;
        return ImageInfo{size->width, size->height, 1, 1, format, file};
    };
    switch (detected.value_or(ImageFileFormat::Tga)) {
    case ImageFileFormat::Png: return ReadPngInfo(bytes);
    // A JPEG is always opaque, a GIF frame always has alpha (its transparency).
    case ImageFileFormat::Jpg: return fromSize(ReadJpegSize(bytes), Format::X8R8G8B8, ImageFileFormat::Jpg);
    case ImageFileFormat::Gif: {
        const auto layout = ScanGif(bytes);
        if (!layout) return std::nullopt;
        return ImageInfo{layout->width, layout->height, 1, 1, Format::A8R8G8B8, ImageFileFormat::Gif};
    }
    // Whether a BMP or a DDS has alpha can depend on its pixels (a 32-bit BMP
    // whose fourth bytes are all 0, RLE runs that skip pixels): they are read
    // whole.
    case ImageFileFormat::Dds:
    case ImageFileFormat::Bmp: {
        std::string error;
        const auto decoded = DecodeImage(bytes, error);
        if (!decoded) return std::nullopt;
        return decoded->info;
    }
    case ImageFileFormat::Ppm: return fromSize(ReadPnmSize(bytes), Format::X8R8G8B8, ImageFileFormat::Ppm);
    case ImageFileFormat::Hdr: return fromSize(ReadStbPictureSize(bytes), Format::X8R8G8B8, ImageFileFormat::Hdr);
    default: {
        // TGA, which has no signature; its alpha is stated in its header.
        const auto tga = ReadTgaHeader(bytes);
        if (!tga) return std::nullopt;
        return fromSize(tga->size, tga->alpha ? Format::A8R8G8B8 : Format::X8R8G8B8, ImageFileFormat::Tga);
    }
    }
}

std::optional<DecodedImage> DecodeImage(std::span<const std::uint8_t> bytes, std::string& error) {
    const auto detected = DetectImageFileFormat(bytes);
    switch (detected.value_or(ImageFileFormat::Tga)) {
    case ImageFileFormat::Dds: return DecodeDds(bytes, error);
    case ImageFileFormat::Png: return SingleLevel(DecodePng(bytes, error), ImageFileFormat::Png);
    case ImageFileFormat::Jpg: return SingleLevel(DecodeJpeg(bytes, error), ImageFileFormat::Jpg);
    case ImageFileFormat::Gif: return SingleLevel(DecodeGifFirstFrame(bytes, error), ImageFileFormat::Gif);
    case ImageFileFormat::Bmp: return SingleLevel(DecodeBmp(bytes, error), ImageFileFormat::Bmp);
    case ImageFileFormat::Ppm: return SingleLevel(DecodePnm(bytes, error), ImageFileFormat::Ppm);
    case ImageFileFormat::Hdr: return DecodeHdr(bytes, error);
    default: return SingleLevel(DecodeTga(bytes, error), ImageFileFormat::Tga);
    }
}

}  // namespace gfx

#include "platform/picture/TextureLoader.h"

#include <algorithm>

#include "platform/picture/DecodeStop.h"

namespace gfx {
namespace {

std::uint32_t ResolveSize(std::uint32_t asked, std::uint32_t picture) {
    if (asked == 0 || asked == kD3dxDefault) return std::min(NextPowerOfTwo(picture), kMaxImageDimension);
    if (asked == kD3dxDefaultNonPow2 || asked == kD3dxFromFile) return picture;
    return std::min(asked, kMaxImageDimension);
}

std::uint32_t ResolveLevels(std::uint32_t asked, std::uint32_t fileLevels, std::uint32_t width, std::uint32_t height) {
    const std::uint32_t full = FullMipCount(width, height);
    if (asked == 0 || asked == kD3dxDefault) return full;
    if (asked == kD3dxFromFile) return std::clamp(fileLevels, 1u, full);
    return std::min(asked, full);
}

// The file's own levels serve when nothing about them has to change.
bool FileLevelsFit(const DecodedImage& picture, std::uint32_t width, std::uint32_t height, Format format) {
    const Image& top = picture.levels[0];
    return top.Width() == width && top.Height() == height && top.PixelFormat() == format;
}

bool IsArgbLayout(const Image& image) {
    return image.PixelFormat() == Format::A8R8G8B8 || image.PixelFormat() == Format::X8R8G8B8;
}

// The image as 0xAARRGGBB pixels: itself, moved, when it already is.
Image TakeAsArgb(Image image) {
    if (IsArgbLayout(image)) return image;
    return ConvertImage(image, Format::A8R8G8B8);
}

// The 0xAARRGGBB pixels of `level` for the next mip level to be made from:
// the level itself when it holds them, else a conversion kept in `argb`.
const Image& ArgbSource(const Image& level, Image& argb) {
    if (IsArgbLayout(level)) return level;
    argb = ConvertImage(level, Format::A8R8G8B8);
    return argb;
}

// Appends a level made as 0xAARRGGBB pixels in the texture's format and
// gives the pixels the next level is made from: the appended level itself
// when it needed no conversion (moved in, not copied), else `argb`.
const Image& AppendLevel(std::vector<Image>& levels, Image level, Format format, Image& argb) {
    if (level.PixelFormat() == format) {
        levels.push_back(std::move(level));
        return levels.back();
    }
    levels.push_back(ConvertImage(level, format));
    argb = std::move(level);
    return argb;
}

// Whether the preparation was told to stop (DecodeStop.h); the reason then.
bool ToldToStop(std::string& error) {
    if (!DecodeStopped()) return false;
    error = kDecodeStoppedReason;
    return true;
}

}  // namespace

std::uint32_t NextPowerOfTwo(std::uint32_t n) {
    if (n == 0) return 0;
    --n;
    for (std::uint32_t shift = 1; shift < 32; shift <<= 1) n |= n >> shift;
    return n + 1;
}

std::uint64_t TextureExtent::Bytes() const {
    std::uint64_t bytes = 0;
    for (std::uint32_t level = 0; level < levels; ++level)
        bytes += std::uint64_t(LevelSize(width, level)) * LevelSize(height, level) * 4;
    return bytes;
}

TextureExtent TextureExtentFor(PictureSize picture, const TextureLoadOptions& options) {
    if (picture.width == 0 || picture.height == 0) return {};
    const std::uint32_t width = ResolveSize(options.width, picture.width);
    const std::uint32_t height = ResolveSize(options.height, picture.height);
    // A file's own levels are known only once it is decoded: count the most it may bring.
    return {width, height, ResolveLevels(options.mipLevels, FullMipCount(width, height), width, height)};
}

std::optional<TextureImage> PrepareTextureImage(std::span<const std::uint8_t> bytes, const TextureLoadOptions& options,
                                                std::string& error, const std::atomic<bool>* stop) {
    const DecodeStopScope scope(stop);
    auto picture = DecodeImage(bytes, error);
    if (ToldToStop(error) || !picture) return std::nullopt;
    return PrepareTextureImage(std::move(*picture), options, error, stop);
}

std::optional<TextureImage> PrepareTextureImage(DecodedImage picture, const TextureLoadOptions& options,
                                                std::string& error, const std::atomic<bool>* stop) {
    const DecodeStopScope scope(stop);
    const auto filter = FilterFromD3dx(options.filter, ImageFilter::Triangle);
    const auto mipFilter = FilterFromD3dx(options.mipFilter, ImageFilter::Box);
    if (!filter || !mipFilter) {
        error = "unknown filter";
        return std::nullopt;
    }
    const Format format = options.format == Format::Unknown ? picture.info.format : options.format;
    if (!IsTextureFormat(format)) {
        error = "texture format " + std::to_string(static_cast<std::uint32_t>(format)) + " is not supported";
        return std::nullopt;
    }
    if (picture.levels.empty() || picture.levels[0].Empty()) {
        error = "no picture";
        return std::nullopt;
    }
    const std::uint32_t width = ResolveSize(options.width, picture.info.width);
    const std::uint32_t height = ResolveSize(options.height, picture.info.height);
    const std::uint32_t levelCount = ResolveLevels(options.mipLevels, picture.info.mipLevels, width, height);

    TextureImage texture{picture.info, {}};
    Image argb;                       // a level's pixels as 0xAARRGGBB, when the texture's format is another
    const Image* mipSource = nullptr; // the pixels the next level is made from
    if (FileLevelsFit(picture, width, height, format)) {
        picture.levels.resize(std::min<std::size_t>(levelCount, picture.levels.size()));
        texture.levels = std::move(picture.levels);
        texture.levels.reserve(levelCount);
        if (texture.levels.size() < levelCount) mipSource = &ArgbSource(texture.levels.back(), argb);
    } else {
        texture.levels.reserve(levelCount);
        Image sized = ResampleImage(TakeAsArgb(std::move(picture.levels[0])), width, height, *filter);
        if (ToldToStop(error)) return std::nullopt;
        mipSource = &AppendLevel(texture.levels, std::move(sized), format, argb);
    }
    // Each level is made before it is appended: the source it reads (maybe
    // the last level) stays in place until then. A conversion told to stop
    // leaves an empty image: the stop is looked at before a level is made
    // from it.
    while (!ToldToStop(error) && texture.levels.size() < levelCount) {
        Image level = NextMipLevel(*mipSource, *mipFilter);
        if (ToldToStop(error)) return std::nullopt;
        mipSource = &AppendLevel(texture.levels, std::move(level), format, argb);
    }
    if (ToldToStop(error)) return std::nullopt;
    if (std::any_of(texture.levels.begin(), texture.levels.end(), [](const Image& level) { return level.Empty(); })) {
        error = "texture could not be made";
        return std::nullopt;
    }
    return texture;
}

}  // namespace gfx

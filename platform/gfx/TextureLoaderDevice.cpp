/*
 * Builds device textures from picture files and prepared images, and moves pixels between texture
 * levels and in-memory images. A file load runs ReadFile, then CreateTextureFromFileInMemoryEx,
 * which prepares a TextureImage and passes it to CreateTextureFromImage. That creates one texture
 * level per prepared image and fills each level through WriteSurfaceImage. ReadSurfaceImage and
 * WriteSurfaceImage are the only pixel paths used here, and LoadSurfaceFromSurface and
 * ComputeNormalMap are built on them. Failures return an error code, and the loaders leave *out
 * null.
 */
#include "platform/gfx/TextureLoaderDevice.h"

#include "platform/crt/FileBytes.h"

#include <algorithm>
#include <utility>
#include <fstream>

#include "platform/picture/NormalMap.h"

namespace gfx {
namespace {

constexpr std::uint32_t kDefaultTextureSize = 256;

void SetError(std::string* error, const std::string& message) {
    if (error) *error = message;
}

std::optional<std::vector<std::uint8_t>> ReadFile(const std::filesystem::path& path, std::string& error) {
    // The largest picture file we accept: a raw 8192 x 8192 picture and its mips.
    constexpr std::uintmax_t kMaxPictureFileBytes = 384u << 20;
    // For scale: an 8192 x 8192 level at four bytes per pixel is 256 MiB, and a full mip chain
    // adds about a third, near 341 MiB, which fits under 384 MiB.
    return crt::ReadFileBytes(path, kMaxPictureFileBytes, error);
}

}  // namespace

Image ReadSurfaceImage(Surface* surface) {
    if (!surface || !surface->Container()) return {};
    Texture& texture = *surface->Container();
    const std::uint32_t width = surface->Width(), height = surface->Height();
    if (texture.IsRenderTarget()) {
        Device* device = surface->GetDevice();
        std::vector<std::uint32_t> pixels;
        // Render targets are read back through the device as 32-bit ARGB words, and FromArgb turns
        // them into the texture's own format, so both paths return an image in that format.
        if (!device || FAILED(device->ReadPixels(surface, &pixels))) return {};
        return FromArgb(pixels, width, height, texture.GetFormat());
    }
    // Straight into the image: a lock would first copy the level into memory of its own.
    Image image = Image::ForOverwrite(width, height, texture.GetFormat());
    // A failed read gives the same empty Image as a failed allocation, and callers test for it
    // with Empty().
    if (image.Empty() || FAILED(texture.ReadLevel(surface->Level(), image.Bytes()))) return {};
    return image;
}

HRESULT WriteSurfaceImage(Surface* surface, const Image& image) {
    // Only an exact match of size and pixel format is written; nothing is converted or resized
    // here, so callers convert first.
    if (!surface || !surface->Container() || image.Empty() || image.Width() != surface->Width() ||
        image.Height() != surface->Height() || image.PixelFormat() != surface->Container()->GetFormat())
        return kInvalidCall;
    // The image's rows are the level's rows, RowPitch apart: GL takes them as they are.
    return surface->Container()->WriteLevel(surface->Level(), image.Bytes());
}

HRESULT CreateTextureFromImage(Device& device, const TextureImage& image, std::uint32_t usage, Pool pool, Texture** out) {
    if (!out || image.levels.empty()) return kInvalidCall;
    *out = nullptr;
    const Image& top = image.levels[0];
    Texture* created = nullptr;
    // The level count is the number of prepared images, so levels[i] goes to SurfaceLevel(i) and
    // must already have that level's size.
    if (const HRESULT hr = device.CreateTexture(top.Width(), top.Height(), static_cast<std::uint32_t>(image.levels.size()),
                                                usage, top.PixelFormat(), pool, &created);
        FAILED(hr))
        return hr;
    // The Ref holds the texture while the levels are written; *out is set only after every level
    // succeeds, so any failure returns with *out still null.
    auto texture = Ref<Texture>::Adopt(created);
    for (std::uint32_t level = 0; level < image.levels.size(); ++level) {
        const HRESULT hr = WriteSurfaceImage(texture->SurfaceLevel(level).Get(), image.levels[level]);
        if (FAILED(hr)) return hr;
    }
    *out = texture.Detach();
    return kOk;
}

HRESULT CreateTextureFromFileInMemoryEx(Device& device, std::span<const std::uint8_t> bytes,
                                        const TextureLoadOptions& options, std::uint32_t usage, Pool pool,
                                        ImageInfo* info, Texture** out, std::string* error) {
    if (!out) return kInvalidCall;
    *out = nullptr;
    std::string reason;
    const auto image = PrepareTextureImage(bytes, options, reason);
    if (!image) {
        SetError(error, reason);
        return kInvalidCall;
    }
    const HRESULT hr = CreateTextureFromImage(device, *image, usage, pool, out);
    // Every device failure, a refused level write included, gets this one reason; `info` is
    // written only on success.
    if (FAILED(hr)) SetError(error, "the device refused the texture");
    if (SUCCEEDED(hr) && info) *info = image->info;
    return hr;
}

HRESULT CreateTextureFromFileEx(Device& device, const std::filesystem::path& path, const TextureLoadOptions& options,
                                std::uint32_t usage, Pool pool, ImageInfo* info, Texture** out, std::string* error) {
    // Nulled before the read so that an unreadable file still leaves *out null; every read failure
    // returns kNotFound, whatever the reason text says.
    if (out) *out = nullptr;
    std::string reason;
    const auto bytes = ReadFile(path, reason);
    if (!bytes) {
        SetError(error, reason);
        return kNotFound;
    }
    return CreateTextureFromFileInMemoryEx(device, *bytes, options, usage, pool, info, out, error);
}

HRESULT CreateTexture(Device& device, std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                      std::uint32_t usage, Format format, Pool pool, Texture** out) {
    auto size = [](std::uint32_t asked) {
        // Example: width 0 and height 100 give a 256 x 100 texture; a size above
        // kMaxImageDimension is cut down to it.
        if (asked == 0 || asked == kD3dxDefault) return kDefaultTextureSize;
        return std::min(asked, kMaxImageDimension);
    };
    const std::uint32_t w = size(width), h = size(height);
    const std::uint32_t full = FullMipCount(w, h);
    // Example: with a FullMipCount of 9, levels 3 gives 3 levels and levels 20 gives 9.
    const std::uint32_t count = (levels == 0 || levels == kD3dxDefault) ? full : std::min(levels, full);
    return device.CreateTexture(w, h, count, usage, format == Format::Unknown ? Format::A8R8G8B8 : format, pool, out);
}

HRESULT LoadSurfaceFromSurface(Surface* destination, Surface* source, std::uint32_t filter) {
    // Triangle is the fallback handed to FilterFromD3dx; an empty result fails the call before any
    // pixel is read.
    const auto imageFilter = FilterFromD3dx(filter, ImageFilter::Triangle);
    if (!destination || !destination->Container() || !imageFilter) return kInvalidCall;
    Image picture = ReadSurfaceImage(source);
    if (picture.Empty()) return kInvalidCall;
    // The picture passes through A8R8G8B8 so the resampler always sees one format; the last
    // conversion gives the exact format WriteSurfaceImage demands.
    Image sized = ResampleImage(ConvertImage(std::move(picture), Format::A8R8G8B8), destination->Width(),
                                destination->Height(), *imageFilter);
    const Image converted = ConvertImage(std::move(sized), destination->Container()->GetFormat());
    if (converted.Empty()) return kInvalidCall;
    return WriteSurfaceImage(destination, converted);
}

HRESULT ComputeNormalMap(Texture* destination, Texture* source, std::uint32_t flags, std::uint32_t channel,
                         float amplitude) {
    if (!destination || !source) return kInvalidCall;
    // Level 0 of the source is read once and serves as the height field for every destination
    // level, each computed at that level's own size.
    const Image height = ReadSurfaceImage(source->SurfaceLevel(0).Get());
    if (height.Empty()) return kInvalidCall;
    for (std::uint32_t level = 0; level < destination->GetLevelCount(); ++level) {
        Ref<Surface> surface = destination->SurfaceLevel(level);
        Image normals(surface->Width(), surface->Height(), destination->GetFormat());
        // The first level that cannot be computed or written ends the loop; earlier levels stay
        // written.
        if (!ComputeNormalMap(normals, height, flags, channel, amplitude)) return kInvalidCall;
        if (const HRESULT hr = WriteSurfaceImage(surface.Get(), normals); FAILED(hr)) return hr;
    }
    return kOk;
}

}  // namespace gfx

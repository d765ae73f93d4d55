/*
 * Fills FrameData with encoded picture bytes and turns a list of frames into one texture per
 * frame. Durations, source and texture sizes, UV scales and the aspect ratio are recorded in a
 * SpriteFrameInfo. Init instead copies a ready texture set, converting each stored value with
 * FrameTimeOfValue.
 */
#include "render/resources/ResourceLoadingFrames.h"

#include "platform/crt/FileBytes.h"

#include "render/resources/DocResManager.h"
#include "render/resources/ResourceLoading.h"

void FrameData::SetBytes(std::vector<std::uint8_t> data)
{
    size = static_cast<std::int32_t>(data.size());
    bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(data));
}

void FrameData::ReadFile(const kxi_string& path)
{
    // A failed read assigns nothing, so the frame keeps whatever bytes and size it had.
    std::string error;
    if (auto data = crt::ReadFileBytes(ToFileSystemPath(path), kMaxResourceFileBytes, error))
        SetBytes(std::move(*data));
}

void SpriteFrameInfo::Init(const TextureSetEntry& entry)
{
    frameTextures = entry.textures;
    frameDurations.clear();
    for (const std::uint32_t value : entry.values)
        frameDurations.push_back(FrameTimeOfValue(value));
    sourceWidth = textureWidth = entry.width;
    sourceHeight = textureHeight = entry.height;
    ratio = entry.ratio;
    uScale = vScale = 1.0f;
    currentFrame = 0;
    frameStart = 0.0;
}

void CreateFrameTextures(SpriteFrameInfo& list, std::span<const FrameData> frames, bool gif, std::uint32_t filter)
{
    // A default-constructed value, restored when no texture could be made.
    const SpriteFrameInfo initial;
    gfx::TextureLoadOptions options = StandardTextureOptions();
    options.format = gif ? gfx::Format::DXT1 : gfx::Format::Unknown;
    options.filter = filter;

    list.frameTextures.assign(frames.size(), nullptr);
    list.frameDurations.assign(frames.size(), 0.0f);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        gfx::ImageInfo info;
        list.frameTextures[i] = CreateTextureFromBytes(frames[i].Bytes(), options, &info);
        list.frameDurations[i] = frames[i].frameTime;
        // A failed frame keeps a null slot and its duration; the source size comes from the last
        // frame that loaded.
        if (!list.frameTextures[i])
            continue;
        list.sourceWidth = info.width;
        list.sourceHeight = info.height;
    }
    if (!list.HasTexture()) {
        list = initial;
        return;
    }

    list.textureWidth = list.frameTextures.front()->Width();
    list.textureHeight = list.frameTextures.front()->Height();
    // With filter none the picture sits unstretched in the top-left of the texture: a 100 x 50
    // picture in a 128 x 64 texture gives scales 0.78125 and ratio 0.5.
    const bool keepsSize = filter == kFrameFilterNone;
    list.uScale = keepsSize && list.textureWidth ? float(list.sourceWidth) / float(list.textureWidth) : 1.0f;
    list.vScale = keepsSize && list.textureHeight ? float(list.sourceHeight) / float(list.textureHeight) : 1.0f;
    list.ratio = list.sourceWidth ? float(list.sourceHeight) / float(list.sourceWidth) : 1.0f;
}

/*
 * Makes and drives the two textures of a pair. Create and Resize both go through MakeTextures,
 * which releases and remakes both textures on the resource device. SelectCurrent then points
 * m_current at the texture of m_index and reads the size back from that texture. Begin and End
 * bracket drawing through SavedRenderTargets, and Swap flips m_index between 0 and 1 inside that
 * bracket.
 */
#include "render/resources/RenderTargetPair.h"

#include <algorithm>

#include "platform/gfx/Device.h"
#include "render/resources/ResourceLoading.h"

RenderTargetSizing g_RenderTargetSizing;

namespace {

// The largest multiple to try: the multiplier, but never one whose size
// exceeds what any device makes (a huge multiplier would otherwise try
// every smaller one in turn).
std::int64_t LargestUsefulMultiple(const RenderTargetSizing& sizing)
{
    const std::int64_t side = std::max<std::int64_t>(sizing.baseWidth, sizing.baseHeight);
    if (side <= 0)
        return 0;
    // Example: base 3840 x 2160 with multiplier 8 gives side 3840 and 16384 / 3840 = 4, so the
    // loop starts at 4 rather than 8.
    return std::min<std::int64_t>(sizing.multiplier, kMaxRenderTargetSide / side);
}

} // namespace

bool RenderTargetPair::Create()
{
    // Copied once, so the whole loop uses one set of values.
    const RenderTargetSizing sizing = g_RenderTargetSizing;
    if (sizing.multiplier <= 0)
        return false;
    // MakeTextures releases each failed size before the next smaller multiple is tried. With no
    // base size the loop runs no times and the pair ends empty.
    for (std::int64_t k = LargestUsefulMultiple(sizing); k >= 1; --k) {
        const std::int64_t width = k * sizing.baseWidth;
        const std::int64_t height = k * sizing.baseHeight;
        // A negative base side gives a non-positive product, and that multiple is skipped.
        if (width <= 0 || height <= 0)
            continue;
        if (MakeTextures(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height))) {
            SelectCurrent();
            return true;
        }
    }
    ReleaseTextures();
    return false;
}

bool RenderTargetPair::Resize(std::int32_t width, std::int32_t height)
{
    // The size is stored before any check, so after a failed call Width and Height report the
    // request and not a made texture.
    m_width = width;
    m_height = height;
    if (width <= 0 || height <= 0)
        return false;
    if (!MakeTextures(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)))
        return false;
    SelectCurrent();
    return true;
}

bool RenderTargetPair::ResizeAndCopy(gfx::Texture* source, std::int32_t width, std::int32_t height)
{
    if (!Resize(width, height))
        return false;
    gfx::Device* device = GetResourceDevice();
    // Without a source or a device the pair is still resized and true is returned; only the copy
    // is skipped.
    if (source && device)
        CopyLevelZero(*device, m_current.Get(), source);
    return true;
}

void RenderTargetPair::ReleaseTextures()
{
    m_current.Reset();
    for (auto& texture : m_textures)
        texture.Reset();
}

bool RenderTargetPair::Begin(gfx::Texture* texture, TargetChannels channels)
{
    gfx::Device* device = GetResourceDevice();
    if (!device || !texture)
        return false;
    // Dropping first means a second Begin without End saves the device's present target, not the
    // one saved earlier.
    m_saved.Drop();
    return m_saved.Redirect(*device, texture, channels);
}

void RenderTargetPair::End()
{
    // Without a device the saved surfaces are only released, and no device state changes.
    if (gfx::Device* device = GetResourceDevice()) {
        m_saved.Restore(*device);
        return;
    }
    m_saved.Drop();
}

gfx::Texture* RenderTargetPair::Swap()
{
    // m_index alternates 0, 1, 0, and so on; afterwards the texture drawn into until now sits at
    // the other index, which is what is returned.
    m_index = 1 - m_index;
    m_current = m_textures[static_cast<std::size_t>(m_index)];
    gfx::Device* device = GetResourceDevice();
    // An empty pair skips the target change and the clear.
    if (m_current && device) {
        const gfx::Ref<gfx::Surface> level = m_current->SurfaceLevel(0);
        if (level && device->SetRenderTarget(0, level.Get()) == gfx::kOk)
            device->Clear(0, nullptr, gfx::ClearFlags::Target, kSwapClearColour, 1.0f, 0);
    }
    return m_textures[static_cast<std::size_t>(1 - m_index)].Get();
}

bool RenderTargetPair::MakeTextures(std::uint32_t width, std::uint32_t height)
{
    ReleaseTextures();
    gfx::Device* device = GetResourceDevice();
    if (!device)
        return false;
    // Both textures must be made. If the second fails, the first is released too, so the pair
    // never holds only one.
    for (auto& texture : m_textures) {
        if (CreateRenderTargetTexture(*device, texture, width, height, gfx::Usage::RenderTarget) != gfx::kOk) {
            ReleaseTextures();
            return false;
        }
    }
    return true;
}

void RenderTargetPair::SelectCurrent()
{
    m_current = m_textures[static_cast<std::size_t>(m_index)];
    // Reading level 0 makes Width and Height describe the texture actually made.
    const TextureSize size = LevelZeroSize(m_current.Get());
    m_width = static_cast<std::int32_t>(size.width);
    m_height = static_cast<std::int32_t>(size.height);
}

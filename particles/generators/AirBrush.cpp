/*
 * Airbrush generators keep a list of dabs, each a positioned particle with channel values. They
 * read and write the dabs across three stored layouts and draw them as rotated quads in a single
 * layer of the particles object. Adding a dab or a change of timeline level rebuilds the quads.
 * The custom brush adds an image and a frame clock, keeps animated frames only for .gif files, and
 * draws with the current frame. BuildGeometry must run first, since it creates the layer that
 * LockDabLayer resizes.
 */
#include "particles/generators/AirBrush.h"

#include <algorithm>

#include "particles/engine/core/SpeedPercent.h"
#include "particles/generators/ParticlesObj.h"
#include "particles/generators/TimelineLevel.h"
#include "render/resources/ResourceLoadingFrames.h"

namespace {

// Version 1 dabs hold only a position. Version 2 adds a count of single floats, and version 3 a
// count of float pairs.
constexpr std::int32_t kFirstVersionWithChannels = 2;
constexpr std::int32_t kFirstVersionWithPairs = 3;
// x, y, z and the pair count.
constexpr std::size_t kMinStoredDabBytes = 16;
// A version 1 dab is x, y and z only.
constexpr std::size_t kMinLegacyDabBytes = 12;

GenParticle DabAt(const math::Vec3& point)
{
    GenParticle dab;
    dab.Init(point.x, point.y, point.z);
    return dab;
}

GenParticle ReadDab(ArchiveReader ar, std::int32_t version)
{
    const float x = ar.ReadFloat();
    const float y = ar.ReadFloat();
    const float z = ar.ReadFloat();
    GenParticle dab = DabAt({x, y, z});
    if (version < kFirstVersionWithChannels)
        return dab;
    const bool pairs = version >= kFirstVersionWithPairs;
    // ReadCount is given the size of one element: 8 bytes per pair or 4 per single float.
    const std::size_t count = ar.ReadCount(pairs ? 8 : 4);
    for (std::size_t k = 0; k < count; ++k) {
        const float first = ar.ReadFloat();
        const float second = pairs ? ar.ReadFloat() : 0.0f;
        // Values past kStoredPairs are still read, so the next dab starts in the right place, and
        // are then dropped.
        if (k >= DS_AirBrush::kStoredPairs)
            continue;
        dab.channels[k] = first;
        // The second value of pair k goes to channel k + kStoredPairs.
        if (pairs)
            dab.channels[k + DS_AirBrush::kStoredPairs] = second;
    }
    // Version 2 dabs also clear the last channel.
    if (!pairs)
        dab.channels[GenParticle::kChannelCount - 1] = 0.0f;
    return dab;
}

void WriteDab(ArchiveWriter ar, const GenParticle& dab)
{
    ar->WriteFloat(dab.position.x);
    ar->WriteFloat(dab.position.y);
    ar->WriteFloat(dab.position.z);
    // Every dab is written in the pair layout with exactly kStoredPairs pairs.
    ar->WriteDword(DS_AirBrush::kStoredPairs);
    for (std::uint32_t k = 0; k < DS_AirBrush::kStoredPairs; ++k) {
        ar->WriteFloat(dab.channels[k]);
        ar->WriteFloat(dab.channels[k + DS_AirBrush::kStoredPairs]);
    }
}

} // namespace

// ---- DS_AirBrush ---------------------------------------------------------------------

std::int32_t DrawnDabCount(const GenParticleList& dabs)
{
    // At most kMaxLayerQuads dabs are drawn; any more are kept but not drawn.
    return static_cast<std::int32_t>(std::min<std::size_t>(dabs.size(), DS_ParticlesObj::kMaxLayerQuads));
}

void DS_AirBrush::ReadAirBrushSection(ArchiveReader ar)
{
    const std::int32_t version = ar.ReadSectionHeader().version;
    brushSize.StoreValue(ar.ReadDword());
    // The smallest possible dab size depends on the layout, and the count is checked against it.
    const std::size_t minBytes = version < kFirstVersionWithChannels ? kMinLegacyDabBytes : kMinStoredDabBytes;
    // The lambda captures the section version so every dab is read with that layout.
    ReadCountedVector(ar, dabs, minBytes, [version](ArchiveReader element) { return ReadDab(element, version); });
    // The texture generator section comes after the dabs, just as Save writes it last.
    ReadTexGeneratorSection(ar);
}

void DS_AirBrush::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kSectionName));
    ar->WriteVersion(kWrittenVersion);
    ar->WriteDword(brushSize.value);
    ar->WriteDword(static_cast<std::uint32_t>(dabs.size()));
    for (const GenParticle& dab : dabs)
        WriteDab(ar, dab);
    DS_TexParticleGenerator::Save(ar);
}

void DS_AirBrush::AddParticleAt(const math::Vec3& point, const DabStroke&)
{
    // Each new dab rebuilds the quads at once.
    dabs.push_back(DabAt(point));
    RebuildBrushQuads();
}

void DS_AirBrush::BuildGeometry(DS_ParticlesObj& target)
{
    DS_TexParticleGenerator::BuildGeometry(target);
    PrepareMaskSurface();
    // One layer, emptied here; RebuildBrushQuads sizes and fills it.
    target.SetLayerCount(1);
    target.ResizeLayer(0, 0);
}

QuadBatchBuffer::QuadLock DS_AirBrush::LockDabLayer(std::int32_t& count)
{
    // The count is set to zero first, so callers see 0 when there is no render object.
    count = 0;
    if (!renderObject)
        return {};
    count = DrawnDabCount(dabs);
    // The layer is resized before it is locked, so the locked buffer holds `count` quads.
    renderObject->ResizeLayer(0, count);
    return renderObject->LockLayer(0);
}

void DS_AirBrush::RebuildBrushQuads()
{
    std::int32_t count = 0;
    const DS_ParticlesObj::LayerLock lock = LockDabLayer(count);
    if (!lock)
        return;
    const float width = static_cast<float>(brushSize.value);
    // The timeline level is read once per rebuild and applied to every quad.
    const float level = CurrentTimelineLevel(*this);
    std::int32_t index = 0;
    for (const GenParticle& dab : dabs) {
        if (index >= count)
            break;
        // The height is the width times aspect; a brush size of 32 with aspect 0.5 gives a 32 by
        // 16 quad.
        renderObject->SetRotatedParticleQuad(index++, dab, width, width * aspect, level, colour);
    }
}

void DS_AirBrush::Render(DS_ABRender& renderer, DS_ParticlesObj& target)
{
    DrawMaskedLayer(renderer, target, LoadedTexture(0));
}

// ---- DS_CustomAirBrush ---------------------------------------------------------------

DS_CustomAirBrush::DS_CustomAirBrush()
{
    // The frame speed is a percentage on the same scale as the tree speed.
    frameSpeed.Rescale(kSpeedPercentScale, 0.0f);
}

void DS_CustomAirBrush::ReadBody(ArchiveReader ar, std::int32_t)
{
    // Read order: image link, frame speed, then the airbrush section with its header, dabs and
    // texture generator section.
    ReadImageFileLink(ar, image);
    frameSpeed.QuietSet(ar.ReadDword());
    ReadAirBrushSection(ar);
}

void DS_CustomAirBrush::Save(ArchiveWriter ar) const
{
    // The image is registered with the resource manager before the record is written.
    if (DS_DocResManager* manager = CurrentDocResManager())
        manager->RegisterImage(image);
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    WriteFileLink(ar, image);
    ar->WriteDword(frameSpeed.value);
    DS_AirBrush::Save(ar);
}

std::unique_ptr<DS_ParticleGenerator> DS_CustomAirBrush::Clone() const
{
    return std::make_unique<DS_CustomAirBrush>(*this);
}

void DS_CustomAirBrush::BuildGeometry(DS_ParticlesObj& target)
{
    DS_AirBrush::BuildGeometry(target);
    if (DS_DocResManager* manager = CurrentDocResManager()) {
        // An animated picture keeps its frames only when asked for as one.
        if (GetFileExtension(image.GetPath()) == u".gif") {
            frames = manager->GetAnimatedTexture(image, kFrameFilterDefault);
        } else {
            frames = SpriteFrameInfo{};
            frames.Init(manager->GetTexture(image));
        }
        // The aspect is updated only when a manager exists; otherwise the previous value stays.
        aspect = frames.ratio;
    }
    // The quads are rebuilt even when no manager was found.
    RebuildAtCurrentLevel();
}

void DS_CustomAirBrush::RebuildAtCurrentLevel()
{
    // The level is remembered so Step rebuilds only when it changes.
    m_builtLevel = CurrentTimelineLevel(*this);
    RebuildBrushQuads();
}

void DS_CustomAirBrush::Step(double localTime, DS_ParticlesObj&)
{
    frameSpeed.Advance(localTime);
    // The frame is picked from the total scaled time, not from this step alone.
    FrameSequence::Step(frames, frameSpeed.Total());
    if (CurrentTimelineLevel(*this) != m_builtLevel)
        RebuildAtCurrentLevel();
}

void DS_CustomAirBrush::Render(DS_ABRender& renderer, DS_ParticlesObj& target)
{
    DrawMaskedLayer(renderer, target, frames.CurrentTexture());
}

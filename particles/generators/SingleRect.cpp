/*
 * Serialises the single-rect section and builds its one quad. BuildGeometry places the generator
 * and sizes the render object to one layer holding one quad. BuildRect then locks layer 0 of the
 * kept render object and writes the rect's quad with flipped texture coordinates and one packed
 * colour. DS_Plant puts its own section in front of that one and advances a sway clock in Step. In
 * Render it passes the clock and three scaled parameters to the effect's "Main" technique and
 * draws layer 0.
 */
#include "particles/generators/SingleRect.h"

#include "objectmodel/ParamRecords.h"
#include "particles/generators/ParticlesObj.h"
#include "particles/generators/TimelineLevel.h"
#include "render/objects/ABRender.h"

namespace {

// The scale the constructor gives the sway speed's stored value, with an offset of 0.
constexpr float kSwayScale = 0.02f;

} // namespace

// ---- DS_SingleRectGN -------------------------------------------------------------

void DS_SingleRectGN::Save(ArchiveWriter ar) const
{
    // Name and version first, then the rect, then the static section: ReadSingleRectSection reads
    // them back in that order.
    ar->WriteWideString(kxi_string(kSectionName));
    ar->WriteVersion(kWrittenVersion);
    WriteMediaQuad(ar, rect);
    DS_StaticGenerator::Save(ar);
}

void DS_SingleRectGN::ReadSingleRectSection(ArchiveReader ar)
{
    // The header's version decides whether two extra floats follow the rect.
    const std::int32_t version = ar.ReadSectionHeader().version;
    ReadMediaQuad(ar, rect);
    // Versions 0 and 1 carry two floats after the rect. They are read and dropped so that the
    // static section that follows starts in the right place.
    if (version < kFirstVersionWithoutExtras) {
        ar.ReadFloat();
        ar.ReadFloat();
    }
    ReadStaticSection(ar);
}

void DS_SingleRectGN::BuildGeometry(DS_ParticlesObj& target)
{
    // The base build keeps the render object, so BuildRect below has a target to write into.
    DS_StaticGenerator::BuildGeometry(target);
    // One layer with room for one quad, because BuildRect writes only quad 0 of layer 0.
    target.SetLayerCount(1);
    target.ResizeLayer(0, 1);
    BuildRect();
}

GenQuad BuildMirroredRectQuad(const MediaQuad& rect, bool mirrorTopBottom, bool mirrorLeftRight, std::uint32_t argb)
{
    // Flips texture coordinates in place: u becomes 1 - u, so u 0 turns to 1. With both flags set,
    // the picture is turned half a turn.
    GenQuad quad = BuildQuadFromCorners(rect);
    for (QuadBatchVertex& vertex : quad) {
        if (mirrorLeftRight)
            vertex.u = 1.0f - vertex.u;
        if (mirrorTopBottom)
            vertex.v = 1.0f - vertex.v;
        vertex.colour = argb;
    }
    return quad;
}

void DS_SingleRectGN::BuildRect()
{
    // Before BuildGeometry there is no render object. If the lock fails, nothing is written
    // either.
    if (!renderObject)
        return;
    const DS_ParticlesObj::LayerLock lock = renderObject->LockLayer(0);
    if (!lock)
        return;
    // Only the first colour and its scaled opacity tint the quad.
    const std::uint32_t argb = PackVertexColor(colour.colour.value, static_cast<float>(colour.opacity.Scaled()));
    // mirrorV drives the top-bottom flip and mirrorH the left-right flip.
    renderObject->SetQuad(0, 0, BuildMirroredRectQuad(rect, mirrorV.value != 0, mirrorH.value != 0, argb));
}

// ---- DS_Plant ------------------------------------------------------------------------

DS_Plant::DS_Plant()
{
    // The scale is set here. ReadBody replaces only the stored value and then recomputes the
    // scaled one.
    swaySpeed.Rescale(kSwayScale, 0.0f);
}

void DS_Plant::ReadBody(ArchiveReader ar, std::int32_t)
{
    // Reads in Save's order: sway speed, frequency, W and B magnitude, then the single-rect
    // section.
    swaySpeed.StoreValue(ar.ReadDword());
    swaySpeed.UpdateScaled();
    frequency.QuietSet(ar.ReadDword());
    wMagnitude.QuietSet(ar.ReadDword());
    bMagnitude.QuietSet(ar.ReadDword());
    ReadSingleRectSection(ar);
}

void DS_Plant::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    ar->WriteDword(swaySpeed.value);
    ar->WriteDword(frequency.value);
    ar->WriteDword(wMagnitude.value);
    ar->WriteDword(bMagnitude.value);
    DS_SingleRectGN::Save(ar);
}

std::unique_ptr<DS_ParticleGenerator> DS_Plant::Clone() const
{
    return std::make_unique<DS_Plant>(*this);
}

void DS_Plant::Step(double localTime, DS_ParticlesObj&)
{
    swaySpeed.Advance(localTime);
    // The sway is a sine of frequency x time, the same again after
    // 1 / frequency: the clock is kept within that, so that a plant shown
    // for weeks still sways by a frame's step.
    const float f = frequency.Scaled();
    // A frequency of 0 or below has no period, so the clock is never wrapped. A frequency of 0.5
    // wraps it every 2 s.
    if (f > 0.0f)
        swaySpeed.WrapTotal(1.0 / static_cast<double>(f));
}

math::Vec4 DS_Plant::SwayColour() const
{
    math::Vec4 colourFactor{1.0f, 1.0f, 1.0f, 1.0f};
    // In clock mode 1 the timeline fades the plant through alpha. In other modes it stays opaque
    // white.
    if (timing.clockMode.value == 1)
        colourFactor.w = CurrentTimelineLevel(*this);
    return colourFactor;
}

void DS_Plant::Render(DS_ABRender& renderer, DS_ParticlesObj& target)
{
    // Only texture entry 0 is used, and its first frame goes to "Texture".
    gfx::Texture* texture = LoadedTexture(0);
    if (!effect || !texture)
        return;
    effect->SetTechnique("Main");
    effect->SetTexture("Texture", texture);
    // The wrapped total of the sway clock, so the time the shader gets stays small.
    effect->SetFloat("Time", static_cast<float>(swaySpeed.Total()));
    effect->SetFloat("Frequency", frequency.Scaled());
    effect->SetFloat("WMagnitude", wMagnitude.Scaled());
    effect->SetFloat("BMagnitude", bMagnitude.Scaled());
    const math::Vec4 colourFactor = SwayColour();
    const float components[4] = {colourFactor.x, colourFactor.y, colourFactor.z, colourFactor.w};
    // Passed as four floats in x, y, z, w order.
    effect->SetFloatArray("color", components, 4);
    // Layer 0 holds the quad that BuildRect wrote.
    target.DrawLayer(renderer, 0, effect.Get());
}

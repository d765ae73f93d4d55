/*
 * Implements the day-to-night tint and the heat shimmer. Both attach with a grid, set their shader
 * inputs in Apply once ReadyToApply passes, and draw by technique. Both store their fields in the
 * order ReadBody reads them, followed by the base effect level. The heat effect keeps a second
 * clock in its speed parameter: Update advances it, and Apply reads it as the bump map's offset.
 */
#include "effects/DayNightHeatFX.h"

#include <cmath>

#include "effects/FireFX.h"
#include "objectmodel/StoredParams.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/Device.h"
#include "render/objects/ABRender.h"
#include "render/resources/ResourceLoading.h"
#include "render/resources/SharedResource.h"

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kShimmerSpeedScale = 0.001f;
constexpr std::uint32_t kDefaultShimmerSpeed = 1;
constexpr std::int32_t kHeatGridCells = 2;

} // namespace

// ---- DS_DayToNight

std::unique_ptr<DS_FX_Constructor> DS_DayToNight::Clone() const
{
    return std::make_unique<DS_DayToNight>(*this);
}

void DS_DayToNight::Attach(gfx::Ref<gfx::Texture>* holder)
{
    AttachWithGrid(holder);
}

float DS_DayToNight::Fade() const
{
    // Level 0 gives 0, level 1 gives 1 and level 0.5 gives about 0.707, so the tint rises fastest
    // early on and levels off near full.
    return std::sin(TimelineLevel() * kHalfPi);
}

void DS_DayToNight::Apply(DS_ABRender& host)
{
    if (!ReadyToApply(host))
        return;
    SetCommonParams(host);
    const auto rgb = ColourRefToFloats(multiplyColour.value);
    // The multiply colour carries no alpha of its own; its alpha is always 1.
    const float multiply[4] = {rgb[0], rgb[1], rgb[2], 1.0f};
    effect->SetFloatArray("mul_color", multiply, 4);
    const float softLight[4] = {softLightColour.r, softLightColour.g, softLightColour.b, softLightColour.a};
    effect->SetFloatArray("soft_light_color", softLight, 4);
    effect->SetFloat("Fade", Fade());
    effect->SetFloat("Disaturate", desaturation.Scaled());
    DrawWithTechnique(host);
}

void DS_DayToNight::ReadBody(ArchiveReader ar, std::int32_t)
{
    ReadParamValue(ar, multiplyColour);
    ReadColorHSB(ar, softLightColour);
    ReadChangedParamValue(ar, desaturation);
    DS_FX_Constructor::Load(ar, *this);
}

void DS_DayToNight::Save(ArchiveWriter ar) const
{
    WriteLevelHeader(ar, kSectionName, kWrittenVersion);
    WriteParamValue(ar, multiplyColour);
    WriteColorHSB(ar, softLightColour);
    WriteParamValue(ar, desaturation);
    SaveFxLevel(ar);
}

// ---- DS_HeatDistortion

DS_HeatDistortion::DS_HeatDistortion()
{
    // The scale is set before the default value is stored, so that value is taken with this scale.
    shimmerSpeed.Rescale(kShimmerSpeedScale, 0.0f);
    shimmerSpeed.SetValue(kDefaultShimmerSpeed, nullptr);
}

std::unique_ptr<DS_FX_Constructor> DS_HeatDistortion::Clone() const
{
    return std::make_unique<DS_HeatDistortion>(*this);
}

void DS_HeatDistortion::Attach(gfx::Ref<gfx::Texture>* holder)
{
    DS_FX_Constructor::Attach(holder);
    // The grid is built only when a resource device exists; the quad mesh and the bump picture are
    // fetched either way.
    if (gfx::Device* device = GetResourceDevice())
        grid.BuildGrid(*device, kHeatGridCells, kHeatGridCells);
    RebuildQuadMesh();
    bumpTexture = FirstTextureOfLink(CommonResImageLink(kCommonResHeatBumpPicture));
}

void DS_HeatDistortion::Update(double localTime)
{
    DS_FX_Constructor::Update(localTime);
    shimmerSpeed.Advance(localTime);
    // The phase shifts a bump picture that repeats every 1 (its sampler
    // wraps): kept within that, it still moves after weeks.
    shimmerSpeed.WrapTotal(1.0);
}

void DS_HeatDistortion::Apply(DS_ABRender& host)
{
    float width = 0.0f, height = 0.0f;
    // Without the host picture's size nothing is drawn, because the bump scale below needs its
    // height-to-width ratio.
    if (!ReadyToApply(host) || !HostPictureSize(host, width, height))
        return;
    SetCommonParams(host);
    effect->SetFloat("stenght", strength.Scaled() * kStrengthFactor);
    const float q = ShimmerPhase();
    // Shifting by q along x and by -q along y scrolls the bump map diagonally.
    const float offset[2] = {q, -q};
    effect->SetFloatArray("Offset", offset, 2);
    const float k = bumpScale.Scaled();
    // The vertical factor follows the picture's aspect: k = 1 on a 1920 x 1080 picture gives {1,
    // 0.5625}.
    const float bump[2] = {k, k * height / width};
    effect->SetFloatArray("bump_scale", bump, 2);
    effect->SetTexture("Bumpmap", bumpTexture.Get());
    DrawWithTechnique(host);
}

void DS_HeatDistortion::ReadBody(ArchiveReader ar, std::int32_t)
{
    ReadParamValue(ar, shimmerSpeed);
    ReadChangedParamValue(ar, strength);
    ReadChangedParamValue(ar, bumpScale);
    DS_FX_Constructor::Load(ar, *this);
}

void DS_HeatDistortion::Save(ArchiveWriter ar) const
{
    // Written in the order ReadBody reads them, then the base effect level.
    WriteLevelHeader(ar, kSectionName, kWrittenVersion);
    WriteParamValue(ar, shimmerSpeed);
    WriteParamValue(ar, strength);
    WriteParamValue(ar, bumpScale);
    SaveFxLevel(ar);
}

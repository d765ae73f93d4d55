/*
 * Two region effects that slide pictures along the DS_DirectionBased direction. Attach sizes the
 * per-instance state and takes each picture's first frame. For the waterfall, Update turns the
 * clock's phase into per-layer shifts, per-layer translucencies and a noise offset, and Apply only
 * hands those to the effect. The cloud works out its drift inside Apply and uses the mask shift
 * that RebuildQuadMesh derives from the region corners. ReadBody and Save must list the fields in
 * the same order.
 */
#include "effects/WaterfallCloudFX.h"

#include <algorithm>
#include <cmath>

#include "objectmodel/StoredParams.h"
#include "render/objects/ABRender.h"
#include "render/resources/DocResManager.h"
#include "render/quads/QuadTextured.h"
#include "render/resources/ScreenInfo.h"

namespace {

// The noise scrolls a tenth of the layers' way per phase unit.
constexpr float kNoiseDrift = 0.1f;

// Splits a COLORREF into red, green and blue from the low byte upward, each scaled to 0..1. For
// example, 0x0000FF gives {1, 0, 0}.
std::array<float, 3> Rgb(COLORREF colour)
{
    return {static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
            static_cast<float>((colour >> 16) & 0xFF) / 255.0f};
}

// The first frame of the picture `link` names in the current document.
gfx::Ref<gfx::Texture> FirstFrame(const DS_ImageFileLink& link)
{
    DS_DocResManager* manager = CurrentDocResManager();
    // With no document manager the result is an empty reference, so the pass that would read the
    // picture is skipped in Apply.
    if (!manager)
        return {};
    return manager->GetTexture(link).GetFirst().texture;
}

} // namespace

// ---- DS_WaterfallFX

DS_WaterfallFX::DS_WaterfallFX()
{
    SetSpeed(0.02f, 1);
    magnitude.Rescale(0.004f, 0.0f);
}

std::unique_ptr<DS_FX_Constructor> DS_WaterfallFX::Clone() const
{
    return std::make_unique<DS_WaterfallFX>(*this);
}

void DS_WaterfallFX::Attach(gfx::Ref<gfx::Texture>* holder)
{
    // resize keeps the existing records and drops the extra ones. A stored count of 0 leaves no
    // layers, so the stagger is 0 and DrawLayers is skipped. A count of 100 keeps 64.
    layers.resize(std::min(layerCount.value, kMaxLayers));
    // The frame is taken here only, so a changed noiseLink shows after the next Attach.
    noiseTexture = FirstFrame(noiseLink);
    AttachWithGrid(holder);
}

void DS_WaterfallFX::Update(double localTime)
{
    DS_FX_Constructor::Update(localTime);
    // The phase has no period common to the layers and the noise (its drift
    // runs along any direction at any scale), so each use is reduced by its
    // own period in double: a layer reads only the fraction of its phase,
    // and the noise picture wraps, so a whole number of cycles or of the
    // picture's widths changes nothing on screen.
    const double p = ExactPhase();
    const float m = magnitude.Scaled();
    const float peak = translucency.Scaled();
    // With 4 layers the stagger is 0.25, so layer i reads the phase p + i/4 and the layers' cycles
    // are spread evenly.
    const float stagger = layers.empty() ? 0.0f : 1.0f / static_cast<float>(layers.size());
    double q = p;
    for (Layer& layer : layers) {
        const float f = FractionOf(q);
        // The shift runs from 0 to -direction * m over a cycle and then jumps back when f wraps.
        // At that moment the translucency below is 0, so the jump is not seen.
        layer.shiftX = -direction.x * f * m;
        layer.shiftY = -direction.y * f * m;
        // A triangle over the cycle: f = 0 gives 0, f = 0.25 gives 0.5 * peak, and f = 0.5 gives
        // peak.
        layer.translucency = (1.0f - std::fabs(2.0f * f - 1.0f)) * peak;
        q += stagger;
    }
    // Dividing by the sampling scale keeps the drift in the noise picture's own units. Each
    // component is then wrapped to one picture width.
    const double drift = kNoiseDrift * p / SamplingScale();
    noiseShift = {WithinPeriod(-direction.x * drift, 1.0), WithinPeriod(-direction.y * drift, 1.0)};
}

void DS_WaterfallFX::Apply(DS_ABRender& host)
{
    float width = 0.0f, height = 0.0f;
    // Without a ready effect or a known picture size, nothing is drawn, not even the restored
    // picture.
    if (!ReadyToApply(host) || !HostPictureSize(host, width, height))
        return;
    // The light cleared the target for a mode: the picture goes back first,
    // hidden or not, so that only the region changes.
    if (mode.value != 0)
        RestoreComposite(host);
    // Mask and background are bound even when the effect is hidden.
    effect->SetTexture("Mask", GetTextureHolder()->Get());
    effect->SetTexture("Background", host.GetTargetTexture());
    if (hidden.value != 0)
        return;
    // The noise pass draws before the layers, so the layers land on the rippled picture.
    if (noiseAmplitude.value > 0 && noiseTexture)
        DrawNoise(host, width, height);
    if (!layers.empty())
        DrawLayers(host);
}

void DS_WaterfallFX::DrawNoise(DS_ABRender& host, float width, float height)
{
    const float s = SamplingScale();
    effect->SetTexture("NoiseMap", noiseTexture.Get());
    effect->SetTechnique("Noise");
    effect->SetFloatArray("noise_shift", noiseShift.data(), 2);
    // The x scale carries the aspect ratio. For example, 800 x 600 with s = 1 gives {1.333, 1}.
    const float bumpScale[2] = {width / height / s, 1.0f / s};
    effect->SetFloatArray("bump_scale", bumpScale, 2);
    effect->SetFloat("noise_amplitude", noiseAmplitude.Scaled());
    host.DrawIndexedWithEffect(grid, *effect);
}

void DS_WaterfallFX::DrawLayers(DS_ABRender& host)
{
    effect->SetTechnique("ColorWaves");
    const std::array<float, 3> base = Rgb(baseColour.value);
    effect->SetFloatArray("base_color", base.data(), 3);
    // "treshold" and "transluency" must match the effect's input names exactly as spelled.
    effect->SetFloat("treshold", threshold.Scaled());
    // One draw of the same grid per layer; only the shift and the translucency change between
    // draws.
    for (const Layer& layer : layers) {
        const float shift[2] = {layer.shiftX, layer.shiftY};
        effect->SetFloatArray("shift", shift, 2);
        effect->SetFloat("transluency", layer.translucency);
        host.DrawIndexedWithEffect(grid, *effect);
    }
}

// The field order must match Save exactly. The version argument is ignored.
void DS_WaterfallFX::ReadBody(ArchiveReader ar, std::int32_t)
{
    ReadChangedParamValue(ar, translucency);
    ReadParamValue(ar, layerCount);
    ReadChangedParamValue(ar, noiseAmplitude);
    ReadChangedParamValue(ar, spare);
    ReadChangedParamValue(ar, threshold);
    ReadImageFileLink(ar, noiseLink);
    ReadParamValue(ar, baseColour);
    ReadParamValue(ar, hidden);
    DS_DirectionBased::Load(ar, *this);
}

void DS_WaterfallFX::Save(ArchiveWriter ar) const
{
    // The noise picture is registered with the document's manager before the link is written.
    if (DS_DocResManager* manager = CurrentDocResManager())
        manager->RegisterImage(noiseLink);
    WriteLevelHeader(ar, kSectionName, kWrittenVersion);
    WriteParamValue(ar, translucency);
    WriteParamValue(ar, layerCount);
    WriteParamValue(ar, noiseAmplitude);
    WriteParamValue(ar, spare);
    WriteParamValue(ar, threshold);
    WriteFileLink(ar, noiseLink);
    WriteParamValue(ar, baseColour);
    WriteParamValue(ar, hidden);
    SaveDirectionLevel(ar);
}

// ---- CloudPerspective

void CloudPerspective::SetParams(gfx::Effect& effect) const
{
    // The horizon is at least its offset 1: no division by 0.
    const float b = horizon.Scaled();
    const float c = height.Scaled();
    const float e = shift.Scaled();
    // For example, b = 2 and c = 0.5 give PX_Transform 0.5, PY_TransformH 1.25 and PY_TransformZ
    // 0.5.
    effect.SetFloat("PX_Transform", (b - 1.0f) / b);
    effect.SetFloat("PY_TransformH", c / b + 1.0f);
    effect.SetFloat("PY_TransformZ", c);
    // The flipped row negates the second component and sets the last one to 1; the upright row
    // keeps 1 and sets 0.
    const float flipped[4] = {1.0f, -1.0f, -e, 1.0f};
    const float upright[4] = {1.0f, 1.0f, -e, 0.0f};
    effect.SetFloatArray("tex_shift", flip.value != 0 ? flipped : upright, 4);
}

// Same order as Write. The flip flag is stored directly rather than through its setter.
void CloudPerspective::Read(ArchiveReader ar)
{
    ReadChangedParamValue(ar, horizon);
    ReadChangedParamValue(ar, height);
    ReadChangedParamValue(ar, shift);
    ReadParamValue(ar, flip);
    ReadChangedParamValue(ar, spare1);
    ReadChangedParamValue(ar, spare2);
}

void CloudPerspective::Write(ArchiveWriter ar) const
{
    WriteParamValue(ar, horizon);
    WriteParamValue(ar, height);
    WriteParamValue(ar, shift);
    WriteParamValue(ar, flip);
    WriteParamValue(ar, spare1);
    WriteParamValue(ar, spare2);
}

// ---- DS_CloudFX

DS_CloudFX::DS_CloudFX()
{
    SetSpeed(0.001f, 1);
    scale.Rescale(0.008f, 0.0f);
}

std::unique_ptr<DS_FX_Constructor> DS_CloudFX::Clone() const
{
    return std::make_unique<DS_CloudFX>(*this);
}

void DS_CloudFX::Attach(gfx::Ref<gfx::Texture>* holder)
{
    cloudTexture = FirstFrame(cloudLink);
    AttachWithGrid(holder);
}

void DS_CloudFX::RebuildQuadMesh()
{
    // Without a vertex buffer the grid has not been attached yet, so there is nothing to fill.
    if (!grid.vertices.Buffer())
        return;
    const ScreenInfo& screen = GetScreenInfo();
    // A zero picture size would divide by zero in the mask shift below.
    if (screen.pictureWidth <= 0 || screen.pictureHeight <= 0)
        return;
    static constexpr float kRegionUv[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    TexturedQuadVertex corners[4];
    for (int i = 0; i < 4; ++i) {
        const math::Vec3& corner = region.corners[i].value;
        corners[i] = {corner.x, corner.y, corner.z, kRegionUv[i][0], kRegionUv[i][1]};
    }
    FillGridFromCorners(grid, corners[0], corners[1], corners[2], corners[3]);
    const float wp = static_cast<float>(screen.pictureWidth);
    const float hp = static_cast<float>(screen.pictureHeight);
    // The region's extent and origin as fractions of the picture. For example, a 1000-wide picture
    // with corner 0 at x = 100 and corner 2 at x = 600 gives 0.5 and 0.1.
    maskShift = {(corners[2].x - corners[0].x) / wp, corners[0].x / wp, (corners[3].y - corners[2].y) / hp,
                 corners[0].y / hp};
}

void DS_CloudFX::Apply(DS_ABRender& host)
{
    float width = 0.0f, height = 0.0f;
    if (!ReadyToApply(host) || !HostPictureSize(host, width, height))
        return;
    if (mode.value != 0)
        RestoreComposite(host);
    // The check comes after the restore, so a missing cloud picture still leaves the picture drawn
    // outside the region.
    if (!cloudTexture)
        return;
    effect->SetTexture("Mask", GetTextureHolder()->Get());
    effect->SetTexture("Background", cloudTexture.Get());
    const float s = SamplingScale();
    const float scaleXY[2] = {width / height / s, 1.0f / s};
    effect->SetFloatArray("Scale", scaleXY, 2);
    effect->SetFloat("Threshold", threshold.Scaled());
    effect->SetFloat("Density", density.Scaled());
    const std::array<float, 3> k1 = Rgb(colour1.value);
    const std::array<float, 3> k2 = Rgb(colour2.value);
    effect->SetFloatArray("ColorK1", k1.data(), 3);
    effect->SetFloatArray("ColorK2", k2.data(), 3);
    // The clouds repeat across each whole cloud coordinate (the effect
    // takes its fraction): the drift is reduced to one picture in double.
    const double p = ExactPhase();
    // Unlike the waterfall noise, the drift is not divided by the sampling scale.
    const float velocity[2] = {WithinPeriod(-direction.x * p, 1.0), WithinPeriod(-direction.y * p, 1.0)};
    effect->SetFloatArray("Velocity", velocity, 2);
    effect->SetFloatArray("mask_tex_shift", maskShift.data(), 4);
    perspective.SetParams(*effect);
    DrawWithTechnique(host);
}

void DS_CloudFX::ReadBody(ArchiveReader ar, std::int32_t)
{
    ReadParamValue(ar, colour1);
    ReadParamValue(ar, colour2);
    ReadImageFileLink(ar, cloudLink);
    // The second picture link is read and saved but never loaded into a texture.
    ReadImageFileLink(ar, secondLink);
    ReadChangedParamValue(ar, threshold);
    ReadChangedParamValue(ar, density);
    perspective.Read(ar);
    DS_DirectionBased::Load(ar, *this);
}

void DS_CloudFX::Save(ArchiveWriter ar) const
{
    if (DS_DocResManager* manager = CurrentDocResManager()) {
        // Both links are registered, including the second one that playback never reads.
        manager->RegisterImage(cloudLink);
        manager->RegisterImage(secondLink);
    }
    WriteLevelHeader(ar, kSectionName, kWrittenVersion);
    WriteParamValue(ar, colour1);
    WriteParamValue(ar, colour2);
    WriteFileLink(ar, cloudLink);
    WriteFileLink(ar, secondLink);
    WriteParamValue(ar, threshold);
    WriteParamValue(ar, density);
    perspective.Write(ar);
    SaveDirectionLevel(ar);
}

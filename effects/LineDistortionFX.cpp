/*
 * Implements the perspective tilt and the stretch. Each turns its amplitudes, its kind and the
 * waveform into shader floats, sets them after the line parameters, and draws its own grid. The
 * perspective works its values out inside Apply. The stretch works its value out in Update and
 * keeps it in current, so Update must run before Apply to get that frame's value. Each ReadBody
 * reads its own level and then the DS_LineBased level, and each Save writes only the newest
 * layout.
 */
#include "effects/LineDistortionFX.h"

#include <algorithm>
#include <cmath>

#include "effects/CentreDistortionFX.h"
#include "objectmodel/StoredParams.h"
#include "render/objects/ABRender.h"

namespace {

// A version 1 tilt swings as a sine.
constexpr std::int32_t kSineKind = 3;
// Perspective records from these versions on carry the kind and B.
constexpr std::int32_t kFirstPerspectiveVersionWithKind = 2;
constexpr std::int32_t kFirstPerspectiveVersionWithB = 3;
// "p_amplitude" per unit of sin v x depth factor x largest amplitude.
constexpr float kDepthScale = 10.0f;

} // namespace

// ---- DS_PerspectiveFX

DS_PerspectiveFX::DS_PerspectiveFX()
{
    // The tilt's clock starts at a speed of 1 at factor 0.02, until a load replaces the value.
    SetSpeed(0.02f, 1);
}

std::unique_ptr<DS_FX_Constructor> DS_PerspectiveFX::Clone() const
{
    return std::make_unique<DS_PerspectiveFX>(*this);
}

void DS_PerspectiveFX::Attach(gfx::Ref<gfx::Texture>* holder)
{
    DS_LineBased::Attach(holder);
    // The perspective lines are set after the base attach (centre and lines) and before the grid
    // is built from the region.
    UpdateLinesPerspective();
    BuildRegionGrid();
}

std::array<float, 2> DS_PerspectiveFX::Amplitudes() const
{
    // Kind 0 keeps only A with d = 1, and kind 1 keeps only B with d = -1, so after normalising v
    // is plus or minus the timeline level. For example, at level 1, kind 0 and A scaled to 0.2: a
    // = 1, b = 0 and v = 1, so amplitude = (cos 1 - 1) x 0.2 ≈ -0.092 and p_amplitude = sin 1 x
    // depth x 0.2 x 10 ≈ 1.68 x depth.
    float a = amplitudeA.Scaled();
    float b = amplitudeB.Scaled();
    float d = 0.0f;
    if (kind.value >= kFirstSwingingKind) {
        d = Waveform(kind.value);
    } else if (kind.value == 1) {
        a = 0.0f;
        d = -1.0f;
    } else {
        b = 0.0f;
        d = 1.0f;
    }
    const float largest = std::max(a, b);
    // Only a positive largest amplitude divides: both 0 send 0.
    if (largest > 0.0f) {
        a /= largest;
        b /= largest;
    }
    // With equal normalised A and B, v is the level times the waveform. Unequal values shift the
    // swing: a = 1, b = 0.5 runs from +L at d = 1 to -0.5 L at d = -1.
    const float v = TimelineLevel() * ((a + b) * 0.5f * d + (a - b) * 0.5f);
    // The amplitude is never positive, since |cos v| is at most 1; the sign of p_amplitude follows
    // v.
    return {(std::fabs(std::cos(v)) - 1.0f) * largest, std::sin(v) * depth.Scaled() * largest * kDepthScale};
}

void DS_PerspectiveFX::Apply(DS_ABRender& host)
{
    // Without an effect or a picture size nothing is set; ReadyToApply has already given the
    // picture back.
    if (!ReadyToApply(host))
        return;
    SetLineParams(host);
    const std::array<float, 2> amplitudes = Amplitudes();
    effect->SetFloat("amplitude", amplitudes[0]);
    effect->SetFloat("p_amplitude", amplitudes[1]);
    DrawWithTechnique(host);
}

void DS_PerspectiveFX::ReadBody(ArchiveReader ar, std::int32_t version)
{
    ReadChangedParamValue(ar, amplitudeA);
    ReadChangedParamValue(ar, depth);
    if (version >= kFirstPerspectiveVersionWithKind) {
        ReadParamValue(ar, kind);
    } else {
        // In a version 1 record the side flag stands where the kind would be. A flag other than 0
        // or 1 leaves A and B equal, which swings to both sides.
        const std::int32_t side = ar.ReadInt();
        amplitudeB.SetChangedValue(amplitudeA.value, nullptr);
        kind.SetValue(kSineKind, nullptr);
        if (side == 0)
            amplitudeB.SetChangedValue(0, nullptr);
        else if (side == 1)
            amplitudeA.SetChangedValue(0, nullptr);
    }
    // A version 2 record has no B, so B keeps the value it had before the load.
    if (version >= kFirstPerspectiveVersionWithB)
        ReadChangedParamValue(ar, amplitudeB);
    DS_LineBased::Load(ar, *this);
}

void DS_PerspectiveFX::Save(ArchiveWriter ar) const
{
    // The newest layout is always written, kind and B included, so a loaded version 1 or 2 effect
    // reads back through the version 3 branches.
    WriteLevelHeader(ar, kSectionName, kWrittenVersion);
    WriteParamValue(ar, amplitudeA);
    WriteParamValue(ar, depth);
    WriteParamValue(ar, kind);
    WriteParamValue(ar, amplitudeB);
    SaveLineLevel(ar);
}

// ---- DS_StretchFX

DS_StretchFX::DS_StretchFX()
{
    // The stretch's clock starts at a speed of 1 at factor 0.05.
    SetSpeed(0.05f, 1);
}

std::unique_ptr<DS_FX_Constructor> DS_StretchFX::Clone() const
{
    return std::make_unique<DS_StretchFX>(*this);
}

void DS_StretchFX::Attach(gfx::Ref<gfx::Texture>* holder)
{
    DS_LineBased::Attach(holder);
    BuildRegionGrid();
}

void DS_StretchFX::Update(double localTime)
{
    DS_FX_Constructor::Update(localTime);
    const float a = amplitudeA.Scaled();
    const float b = amplitudeB.Scaled();
    float d = 0.0f;
    // Kind 0 gives -B, and every other kind below the swinging kinds gives A. For example, A
    // scaled to 0.5 at timeline level 0.4 gives current = 0.2.
    if (kind.value >= kFirstSwingingKind)
        d = SwingBetween(a, b, Waveform(kind.value));
    else
        d = kind.value == 0 ? -b : a;
    current = d * TimelineLevel();
}

void DS_StretchFX::Apply(DS_ABRender& host)
{
    if (!ReadyToApply(host))
        return;
    SetLineParams(host);
    // current holds the value the last Update worked out.
    effect->SetFloat("amplitude", current);
    DrawWithTechnique(host);
}

void DS_StretchFX::ReadBody(ArchiveReader ar, std::int32_t)
{
    ReadParamValue(ar, kind);
    ReadChangedParamValue(ar, amplitudeA);
    ReadChangedParamValue(ar, amplitudeB);
    DS_LineBased::Load(ar, *this);
}

void DS_StretchFX::Save(ArchiveWriter ar) const
{
    WriteLevelHeader(ar, kSectionName, kWrittenVersion);
    WriteParamValue(ar, kind);
    WriteParamValue(ar, amplitudeA);
    WriteParamValue(ar, amplitudeB);
    SaveLineLevel(ar);
}

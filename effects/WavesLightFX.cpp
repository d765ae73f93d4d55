/*
 * Four full-picture effects driven by a few scalar inputs and the clock's phase, plus the shared
 * flicker functions. Each Apply returns early when ReadyToApply fails; otherwise it sets the
 * effect inputs from the scaled parameters and the phase. Waves, light and underwater then draw
 * through SetCommonParamsAndDraw, while light II draws the background quad itself. The flicker
 * functions take the phase in double and map it to a 0..1 factor, and both light effects multiply
 * by that factor. ReadBody and Save write each class's fields in matching order before the base
 * level.
 */
#include "effects/WavesLightFX.h"

#include <cmath>

#include "objectmodel/StoredParams.h"
#include "particles/engine/core/FloatConstants.h"
#include "particles/engine/core/PerlinNoise.h"
#include "platform/math/MathFunctions.h"
#include "render/objects/ABRender.h"
#include "render/resources/SharedResource.h"

namespace {

// The effect's "time" input per unit of phase.
constexpr float kWaveTimePerPhase = 0.08f;
constexpr std::int32_t kTimedCategory = 1;

// The phase over which "time" grows by exactly 1, the period of the sines
// of both the waves and the underwater wobble (sin 2 pi (... + time)). In
// double, so that after a wrap by it the time the effect is given differs
// from the unwrapped one by a whole number (up to float rounding): the
// picture after the wrap is the one it would have been.
double TimeCyclePeriod()
{
    // 1 / 0.08 = 12.5 phase units.
    return 1.0 / static_cast<double>(kWaveTimePerPhase);
}

// Flicker: the pulse runs at 0.2 of the phase; the noise at 10 x the phase.
constexpr float kPulseRate = 0.2f;
constexpr float kNoiseRate = 10.0f;
constexpr std::int32_t kFlickerNoiseOctaves = 2;
constexpr double kFlickerNoisePeriod = 75.0;
constexpr double kFlickerNoisePersistence = 0.5;

// Blend techniques of light II by blend mode.
constexpr std::string_view kBlendTechniques[DS_LightFX_II::kBlendModeCount] = {
    "Blend_Normal", "Blend_Screen", "Blend_ColorDodge", "Linear_Dodge", "Blend_Sum"};
// Version 1 records' blend mode 3 is the sum of later versions.
constexpr std::int32_t kVersion1Sum = 3;
constexpr std::int32_t kSum = 4;

} // namespace

float FlickerSine(double phase)
{
    // Maps the sine to 0..1. Phase 0 gives 0.5.
    return (std::sin(math::AngleWithinTurn(kPulseRate * phase)) + 1.0f) * 0.5f;
}

float FlickerSwitch(double phase)
{
    // The switch is 1 only while the sine is positive. Exactly 0.5, as at phase 0, gives 0.
    return FlickerSine(phase) > 0.5f ? 1.0f : 0.0f;
}

float FlickerNoise(double phase)
{
    const double noise =
        SumPerlinOctaves(kFlickerNoiseOctaves, kNoiseRate * phase, kFlickerNoisePeriod, kFlickerNoisePersistence);
    // Shifted by 1 and halved, so a noise value of -1..1 lands in 0..1.
    return (static_cast<float>(noise) + 1.0f) * 0.5f;
}

// ---- DS_WavesFX

DS_WavesFX::DS_WavesFX()
{
    SetCommonResEffect(kCommonResWavesEffect);
    SetSpeed(1.0f, 25);
    MarkTimed(kTimedCategory);
    // This runs in both constructors, so each instance's callbacks point at its own angle and
    // reverse. The copy constructor is written out so that m_callbacks is bound to the new object
    // instead of copied.
    WatchAngles();
}

DS_WavesFX::DS_WavesFX(const DS_WavesFX& other)
    : DS_FX_Constructor(other), amplitude(other.amplitude), wavelength(other.wavelength), angle(other.angle),
      reverse(other.reverse)
{
    WatchAngles();
}

void DS_WavesFX::WatchAngles()
{
    m_callbacks.AddMemberCallback(&DS_WavesFX::UpdateDirections, &angle);
    m_callbacks.AddMemberCallback(&DS_WavesFX::UpdateDirections, &reverse);
    UpdateDirections();
}

void DS_WavesFX::UpdateDirections()
{
    // Angle 90 gives a turn of 270 degrees. The unsigned angle is cast to int32 first, so an angle
    // above 360 gives a negative turn.
    const std::int32_t turn = 360 - static_cast<std::int32_t>(angle.value);
    math::Matrix rotation;
    math::MatrixRotationZ(&rotation, static_cast<float>(turn) * floats::kDegreesToRadians);
    math::Vec4Transform(&direction, math::Vec4{1.0f, 0.0f, 0.0f, 0.0f}, rotation);
    const math::Vec4 across = reverse.value == 0 ? math::Vec4{0.0f, 1.0f, 0.0f, 0.0f} : math::Vec4{-1.0f, 0.0f, 0.0f, 0.0f};
    math::Vec4Transform(&second, across, rotation);
}

std::unique_ptr<DS_FX_Constructor> DS_WavesFX::Clone() const
{
    return std::make_unique<DS_WavesFX>(*this);
}

void DS_WavesFX::Apply(DS_ABRender& host)
{
    if (!ReadyToApply(host))
        return;
    const float travel[2] = {-direction.x, -direction.y};
    effect->SetFloatArray("direction", travel, 2);
    const float across[2] = {second.x, second.y};
    effect->SetFloatArray("direction_n", across, 2);
    const float length = wavelength.Scaled();
    // A wavelength of 0 gives frequency 0 rather than dividing by zero.
    effect->SetFloat("frequency", length == 0.0f ? 0.0f : 1.0f / length);
    effect->SetFloat("amplitude", amplitude.Scaled() * TimelineLevel());
    // PhasePeriod lets the phase wrap every 12.5 units without a visible jump in the sine.
    effect->SetFloat("time", Phase() * kWaveTimePerPhase);
    SetCommonParamsAndDraw(host);
}

double DS_WavesFX::PhasePeriod() const
{
    return TimeCyclePeriod();
}

void DS_WavesFX::ReadBody(ArchiveReader ar, std::int32_t)
{
    ReadChangedParamValue(ar, amplitude);
    ReadChangedParamValue(ar, wavelength);
    ReadParamValue(ar, angle);
    ReadParamValue(ar, reverse);
    DS_FX_Constructor::Load(ar, *this);
}

void DS_WavesFX::Save(ArchiveWriter ar) const
{
    WriteLevelHeader(ar, kSectionName, kWrittenVersion);
    WriteParamValue(ar, amplitude);
    WriteParamValue(ar, wavelength);
    WriteParamValue(ar, angle);
    WriteParamValue(ar, reverse);
    SaveFxLevel(ar);
}

// ---- DS_LightFX

DS_LightFX::DS_LightFX()
{
    SetCommonResEffect(kCommonResLightEffect);
    SetSpeed(1.0f, 40);
    MarkTimed(kTimedCategory);
}

std::unique_ptr<DS_FX_Constructor> DS_LightFX::Clone() const
{
    return std::make_unique<DS_LightFX>(*this);
}

float DS_LightFX::Flicker() const
{
    // Mode 0 or below flickers with the sine, 1 with the switch, and any other mode with the
    // noise. Light II numbers its modes one higher and keeps a steady 1 for the others.
    if (flickerMode.value <= 0)
        return FlickerSine(ExactPhase());
    if (flickerMode.value == 1)
        return FlickerSwitch(ExactPhase());
    return FlickerNoise(ExactPhase());
}

void DS_LightFX::Apply(DS_ABRender& host)
{
    if (!ReadyToApply(host))
        return;
    effect->SetFloat("multiplier", strength.Scaled() * Flicker() * TimelineLevel());
    SetCommonParamsAndDraw(host);
}

void DS_LightFX::ReadBody(ArchiveReader ar, std::int32_t)
{
    ReadChangedParamValue(ar, strength);
    ReadParamValue(ar, flickerMode);
    DS_FX_Constructor::Load(ar, *this);
}

void DS_LightFX::Save(ArchiveWriter ar) const
{
    WriteLevelHeader(ar, kSectionName, kWrittenVersion);
    WriteParamValue(ar, strength);
    WriteParamValue(ar, flickerMode);
    SaveFxLevel(ar);
}

// ---- DS_LightFX_II

std::unique_ptr<DS_FX_Constructor> DS_LightFX_II::Clone() const
{
    return std::make_unique<DS_LightFX_II>(*this);
}

void DS_LightFX_II::Attach(gfx::Ref<gfx::Texture>* holder)
{
    AttachWithGrid(holder);
}

std::int32_t DS_LightFX_II::PlayedBlendMode() const
{
    // For example, a stored 7 or -1 plays as 0, Blend_Normal.
    return blendMode.value >= 0 && blendMode.value < kBlendModeCount ? blendMode.value : 0;
}

int DS_LightFX_II::NeedsRenderTarget() const
{
    // Modes 1..4 blend with the picture drawn so far, so they need it as a render target.
    return PlayedBlendMode() > 0 ? 1 : 0;
}

float DS_LightFX_II::Flicker() const
{
    switch (flickerMode.value) {
    case 1:
        return FlickerSine(ExactPhase());
    case 2:
        return FlickerSwitch(ExactPhase());
    case 3:
        return FlickerNoise(ExactPhase());
    default:
        return 1.0f;
    }
}

void DS_LightFX_II::Apply(DS_ABRender& host)
{
    if (!ReadyToApply(host))
        return;
    const COLORREF c = colour.value;
    // The alpha channel carries the strength times the timeline level times the flicker.
    const float blend[4] = {static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
                            static_cast<float>((c >> 16) & 0xFF) / 255.0f,
                            strength.Scaled() * TimelineLevel() * Flicker()};
    effect->SetFloatArray("BlendColor", blend, 4);
    effect->SetTexture("Mask", GetTextureHolder()->Get());
    effect->SetTexture("Background", host.GetTargetTexture());
    effect->SetTechnique(kBlendTechniques[PlayedBlendMode()]);
    // The whole background quad is drawn, not the grid built at Attach.
    host.DrawWithEffect(host.GetBackgroundQuad(), *effect);
}

void DS_LightFX_II::ReadBody(ArchiveReader ar, std::int32_t version)
{
    ReadChangedParamValue(ar, strength);
    ReadParamValue(ar, flickerMode);
    ReadParamValue(ar, blendMode);
    ReadParamValue(ar, colour);
    DS_FX_Constructor::Load(ar, *this);
    // This runs after the base level is read. Version 1's mode 3 becomes 4, so mode 3
    // (Linear_Dodge) is reached only from later records.
    if (version <= 1) {
        SetCommonResEffect(kCommonResLightBlendEffect);
        if (blendMode.value == kVersion1Sum)
            blendMode.StoreValue(kSum);
    }
}

void DS_LightFX_II::Save(ArchiveWriter ar) const
{
    WriteLevelHeader(ar, kSectionName, kWrittenVersion);
    WriteParamValue(ar, strength);
    WriteParamValue(ar, flickerMode);
    WriteParamValue(ar, blendMode);
    WriteParamValue(ar, colour);
    SaveFxLevel(ar);
}

// ---- DS_UnderwaterFX

DS_UnderwaterFX::DS_UnderwaterFX()
{
    SetCommonResEffect(kCommonResUnderwaterEffect);
    SetSpeed(1.0f, 25);
}

std::unique_ptr<DS_FX_Constructor> DS_UnderwaterFX::Clone() const
{
    return std::make_unique<DS_UnderwaterFX>(*this);
}

double DS_UnderwaterFX::PhasePeriod() const
{
    return TimeCyclePeriod();
}

void DS_UnderwaterFX::Apply(DS_ABRender& host)
{
    float width = 0.0f, height = 0.0f;
    if (!ReadyToApply(host) || !HostPictureSize(host, width, height))
        return;
    const float length = wavelength.Scaled();
    const float inverse = length == 0.0f ? 0.0f : 1.0f / length;
    // Scaling x by the aspect keeps the wavelength equal in pixels on both axes. For example, 1600
    // x 800 with wavelength 0.1 gives {20, 10}.
    const float frequency[2] = {inverse * (width / height), inverse};
    effect->SetFloatArray("frequency", frequency, 2);
    effect->SetFloat("amplitude", amplitude.Scaled());
    effect->SetFloat("time", Phase() * kWaveTimePerPhase);
    SetCommonParamsAndDraw(host);
}

void DS_UnderwaterFX::ReadBody(ArchiveReader ar, std::int32_t)
{
    // Same order as Save.
    ReadChangedParamValue(ar, amplitude);
    ReadChangedParamValue(ar, wavelength);
    DS_FX_Constructor::Load(ar, *this);
}

void DS_UnderwaterFX::Save(ArchiveWriter ar) const
{
    WriteLevelHeader(ar, kSectionName, kWrittenVersion);
    WriteParamValue(ar, amplitude);
    WriteParamValue(ar, wavelength);
    SaveFxLevel(ar);
}

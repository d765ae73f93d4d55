#include "effects/WaterMoveFX.h"

#include <algorithm>
#include <cmath>

#include "objectmodel/StoredParams.h"
#include "particles/engine/core/FloatConstants.h"
#include "platform/math/MathFunctions.h"
#include "render/objects/ABRender.h"
#include "render/resources/DocResManager.h"
#include "render/resources/SharedResource.h"

namespace {

// The bump transform turns by this many radians per unit of phase.
constexpr float kBumpTurnRate = 4.5f;
// "Time" per unit of phase.
constexpr float kWaterTimePerPhase = 2.0f;
// The swell's period in "Time" (cos(... + Time)).
constexpr double kSwellPeriod = 6.283185307179586476925;
constexpr std::int32_t kMoveCategory = 1;
// Records before version 3 number the swinging kinds from 0.
constexpr std::int32_t kKindShiftBeforeVersion3 = 3;

float ChannelFraction(COLORREF colour, int shift)
{
    return static_cast<float>((colour >> shift) & 0xFF) / 255.0f;
}

} // namespace

// ---- DS_WaterFX

DS_WaterFX::DS_WaterFX() : bumpLink(kCommonResWaterBumpPicture, kxi_string(kCommonResModule))
{
    SetCommonResEffect(kCommonResWaterEffect);
    SetSpeed(0.02f, 50);
    scale.SetValue(30, nullptr);
    m_callbacks.AddMemberCallback(&DS_WaterFX::UpdateDirection, &angle);
    UpdateDirection();
}

DS_WaterFX::DS_WaterFX(const DS_WaterFX& other)
    : DS_FX_Constructor(other), shape(other.shape), bumpRadius(other.bumpRadius), drift2(other.drift2),
      drift1(other.drift1), angle(other.angle), shadows(other.shadows), lightHeight(other.lightHeight),
      colour(other.colour), bumpLink(other.bumpLink), bumpTexture(other.bumpTexture),
      bumpTransform(other.bumpTransform)
{
    m_callbacks.AddMemberCallback(&DS_WaterFX::UpdateDirection, &angle);
    UpdateDirection();
}

std::unique_ptr<DS_FX_Constructor> DS_WaterFX::Clone() const
{
    return std::make_unique<DS_WaterFX>(*this);
}

void DS_WaterFX::UpdateDirection()
{
    math::Matrix rotation;
    math::MatrixRotationZ(&rotation, static_cast<float>(angle.value) * floats::kDegreesToRadians);
    math::Vec4Transform(&direction, math::Vec4{1.0f, 0.0f, 0.0f, 0.0f}, rotation);
}

void DS_WaterFX::Attach(gfx::Ref<gfx::Texture>* holder)
{
    if (DS_DocResManager* manager = CurrentDocResManager()) {
        const TextureSetEntry& entry = manager->GetTexture(bumpLink);
        bumpTexture = entry.textures.empty() ? gfx::Ref<gfx::Texture>() : entry.textures.front();
    }
    DS_FX_Constructor::Attach(holder);
}

void DS_WaterFX::Update(double localTime)
{
    DS_FX_Constructor::Update(localTime);
    const float a = math::AngleWithinTurn(kBumpTurnRate * ExactPhase());
    const float k = bumpRadius.Scaled();
    bumpTransform = {std::cos(a) * k, -std::sin(a) * k, std::sin(a) * k, std::cos(a) * k};
}

void DS_WaterFX::SetTimeAndBumpPoints(const float (&direction2)[2])
{
    // "Time" feeds both the swell, cos(... + Time), which repeats every 2 pi,
    // and the bump drift "Direction2" x Time across a wrapping picture,
    // which repeats every whole picture along each axis at its own rate:
    // no period serves both. So the time is given within the swell's period
    // and the drift it then lacks (a whole number of swell periods times
    // "Direction2") is added to both bump points, each axis within one
    // picture. The lookups land where the unwrapped time would put them, up
    // to a whole number of pictures, and the swell is the same: the picture
    // is the one the time as it ran gives, however long the slide has shown.
    const double time = ExactPhase() * kWaterTimePerPhase;
    const float swellTime = WithinPeriod(time, kSwellPeriod);
    float points[4];
    for (int axis = 0; axis < 2; ++axis) {
        const float lacking = WithinPeriod(direction2[axis] * time, 1.0) - direction2[axis] * swellTime;
        points[axis] = bumpTransform[static_cast<std::size_t>(axis)] + lacking;
        points[axis + 2] = bumpTransform[static_cast<std::size_t>(axis + 2)] + lacking;
    }
    effect->SetFloatArray("BampTrans", points, 4);
    effect->SetFloat("Time", swellTime);
}

float DS_WaterFX::ShapeFactor() const
{
    const std::uint32_t held = std::clamp(shape.value, kMinShape, kMaxShape);
    return static_cast<float>(held) * shape.Scale() + shape.Offset();
}

void DS_WaterFX::Apply(DS_ABRender& host)
{
    if (!ReadyToApply(host))
        return;
    const float t = ShapeFactor();
    const float q = 2.0f / t - 1.0f;
    const float s = std::sqrt(q);
    effect->SetTexture("BumpMap", bumpTexture.Get());
    const float p1[3] = {t - 1.0f, -1.0f, t - 1.0f};
    effect->SetFloatArray("P1", p1, 3);
    const float p2[3] = {1.0f, (s + q) / (q - 1.0f), 1.0f};
    effect->SetFloatArray("P2", p2, 3);
    const float d1 = drift1.Scaled();
    const float d2 = drift2.Scaled();
    const float direction1[2] = {direction.x * (-0.5f / d1), direction.y * (-0.5f / d1)};
    effect->SetFloatArray("Direction1", direction1, 2);
    const float direction2[2] = {direction.x * (d2 * -0.5f), direction.y * (d2 * -0.5f)};
    effect->SetFloatArray("Direction2", direction2, 2);
    SetTimeAndBumpPoints(direction2);
    effect->SetFloat("Shadows", shadows.Scaled());
    math::Vec3 light{1.0f, 2.0f, lightHeight.Scaled()};
    math::Vec3Normalize(&light, light);
    const float vhalf[3] = {light.x, light.y, light.z};
    effect->SetFloatArray("Vhalf", vhalf, 3);
    const COLORREF c = colour.value;
    const float tint[3] = {ChannelFraction(c, 0), ChannelFraction(c, 8), ChannelFraction(c, 16)};
    effect->SetFloatArray("Color", tint, 3);
    SetCommonParamsAndDraw(host);
}

void DS_WaterFX::ReadBody(ArchiveReader ar, std::int32_t)
{
    ReadChangedParamValue(ar, shape);
    ReadChangedParamValue(ar, bumpRadius);
    ReadChangedParamValue(ar, drift2);
    ReadChangedParamValue(ar, drift1);
    ReadParamValue(ar, angle);
    ReadChangedParamValue(ar, shadows);
    ReadChangedParamValue(ar, lightHeight);
    ReadParamValue(ar, colour);
    ReadImageFileLink(ar, bumpLink);
    DS_FX_Constructor::Load(ar, *this);
}

void DS_WaterFX::Save(ArchiveWriter ar) const
{
    if (DS_DocResManager* manager = CurrentDocResManager())
        manager->RegisterImage(bumpLink);
    WriteLevelHeader(ar, kSectionName, kWrittenVersion);
    WriteParamValue(ar, shape);
    WriteParamValue(ar, bumpRadius);
    WriteParamValue(ar, drift2);
    WriteParamValue(ar, drift1);
    WriteParamValue(ar, angle);
    WriteParamValue(ar, shadows);
    WriteParamValue(ar, lightHeight);
    WriteParamValue(ar, colour);
    WriteFileLink(ar, bumpLink);
    SaveFxLevel(ar);
}

// ---- DS_MoveFX

DS_MoveFX::DS_MoveFX()
{
    magnitude.Rescale(0.0002f, 0.0f);
    magnitude.SetValue(50, nullptr);
    SetCommonResEffect(kCommonResMoveEffect);
    SetSpeed(0.02f, 50);
    MarkTimed(kMoveCategory);
}

std::unique_ptr<DS_FX_Constructor> DS_MoveFX::Clone() const
{
    return std::make_unique<DS_MoveFX>(*this);
}

void DS_MoveFX::Update(double localTime)
{
    DS_FX_Constructor::Update(localTime);
    const float a = magnitude.Scaled();
    const float b = secondMagnitude.Scaled();
    float m = 0.0f;
    if (kind.value > 1) {
        const float w = Waveform(kind.value);
        m = w * (a + b) * 0.5f + (a - b) * 0.5f;
    } else {
        m = kind.value == 0 ? a : -a;
    }
    const float level = TimelineLevel();
    shift = {-direction.x * m * level, -direction.y * m * level};
}

void DS_MoveFX::Apply(DS_ABRender& host)
{
    if (!ReadyToApply(host))
        return;
    effect->SetFloatArray("Direction", shift.data(), 2);
    SetCommonParamsAndDraw(host);
}

void DS_MoveFX::ReadBody(ArchiveReader ar, std::int32_t version)
{
    ReadParamValue(ar, kind);
    if (version > 1)
        ReadChangedParamValue(ar, secondMagnitude);
    DS_DirectionBased::Load(ar, *this);
    if (version < 2) {
        secondMagnitude.Rescale(magnitude.Scale(), magnitude.Offset());
        secondMagnitude.SetValue(magnitude.value, nullptr);
    }
    if (version < 3)
        kind.StoreValue(kind.value + kKindShiftBeforeVersion3);
}

void DS_MoveFX::Save(ArchiveWriter ar) const
{
    WriteLevelHeader(ar, kSectionName, kWrittenVersion);
    WriteParamValue(ar, kind);
    WriteParamValue(ar, secondMagnitude);
    SaveDirectionLevel(ar);
}

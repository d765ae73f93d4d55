/*
 * Advances the three wave clocks at every step and rewrites layer 0 from the painted dabs, one
 * rotated quad per dab through the kept render object. Brush dabs get only a position; nothing is
 * drawn for them until the next Step.
 */
#include "particles/generators/Aurora.h"

#include <cmath>

#include "particles/engine/core/FloatConstants.h"
#include "particles/generators/ParticlesObj.h"
#include "platform/math/MathFunctions.h"

namespace {

constexpr float kWaveSpeedScale = 0.03f;
// Height and brightness amplitudes are fractions: a stored 50 reads as 0.5, so with (At + 1) the
// band height or brightness swings between 0.5 and 1.5 times.
constexpr float kRelativeAmplitudeScale = 0.01f;

} // namespace

// With u = 1.57, a stored length 0 (read as 1), a clock at 0 and amplitude 0.5, sin(1.57) is about
// 1, giving 0.5.
float DS_Aurora::WaveParams::At(float u) const
{
    return std::sin(u / length.Scaled() + math::AngleWithinTurn(speed.Total())) * amplitude.Scaled();
}

DS_Aurora::DS_Aurora()
{
    for (WaveParams& wave : waves)
        wave.speed.Rescale(kWaveSpeedScale, 0.0f);
    waves[kHeightWave].amplitude.Rescale(kRelativeAmplitudeScale, 0.0f);
    waves[kBrightnessWave].amplitude.Rescale(kRelativeAmplitudeScale, 0.0f);
}

// The version is not read; fields come in Save's order, each wave's speed, amplitude and length
// together.
void DS_Aurora::ReadBody(ArchiveReader ar, std::int32_t)
{
    bandHeight.StoreValue(ar.ReadDword());
    for (WaveParams& wave : waves) {
        wave.speed.QuietSet(ar.ReadDword());
        wave.amplitude.QuietSet(ar.ReadDword());
        wave.length.QuietSet(ar.ReadDword());
    }
    swayDirection.StoreValue(ar.ReadDword());
    ReadAirBrushSection(ar);
}

void DS_Aurora::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    ar->WriteDword(bandHeight.value);
    for (const WaveParams& wave : waves) {
        ar->WriteDword(wave.speed.value);
        ar->WriteDword(wave.amplitude.value);
        ar->WriteDword(wave.length.value);
    }
    ar->WriteDword(swayDirection.value);
    DS_AirBrush::Save(ar);
}

std::unique_ptr<DS_ParticleGenerator> DS_Aurora::Clone() const
{
    return std::make_unique<DS_Aurora>(*this);
}

std::unique_ptr<KXI_RenderObj> DS_Aurora::CreateExtraRenderObject()
{
    return CreateRenderObject();
}

// Layer 0 starts empty; the curtain is first written at the next Step.
void DS_Aurora::BuildGeometry(DS_ParticlesObj& target)
{
    DS_TexParticleGenerator::BuildGeometry(target);
    target.SetLayerCount(1);
    target.ResizeLayer(0, 0);
    PrepareMaskSurface();
}

void DS_Aurora::AddParticleAt(const math::Vec3& point, const DabStroke&)
{
    GenParticle dab;
    dab.Init(point.x, point.y, point.z);
    dabs.push_back(std::move(dab));
}

void DS_Aurora::Step(double localTime, DS_ParticlesObj&)
{
    for (WaveParams& wave : waves)
        wave.speed.Advance(localTime);
    BuildCurtain();
}

void DS_Aurora::BuildCurtain()
{
    std::int32_t count = 0;
    // count becomes the number of drawn dabs; without a render object or a lock the layer keeps
    // its last quads.
    const DS_ParticlesObj::LayerLock lock = LockDabLayer(count);
    if (!lock)
        return;
    // A direction of 90 degrees gives sway (0, 1), moving quads straight along y.
    const float direction = static_cast<float>(swayDirection.value) * floats::kDegreesToRadians;
    const math::Vec3 sway{std::cos(direction), std::sin(direction), 0.0f};
    const float width = static_cast<float>(brushSize.value);
    const float band = static_cast<float>(bandHeight.value);
    std::int32_t index = 0;
    for (GenParticle& dab : dabs) {
        if (index >= count)
            break;
        const float u = dab.channels[GenParticle::kLife];
        const float offset = waves[kSwayWave].At(u);
        // Band 100 with a height wave of 0.3 at this dab gives a quad 130 high.
        const float height = (waves[kHeightWave].At(u) + 1.0f) * band;
        const float brightness = waves[kBrightnessWave].At(u) + 1.0f;
        // The sway moves this quad only: the dab goes back to its place.
        const math::Vec3 place = dab.position;
        dab.position = {place.x + sway.x * offset, place.y + sway.y * offset, place.z};
        renderObject->SetRotatedParticleQuad(index++, dab, width, height, brightness, colour);
        dab.position = place;
    }
}

void DS_Aurora::Render(DS_ABRender& renderer, DS_ParticlesObj& target)
{
    DrawJoinedLayers(0, renderer, target);
    Composite(renderer);
}

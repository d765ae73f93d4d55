/*
 * Draws a fireball through a shader effect, feeding it each frame the colours, the noise settings
 * and noise offsets that step once per whole second of the animation clock. The explosion also has
 * its own drift clock. UpdateSprite advances that clock, sizes the sprite from the timeline's
 * state and level, and starts the noise over while the timeline is off. SetEffectParameters swaps
 * in the next offset pair whenever a new whole second begins, then hands the effect the offsets,
 * shifted by the drift, along with cross-fade and phase weights. Loading version-1 sections turns
 * their five legacy timing values into a random timeline once the base sections have been read.
 */
#include "particles/systems/Explosion.h"

#include <algorithm>
#include <cmath>

#include "objectmodel/StoredParams.h"
#include "particles/engine/core/WholeFraction.h"
#include "render/resources/DocResManager.h"
#include "render/timing/LegacyTimeline.h"
#include "render/timing/Timelines.h"
#include "render/timing/Timing.h"

namespace {

// Scales and defaults of the stored values.
constexpr float kNoise1Scale = -0.01f;
// noise1 is stored on a negative scale with an offset of 1, while noise2 and noise3 are plain
// percentages.
constexpr float kNoise1Offset = 1.0f;
constexpr float kPercent = 0.01f;
constexpr std::uint32_t kDefaultNoise1 = 21;
constexpr std::uint32_t kDefaultNoise2 = 15;
constexpr std::uint32_t kDefaultNoise3 = 42;
constexpr float kDriftSpeedScale = 0.005f;
constexpr std::uint32_t kDefaultDriftSpeed = 50;
constexpr std::uint32_t kDefaultSpriteSize = 250;
constexpr std::uint32_t kDefaultAnimationRate = 100;
constexpr float kMaxClockStep = 0.2f;
// The legacy timing values become the timeline's hundredths divided by 10,
// as documents of that version were converted.

float RandomUnit(int value)
{
    // Maps a crt::rand-style draw onto 0..1.
    return static_cast<float>(value) / static_cast<float>(crt::kRandMax);
}

// (R, G, B) / 255 of a 0xAARRGGBB colour or of a COLORREF (red low).
std::array<float, 3> ChannelsOfArgb(std::uint32_t argb)
{
    // Reads red from bits 16..23, which is where the sprite's packed colour keeps it.
    return {static_cast<float>((argb >> 16) & 0xFFu) / 255.0f, static_cast<float>((argb >> 8) & 0xFFu) / 255.0f,
            static_cast<float>(argb & 0xFFu) / 255.0f};
}

std::array<float, 3> ChannelsOfColorref(COLORREF colour)
{
    // Reads red from the low byte, which is where a COLORREF keeps it.
    return {static_cast<float>(colour & 0xFFu) / 255.0f, static_cast<float>((colour >> 8) & 0xFFu) / 255.0f,
            static_cast<float>((colour >> 16) & 0xFFu) / 255.0f};
}

} // namespace

DS_ExplosionConstructor::DS_ExplosionConstructor()
    : noise1(kNoise1Scale, kNoise1Offset, kDefaultNoise1), noise2(kPercent, 0.0f, kDefaultNoise2),
      noise3(kPercent, 0.0f, kDefaultNoise3), seed(0), randomOffsets(0), secondColour(0)
{
    // The drift speed's scale has to be set before its default value, so that Scaled reads 50 on
    // this scale.
    driftSpeed.Rescale(kDriftSpeedScale, 0.0f);
    driftSpeed.QuietSet(kDefaultDriftSpeed);
    spriteSize.QuietSet(kDefaultSpriteSize);
    animationRate.QuietSet(kDefaultAnimationRate);
}

std::unique_ptr<DS_ParticleSystemCtrl> DS_ExplosionConstructor::Clone() const
{
    return std::make_unique<DS_ExplosionConstructor>(*this);
}

void DS_ExplosionConstructor::ResetNoise()
{
    currentOffset = {0.0f, 0.0f};
    nextOffset = {0.0f, 0.0f};
    // Setting the counter back to 1 makes the next NextNoiseOffsets reseed, so the seeded sequence
    // repeats from its first pair after every reset.
    offsetCounter = 1;
    clockLast = 0.0;
    clockTotal = 0.0;
}

void DS_ExplosionConstructor::Restart()
{
    DS_StatBaseFXCtrl::Restart();
    ResetNoise();
    // The animation clock starts again from 0, so must the offsets' second.
    lastWholeSecond = 0.0;
}

void DS_ExplosionConstructor::NextNoiseOffsets()
{
    // With random offsets on, the shared generator is used and the seed plays no part.
    if (randomOffsets.value != 0) {
        // x is drawn before y, which fixes the order of the two draws.
        const float x = RandomUnit(crt::rand());
        nextOffset = {x, RandomUnit(crt::rand())};
        return;
    }
    // The k-th call after a reset gives the k-th pair of the seeded
    // sequence.
    if (offsetCounter <= 1)
        m_seeded.Seed(seed.value);
    const float x = RandomUnit(m_seeded.Next());
    nextOffset = {x, RandomUnit(m_seeded.Next())};
    ++offsetCounter;
}

void DS_ExplosionConstructor::StepOwnClock()
{
    const double now = animationClock;
    // If the animation clock has jumped back (a restart, say), the last time snaps to now and the
    // step is 0 instead of negative.
    if (clockLast > now)
        clockLast = now;
    auto step = static_cast<float>(now - clockLast);
    clockLast = now;
    // A long gap between frames counts as at most 0.2 s before the drift speed scales it. For
    // example, a 1.0 s stall advances the drift only as far as 0.2 s would.
    step = std::min(step, kMaxClockStep);
    step *= driftSpeed.Scaled();
    clockStep = step;
    clockTotal += step;
}

void DS_ExplosionConstructor::UpdateSprite(SpriteParticle& sprite)
{
    const KXI_Timing& timeline = *timing.CurrentTimeline();
    const int state = timeline.GetState();
    const float level = timeline.GetValue();
    StepOwnClock();
    // The clock has already stepped, but while the timeline is off the offsets, the counter and
    // the clocks start over.
    if (state == kTimingOff)
        ResetNoise();
    sprite.position = centre.value;
    float factor = 1.0f;
    if (state == kTimingRising) {
        // Opacity reaches full a fifth of the way through the rise. For example, level 0.1 gives
        // alpha 0.5 and level 0.2 gives 1.
        sprite.alpha = std::min(level * 5.0f, 1.0f);
        sprite.colour = PackSpriteColour(colour.value, Alpha(), sprite.alpha);
        // The size factor climbs from 0.25 at level 0 to 1 at level 1. Other states keep factor 1.
        factor = level * 3.0f * 0.25f + 0.25f;
    }
    // The integer halving comes before the factor. For example, size 250 gives 125, and at the
    // start of a rise 125 × 0.25 = 31.25.
    const float half = state == kTimingOff ? 0.0f : static_cast<float>(spriteSize.value / 2) * factor;
    sprite.halfWidth = half;
    sprite.halfHeight = half;
}

void DS_ExplosionConstructor::FetchEffect()
{
    DS_StatBaseFXCtrl::FetchEffect();
    gradientTexture = FirstLinkedTexture(spriteImage);
    noiseTexture = FirstLinkedTexture(secondImage);
    // Drawing the first pair here means nextOffset already holds real values before the first
    // whole second arrives.
    NextNoiseOffsets();
}

bool DS_ExplosionConstructor::SetEffectParameters(DS_ABRender&, ParticleGeomArray& array)
{
    gfx::Effect* e = HeldEffect();
    // Returning false skips the frame's drawing. Without a sprite there is no core colour to read.
    if (!e || !gradientTexture || !noiseTexture || array.Sprites().empty())
        return false;
    const KXI_Timing& timeline = *timing.CurrentTimeline();
    const int state = timeline.GetState();
    const float level = timeline.GetValue();

    // The core colour is the first sprite's packed colour, so the alpha that UpdateSprite folded
    // in travels with it.
    const std::array<float, 3> colour1 = ChannelsOfArgb(array.Sprites().front()->colour);
    const std::array<float, 3> colour2 = ChannelsOfColorref(secondColour.value);
    const std::array<float, 3> noiseParams{noise1.Scaled(), noise2.Scaled(), noise3.Scaled()};

    double whole = 0.0;
    const auto fraction = static_cast<float>(SplitWholeFraction(animationClock, whole));
    // Once per whole second the next pair becomes current and a fresh next pair is drawn. Restart
    // sets lastWholeSecond back to 0, so this fires again at second 1.
    if (whole > lastWholeSecond) {
        currentOffset = nextOffset;
        NextNoiseOffsets();
        lastWholeSecond = whole;
    }
    const math::Vec4& drift = direction.Direction();
    // The noise picture repeats (its sampler wraps), so only the shift's
    // fraction counts: kept below 1, it stays exact on a slide shown for
    // weeks.
    const auto shiftX = static_cast<float>(std::fmod(-(drift.x * clockTotal), 1.0));
    // fmod keeps the sign, so the shift stays inside (-1, 1).
    const auto shiftY = static_cast<float>(std::fmod(-(drift.y * clockTotal), 1.0));
    const std::array<float, 4> noiseShift{currentOffset[0] + shiftX, currentOffset[1] + shiftY, nextOffset[0] + shiftX,
                                          nextOffset[1] + shiftY};
    // While falling the dissolve weight is 1 - level. For example, level 0.25 gives {0.75, 0.25},
    // and outside the fall it is {0, 1}.
    const float m = state == kTimingFalling ? 1.0f - level : 0.0f;
    // The current and next offsets are cross-faded by how far the clock is into the second. For
    // example, 3.25 s gives {0.25, 0.75}.
    const std::array<float, 2> time{fraction, 1.0f - fraction};
    const std::array<float, 2> phase3{m, 1.0f - m};
    // While rising the first-phase value runs from 2 at level 0 down to 0 at level 1. Level 0.5
    // gives 1.
    const float phase1 = state == kTimingRising ? (1.0f - level) * 2.0f : 0.0f;

    e->SetTechnique("Main");
    e->SetTexture("GradientTex", gradientTexture.Get());
    e->SetTexture("NoiseTex", noiseTexture.Get());
    e->SetFloatArray("color1", colour1.data(), 3);
    e->SetFloatArray("color2", colour2.data(), 3);
    e->SetFloatArray("noise_shift", noiseShift.data(), 4);
    e->SetFloatArray("noise_params", noiseParams.data(), 3);
    e->SetFloatArray("time", time.data(), 2);
    e->SetFloatArray("phase_3rd", phase3.data(), 2);
    e->SetFloat("phase_1st", phase1);
    return true;
}

void DS_ExplosionConstructor::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    // The field order here must match ReadBody's. Save writes version 3, so no legacy timing
    // values are written.
    WriteParamValue(ar, noise1);
    WriteParamValue(ar, noise2);
    WriteParamValue(ar, noise3);
    WriteParamValue(ar, direction);
    WriteParamValue(ar, driftSpeed);
    WriteParamValue(ar, seed);
    WriteParamValue(ar, randomOffsets);
    ar->WriteLong(static_cast<std::int32_t>(secondColour.value));
    DS_StatBaseFXCtrl::Save(ar);
}

void DS_ExplosionConstructor::ReadBody(ArchiveReader ar, std::int32_t version)
{
    ReadChangedParamValue(ar, noise1);
    ReadChangedParamValue(ar, noise2);
    ReadChangedParamValue(ar, noise3);
    ReadChangedParamValue(ar, direction);
    ReadParamValue(ar, driftSpeed);
    driftSpeed.UpdateScaled();
    // The five values are read only for version-1 sections and sit between the speed and the seed.
    std::array<std::uint32_t, 5> legacy{};
    if (version == kLegacyTimingVersion)
        for (std::uint32_t& value : legacy)
            value = ar.ReadDword();
    ReadParamValue(ar, seed);
    ReadParamValue(ar, randomOffsets);
    secondColour.StoreValue(static_cast<COLORREF>(ar.ReadLong()));
    DS_StatBaseFXCtrl::Load(ar);
    // After the base sections: their timing record would otherwise replace
    // the timeline the legacy values describe.
    if (version == kLegacyTimingVersion)
        ApplyLegacyTiming(legacy);
}

void DS_ExplosionConstructor::ApplyLegacyTiming(const std::array<std::uint32_t, 5>& values)
{
    const auto [a, b, c, d, e] = values;
    const std::uint32_t off = (d + e) / kLegacyTimeDivisor;
    const std::uint32_t on = b / kLegacyTimeDivisor;
    // The two "on" times are both b and the two "off" times are both d + e. With the divisor of
    // 10, a=50, b=300, c=80, d=100, e=20 give fade-in 5, fade-out 8, on 30 and off 12.
    InstallLegacyRandomTimeline(timing, {a / kLegacyTimeDivisor, c / kLegacyTimeDivisor, on, on, off, off});
}

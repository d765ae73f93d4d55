/*
 * Drives the two painted-sparkle generators. Each Bling dab carries a life process over one cycle
 * and two steady ramps on its scale, up through the grow part and down through the shrink part;
 * when its processes report an end they are cleared and StartSparkle restarts it, and both layers
 * are rewritten every step. New and rebuilt dabs are aged by a random part of a cycle, so their
 * phases differ. Twinkling stars run one twinkle process per dab and rewrite layer 0 through
 * RebuildBrushQuads.
 */
#include "particles/generators/Bling.h"

#include <algorithm>
#include <cmath>

#include "particles/engine/core/FloatConstants.h"
#include "particles/generators/ParticlesObj.h"
#include "particles/generators/TimelineLevel.h"
#include "platform/math/MathFunctions.h"
#include "render/objects/ABRender.h"

namespace {

constexpr float kBlingClockScale = 0.02f;
constexpr float kTwinkleScale = 0.01f;
constexpr float kTwinkleOffset = 1.0f;
// Sections older than version 2 hold no spin speed or size floor; those keep their current values.
constexpr std::int32_t kFirstVersionWithSpin = 2;
constexpr int kAgeingSteps = 10;

// Opacity 0.8 with alpha factor 0.5 (level 0.5, dab opacity 1) packs the colour with alpha 0.4.
std::uint32_t SparkleColour(const ColorAndOpacity& colour, float alphaFactor)
{
    return PackVertexColor(colour.colour.value, static_cast<float>(colour.opacity.Scaled()) * alphaFactor);
}

} // namespace

// ---- DS_Bling ----------------------------------------------------------------------------

DS_Bling::DS_Bling()
{
    lifeSpeed.Rescale(kBlingClockScale, 0.0f);
    spinSpeed.Rescale(kBlingClockScale, 0.0f);
}

void DS_Bling::ReadBody(ArchiveReader ar, std::int32_t version)
{
    lifeSpeed.QuietSet(ar.ReadDword());
    shrinkTime.QuietSet(ar.ReadDword());
    growTime.QuietSet(ar.ReadDword());
    if (version >= kFirstVersionWithSpin) {
        spinSpeed.QuietSet(ar.ReadDword());
        sizeFloor.QuietSet(ar.ReadDword());
    }
    ReadAirBrushSection(ar);
}

void DS_Bling::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    ar->WriteDword(lifeSpeed.value);
    ar->WriteDword(shrinkTime.value);
    ar->WriteDword(growTime.value);
    ar->WriteDword(spinSpeed.value);
    ar->WriteDword(sizeFloor.value);
    DS_AirBrush::Save(ar);
}

std::unique_ptr<DS_ParticleGenerator> DS_Bling::Clone() const
{
    return std::make_unique<DS_Bling>(*this);
}

std::unique_ptr<KXI_RenderObj> DS_Bling::CreateExtraRenderObject()
{
    return CreateRenderObject();
}

// A grow time of 0 reads as 0.01 s, so the rate 1 / grow in StartSparkle stays finite.
float DS_Bling::GrowSeconds() const
{
    return std::max(growTime.Scaled(), kMinPhaseSeconds);
}

float DS_Bling::ShrinkSeconds() const
{
    return std::max(shrinkTime.Scaled(), kMinPhaseSeconds);
}

// Grow 0.5 s and shrink 1.5 s give a 2 s cycle: life rises at 0.5 per second, the scale climbs at
// 2 per second while life runs 0 to 0.25, reaching 1 at 0.5 s, then falls at 1 / 1.5 per second
// until life reaches 1, back at 0 at 2 s.
float DS_Bling::StartSparkle(GenParticle& dab) const
{
    const float grow = GrowSeconds();
    const float shrink = ShrinkSeconds();
    const float cycle = grow + shrink;
    // Processes are appended, not replaced, so a caller restarting a dab clears its old ones
    // first, as Step does.
    dab.channels[GenParticle::kLife] = 0.0f;
    dab.channels[GenParticle::kScale] = 0.0f;
    dab.AddProcess(std::make_unique<PLifeConst>(1.0f / cycle));
    dab.AddProcess(std::make_unique<PSteady>(GenParticle::kScale, 0.0f, grow / cycle, 1.0f / grow));
    dab.AddProcess(
        std::make_unique<PSteady>(GenParticle::kScale, grow / cycle, grow / cycle + shrink / cycle, -1.0f / shrink));
    return cycle;
}

void DS_Bling::AgeRandomly(GenParticle& dab, float cycle)
{
    // A 2 s cycle and a draw of 0.3 give an age of 0.6 s, run as ten steps of 0.06 s.
    const float age = DrawRandomUnit() * cycle;
    for (int i = 0; i < kAgeingSteps; ++i)
        dab.RunProcesses(age * 0.1f);
}

void DS_Bling::BuildGeometry(DS_ParticlesObj& target)
{
    DS_TexParticleGenerator::BuildGeometry(target);
    target.SetLayerCount(2);
    target.ResizeLayer(0, 0);
    target.ResizeLayer(1, 0);
    PrepareMaskSurface();
    for (GenParticle& dab : dabs)
        AgeRandomly(dab, StartSparkle(dab));
}

void DS_Bling::AddParticleAt(const math::Vec3& point, const DabStroke& stroke)
{
    GenParticle dab;
    dab.Init(point.x, point.y, point.z);
    const float cycle = StartSparkle(dab);
    dab.channels[kSizeFactorChannel] = stroke.size;
    // The stroke's turn is a fraction of a circle: 0.25 becomes pi / 2 radians.
    dab.channels[kStartAngleChannel] = stroke.turn * floats::kTwoPi;
    AgeRandomly(dab, cycle);
    dabs.push_back(std::move(dab));
}

void DS_Bling::Step(double localTime, DS_ParticlesObj& target)
{
    lifeSpeed.Advance(localTime);
    spinSpeed.Advance(localTime);
    const float dt = lifeSpeed.Step();
    for (GenParticle& dab : dabs) {
        // A false answer means the cycle ended; only life and scale are reset, so position, size
        // factor and start angle carry over.
        if (dab.RunProcesses(dt))
            continue;
        // Sparkles never leave the list: an ended cycle starts again.
        dab.processes.clear();
        StartSparkle(dab);
    }
    WriteSparkleLayers(target);
}

void DS_Bling::WriteSparkleLayers(DS_ParticlesObj& target)
{
    const std::int32_t count = DrawnDabCount(dabs);
    // Both layers are sized before locking, so index covers the same count in each; an empty lock
    // list writes nothing.
    target.ResizeLayer(0, count);
    target.ResizeLayer(1, count);
    const std::vector<DS_ParticlesObj::LayerLock> locks = target.LockLayers({0, 1});
    if (locks.empty())
        return;
    const float floor = sizeFloor.Scaled();
    const float spin = math::AngleWithinTurn(spinSpeed.Total());
    const float level = CurrentTimelineLevel(*this);
    const float brush = static_cast<float>(brushSize.value);
    std::int32_t index = 0;
    for (const GenParticle& dab : dabs) {
        if (index >= count)
            break;
        const float angle = dab.channels[kStartAngleChannel] + spin;
        // across and down are unit vectors at right angles: angle 0 gives (1, 0) and (0, 1).
        const math::Vec3 across{std::cos(angle), std::sin(angle), 0.0f};
        const math::Vec3 down{-std::sin(angle), std::cos(angle), 0.0f};
        // Large steps (the random ageing takes tenths of a cycle) carry the
        // scale past 0 or 1 by up to a step: the size stays within its cycle.
        const float scale = std::clamp(dab.channels[GenParticle::kScale], 0.0f, 1.0f);
        // Floor 0.2, scale 0.5, brush 40 and size factor 1 give (0.8 x 0.5 + 0.2) x 40 = 24; at
        // scale 0 the sparkle keeps floor x brush = 8.
        const float size = ((1.0f - floor) * scale + floor) * brush * dab.channels[kSizeFactorChannel];
        const float alphaFactor = level * dab.channels[GenParticle::kOpacity];
        const GenQuad quad = BuildAnchoredQuadCorners(dab.position, across, down, size);
        // Both layers share one quad and differ only in colour: layer 0 the second colour, layer 1
        // the first.
        target.SetQuad(0, index, Coloured(quad, SparkleColour(colour2, alphaFactor)));
        target.SetQuad(1, index, Coloured(quad, SparkleColour(colour, alphaFactor)));
        ++index;
    }
}

void DS_Bling::Render(DS_ABRender& renderer, DS_ParticlesObj& target)
{
    // The first argument is the last layer joined, so both sparkle layers pass through the mask.
    DrawJoinedLayers(1, renderer, target);
    Composite(renderer);
}

// ---- DS_TwinklingStars ---------------------------------------------------------------

DS_TwinklingStars::DS_TwinklingStars()
{
    twinkleSpeed.Rescale(kTwinkleScale, kTwinkleOffset);
}

void DS_TwinklingStars::ReadBody(ArchiveReader ar, std::int32_t)
{
    twinkleSpeed.QuietSet(ar.ReadDword());
    ReadAirBrushSection(ar);
}

void DS_TwinklingStars::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    ar->WriteDword(twinkleSpeed.value);
    DS_AirBrush::Save(ar);
}

std::unique_ptr<DS_ParticleGenerator> DS_TwinklingStars::Clone() const
{
    return std::make_unique<DS_TwinklingStars>(*this);
}

void DS_TwinklingStars::BuildGeometry(DS_ParticlesObj& target)
{
    DS_AirBrush::BuildGeometry(target);
    for (GenParticle& dab : dabs)
        dab.AddProcess(std::make_unique<PTwinkle>(GenParticle::kScale, 0.0f, dab.channels[GenParticle::kScale], 0.0f));
}

void DS_TwinklingStars::AddParticleAt(const math::Vec3& point, const DabStroke& stroke)
{
    GenParticle dab;
    dab.Init(point.x, point.y, point.z);
    dab.channels[GenParticle::kScale] = stroke.size;
    dab.channels[GenParticle::kOpacity] = 0.5f + 0.5f * DrawRandomUnit();
    dab.AddProcess(std::make_unique<PTwinkle>(GenParticle::kScale, 0.0f, stroke.size, 0.0f));
    dabs.push_back(std::move(dab));
}

void DS_TwinklingStars::Step(double localTime, DS_ParticlesObj&)
{
    twinkleSpeed.Advance(localTime);
    const float dt = twinkleSpeed.Step();
    // Stars never die: the processes' answers are not used.
    for (GenParticle& dab : dabs)
        dab.RunProcesses(dt);
    RebuildBrushQuads();
}

/*
 * AddLifeSpan gives particles a life channel that ends them after a set time. DS_Firework launches
 * rockets as emitter particles at the origin position. Each Step advances the origin clock,
 * updates rockets then sparks, emits sparks along rockets and decides launches by the timeline's
 * selector. It then writes core and glow quads, which Render passes to the two-layer glow
 * composite. DS_FireworkSimple reads and saves its fields and supplies the start of each rocket
 * and spark.
 */
#include "particles/generators/Firework.h"

#include <algorithm>

#include "objectmodel/Geometry.h"
#include "particles/generators/GlowComposite.h"
#include "particles/generators/ParticlesObj.h"
#include "particles/generators/TimelineLevel.h"
#include "render/timing/Timing.h"
#include "render/timing/TimingSmart.h"

void AddLifeSpan(GenParticle& particle, float seconds)
{
    if (seconds > 0.0f) {
        // Example: 2 s gives a rate of 0.5, so life goes from 0 to 1 over 2 s of steps.
        particle.AddProcess(std::make_unique<PLifeConst>(1.0f / seconds));
        return;
    }
    // With life at 1 and a rate of 0, the first PLifeConst update returns false and the particle
    // is erased.
    particle.channels[GenParticle::kLife] = 1.0f;
    particle.AddProcess(std::make_unique<PLifeConst>(0.0f));
}

// ---- DS_Firework -----------------------------------------------------------------

DS_Firework::DS_Firework()
{
    lifetime.Rescale(0.01f, 0.0f);
    emissionRate.Rescale(2.0f, 1.0f);
    particleSize.Rescale(0.1f, 0.0f);
}

std::unique_ptr<KXI_RenderObj> DS_Firework::CreateExtraRenderObject()
{
    return CreateRenderObject();
}

void DS_Firework::BuildGeometry(DS_ParticlesObj& target)
{
    PrepareMaskSurface();
    DS_StaticGenerator::BuildGeometry(target);
    // Rockets do not survive a rebuild.
    emitters.clear();
    target.SetLayerCount(2);
    target.ResizeLayer(0, 0);
    target.ResizeLayer(1, 0);
}

void DS_Firework::LaunchRocket(float life)
{
    // A full list drops the launch silently.
    if (emitters.size() >= kMaxGenParticles)
        return;
    GenParticle& rocket = emitters.emplace_back();
    rocket.Init(position.value.x, position.value.y, position.value.z);
    InitRocket(rocket, life);
}

void DS_Firework::FireBurst()
{
    const KXI_Timing* timeline = timing.CurrentTimeline();
    // With no current timeline the life is 0, so AddLifeSpan makes each rocket end at its first
    // step.
    const float life = timeline ? timeline->GetLength() : 0.0f;
    // The count is capped here, and LaunchRocket also stops once the list is full.
    const std::size_t count = std::min<std::size_t>(rocketCount.value, kMaxGenParticles);
    for (std::size_t i = 0; i < count; ++i)
        LaunchRocket(life);
}

void DS_Firework::Step(double localTime, DS_ParticlesObj& target)
{
    AdvanceOriginClock(localTime);
    const float dt = OriginDt();
    const double total = OriginTotal();
    // Rockets move before sparks are emitted along them at the new total time.
    UpdateGenParticles(dt, emitters);
    UpdateGenParticles(dt, particles);
    EmitAlongEmitters(total);
    if (timing.Selector() != KXI_SmartTiming::kContinuous) {
        // armed starts at 1 and is set again on every off step. The first step that is not off
        // fires a single burst and disarms, so a timeline going off, on, on fires once.
        const bool off = CurrentTimelineState(*this) == kTimingOff;
        if (armed != 0 && !off) {
            FireBurst();
            armed = 0;
        }
        if (off)
            armed = 1;
    } else if (rocketCount.value > 0 && total > nextLaunchTime) {
        // A count of 0 launches nothing: 0.5 / 0 would never be reached, but
        // the first rocket would start before it is ever computed.
        LaunchRocket(kContinuousRocketLife);
        // Example: 5 rockets give a launch every 0.1 s of origin time. At most one rocket starts
        // per step, so steps longer than the interval launch fewer rockets.
        nextLaunchTime = total + kContinuousRocketLife / static_cast<float>(rocketCount.value);
    }
    FillLayers(target);
}

void DS_Firework::FillLayers(DS_ParticlesObj& target)
{
    // Both layers hold at most kMaxLayerQuads quads; rockets and sparks share the index k.
    const auto n = static_cast<std::int32_t>(
        std::min<std::size_t>(emitters.size() + particles.size(), DS_ParticlesObj::kMaxLayerQuads));
    target.ResizeLayer(0, n);
    target.ResizeLayer(1, n);
    const std::vector<DS_ParticlesObj::LayerLock> locks = target.LockLayers({0, 1});
    if (locks.empty())
        return;
    // The timeline level scales rocket quads only.
    const float level = CurrentTimelineLevel(*this);
    const auto size = static_cast<float>(quadSize.value);
    const float glow = glowFactor.Scaled() * size;
    std::int32_t k = 0;
    for (const GenParticle& rocket : emitters) {
        target.SetParticleQuad(0, k, rocket, size, level, colour);
        target.SetParticleQuad(1, k, rocket, glow, level, colour2);
        ++k;
    }
    // The level of a spark was applied when it started.
    for (const GenParticle& spark : particles) {
        // Sparks beyond the layer capacity are not drawn in this step.
        if (k >= n)
            break;
        target.SetParticleQuad(0, k, spark, size, 1.0f, colour);
        target.SetParticleQuad(1, k, spark, glow, 1.0f, colour2);
        ++k;
    }
}

void DS_Firework::Render(DS_ABRender& renderer, DS_ParticlesObj& target)
{
    // Texture 0 draws both the core and the glow layer.
    DrawTwoLayerGlow(*this, renderer, target);
}

// ---- DS_FireworkSimple -----------------------------------------------------------

void DS_FireworkSimple::ReadBody(ArchiveReader ar, std::int32_t)
{
    // The read order matches the writes in Save; rocketFall is neither read nor written.
    rocketCount.StoreValue(ar.ReadDword());
    quadSize.StoreValue(ar.ReadDword());
    rocketSpeed.SetChangedValue(ar.ReadDword(), nullptr);
    glowFactor.SetChangedValue(ar.ReadDword(), nullptr);
    ReadOriginSection(ar);
}

void DS_FireworkSimple::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    ar->WriteDword(rocketCount.value);
    ar->WriteDword(quadSize.value);
    ar->WriteDword(rocketSpeed.value);
    ar->WriteDword(glowFactor.value);
    DS_ParticleOriginGenerator::Save(ar);
}

std::unique_ptr<DS_ParticleGenerator> DS_FireworkSimple::Clone() const
{
    return std::make_unique<DS_FireworkSimple>(*this);
}

void DS_FireworkSimple::InitRocket(GenParticle& rocket, float life)
{
    rocket.channels[GenParticle::kLife] = 0.0f;
    rocket.channels[GenParticle::kScale] = 1.0f;
    // The rocket lives `life` seconds, by the life channel set to 0 just above.
    AddLifeSpan(rocket, life);
    math::Vec3 velocity;
    // The direction is random over the full 360-degree cone, at the rocket speed.
    RandomDirectionInCone(velocity, rocketSpeed.Scaled(), 0.0f, 360.0f);
    // The acceleration is along +y only, by the rocket fall.
    rocket.AddProcess(std::make_unique<PKinetic>(velocity, math::Vec3{0.0f, rocketFall.Scaled(), 0.0f}));
}

void DS_FireworkSimple::InitParticle(GenParticle& spark, const GenParticle&)
{
    // Example: lifetime 2 s and level 0.8 give a rate of 0.5 and an opacity drop of 0.4/s, so
    // opacity reaches 0 as life reaches 1. Scale grows by particleSize × 0.5 per second from 1 to
    // 1 + particleSize.
    const float seconds = lifetime.Scaled();
    const float rate = seconds > 0.0f ? 1.0f / seconds : 0.0f;
    // The spark starts at the level of the moment and fades from there to 0
    // over its lifetime.
    const float level = CurrentTimelineLevel(*this);
    spark.channels[GenParticle::kOpacity] = level;
    AddLifeSpan(spark, seconds);
    spark.AddProcess(std::make_unique<PSteady>(GenParticle::kOpacity, 0.0f, 1.0f, -rate * level));
    spark.AddProcess(std::make_unique<PSteady>(GenParticle::kScale, 0.0f, 1.0f, particleSize.Scaled() * rate));
    // The speed is a random share of the particle speed; the direction is random over the full
    // cone.
    const float length = DrawRandomUnit() * particleSpeed.Scaled();
    math::Vec3 velocity;
    RandomDirectionInCone(velocity, length, 0.0f, 360.0f);
    spark.AddProcess(std::make_unique<PKinetic>(velocity, math::Vec3{}));
}

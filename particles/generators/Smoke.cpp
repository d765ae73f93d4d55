/*
 * Runs smoke puffs on top of the origin generator. BuildGeometry places the generator, empties
 * layer 0 and pre-runs the launches for 100 steps of 0.05 s. Each Step advances the origin clock
 * and then the launches by that clock's step, and rewrites layer 0 with one quad per puff.
 * MakeLaunch adds drift and a fixed series of per-puff steps to the origin's launch. Render uses
 * the shared texture-layer draw, which binds the first loaded texture and draws with the
 * generator's effect.
 */
#include "particles/generators/Smoke.h"

#include "objectmodel/SmartColor.h"
#include "particles/engine/core/FloatConstants.h"
#include "particles/generators/ParticlesObj.h"
#include "particles/generators/TimelineLevel.h"
#include "platform/crt/Random.h"
#include "platform/gfx/Device.h"
#include "render/resources/ResourceLoading.h"

namespace {

// A puff brightens during the first fifth of its life at 5 x level per
// second, and dims at 1 per second from its start (so 4 per second net).
constexpr float kBrightenRate = 5.0f;
// The brighten step's second argument is this times the lifetime, so a 10 s life gives 8.
constexpr float kBrightenUntil = 0.8f;
// The turn rate of a puff: -50 to +50 degrees per second.
constexpr float kTurnRange = 100.0f;

} // namespace

void DS_Smoke::ReadBody(ArchiveReader ar, std::int32_t)
{
    // Drift comes first in the stream, then the origin section.
    drift.SetChangedValue(ar.ReadDword(), nullptr);
    ReadOriginSection(ar);
}

void DS_Smoke::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    ar->WriteDword(drift.value);
    DS_ParticleOriginGenerator::Save(ar);
}

std::unique_ptr<DS_ParticleGenerator> DS_Smoke::Clone() const
{
    return std::make_unique<DS_Smoke>(*this);
}

void DS_Smoke::BuildGeometry(DS_ParticlesObj& target)
{
    // Placement first, so the render object is kept before the pre-run. The layer stays empty
    // until the first Step calls FillLayer.
    DS_StaticGenerator::BuildGeometry(target);
    target.SetLayerCount(1);
    target.ResizeLayer(0, 0);
    // 100 steps x 0.05 s = 5 s of launches before the first frame.
    for (int i = 0; i < kPreRunSteps; ++i)
        AdvanceLaunches(kPreRunStep);
}

void DS_Smoke::Step(double localTime, DS_ParticlesObj& target)
{
    AdvanceOriginClock(localTime);
    // Launches advance by the origin clock's own step, not by localTime directly.
    AdvanceLaunches(OriginDt());
    FillLayer(target);
}

LaunchRecord DS_Smoke::MakeLaunch()
{
    LaunchRecord puff = DS_ParticleOriginGenerator::MakeLaunch();
    const float life = launchLifetime.Scaled();
    // The level is read once per puff: a puff launched at level 0.5 brightens at 2.5 per second
    // for its whole life.
    const float level = CurrentTimelineLevel(*this);
    // Only x is pushed, so the drift is sideways.
    puff.acceleration.x = drift.Scaled();
    puff.AddStep(&LaunchRecord::Move);
    // A life of 0 gives a puff that does not grow (and ends at once).
    puff.AddStep(&LaunchRecord::Grow, {life > 0.0f ? 1.0f / life : 0.0f});
    puff.AddStep(&LaunchRecord::BrightenWhile, {kBrightenRate * level, kBrightenUntil * life});
    puff.AddStep(&LaunchRecord::DimWhile, {1.0f, life});
    // Spread evenly over the rand range: rand 0 gives -50 and kRandMax gives +50.
    puff.AddStep(&LaunchRecord::Turn,
                 {static_cast<float>(crt::rand()) / floats::kRandMax * kTurnRange - kTurnRange / 2.0f});
    // Each puff starts invisible and at half size.
    puff.opacity = 0.0f;
    puff.sizeFactor = kStartSize;
    // A random start angle from 0 to 2π radians. Both edges turn by the same angle, so they stay
    // at right angles.
    const float turn = static_cast<float>(crt::rand()) / floats::kRandMax * 360.0f * floats::kPi / 180.0f;
    puff.edge1 = TurnedAboutZ({1.0f, 0.0f, 0.0f}, turn);
    puff.edge2 = TurnedAboutZ({0.0f, 1.0f, 0.0f}, turn);
    return puff;
}

void DS_Smoke::FillLayer(DS_ParticlesObj& target)
{
    // With no puffs, the layer is emptied and never locked.
    if (launches.empty()) {
        target.ResizeLayer(0, 0);
        return;
    }
    // The layer is sized to the puff count, capped at kMaxLaunches.
    target.ResizeLayer(0, static_cast<std::int32_t>(std::min(launches.size(), kMaxLaunches)));
    const DS_ParticlesObj::LayerLock lock = target.LockLayer(0);
    if (!lock)
        return;
    // Quad size is the raw launch size times each puff's size factor: size 40 at factor 0.5 gives
    // 20.
    const auto size = static_cast<float>(launchSize.value);
    const auto opacity = static_cast<float>(colour.opacity.Scaled());
    std::int32_t i = 0;
    for (const LaunchRecord& puff : launches) {
        GenQuad quad = BuildAnchoredQuadCorners(puff.position, puff.edge1, puff.edge2, size * puff.sizeFactor);
        // A puff's alpha is the scaled opacity times its own opacity, so 0.8 x 0.5 packs 0.4.
        const std::uint32_t argb = PackVertexColor(colour.colour.value, opacity * puff.opacity);
        for (QuadBatchVertex& vertex : quad)
            vertex.colour = argb;
        target.SetQuad(0, i++, quad);
    }
}

void DS_Smoke::Render(DS_ABRender& renderer, DS_ParticlesObj& target)
{
    DrawFirstTextureLayer(*this, renderer, target);
}

void DrawFirstTextureLayer(DS_TexParticleGenerator& generator, DS_ABRender& renderer, DS_ParticlesObj& target)
{
    // LoadedTexture gives null for a missing or empty entry, and then nothing is drawn.
    DrawTextureLayer(generator, renderer, target, generator.LoadedTexture(0));
}

void DrawTextureLayer(DS_TexParticleGenerator& generator, DS_ABRender& renderer, DS_ParticlesObj& target,
                      gfx::Texture* texture)
{
    if (!texture)
        return;
    // Without a device no texture is bound, but the layer is still drawn.
    if (gfx::Device* device = GetResourceDevice())
        device->SetTexture(0, texture);
    target.DrawLayer(renderer, 0, generator.effect.Get());
}

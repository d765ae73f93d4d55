/*
 * DS_ParticleRctRgnGenerator keeps a rectangular region, which it writes and reads ahead of the
 * textured generator's section and replaces with the picture rectangle for unplaced objects. After
 * a copy, it points wandering processes at the copy's own settings. DS_FallingStars builds on it:
 * BuildGeometry prepares the mask surface and four empty layers. Each Step runs the base step,
 * adds trail particles and a random burst of stars, then writes star and trail quads into the core
 * and glow layers. Render hands those layers to the glow composite, and ReadBody and Save keep one
 * field order.
 */
#include "particles/generators/FallingStars.h"

#include <algorithm>
#include <cmath>

#include "objectmodel/ParamRecords.h"
#include "particles/engine/core/FloatConstants.h"
#include "particles/generators/GlowComposite.h"
#include "particles/generators/ParticlesObj.h"
#include "particles/generators/TimelineLevel.h"
#include "platform/crt/Random.h"
#include "render/view/RenderContext.h"
#include "render/timing/Timing.h"

namespace {

// Spin in radians per second per pixel-per-second of star speed.
constexpr float kSpinPerSpeed = 0.002f;

} // namespace

// ---- DS_ParticleRctRgnGenerator --------------------------------------------------

DS_ParticleRctRgnGenerator::DS_ParticleRctRgnGenerator(const DS_ParticleRctRgnGenerator& other)
    : DS_TexParticleGenerator(other), region(other.region)
{
    // A copied wandering process can still point at the other object's wanderSettings, which would
    // tie this copy to the source's settings and lifetime; this points each one at this object's
    // own settings.
    RepointWanderers();
}

void DS_ParticleRctRgnGenerator::RepointWanderers()
{
    for (GenParticle& emitter : emitters)
        for (const auto& process : emitter.processes)
            if (auto* wander = dynamic_cast<PBrownian*>(process.get()))
                wander->owner = &wanderSettings;
}

void DS_ParticleRctRgnGenerator::Save(ArchiveWriter ar) const
{
    // Header, region, then the base section: ReadRegionSection reads in exactly this order, so the
    // two must change together.
    ar->WriteWideString(kxi_string(kSectionName));
    ar->WriteVersion(kWrittenVersion);
    WriteMediaQuad(ar, region);
    DS_TexParticleGenerator::Save(ar);
}

void DS_ParticleRctRgnGenerator::ReadRegionSection(ArchiveReader ar)
{
    ar.ReadSectionHeader();
    ReadMediaQuad(ar, region);
    ReadTexGeneratorSection(ar);
}

void DS_ParticleRctRgnGenerator::BuildGeometry(DS_ParticlesObj& target)
{
    DS_TexParticleGenerator::BuildGeometry(target);
    // A non-zero keepId keeps the region as it was read or set.
    if (keepId != 0)
        return;
    // Without a render context on this thread the region is left unchanged.
    if (const RenderContext* context = g_RenderContextTls) {
        const float width = context->pictureWidth;
        const float height = context->pictureHeight;
        // Example: a 1920 by 1080 picture gives a 1920 by 1080 rectangle centred at (960, 540, 0).
        region.SetRectangle(width, height, {width / 2.0f, height / 2.0f, 0.0f});
    }
}

// ---- DS_FallingStars -------------------------------------------------------------

DS_FallingStars::DS_FallingStars()
{
    starRate.Rescale(0.02f, 0.0f);
    lifetime.Rescale(0.01f, 0.0f);
    particleSize.Rescale(0.01f, 0.0f);
    emissionRate.Rescale(2.0f, 0.0f);
}

void DS_FallingStars::ReadBody(ArchiveReader ar, std::int32_t)
{
    // The reads follow the order of the writes in Save; reordering either breaks files written by
    // the other.
    starSpeed.SetChangedValue(ar.ReadDword(), nullptr);
    starRate.StoreValue(ar.ReadDword());
    direction.StoreValue(ar.ReadDword());
    // Recomputes the vectors from the angle just read, so Direction() in SpawnStar matches the
    // stored value.
    direction.UpdateVectors();
    starSize.StoreValue(ar.ReadDword());
    glowFactor.SetChangedValue(ar.ReadDword(), nullptr);
    ReadAnnouncedValue(ar, holdTime);
    ReadAnnouncedValue(ar, fadeInTime);
    ReadAnnouncedValue(ar, fadeOutTime);
    ReadMediaQuad(ar, region);
    ReadTexGeneratorSection(ar);
}

void DS_FallingStars::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    ar->WriteDword(starSpeed.value);
    ar->WriteDword(starRate.value);
    ar->WriteDword(direction.value);
    ar->WriteDword(starSize.value);
    ar->WriteDword(glowFactor.value);
    ar->WriteDword(holdTime.value);
    ar->WriteDword(fadeInTime.value);
    ar->WriteDword(fadeOutTime.value);
    WriteMediaQuad(ar, region);
    DS_TexParticleGenerator::Save(ar);
}

std::unique_ptr<DS_ParticleGenerator> DS_FallingStars::Clone() const
{
    return std::make_unique<DS_FallingStars>(*this);
}

std::unique_ptr<KXI_RenderObj> DS_FallingStars::CreateExtraRenderObject()
{
    return CreateRenderObject();
}

void DS_FallingStars::BuildGeometry(DS_ParticlesObj& target)
{
    DS_ParticleRctRgnGenerator::BuildGeometry(target);
    PrepareMaskSurface();
    // No star survives a rebuild, and all four layers start empty until FillLayers sizes them.
    emitters.clear();
    target.SetLayerCount(kLayerCount);
    for (std::size_t layer = 0; layer < kLayerCount; ++layer)
        target.ResizeLayer(layer, 0);
}

void DS_FallingStars::Step(double localTime, DS_ParticlesObj& target)
{
    DS_ParticleGenerator::Step(localTime, target);
    // Spawning comes before FillLayers, so stars and trail particles added in this step are drawn
    // in the same step.
    SpawnStars();
    FillLayers(target);
}

void DS_FallingStars::SpawnStars()
{
    const double total = Total();
    EmitAlongEmitters(total);
    // Worked out in floating point and held to what one list can take before
    // it becomes an integer, so neither c nor c + 1 can overflow.
    const float whole = std::trunc(starRate.Scaled() * static_cast<float>(total - starRate.lastEmission));
    // Only a non-zero count moves the time mark, so short steps add up. At 3 stars/s, a 0.2 s step
    // gives trunc(0.6) = 0 and keeps the mark; after a further 0.2 s it gives trunc(1.2) = 1 and
    // moves it.
    if (whole != 0.0f)
        starRate.lastEmission = total;
    // The negated test also returns on NaN, as well as on zero or negative counts.
    if (!(whole > 0.0f))
        return;
    const auto c = static_cast<std::int64_t>(2.0f * std::min(whole, float(kMaxGenParticles)));
    // k lies in 0 to c. With whole = 1, c = 2, and a burst has 0, 1 or 2 stars.
    const std::int64_t k = crt::rand() % (c + 1);
    // The loop also stops once the emitter list reaches kMaxGenParticles.
    for (std::int64_t i = 0; i < k && emitters.size() < kMaxGenParticles; ++i)
        SpawnStar();
}

void DS_FallingStars::SpawnStar()
{
    // Corners 0 and 3 are used as opposite corners; x and y are then drawn uniformly between them.
    const math::Vec3 topLeft = region.corners[0].value;
    const math::Vec3 bottomRight = region.corners[3].value;
    // y is drawn first.
    const float y = topLeft.y + static_cast<float>(crt::rand()) / floats::kRandMax * (bottomRight.y - topLeft.y);
    const float x = topLeft.x + static_cast<float>(crt::rand()) / floats::kRandMax * (bottomRight.x - topLeft.x);
    GenParticle& star = emitters.emplace_back();
    star.Init(x, y, 0.0f);
    // Opacity starts at 0, and the fade-in process below raises it.
    star.channels[GenParticle::kOpacity] = 0.0f;
    star.channels[GenParticle::kAngle] = static_cast<float>(crt::rand()) / floats::kRandMax * floats::kTwoPi;

    // Example: fade-in 0.5 s, hold 1 s, fade-out 0.5 s give shown = 1.5 and life = 2. The star
    // fades in over 0 to 0.5 s of age, holds until 1.5 s, fades out until 2 s, and PAgeConst ends
    // it at age 2.
    const float fadeIn = fadeInTime.Scaled();
    const float shown = holdTime.Scaled() + fadeIn;
    const float life = shown + fadeOutTime.Scaled();
    const float v = starSpeed.Scaled();
    const math::Vec4& d = direction.Direction();
    star.AddProcess(std::make_unique<PAgeConst>(life));
    // The picture's y grows downwards: angle 90 flies up the screen.
    star.AddProcess(std::make_unique<PKinetic>(math::Vec3{d.x * v, -d.y * v, d.z * v}, math::Vec3{}));
    star.AddProcess(std::make_unique<PFade>(GenParticle::kOpacity, 0.0f, fadeIn, 1.0f));
    // The spin direction is a coin toss per star.
    const float turn = crt::rand() % 2 != 0 ? -1.0f : 1.0f;
    // Example: a speed of 200 px/s gives 200 × 0.002 = 0.4 rad/s.
    star.AddProcess(std::make_unique<PSpin>(v * kSpinPerSpeed * turn));
    star.AddProcess(std::make_unique<PFade>(GenParticle::kOpacity, shown, life, -1.0f));
}

void DS_FallingStars::FillLayers(DS_ParticlesObj& target)
{
    const float level = CurrentTimelineLevel(*this);
    const float size = static_cast<float>(starSize.value);
    const float glow = glowFactor.Scaled();
    // Stars fill layers 0 and 2, and trail particles fill layers 1 and 3, at the same index in
    // both.
    target.ResizeLayer(0, static_cast<std::int32_t>(emitters.size()));
    target.ResizeLayer(2, static_cast<std::int32_t>(emitters.size()));
    target.ResizeLayer(1, static_cast<std::int32_t>(particles.size()));
    target.ResizeLayer(3, static_cast<std::int32_t>(particles.size()));
    // If the layers cannot be locked, their quads are not rewritten in this step.
    if (const auto locks = target.LockLayers({0, 2}); !locks.empty()) {
        std::int32_t i = 0;
        for (const GenParticle& star : emitters) {
            target.SetRotatedParticleQuad(i, star, size, size, level, colour);
            target.SetParticleQuad(2, i, star, glow * size, level, colour2);
            ++i;
        }
    }
    if (const auto locks = target.LockLayers({1, 3}); !locks.empty()) {
        // Example: star size 20 and scaled particle size 0.5 give 10 px trail cores and glows of
        // 10 times the glow factor.
        const float trail = size * particleSize.Scaled();
        std::int32_t i = 0;
        for (const GenParticle& particle : particles) {
            target.SetParticleQuad(1, i, particle, trail, level, colour);
            target.SetParticleQuad(3, i, particle, glow * trail, level, colour2);
            ++i;
        }
    }
}

void DS_FallingStars::Render(DS_ABRender& renderer, DS_ParticlesObj& target)
{
    // Layers 0 and 1 go to the core mask, and layers 3 and 2 go to the glow mask; a layer whose
    // texture is null is skipped.
    DrawGlowComposite(*this, renderer, target, {{0, LoadedTexture(0)}, {1, LoadedTexture(1)}},
                      {{3, LoadedTexture(3)}, {2, LoadedTexture(2)}});
}

/*
 * Runs trail particles for an owner. Step calls EmitAround for each source; EmitAround places and
 * sizes the one emitter and hands every new particle to InitParticle before appending them. Step
 * then advances the whole trail list. Read and Write keep the member record, whose fields depend
 * on the version read.
 */
#include "particles/engine/systems/ParticleTracer.h"

#include "objectmodel/Geometry.h"
#include "particles/engine/core/ParticleRoutines.h"
#include "platform/crt/Random.h"

namespace {

// Envelope values older records get: shrink over the whole life, fade in
// over the first tenth.
constexpr std::uint32_t kLegacyGrowEnd = 0;
constexpr std::uint32_t kLegacyShrinkStart = 0;
constexpr std::uint32_t kLegacyFadeInEnd = 10;
constexpr std::uint32_t kLegacyFadeOutStart = 0;

} // namespace

math::Vec3 DrawnCentre(const InnerParticle& particle)
{
    // For example position (0, 0, 0), perpendicular (0, 1, 0) with across offset 2 and direction
    // (1, 0, 0) with along offset 3 give (3, 2, 0).
    return particle.position + particle.perpendicular * particle.multipliers[InnerParticle::kAcrossOffset] +
           particle.direction * particle.multipliers[InnerParticle::kAlongOffset];
}

KXI_ParticleTracer::KXI_ParticleTracer() = default;

KXI_ParticleTracer::KXI_ParticleTracer(const KXI_ParticleTracer& other)
    : emitter(other.emitter), params(other.params), lifetime(other.lifetime), spread(other.spread),
      velocityFactor(other.velocityFactor), particles(other.particles)
{
}

KXI_ParticleTracer::~KXI_ParticleTracer()
{
    // Cleared in the body, before any member such as params or emitter is destroyed.
    particles.Clear();
}

void KXI_ParticleTracer::Step(const InnerParticleList& sources, float size, float dt)
{
    if (lifetime.Scaled() > 0.0f) {
        for (const ParticleHandle& source : sources.Particles()) {
            if (source)
                EmitAround(*source, size, dt);
        }
    }
    // Runs even when nothing was emitted, so the existing trail particles keep moving and ageing.
    particles.Update(dt);
}

void KXI_ParticleTracer::EmitAround(const InnerParticle& source, float size, float dt)
{
    const math::Vec3 centre = DrawnCentre(source);
    emitter.geometry.position.SetValue(centre, nullptr);
    // For example spread 50 (0.5), size 20 and a size value of 1 give a diameter of 10.
    emitter.geometry.diameter = spread.Scaled() * size * source.values[InnerParticle::kSizeValue];
    // Capped by the trail list's free room.
    InnerParticleList::Handles fresh = emitter.Emit(dt, particles.Room());
    for (const ParticleHandle& particle : fresh)
        InitParticle(particle, centre, size);
    particles.Append(std::move(fresh));
}

void KXI_ParticleTracer::InitParticle(const ParticleHandle& handle, const math::Vec3& centre, float size) const
{
    InnerParticle& particle = *handle;
    particle.AddRoutine(ParticleRoutineHandle(new IPR_Kinematic), false);
    const float life = lifetime.Scaled();
    params.SetupParticle(particle, ParticleRoutineHandle(new IPR_ConstantAge(life)));
    const float k = velocityFactor.Scaled();
    // Step emits only with a lifetime above 0; a particle set up without one
    // keeps still rather than taking an infinite velocity.
    if (!(life > 0.0f)) {
        particle.velocity = {};
    } else if (k > 0.0f) {
        math::Vec3 outward;
        RandomDirectionInArc(outward, crt::RandomUnit() * size, 0.0f, 360.0f);
        // Dividing by the lifetime makes the distance covered over one life k times the drawn
        // offset: offset 10, k 0.5 and life 2 give speed 2.5 and 5 units by the end.
        particle.velocity = outward * k / life;
    } else {
        particle.velocity = (particle.position - centre) * k / life;
    }
    particle.values[InnerParticle::kOpacityValue] = 0.0f;
}

// ---- stored form ------------------------------------------------------------------

void KXI_ParticleTracer::ApplyLegacyEnvelopes()
{
    params.sizeEnvelope.percents[0].SetChangedValue(kLegacyGrowEnd, nullptr);
    params.sizeEnvelope.percents[1].SetChangedValue(kLegacyShrinkStart, nullptr);
    params.opacityEnvelope.percents[0].SetChangedValue(kLegacyFadeInEnd, nullptr);
    params.opacityEnvelope.percents[1].SetChangedValue(kLegacyFadeOutStart, nullptr);
}

void KXI_ParticleTracer::Read(ArchiveReader ar)
{
    const std::int32_t version = ar.ReadInt();
    if (version >= 2)
        params.ReadRecord(ar);
    emitter.counter.rate.SetChangedValue(ar.ReadDword(), nullptr);
    lifetime.SetValue(ar.ReadDword(), nullptr);
    if (version <= 1)
        params.particleSize.StoreValue(ar.ReadDword());
    spread.SetValue(ar.ReadDword(), nullptr);
    velocityFactor.SetValue(ar.ReadDword(), nullptr);
    if (version <= 3) {
        // The unused int is read only so the fields after it line up.
        ar.ReadInt();
        params.flags |= ParticleSystemParams::kFlagPhysics;
    }
    if (version <= 2)
        ApplyLegacyEnvelopes();
}

void KXI_ParticleTracer::Write(ArchiveWriter ar) const
{
    ar->WriteVersion(kWrittenVersion);
    // The block record as ReadRecord reads it: its version, the texture name, then its fields. No
    // particle size follows, since version 2 on keeps the size in the block.
    ar->WriteVersion(ParticleSystemParams::kWrittenVersion);
    ar->WriteWideString(params.textureName.value);
    params.Write(ar);
    ar->WriteDword(emitter.counter.rate.value);
    ar->WriteDword(lifetime.value);
    ar->WriteDword(spread.value);
    ar->WriteDword(velocityFactor.value);
}

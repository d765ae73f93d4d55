/*
 * Launches a fixed-size burst of particles from one point each time the object's timeline turns
 * on, and reads and writes the burst's stored section. Emit pays out what TakeBurstDue says is
 * still owed at the timeline's level and counts it in emittedCount. It clears that count while the
 * timeline is off, so the next on phase starts a new burst. EmitParticles makes the particles and
 * InitParticle sets each one's lifetime, motion and launch velocity, through either the sector or
 * the focused launch. The readers are split so that other sections can reuse the launch fields and
 * the legacy gravity.
 */
#include "particles/systems/BurstPtclSys.h"

#include <algorithm>
#include <cmath>

#include "objectmodel/Geometry.h"
#include "particles/engine/core/ParticleRoutines.h"
#include "particles/systems/PresetSupport.h"
#include "platform/crt/Random.h"
#include "platform/math/MathFunctions.h"

using namespace preset_systems;

KXI_BurstPtclSys::KXI_BurstPtclSys() = default;

// emittedCount is copied as well, so a clone carries on the burst where the original stands.
KXI_BurstPtclSys::KXI_BurstPtclSys(const KXI_BurstPtclSys& other)
    : KXI_ParticleSystemCtrl(other), emitter(other.emitter), burstCount(other.burstCount),
      launchSpeed(other.launchSpeed), range(other.range), spatial(other.spatial), direction(other.direction),
      focused(other.focused), startRadius(other.startRadius), emittedCount(other.emittedCount)
{
}

KXI_BurstPtclSys::~KXI_BurstPtclSys() = default;

std::unique_ptr<KXI_ParticleSystemCtrl> KXI_BurstPtclSys::Clone() const
{
    return std::make_unique<KXI_BurstPtclSys>(*this);
}

void KXI_BurstPtclSys::AttachRenderObject(KXI_ParticleSystemMech* mech)
{
    // The vibration flag is set before the base attach runs. The batch resize only happens when a
    // mech is given.
    params.flags |= ParticleSystemParams::kFlagVibrations;
    KXI_ParticleSystemCtrl::AttachRenderObject(mech);
    if (mech)
        mech->ResizeBatches(1);
    if (TakeFreshPlacement(*this))
        emitter.CentreOnScreen();
}

InnerParticleList::Handles KXI_BurstPtclSys::Emit(float)
{
    // While the timeline is off the burst count goes back to 0, so the next rise releases a whole
    // new burst.
    if (TimelineOff(timing))
        emittedCount = 0;
    return EmitParticles(TakeBurstDue(TimelineLevel(timing), burstCount.value, emittedCount));
}

void KXI_BurstPtclSys::Restart()
{
    particles.Clear();
    emittedCount = 0;
}

InnerParticleList::Handles KXI_BurstPtclSys::EmitParticles(std::int32_t count)
{
    // The count is capped by the list's free room, so a burst larger than the list stops at the
    // list's size rather than overflowing it.
    InnerParticleList::Handles fresh = emitter.Emit(std::min(count, particles.Room()));
    for (const ParticleHandle& particle : fresh)
        InitParticle(*particle);
    return AppendAndKeep(particles, std::move(fresh));
}

void KXI_BurstPtclSys::InitParticle(InnerParticle& particle)
{
    const float speed = launchSpeed.Scaled();
    // The lifetime depends on both the range and the speed, so a particle dies once it has
    // travelled `range` pixels.
    const float lifetime = LaunchLifetime(static_cast<float>(range.value), speed);
    params.SetupParticle(particle, ParticleRoutineHandle(new IPR_ConstantAge(lifetime)));
    particle.AddRoutine(ParticleRoutineHandle(new IPR_Kinematic), false);

    const auto angle = static_cast<float>(direction.value);
    const auto spread = static_cast<float>(direction.spread.value);
    // In sector mode the sector is centred on the angle. For example, angle 90 with spread 60
    // launches between 60 and 120.
    if (focused.value == 0)
        LaunchInSector(particle, angle - spread * 0.5f, angle + spread * 0.5f);
    else
        LaunchFocused(particle);
    // Both launch modes leave a unit direction in velocity, and this line turns it into the launch
    // speed.
    particle.velocity *= speed;
    // This family draws no random opacity.
    particle.values[InnerParticle::kOpacityValue] = 0.0f;
}

namespace {

math::Vec3 UnitLaunch(bool spatial, float lo, float hi)
{
    math::Vec3 u;
    if (spatial)
        RandomDirectionInCone(u, 1.0f, lo, hi);
    else
        RandomDirectionInArc(u, 1.0f, lo, hi);
    return u;
}

} // namespace

void KXI_BurstPtclSys::LaunchInSector(InnerParticle& particle, float lo, float hi) const
{
    // The start position is pushed outwards along the launch direction by a random 0..startRadius,
    // so particles start on their own flight line.
    particle.velocity = UnitLaunch(spatial.value != 0, lo, hi);
    const float d = crt::RandomUnit() * static_cast<float>(startRadius.value);
    particle.position += particle.velocity * d;
}

void KXI_BurstPtclSys::LaunchFocused(InnerParticle& particle) const
{
    const float radius = static_cast<float>(startRadius.value);
    const float d = crt::RandomUnit() * radius;
    // The start is a random point within startRadius of the emitter, in any direction (a full
    // 360-degree arc or cone).
    particle.position += UnitLaunch(spatial.value != 0, 0.0f, 360.0f) * d;
    const math::Vec4& c = direction.Direction();
    // The direction's y is negated before it is used as the flight axis.
    const math::Vec3 along{c.x, -c.y, c.z};
    // With zero spread or zero radius there is no focal point, so every particle flies straight
    // along the axis.
    if (direction.spread.value == 0 || startRadius.value == 0) {
        particle.velocity = along;
        return;
    }
    // The focal point lies where the cone of half the spread over the disc
    // closes.
    const float f = radius / std::sin(static_cast<float>(direction.spread.value) * kScenePi / 360.0f);
    const math::Vec3 focus = emitter.position.value + along * f;
    const math::Vec3 toFocus = focus - particle.position;
    // A particle sitting exactly at the focus, or an infinite f, falls back to the axis, so a zero
    // vector is never normalised.
    if (math::Vec3LengthSq(toFocus) > 0.0f && std::isfinite(f))
        math::Vec3Normalize(&particle.velocity, toFocus);
    else
        particle.velocity = along;
}

// ---- stored form ------------------------------------------------------------------

void KXI_BurstPtclSys::ReadLaunchFields(ArchiveReader ar, bool withBurstCount)
{
    // The read order is the order Save writes: position, burst count, speed, range, spatial,
    // angle, spread.
    emitter.position.StoreValue(ReadVec3(ar));
    // The fountain's version-1 section has no burst count, so the count's field is skipped for it.
    if (withBurstCount)
        burstCount.StoreValue(ar.ReadDword());
    launchSpeed.SetChangedValue(ar.ReadDword(), nullptr);
    range.StoreValue(ar.ReadDword());
    spatial.StoreValue(ar.ReadInt());
    direction.StoreValue(ar.ReadDword());
    direction.UpdateVectors();
    direction.spread.StoreValue(ar.ReadDword());
}

void KXI_BurstPtclSys::ReadLegacyGravity(ArchiveReader ar)
{
    params.gravity.SetChangedValue(ar.ReadDword(), nullptr);
    params.gravityDirection.QuietSet(ar.ReadInt() != 0 ? 2 : 1);
    params.flags |= ParticleSystemParams::kFlagPhysics;
}

void KXI_BurstPtclSys::ApplyLegacyEnvelopes()
{
    SetEnvelope(params.sizeEnvelope, 0, 100);
    SetEnvelope(params.opacityEnvelope, 10, 60);
}

void KXI_BurstPtclSys::ReadBody(ArchiveReader ar, std::int32_t version)
{
    ReadLaunchFields(ar, true);
    // The version tests stack. A version-1 section reads the gravity, takes the legacy envelopes
    // and has no focused or radius fields. A version-3 section has gravity and those fields but
    // not the envelopes.
    if (version < 4)
        ReadLegacyGravity(ar);
    if (version < 3)
        ApplyLegacyEnvelopes();
    if (version >= 2) {
        focused.StoreValue(ar.ReadInt());
        startRadius.StoreValue(ar.ReadDword());
    }
    // The base controller's section always follows the burst fields.
    Load(ar);
}

void KXI_BurstPtclSys::LoadBurstSection(ArchiveReader ar)
{
    const SectionHeader header = ar.ReadSectionHeader();
    // The version from the header selects which optional fields ReadBody expects.
    KXI_BurstPtclSys::ReadBody(ar, header.version);
}

void KXI_BurstPtclSys::Save(ArchiveWriter ar) const
{
    // Save always writes version 4, so every optional field is written and the legacy gravity
    // never is.
    WriteSectionHeader(ar, kClassName, kWrittenVersion);
    WriteVec3(ar, emitter.position.value);
    ar->WriteDword(burstCount.value);
    ar->WriteDword(launchSpeed.value);
    ar->WriteDword(range.value);
    ar->WriteLong(spatial.value);
    ar->WriteDword(direction.value);
    ar->WriteDword(direction.spread.value);
    ar->WriteLong(focused.value);
    ar->WriteDword(startRadius.value);
    KXI_ParticleSystemCtrl::Save(ar);
}

/*
 * Keeps a share of a fixed set of positions occupied by particles that fly off and expire. Emit
 * tops the list up each frame and Restart refills it from scratch; both go through Populate.
 * Populate asks the position emitter for free positions and hands each new particle to
 * SetUpFieldParticle before moving them all into the list. ReadBody and Save walk the same field
 * order and both end with the controller's section.
 */
#include "particles/engine/systems/FieldPtclSys.h"

#include <algorithm>

#include "particles/engine/core/ParticleRoutines.h"
#include "platform/crt/Random.h"

KXI_FieldPtclSys::KXI_FieldPtclSys() = default;

KXI_FieldPtclSys::KXI_FieldPtclSys(const KXI_FieldPtclSys& other)
    : KXI_ParticleSystemCtrl(other), lifetime(other.lifetime), density(other.density), positions(other.positions),
      direction(other.direction), launchSpeed(other.launchSpeed)
{
}

// The particles go before the emitter, so their positions are given back
// while it still exists.
KXI_FieldPtclSys::~KXI_FieldPtclSys()
{
    particles.Clear();
}

std::unique_ptr<KXI_ParticleSystemCtrl> KXI_FieldPtclSys::Clone() const
{
    return std::make_unique<KXI_FieldPtclSys>(*this);
}

void KXI_FieldPtclSys::AttachRenderObject(KXI_ParticleSystemMech* mech)
{
    KXI_ParticleSystemCtrl::AttachRenderObject(mech);
    if (mech)
        mech->ResizeBatches(1);
}

std::int32_t KXI_FieldPtclSys::TargetCount() const
{
    // The share from the stored percentage in double: the float copy (value
    // x 0.01f) lies just below 0.3 or 0.8, which would keep 2 of 10 at 30 %.
    const double share = static_cast<double>(density.value) / 100.0;
    const double target = static_cast<double>(positions.PositionCount()) * share;
    // The cap keeps densities over 100 % from asking for more particles than there are positions:
    // 10 positions at 150 % give 15, kept to 10.
    return std::min(ClampParticleCount(target), static_cast<std::int32_t>(positions.PositionCount()));
}

void KXI_FieldPtclSys::SetUpFieldParticle(InnerParticle& particle, float startAge) const
{
    params.SetupParticle(particle, ParticleRoutineHandle(new IPR_ConstantAge(lifetime.Scaled())));
    // Written after SetupParticle, so this start age, not whatever the set-up leaves, is the one
    // the particle keeps.
    particle.values[InnerParticle::kAge] = startAge;
    particle.AddRoutine(ParticleRoutineHandle(new IPR_Kinematic), false);
    particle.velocity = direction.RandomDirection() * launchSpeed.Scaled();
}

template <class StartAge>
void KXI_FieldPtclSys::Populate(std::int32_t count, StartAge&& ageOf)
{
    // Capped by the list's free room so the append below cannot overflow it.
    InnerParticleList::Handles fresh = positions.Emit(std::min(count, particles.Room()));
    for (const ParticleHandle& particle : fresh)
        SetUpFieldParticle(*particle, ageOf());
    particles.Append(std::move(fresh));
}

InnerParticleList::Handles KXI_FieldPtclSys::Emit(float)
{
    // Negative after the density is lowered: nothing is removed here, and no new particle comes
    // until the count falls below the target.
    const std::int32_t missing = TargetCount() - static_cast<std::int32_t>(particles.Size());
    if (missing > 0)
        Populate(missing, [] { return 0.0f; });
    return {};
}

void KXI_FieldPtclSys::Restart()
{
    particles.Clear();
    // Any other timeline leaves the field empty for Emit to fill at age 0.
    if (timing.Selector() != 0)
        return;
    const float life = lifetime.Scaled();
    Populate(TargetCount(), [life] { return crt::RandomUnit() * life; });
}

void KXI_FieldPtclSys::ReadBody(ArchiveReader ar, std::int32_t)
{
    lifetime.SetChangedValue(ar.ReadDword(), nullptr);
    lifetime.NotifyObservers(nullptr);
    density.SetChangedValue(ar.ReadDword(), nullptr);
    ReadPositionArray(ar, positions);
    direction.StoreValue(ar.ReadDword());
    direction.UpdateVectors();
    direction.spread.StoreValue(ar.ReadDword());
    launchSpeed.SetChangedValue(ar.ReadDword(), nullptr);
    // Last, matching Save, which writes the controller's section after the fields.
    Load(ar);
}

void KXI_FieldPtclSys::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    ar->WriteDword(lifetime.value);
    ar->WriteDword(density.value);
    WritePositionArray(ar, positions);
    ar->WriteDword(direction.value);
    ar->WriteDword(direction.spread.value);
    ar->WriteDword(launchSpeed.value);
    KXI_ParticleSystemCtrl::Save(ar);
}

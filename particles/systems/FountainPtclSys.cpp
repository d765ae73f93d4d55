/*
 * Turns the burst particle system into a continuous source and builds five scene presets on it.
 * Emit asks the even-rate counter how many particles are due for a step scaled by the timeline's
 * level and hands that count to the burst's emission. Loading starts in a preset's ReadBody, which
 * reads the preset's own fields and then the nested fountain section through LoadFountainSection.
 * Save writes the same pieces in the same order, each section header first, so a reader and its
 * writer must change together. Fire and smoke also alter each new particle in InitParticle.
 */
#include "particles/systems/FountainPtclSys.h"

#include "particles/engine/core/ParticleRoutines.h"
#include "particles/systems/PresetSupport.h"

using namespace preset_systems;

KXI_FontainPtclSys::KXI_FontainPtclSys() = default;

// The counter is copied along with the burst base, so a clone emits at the same rate as the
// original.
KXI_FontainPtclSys::KXI_FontainPtclSys(const KXI_FontainPtclSys& other)
    : KXI_BurstPtclSys(other), counter(other.counter)
{
}

KXI_FontainPtclSys::~KXI_FontainPtclSys() = default;

std::unique_ptr<KXI_ParticleSystemCtrl> KXI_FontainPtclSys::Clone() const
{
    return std::make_unique<KXI_FontainPtclSys>(*this);
}

InnerParticleList::Handles KXI_FontainPtclSys::Emit(float dt)
{
    // The step is scaled before the counter sees it: at timeline level 0.5, a 0.1 s step counts as
    // 0.05 s, and level 0 emits nothing.
    return EmitParticles(counter.CountDue(dt * TimelineLevel(timing)));
}

void KXI_FontainPtclSys::Restart()
{
    // Goes straight to the controller's Restart and passes over the burst class's own.
    KXI_ParticleSystemCtrl::Restart();
}

void KXI_FontainPtclSys::ReadBody(ArchiveReader ar, std::int32_t version)
{
    // The rate comes before the version split because every version stores it first.
    counter.rate.SetChangedValue(ar.ReadDword(), nullptr);
    // Any version other than 1 holds a complete nested burst section.
    if (version != 1) {
        LoadBurstSection(ar);
        return;
    }
    // Version 1 stored the launch fields inline and the gravity pair, so both are read here and
    // the legacy envelopes are applied before the controller section.
    ReadLaunchFields(ar, false);
    ReadLegacyGravity(ar);
    ApplyLegacyEnvelopes();
    Load(ar);
}

void KXI_FontainPtclSys::LoadFountainSection(ArchiveReader ar)
{
    const SectionHeader header = ar.ReadSectionHeader();
    // The qualified call reads the fountain body and never re-enters a preset's ReadBody.
    KXI_FontainPtclSys::ReadBody(ar, header.version);
}

void KXI_FontainPtclSys::Save(ArchiveWriter ar) const
{
    WriteSectionHeader(ar, kClassName, kWrittenVersion);
    // The rate is written between the header and the burst section, which is the order ReadBody
    // reads back.
    ar->WriteDword(counter.rate.value);
    KXI_BurstPtclSys::Save(ar);
}

// ---- fire -------------------------------------------------------------------------

void DS_PtclFire::ReadBody(ArchiveReader ar, std::int32_t)
{
    storedInt.StoreValue(ar.ReadInt());
    storedValue0.StoreValue(ar.ReadDword());
    storedValue1.StoreValue(ar.ReadDword());
    storedValue2.StoreValue(ar.ReadDword());
    // The preset's four values come first, then the nested fountain section with its own header.
    LoadFountainSection(ar);
}

void DS_PtclFire::Save(ArchiveWriter ar) const
{
    WriteSectionHeader(ar, kClassName, kWrittenVersion);
    ar->WriteLong(storedInt.value);
    ar->WriteDword(storedValue0.value);
    ar->WriteDword(storedValue1.value);
    ar->WriteDword(storedValue2.value);
    KXI_FontainPtclSys::Save(ar);
}

std::unique_ptr<KXI_ParticleSystemCtrl> DS_PtclFire::Clone() const
{
    return std::make_unique<DS_PtclFire>(*this);
}

void DS_PtclFire::InitParticle(InnerParticle& particle)
{
    KXI_BurstPtclSys::InitParticle(particle);
    const math::Vec4& c = direction.Direction();
    const float g = params.gravity.Scaled();
    // Acceleration runs along the launch direction, scaled by gravity, with y negated: direction
    // (0, 1, 0) and gravity 50 give (0, -50, 0).
    particle.acceleration = {c.x * g, -c.y * g, c.z * g};
}

// ---- fire stream ------------------------------------------------------------------

void DS_PtclFireStream::ReadBody(ArchiveReader ar, std::int32_t)
{
    storedValue.StoreValue(ar.ReadDword());
    LoadFountainSection(ar);
}

void DS_PtclFireStream::Save(ArchiveWriter ar) const
{
    WriteSectionHeader(ar, kClassName, kWrittenVersion);
    ar->WriteDword(storedValue.value);
    KXI_FontainPtclSys::Save(ar);
}

std::unique_ptr<KXI_ParticleSystemCtrl> DS_PtclFireStream::Clone() const
{
    return std::make_unique<DS_PtclFireStream>(*this);
}

// ---- smoke ------------------------------------------------------------------------

void DS_PtclSmoke::ReadBody(ArchiveReader ar, std::int32_t)
{
    storedValue.StoreValue(ar.ReadDword());
    windSpeed.SetChangedValue(ar.ReadDword(), nullptr);
    LoadFountainSection(ar);
}

void DS_PtclSmoke::Save(ArchiveWriter ar) const
{
    WriteSectionHeader(ar, kClassName, kWrittenVersion);
    ar->WriteDword(storedValue.value);
    ar->WriteDword(windSpeed.value);
    KXI_FontainPtclSys::Save(ar);
}

std::unique_ptr<KXI_ParticleSystemCtrl> DS_PtclSmoke::Clone() const
{
    return std::make_unique<DS_PtclSmoke>(*this);
}

void DS_PtclSmoke::InitParticle(InnerParticle& particle)
{
    // The wind routine is added before the burst sets up the particle. With speed 0 on y and z it
    // pulls only horizontally.
    particle.AddRoutine(
        ParticleRoutineHandle(new IPR_Wind(windSpeed.Scaled(), 0.0f, 0.0f, params.airResistance.Scaled())), false);
    // The physics flag is cleared on the shared block, so this and every later particle skip the
    // block's gravity.
    params.flags &= ~ParticleSystemParams::kFlagPhysics;
    KXI_BurstPtclSys::InitParticle(particle);
}

// ---- water jet and light beams ----------------------------------------------------

void DS_WaterJet::ReadBody(ArchiveReader ar, std::int32_t)
{
    LoadFountainSection(ar);
}

void DS_WaterJet::Save(ArchiveWriter ar) const
{
    WriteSectionHeader(ar, kClassName, kWrittenVersion);
    KXI_FontainPtclSys::Save(ar);
}

std::unique_ptr<KXI_ParticleSystemCtrl> DS_WaterJet::Clone() const
{
    return std::make_unique<DS_WaterJet>(*this);
}

void DS_LightBeams::ReadBody(ArchiveReader ar, std::int32_t)
{
    LoadFountainSection(ar);
}

void DS_LightBeams::Save(ArchiveWriter ar) const
{
    WriteSectionHeader(ar, kClassName, kWrittenVersion);
    KXI_FontainPtclSys::Save(ar);
}

std::unique_ptr<KXI_ParticleSystemCtrl> DS_LightBeams::Clone() const
{
    return std::make_unique<DS_LightBeams>(*this);
}

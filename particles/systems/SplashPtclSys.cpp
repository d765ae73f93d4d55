/*
 * Implements the area burst, its continuous spray form, four spray presets and their stored
 * sections. Emit decides how many particles are due: the splash uses a burst gated by the
 * timeline, and the spray uses a rate counter scaled by the timeline level. EmitParticles then
 * draws those particles from the rectangle or sector emitter, gives each its lifetime and launch
 * velocity, and appends them. Reading nests in layers: a preset reads its own value, then the
 * spray section with its header, which holds the splash section with its header, which ends with
 * the controller section. Save writes the same nesting in the same order.
 */
#include "particles/systems/SplashPtclSys.h"

#include <algorithm>
#include <limits>

#include "objectmodel/ParamRecords.h"
#include "particles/engine/core/ParticleRoutines.h"
#include "particles/systems/PresetSupport.h"

using namespace preset_systems;

KXI_SplashPtclSys::KXI_SplashPtclSys() = default;

KXI_SplashPtclSys::KXI_SplashPtclSys(const KXI_SplashPtclSys& other)
    : KXI_ParticleSystemCtrl(other), emitter(other.emitter), sectorEmitter(other.sectorEmitter),
      useSector(other.useSector), burstCount(other.burstCount), life(other.life), direction(other.direction),
      launchSpeed(other.launchSpeed), emittedCount(other.emittedCount)
{
}

KXI_SplashPtclSys::~KXI_SplashPtclSys() = default;

std::unique_ptr<KXI_ParticleSystemCtrl> KXI_SplashPtclSys::Clone() const
{
    return std::make_unique<KXI_SplashPtclSys>(*this);
}

void KXI_SplashPtclSys::AttachRenderObject(KXI_ParticleSystemMech* mech)
{
    params.flags |= ParticleSystemParams::kFlagVibrations;
    KXI_ParticleSystemCtrl::AttachRenderObject(mech);
    if (mech)
        mech->ResizeBatches(1);
    // Only a fresh placement sets the areas to cover the picture; otherwise the stored areas are
    // kept.
    if (!TakeFreshPlacement(*this))
        return;
    const float w = PictureWidth();
    emitter.area.SetRectangle(w, PictureHeight(), PictureCentre());
    sectorEmitter.position.QuietSet(PictureCentre());
    // The sector radius is half the picture width, clamped at 0 so that a negative width cannot
    // convert to a huge unsigned radius; a 640-wide picture gives 320.
    sectorEmitter.distance.QuietSet(static_cast<std::uint32_t>(std::max(0.0f, w / 2.0f)));
    sectorEmitter.direction.spread.QuietSet(90u);
}

InnerParticleList::Handles KXI_SplashPtclSys::Emit(float)
{
    // Clearing the count while the timeline is off lets the next on phase emit a whole new burst.
    if (TimelineOff(timing))
        emittedCount = 0;
    return EmitParticles(TakeBurstDue(TimelineLevel(timing), burstCount.value, emittedCount));
}

void KXI_SplashPtclSys::Restart()
{
    particles.Clear();
    emittedCount = 0;
}

InnerParticleList::Handles KXI_SplashPtclSys::EmitParticles(std::int32_t count)
{
    // Never more than the list can take, so a full list asks the emitter for none.
    count = std::min(count, particles.Room());
    // A useSector of 0 picks the rectangle; any other value picks the sector.
    InnerParticleList::Handles fresh = useSector.value == 0 ? emitter.Emit(count) : sectorEmitter.Emit(count);
    for (const ParticleHandle& particle : fresh)
        InitParticle(*particle);
    return AppendAndKeep(particles, std::move(fresh));
}

void KXI_SplashPtclSys::InitParticle(InnerParticle& particle) const
{
    // Each particle ages out at the scaled life and moves under the kinematic routine, with a
    // velocity drawn within the direction's spread and scaled by launch speed; at speed 0 it stays
    // where it was born.
    params.SetupParticle(particle, ParticleRoutineHandle(new IPR_ConstantAge(life.Scaled())));
    particle.AddRoutine(ParticleRoutineHandle(new IPR_Kinematic), false);
    particle.velocity = direction.RandomDirection() * launchSpeed.Scaled();
}

// ---- stored form ------------------------------------------------------------------

void KXI_SplashPtclSys::ReadLegacyFade(ArchiveReader ar)
{
    // The reads must follow the stored order: size variation, a dropped int32, the three times,
    // then the fade target flag.
    params.sizeJitter.SetChangedValue(ar.ReadDword(), nullptr);
    ar.ReadInt();
    const std::uint64_t fadeIn = ar.ReadDword();
    const std::uint64_t hold = ar.ReadDword();
    const std::uint64_t fadeOut = ar.ReadDword();
    const bool onSize = ar.ReadInt() != 0;

    // In 64 bits: the sum and the percentages cannot wrap.
    const std::uint64_t total = fadeIn + hold + fadeOut;
    // The life is the summed time, capped at the largest uint32.
    life.SetChangedValue(static_cast<std::uint32_t>(std::min<std::uint64_t>(total, std::numeric_limits<std::uint32_t>::max())),
                         nullptr);
    std::uint32_t fadeInEnd = 0;
    std::uint32_t fadeOutStart = 100;
    // Times summing to 0 keep the full 0 to 100 span, which means no fade.
    if (total > 0) {
        fadeInEnd = static_cast<std::uint32_t>(fadeIn * 100 / total);
        fadeOutStart = static_cast<std::uint32_t>((fadeIn + hold) * 100 / total);
    }
    // The quantity that is not faded gets the full span. For example, fade-in 50, hold 100 and
    // fade-out 50 give life 200, with fade-in end 25 and fade-out start 75 applied to opacity when
    // F is 0.
    SetEnvelope(onSize ? params.opacityEnvelope : params.sizeEnvelope, 0, 100);
    SetEnvelope(onSize ? params.sizeEnvelope : params.opacityEnvelope, fadeInEnd, fadeOutStart);
    direction.spread.QuietSet(360u);
    launchSpeed.SetChangedValue(0, nullptr);
}

void KXI_SplashPtclSys::ReadBody(ArchiveReader ar, std::int32_t version)
{
    // The field order must match Save exactly; the direction vectors are recomputed after each
    // angle is stored.
    ReadMediaQuad(ar, emitter.area);
    sectorEmitter.position.StoreValue(ReadVec3(ar));
    sectorEmitter.distance.StoreValue(ar.ReadDword());
    sectorEmitter.direction.StoreValue(ar.ReadDword());
    sectorEmitter.direction.UpdateVectors();
    sectorEmitter.direction.spread.StoreValue(ar.ReadDword());
    useSector.StoreValue(ar.ReadInt());
    burstCount.StoreValue(ar.ReadDword());
    if (version >= 2) {
        life.SetChangedValue(ar.ReadDword(), nullptr);
        life.NotifyObservers(nullptr);
        direction.StoreValue(ar.ReadDword());
        direction.UpdateVectors();
        direction.spread.StoreValue(ar.ReadDword());
        launchSpeed.SetChangedValue(ar.ReadDword(), nullptr);
    } else {
        // Older sections hold the fade times in place of life, angle, spread and speed.
        ReadLegacyFade(ar);
    }
    // The controller section always comes last.
    Load(ar);
}

void KXI_SplashPtclSys::LoadSplashSection(ArchiveReader ar)
{
    const SectionHeader header = ar.ReadSectionHeader();
    // Reads the embedded section's own header, so the splash data inside can be of either version.
    KXI_SplashPtclSys::ReadBody(ar, header.version);
}

void KXI_SplashPtclSys::Save(ArchiveWriter ar) const
{
    // Always written as version 2, so the legacy fade path only serves older files.
    WriteSectionHeader(ar, kClassName, kWrittenVersion);
    WriteMediaQuad(ar, emitter.area);
    WriteVec3(ar, sectorEmitter.position.value);
    ar->WriteDword(sectorEmitter.distance.value);
    ar->WriteDword(sectorEmitter.direction.value);
    ar->WriteDword(sectorEmitter.direction.spread.value);
    ar->WriteLong(useSector.value);
    ar->WriteDword(burstCount.value);
    ar->WriteDword(life.value);
    ar->WriteDword(direction.value);
    ar->WriteDword(direction.spread.value);
    ar->WriteDword(launchSpeed.value);
    KXI_ParticleSystemCtrl::Save(ar);
}

// ---- spray ------------------------------------------------------------------------

KXI_SprayPtclSys::KXI_SprayPtclSys() = default;

KXI_SprayPtclSys::KXI_SprayPtclSys(const KXI_SprayPtclSys& other) : KXI_SplashPtclSys(other), counter(other.counter)
{
}

KXI_SprayPtclSys::~KXI_SprayPtclSys() = default;

std::unique_ptr<KXI_ParticleSystemCtrl> KXI_SprayPtclSys::Clone() const
{
    return std::make_unique<KXI_SprayPtclSys>(*this);
}

InnerParticleList::Handles KXI_SprayPtclSys::Emit(float dt)
{
    // The counter gets the elapsed time scaled by the timeline level; at level 0.5, a dt of 0.04
    // counts as 0.02 s.
    return EmitParticles(counter.CountDue(dt * TimelineLevel(timing)));
}

void KXI_SprayPtclSys::Restart()
{
    // Bypasses the splash restart, which would clear the particles and the burst count.
    KXI_ParticleSystemCtrl::Restart();
}

void KXI_SprayPtclSys::ReadBody(ArchiveReader ar, std::int32_t version)
{
    // The rate comes first in both versions. Version 1 then holds only the quadrilateral and the
    // legacy fade, so the sector, useSector and burst count keep their current values.
    counter.rate.SetChangedValue(ar.ReadDword(), nullptr);
    if (version != 1) {
        LoadSplashSection(ar);
        return;
    }
    ReadMediaQuad(ar, emitter.area);
    ReadLegacyFade(ar);
    Load(ar);
}

void KXI_SprayPtclSys::LoadSpraySection(ArchiveReader ar)
{
    const SectionHeader header = ar.ReadSectionHeader();
    KXI_SprayPtclSys::ReadBody(ar, header.version);
}

void KXI_SprayPtclSys::Save(ArchiveWriter ar) const
{
    WriteSectionHeader(ar, kClassName, kWrittenVersion);
    ar->WriteDword(counter.rate.value);
    KXI_SplashPtclSys::Save(ar);
}

// ---- presets ----------------------------------------------------------------------

DS_PtclFog::DS_PtclFog()
{
    // A scale of 0.01 makes the stored speed and rate hundredths, so a stored 150 means 1.5 per
    // second.
    launchSpeed.Rescale(0.01f, 0.0f);
    counter.rate.Rescale(0.01f, 0.0f);
    params.textureClock.Rescale(0.0005f, 0.0f);
}

void DS_PtclFog::ReadBody(ArchiveReader ar, std::int32_t)
{
    // The preset's own value comes before the spray section, matching Save.
    storedValue.StoreValue(ar.ReadDword());
    LoadSpraySection(ar);
}

void DS_PtclFog::Save(ArchiveWriter ar) const
{
    WriteSectionHeader(ar, kClassName, kWrittenVersion);
    ar->WriteDword(storedValue.value);
    KXI_SprayPtclSys::Save(ar);
}

std::unique_ptr<KXI_ParticleSystemCtrl> DS_PtclFog::Clone() const
{
    return std::make_unique<DS_PtclFog>(*this);
}

float DS_PtclFog::GetPreRunDuration() const
{
    return 8.0f;
}

void DS_PtclSmoke3::ReadBody(ArchiveReader ar, std::int32_t)
{
    storedValue.StoreValue(ar.ReadDword());
    LoadSpraySection(ar);
}

void DS_PtclSmoke3::Save(ArchiveWriter ar) const
{
    WriteSectionHeader(ar, kClassName, kWrittenVersion);
    ar->WriteDword(storedValue.value);
    KXI_SprayPtclSys::Save(ar);
}

std::unique_ptr<KXI_ParticleSystemCtrl> DS_PtclSmoke3::Clone() const
{
    return std::make_unique<DS_PtclSmoke3>(*this);
}

void DS_BokehLights::ReadBody(ArchiveReader ar, std::int32_t)
{
    // Stored as an int32 for this preset, unlike the uint32 of fog and smoke.
    storedValue.StoreValue(ar.ReadInt());
    LoadSpraySection(ar);
}

void DS_BokehLights::Save(ArchiveWriter ar) const
{
    WriteSectionHeader(ar, kClassName, kWrittenVersion);
    ar->WriteLong(storedValue.value);
    KXI_SprayPtclSys::Save(ar);
}

std::unique_ptr<KXI_ParticleSystemCtrl> DS_BokehLights::Clone() const
{
    return std::make_unique<DS_BokehLights>(*this);
}

void DS_Shimmer::ReadBody(ArchiveReader ar, std::int32_t)
{
    LoadSpraySection(ar);
}

void DS_Shimmer::Save(ArchiveWriter ar) const
{
    WriteSectionHeader(ar, kClassName, kWrittenVersion);
    KXI_SprayPtclSys::Save(ar);
}

std::unique_ptr<KXI_ParticleSystemCtrl> DS_Shimmer::Clone() const
{
    return std::make_unique<DS_Shimmer>(*this);
}

/*
 * Runs a particle field that flies through depth towards or away from the viewer. The emitter
 * places particles in a stored area at the timeline's rate, and each one gets kinematic motion, a
 * fixed lifetime and a z velocity. Approaching particles start at depth 1; receding ones start at
 * 0. Each update steps the speed and rotation clocks, moves the particles, turns batch 0 about the
 * stored centre and rebuilds one quad per particle, scaled by 1/z about that centre. Older records
 * are upgraded on load: the speed is taken from the texture clock, and the envelopes are fixed.
 */
#include "particles/engine/systems/ThroughSpace.h"

#include <algorithm>

#include "objectmodel/Geometry.h"
#include "objectmodel/ParamRecords.h"
#include "particles/engine/core/ParticleRoutines.h"
#include "particles/engine/core/SpeedPercent.h"
#include "platform/math/MathFunctions.h"

namespace {

// Scale applied to each unit of the stored rotation value.
constexpr float kRotationScale = 0.4f;

// translate(-centre) x scale(1/z) x translate(centre).
math::Matrix PerspectiveAbout(const math::Vec3& centre, float z)
{
    math::Matrix toOrigin, scale, back;
    math::MatrixTranslation(&toOrigin, -centre.x, -centre.y, -centre.z);
    const float s = 1.0f / z;
    math::MatrixScaling(&scale, s, s, s);
    math::MatrixTranslation(&back, centre.x, centre.y, centre.z);
    return toOrigin * scale * back;
}

void WriteCornerPositions(QuadBatchVertex* quad, const math::Vec3 (&corners)[4])
{
    for (int k = 0; k < 4; ++k) {
        quad[k].x = corners[k].x;
        quad[k].y = corners[k].y;
        quad[k].z = corners[k].z;
    }
}

} // namespace

KXI_ThroughSpaceCtrl::KXI_ThroughSpaceCtrl()
{
    rotationClock.Rescale(kRotationScale, 0.0f);
    speedClock.Rescale(kSpeedPercentScale, 0.0f);
}

KXI_ThroughSpaceCtrl::KXI_ThroughSpaceCtrl(const KXI_ThroughSpaceCtrl& other)
    : KXI_ParticleSystemCtrl(other), emitter(other.emitter), rotationClock(other.rotationClock),
      rotationDirection(other.rotationDirection), centre(other.centre), receding(other.receding),
      speedClock(other.speedClock), angle(other.angle)
{
}

KXI_ThroughSpaceCtrl::~KXI_ThroughSpaceCtrl()
{
    particles.Clear();
}

std::unique_ptr<KXI_ParticleSystemCtrl> KXI_ThroughSpaceCtrl::Clone() const
{
    return std::make_unique<KXI_ThroughSpaceCtrl>(*this);
}

void KXI_ThroughSpaceCtrl::AttachRenderObject(KXI_ParticleSystemMech* mech)
{
    KXI_ParticleSystemCtrl::AttachRenderObject(mech);
    if (mech)
        mech->ResizeBatches(1);
}

InnerParticleList::Handles KXI_ThroughSpaceCtrl::Emit(float dt)
{
    const KXI_Timing* timeline = timing.CurrentTimeline();
    const float level = timeline ? timeline->GetValue() : 1.0f;
    // The level scales the time step, and the emitter is capped at the list's free room, so the
    // list cap holds.
    InnerParticleList::Handles fresh = emitter.Emit(level * dt, particles.Room());
    for (const ParticleHandle& particle : fresh) {
        particle->AddRoutine(ParticleRoutineHandle(new IPR_Kinematic), false);
        params.SetupParticle(*particle, ParticleRoutineHandle(new IPR_ConstantAge(kLifetime)));
        // Smaller z draws larger (scale 1/z), so approaching particles start far away at 1 and
        // move towards 0, while receding ones start at 0 and move outwards.
        particle->position.z = receding ? 0.0f : 1.0f;
        particle->velocity.z = receding ? kDepthSpeed : -kDepthSpeed;
    }
    InnerParticleList::Handles& list = particles.Particles();
    // Every particle moves at the same depth speed, so putting new receding particles at the end
    // and new approaching ones at the front keeps the list ordered from largest z to smallest,
    // which is the order the quads are written in.
    list.splice(receding ? list.end() : list.begin(), fresh);
    // The fresh particles are already in the list, so nothing is handed back.
    return {};
}

void KXI_ThroughSpaceCtrl::Update(double localTime)
{
    // The clocks advance before their steps are read, so this update's step applies both to motion
    // and to the turn.
    speedClock.Advance(localTime);
    rotationClock.Advance(localTime);
    const float step = speedClock.Step();
    params.AdvanceTime(localTime);
    // Existing particles take the step twice: here and in the base's step.
    particles.Update(step);
    AdvanceParticles(step);
    angle += rotationDirection.value != 0 ? -rotationClock.Step() : rotationClock.Step();
    TurnField();
    BuildDepthQuads();
}

void KXI_ThroughSpaceCtrl::TurnField()
{
    KXI_ParticleSystemMech* mech = RenderObject();
    QuadBatchBuffer* batch = mech ? mech->Batch(0) : nullptr;
    if (!batch)
        return;
    MakeRotationAboutAxisThroughPoint(batch->header.local, centre.value, {0.0f, 0.0f, 1.0f}, angle);
    batch->header.UpdateWorld(nullptr);
}

void KXI_ThroughSpaceCtrl::BuildDepthQuads()
{
    KXI_ParticleSystemMech* mech = RenderObject();
    if (!mech)
        return;
    const SpriteFrameInfo* texture = params.FirstTexture();
    const float w = static_cast<float>(params.particleSize.value);
    // The height follows the texture's aspect ratio, for example a size of 40 with ratio 0.5 gives
    // 40 x 20.
    const float h = (texture ? texture->ratio : 1.0f) * w;
    const float uExtent = texture ? texture->uScale : 1.0f;
    const float vExtent = texture ? texture->vScale : 1.0f;
    // PrepareBatch may give fewer quads than asked for, so the loop below is bounded by
    // QuadCount(0).
    const auto count = static_cast<std::int32_t>(std::min<std::size_t>(particles.Size(), InnerParticleList::kMaxParticles));
    mech->PrepareBatch(0, count, texture, params);
    QuadBatchBuffer* batch = mech->Batch(0);
    if (!batch)
        return;
    QuadBatchBuffer::QuadLock lock = batch->LockQuads();
    QuadBatchVertex* vertices = lock.Get();
    if (!vertices) {
        mech->SetQuadCount(0, 0);
        return;
    }
    const math::Vec3& c = centre.value;
    const std::int32_t quads = mech->QuadCount(0);
    const double spinTime = params.spinClock.Total();
    const bool spinning = params.spinClock.Scaled() != 0.0f;
    std::int32_t i = 0;
    for (auto it = particles.Particles().begin(); it != particles.Particles().end() && i < quads; ++it) {
        // Null handles are skipped without using up a quad.
        if (!*it)
            continue;
        const InnerParticle& p = **it;
        QuadBatchVertex* quad = vertices + 4 * i;
        ++i;
        for (int k = 0; k < 4; ++k) {
            // Remaps the frame's coordinates into the particle's cell: cell[0] and cell[1] scale
            // them, and cell[2] and cell[3] offset them in units of the frame extent.
            quad[k].u = quad[k].u * p.cell[0] + p.cell[2] * uExtent;
            quad[k].v = quad[k].v * p.cell[1] + p.cell[3] * vExtent;
        }
        const float z = p.position.z;
        // The negated test also catches NaN. Such a particle still takes a quad, but it collapses
        // onto the centre with colour 0.
        if (!(z >= kNearestDepth)) {
            const math::Vec3 atCentre[4] = {c, c, c, c};
            WriteCornerPositions(quad, atCentre);
            mech->SetQuadColour(quad, 0.0f);
            continue;
        }
        math::Matrix m = p.matrix;
        // The spin angle is the spin clock's total time times the particle's spin factor, wrapped
        // into one turn. It applies only when the spin clock runs.
        if (params.rotationMode.value == ParticleSystemParams::kSpin && spinning) {
            const float spin = math::AngleWithinTurn(spinTime * p.values[InnerParticle::kSpinFactor]);
            if (spin != 0.0f) {
                math::Matrix turn;
                math::MatrixRotationZ(&turn, spin);
                m = m * turn;
            }
        } else if (params.rotationMode.value == ParticleSystemParams::kAlignWithVelocity) {
            math::Vec3 radial;
            math::Vec3Normalize(&radial, p.position - c);
            math::Matrix align;
            MakeRotationBetweenVectors(align, radial, {1.0f, 0.0f, 0.0f});
            m = m * align;
        }
        // The size vectors pass through the particle's matrix before being halved into half-width
        // and half-height vectors.
        math::Vec3 a{w, 0.0f, 0.0f};
        math::Vec3 b{0.0f, h, 0.0f};
        math::Vec3TransformCoord(&a, a, m);
        math::Vec3TransformCoord(&b, b, m);
        const math::Vec3 ha = a * 0.5f;
        const math::Vec3 hb = b * 0.5f;
        const math::Vec3& at = p.position;
        math::Vec3 corners[4] = {at - ha + hb, at - ha - hb, at + ha + hb, at + ha - hb};
        // The perspective is applied after the corners are built, so position and size shrink
        // together. Example: a particle 100 units right of the centre at z = 2 lands 50 units
        // right, at half size.
        const math::Matrix perspective = PerspectiveAbout(c, z);
        for (math::Vec3& corner : corners)
            math::Vec3TransformCoord(&corner, corner, perspective);
        WriteCornerPositions(quad, corners);
        mech->SetQuadColour(quad, params.OpacityFactor(p));
    }
    // The lock is released before the count is set. The count includes the collapsed quads.
    lock.Unlock();
    mech->SetQuadCount(0, i);
}

// ---- stored form ------------------------------------------------------------------

void KXI_ThroughSpaceCtrl::ApplyFixedEnvelopes()
{
    // Fixed envelopes: size goes from 0 to 100. Opacity goes from 10 to 100 when approaching and
    // from 0 to 90 when receding, so this depends on receding being read first.
    params.sizeEnvelope.percents[0].SetChangedValue(0, nullptr);
    params.sizeEnvelope.percents[1].SetChangedValue(100, nullptr);
    params.opacityEnvelope.percents[0].SetChangedValue(receding ? 0 : 10, nullptr);
    params.opacityEnvelope.percents[1].SetChangedValue(receding ? 90 : 100, nullptr);
}

void KXI_ThroughSpaceCtrl::ReadBody(ArchiveReader ar, std::int32_t version)
{
    // Field order matches Save.
    emitter.counter.rate.SetChangedValue(ar.ReadDword(), nullptr);
    ReadMediaQuad(ar, emitter.geometry.area);
    rotationClock.StoreValue(ar.ReadDword());
    rotationDirection.StoreValue(ar.ReadInt());
    math::Vec3 at;
    at.x = ar.ReadFloat();
    at.y = ar.ReadFloat();
    at.z = ar.ReadFloat();
    centre.StoreValue(at);
    receding = ar.ReadByte() != 0;
    // Version 1 records have no speed field.
    if (version >= 2)
        speedClock.StoreValue(ar.ReadDword());
    Load(ar);
    // Runs after Load so that it overwrites the envelopes the controller section supplied.
    if (version < 3)
        ApplyFixedEnvelopes();
    // The texture clock is only known after Load. It is copied into the speed clock and then reset
    // to real-time speed.
    if (version <= 1) {
        // The speed lived in the block's texture clock.
        speedClock = params.textureClock;
        params.textureClock.SetChangedValue(kRealTimeSpeedPercent, nullptr);
    }
}

void KXI_ThroughSpaceCtrl::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    ar->WriteDword(emitter.counter.rate.value);
    WriteMediaQuad(ar, emitter.geometry.area);
    ar->WriteDword(rotationClock.value);
    ar->WriteVersion(rotationDirection.value);
    ar->WriteFloat(centre.value.x);
    ar->WriteFloat(centre.value.y);
    ar->WriteFloat(centre.value.z);
    ar->WriteByte(receding ? 1 : 0);
    ar->WriteDword(speedClock.value);
    KXI_ParticleSystemCtrl::Save(ar);
}

/*
 * Implements the wandering routine and its controller. Each particle's IPR_Brownian keeps pointers
 * to the controller's area and its drift, change and turn parameters, so it reads their current
 * values every step and needs the controller to outlive it. FillBrownParticles brings the list to
 * its count at attach and at restart, and Update steps every particle by the own speed clock
 * before building squares.
 */
#include "particles/engine/systems/BrownAnimation.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "objectmodel/Geometry.h"
#include "objectmodel/ParamRecords.h"
#include "particles/engine/core/ParticleRoutines.h"
#include "particles/engine/core/SpeedPercent.h"
#include "platform/crt/Random.h"
#include "platform/math/MathFunctions.h"

namespace {

// A wander velocity of 75 to 100 units per second in any direction (the
// length is drawn before the angle).
math::Vec3 DrawWanderVelocity()
{
    const float length = 75.0f + 25.0f * crt::RandomUnit();
    math::Vec3 velocity;
    RandomDirectionInArc(velocity, length, 0.0f, 360.0f);
    return velocity;
}

// Seconds until the next change: uniform in 0.5 / F .. 1.5 / F.
float DrawChangeInterval(float rate)
{
    // With F = 0.5 this gives 1 to 3 seconds: a unit draw spread over a width of 1 / F, starting
    // at 0.5 / F.
    return crt::RandomUnit() * (1.5f / rate - 0.5f / rate) + 0.5f / rate;
}

bool IsZero(const math::Vec3& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

} // namespace

// ---- routine ----------------------------------------------------------------------

IPR_Brownian::IPR_Brownian(const MediaQuad* area, const UINTSclaleTo<float>* driftScale,
                           const UINTSclaleTo<float>* changeRate, const UINTSclaleTo<float>* turnTime)
    : area(area), driftScale(driftScale), changeRate(changeRate), turnTime(turnTime),
      ownVelocity(DrawWanderVelocity())
{
    changeTimer = DrawChangeInterval(changeRate->Scaled());
}

bool IPR_Brownian::IsOutside(const math::Vec3& position) const
{
    // Corner 0 must hold the smaller x and y and corner 3 the larger; the comparisons are strict,
    // so a point on an edge is inside.
    const math::Vec3& leftTop = area->corners[0].value;
    const math::Vec3& rightBottom = area->corners[3].value;
    return position.y > rightBottom.y || leftTop.y > position.y || leftTop.x > position.x ||
           position.x > rightBottom.x;
}

void IPR_Brownian::TurnToward(const math::Vec3& velocity, float seconds)
{
    turnTimer = seconds;
    // The acceleration is constant over the turn: from (80,0) to (0,100) over 0.5 s it is
    // (-160,200), so 0.5 s of steps bring the velocity to the target.
    acceleration = (velocity - ownVelocity) / seconds;
}

bool IPR_Brownian::Step(float dt, InnerParticle& particle)
{
    const float s = driftScale->Scaled();
    const float f = changeRate->Scaled();
    const float a = turnTime->Scaled();
    math::Vec3& position = particle.position;

    if (!IsOutside(position)) {
        inside = 1;
    } else {
        // Homing starts on the step the particle leaves (inside still 1) or when the acceleration
        // is zero, so a running turn is not restarted every frame while outside.
        if (inside != 0 || IsZero(acceleration)) {
            const math::Vec3& leftTop = area->corners[0].value;
            const math::Vec3& rightBottom = area->corners[3].value;
            const math::Vec3 toCentre{(leftTop.x + rightBottom.x) / 2.0f - position.x,
                                      (leftTop.y + rightBottom.y) / 2.0f - position.y, 0.0f - position.z};
            math::Vec3 home;
            math::Vec3Normalize(&home, toCentre);
            TurnToward(home * kHomeSpeed, a);
        }
        inside = 0;
    }

    changeTimer -= dt;
    // The timer keeps running outside the box; an expiry there only redraws the interval.
    if (changeTimer < 0.0f) {
        changeTimer = DrawChangeInterval(f);
        if (inside != 0)
            TurnToward(DrawWanderVelocity(), a);
    }

    turnTimer -= dt;
    // When the turn time is up the acceleration stops and the velocity keeps what the turn
    // reached.
    if (turnTimer < 0.0f) {
        turnTimer = 0.0f;
        acceleration = {};
    }

    // Position moves by the start-of-step velocity plus the half-acceleration term, scaled by S; S
    // scales only the displacement, so with S = 0 the velocity still changes while nothing moves.
    position += (ownVelocity * dt + acceleration * (0.5f * dt * dt)) * s;
    ownVelocity += acceleration * dt;
    return true;
}

// ---- controller -------------------------------------------------------------------

KXI_BrownAnimation::KXI_BrownAnimation()
{
    // A stored 100 percent scaled by 0.01 plays at 1.0.
    wanderSpeed.Rescale(kSpeedPercentScale, 0.0f);
    wanderSpeed.QuietSet(kRealTimeSpeedPercent);
}

KXI_BrownAnimation::KXI_BrownAnimation(const KXI_BrownAnimation& other)
    : KXI_ParticleSystemCtrl(other), count(other.count), driftScale(other.driftScale), changeRate(other.changeRate),
      turnTime(other.turnTime), area(other.area), wanderSpeed(other.wanderSpeed)
{
}

// The particles' routines point at this object's parameters: they go first.
KXI_BrownAnimation::~KXI_BrownAnimation()
{
    particles.Clear();
}

std::unique_ptr<KXI_ParticleSystemCtrl> KXI_BrownAnimation::Clone() const
{
    return std::make_unique<KXI_BrownAnimation>(*this);
}

InnerParticleList::Handles KXI_BrownAnimation::Emit(float)
{
    return {};
}

void KXI_BrownAnimation::AttachRenderObject(KXI_ParticleSystemMech* mech)
{
    KXI_ParticleSystemCtrl::AttachRenderObject(mech);
    if (mech)
        mech->ResizeBatches(1);
    FillBrownParticles();
}

void KXI_BrownAnimation::Restart()
{
    KXI_ParticleSystemCtrl::Restart();
    FillBrownParticles();
}

void KXI_BrownAnimation::FillBrownParticles()
{
    // With count 5 and 8 held, the last 3 are cut; with 2 held, 3 more are emitted.
    const auto wanted = static_cast<std::size_t>(std::min<std::uint32_t>(
        count.value, static_cast<std::uint32_t>(InnerParticleList::kMaxParticles)));
    InnerParticleList::Handles& held = particles.Particles();
    if (held.size() >= wanted) {
        held.erase(std::next(held.begin(), static_cast<std::ptrdiff_t>(wanted)), held.end());
        return;
    }
    InnerParticleList::Handles fresh = area.Emit(static_cast<std::int32_t>(wanted - held.size()));
    // The colour is read once and given to every new particle.
    const COLORREF colour = ColourListEntry(params.colours, 0);
    for (const ParticleHandle& particle : fresh) {
        particle->AddRoutine(ParticleRoutineHandle(new IPR_Brownian(&area.area, &driftScale, &changeRate, &turnTime)),
                             false);
        particle->colour = colour;
    }
    particles.Append(std::move(fresh));
}

void KXI_BrownAnimation::AdvanceWandering(double localTime)
{
    params.AdvanceTime(localTime);
    wanderSpeed.Advance(localTime);
    // Particles step by the own speed clock, not by the base timeline.
    particles.Update(wanderSpeed.Step());
}

void KXI_BrownAnimation::Update(double localTime)
{
    AdvanceWandering(localTime);
    // The size is stored in percent: 150 draws squares 1.5 times the texture size.
    BuildSquareQuads(particles, static_cast<float>(params.particleSize.value) * 0.01f);
}

// ---- stored form ------------------------------------------------------------------

void KXI_BrownAnimation::ReadBody(ArchiveReader ar, std::int32_t)
{
    // Fields are read in the order WriteBody writes them.
    count.StoreValue(ar.ReadDword());
    driftScale.SetChangedValue(ar.ReadDword(), nullptr);
    changeRate.SetChangedValue(ar.ReadDword(), nullptr);
    turnTime.SetChangedValue(ar.ReadDword(), nullptr);
    ReadMediaQuad(ar, area.area);
    Load(ar);
}

void KXI_BrownAnimation::WriteBody(ArchiveWriter ar) const
{
    ar->WriteDword(count.value);
    ar->WriteDword(driftScale.value);
    ar->WriteDword(changeRate.value);
    ar->WriteDword(turnTime.value);
    WriteMediaQuad(ar, area.area);
    KXI_ParticleSystemCtrl::Save(ar);
}

void KXI_BrownAnimation::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    WriteBody(ar);
}

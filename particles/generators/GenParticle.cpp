/*
 * GenParticle holds a position, its previous position, an array of float channels and a list of
 * owned processes. Each step, UpdateGenParticles runs every process of every particle and erases
 * any particle for which a process answered false. The processes count life and age (which end
 * particles), fade or steadily change channels, twinkle, move with constant acceleration, spin, or
 * wander inside a rectangle whose settings are read through an owner pointer. Copying a particle
 * clones each of its processes, so copies do not share process state.
 */
#include "particles/generators/GenParticle.h"

#include "objectmodel/ScaledParams.h"
#include "particles/engine/core/FloatConstants.h"
#include "platform/crt/Random.h"
#include "platform/math/MathFunctions.h"

namespace {

// The speed at which a particle that left its rectangle heads back, px/s.
constexpr float kReturnSpeed = 100.0f;

// 200 x r - 100: a velocity component of a wandering particle.
float RandomComponent()
{
    // The result lies between -100 and 100.
    return 200.0f * static_cast<float>(crt::rand()) / floats::kRandMax - 100.0f;
}

} // namespace

// ---- GenParticle -------------------------------------------------------------------

GenParticle::GenParticle(const GenParticle& other)
    : position(other.position), previous(other.previous), channels(other.channels)
{
    processes.reserve(other.processes.size());
    // Each process is cloned, so a copy's fades and timers advance independently of the source.
    for (const auto& process : other.processes)
        processes.push_back(process->Clone());
}

GenParticle& GenParticle::operator=(const GenParticle& other)
{
    if (this != &other)
        *this = GenParticle(other);
    return *this;
}

void GenParticle::ResetChannels()
{
    // Every channel, opacity and scale included, starts at 1, except life, age and angle, which
    // start at 0.
    channels.fill(1.0f);
    channels[kLife] = 0.0f;
    channels[kAge] = 0.0f;
    channels[kAngle] = 0.0f;
}

void GenParticle::Init(float x, float y, float z)
{
    position = {x, y, z};
    previous = position;
    ResetChannels();
    // A reused particle starts with no processes.
    processes.clear();
}

float& GenParticle::ChannelAt(int index)
{
    // An out-of-range index reads and writes a spare float, leaving the channel array untouched.
    if (index < 0 || static_cast<std::size_t>(index) >= kChannelCount)
        return m_spareChannel;
    return channels[static_cast<std::size_t>(index)];
}

bool GenParticle::RunProcesses(float dt)
{
    bool alive = true;
    // Every process runs, even after one has answered false.
    for (const auto& process : processes)
        alive = process->Update(dt, *this) && alive;
    return alive;
}

void UpdateGenParticles(float dt, GenParticleList& particles)
{
    for (auto it = particles.begin(); it != particles.end();) {
        if (it->RunProcesses(dt))
            ++it;
        else
            it = particles.erase(it);
    }
}

// ---- processes ------------------------------------------------------------------------

bool PLifeConst::Update(float dt, GenParticle& particle)
{
    float& life = particle.channels[GenParticle::kLife];
    // Example: a rate of 0.5 and dt of 0.1 add 0.05; the particle ends once life reaches 1.
    life += rate * dt;
    return life < 1.0f;
}

bool PAgeConst::Update(float dt, GenParticle& particle)
{
    float& age = particle.channels[GenParticle::kAge];
    age += dt;
    return age < limit;
}

bool PFade::Update(float, GenParticle& particle)
{
    const float age = particle.channels[GenParticle::kAge];
    // A finished fade (amount 0), or one whose start is not yet reached, does nothing.
    if (amount == 0.0f || start > age)
        return true;
    float& value = particle.ChannelAt(channel);
    if (age >= end) {
        // Past the end, the whole remainder is added at once, so the total change equals the
        // amount even when a step jumps over the end.
        value += amount;
        amount = 0.0f;
        return true;
    }
    // age lies in [start, end) here, so end - start is above 0.
    const float d = (age - start) / (end - start) * amount;
    value += d;
    amount -= d;
    start = age;
    return true;
}

bool PSteady::Update(float dt, GenParticle& particle)
{
    const float life = particle.channels[GenParticle::kLife];
    // The change applies only while life lies strictly between start and end.
    if (start < life && life < end)
        particle.ChannelAt(channel) += rate * dt;
    return true;
}

bool PTwinkle::Update(float dt, GenParticle& particle)
{
    elapsed += dt;
    if (elapsed <= period)
        return true;
    float& value = particle.ChannelAt(channel);
    // One time in three, the channel flashes to between 1 and 1.5 times base for 0.2 s; otherwise
    // it returns to base and waits 0.2 to 2.5 s.
    if (crt::rand() % 3 == 0) {
        value = base * (1.0f + 0.5f * static_cast<float>(crt::rand()) / floats::kRandMax);
        period = 0.2f;
        elapsed = 0.0f;
        return true;
    }
    value = base;
    elapsed = 0.0f;
    period = 0.2f + 2.3f * static_cast<float>(crt::rand()) / floats::kRandMax;
    return true;
}

bool PKinetic::Update(float dt, GenParticle& particle)
{
    // Position uses the velocity at the start of the step plus the dt²/2 term, then the velocity
    // is advanced; this is exact for constant acceleration.
    const float half = dt * dt / 2.0f;
    particle.position.x += velocity.x * dt + acceleration.x * half;
    particle.position.y += velocity.y * dt + acceleration.y * half;
    particle.position.z += velocity.z * dt + acceleration.z * half;
    velocity.x += acceleration.x * dt;
    velocity.y += acceleration.y * dt;
    velocity.z += acceleration.z * dt;
    return true;
}

bool PSpin::Update(float dt, GenParticle& particle)
{
    particle.channels[GenParticle::kAngle] += rate * dt;
    return true;
}

PBrownian::PBrownian(const PBrownianOwner* owner) : owner(owner)
{
    velocity.y = RandomComponent();
    velocity.x = RandomComponent();
    velocity.z = 0.0f;
    repickTimer = 1.0f + 4.0f * DrawRandomUnit();
}

void PBrownian::SteerTowards(const math::Vec3& target)
{
    const float time = *owner->steeringTime;
    // A steering time that is not above 0, NaN included, sets the target velocity at once.
    if (!(time > 0.0f)) {
        velocity = target;
        acceleration = {};
        steeringTime = 0.0f;
        return;
    }
    // Example: velocity (0, 0), target (100, 0) and time 2 give an acceleration of (50, 0), which
    // reaches the target when the steering time runs out.
    acceleration = {(target.x - velocity.x) / time, (target.y - velocity.y) / time, (target.z - velocity.z) / time};
    steeringTime = time;
}

bool PBrownian::Update(float dt, GenParticle& particle)
{
    // A particle with incomplete settings stays alive and does not move.
    if (!owner || !owner->rectangle || !owner->speedFactor || !owner->repickPeriod || !owner->steeringTime)
        return true;
    const BrownianRect& rect = *owner->rectangle;
    math::Vec3& p = particle.position;
    const bool outside = p.y > rect.bottom || rect.top > p.y || rect.left > p.x || p.x > rect.right;
    if (!outside) {
        inside = 1;
    } else {
        const bool stillSteering = acceleration.x != 0.0f || acceleration.y != 0.0f || acceleration.z != 0.0f;
        // The particle is aimed at the centre at 100 px/s when it first leaves, or once its
        // previous steering has ended; it is not re-aimed on every outside step.
        if (inside || !stillSteering) {
            math::Vec3 toCentre{(rect.left + rect.right) / 2.0f - p.x, (rect.top + rect.bottom) / 2.0f - p.y, -p.z};
            math::Vec3Normalize(&toCentre, toCentre);
            SteerTowards({kReturnSpeed * toCentre.x, kReturnSpeed * toCentre.y, kReturnSpeed * toCentre.z});
        }
        inside = 0;
    }
    repickTimer -= dt;
    if (repickTimer < 0.0f) {
        const float period = *owner->repickPeriod;
        // Example: a period of 2 gives a new timer between 1 and 3 s, assuming the unit draw lies
        // in 0 to 1. Only a particle inside picks a new random velocity.
        repickTimer = 0.5f * period + DrawRandomUnit() * (1.5f * period - 0.5f * period);
        if (inside) {
            const float a = RandomComponent();
            const float b = RandomComponent();
            SteerTowards({b, a, 0.0f});
        }
    }
    steeringTime -= dt;
    if (steeringTime < 0.0f) {
        // Once the steering time runs out, the acceleration stops, leaving the velocity near its
        // target.
        acceleration = {};
        steeringTime = 0.0f;
    }
    const float speed = *owner->speedFactor;
    const float half = dt * dt / 2.0f;
    // speedFactor scales the displacement but not the change in velocity.
    p.x += (velocity.x * dt + acceleration.x * half) * speed;
    p.y += (velocity.y * dt + acceleration.y * half) * speed;
    p.z += (velocity.z * dt + acceleration.z * half) * speed;
    velocity.x += acceleration.x * dt;
    velocity.y += acceleration.y * dt;
    velocity.z += acceleration.z * dt;
    return true;
}

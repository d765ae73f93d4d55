/*
 * Particles are plain records driven by their routines. Step runs the main routine, then resets
 * the multipliers to 1 and the force to zero so that each step's routines rebuild them. It then
 * runs the listed routines and derives direction and a perpendicular from the velocity. The list
 * keeps particles in a std::list and steps and erases them in one pass. Create and Append cap its
 * size at kMaxParticles. Interact sorts the particles by top edge and sweeps overlapping pairs
 * through g_PairInteraction.
 */
#include "particles/engine/core/InnerParticle.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "particles/engine/core/RoutineConditions.h"
#include "platform/math/MathFunctions.h"

RoutineAction* g_PairInteraction = nullptr;

InnerParticle::InnerParticle(const math::Vec3& at)
{
    ResetFields(at);
}

void InnerParticle::ResetFields(const math::Vec3& at)
{
    matrix = math::Matrix{};
    position = at;
    velocity = {};
    acceleration = {};
    force = {};
    direction = {};
    perpendicular = {};
    values = {};
    values[kSizeValue] = 1.0f;
    values[kOpacityValue] = 1.0f;
    multipliers.fill(1.0f);
    pathPointIndex = 0;
    cell = {1.0f, 1.0f, 0.0f, 0.0f};
    colour = 0;
    flags = 0;
}

void InnerParticle::AddRoutine(ParticleRoutineHandle routine, bool runNow)
{
    InnerParticleRoutine* added = routine.get();
    m_routines.push_back(std::move(routine));
    // The routine is stepped only after it is stored, and with dt 0. A false answer is ignored, so
    // the particle lives on.
    if (runNow && added)
        added->Step(0.0f, *this);
}

void InnerParticle::SetMainRoutine(ParticleRoutineHandle routine)
{
    m_mainRoutine = std::move(routine);
}

bool InnerParticle::Step(float dt)
{
    // When the main routine fails, nothing else runs: the multipliers, force and direction keep
    // the previous step's values.
    if (InnerParticleRoutine* main = m_mainRoutine.get(); main && !main->Step(dt, *this))
        return false;
    multipliers.fill(1.0f);
    force = {};
    bool alive = true;
    for (const ParticleRoutineHandle& routine : m_routines) {
        // Null handles are skipped. A failure stops the later routines, but direction is still
        // updated before the false result is returned.
        if (routine && !routine->Step(dt, *this)) {
            alive = false;
            break;
        }
    }
    UpdateDirection();
    return alive;
}

void InnerParticle::UpdateDirection()
{
    const float speed = math::Vec3Length(velocity);
    // A velocity of (3, 4, 0) gives speed 5, direction (0.6, 0.8, 0) and perpendicular (-0.8,
    // 0.6). A zero velocity gives direction (0, 1, 0) and perpendicular (-1, 0). The
    // perpendicular's z is never written here.
    direction = speed > 0.0f ? velocity / speed : math::Vec3{0.0f, 1.0f, 0.0f};
    perpendicular.x = -direction.y;
    perpendicular.y = direction.x;
}

// ---- list -------------------------------------------------------------------------

ParticleHandle& InnerParticleList::Create(const math::Vec3& position)
{
    ParticleHandle particle(new InnerParticle(position));
    // In a full list the new particle replaces the one held apart, which releases the previous
    // held particle.
    if (Room() <= 0) {
        m_heldApart = std::move(particle);
        return m_heldApart;
    }
    m_particles.push_back(std::move(particle));
    return m_particles.back();
}

void InnerParticleList::Append(Handles&& particles)
{
    // Room 10 with 25 handles keeps the first 10 and releases the other 15 in the resize. The
    // splice moves the kept handles without copying them and leaves the argument empty.
    const std::int32_t room = std::max(Room(), 0);
    if (static_cast<std::int32_t>(particles.size()) > room)
        particles.resize(static_cast<std::size_t>(room));
    m_particles.splice(m_particles.end(), particles);
}

void InnerParticleList::Update(float dt)
{
    for (auto it = m_particles.begin(); it != m_particles.end();) {
        // Null handles are erased as if their step had failed.
        if (*it && (*it)->Step(dt))
            ++it;
        else
            it = m_particles.erase(it);
    }
}

namespace {

float TopEdge(const InnerParticle& p, float half)
{
    return p.position.y - p.values[InnerParticle::kSizeValue] * half;
}

} // namespace

void InnerParticleList::Interact(float scale)
{
    RoutineAction* action = g_PairInteraction;
    if (!action || m_particles.size() < 2)
        return;
    const float half = scale * 0.5f;
    // Null handles are removed before sorting because the comparator dereferences every handle.
    m_particles.remove_if([](const ParticleHandle& p) { return !p; });
    // std::list::sort is a stable merge sort.
    m_particles.sort([half](const ParticleHandle& a, const ParticleHandle& b) {
        return TopEdge(*a, half) < TopEdge(*b, half);
    });
    for (auto a = m_particles.begin(); a != m_particles.end(); ++a) {
        if (!*a)
            continue;
        InnerParticle& first = **a;
        // The extent is half the scaled size. Scale 10 with size 2 gives 10, so a particle at y
        // 100 spans 90..110.
        const float ea = first.values[InnerParticle::kSizeValue] * half;
        for (auto b = std::next(a); b != m_particles.end(); ++b) {
            if (!*b)
                continue; // an earlier action released it
            const InnerParticle& second = **b;
            const float eb = second.values[InnerParticle::kSizeValue] * half;
            // The list is sorted by top edge, so once a later particle's top is below this one's
            // bottom, every particle after it is too.
            if (second.position.y - eb > first.position.y + ea)
                break;
            if (second.position.x - eb > first.position.x + ea || first.position.x - ea > second.position.x + eb)
                continue;
            // The action receives the handle and may release the second particle, which is why
            // null handles are checked. A false answer ends the pairs for the first particle.
            if (!action->Apply(first, *b))
                break;
        }
    }
}

std::int32_t ClampParticleCount(double count)
{
    // This test sends NaN, zero and negative counts to 0. A count of 2.9 truncates to 2, and
    // anything of 16383 or more gives 16383.
    if (!(count > 0.0))
        return 0;
    if (count >= InnerParticleList::kMaxParticles)
        return InnerParticleList::kMaxParticles;
    return static_cast<std::int32_t>(count);
}

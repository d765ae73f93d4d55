/*
 * Each value drawn from a particle is resolved recursively up its parent chain, so the cost grows
 * with the depth of linking.
 */
#include "particles/engine/core/TreeParticle.h"

void TreeParticle::ResetMultipliers()
{
    multipliers = {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    orientation = math::Matrix{};
}

bool TreeParticle::Step(float dt)
{
    // Transforms build on freshly reset multipliers and a zero force every step.
    ResetMultipliers();
    Force() = math::Vec3{};
    values[kAge] += dt;
    // A linked particle dies with its parent, before any transform can move it.
    if (TreeParticle* p = Parent(); p && p->IsDead()) {
        flags |= kDeadFlag;
        return false;
    }
    for (PtclTransformHandle& transform : chain) {
        // Null transforms are skipped; the first one returning false kills the particle and stops
        // the chain.
        if (transform && !transform->Apply(dt, *this)) {
            flags |= kDeadFlag;
            break;
        }
    }
    return !IsDead();
}

math::Vec3 TreeParticle::WorldPosition() const
{
    math::Vec3 world = vectors[kPosition];
    if (const TreeParticle* p = Parent())
        world += p->WorldPosition();
    const math::Vec3& d = vectors[kDirection];
    const float along = multipliers[kAlongDirection];
    const float across = multipliers[kAcrossDirection];
    // Across runs along (-d.y, d.x): with d = (0,1), along 2 and across 3 add -3 to x and 2 to y.
    world.x += along * d.x - across * d.y;
    world.y += along * d.y + across * d.x;
    return world;
}

float TreeParticle::ScaledParam(int index) const
{
    float scaled = multipliers[index] * values[index];
    if (const TreeParticle* p = Parent())
        scaled *= p->ScaledParam(index);
    return scaled;
}

/*
 * Helpers for swaying sprites: the lean of a sway angle, that lean's shear held to the limit, and
 * a timeline fade applied in only one clock mode.
 */
#include "objects/SpriteSway.h"

#include <cmath>

#include "objectmodel/Geometry.h"
#include "render/objects/BaseSpriteProp.h"

namespace {

constexpr int kClockModeFadedByTimeline = 1;

} // namespace

float ShearOfAngle(float theta)
{
    const float tangent = std::tan(theta);
    if (tangent == 0.0f)
        return kMaxSpriteShear;
    const float shear = 1.0f / tangent;
    if (shear > kMaxSpriteShear)
        return kMaxSpriteShear;
    if (shear < -kMaxSpriteShear)
        return -kMaxSpriteShear;
    // Also an undefined angle: its shear stays as undefined as the angle.
    return shear;
}

float LeanOfSwayAngle(float angleDegrees)
{
    // An upright 90 degrees gives pi/2 and 60 degrees gives 2pi/3.
    return (180.0f - angleDegrees) * 2.0f * kScenePi / 360.0f;
}

std::uint32_t SwayTimingAlpha(const DS_BaseSpriteProp& controller, std::uint32_t argb)
{
    // The qualified call runs the base fade directly, so an override that calls this function does
    // not call itself again.
    if (controller.timing.clockMode.value == kClockModeFadedByTimeline)
        return controller.DS_BaseSpriteProp::ApplyTimingAlpha(argb);
    return argb;
}

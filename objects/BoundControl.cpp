/*
 * Applies one side's edge rule to a sprite after it moves, using the sprite's own fields as the
 * state machine. Step sends a free sprite (edgeState -1) to StepFree, which tests the far or near
 * edge and may take the sprite by setting edgeState to this side. It sends a sprite held by this
 * side to StepHeld, which keeps it in place, advances its pause clock or fades it until it is
 * freed again. A wrap passes through both functions several times: held while fading out, freed
 * and paused, taken again when it jumps, then held while it waits and fades in. Step does nothing
 * until SetSide has assigned a side.
 */
#include "objects/BoundControl.h"

#include <cmath>

#include "objectmodel/StoredParams.h"
#include "objects/SectionHeaderWriter.h"
#include "particles/systems/SpriteParticle.h"
#include "platform/crt/Random.h"
#include "render/objects/BaseSpriteProp.h"

namespace {

// Converts the stored millisecond delays to the seconds used by the animation clock.
constexpr float kMillisecond = 0.001f;

// The far and near tests of each side: the far test holds when the sprite is
// entirely beyond the edge, the near test when it reaches over it. A
// mirrored sprite has a negative half width, hence |w| where the whole
// sprite counts.
bool TopFar(const SpriteParticle& s, const SpriteViewEdges& e) { return e.top > s.position.y + std::fabs(s.halfHeight); }
bool TopNear(const SpriteParticle& s, const SpriteViewEdges& e) { return e.top > s.position.y - s.halfHeight; }
bool BottomFar(const SpriteParticle& s, const SpriteViewEdges& e)
{
    return s.position.y - std::fabs(s.halfHeight) > e.bottom;
}
bool BottomNear(const SpriteParticle& s, const SpriteViewEdges& e) { return s.position.y + s.halfHeight > e.bottom; }
bool LeftFar(const SpriteParticle& s, const SpriteViewEdges& e) { return e.left > s.position.x + std::fabs(s.halfWidth); }
bool LeftNear(const SpriteParticle& s, const SpriteViewEdges& e) { return e.left > s.position.x - s.halfWidth; }
bool RightFar(const SpriteParticle& s, const SpriteViewEdges& e)
{
    return s.position.x - std::fabs(s.halfWidth) > e.right;
}
bool RightNear(const SpriteParticle& s, const SpriteViewEdges& e) { return s.position.x + s.halfWidth > e.right; }

struct SideTests {
    DS_BoundControl::EdgeTest far;
    DS_BoundControl::EdgeTest near;
};
// Indexed by Side, so the rows must stay in the enum's order: top, bottom, left, right.
constexpr SideTests kSideTests[] = {
    {&TopFar, &TopNear}, {&BottomFar, &BottomNear}, {&LeftFar, &LeftNear}, {&RightFar, &RightNear}};

// The part of a fade one step covers over a fade of `milliseconds`.
float FadeStep(float dt, std::uint32_t milliseconds)
{
    // With dt in seconds, a step of 0.02 over a 400 ms fade gives 0.02 * 1000 / 400 = 0.05, so the
    // fade takes 20 steps. Callers handle 0 milliseconds before calling this.
    return dt * 1000.0f / static_cast<float>(milliseconds);
}

// `value` held to [low, high]: set to `outHigh` beyond `high`, to `outLow`
// below `low`.
void Limit(float& value, float low, float high, float outLow, float outHigh)
{
    // A value inside [low, high] is left alone; the callers choose outLow and outHigh one unit
    // inside the limits.
    if (value > high)
        value = outHigh;
    else if (value < low)
        value = outLow;
}

} // namespace

// A fresh control wraps with zero fades and delays, so a wrapping sprite turns transparent and
// opaque again in one step each.
DS_BoundControl::DS_BoundControl() : mode(kWrap), fadeOutTime(0), fadeInTime(0), minDelay(0), maxDelay(0) {}

DS_BoundControl::DS_BoundControl(const DS_BoundControl& other) : DS_BoundControl()
{
    // The delegated constructor leaves m_side at kNoSide and both tests null, so a copy handles
    // nothing until SetSide.
    Copy(other);
}

void DS_BoundControl::SetSide(std::int32_t newSide)
{
    // A value outside 0..3 would index past kSideTests, so it clears the tests instead, and Step
    // then returns false.
    if (newSide < kTop || newSide > kRight) {
        m_side = kNoSide;
        m_farTest = m_nearTest = nullptr;
        return;
    }
    m_side = newSide;
    m_farTest = kSideTests[newSide].far;
    m_nearTest = kSideTests[newSide].near;
}

void DS_BoundControl::Copy(const DS_BoundControl& other)
{
    mode.StoreValue(other.mode.value);
    fadeOutTime.StoreValue(other.fadeOutTime.value);
    fadeInTime.StoreValue(other.fadeInTime.value);
    minDelay.StoreValue(other.minDelay.value);
    maxDelay.StoreValue(other.maxDelay.value);
}

void DS_BoundControl::Save(ArchiveWriter ar) const
{
    // The five values follow in the same order Load reads them; changing one order without the
    // other misreads every later value.
    WriteSectionHeader(ar, kSectionName, kWrittenVersion);
    WriteParamValue(ar, mode);
    WriteParamValue(ar, fadeOutTime);
    WriteParamValue(ar, fadeInTime);
    WriteParamValue(ar, minDelay);
    WriteParamValue(ar, maxDelay);
}

void DS_BoundControl::Load(ArchiveReader ar)
{
    ar.ReadSectionHeader();
    ReadParamValue(ar, mode);
    ReadParamValue(ar, fadeOutTime);
    ReadParamValue(ar, fadeInTime);
    ReadParamValue(ar, minDelay);
    ReadParamValue(ar, maxDelay);
}

bool DS_BoundControl::Step(SpriteParticle& sprite, const DS_BaseSpriteProp& owner) const
{
    // Also keeps the null tests of an unassigned control from being called.
    if (m_side == kNoSide)
        return false;
    const SpriteViewEdges edges = ViewEdgesOf(owner);
    // edgeState -1 means no side holds the sprite. Any other value names the side that took it,
    // and only that side's control steps it until it is released.
    if (sprite.edgeState == -1)
        return StepFree(sprite, edges, owner.animationClock);
    if (sprite.edgeState != m_side)
        return false;
    return StepHeld(sprite, edges, owner.animationClock, owner.animationStep);
}

bool DS_BoundControl::StepFree(SpriteParticle& sprite, const SpriteViewEdges& edges, double now) const
{
    switch (mode.value) {
    // Reflect turns the sprite as soon as it overlaps the edge, then takes it so the turn is not
    // repeated while it still overlaps.
    case kReflect:
        if (!m_nearTest(sprite, edges))
            return false;
        Reflect(sprite);
        sprite.edgeState = m_side;
        return true;
    case kReflectAndPause:
        // This mode waits until the sprite is entirely beyond the edge before it turns the sprite
        // and starts its pause.
        if (!m_farTest(sprite, edges))
            return false;
        Reflect(sprite);
        StartPause(sprite, now);
        sprite.edgeState = m_side;
        return true;
    case kWrap:
        if (!m_farTest(sprite, edges))
            return false;
        // A visible sprite first fades out where it is; one that has faded
        // comes back at the other side.
        if (sprite.alpha <= 0.0f) {
            WrapToOppositeSide(sprite, edges);
            // fadingIn makes the held steps that follow run FadeIn instead of FadeOut.
            sprite.fadingIn = 1;
        }
        sprite.edgeState = m_side;
        return true;
    default:
        return false;
    }
}

bool DS_BoundControl::StepHeld(SpriteParticle& sprite, const SpriteViewEdges& edges, double now, float dt) const
{
    switch (mode.value) {
    case kReflect:
        // Held one unit inside the edge while it turns back; freed once it no longer reaches over.
        KeepInside(sprite, edges);
        if (!m_nearTest(sprite, edges))
            sprite.edgeState = -1;
        return true;
    case kReflectAndPause:
        // While paused, the sprite stays within one half size beyond the edge.
        KeepJustOutside(sprite, edges);
        sprite.pauseClock += dt;
        // Still waiting. StartPause set resumeTime from the clock at the far test, and pauseClock
        // grows by one step each frame. For example, a resume 0.8 s later with 0.02 s steps holds
        // the sprite for 40 steps.
        if (sprite.resumeTime >= sprite.pauseClock)
            return true;
        sprite.paused = 0;
        // Freed only once it is no longer entirely beyond the edge; until then it stays held
        // without a pause.
        if (!m_farTest(sprite, edges))
            sprite.edgeState = -1;
        return true;
    case kWrap:
        if (sprite.fadingIn != 0)
            FadeIn(sprite, dt);
        else
            FadeOut(sprite, now, dt);
        return true;
    default:
        // An unknown mode keeps a held sprite handled by this side, so no other side checks it.
        return true;
    }
}

void DS_BoundControl::Reflect(SpriteParticle& sprite) const
{
    if (IsHorizontal())
        sprite.dirFactor.x = -sprite.dirFactor.x;
    else
        sprite.dirFactor.y = -sprite.dirFactor.y;
}

void DS_BoundControl::StartPause(SpriteParticle& sprite, double now) const
{
    const float low = static_cast<float>(minDelay.value) * kMillisecond;
    const float high = static_cast<float>(maxDelay.value) * kMillisecond;
    // With min 500 ms, max 1500 ms and RandomUnit 0.25, the sprite resumes 0.5 + 1.0 * 0.25 = 0.75
    // s after now.
    sprite.resumeTime = now + (low + (high - low) * crt::RandomUnit());
    // pauseClock restarts at now and is then advanced by the held steps' dt; it is not reread from
    // the clock.
    sprite.pauseClock = now;
    sprite.paused = 1;
}

void DS_BoundControl::WrapToOppositeSide(SpriteParticle& sprite, const SpriteViewEdges& edges) const
{
    math::Vec3& p = sprite.position;
    const float w = sprite.halfWidth;
    const float h = sprite.halfHeight;
    switch (m_side) {
    case kTop:
        // Lands one unit inside the opposite side. From the top, with bottom 480 and h 16, the
        // centre goes to 495, so the sprite's top is at 479.
        p.y = edges.bottom + h - 1.0f;
        break;
    case kBottom:
        p.y = edges.top - h + 1.0f;
        break;
    case kLeft:
        p.x = edges.right + w - 1.0f;
        break;
    default:
        p.x = edges.left - w + 1.0f;
        break;
    }
    // The coordinate along the edge is chosen at random over the whole view, independent of where
    // the sprite left.
    if (IsHorizontal())
        p.y = edges.top + (edges.bottom - edges.top) * crt::RandomUnit();
    else
        p.x = edges.left + (edges.right - edges.left) * crt::RandomUnit();
}

void DS_BoundControl::KeepInside(SpriteParticle& sprite, const SpriteViewEdges& edges) const
{
    if (IsHorizontal()) {
        const float w = sprite.halfWidth;
        // Example: right 640 and w 20 give a high of 620, so x 625 becomes 619, one unit short of
        // the limit.
        Limit(sprite.position.x, edges.left + w, edges.right - w, edges.left + w + 1.0f, edges.right - w - 1.0f);
    } else {
        const float h = sprite.halfHeight;
        Limit(sprite.position.y, edges.top + h, edges.bottom - h, edges.top + h + 1.0f, edges.bottom - h - 1.0f);
    }
}

void DS_BoundControl::KeepJustOutside(SpriteParticle& sprite, const SpriteViewEdges& edges) const
{
    if (IsHorizontal()) {
        const float w = sprite.halfWidth;
        // The limits here lie one half size beyond each edge, so the sprite can sit just outside
        // the view but drifts no further.
        Limit(sprite.position.x, edges.left - w, edges.right + w, edges.left - w + 1.0f, edges.right + w - 1.0f);
    } else {
        const float h = sprite.halfHeight;
        Limit(sprite.position.y, edges.top - h, edges.bottom + h, edges.top - h + 1.0f, edges.bottom + h - 1.0f);
    }
}

void DS_BoundControl::FadeOut(SpriteParticle& sprite, double now, float dt) const
{
    // Each held step lowers alpha by FadeStep until it is clamped at 0; the step that reaches 0
    // returns, and the next step frees the sprite.
    if (sprite.alpha > 0.0f) {
        // A fade time of 0 jumps.
        sprite.alpha = fadeOutTime.value == 0 ? 0.0f : sprite.alpha - FadeStep(dt, fadeOutTime.value);
        if (sprite.alpha < 0.0f)
            sprite.alpha = 0.0f;
        return;
    }
    // Faded: released, and paused until it comes back at the other side.
    sprite.edgeState = -1;
    // The next free step sees alpha 0 with the far test still true and wraps the sprite; FadeIn
    // then waits out the pause started here.
    StartPause(sprite, now);
}

void DS_BoundControl::FadeIn(SpriteParticle& sprite, float dt) const
{
    sprite.pauseClock += dt;
    // Alpha does not change until the pause is over; paused is cleared on the first step after it.
    if (!(sprite.resumeTime < sprite.pauseClock))
        return;
    sprite.paused = 0;
    if (sprite.alpha < 1.0f) {
        // Uses the same step arithmetic as FadeOut; a fade-in time of 0 restores full alpha in one
        // step.
        sprite.alpha = fadeInTime.value == 0 ? 1.0f : sprite.alpha + FadeStep(dt, fadeInTime.value);
        if (sprite.alpha > 1.0f)
            sprite.alpha = 1.0f;
        return;
    }
    // Full alpha ends the wrap: the sprite is freed, and its next far test starts a new fade-out.
    sprite.edgeState = -1;
    sprite.fadingIn = 0;
}

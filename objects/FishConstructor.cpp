/*
 * Fish, bird and ghost sprite controllers that move sprites around the view and bounce them off
 * its edges. PlaceFish gives a sprite a random velocity, position, size and colour, mirrored when
 * it heads left. Swim moves it by one animation step, turns it at the edges and sometimes picks a
 * new speed. Birds run Swim and then lift slow speeds; ghosts also fade with their timeline and
 * are placed again after it was off. Every turn, new placement or speed change sets spriteEvent to
 * 1, which CountLimitReached reports. Each Save writes its own section header before its base's
 * section, so a bird or ghost record nests the fish section.
 */
#include "objects/FishConstructor.h"

#include <cmath>

#include "objectmodel/ScaledParams.h"
#include "objects/SectionHeaderWriter.h"
#include "objects/SpriteViewEdges.h"
#include "particles/systems/SpriteParticle.h"
#include "platform/crt/Random.h"
#include "render/timing/LegacyTimeline.h"
#include "render/timing/Timelines.h"
#include "render/timing/Timing.h"

namespace {

// A sprite picks a new speed at most once per second of frame time.
constexpr float kSpeedChangeInterval = 1.0f;
// Birds keep at least this part of the maximum speed.
constexpr float kBirdBriskness = 0.7f;

constexpr float kGhostMaxSpeed = 50.0f;
constexpr float kGhostAlphaRate = 0.66f;
constexpr std::uint32_t kGhostTransparency = 50;
constexpr std::int32_t kGhostTimingFlag = 1;
constexpr std::int32_t kGhostCategory = 2;
constexpr int kGhostClockMode = 1;
// The timeline a version-1 ghost gets: always on, fading in and out.
// Fades of 1.5 s, no on or off phase.
constexpr LegacyRandomTimes kGhostDefaultTimeline{150, 150, 0, 0, 0, 0};

} // namespace

// ---- DS_FishConstructor ----------------------------------------------------------

std::unique_ptr<DS_ParticleSystemCtrl> DS_FishConstructor::Clone() const
{
    return std::make_unique<DS_FishConstructor>(*this);
}

// The count argument is ignored: the answer is true once any sprite event has set spriteEvent, and
// nothing in this file sets it back to 0.
bool DS_FishConstructor::CountLimitReached(std::int32_t) const
{
    return spriteEvent != 0;
}

float DS_FishConstructor::RandomSpeed(float max)
{
    // Maps a unit draw u to -max + 2·max·u, so u = 0 gives -max and u = 1 gives +max; with max 40
    // and u 0.25 the speed is -20.
    return -max + 2.0f * max * crt::RandomUnit();
}

void DS_FishConstructor::InitSprite(SpriteParticle& sprite)
{
    PlaceFish(sprite);
}

void DS_FishConstructor::PlaceFish(SpriteParticle& sprite)
{
    sprite.velocity.x = RandomSpeed(maxSpeedX);
    sprite.velocity.y = RandomSpeed(maxSpeedY);
    sprite.velocity.z = 0.0f;
    sprite.dirFactor = {};
    RandomPointInView(sprite.position);
    SetSpriteHalfExtents(sprite, static_cast<float>(spriteSize.value));
    // Packs the controller's colour with both the controller's alpha and the sprite's own alpha.
    sprite.colour = PackSpriteColour(colour.value, Alpha(), sprite.alpha);
    // Facing its way.
    if (sprite.velocity.x < 0.0f)
        sprite.halfWidth = -sprite.halfWidth;
}

void DS_FishConstructor::UpdateSprite(SpriteParticle& sprite)
{
    Swim(sprite);
}

void DS_FishConstructor::Swim(SpriteParticle& sprite)
{
    // Positions advance by velocity times the controller's animation step; z is left as placed.
    const float dt = animationStep;
    math::Vec3& p = sprite.position;
    math::Vec3& v = sprite.velocity;
    p.x += v.x * dt;
    p.y += v.y * dt;

    const SpriteViewEdges edges = ViewEdgesOf(*this);
    const float w = std::fabs(sprite.halfWidth);
    // A sprite turns only once it is wholly past a side edge: with left edge 0, x at -25 and half
    // width 20, 0 > -5 holds and it heads right. Using fabs makes the turn idempotent, and the
    // half width's sign mirrors the picture to match.
    if (edges.left > p.x + w) {
        v.x = std::fabs(v.x);
        sprite.halfWidth = w;
        spriteEvent = 1;
    } else if (p.x - w > edges.right) {
        v.x = -std::fabs(v.x);
        sprite.halfWidth = -w;
        spriteEvent = 1;
    }
    // These tests subtract the half height at the top and add it at the bottom, the opposite of
    // the side tests, so with top above bottom a sprite bounces as soon as it touches the edge.
    if (edges.top > p.y - sprite.halfHeight) {
        v.y = std::fabs(v.y);
        spriteEvent = 1;
    } else if (p.y + sprite.halfHeight > edges.bottom) {
        v.y = -std::fabs(v.y);
        spriteEvent = 1;
    }

    // lastObjectTime is the time this frame was stepped to.
    const double frameTime = lastObjectTime;
    // The timer is reset whether or not the coin flip succeeds, so a sprite changes speed on about
    // half of its one-second checks.
    if (frameTime - sprite.timer > kSpeedChangeInterval) {
        sprite.timer = frameTime;
        if ((crt::rand() & 1) != 0) {
            // copysign keeps the horizontal direction, so the mirrored picture stays matched to
            // halfWidth; the vertical speed may reverse.
            v.x = std::copysign(RandomSpeed(maxSpeedX), v.x);
            v.y = RandomSpeed(maxSpeedY);
            v.z = 0.0f;
            spriteEvent = 1;
        }
    }
}

void DS_FishConstructor::Save(ArchiveWriter ar) const
{
    // Layout: header, max speed x and y as floats, then the base sprite section; ReadBody reads
    // the same order.
    WriteSectionHeader(ar, kClassName, kWrittenVersion);
    ar->WriteFloat(maxSpeedX);
    ar->WriteFloat(maxSpeedY);
    DS_BaseSpriteProp::Save(ar);
}

void DS_FishConstructor::ReadBody(ArchiveReader ar, std::int32_t)
{
    maxSpeedX = ar.ReadFloat();
    maxSpeedY = ar.ReadFloat();
    DS_BaseSpriteProp::Load(ar);
}

void DS_FishConstructor::LoadFishSection(ArchiveReader ar)
{
    // Reads the nested fish header itself, so bird and ghost records, whose own header is already
    // consumed, can reach the fish body.
    ReadBody(ar, ar.ReadSectionHeader().version);
}

// ---- DS_BirdConstructor ----------------------------------------------------------

std::unique_ptr<DS_ParticleSystemCtrl> DS_BirdConstructor::Clone() const
{
    return std::make_unique<DS_BirdConstructor>(*this);
}

void DS_BirdConstructor::UpdateSprite(SpriteParticle& sprite)
{
    Swim(sprite);
    math::Vec3& v = sprite.velocity;
    // Slow vertical speeds are lifted: with maxSpeedY 100 the floor is 70, v.y 35 becomes
    // 35·0.3/0.7 + 70 = 85 and v.y -35 becomes 55, so any |v.y| below 70 ends between 40 and 100
    // with a positive sign.
    const float minY = kBirdBriskness * maxSpeedY;
    if (std::fabs(v.y) < minY)
        v.y = v.y * (1.0f - kBirdBriskness) / kBirdBriskness + minY;
    const float minX = kBirdBriskness * maxSpeedX;
    // A horizontal speed below 70% of the maximum is redrawn between 70% and 100% of it, keeping
    // its sign: with maxSpeedX 100 it becomes 70 + 30u.
    if (std::fabs(v.x) < minX)
        v.x = std::copysign(minX + (1.0f - kBirdBriskness) * maxSpeedX * crt::RandomUnit(), v.x);
}

void DS_BirdConstructor::Save(ArchiveWriter ar) const
{
    // A bird record is its own header followed by the whole fish section.
    WriteSectionHeader(ar, kClassName, kWrittenVersion);
    DS_FishConstructor::Save(ar);
}

void DS_BirdConstructor::ReadBody(ArchiveReader ar, std::int32_t)
{
    LoadFishSection(ar);
}

// ---- DS_GhostConstructor ---------------------------------------------------------

DS_GhostConstructor::DS_GhostConstructor()
{
    maxSpeedX = kGhostMaxSpeed;
    maxSpeedY = kGhostMaxSpeed;
    brightnessRate = kGhostAlphaRate;
    transparency.SetValue(kGhostTransparency, nullptr);
    // Equal scale bounds draw every ghost at one size.
    scaleMin = 1.0f;
    scaleMax = 1.0f;
    timing.flags |= kGhostTimingFlag;
    category = kGhostCategory;
    timing.clockMode.StoreValue(kGhostClockMode);
}

std::unique_ptr<DS_ParticleSystemCtrl> DS_GhostConstructor::Clone() const
{
    return std::make_unique<DS_GhostConstructor>(*this);
}

void DS_GhostConstructor::InitSprite(SpriteParticle& sprite)
{
    PlaceFish(sprite);
    // Ghosts start with a random alpha rather than the one PlaceFish packed.
    sprite.alpha = crt::RandomUnit();
}

void DS_GhostConstructor::UpdateSprite(SpriteParticle& sprite)
{
    Swim(sprite);
    // Each sprite remembers that the timeline was off, so that every one of
    // them (not only the first updated) is placed again when it comes back.
    if (timing.CurrentTimeline()->GetState() == kTimingOff) {
        sprite.wasOff = 1;
    } else if (sprite.wasOff != 0) {
        PlaceFish(sprite);
        sprite.alpha = crt::RandomUnit();
        spriteEvent = 1;
        sprite.wasOff = 0;
    }
    // On every update the alpha is replaced by the timing value and the colour is repacked with
    // it, so the ghost fades with its timeline.
    sprite.alpha = TimingValue();
    sprite.colour = PackSpriteColour(colour.value, Alpha(), sprite.alpha);
}

void DS_GhostConstructor::Save(ArchiveWriter ar) const
{
    // A ghost record is its own header followed by the whole fish section.
    WriteSectionHeader(ar, kClassName, kWrittenVersion);
    DS_FishConstructor::Save(ar);
}

void DS_GhostConstructor::ReadBody(ArchiveReader ar, std::int32_t version)
{
    LoadFishSection(ar);
    // After the base sections, whose timing record would otherwise replace
    // it.
    if (version == kVersionWithoutTimeline)
        InstallLegacyRandomTimeline(timing, kGhostDefaultTimeline);
}

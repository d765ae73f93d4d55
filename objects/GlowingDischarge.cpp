/*
 * Builds the discharge from the start and end parameters as two arrays of segment key points, and
 * maps each sprite of a frame onto one segment interpolated between them. PrepareFrame must run
 * before the frame's UpdateSprite calls: it zeroes segmentCounter, which each UpdateSprite uses as
 * its segment index and then increments, so sprites take segments in the order they are updated.
 * The old and new shapes are the state kept between frames; InitSprite and a changed count rebuild
 * both. FetchEffect chooses the pictures and, while keepId is 0, places both points inside the
 * picture.
 */
#include "objects/GlowingDischarge.h"

#include <algorithm>
#include <cmath>

#include "objectmodel/StoredParams.h"
#include "particles/systems/ParticleGeomArray.h"
#include "particles/systems/SpriteParticle.h"
#include "platform/crt/Random.h"
#include "render/resources/SharedResource.h"
#include "render/objects/ViewObjCtrl.h"

namespace {

constexpr float kJitterScale = 0.01f;
constexpr std::uint32_t kDefaultJitter = 50;
constexpr float kFlickerScale = -0.001f;
constexpr float kFlickerOffset = 0.1f;
constexpr std::uint32_t kDefaultFlicker = 100;
constexpr float kMorphScale = 0.1f;
constexpr std::uint32_t kDefaultMorph = 50;
constexpr std::uint32_t kDefaultSpriteSize = 50;
constexpr COLORREF kDefaultSpriteColour = 0xFFFFCC;
constexpr COLORREF kDefaultGlowColour = 0xFF9900;
// How far the first placement keeps the start and end points in from the picture's edges.
constexpr float kPlacementInset = 100.0f;

float Length(const math::Vec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The unit vector along v; the zero vector stays zero.
math::Vec3 Normalised(const math::Vec3& v)
{
    const float length = Length(v);
    return length > 0.0f ? v * (1.0f / length) : math::Vec3{};
}

// Uniform in [-range, +range] from the shared sequence.
float Jitter(float range)
{
    // Example: range 0.5 with rand() at a quarter of kRandMax gives -0.5 + 1·0.25 = -0.25.
    return -range + 2.0f * range * static_cast<float>(crt::rand()) / static_cast<float>(crt::kRandMax);
}

float Lerp(float a, float b, float t)
{
    // t is not clamped: t 1.5 lands half a step beyond b.
    return a + (b - a) * t;
}

math::Vec3 Lerp(const math::Vec3& a, const math::Vec3& b, float t)
{
    return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)};
}

} // namespace

DS_DischargeFXConstructor::DS_DischargeFXConstructor()
    : start(math::Vec3{}), end(math::Vec3{}), jitter(kJitterScale, 0.0f, kDefaultJitter),
      flickerInterval(kFlickerScale, kFlickerOffset, kDefaultFlicker), morphSpeed(kMorphScale, 0.0f, kDefaultMorph)
{
    spriteSize.QuietSet(kDefaultSpriteSize);
    blendMode.QuietSet(1);
    colour.QuietSet(kDefaultSpriteColour);
    glowColour.QuietSet(kDefaultGlowColour);
    // Start and end stay at the origin until FetchEffect places them.
    effectLink.StorePathAndId(kCommonResModule, kCommonResDischargeEffect);
}

std::unique_ptr<DS_ParticleSystemCtrl> DS_DischargeFXConstructor::Clone() const
{
    return std::make_unique<DS_DischargeFXConstructor>(*this);
}

std::size_t DS_DischargeFXConstructor::SegmentCount() const
{
    // A count of 10 gives 10 segments; counts above the sprite array's limit are cut to it.
    return std::min(spriteCount.value, ParticleGeomArray::kMaxSprites);
}

void DS_DischargeFXConstructor::Restart()
{
    DS_GlowEffectCtrl::Restart();
    // The rebuild time is on the animation clock, so it is zeroed with it, and the interval test
    // in PrepareFrame measures from the restart.
    lastRebuild = 0.0;
}

void DS_DischargeFXConstructor::BuildShape(std::vector<DischargeKeyPoint>& shape) const
{
    const math::Vec3& s = start.value;
    const math::Vec3& e = end.value;
    // One normal for all segments: the start-to-end line turned by a quarter, (dy, -dx)
    // normalised; start (0,0) to end (100,0) gives (0,-1,0).
    const math::Vec3 normal = Normalised({e.y - s.y, -(e.x - s.x), 0.0f});
    const std::size_t n = shape.size();
    const float range = jitter.Scaled();
    math::Vec3 current = s;
    for (std::size_t i = 0; i < n; ++i) {
        const math::Vec3 v = e - current;
        // Each step re-measures the distance left from the bent position: with 4 segments over 100
        // units the first step is 25, and the last segment, unbent, always lands on the end point.
        const float step = Length(v) / static_cast<float>(n - i);
        math::Vec3 dir = v;
        if (i + 1 < n) {
            const float r1 = Jitter(range);
            const float r2 = Jitter(range);
            // The bend adds r1 times v.y to x and r2 times v.x to y from independent draws and
            // doubles z: for v (100,0,0) and r2 0.3 only y bends, giving (100,30,0).
            dir = {v.x + r1 * v.y, v.y + r2 * v.x, 2.0f * v.z};
        }
        const math::Vec3 unit = Normalised(dir);
        const math::Vec3 next = current + unit * step;
        DischargeKeyPoint& key = shape[i];
        key.direction = unit;
        key.normal = normal;
        // Each key stores its segment's midpoint and the step as its length.
        key.position = (current + next) * 0.5f;
        key.length = step;
        current = next;
    }
}

DischargeKeyPoint DS_DischargeFXConstructor::LerpKeyPoint(float t, std::size_t index) const
{
    // An index beyond either shape gets a default key point: a sprite of zero length.
    if (index >= oldShape.size() || index >= newShape.size())
        return {};
    const DischargeKeyPoint& a = oldShape[index];
    const DischargeKeyPoint& b = newShape[index];
    return {Lerp(a.position, b.position, t), Lerp(a.direction, b.direction, t), Lerp(a.normal, b.normal, t),
            Lerp(a.length, b.length, t)};
}

void DS_DischargeFXConstructor::RebuildBoth()
{
    // Both shapes are sized to the count and built independently, so the first frames already
    // morph between two different random lines.
    oldShape.resize(SegmentCount());
    newShape.resize(SegmentCount());
    BuildShape(oldShape);
    BuildShape(newShape);
}

void DS_DischargeFXConstructor::InitSprite(SpriteParticle&)
{
    RebuildBoth();
}

void DS_DischargeFXConstructor::PrepareFrame()
{
    // Must precede the frame's UpdateSprite calls, which take their segment index from this
    // counter.
    segmentCounter = 0;
    if (oldShape.size() != SegmentCount() || newShape.size() != SegmentCount())
        RebuildBoth();
    // The old shape becomes the last target line, not the morphed line on screen, and the morph
    // parameter restarts from 0.
    if (animationClock - lastRebuild > kRebuildInterval) {
        lastRebuild = animationClock;
        oldShape = newShape;
        BuildShape(newShape);
    }
}

void DS_DischargeFXConstructor::UpdateSprite(SpriteParticle& sprite)
{
    const auto index = static_cast<std::size_t>(segmentCounter);
    const auto sinceRebuild = static_cast<float>(animationClock - lastRebuild);
    const DischargeKeyPoint key = LerpKeyPoint(sinceRebuild * morphSpeed.Scaled(), index);
    sprite.position = key.position;
    sprite.axisX = key.direction;
    sprite.axisY = key.normal;
    sprite.halfWidth = key.length * 0.5f;
    // The picture is stretched along the segment: half its length wide, half the sprite size high.
    sprite.halfHeight = static_cast<float>(spriteSize.value) * 0.5f;
    sprite.dirFactor = {};
    sprite.velocity = {};

    // Flicker runs on lastObjectTime and each sprite's own timer, apart from the morph's animation
    // clock; the first draw picks a half of the picture, the second may flip it.
    if (lastObjectTime - sprite.timer > flickerInterval.Scaled()) {
        sprite.timer = lastObjectTime;
        if (crt::rand() % 2 == 0) {
            sprite.texV0 = 0.5f;
            sprite.texV1 = 1.0f;
        } else {
            sprite.texV0 = 0.0f;
            sprite.texV1 = 0.5f;
        }
        if (crt::rand() % 2 == 1)
            std::swap(sprite.texV0, sprite.texV1);
    }
    // Only the chain's first and last sprites keep the cap ends; with one segment both ends are
    // used.
    sprite.texU0 = index == 0 ? 0.0f : kCapU;
    sprite.texU1 = index + 1 == SegmentCount() ? 1.0f : 1.0f - kCapU;
    ++segmentCounter;
    sprite.colour = PackSpriteColour(colour.value, Alpha(), sprite.alpha);
}

void DS_DischargeFXConstructor::FetchEffect()
{
    DS_FXParticleSystemCtrl::FetchEffect();
    // The segment picture is chosen first so the core texture below reads the new choice.
    spriteImage.StorePathAndId(kCommonResModule,
                               textureChoice.value != 0 ? kCommonResDischargePicture1 : kCommonResDischargePicture2);
    glowTexture = FirstLinkedTexture(secondImage);
    coreTexture = FirstLinkedTexture(spriteImage);
    // A nonzero keepId keeps points already placed or loaded; otherwise, on an 800 × 600 picture
    // with both fractions at 1, start is (100,100) and end (700,500).
    if (keepId != 0)
        return;
    start.SetValue({kPlacementInset, kPlacementInset, 0.0f}, nullptr);
    end.SetValue({CurrentPictureWidth() * rightFraction - kPlacementInset,
                  CurrentPictureHeight() * bottomFraction - kPlacementInset, 0.0f},
                 nullptr);
    keepId = 1;
}

void DS_DischargeFXConstructor::Save(ArchiveWriter ar) const
{
    // Order: name, version, start and end, jitter, texture choice, flicker, morph, then the glow
    // section; ReadBody reads the same order.
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    WriteStoredValue(ar, start.value);
    WriteStoredValue(ar, end.value);
    WriteParamValue(ar, jitter);
    WriteParamValue(ar, textureChoice);
    WriteParamValue(ar, flickerInterval);
    WriteParamValue(ar, morphSpeed);
    DS_GlowEffectCtrl::Save(ar);
}

void DS_DischargeFXConstructor::ReadBody(ArchiveReader ar, std::int32_t)
{
    // The version is not checked; jitter, flicker and morph are read through
    // ReadChangedParamValue.
    ReadParamValue(ar, start);
    ReadParamValue(ar, end);
    ReadChangedParamValue(ar, jitter);
    ReadParamValue(ar, textureChoice);
    ReadChangedParamValue(ar, flickerInterval);
    ReadChangedParamValue(ar, morphSpeed);
    DS_GlowEffectCtrl::Load(ar);
}

// Falling stars: the random bursts, a star's fade in, hold and fade out, its
// flight and spin, the timeline level on the quads, where stars appear and
// what the four layers hold.

#include <gtest/gtest.h>

#include <cmath>

#include "particles/generators/FallingStars.h"
#include "platform/crt/Random.h"
#include "render/view/RenderContext.h"
#include "tests/particles/generators/LightGeneratorTestSupport.h"

namespace {

using light_test::Alpha;
using light_test::LayerVertices;

class FallingStarsTest : public quad_test::DeviceFixture {
protected:
    void SetUp() override
    {
        quad_test::DeviceFixture::SetUp();
        // A 100 x 50 rectangle; the later tests expect its corners to run from (0, 0) to (100,
        // 50), so the third argument places its centre at (50, 25).
        stars.region.SetRectangle(100.0f, 50.0f, {50.0f, 25.0f, 0.0f});
        stars.starSize.StoreValue(10); // colours opaque: transparency 0
    }

    // Each call builds a fresh object from a copy of the current settings. Changes made to `stars`
    // after this call do not reach the object.
    std::unique_ptr<DS_ParticlesObj> MakeObject() { return std::make_unique<DS_ParticlesObj>(stars.Clone()); }
    // The object's generator is the copy, and that copy holds the live emitters and particles. The
    // cast assumes the object was built by MakeObject.
    static DS_FallingStars& Clone(DS_ParticlesObj& object)
    {
        return static_cast<DS_FallingStars&>(*object.Generator());
    }

    // Steps the object from `from` to `to` in 0.05 s frames.
    static void Run(DS_ParticlesObj& object, float from, float to)
    {
        // The 1e-4 slack keeps the frame at `to` even when the summed 0.05 steps land just above
        // it. For example, twenty steps from 0.05 can end slightly past 1.0.
        for (float t = from; t <= to + 1e-4f; t += 0.05f)
            object.Animate(t);
    }

    DS_FallingStars stars;
};

TEST_F(FallingStarsTest, StarsComeInBurstsOfZeroToTwiceTheRate)
{
    stars.starRate.QuietSet(50); // one star per second
    // The hold is far longer than the 100 s run, so no star ends and the emitter count only grows.
    // That lets `now - before` count exactly the stars of one frame.
    stars.holdTime.QuietSet(100000);
    // A fixed seed makes the random burst sizes repeatable.
    crt::srand(3);
    auto object = MakeObject();
    DS_FallingStars& clone = Clone(*object);
    std::size_t before = 0;
    std::size_t bursts = 0;
    float lastBurstAt = 0.0f;
    for (int frame = 1; frame <= 2000; ++frame) { // 100 s
        object->Animate(0.05f * float(frame));
        const std::size_t now = clone.emitters.size();
        ASSERT_LE(now - before, 2u) << "a burst of more than twice the rate";
        // lastEmission moves only when a burst is drawn, so each change counts one burst, even a
        // burst of zero stars.
        if (clone.starRate.lastEmission != lastBurstAt) {
            // A burst is drawn once per whole star interval.
            EXPECT_NEAR(clone.starRate.lastEmission - lastBurstAt, 1.0f, 0.06f);
            lastBurstAt = clone.starRate.lastEmission;
            ++bursts;
        }
        before = now;
    }
    // One interval per second over 100 s gives about 100 bursts.
    EXPECT_NEAR(float(bursts), 100.0f, 2.0f);
    // Bursts of 0 to 2 stars average about one star each, so about 100 stars; the bounds allow for
    // the random draws.
    EXPECT_GT(before, 70u);
    EXPECT_LT(before, 130u);
}

TEST_F(FallingStarsTest, AStarFadesInHoldsAndFadesOut)
{
    // The cases below show that 100 here means 1 s: a 1 s fade in, a 2 s hold and a 1 s fade out,
    // so the star lives 4 s.
    stars.fadeInTime.QuietSet(100);
    stars.holdTime.QuietSet(200);
    stars.fadeOutTime.QuietSet(100);
    auto object = MakeObject();
    DS_FallingStars& clone = Clone(*object);
    // The object is animated at 0 before the star is spawned, so the cases' times count from that
    // frame.
    object->Animate(0.0f);
    clone.SpawnStar();
    struct Case {
        float time;
        float opacity;
    };
    const Case cases[] = {{0.5f, 0.5f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {3.0f, 1.0f}, {3.5f, 0.5f}};
    float t = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        // Each run starts one frame after the last checked time, so no frame is animated twice.
        Run(*object, t + 0.05f, c.time);
        t = c.time;
        ASSERT_EQ(clone.emitters.size(), 1u);
        EXPECT_NEAR(clone.emitters.front().channels[GenParticle::kOpacity], c.opacity, 0.03f);
    }
    // By 4.05 s the star's 4 s are over and it has been removed.
    Run(*object, t + 0.05f, 4.05f);
    EXPECT_TRUE(clone.emitters.empty());
}

TEST_F(FallingStarsTest, StarsFlyInTheirDirectionAndSpin)
{
    struct Case {
        std::uint32_t angle;
        float dx, dy;
    };
    // The picture's y grows downwards: 90 degrees is up the screen.
    const Case cases[] = {{0, 1.0f, 0.0f}, {90, 0.0f, -1.0f}, {180, -1.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        stars.direction.QuietSet(c.angle);
        stars.starSpeed.QuietSet(10); // 80 px/s
        // A long hold keeps the star alive through the 1 s run.
        stars.holdTime.QuietSet(1000);
        auto object = MakeObject();
        DS_FallingStars& clone = Clone(*object);
        object->Animate(0.0f);
        clone.SpawnStar();
        // The start position and angle are read right after the spawn, before any step moves them.
        const math::Vec3 start = clone.emitters.front().position;
        const float angle = clone.emitters.front().channels[GenParticle::kAngle];
        Run(*object, 0.05f, 1.0f);
        const GenParticle& star = clone.emitters.front();
        // After 1 s at 80 px/s the star has moved 80 times the case's unit vector; for 90 degrees
        // that is (0, -80).
        EXPECT_NEAR(star.position.x - start.x, 80.0f * c.dx, 0.1f);
        EXPECT_NEAR(star.position.y - start.y, 80.0f * c.dy, 0.1f);
        // 80 px/s x 0.002 = 0.16 rad/s, either way.
        EXPECT_NEAR(std::abs(star.channels[GenParticle::kAngle] - angle), 0.16f, 1e-3f);
    }
}

TEST_F(FallingStarsTest, AStarAppearsInTheRegionWithYDrawnFirst)
{
    auto object = MakeObject();
    DS_FallingStars& clone = Clone(*object);
    // These calls draw in the order the spawn is expected to use: y, then x, then the angle. Each
    // is scaled by 32767 into 0..1.
    crt::srand(41);
    const float ry = float(crt::rand()) / 32767.0f;
    const float rx = float(crt::rand()) / 32767.0f;
    const float rangle = float(crt::rand()) / 32767.0f;
    // Reseeding makes the spawn draw the same three numbers.
    crt::srand(41);
    clone.SpawnStar();
    const GenParticle& star = clone.emitters.back();
    // The region spans 0..50 in y and 0..100 in x. 6.2831855 is 2π as a float, so the angle falls
    // in 0..2π.
    EXPECT_FLOAT_EQ(star.position.y, ry * 50.0f);
    EXPECT_FLOAT_EQ(star.position.x, rx * 100.0f);
    EXPECT_FLOAT_EQ(star.channels[GenParticle::kAngle], rangle * 6.2831855f);
    // A new star starts fully transparent, at the beginning of its fade in.
    EXPECT_EQ(star.channels[GenParticle::kOpacity], 0.0f);
}

TEST_F(FallingStarsTest, AnUnplacedObjectTakesThePictureAsItsRegion)
{
    RenderContext context;
    context.pictureWidth = 640.0f;
    context.pictureHeight = 480.0f;
    // The scope makes this context current while the objects below are built.
    CurrentRenderContextScope scope(&context);
    for (std::uint8_t keepId : {0, 1}) {
        SCOPED_TRACE(int(keepId));
        stars.keepId = keepId;
        auto object = MakeObject();
        const MediaQuad& region = Clone(*object).region;
        // With keepId 0 the region becomes the 640 x 480 picture; with keepId 1 it keeps the
        // fixture's 100 x 50 rectangle.
        const math::Vec3 expected = keepId == 0 ? math::Vec3{640.0f, 480.0f, 0.0f} : math::Vec3{100.0f, 50.0f, 0.0f};
        EXPECT_EQ(region.corners[0].value, (math::Vec3{0.0f, 0.0f, 0.0f}));
        EXPECT_EQ(region.corners[3].value, expected);
        EXPECT_EQ(Clone(*object).keepId, keepId) << "placement leaves the flag";
    }
}

TEST_F(FallingStarsTest, TheLayersHoldStarsAndTrailsAndFollowTheLevel)
{
    stars.holdTime.QuietSet(1000);
    stars.starSpeed.QuietSet(10);
    stars.glowFactor.QuietSet(50); // 3 x
    stars.emissionSwitch.StoreValue(1);
    stars.emissionRate.QuietSet(10); // 20 trail particles per second
    // The trail lifetime is 10 s, so no trail ends within the 1 s run and every trail drawn so far
    // is still present.
    stars.lifetime.QuietSet(1000);
    stars.particleSize.QuietSet(50); // trails half the star size
    // With no fade in the stars are opaque at once, so the trails start at opacity 1.
    stars.fadeInTime.QuietSet(0);
    // The script's timeline is kept so that it can be switched off later.
    light_test::ScriptedTimeline& timeline = light_test::Script(stars, KXI_SmartTiming::kRandom);
    auto object = MakeObject();
    DS_FallingStars& clone = Clone(*object);
    object->Animate(0.0f);
    clone.SpawnStar();
    clone.SpawnStar();
    Run(*object, 0.05f, 1.0f);
    // The counts below show the layout: layers 0 and 2 hold one quad per star, and layers 1 and 3
    // hold one quad per trail particle.
    ASSERT_EQ(object->LayerCount(), 4u);
    const std::int32_t starCount = 2;
    const auto trailCount = static_cast<std::int32_t>(clone.particles.size());
    EXPECT_GT(trailCount, 30);
    EXPECT_EQ(object->QuadCount(0), starCount);
    EXPECT_EQ(object->QuadCount(2), starCount);
    EXPECT_EQ(object->QuadCount(1), trailCount);
    EXPECT_EQ(object->QuadCount(3), trailCount);
    // Trail particles start at their star's present opacity (1 here): the
    // newest has faded by one step of its 10 s at most.
    EXPECT_GE(Alpha(LayerVertices(*object, 1)[4 * std::size_t(trailCount - 1)].colour), 253u);
    // The star glow is 30 wide: a star size of 10 times the glow factor of 3.
    EXPECT_NEAR(light_test::QuadWidth(LayerVertices(*object, 2), 0), 30.0f, 1e-3f);
    // The trail glow is 15 wide: half the star size, 5, times 3.
    EXPECT_NEAR(light_test::QuadWidth(LayerVertices(*object, 3), 0), 3.0f * 5.0f, 1e-2f);

    // Switching the timeline off brings the level to 0. That hides every quad, but the stars go on
    // moving.
    timeline.Set(kTimingOff, 0.0f);
    const math::Vec3 before = clone.emitters.front().position;
    object->Animate(1.05f);
    EXPECT_NE(clone.emitters.front().position, before) << "the stars keep moving";
    for (std::size_t layer = 0; layer < 4; ++layer)
        for (const QuadBatchVertex& vertex : LayerVertices(*object, layer))
            EXPECT_EQ(Alpha(vertex.colour), 0u) << "layer " << layer;
}

TEST_F(FallingStarsTest, ARebuildDropsEveryStarAndCopiesAreWhole)
{
    stars.holdTime.QuietSet(1000);
    auto object = MakeObject();
    Clone(*object).SpawnStar();
    Clone(*object).SpawnStar();
    // A copy of the generator carries both live stars.
    auto copy = Clone(*object).Clone();
    EXPECT_EQ(copy->emitters.size(), 2u);
    // Building an object from that copy drops every star.
    auto rebuilt = std::make_unique<DS_ParticlesObj>(std::move(copy));
    EXPECT_TRUE(Clone(*rebuilt).emitters.empty());
}

} // namespace

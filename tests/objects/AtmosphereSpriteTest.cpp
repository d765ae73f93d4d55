// God rays, sparkles, fog, lighting and grass: slants (and the limited shear
// near the singular angles), sparkle extents, fog bounds and turns over a
// long run, lighting's waits and flashes, grass swaying about its root, and
// the stored sections.

#include <gtest/gtest.h>

#include <cmath>

#include "objects/AtmosphereSpriteConstructors.h"
#include "objects/SpriteSway.h"
#include "platform/crt/Random.h"
#include "platform/math/MathFunctions.h"
#include "render/timing/Timelines.h"
#include "render/timing/Timing.h"
#include "tests/objects/SpriteObjectTestSupport.h"
#include "tests/particles/systems/SpriteSystemTestSupport.h"
#include "tests/support/SpriteObjectWriter.h"

namespace sprite_object_test {
namespace {

using namespace sprite_object_writer;

class AtmosphereSpriteTest : public SpriteObjectTest {};

// Multiplying degrees by kDegree gives radians.
constexpr float kDegree = 3.1415927f / 180.0f;

// A ray angle's slant: 90 stands upright, 80 leans by 10 degrees, 200 uses
// theta = 160 degrees; 0, 180 and 360 would be infinite and are limited.
TEST_F(AtmosphereSpriteTest, RayAnglesSlantTheRayWithALimitedShear)
{
    // angle is the stored ray angle in degrees, and shear is the expected axisY.x.
    struct Case {
        std::uint32_t angle;
        float shear; // its size only, at the singular angles
        float tolerance;
    };
    // 80 maps to theta = 100°, giving 1 / tan(100°) ≈ -0.176; 200 maps to theta = 160°, giving
    // about -2.75; 90 and 270 stand upright.
    const Case cases[] = {
        {90, 0.0f, 1e-5f},
        {80, 1.0f / std::tan(100.0f * kDegree), 1e-5f},
        {200, 1.0f / std::tan(160.0f * kDegree), 1e-4f},
        {270, 0.0f, 1e-5f},
        {0, kMaxSpriteShear, 0.0f},
        {180, kMaxSpriteShear, 0.0f},
        {360, kMaxSpriteShear, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        DS_GodRayConstructor rays;
        rays.rayAngle.StoreValue(c.angle);
        rays.spriteSize.StoreValue(30);
        SpriteParticle ray;
        rays.SetupRay(ray);
        EXPECT_TRUE(std::isfinite(ray.axisY.x));
        // At multiples of 180° only the size of the limited shear is checked, not its sign.
        const bool singular = c.angle % 180 == 0;
        EXPECT_NEAR(singular ? std::fabs(ray.axisY.x) : ray.axisY.x, c.shear, c.tolerance);
        EXPECT_EQ(ray.axisY.y, 1.0f);
        // axisY.y stays 1, so only the x part slants, and halfWidth is half of spriteSize 30.
        EXPECT_EQ(ray.halfWidth, 15.0f);
        EXPECT_EQ(ray.halfHeight, 300.0f) << "half the picture's height";
    }
    // 1 / tan(100°) = tan(-10°), so the shear's arctangent is a slant of ten degrees.
    EXPECT_NEAR(std::atan(ShearOfAngle(100.0f * kDegree)), -10.0f * kDegree, 1e-5f) << "80: ten degrees of slant";
}

TEST_F(AtmosphereSpriteTest, AShearIsExactAwayFromTheSingularAngles)
{
    // The tolerance grows with the shear; at 0.06° the result is still exactly 1 / tan(theta),
    // about 955, while at 0.01° it is limited, so the cutoff lies between the two.
    for (float degrees : {0.06f, 0.1f, 1.0f, 45.0f, 179.94f, -0.06f}) {
        const float theta = degrees * kDegree;
        EXPECT_NEAR(ShearOfAngle(theta), 1.0f / std::tan(theta), std::fabs(1e-5f / std::tan(theta))) << degrees;
    }
    EXPECT_EQ(ShearOfAngle(0.0f), kMaxSpriteShear);
    EXPECT_EQ(ShearOfAngle(0.01f * kDegree), kMaxSpriteShear);
    // A limited shear keeps the sign of theta.
    EXPECT_EQ(ShearOfAngle(-0.01f * kDegree), -kMaxSpriteShear);
}

TEST_F(AtmosphereSpriteTest, ARayStandsAtHalfTheViewsHeightAndDrifts)
{
    DS_GodRayConstructor rays;
    rays.topFraction = 0.5f; // view from 300 to 600
    SpriteParticle ray;
    rays.InitSprite(ray);
    EXPECT_EQ(ray.position.y, 150.0f) << "(bottom - top) / 2, as stored documents expect";
    // The drift speed along x is drawn from the range -10 to 10.
    EXPECT_GE(ray.velocity.x, -10.0f);
    EXPECT_LE(ray.velocity.x, 10.0f);
    const float x = ray.position.x;
    StepClock(rays, 0.1f);
    rays.UpdateSprite(ray);
    // Over a clock step of 0.1, the position advances by velocity × 0.1.
    EXPECT_FLOAT_EQ(ray.position.x, x + ray.velocity.x * 0.1f);
}

TEST_F(AtmosphereSpriteTest, SparklesGrowAndStretchAsTheyBrighten)
{
    DS_SparkleConstructor sparkles;
    EXPECT_EQ(sparkles.viewFlag, 1);
    sparkles.spriteSize.StoreValue(40);
    sparkles.brightnessMin = 0.0f;
    sparkles.brightnessMax = 1.0f;
    struct Case {
        float alpha, halfWidth, halfHeight;
    };
    // q = 40 x 1 x 0.25 = 10
    for (const Case& c : {Case{0.0f, 10.0f, 10.0f}, Case{1.0f, 20.0f, 20.0f}, Case{0.5f, 15.0f, 13.75f}}) {
        SpriteParticle sparkle = SpriteAt(400.0f, 300.0f);
        sparkle.alpha = c.alpha;
        // alphaRate is 0 so the update leaves alpha fixed; widths of 10, 15 and 20 grow linearly
        // with alpha, while height at alpha 0.5 is only 13.75.
        sparkle.alphaRate = 0.0f;
        sparkles.UpdateSprite(sparkle);
        EXPECT_FLOAT_EQ(sparkle.halfWidth, c.halfWidth) << c.alpha;
        EXPECT_FLOAT_EQ(sparkle.halfHeight, c.halfHeight) << c.alpha;
    }
}

TEST_F(AtmosphereSpriteTest, AFogPatchTurnsToFadingAtTheTopAndIsNeverReborn)
{
    DS_FogConstructor fog;
    EXPECT_FLOAT_EQ(fog.brightnessMin, 0.2f);
    EXPECT_EQ(fog.Alpha(), 127);
    EXPECT_EQ(fog.timing.clockMode.value, 1);
    SpriteParticle patch = SpriteAt(400.0f, 300.0f);
    patch.velocity = {5.0f, -5.0f, 0.0f};
    patch.alpha = 0.95f;
    // Alpha goes from 0.95 by 1.0 × 0.1 to 1.05, is held at 1, and the rate flips to -1.
    patch.alphaRate = 1.0f;
    StepClock(fog, 0.1f);
    fog.UpdateSprite(patch);
    EXPECT_FLOAT_EQ(patch.alpha, 1.0f);
    EXPECT_FLOAT_EQ(patch.alphaRate, -1.0f);
    // 0.21 - 0.1 = 0.11 is held at brightnessMin 0.2, and over the two updates x moves 5 × 0.1
    // twice, from 400 to 401.
    patch.alpha = 0.21f;
    fog.UpdateSprite(patch);
    EXPECT_FLOAT_EQ(patch.alpha, 0.2f);
    EXPECT_FLOAT_EQ(patch.position.x, 401.0f) << "never reborn: it stays on its way";

    // Its centre bounces off the view's edges.
    patch.position = {801.0f, -1.0f, 0.0f};
    fog.UpdateSprite(patch);
    EXPECT_EQ(patch.velocity.x, -5.0f);
    EXPECT_EQ(patch.velocity.y, 5.0f);
}

// The turn is applied once per frame for as long as the wallpaper runs: the
// axes keep unit length however long that is, and the first frames turn by
// exactly the step matrix.
TEST_F(AtmosphereSpriteTest, FogAxesKeepUnitLengthOverAMillionFrames)
{
    DS_FogConstructor fog;
    // A fixed seed makes InitSprite's random draws, including the step matrix, repeatable.
    crt::srand(5);
    SpriteParticle patch = SpriteAt(400.0f, 300.0f);
    fog.InitSprite(patch);
    math::Vec3 expected;
    // The first update must equal exactly one application of stepMatrix to axisX.
    math::Vec3TransformCoord(&expected, patch.axisX, patch.stepMatrix);
    fog.UpdateSprite(patch);
    EXPECT_EQ(patch.axisX, expected);
    for (int frame = 0; frame < 1000000; ++frame)
        fog.UpdateSprite(patch);
    // After a million updates the axes stay within 0.0011 of unit length and within 0.01 of
    // perpendicular.
    EXPECT_NEAR(math::Vec3Length(patch.axisX), 1.0f, 0.0011f);
    EXPECT_NEAR(math::Vec3Length(patch.axisY), 1.0f, 0.0011f);
    EXPECT_NEAR(math::Vec3Dot(patch.axisX, patch.axisY), 0.0f, 0.01f);
}

TEST_F(AtmosphereSpriteTest, LightingWaitsInHundredthsBetweenItsBounds)
{
    struct Case {
        std::uint32_t min, max;
        float low, high;
    };
    // Bounds are in hundredths of a second: 100..500 gives 1..5 s, a maximum below the minimum
    // gives the minimum, and the widest range stops at 327.67 s.
    const Case cases[] = {
        {100, 500, 1.0f, 5.0f},
        {100, 50, 1.0f, 1.0f},
        {100, 100, 1.0f, 1.0f},
        {0, 4294967295u, 0.0f, 327.67f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.min << ".." << c.max);
        DS_LightingConstructor lighting;
        lighting.minInterval.StoreValue(c.min);
        lighting.maxInterval.StoreValue(c.max);
        bool sawLow = false, sawHigh = false;
        // 399 seeds give enough draws to reach both ends of the narrow ranges.
        for (unsigned seed = 1; seed < 400; ++seed) {
            crt::srand(seed);
            const float wait = lighting.NextInterval();
            EXPECT_GE(wait, c.low - 1e-4f);
            EXPECT_LE(wait, c.high + 1e-4f);
            const float hundredths = wait * 100.0f;
            EXPECT_NEAR(hundredths, std::round(hundredths), 1e-2f) << "in steps of 0.01 s";
            sawLow = sawLow || wait < c.low + 0.5f;
            sawHigh = sawHigh || wait > c.high - 0.5f;
        }
        // Only ranges no wider than 5 s must show draws within half a second of both ends.
        if (c.high <= 5.0f) {
            EXPECT_TRUE(sawLow && sawHigh);
        }
    }
}

// A flash fades at 6 per second of animation clock, flickering up at even
// odds; once out it waits the drawn interval of frame time, then flashes
// at a new place. The timeline does not fade it.
TEST_F(AtmosphereSpriteTest, LightingFlashesWaitsAndIgnoresTheTimeline)
{
    DS_LightingConstructor lighting;
    EXPECT_EQ(lighting.blendMode.value, 1);
    lighting.spriteSize.StoreValue(40);
    lighting.minInterval.StoreValue(200);
    lighting.maxInterval.StoreValue(200);
    // With the timeline held on at 0.3, ApplyTimingAlpha still returns the colour unchanged.
    sprite_test::HoldTimeline(lighting, kTimingOn, 0.3f);
    EXPECT_EQ(lighting.ApplyTimingAlpha(0x80FFFFFFu), 0x80FFFFFFu);

    crt::srand(9);
    SpriteParticle flash = SpriteAt(400.0f, 300.0f);
    lighting.InitSprite(flash);
    EXPECT_EQ(flash.alpha, 0.0f);
    EXPECT_NEAR(math::Vec3Length(flash.axisX), 1.0f, 1e-5f);
    // x stays at least 20, half of spriteSize 40, from the 0 and 800 edges.
    EXPECT_GE(flash.position.x, 20.0f);
    EXPECT_LE(flash.position.x, 780.0f);

    // The first frame after birth flashes (its wait of 0 has passed).
    StepClock(lighting, 0.02f);
    lighting.UpdateSprite(flash);
    EXPECT_EQ(flash.alpha, 1.0f);
    int frames = 0;
    // Fades frame by frame until dark, with the loop capped so a flash that never fades cannot
    // hang the test.
    while (flash.alpha > 0.0f && frames < 1000) {
        StepClock(lighting, 0.02f);
        lighting.UpdateSprite(flash);
        ++frames;
    }
    EXPECT_EQ(flash.alpha, 0.0f);
    // The interval equals min and max 200 hundredths, that is 2 s, and timer holds the object time
    // when the flash went out.
    EXPECT_FLOAT_EQ(flash.interval, 2.0f);
    const float out = lighting.lastObjectTime;
    EXPECT_FLOAT_EQ(flash.timer, out);
    while (flash.alpha == 0.0f && frames < 2000) {
        StepClock(lighting, 0.02f);
        lighting.UpdateSprite(flash);
        ++frames;
    }
    // The first frame past the wait of 2 s.
    EXPECT_GE(lighting.lastObjectTime - out, 2.0f - 1e-3f);
    // The flash returns on the first 0.02 s frame at or past the 2 s wait.
    EXPECT_LE(lighting.lastObjectTime - out, 2.02f + 1e-3f);
    EXPECT_EQ(flash.alpha, 1.0f);
}

TEST_F(AtmosphereSpriteTest, GrassSwaysAboutItsRoot)
{
    for (float amplitude : {0.0f, 3.0f, 30.0f, 90.0f, 200.0f}) {
        SCOPED_TRACE(amplitude);
        DS_GrassConstructor grass;
        grass.swayAmplitude = amplitude;
        SpriteParticle blade = SpriteAt(0.0f, 0.0f, 5.0f, 40.0f);
        grass.InitSprite(blade);
        // The blade is placed at y 560 however it was created.
        EXPECT_EQ(blade.position.y, 560.0f) << "standing on the bottom edge";
        // The root x is kept in velocity.z, and the foot must stay there through every frame.
        const float root = blade.velocity.z;
        for (int frame = 0; frame < 50; ++frame) {
            StepClock(grass, 0.1f);
            grass.UpdateSprite(blade);
            ASSERT_TRUE(std::isfinite(blade.position.x));
            ASSERT_TRUE(std::isfinite(blade.axisY.x));
            // Even at amplitude 200 the shear stays within the limit.
            EXPECT_LE(std::fabs(blade.axisY.x), kMaxSpriteShear);
            // The foot, position + axisY x h, stays at the root.
            EXPECT_NEAR(blade.position.x + blade.axisY.x * blade.halfHeight, root, 0.01f);
            if (amplitude == 0.0f) {
                EXPECT_NEAR(blade.axisY.x, 0.0f, 1e-5f) << "upright";
            }
        }
    }
}

TEST_F(AtmosphereSpriteTest, TheTimelineFadesGrassOnlyInClockModeOne)
{
    DS_GrassConstructor grass;
    // Grass defaults to clock mode 2, in which the timeline leaves alpha alone; in mode 1 a rising
    // timeline at 0.5 turns alpha 0xFF into 0x7F (255 × 0.5, truncated).
    EXPECT_EQ(grass.timing.clockMode.value, 2);
    sprite_test::HoldTimeline(grass, kTimingRising, 0.5f);
    EXPECT_EQ(grass.ApplyTimingAlpha(0xFF102030u), 0xFF102030u);
    grass.timing.clockMode.StoreValue(1);
    EXPECT_EQ(grass.ApplyTimingAlpha(0xFF102030u), 0x7F102030u);
}

// ---- stored sections ----------------------------------------------------------

TEST_F(AtmosphereSpriteTest, StoredSections)
{
    {
        DocumentWriter w;
        // Version 1 with ray angle 135.
        WriteGodRay(w, {1, 135, {}});
        auto read = ReadObjectAs<DS_GodRayConstructor>(w.Bytes());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->rayAngle.value, 135u);
    }
    {
        DocumentWriter w;
        WriteSparkle(w, {});
        EXPECT_NE(ReadObjectAs<DS_SparkleConstructor>(w.Bytes()), nullptr);
    }
    {
        DocumentWriter w;
        WriteFog(w, {1, 11.0f, 22.0f, {}});
        auto read = ReadObjectAs<DS_FogConstructor>(w.Bytes());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->maxSpeedX, 11.0f);
        EXPECT_EQ(read->maxSpeedY, 22.0f);
    }
    {
        DocumentWriter w;
        WriteGrass(w, {1, 7.5f, {}});
        auto read = ReadObjectAs<DS_GrassConstructor>(w.Bytes());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->swayAmplitude, 7.5f);
    }
    // Version 1 has no intervals; either way a read lighting object runs on a
    // random timeline without timing flag 0.
    for (std::int32_t version : {1, 2}) {
        SCOPED_TRACE(version);
        // Stored intervals of 30 and 60 are read only in version 2; version 1 falls back to 100
        // and 500.
        LightingFields fields{version, 30, 60, {}};
        // Flags stored as 3 are read back as 2, clearing flag 0, and the object then selects the
        // random timeline.
        fields.sprite.view.base.timing.flags = 3;
        DocumentWriter w;
        WriteLighting(w, fields);
        auto read = ReadObjectAs<DS_LightingConstructor>(w.Bytes());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->minInterval.value, version == 2 ? 30u : 100u);
        EXPECT_EQ(read->maxInterval.value, version == 2 ? 60u : 500u);
        EXPECT_EQ(read->timing.flags, 2);
        EXPECT_EQ(read->timing.Selector(), 1);
        EXPECT_NE(dynamic_cast<KXI_RandomTimeLine*>(read->timing.CurrentTimeline()), nullptr);
    }
}

} // namespace
} // namespace sprite_object_test

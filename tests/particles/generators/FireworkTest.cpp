// The origin's launches and the fireworks: the launch rate and the timeline
// level, time that is not saved up while nothing can launch, copies with live
// records, bursts on each switch-on, the continuous rocket rhythm, sparks
// that fade and grow, and the picture each class asks for.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "particles/generators/FallingStars.h"
#include "particles/generators/Firework.h"
#include "particles/generators/Lightning.h"
#include "particles/generators/Smoke.h"
#include "tests/particles/generators/LightGeneratorTestSupport.h"

namespace {

using light_test::ScriptedTimeline;

// An origin that only launches.
class TestOrigin : public DS_ParticleOriginGenerator {
public:
    // Drawing does nothing, so the tests reach only the base class's launch logic.
    void Render(DS_ABRender&, DS_ParticlesObj&) override {}
    std::unique_ptr<DS_ParticleGenerator> Clone() const override { return std::make_unique<TestOrigin>(*this); }
};

// Launches over `seconds` in 0.05 s steps.
std::size_t LaunchesOver(DS_ParticleOriginGenerator& origin, float seconds)
{
    // The step count rounds seconds / 0.05; for example, 10 s gives 200 steps and 0.05 s gives 1
    // step. Records that end during the run lower the result, so callers use long lifetimes.
    const std::size_t before = origin.launches.size();
    for (int i = 0; i < int(seconds / 0.05f + 0.5f); ++i)
        origin.AdvanceLaunches(0.05f);
    return origin.launches.size() - before;
}

TEST(OriginGeneratorTest, TheRateFollowsTheTimelineLevel)
{
    struct Case {
        float level;
        std::size_t perTenSeconds;
    };
    for (const Case c : {Case{1.0f, 20}, Case{0.5f, 10}, Case{0.0f, 0}}) {
        SCOPED_TRACE(c.level);
        TestOrigin origin;
        // A rate of 2 launches two records per second at level 1, which is 20 in ten seconds.
        origin.launchRate.StoreValue(2);
        origin.launchLifetime.QuietSet(10000);
        // The level scales the rate: 0.5 gives 10 in ten seconds and 0 gives none.
        light_test::Script(origin, KXI_SmartTiming::kRandom).level = c.level;
        const std::size_t launched = LaunchesOver(origin, 10.0f);
        // The count may fall one short, because the last launch can land just past the end of the
        // run.
        EXPECT_GE(launched + 1, c.perTenSeconds);
        EXPECT_LE(launched, c.perTenSeconds);
    }
}

TEST(OriginGeneratorTest, TimeWithNothingToLaunchIsNotSavedUp)
{
    TestOrigin origin;
    origin.launchRate.StoreValue(2);
    origin.launchLifetime.QuietSet(10000);
    ScriptedTimeline& timeline = light_test::Script(origin, KXI_SmartTiming::kRandom);
    timeline.level = 0.0f;
    // A minute at level 0 launches nothing.
    EXPECT_EQ(LaunchesOver(origin, 60.0f), 0u);
    timeline.level = 1.0f;
    // When the level returns to 1, the first 0.05 s still launches nothing, so the idle minute was
    // not banked as a backlog.
    EXPECT_EQ(LaunchesOver(origin, 0.05f), 0u);
    // At 2 per second, one second launches two.
    EXPECT_EQ(LaunchesOver(origin, 1.0f), 2u);
}

TEST(OriginGeneratorTest, RecordsAgeRunTheirStepsAndEnd)
{
    TestOrigin origin;
    // A value of 25 gives a 1 s life.
    origin.launchLifetime.QuietSet(25); // 1 s
    origin.position.StoreValue({10.0f, 20.0f, 0.0f});
    LaunchRecord record = origin.MakeLaunch();
    EXPECT_FLOAT_EQ(record.life, 1.0f);
    EXPECT_EQ(record.position, (math::Vec3{10.0f, 20.0f, 0.0f}));
    // The launch speed comes out as 100, whatever the direction.
    EXPECT_NEAR(std::hypot(record.velocity.x, record.velocity.y), 100.0f, 1e-3f);
    record.velocity = {10.0f, 0.0f, 0.0f};
    record.acceleration = {0.0f, 4.0f, 0.0f};
    record.edge1 = {1.0f, 0.0f, 0.0f};
    record.AddStep(&LaunchRecord::Move);
    record.AddStep(&LaunchRecord::Grow, {2.0f});
    record.AddStep(&LaunchRecord::Turn, {90.0f});
    origin.launches.push_back(record);
    // After 0.5 s: x = 10 + 10·0.5 = 15, y = 20 + ½·4·0.5² = 20.5 and velocity.y = 4·0.5 = 2.
    // Turning at 90 degrees per second for 0.5 s rotates edge1 by 45 degrees, to (cos 45°, sin
    // 45°).
    origin.AdvanceLaunches(0.5f);
    ASSERT_EQ(origin.launches.size(), 1u);
    const LaunchRecord& moved = origin.launches.front();
    EXPECT_FLOAT_EQ(moved.life, 0.5f);
    EXPECT_FLOAT_EQ(moved.position.x, 15.0f);
    EXPECT_FLOAT_EQ(moved.position.y, 20.5f);
    EXPECT_FLOAT_EQ(moved.velocity.y, 2.0f);
    EXPECT_FLOAT_EQ(moved.sizeFactor, 101.0f);
    EXPECT_NEAR(moved.edge1.x, std::cos(3.1415927f / 4.0f), 1e-5f);
    EXPECT_NEAR(moved.edge1.y, std::sin(3.1415927f / 4.0f), 1e-5f);
    // A further 0.6 s passes the remaining 0.5 s of life, so the record is removed.
    origin.AdvanceLaunches(0.6f);
    EXPECT_TRUE(origin.launches.empty());
}

TEST(OriginGeneratorTest, ACopyOwnsItsRecords)
{
    auto smoke = std::make_unique<DS_Smoke>();
    // The settings keep more than ten records alive after 2 s of launches.
    smoke->launchRate.StoreValue(20);
    smoke->launchLifetime.QuietSet(250);
    smoke->launchSize.StoreValue(10);
    LaunchesOver(*smoke, 2.0f);
    ASSERT_GT(smoke->launches.size(), 10u);
    std::unique_ptr<DS_ParticleGenerator> copy = smoke->Clone();
    // The original is destroyed before the copy advances, so the copy must hold records of its
    // own.
    smoke.reset();
    auto& copied = static_cast<DS_Smoke&>(*copy);
    const float opacity = copied.launches.front().opacity;
    LaunchesOver(copied, 1.0f);
    // Advancing the copy changes its first record's opacity, so that record is live.
    EXPECT_NE(copied.launches.front().opacity, opacity);
}

// ---- fireworks -----------------------------------------------------------------------

class FireworkTest : public quad_test::DeviceFixture {
protected:
    void SetUp() override
    {
        quad_test::DeviceFixture::SetUp();
        firework.originSpeed.QuietSet(50); // origin time runs as the local clock
        firework.rocketSpeed.QuietSet(25);
        firework.quadSize.StoreValue(8);
        firework.glowFactor.QuietSet(50); // 3 x
        // The spark tests place their particles at the same point.
        firework.position.StoreValue({16.0f, 8.0f, 0.0f});
    }

    std::unique_ptr<DS_ParticlesObj> MakeObject() { return std::make_unique<DS_ParticlesObj>(firework.Clone()); }
    // The object's generator is the copy made by MakeObject; the cast assumes a DS_FireworkSimple.
    static DS_FireworkSimple& Clone(DS_ParticlesObj& object)
    {
        return static_cast<DS_FireworkSimple&>(*object.Generator());
    }

    DS_FireworkSimple firework;
};

TEST_F(FireworkTest, OneBurstFiresEachTimeTheTimelineSwitchesOn)
{
    // The random and the manual timings must fire bursts in the same way.
    for (const int selector : {int(KXI_SmartTiming::kRandom), int(KXI_SmartTiming::kManual)}) {
        SCOPED_TRACE(selector);
        firework.rocketCount.StoreValue(3);
        ScriptedTimeline& timeline = light_test::Script(firework, selector);
        // Rockets live for the timeline's length, here 2 s.
        timeline.length = 2.0f;
        // The timeline starts off, so the first half second launches nothing.
        timeline.Set(kTimingOff, 0.0f);
        auto object = MakeObject();
        DS_FireworkSimple& clone = Clone(*object);
        float t = 0.0f;
        auto run = [&](float seconds) {
            for (int i = 0; i < int(seconds / 0.05f + 0.5f); ++i)
                object->Animate(t += 0.05f);
        };
        run(0.5f);
        EXPECT_TRUE(clone.emitters.empty());
        // Switching to rising fires one burst of rocketCount = 3 on the next frame.
        timeline.Set(kTimingRising, 0.3f);
        run(0.05f);
        EXPECT_EQ(clone.emitters.size(), 3u);
        timeline.Set(kTimingOn, 1.0f);
        // Staying on for 1.5 s fires no second burst.
        run(1.5f);
        EXPECT_EQ(clone.emitters.size(), 3u) << "no second burst while it stays on";
        // 0.05 + 1.5 + 0.6 s is more than the 2 s length, so the first rockets are gone.
        run(0.6f);
        EXPECT_TRUE(clone.emitters.empty()) << "rockets live the timeline's length";
        timeline.Set(kTimingOff, 0.0f);
        run(0.1f);
        // Going off and then on again counts as a new switch-on and fires a new burst of three.
        timeline.Set(kTimingOn, 1.0f);
        run(0.05f);
        EXPECT_EQ(clone.emitters.size(), 3u);
    }
}

TEST_F(FireworkTest, AContinuousTimelineStartsRocketsInRhythm)
{
    firework.rocketCount.StoreValue(4);
    // With no script the timeline is the default continuous one.
    auto object = MakeObject();
    DS_FireworkSimple& clone = Clone(*object);
    std::vector<double> starts;
    double next = clone.nextLaunchTime;
    for (int frame = 1; frame <= 80; ++frame) {
        object->Animate(0.01f * float(frame));
        // nextLaunchTime moves each time a rocket starts, so the origin time is recorded at that
        // frame.
        if (clone.nextLaunchTime != next) {
            starts.push_back(clone.OriginTotal());
            next = clone.nextLaunchTime;
        }
    }
    ASSERT_GE(starts.size(), 5u);
    for (std::size_t i = 1; i < starts.size(); ++i)
        EXPECT_NEAR(starts[i] - starts[i - 1], 0.125f, 0.011f);
}

TEST_F(FireworkTest, ARocketCountOfZeroLaunchesNothing)
{
    firework.rocketCount.StoreValue(0);
    for (const int selector : {int(KXI_SmartTiming::kContinuous), int(KXI_SmartTiming::kRandom)}) {
        SCOPED_TRACE(selector);
        // The continuous timing needs no script; the random one is switched on.
        if (selector != KXI_SmartTiming::kContinuous)
            light_test::Script(firework, selector).Set(kTimingOn, 1.0f);
        auto object = MakeObject();
        for (int frame = 1; frame <= 40; ++frame)
            object->Animate(0.05f * float(frame));
        EXPECT_TRUE(Clone(*object).emitters.empty());
        EXPECT_EQ(object->QuadCount(0), 0);
    }
}

TEST_F(FireworkTest, ASparkFadesFromTheLevelAndGrows)
{
    firework.lifetime.QuietSet(100);    // 1 s
    firework.particleSize.QuietSet(20); // grows by 2
    // Rising at level 0.5 makes that level the spark's starting opacity.
    light_test::Script(firework, KXI_SmartTiming::kRandom).Set(kTimingRising, 0.5f);
    auto object = MakeObject();
    DS_FireworkSimple& clone = Clone(*object);
    GenParticle rocket;
    rocket.Init(16.0f, 8.0f, 0.0f);
    // The rocket serves only as the spark's parent. The spark is added straight to `particles` so
    // that FillLayers draws it.
    GenParticle& spark = clone.particles.emplace_back();
    spark.Init(16.0f, 8.0f, 0.0f);
    clone.InitParticle(spark, rocket);
    EXPECT_FLOAT_EQ(spark.channels[GenParticle::kOpacity], 0.5f);
    clone.FillLayers(*object);
    const auto cores = light_test::LayerVertices(*object, 0);
    const auto glows = light_test::LayerVertices(*object, 1);
    // 0.5 × 255 = 127.5, which rounds to 128.
    EXPECT_EQ(light_test::Alpha(cores[0].colour), 128u);
    EXPECT_NEAR(light_test::QuadWidth(glows, 0), 3.0f * light_test::QuadWidth(cores, 0), 1e-4f);
    float minOpacity = 1.0f;
    // Nineteen steps make 0.95 s of the 1 s life. A linear fade from 0.5 leaves 0.5 × 0.05 =
    // 0.025, and growing by 2 from 1 gives 1 + 2 × 0.95 = 2.9.
    for (int i = 0; i < 19; ++i) {
        ASSERT_TRUE(spark.RunProcesses(0.05f));
        minOpacity = std::min(minOpacity, spark.channels[GenParticle::kOpacity]);
    }
    EXPECT_NEAR(spark.channels[GenParticle::kOpacity], 0.025f, 0.01f);
    EXPECT_GT(minOpacity, 0.0f) << "it reaches 0 only at the end of its life";
    EXPECT_NEAR(spark.channels[GenParticle::kScale], 2.9f, 0.05f);
    // The twentieth step reaches 1 s and ends the spark.
    EXPECT_FALSE(spark.RunProcesses(0.05f)) << "the spark ends with its lifetime";
}

TEST_F(FireworkTest, ZeroLengthsEndRecordsAtTheirFirstStep)
{
    // A lifetime of 0 gives the spark zero length; InitRocket below gets 0 as its length.
    firework.lifetime.QuietSet(0);
    auto object = MakeObject();
    DS_FireworkSimple& clone = Clone(*object);
    GenParticle rocket;
    rocket.Init(0.0f, 0.0f, 0.0f);
    clone.InitRocket(rocket, 0.0f);
    GenParticle spark;
    spark.Init(0.0f, 0.0f, 0.0f);
    clone.InitParticle(spark, rocket);
    // Both particles end at their first step, and their opacity and scale stay finite despite the
    // zero length.
    for (GenParticle* particle : {&rocket, &spark}) {
        EXPECT_FALSE(particle->RunProcesses(0.05f));
        EXPECT_TRUE(std::isfinite(particle->channels[GenParticle::kOpacity]));
        EXPECT_TRUE(std::isfinite(particle->channels[GenParticle::kScale]));
    }
}

TEST_F(FireworkTest, TheLayersHoldRocketsThenSparks)
{
    firework.rocketCount.StoreValue(2);
    firework.emissionSwitch.StoreValue(1);
    firework.emissionRate.QuietSet(20); // 41 sparks per second per rocket
    firework.lifetime.QuietSet(500);
    // A 5 s length keeps both rockets alive through the 0.5 s run.
    light_test::Script(firework, KXI_SmartTiming::kRandom).length = 5.0f;
    auto object = MakeObject();
    DS_FireworkSimple& clone = Clone(*object);
    for (int frame = 1; frame <= 10; ++frame)
        object->Animate(0.05f * float(frame));
    // Each of the two layers holds one quad per rocket and one per spark.
    const auto n = static_cast<std::int32_t>(clone.emitters.size() + clone.particles.size());
    EXPECT_EQ(clone.emitters.size(), 2u);
    EXPECT_GT(clone.particles.size(), 10u);
    EXPECT_EQ(object->QuadCount(0), n);
    EXPECT_EQ(object->QuadCount(1), n);
    const auto cores = light_test::LayerVertices(*object, 0);
    // Quad 0 is the first rocket.
    const math::Vec3 rocket = clone.emitters.front().position;
    // Vertices 0 and 3 are opposite corners, so their average is the quad's centre.
    EXPECT_NEAR((cores[0].x + cores[3].x) / 2.0f, rocket.x, 1e-3f);
    EXPECT_NEAR((cores[0].y + cores[3].y) / 2.0f, rocket.y, 1e-3f);
}

// Every class that lights the picture drawn so far asks for it in every
// blend mode; the smoke, which never reads it, in none.
TEST_F(FireworkTest, TheGlowGeneratorsAskForThePictureAndTheSmokeNever)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<DS_ParticleGenerator>(std::int32_t)> make;
        int expected;
    };
    // Sets the blend mode and hands the generator back as its base type.
    auto with = [](auto generator, std::int32_t mode) {
        generator->blendMode.StoreValue(mode);
        return std::unique_ptr<DS_ParticleGenerator>(std::move(generator));
    };
    const Case cases[] = {
        {"falling stars", [&](std::int32_t m) { return with(std::make_unique<DS_FallingStars>(), m); }, 1},
        {"fireworks", [&](std::int32_t m) { return with(std::make_unique<DS_FireworkSimple>(), m); }, 1},
        {"lightning", [&](std::int32_t m) { return with(std::make_unique<DS_LightningGN>(), m); }, 1},
        {"smoke", [&](std::int32_t m) { return with(std::make_unique<DS_Smoke>(), m); }, 0},
    };
    for (const Case& c : cases)
        for (std::int32_t mode = 0; mode <= 3; ++mode) {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
            DS_ParticlesObj object(c.make(mode));
            // The glow classes ask for the picture in all four modes, and the smoke in none.
            EXPECT_EQ(object.NeedsRenderTarget(), c.expected);
        }
}

} // namespace

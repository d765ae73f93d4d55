// The burst and the fountain family without a device: how many particles
// each frame brings under the timeline, the launch geometry, and what fire,
// smoke and the plain presets make of the fountain's particles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "particles/systems/FountainPtclSys.h"
#include "platform/crt/Random.h"
#include "render/view/RenderContext.h"
#include "tests/particles/systems/ReadyMadeTestSupport.h"
#include "tests/particles/systems/SpriteSystemTestSupport.h"

namespace {

using namespace ready_made_test;
using particle_writer::BurstFields;
using particle_writer::FountainFields;

// Timeline states passed to HoldTimeline. The fountain rate test also uses the unnamed state 2.
constexpr int kOn = 0, kOff = 1, kFalling = 3;

BurstFields LaunchFields(std::uint32_t angle, std::uint32_t spread)
{
    // The emitter sits at 100,200 and sends 40 particles at 100 px/s with range 300, which gives a
    // 3 s lifetime. Angle and spread are in degrees.
    BurstFields f;
    f.position = {100.0f, 200.0f, 0.0f};
    f.burstCount = 40;
    f.speed = 25; // 100 px/s
    f.range = 300;
    f.angle = angle;
    f.spread = spread;
    return f;
}

std::unique_ptr<KXI_BurstPtclSys> Burst(const BurstFields& f)
{
    // Writes the fields and builds a running burst from them. The result can be null, so every
    // caller asserts on it.
    return Running<KXI_BurstPtclSys>(particle_writer::WriteBurst, f);
}

// ---- burst emission ---------------------------------------------------------------

TEST(BurstEmissionTest, ContinuousTimelineBurstsOnceUntilRestarted)
{
    BurstFields f = LaunchFields(0, 360);
    f.burstCount = 50;
    // Under the continuous timeline the first Emit sends all 50 particles and the next sends none.
    // Restart empties the list and arms the burst again.
    auto burst = Burst(f);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->Emit(0.1f).size(), 50u);
    EXPECT_EQ(burst->Emit(0.1f).size(), 0u);
    EXPECT_EQ(burst->particles.Size(), 50u);
    burst->Restart();
    EXPECT_EQ(burst->particles.Size(), 0u);
    EXPECT_EQ(burst->Emit(0.1f).size(), 50u);
}

TEST(BurstEmissionTest, DueFollowsTheTimelineLevelAndState)
{
    struct Case {
        const char* name;
        std::uint32_t burstCount;
        int state;
        float level;
        std::int32_t emittedBefore;
        std::size_t expectNew;
        std::int32_t expectEmitted;
    };
    // Half level makes 10 x 0.5 = 5 due; with 3 already out, 2 are new and the total becomes 5.
    // Falling at level 0.2 adds none and does not lower the count of 5. Off emits nothing and
    // resets the count to 0. The huge count saturates the count at the int32 maximum while one
    // frame adds only 16383.
    const Case cases[] = {
        {"half level", 10, kOn, 0.5f, 3, 2, 5},
        {"falling level", 10, kFalling, 0.2f, 5, 0, 5},
        {"off resets", 10, kOff, 0.0f, 7, 0, 0},
        {"huge count", 4000000000u, kOn, 1.0f, 0, 16383, std::numeric_limits<std::int32_t>::max()},
    };
    for (const Case& c : cases) {
        BurstFields f = LaunchFields(0, 360);
        f.burstCount = c.burstCount;
        auto burst = Burst(f);
        ASSERT_NE(burst, nullptr);
        sprite_test::HoldTimeline(*burst, c.state, c.level);
        // Setting the count directly stands in for particles sent in earlier frames.
        burst->emittedCount = c.emittedBefore;
        EXPECT_EQ(burst->Emit(0.1f).size(), c.expectNew) << c.name;
        EXPECT_EQ(burst->emittedCount, c.expectEmitted) << c.name;
    }
}

TEST(BurstEmissionTest, HugeCountStaysWithinTheListFrameAfterFrame)
{
    BurstFields f = LaunchFields(0, 360);
    f.burstCount = 4000000000u;
    // Range 100000 keeps every particle alive, so only the 16383 cap limits the list over the
    // three frames.
    f.range = 100000;
    auto burst = Burst(f);
    ASSERT_NE(burst, nullptr);
    for (int frame = 0; frame < 3; ++frame)
        burst->AdvanceParticles(0.1f);
    EXPECT_EQ(burst->particles.Size(), 16383u);
    EXPECT_EQ(burst->emittedCount, std::numeric_limits<std::int32_t>::max());
}

// ---- burst launch -----------------------------------------------------------------

struct Launch {
    const char* name;
    std::uint32_t angle;
    std::uint32_t spread;
    // A nonzero value switches on focused launching.
    std::int32_t focused;
    std::uint32_t startRadius;
};

std::vector<InnerParticle*> Launched(std::unique_ptr<KXI_BurstPtclSys>& burst)
{
    // Seeding the shared sequence with 3 makes every call draw the same launch values, then one
    // 0.1 s frame is emitted.
    crt::srand(3);
    burst->Emit(0.1f);
    return ParticlesOf(burst->particles);
}

TEST(BurstLaunchTest, ParallelLaunchesFollowTheCentreAngle)
{
    const Launch cases[] = {
        {"sector, spread 0", 30, 0, 0, 0},
        {"sector, spread 0, start radius", 30, 0, 0, 10},
        {"upwards", 90, 0, 0, 0},
        {"focused, spread 0", 45, 0, 1, 10},
        {"focused, start radius 0", 45, 90, 1, 0},
    };
    for (const Launch& c : cases) {
        BurstFields f = LaunchFields(c.angle, c.spread);
        f.focused = c.focused;
        f.startRadius = c.startRadius;
        auto burst = Burst(f);
        ASSERT_NE(burst, nullptr);
        // Converts the centre angle from degrees to radians. The expected velocity negates the
        // sine because a positive angle points up the screen, towards smaller y.
        const float a = static_cast<float>(c.angle) * 3.1415927f / 180.0f;
        for (InnerParticle* p : Launched(burst)) {
            EXPECT_NEAR(p->velocity.x, 100.0f * std::cos(a), 1e-3f) << c.name;
            EXPECT_NEAR(p->velocity.y, -100.0f * std::sin(a), 1e-3f) << c.name;
            // Every particle starts no farther than the start radius from the emitter.
            EXPECT_LE(Length(p->position - math::Vec3{100.0f, 200.0f, 0.0f}), c.startRadius + 1e-3f) << c.name;
            // This family draws no random opacity.
            EXPECT_EQ(p->values[InnerParticle::kOpacityValue], 0.0f) << c.name;
        }
    }
}

TEST(BurstLaunchTest, FullSpreadCoversThePlane)
{
    auto burst = Burst(LaunchFields(0, 360));
    ASSERT_NE(burst, nullptr);
    int quadrants[4] = {};
    for (InnerParticle* p : Launched(burst)) {
        EXPECT_NEAR(Length(p->velocity), 100.0f, 1e-3f);
        EXPECT_EQ(p->velocity.z, 0.0f);
        // Counts particles per 90-degree sector of the screen angle. The % 4 folds an angle of
        // exactly 360 into sector 0.
        ++quadrants[static_cast<int>(ScreenAngle(p->velocity) / 90.0f) % 4];
    }
    for (int q : quadrants)
        EXPECT_GT(q, 0);
}

TEST(BurstLaunchTest, FocusedHalfCircleAimsAtTheFocalPoint)
{
    // Angle 90 with spread 180, focused, and start radius 10: each particle must be launched
    // straight at the focal point.
    BurstFields f = LaunchFields(90, 180);
    f.focused = 1;
    f.startRadius = 10;
    auto burst = Burst(f);
    ASSERT_NE(burst, nullptr);
    // sin(90 degrees) = 1: the focus lies one start radius up from the emitter.
    const math::Vec3 focus{100.0f, 190.0f, 0.0f};
    for (InnerParticle* p : Launched(burst)) {
        const math::Vec3 toFocus = focus - p->position;
        // Projects the offset to the focus onto the unit velocity (velocity / 100). It equals the
        // offset's length only when the velocity points straight at the focus.
        const float along = (toFocus.x * p->velocity.x + toFocus.y * p->velocity.y) / 100.0f;
        EXPECT_NEAR(along, Length(toFocus), 1e-3f);
        EXPECT_NEAR(Length(p->velocity), 100.0f, 1e-3f);
    }
}

TEST(BurstLaunchTest, LifetimeIsTheRangeOverTheSpeed)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::uint32_t speed, range;
        float lifetime;
    };
    // Speed 25 is 100 px/s, so 300 / 100 = 3 s. Speed 0 with range 300 gives an infinite lifetime,
    // and both at 0 give 0 rather than NaN.
    for (const Case& c : {Case{25, 300, 3.0f}, Case{0, 300, inf}, Case{0, 0, 0.0f}}) {
        BurstFields f = LaunchFields(45, 90);
        f.speed = c.speed;
        f.range = c.range;
        f.focused = 0;
        auto burst = Burst(f);
        ASSERT_NE(burst, nullptr);
        for (InnerParticle* p : Launched(burst)) {
            EXPECT_EQ(MainRoutineLifetime(*p), c.lifetime) << c.speed << " " << c.range;
            EXPECT_FALSE(std::isnan(p->velocity.x) || std::isnan(p->velocity.y)) << c.speed;
        }
        // A still particle keeps living, without NaN, when stepped.
        burst->AdvanceParticles(0.1f);
        for (InnerParticle* p : ParticlesOf(burst->particles))
            EXPECT_FALSE(std::isnan(p->position.x) || std::isnan(p->position.y)) << c.speed;
    }
}

// ---- fountain family --------------------------------------------------------------

FountainFields FountainOf(std::uint32_t rate)
{
    // A fountain at the given rate, launching upwards (90 degrees) within a 30-degree spread from
    // the burst launch setup.
    FountainFields f;
    f.rate = rate;
    f.burst = LaunchFields(90, 30);
    return f;
}

// Particles created by `frames` emissions of 0.1 s.
std::size_t EmittedOver(KXI_FontainPtclSys& fountain, int frames)
{
    // Adds up the particles returned by each 0.1 s Emit call.
    std::size_t n = 0;
    for (int i = 0; i < frames; ++i)
        n += fountain.Emit(0.1f).size();
    return n;
}

TEST(FountainTest, RateFollowsTheTimelineLevel)
{
    struct Case {
        const char* name;
        std::uint32_t rate;
        int state;
        float level;
        int frames;
        std::size_t expect;
    };
    // Rate 100 at level 1 gives 2 particles per 0.1 s frame. At level 0.5 that falls to one per
    // frame, 10 over 10 frames. Off gives none, and rate 0 gives none even after 50 frames.
    const Case cases[] = {
        {"default rate", 100, kOn, 1.0f, 1, 2},
        {"half level", 100, 2, 0.5f, 10, 10},
        {"off", 100, kOff, 0.0f, 10, 0},
        {"rate 0", 0, kOn, 1.0f, 50, 0},
    };
    for (const Case& c : cases) {
        auto fountain = Running<KXI_FontainPtclSys>(particle_writer::WriteFountain, FountainOf(c.rate));
        ASSERT_NE(fountain, nullptr);
        sprite_test::HoldTimeline(*fountain, c.state, c.level);
        EXPECT_EQ(EmittedOver(*fountain, c.frames), c.expect) << c.name;
        // Only the off case runs at level 0, and there nothing may be left building up in the
        // accumulator.
        if (c.level == 0.0f) {
            EXPECT_EQ(fountain->counter.accumulator, 0.0f) << c.name;
        }
    }
}

TEST(FountainTest, PreRunsOnTopOfItsParticlesUnderTheContinuousTimeline)
{
    FountainFields f = FountainOf(100);
    f.burst.range = 100000; // nothing dies during the test
    auto fountain = Running<KXI_FontainPtclSys>(particle_writer::WriteFountain, f);
    ASSERT_NE(fountain, nullptr);
    // Restart pre-runs the fountain. The second Restart adds a second pre-run on top of the
    // particles already there, so the count doubles.
    fountain->Restart();
    const std::size_t once = fountain->particles.Size();
    // 51 steps of 0.1 s, 2 particles each.
    EXPECT_NEAR(static_cast<double>(once), 102.0, 2.0);
    fountain->Restart();
    EXPECT_NEAR(static_cast<double>(fountain->particles.Size()), 2.0 * static_cast<double>(once), 2.0);
}

TEST(FountainTest, FireAcceleratesAlongItsLaunchDirection)
{
    FountainFields f = FountainOf(100);
    // Gravity 10 towards +y, which is 50 px/s^2 per the note beside it.
    f.burst.controller.block.flags = ParticleSystemParams::kFlagPhysics;
    f.burst.controller.block.gravityDirection = 1; // towards +y
    f.burst.controller.block.gravity = 10;         // 50 px/s^2
    auto fire = Running<DS_PtclFire>(
        [](DocumentWriter& w, const FountainFields& fields) {
            particle_writer::WriteFountainPreset(w, particle_writer::FirePreset(), fields);
        },
        f);
    ASSERT_NE(fire, nullptr);
    // The fire preset stores the value 7.
    EXPECT_EQ(fire->storedInt.value, 7);
    for (const ParticleHandle& p : fire->Emit(1.0f)) {
        EXPECT_NEAR(p->acceleration.x, 0.0f, 1e-4f);
        // Fire's acceleration points up the screen, against the +y gravity and along the 90-degree
        // launch.
        EXPECT_FLOAT_EQ(p->acceleration.y, -50.0f);
    }
}

TEST(FountainTest, SmokeDriftsWithTheWindAndDropsGravity)
{
    // Each pair holds a stored wind value and the scaled wind it must give: stored 50 gives no
    // wind, stored 0 gives -500.
    for (const auto& [stored, wind] : {std::pair{50u, 0.0f}, std::pair{0u, -500.0f}}) {
        FountainFields f = FountainOf(100);
        f.burst.controller.block.flags = ParticleSystemParams::kFlagPhysics;
        f.burst.controller.block.gravityDirection = 1;
        f.burst.controller.block.gravity = 10;
        f.burst.controller.block.airResistance = 50;
        // The bound value is copied into a plain variable so the lambda can capture it by name.
        const std::uint32_t windValue = stored;
        auto smoke = Running<DS_PtclSmoke>(
            [windValue](DocumentWriter& w, const FountainFields& fields) {
                particle_writer::WriteFountainPreset(w, particle_writer::SmokePreset(windValue), fields);
            },
            f);
        ASSERT_NE(smoke, nullptr);
        EXPECT_FLOAT_EQ(smoke->windSpeed.Scaled(), wind);
        const InnerParticleList::Handles fresh = smoke->Emit(1.0f);
        ASSERT_FALSE(fresh.empty());
        // Smoke clears the physics flag, so gravity never reaches the particles, which the zero y
        // acceleration below confirms.
        EXPECT_EQ(smoke->params.flags & ParticleSystemParams::kFlagPhysics, 0u);
        for (const ParticleHandle& p : fresh) {
            const auto& routines = p->Routines();
            // The first routine of each fresh particle must be the wind routine, and no air
            // resistance routine may be present.
            const auto* windRoutine = dynamic_cast<const IPR_Wind*>(routines.front().get());
            ASSERT_NE(windRoutine, nullptr);
            EXPECT_FLOAT_EQ(windRoutine->wind.x, wind);
            EXPECT_FLOAT_EQ(windRoutine->strength, 0.5f);
            EXPECT_EQ(p->acceleration.y, 0.0f);
            EXPECT_TRUE(std::none_of(routines.begin(), routines.end(), [](const ParticleRoutineHandle& r) {
                return dynamic_cast<const IPR_AirResist*>(r.get()) != nullptr;
            }));
        }
    }
}

// Positions and velocities of the particles of three frames from seed 9.
template <class T>
std::vector<float> ParticlesFromSeed(const particle_writer::PresetFields* preset)
{
    // A null preset writes a plain fountain. Rate 300 gives enough particles that any difference
    // between the systems shows.
    FountainFields f = FountainOf(300);
    auto write = [preset](DocumentWriter& w, const FountainFields& fields) {
        if (preset)
            particle_writer::WriteFountainPreset(w, *preset, fields);
        else
            particle_writer::WriteFountain(w, fields);
    };
    auto system = Running<T>(write, f);
    // EXPECT is used instead of ASSERT because gtest's ASSERT macros need a void function, and
    // this one returns a vector.
    EXPECT_NE(system, nullptr);
    std::vector<float> out;
    if (!system)
        return out;
    // Seeding with 9 before the three steps gives every system the same random draws, so the
    // flattened values can be compared exactly.
    crt::srand(9);
    for (int frame = 0; frame < 3; ++frame)
        system->AdvanceParticles(0.1f);
    for (InnerParticle* p : ParticlesOf(system->particles))
        out.insert(out.end(), {p->position.x, p->position.y, p->velocity.x, p->velocity.y});
    return out;
}

TEST(FountainTest, WaterJetAndLightBeamsBehaveAsTheFountain)
{
    const std::vector<float> fountain = ParticlesFromSeed<KXI_FontainPtclSys>(nullptr);
    ASSERT_FALSE(fountain.empty());
    const particle_writer::PresetFields jet = particle_writer::WaterJetPreset();
    const particle_writer::PresetFields beams = particle_writer::LightBeamsPreset();
    // The water jet and light beams presets must yield exactly the plain fountain's positions and
    // velocities.
    EXPECT_EQ(ParticlesFromSeed<DS_WaterJet>(&jet), fountain);
    EXPECT_EQ(ParticlesFromSeed<DS_LightBeams>(&beams), fountain);
}

} // namespace

namespace {

TEST(BurstPlacementTest, OnlyAFreshBurstIsCentredOnThePicture)
{
    RenderContext context;
    context.pictureWidth = 200.0f;
    context.pictureHeight = 100.0f;
    // The scope makes this 200x100 picture the current render context while the test runs.
    CurrentRenderContextScope scope(&context);
    for (const std::uint8_t keepId : {std::uint8_t{0}, std::uint8_t{1}}) {
        auto burst = Burst(LaunchFields(0, 0));
        ASSERT_NE(burst, nullptr);
        burst->keepId = keepId;
        burst->AttachRenderObject(nullptr);
        // With keepId 0, attaching moves the emitter to the picture centre, 200/2 by 100/2. With
        // keepId 1 the emitter keeps its written position of 100,200.
        const math::Vec3 expected = keepId == 0 ? math::Vec3{100.0f, 50.0f, 0.0f} : math::Vec3{100.0f, 200.0f, 0.0f};
        EXPECT_EQ(burst->emitter.position.value, expected) << int(keepId);
        // Either way the attach leaves keepId at 1 and turns on the vibrations flag.
        EXPECT_EQ(burst->keepId, 1);
        EXPECT_TRUE(burst->params.flags & ParticleSystemParams::kFlagVibrations);
    }
}

} // namespace

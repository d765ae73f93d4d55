// The stream, the rising smoke and the vortex without a device: aiming
// across the quad, speed jitter, the single step of new stream particles,
// the arms of the vortex and the swirl routine.

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "particles/systems/StreamPtclSys.h"
#include "particles/systems/VortexPtclSys.h"
#include "platform/crt/Random.h"
#include "render/view/RenderContext.h"
#include "tests/particles/systems/ReadyMadeTestSupport.h"

namespace {

using namespace ready_made_test;
using particle_writer::StreamFields;
using particle_writer::VortexFields;

// Births on the top edge y = 0 (x 0..200), aims at the bottom edge y = 100.
StreamFields StreamOf(std::uint32_t targetSpread, std::uint32_t jitter)
{
    StreamFields f;
    // The stream test's own reckoning: 1000 stands for 200 particles a second, so Emit(1.0f) makes
    // about 200 and AdvanceParticles(0.1f) makes 20.
    f.rate = 1000; // 200 a second
    f.quad = particle_writer::CornersOfBox(0.0f, 0.0f, 200.0f, 100.0f);
    f.life = 100000;
    f.speed = 50; // 100 px/s
    f.jitter = jitter;
    f.targetSpread = targetSpread;
    return f;
}

std::unique_ptr<DS_StreamPtclSys> Stream(const StreamFields& f)
{
    // Running yields null when the written stream cannot be read back, which is why each test
    // asserts it is not null.
    return Running<DS_StreamPtclSys>(particle_writer::WriteStream, f);
}

TEST(StreamTest, AimsAcrossTheQuadWithinTheTargetSpread)
{
    // A spread of 0 must aim each particle straight down; a spread of 500 may shift its aim by up
    // to 200, the full width of the quad.
    for (const auto& [spread, reach] : {std::pair{0u, 0.0f}, std::pair{500u, 200.0f}}) {
        auto stream = Stream(StreamOf(spread, 0));
        ASSERT_NE(stream, nullptr);
        // A fixed seed makes the emitted directions the same on every run.
        crt::srand(2);
        // The stream's Emit hands back no handles; the new particles are read from its particle
        // list instead.
        EXPECT_TRUE(stream->Emit(1.0f).empty());
        float widest = 0.0f;
        for (InnerParticle* p : ParticlesOf(stream->particles)) {
            // Back to the birth point on the top edge, then on to the bottom.
            const float t = p->Age();
            const math::Vec3 birth = p->position - p->velocity * t;
            EXPECT_NEAR(birth.y, 0.0f, 1e-2f);
            // The velocity is extended from the birth point to the bottom edge, 100 below, and
            // aimX is where it meets it.
            const float aimX = birth.x + p->velocity.x / p->velocity.y * 100.0f;
            const float shift = aimX - birth.x;
            EXPECT_LE(std::fabs(shift), reach + 1e-2f) << spread;
            widest = std::max(widest, std::fabs(shift));
        }
        if (spread == 0) {
            EXPECT_NEAR(widest, 0.0f, 1e-2f);
        } else {
            // Over about 200 particles, the widest shift must come near the full width, showing
            // the spread is used rather than only bounded.
            EXPECT_GT(widest, 150.0f);
        }
    }
}

TEST(StreamTest, SpeedJitterAndTheStoredSecondPair)
{
    struct Case {
        std::uint32_t jitter;
        float lowest, highest;
    };
    for (const Case& c : {Case{0, 100.0f, 100.0f}, Case{100, 0.0f, 100.0f}}) {
        StreamFields f = StreamOf(0, c.jitter);
        // Only the second speed-and-jitter pair counts: launchSpeed reads 50, not 7.
        f.firstSpeed = 7; // overwritten by the second pair
        f.firstJitter = 50;
        auto stream = Stream(f);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->launchSpeed.value, 50u);
        stream->Emit(1.0f);
        float lowest = 1e9f, highest = 0.0f;
        for (InnerParticle* p : ParticlesOf(stream->particles)) {
            lowest = std::min(lowest, Length(p->velocity));
            highest = std::max(highest, Length(p->velocity));
        }
        EXPECT_GE(lowest, c.lowest - 1e-3f);
        EXPECT_LE(highest, c.highest + 1e-3f);
        if (c.jitter == 100) {
            // Jitter 100 reaches down to almost no speed; jitter 0 keeps every particle at exactly
            // 100 px/s.
            EXPECT_LT(lowest, 10.0f);
        } else {
            EXPECT_NEAR(lowest, 100.0f, 1e-3f);
        }
    }
}

TEST(StreamTest, NewParticlesAreSteppedOnce)
{
    auto stream = Stream(StreamOf(0, 0));
    ASSERT_NE(stream, nullptr);
    stream->AdvanceParticles(0.1f);
    const std::vector<InnerParticle*> made = ParticlesOf(stream->particles);
    ASSERT_EQ(made.size(), 20u);
    // The i-th of 20 is stepped by i x 0.1 / 20, once.
    for (std::size_t i = 0; i < made.size(); ++i)
        EXPECT_NEAR(made[i]->Age(), static_cast<float>(i) * 0.1f / 20.0f, 1e-6f) << i;
}

TEST(StreamTest, RisingSmokePlacedFreshIsBornOnTheLowerEdge)
{
    auto smoke = Running<DS_PtclSmoke2>(
        [](DocumentWriter& w, const StreamFields& fields) {
            particle_writer::WriteSmoke2(w, particle_writer::Smoke2Preset(), fields);
        },
        StreamOf(0, 0));
    ASSERT_NE(smoke, nullptr);
    // -73 comes from the smoke preset written with the fields and read back.
    EXPECT_EQ(smoke->storedInt, -73);
    RenderContext context;
    context.pictureWidth = 200.0f;
    context.pictureHeight = 100.0f;
    // The context must be current while the render object is attached, since the birth line is
    // placed from its 200 x 100 picture.
    CurrentRenderContextScope scope(&context);
    smoke->keepId = 0;
    smoke->AttachRenderObject(nullptr);
    // Attaching sets keepId from 0 to 1.
    EXPECT_EQ(smoke->keepId, 1);
    smoke->Emit(1.0f);
    for (InnerParticle* p : ParticlesOf(smoke->particles)) {
        const math::Vec3 birth = p->position - p->velocity * p->Age();
        // A 100-high picture's middle 80 % runs from y = 10 to 90, so births lie at y = 90, and a
        // negative y velocity moves up the screen.
        EXPECT_NEAR(birth.y, 90.0f, 1e-2f); // the lower edge of the middle 80 %
        EXPECT_LT(p->velocity.y, 0.0f);
    }
}

// ---- vortex -----------------------------------------------------------------------

VortexFields VortexOf(std::uint32_t arms, std::uint32_t armSpin)
{
    VortexFields f;
    f.rate = 1000;
    f.centre = {100.0f, 100.0f, 0.0f};
    f.speed = 10; // 20 px/s
    f.swirl = 50;
    f.angle = 30;
    f.spread = 0;
    f.armCount = arms;
    f.armSpin = armSpin;
    f.range = 100;
    return f;
}

TEST(VortexTest, ArmsLaunchAlongEvenlySpreadDirections)
{
    // Four arms a quarter turn apart, starting at the 30 degree angle, give 30, 120, 210 and 300.
    auto vortex = Running<KXI_VortexPtclSys>(particle_writer::WriteVortex, VortexOf(4, 0));
    ASSERT_NE(vortex, nullptr);
    crt::srand(4);
    const InnerParticleList::Handles fresh = vortex->Emit(1.0f);
    ASSERT_EQ(fresh.size(), 200u);
    std::set<int> directions;
    for (const ParticleHandle& p : fresh) {
        EXPECT_NEAR(Length(p->velocity), 20.0f, 1e-3f);
        directions.insert(static_cast<int>(std::lround(ScreenAngle(p->velocity))) % 360);
        // A lifetime of 5 s matches a range of 100 covered at 20 px/s.
        EXPECT_FLOAT_EQ(MainRoutineLifetime(*p), 5.0f);
    }
    EXPECT_EQ(directions, (std::set<int>{30, 120, 210, 300}));
}

TEST(VortexTest, NoArmsCountAsOne)
{
    // With an arm count of 0 the vortex still emits, every particle on the single 30 degree arm.
    auto vortex = Running<KXI_VortexPtclSys>(particle_writer::WriteVortex, VortexOf(0, 0));
    ASSERT_NE(vortex, nullptr);
    for (const ParticleHandle& p : vortex->Emit(0.5f))
        EXPECT_NEAR(ScreenAngle(p->velocity), 30.0f, 1e-3f);
}

TEST(VortexTest, ArmPhaseStaysWithinOneTurn)
{
    auto vortex = Running<KXI_VortexPtclSys>(particle_writer::WriteVortex, VortexOf(1, 50)); // 100 degrees/s
    ASSERT_NE(vortex, nullptr);
    // A rate of 0 emits nothing, so only the arm phase advances over the loop.
    vortex->counter.rate.SetValue(0, nullptr);
    for (int i = 0; i < 100000; ++i)
        vortex->Emit(0.2f);
    EXPECT_GE(vortex->armPhase, 0.0f);
    EXPECT_LT(vortex->armPhase, 360.0f);
    // 2,000,000 degrees: a whole number of turns plus 200 (float steps drift a little).
    EXPECT_NEAR(vortex->armPhase, 200.0f, 5.0f);
    vortex->counter.rate.SetValue(1000, nullptr);
    // Each launch angle is the base 30 degrees less the current phase, so adding the phase back
    // gives 30 modulo 360.
    for (const ParticleHandle& p : vortex->Emit(0.01f))
        EXPECT_NEAR(std::fmod(ScreenAngle(p->velocity) + vortex->armPhase, 360.0f), 30.0f, 1e-2f);
}

TEST(VortexTest, SwirlTurnsAboutTheCentre)
{
    auto vortex = Running<KXI_VortexPtclSys>(particle_writer::WriteVortex, VortexOf(1, 0));
    ASSERT_NE(vortex, nullptr);
    struct Case {
        math::Vec3 at;
        std::int32_t reversed;
        math::Vec3 velocity;
    };
    const Case cases[] = {
        // 100 px right of the centre, swirl 0.5 rad/s: 50 px/s down the
        // screen, clockwise; plus 20 px/s outwards.
        {{200.0f, 100.0f, 0.0f}, 0, {20.0f, 50.0f, 0.0f}},
        {{200.0f, 100.0f, 0.0f}, 1, {20.0f, -50.0f, 0.0f}},
        {{100.0f, 0.0f, 0.0f}, 0, {50.0f, -20.0f, 0.0f}},
        // On the centre: the velocity stays.
        {{100.0f, 100.0f, 0.0f}, 0, {3.0f, 4.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        vortex->swirlReversed.value = c.reversed;
        // A fresh routine is built for each case, after swirlReversed has been set.
        IPR_VortexVel swirl(*vortex);
        InnerParticle p(c.at);
        p.velocity = {3.0f, 4.0f, 0.0f};
        EXPECT_TRUE(swirl.Step(0.1f, p));
        EXPECT_NEAR(p.velocity.x, c.velocity.x, 1e-3f);
        EXPECT_NEAR(p.velocity.y, c.velocity.y, 1e-3f);
    }
}

} // namespace

// The controllers of the butterfly and the clock, against matrices and
// values computed by hand.

#include <gtest/gtest.h>

#include "objects/MeshMatrices.h"
#include "tests/objects/MeshObjectTestSupport.h"

namespace mesh_object_test {
namespace {

using mesh_matrices::Scaling;
using mesh_matrices::Translation;
using mesh_matrices::TurnX;
using mesh_matrices::TurnY;

class ButterflyFlightTest : public MeshObjectTest {
protected:
    // Size 50 gives the butterfly a scale of 0.5. The wings are taken from the flight after it is
    // built, so they share its flap state.
    void SetUp() override
    {
        MeshObjectTest::SetUp();
        owner.size.SetValue(50, nullptr);
        flight = std::make_unique<AC_Butterfly>(owner);
        wingA = flight->TakeWingA();
        wingB = flight->TakeWingB();
        flight->position = {400.0f, 300.0f, 0.0f};
        node.local = Translation(1.0f, 2.0f, 3.0f);
    }

    void Step(float step, int times = 1)
    {
        // The owner's animationStep is the time step each Apply advances the flight by.
        owner.animationStep = step;
        for (int i = 0; i < times; ++i)
            flight->Apply(node);
    }

    DS_ButterflyConstructor owner;
    std::unique_ptr<AC_Butterfly> flight;
    std::unique_ptr<AC_ButterflyWing> wingA;
    std::unique_ptr<AC_ButterflyWing> wingB;
    TransformNode node;
};

TEST_F(MeshObjectTest, ButterflyStartsAtARandomPointOfTheViewAndARandomHeading)
{
    DS_ButterflyConstructor owner;
    // With these fractions the butterfly must start with x between 400 and 800 and y between 150
    // and 600, with a heading of 0 to 360 degrees.
    owner.leftFraction = 0.5f;
    owner.topFraction = 0.25f;
    crt::srand(5);
    // replay yields the same values as crt::rand from the same seed. Each draw divided by 32767
    // gives a fraction from 0 to 1.
    crt::RandomSequence replay(5);
    const float rx = static_cast<float>(replay.Next()) / 32767.0f;
    const float ry = static_cast<float>(replay.Next()) / 32767.0f;
    const float rh = static_cast<float>(replay.Next()) / 32767.0f;
    const AC_Butterfly flight(owner);
    EXPECT_FLOAT_EQ(flight.position.x, 400.0f + rx * 400.0f);
    EXPECT_FLOAT_EQ(flight.position.y, 150.0f + ry * 450.0f);
    EXPECT_FLOAT_EQ(flight.heading.current, rh * 360.0f);
    EXPECT_FLOAT_EQ(flight.heading.target, rh * 360.0f);
    EXPECT_EQ(crt::rand(), replay.Next()) << "exactly three draws";
}

TEST_F(ButterflyFlightTest, WithStepZeroItStaysPutButRebuildsItsWorldMatrix)
{
    flight->heading = {30.0f, 30.0f, 350.0f};
    for (int frame = 0; frame < 2; ++frame) {
        // The world matrix is overwritten with a junk scaling before each step, so equality proves
        // Apply rebuilds it from scratch.
        node.world = Scaling(123.0f);
        Step(0.0f);
        // size 50: scale 0.5 (in float); no bob, bank 0; forward 50 pitches
        // by (1 - 0.5) x 15 degrees.
        const math::Matrix expected =
            Scaling(0.5f) * TurnX(10.0f) * TurnX(7.5f) * TurnY(30.0f) * node.local * Translation(400.0f, 300.0f, 0.0f);
        ExpectMatrixNear(node.world, expected);
    }
    // At step 0 neither the position nor the flap angle moves, even with a heading rate set.
    EXPECT_EQ(flight->position, (math::Vec3{400.0f, 300.0f, 0.0f}));
    EXPECT_EQ(flight->flapAngle, 0.0f);
    ExpectMatrixNear(wingA->wingMatrix, math::Matrix{});
    // Wing B's matrix mirrors wing A's across x, so the two wings are drawn as mirror images.
    ExpectMatrixNear(wingB->wingMatrix, Scaling(-1.0f, 1.0f, 1.0f));
}

TEST_F(ButterflyFlightTest, LeavingTheViewSidewaysTurnsItBackAndSpeedsItUp)
{
    struct Case {
        float x;
        float heading;
        float target;
        float rate;
    };
    // Crossing a side edge turns the heading target toward the view's inside. The turn rate takes
    // the sign of the turn, and the forward target is raised to 300.
    const Case cases[] = {
        {-10.0f, -90.0f, 0.0f, 350.0f},    // off the left edge: towards +x
        {810.0f, 0.0f, -180.0f, -350.0f},  // off the right edge: towards -x
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        flight->position = {c.x, 300.0f, 0.0f};
        flight->heading = {c.heading, c.heading, 10.0f};
        flight->forward = {50.0f, 50.0f, -20.0f};
        Step(0.1f);
        EXPECT_EQ(flight->heading.target, c.target);
        EXPECT_EQ(flight->heading.rate, c.rate);
        EXPECT_EQ(flight->forward.target, 300.0f);
        // The forward rate, stored as -20, becomes +20 because the new target of 300 lies above
        // the current 50.
        EXPECT_EQ(flight->forward.rate, 20.0f) << "signed towards the new target";
        Step(0.1f);
        // On the next step the heading moves by 0.1 x rate (for example -90 + 35 = -55), and
        // forward moves to 50 + 0.1 x 20 = 52.
        EXPECT_FLOAT_EQ(flight->heading.current, c.heading + 0.1f * c.rate);
        EXPECT_FLOAT_EQ(flight->forward.current, 52.0f);
    }
}

TEST_F(ButterflyFlightTest, LeavingTheTopSwitchesToGlidingAndClimbsDown)
{
    flight->position = {400.0f, -10.0f, 0.0f};
    // Leaving through the top switches to gliding (mode 1) and aims the climb down to 100 at 250
    // per second.
    Step(0.01f);
    EXPECT_EQ(flight->mode, 1);
    EXPECT_EQ(flight->climb.target, 100.0f);
    EXPECT_EQ(flight->climb.rate, 250.0f);
    EXPECT_EQ(flight->upperFlapBound, 0.0f) << "the wings beat only below the level";
    EXPECT_EQ(flight->appliedMode, 0) << "until the wings are low enough";

    flight->flapAngle = -30.0f;
    flight->flapRate = 100.0f;
    // Once the wings are at -30, below the level, the gliding mode is applied and the flap rate is
    // set to -1.
    Step(0.0f);
    EXPECT_EQ(flight->appliedMode, 1);
    EXPECT_FLOAT_EQ(flight->flapRate, -1.0f);

    flight->position = {400.0f, 610.0f, 0.0f};
    flight->forward = {10.0f, 10.0f, 350.0f};
    // Crossing the bottom returns the butterfly to flapping (mode 0), aims the climb up to -190
    // and lets the wings beat up to 55 degrees again.
    Step(0.0f);
    EXPECT_EQ(flight->mode, 0);
    EXPECT_EQ(flight->climb.target, -190.0f);
    EXPECT_EQ(flight->climb.rate, -250.0f);
    EXPECT_EQ(flight->upperFlapBound, 55.0f);
    EXPECT_EQ(flight->flapRate, 160.0f) << "slow flight restarts the beat at 160";

    // Faster than 20: the beat restarts at r x (forward / 3 + 110) - 160.
    flight->position = {400.0f, -10.0f, 0.0f};
    flight->flapAngle = -30.0f;
    Step(0.0f);
    ASSERT_EQ(flight->appliedMode, 1);
    flight->forward = {90.0f, 90.0f, 350.0f};
    flight->position = {400.0f, 610.0f, 0.0f};
    crt::srand(9);
    crt::RandomSequence replay(9);
    const float r = static_cast<float>(replay.Next()) / 32767.0f;
    Step(0.0f);
    // At forward 90 the restart rate is r x 140 - 160, which lies between -160 and -20 as r runs
    // from 0 to 1.
    EXPECT_FLOAT_EQ(flight->flapRate, r * (90.0f / 3.0f + 110.0f) - 160.0f);
}

TEST_F(ButterflyFlightTest, TurningBanksItUntilTheBankIsReachedThenLevelsIt)
{
    struct Case {
        float target;
        float bank;
    };
    for (const Case& c : {Case{30.0f, 25.0f}, Case{-30.0f, -25.0f}}) {
        SCOPED_TRACE(c.target);
        flight->heading = {0.0f, c.target, 350.0f};
        flight->bank = {0.0f, 0.0f, 50.0f};
        // Five steps of 0.1 s at 50 per second bring the bank from 0 to exactly ±25, where the
        // target is set.
        Step(0.1f, 5);
        EXPECT_EQ(flight->bank.current, c.bank);
        EXPECT_EQ(flight->bank.target, c.bank);
        Step(0.1f);
        EXPECT_EQ(flight->bank.target, 0.0f) << "sent back once reached exactly";
        // Once the target is reached exactly it is reset to 0, and the next step moves the bank
        // back by 5: 25 x 0.8 = 20.
        EXPECT_FLOAT_EQ(flight->bank.current, c.bank * 0.8f);
    }
}

TEST_F(ButterflyFlightTest, WingsFallAt1120AndRiseAt700DegreesPerSecond)
{
    struct Case {
        float start;
        float rate;
        float perSecond;
    };
    const Case cases[] = {{56.0f, 100.0f, -1120.0f}, {-56.0f, -160.0f, 700.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        flight->flapAngle = c.start;
        flight->flapRate = c.rate;
        // The first step lets the flap rate settle to the fixed speed. The difference over the
        // second step is then that speed times 0.001 s, for example -1.12 degrees.
        Step(0.001f);
        const float turned = flight->flapAngle;
        Step(0.001f);
        EXPECT_NEAR(flight->flapAngle - turned, c.perSecond * 0.001f, 1e-3f);
        // Each wing's cull direction follows the flap angle's sign, opposite between the two
        // wings, so mirrored geometry still faces the right way.
        EXPECT_EQ(wingA->cullCounterClockwise, flight->flapAngle > 0.0f);
        EXPECT_EQ(wingB->cullCounterClockwise, flight->flapAngle < 0.0f);
    }
}

TEST_F(MeshObjectTest, ClockHandsFollowTheLocalTime)
{
    struct Case {
        crt::LocalTimeOfDay time;
        bool readable;
        float hour;
        float minute;
    };
    // The hour hand turns 30 degrees per hour and 0.5 per minute: 23:45 gives 11 x 30 + 22.5 =
    // 352.5. The minute hand turns 6 per minute and 0.1 per second: 12:30:30 gives 183. An
    // unreadable time shows 12:00.
    const Case cases[] = {
        {{12, 30, 30}, true, 15.0f, 183.0f},
        {{15, 0, 0}, true, 90.0f, 0.0f},
        {{23, 45, 0}, true, 352.5f, 270.0f},
        {{9, 9, 9}, false, 0.0f, 0.0f}, // unreadable: 12:00
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time.hours);
        const FixedClockTime fixed(c.time, c.readable);
        // The scope installs the fixed time as the clock source only while it lives, so each case
        // reads its own time.
        const ClockTimeSourceScope scope(fixed);
        for (const auto& [hourHand, angle] : {std::pair{true, c.hour}, std::pair{false, c.minute}}) {
            AC_ClockArrow arrow(hourHand);
            TransformNode hand;
            hand.local = Translation(0.0f, 0.0f, 10.0f);
            arrow.Apply(hand);
            ExpectMatrixNear(hand.world, hand.local * TurnY(angle));
        }
    }
}

TEST_F(MeshObjectTest, ClockFacePlacesItsEdgesAroundTheCentreAtHalfTheSize)
{
    DS_ClockConstructor clock;
    clock.clockRectangle.centreX.StoreValue(401);
    clock.clockRectangle.centreY.StoreValue(300);
    clock.size.StoreValue(401);
    AC_Static face(clock);
    const MediaRectangle& r = clock.clockRectangle;
    // Integer half of 401: 200.
    EXPECT_EQ(r.left.value, 201);
    EXPECT_EQ(r.right.value, 601);
    EXPECT_EQ(r.top.value, 100);
    EXPECT_EQ(r.bottom.value, 500);

    clock.clockRectangle.centreX.StoreValue(100);
    // Changing the centre takes effect only once the observers are notified; the edges then become
    // 100 ± 200.
    clock.clockRectangle.NotifyObservers(nullptr);
    EXPECT_EQ(r.left.value, -100);
    EXPECT_EQ(r.right.value, 300);
    // SetValue notifies by itself: size 10 has half 5, giving left 95 and bottom 305.
    clock.size.SetValue(10, nullptr);
    EXPECT_EQ(r.left.value, 95);
    EXPECT_EQ(r.bottom.value, 305);

    TransformNode root;
    root.local = TurnX(90.0f);
    face.Apply(root);
    // The face scales by the size, applies the root's own turn and then moves to the centre (100,
    // 300).
    ExpectMatrixNear(root.world, Scaling(10.0f) * root.local * Translation(100.0f, 300.0f, 0.0f));
}

} // namespace
} // namespace mesh_object_test

// Tree particles and their transforms: each transform's effect on the
// particle fields it touches, the particle step around the chain, and the
// stored forms of the force and spin blocks.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "objectmodel/ParamRecords.h"
#include "particles/engine/core/Oscillations.h"
#include "particles/engine/core/ParticleTransforms.h"
#include "particles/engine/core/TreeParticle.h"
#include "platform/crt/Random.h"
#include "platform/math/MathFunctions.h"
#include "tests/support/ArchiveFixtures.h"
#include "tests/support/DocumentWriter.h"
#include "tests/support/RecordingArchive.h"

namespace {

// NaN life fraction for the empty colour list row, where the expected output is white whatever
// this value is.
constexpr float kParticleTransformsNaN = std::numeric_limits<float>::quiet_NaN();

// A swarm box the wandering transform reads.
struct FixedSwarm final : SwarmMotionSource {
    SwarmMotion motion;
    // Returns the stored motion as it is at each call, so a test can change it between Apply
    // calls.
    SwarmMotion Motion() const override { return motion; }
};

// Hands the perspective flow transform fixed inputs; FlowInputs returns the stored struct at each
// call, so a test editing it through a reference between Apply calls expects the transform to see
// the change.
struct FixedStream final : PerspectiveFlowSource {
    PerspectiveFlowInputs inputs;
    PerspectiveFlowInputs FlowInputs() const override { return inputs; }
};

// Parameter blocks the table rows point into; each row sets what it reads.
struct Blocks {
    OscillationParams oscillation;
    VibrationParams vibration;
    KXI_JitterParam jitter;
    PercentParamGroup envelope;
    StandardForceParams forces;
    SpinParams spin;
    ColorSequenceParams colors;
    FixedSwarm swarm;
    FixedStream stream;
};

// One table row: prepare, when set, configures blocks and particle; make builds the transform from
// the blocks; each entry of steps is one Apply; only the last Apply's return is compared; check,
// when set, inspects the particle afterwards.
struct TransformCase {
    std::string name;
    std::function<void(Blocks&, TreeParticle&)> prepare;
    std::function<KXI_PtclTransform*(Blocks&)> make;
    std::vector<float> steps; // dt of each Apply, in order
    bool result;              // of the last Apply
    std::function<void(const Blocks&, const TreeParticle&)> check;
};

// Fills slots 1, 2, 4, 5 and 6 of the percent group under the names used here; slots 0 and 3 keep
// their defaults. Values are percents, so full = 80 yields a multiplier of 0.8.
void SetEnvelope(PercentParamGroup& envelope, std::uint32_t riseEnd, std::uint32_t fallStart, std::uint32_t startLevel,
                 std::uint32_t endLevel, std::uint32_t full)
{
    envelope.percents[1].QuietSet(riseEnd);
    envelope.percents[2].QuietSet(fallStart);
    envelope.percents[4].QuietSet(startLevel);
    envelope.percents[5].QuietSet(endLevel);
    envelope.percents[6].QuietSet(full);
}

// Sets mode, random-pick flag and colour list; the list is moved in. COLORREF keeps red in the low
// byte, green in the middle and blue in the third byte.
void SetColors(ColorSequenceParams& colors, std::int32_t mode, std::vector<COLORREF> list, std::int32_t randomPick = 0)
{
    colors.colorMode.value = mode;
    colors.randomPick.value = randomPick;
    colors.colors.value = std::move(list);
}

void ExpectColor(const TreeParticle& p, float r, float g, float b)
{
    // The colour vector holds red, green and blue in x, y and z on a 0 to 255 scale, compared with
    // float tolerance.
    EXPECT_FLOAT_EQ(p.vectors[TreeParticle::kColor].x, r);
    EXPECT_FLOAT_EQ(p.vectors[TreeParticle::kColor].y, g);
    EXPECT_FLOAT_EQ(p.vectors[TreeParticle::kColor].z, b);
}

math::Matrix TransformRotationZ(float angle)
{
    // Angle in radians; the tests turn degrees into radians with 0.017453292, which is pi / 180.
    math::Matrix m;
    math::MatrixRotationZ(&m, angle);
    return m;
}

void ExpectMatrixNear(const math::Matrix& a, const math::Matrix& b)
{
    // Compares all 16 elements with an absolute tolerance of 1e-5 and names the failing row and
    // column.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a(r, c), b(r, c), 1e-5f) << "at " << r << "," << c;
}

const std::vector<TransformCase>& TransformCases()
{
    // Built once on first call; no lambda captures anything, so each test run gets fresh Blocks
    // and a fresh particle from the test body. The first two rows bound PtclTr_MaxAge(2): four
    // steps of 0.5 reach a life fraction of exactly 1 and still return true, while a fifth returns
    // false.
    static const std::vector<TransformCase> cases = {
        {"MaxAgeLivesThroughExactlyOne", nullptr, [](Blocks&) { return new PtclTr_MaxAge(2.0f); },
         {0.5f, 0.5f, 0.5f, 0.5f}, true,
         [](const Blocks&, const TreeParticle& p) { EXPECT_FLOAT_EQ(p.values[TreeParticle::kLifeFraction], 1.0f); }},
        {"MaxAgeDiesOnTheNextStep", nullptr, [](Blocks&) { return new PtclTr_MaxAge(2.0f); },
         {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, false, nullptr},
        {"OscilatorKindNoneLeavesItsMultiplier",
         [](Blocks& b, TreeParticle& p) {
             b.oscillation.kind.value = OscillationParams::kNone;
             // A non-default value, so an overwrite with either 1 or 0 would show.
             p.multipliers[TreeParticle::kSize] = 0.7f;
         },
         [](Blocks& b) { return new PtclTr_Oscilator(1.0f, TreeParticle::kSize, b.oscillation); }, {0.1f, 0.3f}, true,
         [](const Blocks&, const TreeParticle& p) { EXPECT_FLOAT_EQ(p.multipliers[TreeParticle::kSize], 0.7f); }},
        {"OscilatorHarmonicWithAmplitudeZeroLeavesItsMultiplier",
         [](Blocks& b, TreeParticle& p) {
             b.oscillation.kind.value = OscillationParams::kHarmonic;
             b.oscillation.amplitude.QuietSet(0);
             p.multipliers[TreeParticle::kOpacity] = 0.7f;
         },
         [](Blocks& b) { return new PtclTr_Oscilator(1.0f, TreeParticle::kOpacity, b.oscillation); }, {0.1f, 0.3f},
         true,
         [](const Blocks&, const TreeParticle& p) { EXPECT_FLOAT_EQ(p.multipliers[TreeParticle::kOpacity], 0.7f); }},
        {"OscilatorHarmonicStaysBetweenOneMinusTwiceTheAmplitudeAndOne",
         [](Blocks& b, TreeParticle&) {
             b.oscillation.kind.value = OscillationParams::kHarmonic;
             b.oscillation.amplitude.QuietSet(60); // 0.3
         },
         [](Blocks& b) { return new PtclTr_Oscilator(1.0f, TreeParticle::kSize, b.oscillation); }, {0.37f}, true,
         [](const Blocks&, const TreeParticle& p) {
             // Amplitude 0.3 bounds the multiplier to [1 − 2 × 0.3, 1] = [0.4, 1]; the 1e-5 slack
             // absorbs float rounding at either edge.
             EXPECT_GE(p.multipliers[TreeParticle::kSize], 0.4f - 1e-5f);
             EXPECT_LE(p.multipliers[TreeParticle::kSize], 1.0f + 1e-5f);
         }},
        {"VibratorKindNoneZeroesWhateverTheAmplitude",
         [](Blocks& b, TreeParticle& p) {
             b.vibration.kind.value = OscillationParams::kNone;
             b.vibration.amplitude.QuietSet(80);
             // Starts at 5 so the row shows the kind-none vibrator writes exactly 0 rather than
             // keeping or scaling the value.
             p.multipliers[TreeParticle::kAlongDirection] = 5.0f;
         },
         [](Blocks& b) { return new PtclTr_Vibrator(0.0f, TreeParticle::kAlongDirection, b.vibration); }, {0.2f}, true,
         [](const Blocks&, const TreeParticle& p) {
             EXPECT_EQ(p.multipliers[TreeParticle::kAlongDirection], 0.0f);
         }},
        {"JitterUpdaterWithoutJitterGivesTheValue",
         [](Blocks& b, TreeParticle&) {
             b.jitter.QuietSet(40);
             b.jitter.jitter.QuietSet(0); // J = 1
         },
         [](Blocks& b) { return new PtclTr_JitterUpdater(TreeParticle::kSize, b.jitter, 0.25f); }, {0.1f}, true,
         [](const Blocks&, const TreeParticle& p) { EXPECT_FLOAT_EQ(p.values[TreeParticle::kSize], 40.0f); }},
        {"JitterUpdaterWithFullJitterGivesTheValueTimesTheDraw",
         [](Blocks& b, TreeParticle&) {
             b.jitter.QuietSet(40);
             // With J = 0 the 0.25 draw passed to the constructor applies in full: 40 × 0.25 = 10;
             // in the row above J = 1, so the draw has no effect and 40 comes through.
             b.jitter.jitter.QuietSet(100); // J = 0
         },
         [](Blocks& b) { return new PtclTr_JitterUpdater(TreeParticle::kSize, b.jitter, 0.25f); }, {0.1f}, true,
         [](const Blocks&, const TreeParticle& p) { EXPECT_FLOAT_EQ(p.values[TreeParticle::kSize], 10.0f); }},
        {"AgeTransformWithoutRiseOrFallGivesFull",
         [](Blocks& b, TreeParticle& p) {
             // Rise ends at 0 and fall starts at 100, so the full level of 80% holds over the
             // whole life, even at life fraction 1.
             SetEnvelope(b.envelope, 0, 100, 0, 0, 80);
             p.values[TreeParticle::kLifeFraction] = 1.0f;
         },
         [](Blocks& b) { return new PtclTr_AgeTransform(TreeParticle::kOpacity, b.envelope); }, {0.1f}, true,
         [](const Blocks&, const TreeParticle& p) { EXPECT_FLOAT_EQ(p.multipliers[TreeParticle::kOpacity], 0.8f); }},
        {"AgeTransformRisesFromTheStartLevel",
         [](Blocks& b, TreeParticle& p) {
             // Rise from 50% to the full 100% over the first 40% of life: at 0.2 the particle is
             // halfway up, 0.5 + 0.5 × 0.5 = 0.75.
             SetEnvelope(b.envelope, 40, 60, 50, 0, 100);
             p.values[TreeParticle::kLifeFraction] = 0.2f; // halfway up: 0.75
         },
         [](Blocks& b) { return new PtclTr_AgeTransform(TreeParticle::kOpacity, b.envelope); }, {0.1f}, true,
         [](const Blocks&, const TreeParticle& p) { EXPECT_FLOAT_EQ(p.multipliers[TreeParticle::kOpacity], 0.75f); }},
        {"AgeTransformPastTheEndWithFallAtTheEndStaysFinite",
         [](Blocks& b, TreeParticle& p) {
             SetEnvelope(b.envelope, 0, 100, 0, 20, 100);
             // Past the end of life, with the fall starting at 100%, a fall of zero length; the
             // row expects the full level 1, neither the 20% end level nor a non-finite value.
             p.values[TreeParticle::kLifeFraction] = 1.25f;
         },
         [](Blocks& b) { return new PtclTr_AgeTransform(TreeParticle::kOpacity, b.envelope); }, {0.1f}, true,
         [](const Blocks&, const TreeParticle& p) { EXPECT_FLOAT_EQ(p.multipliers[TreeParticle::kOpacity], 1.0f); }},
        {"StandardForcesModeZeroAddsOnlyTheDrag",
         [](Blocks& b, TreeParticle& p) {
             b.forces.gravityMode.value = 0;
             b.forces.gravity.QuietSet(10);
             b.forces.airResistance.QuietSet(50); // k = -0.5
             // Drag alone: −0.5 × (4, −2, 0) = (−2, 1, 0); the gravity of 10 is set but mode 0
             // leaves it out.
             p.Velocity() = {4.0f, -2.0f, 0.0f};
         },
         [](Blocks& b) { return new PtclTr_StandardForces(b.forces); }, {0.1f}, true,
         [](const Blocks&, const TreeParticle& p) {
             EXPECT_EQ(p.vectors[TreeParticle::kForce], (math::Vec3{-2.0f, 1.0f, 0.0f}));
         }},
        {"StandardForcesModeOnePullsTowardPlusY",
         [](Blocks& b, TreeParticle&) {
             b.forces.gravityMode.value = 1;
             // Gravity 10 becomes a force of 50 on y, the same factor of 5 as in the stored-form
             // test, where 30 reads back as 150.
             b.forces.gravity.QuietSet(10);
         },
         [](Blocks& b) { return new PtclTr_StandardForces(b.forces); }, {0.1f}, true,
         [](const Blocks&, const TreeParticle& p) {
             EXPECT_EQ(p.vectors[TreeParticle::kForce], (math::Vec3{0.0f, 50.0f, 0.0f}));
         }},
        {"StandardForcesModeThreeActsAsModeTwo",
         [](Blocks& b, TreeParticle& p) {
             b.forces.gravityMode.value = 3;
             b.forces.gravity.QuietSet(10);
             b.forces.airResistance.QuietSet(50);
             // Expected: gravity −50 on y plus drag −0.5 × 4 = −2, giving −52.
             p.Velocity() = {0.0f, 4.0f, 0.0f};
         },
         [](Blocks& b) { return new PtclTr_StandardForces(b.forces); }, {0.1f}, true,
         [](const Blocks&, const TreeParticle& p) {
             EXPECT_EQ(p.vectors[TreeParticle::kForce], (math::Vec3{0.0f, -52.0f, 0.0f}));
         }},
        {"KinematicUsesTheVelocityBeforeItsUpdate",
         [](Blocks&, TreeParticle& p) {
             p.Velocity() = {10.0f, 0.0f, 0.0f};
             // With dt 0.5 the velocity becomes (10, 0) + (0, 4) × 0.5 = (10, 2); position is 10 ×
             // 0.5 = 5 on x and 4 × 0.5² / 2 = 0.5 on y. Moving with the updated velocity would
             // give y = 1.
             p.Force() = {0.0f, 4.0f, 0.0f};
         },
         [](Blocks&) { return new PtclTr_Kinematic; }, {0.5f}, true,
         [](const Blocks&, const TreeParticle& p) {
             EXPECT_EQ(p.vectors[TreeParticle::kPosition], (math::Vec3{5.0f, 0.5f, 0.0f}));
             EXPECT_EQ(p.vectors[TreeParticle::kVelocity], (math::Vec3{10.0f, 2.0f, 0.0f}));
         }},
        {"SpinModeFixedKeepsTheStartAngle",
         [](Blocks& b, TreeParticle&) {
             b.spin.rotationMode.value = SpinParams::kFixed;
             b.spin.startAngle.QuietSet(30);
             // Start-angle jitter is a spread in degrees, as in the stored-form test where 15
             // reads back as 15.
             b.spin.startAngle.jitter.QuietSet(10);
         },
         // Angle draw 0.5: 30 + 10 x 0.5 = 35 degrees, turned clockwise.
         [](Blocks& b) { return new PtclTr_StandardSpin(b.spin, 0.5f, 0.5f, 1); }, {0.5f, 0.5f, 0.5f}, true,
         [](const Blocks&, const TreeParticle& p) { ExpectMatrixNear(p.orientation, TransformRotationZ(-35.0f * 0.017453292f)); }},
        {"SpinModeSpinningGrowsByTheJitteredSpeed",
         [](Blocks& b, TreeParticle&) {
             b.spin.rotationMode.value = SpinParams::kSpinning;
             b.spin.directionMode.value = 0;
             // A scale of 0.05 per unit makes the stored 40 read as 2 rad/s; a new block reads 50
             // as 50.
             b.spin.spinSpeed.Rescale(0.05f, 0.0f);
             b.spin.spinSpeed.QuietSet(40);     // 2 rad/s
             b.spin.spinSpeed.jitter.QuietSet(50); // J = 0.5
         },
         // r = 0.5: (0.5 x 0.5 + 0.5) x 2 = 1.5 rad/s; three steps of 0.5 s.
         [](Blocks& b) { return new PtclTr_StandardSpin(b.spin, 0.0f, 0.5f, -1); }, {0.5f, 0.5f, 0.5f}, true,
         [](const Blocks&, const TreeParticle& p) { ExpectMatrixNear(p.orientation, TransformRotationZ(2.25f)); }},
        {"SpinModeAlignedFollowsTheDirection",
         [](Blocks& b, TreeParticle& p) {
             b.spin.rotationMode.value = SpinParams::kAligned;
             p.Direction() = {0.0f, 1.0f, 0.0f};
         },
         [](Blocks& b) { return new PtclTr_StandardSpin(b.spin, 0.0f, 0.0f, 1); }, {0.1f}, true,
         [](const Blocks&, const TreeParticle& p) {
             // (1, 0, 0) is turned onto the direction.
             const math::Vec3 x{1.0f, 0.0f, 0.0f};
             // Vec3TransformNormal applies only the rotation part of the matrix, so the result is
             // the turned axis.
             math::Vec3 turned;
             math::Vec3TransformNormal(&turned, x, p.orientation);
             EXPECT_NEAR(turned.x, 0.0f, 1e-5f);
             EXPECT_NEAR(turned.y, 1.0f, 1e-5f);
         }},
        {"PerspectiveFlowWithoutPerspective",
         [](Blocks& b, TreeParticle& p) {
             b.stream.inputs.perspective = false;
             b.stream.inputs.speed = 100.0f;
             b.stream.inputs.speedJitter = 0.5f;
             // Speed 100 with jitter 0.5 and draw 0.5 is expected to give 75, consistent with 100
             // × (0.5 + 0.5 × 0.5); 75 × (0.6, 0.8) = (45, 60), and size stays 1 without
             // perspective.
             p.Direction() = {0.6f, 0.8f, 0.0f};
         },
         [](Blocks& b) { return new PtclTr_PerspectiveFlow(b.stream, 0.5f); }, {0.1f}, true,
         [](const Blocks&, const TreeParticle& p) {
             EXPECT_FLOAT_EQ(p.vectors[TreeParticle::kVelocity].x, 45.0f);
             EXPECT_FLOAT_EQ(p.vectors[TreeParticle::kVelocity].y, 60.0f);
             EXPECT_FLOAT_EQ(p.multipliers[TreeParticle::kSize], 1.0f);
         }},
        {"PerspectiveFlowWithCoincidentPointsHasNoPerspective",
         [](Blocks& b, TreeParticle& p) {
             b.stream.inputs.perspective = true;
             // Start and end coincide, so the stream has no length to set the particle against;
             // the row expects plain flow, speed 10 left unspread by jitter 1 along the particle's
             // direction, with size 1.
             b.stream.inputs.start = b.stream.inputs.end = {10.0f, 10.0f, 0.0f};
             b.stream.inputs.startDirection = {1.0f, 0.0f, 0.0f};
             b.stream.inputs.endDirection = {0.0f, 1.0f, 0.0f};
             b.stream.inputs.speed = 10.0f;
             b.stream.inputs.speedJitter = 1.0f;
             p.Position() = {50.0f, 70.0f, 0.0f};
             p.Direction() = {1.0f, 0.0f, 0.0f};
         },
         [](Blocks& b) { return new PtclTr_PerspectiveFlow(b.stream, 0.3f); }, {0.1f}, true,
         [](const Blocks&, const TreeParticle& p) {
             EXPECT_EQ(p.vectors[TreeParticle::kVelocity], (math::Vec3{10.0f, 0.0f, 0.0f}));
             EXPECT_FLOAT_EQ(p.multipliers[TreeParticle::kSize], 1.0f);
         }},
        {"ColorModeTwoAtTheEndOfLifeTakesTheLastColour",
         [](Blocks& b, TreeParticle& p) {
             SetColors(b.colors, 2, {0x0000FF, 0x00FF00, 0xFF0000});
             // Life fraction 1 over three colours reaches index 3, past the last; the expected
             // result is the last colour, 0xFF0000, which is blue in COLORREF order.
             p.values[TreeParticle::kLifeFraction] = 1.0f;
         },
         [](Blocks& b) { return new PtclTr_Color(b.colors, 0.0f); }, {0.1f}, true,
         [](const Blocks&, const TreeParticle& p) { ExpectColor(p, 0.0f, 0.0f, 255.0f); }},
        {"ColorModeTwoPicksByTruncation",
         [](Blocks& b, TreeParticle& p) {
             // Index 1 of this list is 0x00FF00, green.
             SetColors(b.colors, 2, {0x0000FF, 0x00FF00, 0xFF0000});
             p.values[TreeParticle::kLifeFraction] = 0.5f; // 1.5 -> 1
         },
         [](Blocks& b) { return new PtclTr_Color(b.colors, 0.0f); }, {0.1f}, true,
         [](const Blocks&, const TreeParticle& p) { ExpectColor(p, 0.0f, 255.0f, 0.0f); }},
        {"ColorModeTwoRandomPickOfExactlyOne",
         [](Blocks& b, TreeParticle&) { SetColors(b.colors, 2, {0x0000FF, 0x00FF00}, 1); },
         [](Blocks& b) { return new PtclTr_Color(b.colors, 1.0f); }, {0.1f}, true,
         [](const Blocks&, const TreeParticle& p) { ExpectColor(p, 0.0f, 255.0f, 0.0f); }},
        {"ColorModeOneBlendsTheFirstTwo",
         [](Blocks& b, TreeParticle& p) {
             SetColors(b.colors, 1, {0x000000C8, 0x00643200});
             // Mode 1 blends the first two colours by life fraction: 0x0000C8 is red 200, 0x643200
             // is green 50 and blue 100, so at 0.25 the result is 200 × 0.75 = 150, 50 × 0.25 =
             // 12.5 and 100 × 0.25 = 25.
             p.values[TreeParticle::kLifeFraction] = 0.25f;
         },
         [](Blocks& b) { return new PtclTr_Color(b.colors, 0.0f); }, {0.1f}, true,
         [](const Blocks&, const TreeParticle& p) { ExpectColor(p, 150.0f, 12.5f, 25.0f); }},
        {"ColorModeOneWithOneColourHoldsIt",
         [](Blocks& b, TreeParticle& p) {
             SetColors(b.colors, 1, {0x00102030});
             // A single colour in blend mode is held as is: red 0x30 = 48, green 0x20 = 32, blue
             // 0x10 = 16.
             p.values[TreeParticle::kLifeFraction] = 0.5f;
         },
         [](Blocks& b) { return new PtclTr_Color(b.colors, 0.0f); }, {0.1f}, true,
         [](const Blocks&, const TreeParticle& p) { ExpectColor(p, 48.0f, 32.0f, 16.0f); }},
        {"ColorWithAnEmptyListIsWhite",
         [](Blocks& b, TreeParticle& p) {
             SetColors(b.colors, 2, {});
             // With no colours, even a NaN life fraction is expected to give white.
             p.values[TreeParticle::kLifeFraction] = kParticleTransformsNaN;
         },
         [](Blocks& b) { return new PtclTr_Color(b.colors, 0.0f); }, {0.1f}, true,
         [](const Blocks&, const TreeParticle& p) { ExpectColor(p, 255.0f, 255.0f, 255.0f); }},
    };
    return cases;
}

// Parameterised over TransformCases; each row becomes its own test named by TransformCase::name.
class TransformTable : public testing::TestWithParam<TransformCase> {};

TEST_P(TransformTable, Apply)
{
    const TransformCase& c = GetParam();
    // Declared before the transform, so it is destroyed after it and outlives any reference the
    // transform keeps into the blocks.
    Blocks blocks;
    TreeParticle particle;
    if (c.prepare)
        c.prepare(blocks, particle);
    // make returns a raw new; unique_ptr takes ownership and deletes it when the test ends.
    std::unique_ptr<KXI_PtclTransform> transform(c.make(blocks));
    // Starts true so a row with no steps compares against true.
    bool result = true;
    for (float dt : c.steps)
        result = transform->Apply(dt, particle);
    EXPECT_EQ(result, c.result);
    if (c.check)
        c.check(blocks, particle);
}

// The name generator needs each row's name to be unique and made of letters, digits and
// underscores, as gtest rejects any other.
INSTANTIATE_TEST_SUITE_P(Transforms, TransformTable, testing::ValuesIn(TransformCases()),
                         [](const testing::TestParamInfo<TransformCase>& info) { return info.param.name; });

TEST(TreeParticleTest, StepResetsAgesAndStopsAtTheFirstEnd)
{
    TreeParticle p;
    // Non-default multipliers, orientation and force show what Step resets before the chain runs.
    p.multipliers = {5, 5, 5, 5, 5, 5};
    p.orientation(0, 1) = 3.0f;
    p.Force() = {1.0f, 1.0f, 1.0f};
    p.AddTransform(PtclTransformHandle(new PtclTr_MaxAge(0.5f)));
    p.AddTransform(PtclTransformHandle(new PtclTr_PrmMultiplicator(TreeParticle::kSize, 3.0f)));

    EXPECT_TRUE(p.Step(0.25f));
    // Every multiplier but kSize is back at its reset value, and kSize holds the 3 from
    // PtclTr_PrmMultiplicator.
    EXPECT_EQ(p.multipliers, (std::array<float, 6>{1, 3, 1, 0, 0, 1}));
    EXPECT_EQ(p.orientation, math::Matrix{});
    EXPECT_EQ(p.Force(), math::Vec3{});
    // Step advances kAge by dt.
    EXPECT_FLOAT_EQ(p.values[TreeParticle::kAge], 0.25f);

    // Age 0.5 equals the max age and still lives; the third step reaches 0.75.
    EXPECT_TRUE(p.Step(0.25f));
    // The chain stops at the transform that ends the particle.
    EXPECT_FALSE(p.Step(0.25f));
    EXPECT_TRUE(p.IsDead());
    // Multipliers were reset at the start of the step, and the multiplicator after MaxAge never
    // ran, so kSize is 1.
    EXPECT_EQ(p.multipliers[TreeParticle::kSize], 1.0f);
}

TEST(TreeParticleTest, ChildOfADeadParentDiesWithoutRunningItsTransforms)
{
    // MakeSafePtr gives the handle that the child constructor takes as its parent.
    TreeParticleHandle parent = MakeSafePtr<TreeParticle>();
    TreeParticle child(parent);
    child.AddTransform(PtclTransformHandle(new PtclTr_PrmMultiplicator(TreeParticle::kSize, 3.0f)));
    EXPECT_TRUE(child.Step(0.1f));
    EXPECT_EQ(child.multipliers[TreeParticle::kSize], 3.0f);

    // Setting the dead flag on the parent alone is enough for the child's next Step to fail.
    parent->flags |= TreeParticle::kDeadFlag;
    EXPECT_FALSE(child.Step(0.1f));
    EXPECT_TRUE(child.IsDead());
    // The reset still happened, but the child's multiplicator did not run.
    EXPECT_EQ(child.multipliers[TreeParticle::kSize], 1.0f);
}

TEST(TreeParticleTest, WorldPositionAndScaledParamDownAThreeLevelChain)
{
    TreeParticleHandle root = MakeSafePtr<TreeParticle>();
    root->Position() = {100.0f, 200.0f, 0.0f};
    root->values[TreeParticle::kSize] = 2.0f;
    root->multipliers[TreeParticle::kSize] = 0.5f;
    root->multipliers[TreeParticle::kAlongDirection] = 10.0f; // direction (0, 1): +10 y

    TreeParticleHandle middle = MakeSafePtr<TreeParticle>(root);
    middle->Position() = {5.0f, 0.0f, 1.0f};
    middle->values[TreeParticle::kSize] = 3.0f;
    middle->values[TreeParticle::kOpacity] = 0.5f;

    TreeParticle leaf(middle);
    leaf.Position() = {1.0f, 1.0f, 0.0f};
    leaf.Direction() = {1.0f, 0.0f, 0.0f};
    leaf.multipliers[TreeParticle::kAcrossDirection] = 4.0f; // perpendicular (0, 1): +4 y
    leaf.values[TreeParticle::kSize] = 4.0f;
    leaf.multipliers[TreeParticle::kOpacity] = 0.5f;

    // x: 100 + 5 + 1 = 106; y: 200 + 10 from the root's along-direction + 1 + 4 from the leaf's
    // across-direction = 215; z: 1 from the middle.
    EXPECT_EQ(leaf.WorldPosition(), (math::Vec3{106.0f, 215.0f, 1.0f}));
    // Size multiplies value by multiplier at each level: leaf 4, middle 3, root 2 × 0.5 = 1, so
    // 12.
    EXPECT_FLOAT_EQ(leaf.ScaledParam(TreeParticle::kSize), 4.0f * 3.0f * 1.0f);
    // The product is expected to come from the leaf's 0.5 multiplier and the middle's 0.5 value.
    EXPECT_FLOAT_EQ(leaf.ScaledParam(TreeParticle::kOpacity), 0.5f * 0.5f);
}

TEST(ParticleTransformTest, InheritedAgeAndDirectionComeFromTheParent)
{
    TreeParticleHandle parent = MakeSafePtr<TreeParticle>();
    parent->values[TreeParticle::kLifeFraction] = 0.4f;
    parent->Direction() = {0.6f, 0.8f, 0.0f};
    TreeParticle child(parent);
    // Transforms run in the order added; both copy from the parent during the child's Step.
    child.AddTransform(PtclTransformHandle(new PtclTr_InheritAge));
    child.AddTransform(PtclTransformHandle(new PtclTr_InheritVectorPrm(TreeParticle::kDirection)));
    ASSERT_TRUE(child.Step(0.1f));
    EXPECT_FLOAT_EQ(child.values[TreeParticle::kLifeFraction], 0.4f);
    EXPECT_EQ(child.Direction(), (math::Vec3{0.6f, 0.8f, 0.0f}));
}

TEST(ParticleTransformTest, SpinFollowsTheParentsOrientation)
{
    SpinParams spin;
    spin.startAngle.QuietSet(90); // a quarter turn clockwise
    TreeParticleHandle parent = MakeSafePtr<TreeParticle>();
    parent->orientation = TransformRotationZ(0.5f);
    TreeParticle child(parent);
    PtclTr_StandardSpin transform(spin, 0.0f, 0.0f, 1);
    ASSERT_TRUE(transform.Apply(0.1f, child));
    // The child's own −90° turn is composed before the parent's 0.5 rad rotation.
    ExpectMatrixNear(child.orientation, TransformRotationZ(-90.0f * 0.017453292f) * TransformRotationZ(0.5f));
}

TEST(ParticleTransformTest, BrownianStartingOutsideItsBoxIsSteeredHome)
{
    // A fixed seed keeps the Brownian draws the same on each run.
    crt::srand(7);
    FixedSwarm swarm;
    swarm.motion = {math::Vec3{0.0f, 0.0f, 0.0f}, 100.0f, 100.0f, 1.0f, 0.5f, 1.0f};
    PtclTr_Brownian brownian(swarm);
    TreeParticle p;
    p.Position() = {300.0f, 0.0f, 0.0f};
    // Own velocity before the first Apply, used both for the expected steering and for the
    // particle's velocity.
    const math::Vec3 before = brownian.OwnVelocity();
    ASSERT_TRUE(brownian.Apply(0.1f, p));
    // At 300 on x the particle lies outside its box, so the transform reports it is not inside.
    EXPECT_FALSE(brownian.Inside());
    // Accelerating toward (-100, 0, 0) in 0.5 s.
    EXPECT_NEAR(brownian.Acceleration().x, (-100.0f - before.x) / 0.5f, 1e-3f);
    EXPECT_NEAR(brownian.Acceleration().y, (0.0f - before.y) / 0.5f, 1e-3f);
    // The particle's velocity is the own velocity before the step's update.
    EXPECT_EQ(p.Velocity(), before);

    // Heading home, still outside: no new steering while it accelerates.
    const math::Vec3 steering = brownian.Acceleration();
    ASSERT_TRUE(brownian.Apply(0.1f, p));
    // A second Apply while still outside keeps the steering acceleration unchanged instead of
    // picking a new one.
    EXPECT_EQ(brownian.Acceleration(), steering);
}

TEST(ParticleTransformTest, BrownianWithoutAccelerationTimeTakesItsVelocityAtOnce)
{
    // Zero acceleration time: over five steps of 0.2 the position must stay finite.
    crt::srand(3);
    FixedSwarm swarm;
    swarm.motion = {math::Vec3{}, 10.0f, 10.0f, 0.0f, 0.0f, 1.0f};
    PtclTr_Brownian brownian(swarm);
    TreeParticle p;
    p.Position() = {0.0f, 50.0f, 0.0f};
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(brownian.Apply(0.2f, p));
    EXPECT_TRUE(std::isfinite(p.Position().x) && std::isfinite(p.Position().y));
    EXPECT_NEAR(brownian.OwnVelocity().y, -100.0f, 1e-3f);
}

TEST(ParticleTransformTest, PerspectiveFlowScalesByItsFactor)
{
    // A horizontal stream from (0, 0) to (100, 0); the particle 50 px below
    // it. T1 = cot(45 deg) = 1, T2 = cot(135 deg) = -1: a = 1 - 50 / 100 x 2.
    FixedStream stream;
    // A reference into stream.inputs: later edits, including the direction change at the end, are
    // expected to reach the transform on its next Apply.
    PerspectiveFlowInputs& in = stream.inputs;
    in.perspective = true;
    in.start = {0.0f, 0.0f, 0.0f};
    in.end = {100.0f, 0.0f, 0.0f};
    const float h = std::sqrt(0.5f);
    in.startDirection = {h, h, 0.0f};
    in.endDirection = {-h, h, 0.0f};
    in.speed = 10.0f;
    in.speedJitter = 1.0f;
    TreeParticle p;
    p.Position() = {30.0f, 50.0f, 0.0f};
    p.Direction() = {1.0f, 0.0f, 0.0f};
    PtclTr_PerspectiveFlow flow(stream, 0.0f);
    ASSERT_TRUE(flow.Apply(0.1f, p));
    // 50 px below the line gives a = 1 − 50 / 100 × 2 = 0, so size shrinks to zero.
    EXPECT_NEAR(p.multipliers[TreeParticle::kSize], 0.0f, 1e-5f);

    // At 25 px, a = 1 − 25 / 100 × 2 = 0.5, and the speed of 10 scales with it to 5 on x.
    p.Position() = {30.0f, 25.0f, 0.0f};
    // Multipliers are reset by hand because Apply is called outside Step.
    p.ResetMultipliers();
    ASSERT_TRUE(flow.Apply(0.1f, p));
    EXPECT_NEAR(p.multipliers[TreeParticle::kSize], 0.5f, 1e-5f);
    EXPECT_NEAR(p.Velocity().x, 5.0f, 1e-4f);

    // A direction with a zero denominator: no perspective.
    in.startDirection = {0.0f, 0.0f, 1.0f};
    // The start direction (0, 0, 1) set above has zero y, the zero denominator the comment above
    // names, so the expected size is 1.
    p.ResetMultipliers();
    ASSERT_TRUE(flow.Apply(0.1f, p));
    EXPECT_FLOAT_EQ(p.multipliers[TreeParticle::kSize], 1.0f);
}

TEST(TransformBlocksTest, StoredFormsRoundTrip)
{
    DocumentWriter w;
    w.Int(1).Int(2).Dword(30).Dword(40);                       // forces
    w.Int(1).Int(1).Dword(60).Dword(25).Int(2).Dword(45).Dword(15); // spin
    // Both blocks are read in turn from one archive; Remaining 0 shows the two reads together take
    // exactly the bytes written.
    MemoryArchive archive(w.Bytes());
    StandardForceParams forces;
    SpinParams spin;
    ReadStandardForceParams(archive.Reader(), forces);
    ReadSpinParams(archive.Reader(), spin);
    EXPECT_EQ(archive.Remaining(), 0u);

    EXPECT_EQ(forces.gravityMode.value, 2);
    // Stored gravity 30 scales by 5 to 150; air resistance 40 reads as −0.4.
    EXPECT_FLOAT_EQ(forces.gravity.Scaled(), 150.0f);
    EXPECT_FLOAT_EQ(forces.airResistance.Scaled(), -0.4f);
    EXPECT_EQ(spin.directionMode.value, 1);
    EXPECT_EQ(spin.spinSpeed.value, 60u);
    // Spin-speed jitter reads inverted: 25 gives 0.75, as 50 gave J = 0.5 and 0 gave J = 1 in the
    // table.
    EXPECT_FLOAT_EQ(spin.spinSpeed.jitter.Scaled(), 0.75f);
    EXPECT_EQ(spin.rotationMode.value, 2);
    EXPECT_FLOAT_EQ(spin.startAngle.Scaled(), 45.0f);
    EXPECT_FLOAT_EQ(spin.startAngle.jitter.Scaled(), 15.0f); // a spread in degrees

    RecordingArchive out;
    WriteStandardForceParams(out.Writer(), forces);
    WriteSpinParams(out.Writer(), spin);
    // Writing the read blocks back must reproduce every byte, including the leading ints that no
    // assertion above checks.
    EXPECT_EQ(out.writer.Bytes(), w.Bytes());
}

TEST(TransformBlocksTest, DefaultsMatchANewBlock)
{
    SpinParams spin;
    // A new block reads spin speed 50 as 50 until Rescale changes the scale; jitter 0 reads as 1,
    // no spread.
    EXPECT_EQ(spin.spinSpeed.value, 50u);
    EXPECT_FLOAT_EQ(spin.spinSpeed.Scaled(), 50.0f);
    EXPECT_FLOAT_EQ(spin.spinSpeed.jitter.Scaled(), 1.0f);
    StandardForceParams forces;
    EXPECT_EQ(forces.gravityMode.value, 0);
    EXPECT_FLOAT_EQ(forces.gravity.Scaled(), 0.0f);
}

} // namespace

// The lightning bolt: its main path, the seeded shape and the shared random
// sequence, branches, the brightness per timeline state, the quads of every
// layer, the largest bolt the caps allow, and degenerate bolts.

#include <gtest/gtest.h>

#include <cmath>

#include "particles/engine/core/PerlinNoise.h"
#include "particles/generators/Lightning.h"
#include "platform/crt/Random.h"
#include "tests/particles/generators/LightGeneratorTestSupport.h"

namespace {

using light_test::ScriptedTimeline;

// Takes positions of the main path only, without branch nodes. Two bolts that differ only in their
// branches compare equal here.
std::vector<math::Vec3> Positions(const BoltPath& path)
{
    std::vector<math::Vec3> out;
    for (const BoltNode& node : path)
        out.push_back(node.position);
    return out;
}

// Counts every node, recursing into each node's branches. A result above path.size() therefore
// shows that the bolt branched.
std::size_t CountNodes(const BoltPath& path)
{
    std::size_t n = path.size();
    for (const BoltNode& node : path)
        n += CountNodes(node.branches);
    return n;
}

class LightningTest : public quad_test::DeviceFixture {
protected:
    // Every test starts from a bolt running from the origin to (30, 90, 0), with core width 4 and
    // glow width 12. The end width of 50 shows up as the 0.5 width of the last node.
    void SetUp() override
    {
        quad_test::DeviceFixture::SetUp();
        bolt.startPoint.StoreValue({0.0f, 0.0f, 0.0f});
        bolt.endPoint.StoreValue({30.0f, 90.0f, 0.0f});
        bolt.coreWidth.StoreValue(4);
        bolt.glowWidth.StoreValue(12);
        bolt.jaggedness.QuietSet(50);
        bolt.endWidth.QuietSet(50);
    }

    DS_LightningGN bolt;
};

TEST_F(LightningTest, TheMainPathIsCutAtItsCorners)
{
    // With no passes the path is just two nodes. The second lies at 0.67 of the way, (20.1, 60.3),
    // not at the end point.
    bolt.passes.StoreValue(0);
    bolt.Regenerate();
    const std::vector<math::Vec3> straight = Positions(bolt.bolt);
    ASSERT_EQ(straight.size(), 2u);
    EXPECT_EQ(straight[0], (math::Vec3{0.0f, 0.0f, 0.0f}));
    EXPECT_NEAR(straight[1].x, 0.67f * 30.0f, 1e-4f);
    EXPECT_NEAR(straight[1].y, 0.67f * 90.0f, 1e-4f);
    // Phase runs from 1 at the first node down to 0 at the last.
    EXPECT_FLOAT_EQ(bolt.bolt.front().phase, 1.0f);
    EXPECT_FLOAT_EQ(bolt.bolt.back().phase, 0.0f);

    bolt.passes.StoreValue(2);
    bolt.Regenerate();
    // Two passes give eight main-path nodes.
    EXPECT_EQ(bolt.bolt.size(), 8u);
    // Widths taper from the start (1) towards the end (end width 0.5).
    EXPECT_FLOAT_EQ(bolt.bolt.back().width, 0.5f);
    EXPECT_GT(bolt.bolt.front().width, bolt.bolt.back().width);
    EXPECT_LE(bolt.bolt.front().width, 1.0f);
}

TEST_F(LightningTest, ASeededBoltRepeatsAndLeavesTheSharedSequenceGoing)
{
    bolt.passes.StoreValue(4);
    bolt.branches.StoreValue(3);
    bolt.subBranches.StoreValue(2);
    bolt.twigs.StoreValue(3);
    bolt.branchLength.QuietSet(50);
    bolt.branchAngle.QuietSet(20);
    bolt.seed.StoreValue(9);
    // Traces the shared sequence. After Regenerate, the next value must equal the first value
    // after srand(r0), where r0 is the first draw from seed 5. So Regenerate leaves the sequence
    // as if it drew r0 and reseeded with it, while the shape itself comes from seed 9.
    crt::srand(5);
    const int r0 = crt::rand();
    crt::srand(unsigned(r0));
    const int expected = crt::rand();
    crt::srand(5);
    bolt.Regenerate();
    EXPECT_EQ(crt::rand(), expected);
    const BoltPath first = bolt.bolt;
    EXPECT_GT(CountNodes(first), first.size()) << "the bolt branches";
    // One extra draw moves the shared sequence on, yet the seeded bolt comes out the same. Its
    // main path does not depend on where that sequence stands.
    crt::rand();
    bolt.Regenerate();
    EXPECT_EQ(Positions(bolt.bolt), Positions(first));

    // With randomFlag set, the shape no longer repeats the seeded one.
    bolt.randomFlag.StoreValue(1);
    bolt.Regenerate();
    EXPECT_NE(Positions(bolt.bolt), Positions(first));
}

TEST_F(LightningTest, TheLevelFollowsTheTimelineState)
{
    // Flicker 40 is the 0.4 factor in the On formula below. The scripted timeline sits under the
    // random selector, and Level reads its state and value.
    bolt.flicker.QuietSet(40);
    ScriptedTimeline& timeline = light_test::Script(bolt, KXI_SmartTiming::kRandom);
    struct Case {
        int state;
        float v;
        float phase;
        float level;
    };
    // In the rising rows the expected level is (v + phase - 0.666) x 3; for phase 0.2 that gives
    // 0.034 x 3 = 0.102, while phases 0.6 and 0.9 give 1. Falling gives the value squared whatever
    // the phase (0.5 to 0.25, 0.2 to 0.04), and off gives 0.
    const Case cases[] = {
        {kTimingRising, 0.5f, 0.6f, 1.0f},
        {kTimingRising, 0.5f, 0.9f, 1.0f},
        {kTimingRising, 0.5f, 0.2f, (0.5f + 0.2f - 0.666f) * 3.0f},
        {kTimingFalling, 0.5f, 0.3f, 0.25f},
        {kTimingFalling, 0.2f, 1.0f, 0.04f},
        {kTimingOff, 0.0f, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.v) + " " + std::to_string(c.phase));
        timeline.Set(c.state, c.v);
        EXPECT_NEAR(bolt.Level(c.phase), c.level, 1e-5f);
    }
    // On: 1 - (noise + 1) x flicker / 2 with four octaves of noise in
    // [-1.875, 1.875]; the colour rule clamps what leaves 0..1.
    timeline.Set(kTimingOn, 1.0f);
    bool flickers = false;
    float previous = bolt.Level(0.5f);
    for (int i = 0; i < 100; ++i) {
        // lastTime steps by 0.013 s. The expected level recomputes the noise at lastTime x 1000
        // with four octaves, 75 and 0.5.
        bolt.lastTime = 0.013f * float(i);
        const float level = bolt.Level(0.5f);
        const double noise = SumPerlinOctaves(4, double(bolt.lastTime) * 1000.0, 75.0, 0.5);
        EXPECT_NEAR(level, 1.0f - float(noise + 1.0) * 0.4f * 0.5f, 1e-5f);
        // The quantity (noise + 1) / 2 lies in [-0.4375, 1.4375]. With flicker 0.4 the level
        // therefore stays between 0.425 and 1.175.
        EXPECT_GE(level, 1.0f - 1.4375f * 0.4f - 1e-5f);
        EXPECT_LE(level, 1.0f + 0.4375f * 0.4f + 1e-5f);
        // Any step larger than 0.001 between samples counts as flicker.
        flickers = flickers || std::abs(level - previous) > 1e-3f;
        previous = level;
    }
    EXPECT_TRUE(flickers);
}

TEST_F(LightningTest, TheLayersHoldExactlyTheBoltsQuads)
{
    bolt.passes.StoreValue(3);
    bolt.branches.StoreValue(2);
    bolt.subBranches.StoreValue(1);
    bolt.twigs.StoreValue(1);
    bolt.branchLength.QuietSet(60);
    bolt.seed.StoreValue(4);
    // The object owns a clone, so Animate builds the clone's bolt and the fixture's bolt stays
    // unbuilt.
    DS_ParticlesObj object(bolt.Clone());
    auto& clone = static_cast<DS_LightningGN&>(*object.Generator());
    object.Animate(0.1f);
    const auto caps = static_cast<std::int32_t>(DS_LightningGN::CountCaps(clone.bolt));
    const auto segments = static_cast<std::int32_t>(DS_LightningGN::CountSegments(clone.bolt));
    EXPECT_GT(caps, 2);
    // Over the clone's whole branched bolt, layer 0 holds one quad per segment plus one per cap,
    // layer 1 the segments and layer 2 the caps.
    EXPECT_EQ(object.QuadCount(0), segments + caps);
    EXPECT_EQ(object.QuadCount(1), segments);
    EXPECT_EQ(object.QuadCount(2), caps);
    // Every quad of every layer is written (no untouched zero quad).
    for (std::size_t layer = 0; layer < 3; ++layer) {
        SCOPED_TRACE(layer);
        const auto vertices = light_test::LayerVertices(object, layer);
        ASSERT_EQ(vertices.size(), std::size_t(object.QuadCount(layer)) * 4);
        for (std::size_t q = 0; q < vertices.size() / 4; ++q) {
            bool written = false;
            for (std::size_t i = 0; i < 4; ++i)
                written = written || vertices[q * 4 + i].colour != 0 || vertices[q * 4 + i].u != 0.0f;
            EXPECT_TRUE(written) << "quad " << q;
        }
    }
    // Neighbouring segment quads of the main path meet: the first quad of
    // layer 1 belongs to the first branch or the main path, and within one
    // path each quad starts where the previous one ended.
    const auto glows = light_test::LayerVertices(object, 1);
    std::size_t joined = 0;
    for (std::size_t q = 1; q < glows.size() / 4; ++q)
        if (glows[q * 4].x == glows[q * 4 - 2].x && glows[q * 4].y == glows[q * 4 - 2].y)
            ++joined;
    EXPECT_GT(joined, glows.size() / 8);
}

TEST_F(LightningTest, TheLargestBoltFitsItsLayers)
{
    bolt.passes.StoreValue(0xFFFFFFFFu); // taken as a signed number: -1, no passes
    bolt.Regenerate();
    EXPECT_EQ(bolt.bolt.size(), 2u);

    // With every count at 1000, the main path stops at 512 nodes and the whole tree at 14900. This
    // keeps layer 0 within kMaxLayerQuads.
    bolt.passes.StoreValue(1000);
    bolt.branches.StoreValue(1000);
    bolt.subBranches.StoreValue(1000);
    bolt.twigs.StoreValue(1000);
    bolt.branchLength.QuietSet(100);
    bolt.seed.StoreValue(2);
    DS_ParticlesObj object(bolt.Clone());
    auto& clone = static_cast<DS_LightningGN&>(*object.Generator());
    object.Animate(0.1f);
    EXPECT_EQ(clone.bolt.size(), 512u);
    const std::size_t layer0 = DS_LightningGN::CountSegments(clone.bolt) + DS_LightningGN::CountCaps(clone.bolt);
    EXPECT_LE(CountNodes(clone.bolt), 14900u);
    EXPECT_LE(layer0, std::size_t(DS_ParticlesObj::kMaxLayerQuads));
    EXPECT_EQ(object.QuadCount(0), std::int32_t(layer0));
    EXPECT_EQ(clone.passes.value, 1000u) << "the stored value stays";
}

TEST_F(LightningTest, DegenerateBoltsGiveFiniteQuads)
{
    struct Case {
        const char* name;
        math::Vec3 end;
        std::uint32_t coreWidth;
    };
    const Case cases[] = {
        {"start equal to end", {0.0f, 0.0f, 0.0f}, 4},
        {"core width 0", {30.0f, 90.0f, 0.0f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reuses the fixture's bolt with one degenerate input and otherwise the same
        // three passes and two branches.
        bolt.endPoint.StoreValue(c.end);
        bolt.coreWidth.StoreValue(c.coreWidth);
        bolt.passes.StoreValue(3);
        bolt.branches.StoreValue(2);
        bolt.branchLength.QuietSet(50);
        DS_ParticlesObj object(bolt.Clone());
        object.Animate(0.1f);
        for (std::size_t layer = 0; layer < 3; ++layer)
            for (const QuadBatchVertex& v : light_test::LayerVertices(object, layer)) {
                // ASSERT stops at the first non-finite vertex instead of reporting every one.
                ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << "layer " << layer;
                ASSERT_TRUE(std::isfinite(v.u) && std::isfinite(v.v)) << "layer " << layer;
            }
    }
}

TEST_F(LightningTest, ANewBoltComesEachTimeTheTimelineSwitchesOn)
{
    bolt.passes.StoreValue(3);
    bolt.randomFlag.StoreValue(1);
    // The script goes on the bolt before it is cloned, so the object's copy reads the same
    // timeline.
    ScriptedTimeline& timeline = light_test::Script(bolt, KXI_SmartTiming::kRandom);
    timeline.Set(kTimingOn, 1.0f);
    DS_ParticlesObj object(bolt.Clone());
    auto& clone = static_cast<DS_LightningGN&>(*object.Generator());
    object.Animate(0.1f);
    const std::vector<math::Vec3> first = Positions(clone.bolt);
    // A second frame that stays on must not rebuild the bolt.
    object.Animate(0.2f);
    EXPECT_EQ(Positions(clone.bolt), first) << "no new bolt while it stays on";
    timeline.Set(kTimingOff, 0.0f);
    object.Animate(0.3f);
    // Going from off to rising counts as switching on, so this frame builds a new random bolt.
    timeline.Set(kTimingRising, 0.1f);
    object.Animate(0.4f);
    EXPECT_NE(Positions(clone.bolt), first);
    // lastTime holds the time passed to the last Animate, 0.4.
    EXPECT_FLOAT_EQ(clone.lastTime, 0.4f);
    clone.Restart();
    EXPECT_EQ(clone.lastTime, 0.0f);
    // After Restart the test expects lastTime back at 0 and generated at 1.
    EXPECT_EQ(clone.generated, 1);
}

} // namespace

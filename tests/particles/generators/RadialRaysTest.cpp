// The fan of radial rays: its geometry (directions, lengths, widths, the
// seeded pattern that stays from frame to frame), its rotation clock, what
// the timeline does to it, its colours, the shared random sequence it
// restores, and the counts, lengths and texture indices that must not
// break it.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

#include "particles/generators/RadialRays.h"
#include "platform/crt/Random.h"
#include "render/timing/Timing.h"
#include "tests/particles/generators/GeneratorTestSupport.h"
#include "tests/render/QuadTestSupport.h"

namespace {

using generator_test::RecordingRenderer;

// Single-precision pi, used for the expected angles in the comparisons below.
constexpr float kPi = 3.14159265f;

// A timeline that stays at one level.
class FixedLevelTimeline : public KXI_Timing {
public:
    // GetValue always returns the level given here, so the timing sees one constant level for the
    // whole test.
    explicit FixedLevelTimeline(float level) : m_level(level) {}
    float GetValue() const override { return m_level; }

private:
    float m_level;
};

// One ray read back from the layer: its root, its tip, its full width.
struct Ray {
    math::Vec3 root, tip;
    float width = 0.0f;
    std::uint32_t colour = 0;
};

class RadialRaysTest : public quad_test::DeviceFixture {
protected:
    void SetUp() override
    {
        quad_test::DeviceFixture::SetUp();
        rays.position.StoreValue({100.0f, 50.0f, 0.0f});
        rays.length.StoreValue(40);
        rays.width.StoreValue(6);
        rays.count.StoreValue(4);
        rays.timingFloor.QuietSet(25);
    }

    // The object is built from rays.Clone(). Later edits therefore go through Clone(*object),
    // followed by BuildRays, to reach the generator the object holds.
    std::unique_ptr<DS_ParticlesObj> MakeObject() { return std::make_unique<DS_ParticlesObj>(rays.Clone()); }

    // The static_cast relies on the object's generator being a DS_RadialRays, which holds for
    // objects made by MakeObject.
    static DS_RadialRays& Clone(DS_ParticlesObj& object) { return static_cast<DS_RadialRays&>(*object.Generator()); }

    static std::vector<Ray> ReadRays(DS_ParticlesObj& object)
    {
        const auto vertices = quad_test::BufferRecords<QuadBatchVertex>(object.Layer(0)->vertices.Buffer());
        std::vector<Ray> out;
        // Stops at the layer's quad count or when the buffer lacks a full quad of four vertices,
        // whichever comes first.
        for (std::int32_t i = 0; i < object.QuadCount(0) && std::size_t(4 * i + 3) < vertices.size(); ++i) {
            const QuadBatchVertex* q = &vertices[std::size_t(4 * i)];
            Ray ray;
            // Root and tip are the midpoints of vertex pairs 0-1 and 2-3, and the width is the
            // distance between vertices 0 and 1. Only vertex 0 supplies z for the root and vertex
            // 2 for the tip.
            ray.root = {(q[0].x + q[1].x) / 2, (q[0].y + q[1].y) / 2, q[0].z};
            ray.tip = {(q[2].x + q[3].x) / 2, (q[2].y + q[3].y) / 2, q[2].z};
            ray.width = std::hypot(q[0].x - q[1].x, q[0].y - q[1].y);
            ray.colour = q[0].colour;
            out.push_back(ray);
        }
        return out;
    }

    static float Length(const Ray& ray) { return std::hypot(ray.tip.x - ray.root.x, ray.tip.y - ray.root.y); }
    // Measured in the xy plane; atan2 returns a value in (-pi, pi].
    static float Angle(const Ray& ray) { return std::atan2(ray.tip.y - ray.root.y, ray.tip.x - ray.root.x); }

    DS_RadialRays rays;
};

TEST_F(RadialRaysTest, AnEvenFanPointsAlongTheAxesFromThePosition)
{
    auto object = MakeObject();
    const std::vector<Ray> fan = ReadRays(*object);
    ASSERT_EQ(fan.size(), 4u);
    // With count 4 the rays step by a quarter turn starting along +x, and the second ray points
    // along +y.
    const float directions[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(fan[i].root.x, 100.0f, 1e-4f);
        EXPECT_NEAR(fan[i].root.y, 50.0f, 1e-4f);
        EXPECT_NEAR(fan[i].tip.x, 100.0f + 40.0f * directions[i][0], 1e-3f);
        EXPECT_NEAR(fan[i].tip.y, 50.0f + 40.0f * directions[i][1], 1e-3f);
        EXPECT_NEAR(fan[i].width, 6.0f, 1e-4f);
    }
    // Texture corners run from root to tip along u, kept off the edges.
    const auto vertices = quad_test::BufferRecords<QuadBatchVertex>(object->Layer(0)->vertices.Buffer());
    // The texture coordinates are inset by 0.01 from each edge, so corner 0 reads (0.01, 0.99) and
    // corner 3 reads (0.99, 0.01).
    EXPECT_FLOAT_EQ(vertices[0].u, 0.01f);
    EXPECT_FLOAT_EQ(vertices[0].v, 0.99f);
    EXPECT_FLOAT_EQ(vertices[3].u, 0.99f);
    EXPECT_FLOAT_EQ(vertices[3].v, 0.01f);
}

TEST_F(RadialRaysTest, TheSeededPatternStaysFromFrameToFrame)
{
    // Random on with variation 60 lets each length fall between 40 x 0.4 = 16 and 40, as the
    // bounds below check. The fixed seed 11 makes the pattern repeat.
    rays.random.StoreValue(1);
    rays.variation.QuietSet(60);
    rays.count.StoreValue(9);
    rays.seed.StoreValue(11);
    auto object = MakeObject();
    const std::vector<Ray> first = ReadRays(*object);
    // This extra draw from the shared sequence between the two builds must not change any tip.
    crt::rand(); // others drawing between frames change nothing
    Clone(*object).BuildRays(*object);
    const std::vector<Ray> second = ReadRays(*object);
    ASSERT_EQ(first.size(), 9u);
    bool varies = false;
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].tip, second[i].tip);
        EXPECT_GE(Length(first[i]), 40.0f * 0.4f - 1e-3f);
        EXPECT_LE(Length(first[i]), 40.0f + 1e-3f);
        // At least one ray must differ in length from the first by more than 0.5, or the variation
        // had no effect.
        varies = varies || std::abs(Length(first[i]) - Length(first[0])) > 0.5f;
    }
    EXPECT_TRUE(varies);

    Clone(*object).seed.StoreValue(12);
    Clone(*object).BuildRays(*object);
    // A different seed moves ray 1, so the pattern depends on the seed.
    EXPECT_NE(ReadRays(*object)[1].tip, first[1].tip);

    // Variation 0: the even fan even with random on.
    Clone(*object).variation.QuietSet(0);
    Clone(*object).BuildRays(*object);
    const std::vector<Ray> even = ReadRays(*object);
    for (std::size_t i = 0; i < even.size(); ++i) {
        EXPECT_NEAR(Length(even[i]), 40.0f, 1e-3f);
        // std::remainder folds the difference into [-pi, pi], so an angle near -pi still matches
        // an expected one near pi. The expected step is 2 pi / 9 per ray.
        EXPECT_NEAR(std::remainder(Angle(even[i]) - 2.0f * kPi * float(i) / 9.0f, 2.0f * kPi), 0.0f, 1e-4f);
    }
}

TEST_F(RadialRaysTest, TheSharedSequenceContinuesFromTheValueDrawnFirst)
{
    rays.random.StoreValue(1);
    auto object = MakeObject();
    // The expected value is the draw that follows reseeding with r0, the first value seed 5
    // yields. BuildRays must leave the shared generator in exactly that state.
    crt::srand(5);
    const int r0 = crt::rand();
    crt::srand(unsigned(r0));
    const int expected = crt::rand();
    crt::srand(5);
    Clone(*object).BuildRays(*object);
    EXPECT_EQ(crt::rand(), expected);
}

TEST_F(RadialRaysTest, TheClockTurnsSwingsAndIgnoresGapsAndTimeGoingBack)
{
    // A speed setting of 4 gives 0.08 rad/s and an amplitude of 50 gives 1 rad, per the notes
    // beside them.
    rays.rotationSpeed.QuietSet(4);      // 0.08 rad/s
    rays.swingAmplitude.QuietSet(50);    // 1 rad
    struct Case {
        std::int32_t mode;
        float (*angle)(float total);
    };
    // Mode 0 turns forward, mode 1 backward and mode 2 swings as sin(total) times the 1 rad
    // amplitude. The unknown mode 7 behaves as mode 0.
    const Case cases[] = {
        {0, [](float total) { return total; }},
        {1, [](float total) { return -total; }},
        {2, [](float total) { return std::sin(total) * 1.0f; }},
        {7, [](float total) { return total; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        rays.rotationMode.StoreValue(c.mode);
        auto object = MakeObject();
        DS_RadialRays& clone = Clone(*object);
        object->Animate(0.1f);
        object->Animate(2.1f); // a gap of 2 s counts as 0.2 s
        // The first call counts 0.1 s from zero and the jump to 2.1 counts only 0.2 s, giving 0.3
        // s x 0.08 rad/s = 0.024 rad.
        const float total = 0.3f * 0.08f;
        EXPECT_NEAR(clone.Angle(), c.angle(total), 1e-6f);
        object->Animate(1.0f); // time goes back: the angle stays
        EXPECT_NEAR(clone.Angle(), c.angle(total), 1e-6f);
        clone.BuildRays(*object);
        // Ray 0 of the rebuilt fan points along the clock's angle.
        EXPECT_NEAR(Angle(ReadRays(*object)[0]), c.angle(total), 1e-4f);
    }
}

TEST_F(RadialRaysTest, TheTimelineShrinksOrFadesTheRaysDownToTheFloor)
{
    struct Case {
        std::int32_t clockMode;
        float length, width;
        std::uint32_t alpha;
    };
    // Level 0 with floor 25: mode 0 draws 75 % of length and width, mode 1
    // full size at 75 % of the opacity byte rounded down, others unchanged.
    const Case cases[] = {{0, 30.0f, 4.5f, 255}, {1, 40.0f, 6.0f, 191}, {2, 40.0f, 6.0f, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clockMode);
        auto object = MakeObject();
        DS_RadialRays& clone = Clone(*object);
        clone.timing.clockMode.StoreValue(c.clockMode);
        // The fixed timeline holds level 0, so only the floor of 25 keeps the rays from vanishing.
        clone.timing.SetTimeline(std::make_unique<FixedLevelTimeline>(0.0f));
        clone.BuildRays(*object);
        const Ray ray = ReadRays(*object)[0];
        EXPECT_NEAR(Length(ray), c.length, 1e-3f);
        EXPECT_NEAR(ray.width, c.width, 1e-3f);
        EXPECT_EQ(ray.colour >> 24, c.alpha);
    }
}

TEST_F(RadialRaysTest, TheColourWordsBytesMoveIntoTheVertexColour)
{
    rays.colour.colour.StoreValue(0x00332211); // red 0x11, green 0x22, blue 0x33
    rays.colour.opacity.SetValue(50, nullptr);  // byte 127
    auto object = MakeObject();
    // The COLORREF's red low byte moves to bits 16-23 and its blue high byte to bits 0-7. Opacity
    // 50 gives the alpha byte 0x7F, which is 127.
    EXPECT_EQ(ReadRays(*object)[0].colour, 0x7F112233u);
}

TEST_F(RadialRaysTest, CountsLengthsAndIndicesThatMustNotBreakTheFan)
{
    struct Case {
        std::uint32_t count;
        std::int32_t quads;
    };
    // Count 0 and the largest unsigned count both give an empty layer, while 100000 is cut to
    // 16383 quads.
    const Case cases[] = {{0, 0}, {std::numeric_limits<std::uint32_t>::max(), 0}, {100000, 16383}};
    for (const Case& c : cases) {
        rays.count.StoreValue(c.count);
        auto object = MakeObject();
        EXPECT_EQ(object->QuadCount(0), c.quads) << c.count;
    }
    // 100000 rays keep the step of 100000: the 16383 drawn cover only a
    // sixth of the turn.
    const std::vector<Ray> many = ReadRays(*MakeObject());
    // The last drawn ray has index 16382, at 2 pi x 16382 / 100000, about 1.03 rad.
    EXPECT_NEAR(Angle(many.back()), 2.0f * kPi * 16382.0f / 100000.0f, 2e-3f);

    rays.count.StoreValue(3);
    rays.length.StoreValue(0);
    // With length 0 every tip stays finite and lands on the root at 100,50.
    for (const Ray& ray : ReadRays(*MakeObject())) {
        EXPECT_TRUE(std::isfinite(ray.tip.x) && std::isfinite(ray.tip.y));
        EXPECT_EQ(ray.tip.x, 100.0f);
        EXPECT_EQ(ray.root.y, 50.0f);
    }
}

TEST_F(RadialRaysTest, ATextureIndexOutsideTheTexturesIsClamped)
{
    rays.textureIndex.StoreValue(5);
    auto object = MakeObject();
    DS_RadialRays& clone = Clone(*object);
    // The recording renderer keeps one event per draw, so an empty event list means nothing was
    // drawn.
    RecordingRenderer renderer(*device);
    object->Render(renderer); // no loaded texture: nothing is drawn
    EXPECT_TRUE(renderer.events.empty());

    // Two texture set entries, each holding one 1x1 white texture, are added as the generator's
    // loaded textures.
    std::deque<TextureSetEntry> entries(2);
    for (TextureSetEntry& entry : entries) {
        entry.textures = {quad_test::MakeTexture(*device, 1, 1, {0xFFFFFFFFu})};
        clone.loadedTextures.push_back(&entry);
    }
    object->Render(renderer);
    ASSERT_EQ(renderer.events.size(), 1u);
    // Index 5 is clamped to the last entry, index 1, whose texture is the one staged for the
    // single draw.
    EXPECT_EQ(renderer.events[0].stageTexture, entries[1].textures[0].Get());
}

} // namespace

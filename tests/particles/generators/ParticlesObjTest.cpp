// The generators' render object and quad builders: layers that grow only,
// the cap and out-of-range calls, the particle quad colour, the builders.

#include <gtest/gtest.h>

#include "objectmodel/ShapeParams.h"
#include "particles/generators/ParticlesObj.h"
#include "particles/generators/QuadBuilders.h"
#include "platform/math/MathFunctions.h"
#include "tests/particles/generators/GeneratorTestSupport.h"
#include "tests/render/QuadTestSupport.h"

namespace {

using generator_test::TestTexGenerator;

class ParticlesObjTest : public quad_test::DeviceFixture {
protected:
    // Builds an object around a test generator with `layers` default layers; the layer count sets
    // which layer indices the object accepts, and the object takes ownership of the generator.
    DS_ParticlesObj MakeObject(std::size_t layers)
    {
        auto generator = std::make_unique<TestTexGenerator>();
        generator->layers.assign(layers, {});
        return DS_ParticlesObj(std::move(generator));
    }
};

// Shrinking only lowers the count, and growing back within the old capacity reuses the same vertex
// buffer. Only a request past the capacity (101 after 100) raises it.
TEST_F(ParticlesObjTest, ALayerKeepsItsBufferWhenItShrinksAndGrowsBack)
{
    DS_ParticlesObj object = MakeObject(1);
    object.ResizeLayer(0, 100);
    // The pointer is kept before the shrink so the buffer can be compared by identity once the
    // layer has grown back.
    const gfx::VertexBuffer* buffer = object.Layer(0)->vertices.Buffer();
    ASSERT_NE(buffer, nullptr);
    object.ResizeLayer(0, 10);
    // Both the quad count and the list of quad rectangles follow the smaller count.
    EXPECT_EQ(object.QuadCount(0), 10);
    EXPECT_EQ(object.QuadRects(0)->size(), 10u);
    object.ResizeLayer(0, 100);
    EXPECT_EQ(object.Layer(0)->vertices.Buffer(), buffer);
    EXPECT_EQ(object.Layer(0)->QuadCapacity(), 100);
    object.ResizeLayer(0, 101);
    EXPECT_EQ(object.Layer(0)->QuadCapacity(), 101);
}

TEST_F(ParticlesObjTest, LayersHoldAtMostTheCapAndIgnoreCallsOutsideThem)
{
    DS_ParticlesObj object = MakeObject(1);
    // A request of 100000 is clamped, so both the count and the capacity stop at kMaxLayerQuads.
    object.ResizeLayer(0, 100000);
    EXPECT_EQ(object.QuadCount(0), DS_ParticlesObj::kMaxLayerQuads);
    EXPECT_EQ(object.Layer(0)->QuadCapacity(), DS_ParticlesObj::kMaxLayerQuads);
    // A negative count gives an empty layer rather than an error.
    object.ResizeLayer(0, -5);
    EXPECT_EQ(object.QuadCount(0), 0);

    // Two quads make indices 0 and 1 the only valid slots for the SetQuad calls below.
    object.ResizeLayer(0, 2);
    // The object has a single layer, so index 1 is ignored by ResizeLayer, and LockLayer(1) yields
    // a lock that tests false.
    object.ResizeLayer(1, 2); // no such layer
    EXPECT_FALSE(object.LockLayer(1));
    {
        // The writes happen while the lock lives. Leaving the brace ends the lock before the
        // rectangles are read back.
        const DS_ParticlesObj::LayerLock lock = object.LockLayer(0);
        ASSERT_TRUE(lock);
        // Centre 5,5 with size 2x2 gives the rectangle {4, 4, 2, 2}: the centre minus half the
        // size, then the size.
        const GenQuad quad = BuildQuadCorners({5, 5, 0}, 2, 2);
        for (const std::int32_t index : {-1, 2, 3, 1000000})
            object.SetQuad(0, index, quad); // past the count: nothing is written
        // Layer 3 does not exist, so this call writes nothing either.
        object.SetQuad(3, 0, quad);
        object.SetQuad(0, 1, quad);
    }
    EXPECT_EQ((*object.QuadRects(0))[1], (BoundingRect{4, 4, 2, 2}));
    // Slot 0 was never written, so it keeps a default rectangle.
    EXPECT_EQ((*object.QuadRects(0))[0], BoundingRect{});
}

TEST_F(ParticlesObjTest, AFailedLockUnlocksTheLayersLockedBeforeIt)
{
    // Layer 0 gets a buffer from its resize. Layer 1 is never resized, so it has none, which makes
    // its lock fail after layer 0 has already been locked.
    DS_ParticlesObj object = MakeObject(2);
    object.ResizeLayer(0, 4);
    // Layer 1 has no buffer: its lock fails.
    EXPECT_TRUE(object.LockLayers({0, 1}).empty());
    // The failed group lock must leave layer 0 unlocked as well.
    EXPECT_EQ(object.Layer(0)->vertices.Locked(), nullptr);
}

TEST_F(ParticlesObjTest, ParticleQuadsTakeTheColourRule)
{
    // Fields per case: the particle's opacity channel, the COLORREF colour, the opacity setting
    // (100 gives alpha 0), and the expected packed vertex colour.
    struct Case {
        float opacity;
        COLORREF colour;
        std::uint32_t opacityValue;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {0.5f, 0xFFFFFF, 0, 0x80FFFFFFu},  // 0.5 x 255 + 0.5 = 128
        {1.0f, 0x0000FF, 0, 0xFFFF0000u},  // red moves to bits 16-23
        {1.0f, 0xFF0000, 100, 0x000000FFu}, // fully transparent
    };
    DS_ParticlesObj object = MakeObject(1);
    object.ResizeLayer(0, 1);
    for (const Case& c : cases) {
        GenParticle particle;
        // The particle is centred at 10,10. With the 4.0 argument its quad spans 8..12, which the
        // rectangle check below confirms as {8, 8, 4, 4}.
        particle.Init(10, 10, 0);
        particle.channels[GenParticle::kOpacity] = c.opacity;
        ColorAndOpacity colour;
        colour.colour.value = c.colour;
        colour.opacity.SetValue(c.opacityValue, nullptr);
        {
            const DS_ParticlesObj::LayerLock lock = object.LockLayer(0);
            ASSERT_TRUE(lock);
            object.SetParticleQuad(0, 0, particle, 4.0f, 1.0f, colour);
        }
        // The buffer is read after the lock's scope has closed, and all four vertices of quad 0
        // must carry the same colour.
        const auto vertices = quad_test::BufferRecords<QuadBatchVertex>(object.Layer(0)->vertices.Buffer());
        ASSERT_GE(vertices.size(), 4u);
        for (std::size_t v = 0; v < 4; ++v)
            EXPECT_EQ(vertices[v].colour, c.expected) << quad_test::Hex(vertices[v].colour);
        EXPECT_EQ((*object.QuadRects(0))[0], (BoundingRect{8, 8, 4, 4}));
    }
}

TEST_F(ParticlesObjTest, BoundingRectanglesComeLayerByLayer)
{
    DS_ParticlesObj empty = MakeObject(0);
    BoundingRectList none;
    // With no layers AddBoundingRect returns false and leaves the list empty.
    EXPECT_FALSE(empty.AddBoundingRect(none));
    EXPECT_TRUE(none.empty());

    DS_ParticlesObj object = MakeObject(2);
    object.ResizeLayer(0, 1);
    object.ResizeLayer(1, 2);
    BoundingRectList list;
    object.AddBoundingRect(list);
    // Layers of 1 and 2 quads add 3 rectangles, one per quad.
    EXPECT_EQ(list.size(), 3u);
}

// Compares only the positions of the four corners; u, v and colour are not checked here.
void ExpectSamePositions(const GenQuad& a, const GenQuad& b)
{
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(a[i].x, b[i].x) << "vertex " << i;
        EXPECT_FLOAT_EQ(a[i].y, b[i].y) << "vertex " << i;
        EXPECT_FLOAT_EQ(a[i].z, b[i].z) << "vertex " << i;
    }
}

TEST(QuadBuilderTest, BuildersAgreeOnTheCornerOrder)
{
    const math::Vec3 centre{10, 20, 3};
    const GenQuad corners = BuildQuadCorners(centre, 4, 6);
    EXPECT_EQ(corners[0].u, 0.0f);
    EXPECT_EQ(corners[0].v, 1.0f);
    EXPECT_EQ(corners[3].u, 1.0f);
    EXPECT_EQ(corners[3].v, 0.0f);
    // Corner 0 is the u=0, v=1 corner and corner 3 the u=1, v=0 corner, and the default colour is
    // opaque white.
    EXPECT_EQ(corners[0].colour, kOpaqueWhite);

    MediaQuad rectangle;
    rectangle.SetRectangle(4, 6, centre);
    ExpectSamePositions(BuildQuadFromCorners(rectangle), corners);
    // The corner form takes the top-left corner: centre 10,20 minus half of 4x6 gives 8,17. The
    // anchored form takes the full edge vectors with scale 1.
    ExpectSamePositions(BuildCornerQuad({8, 17, 3}, 4, 6), corners);
    ExpectSamePositions(BuildAnchoredQuadCorners(centre, {4, 0, 0}, {0, 6, 0}, 1.0f), corners);
}

TEST(QuadBuilderTest, ARotatedQuadAtHalfPiSwapsWidthAndHeight)
{
    math::Matrix rotation;
    // A turn of about pi/2 about Z maps {8,0,0} to about {0,8,0} and {0,2,0} to about {-2,0,0}.
    // The bounds therefore come out 2 wide and 8 high, with the tolerance covering the rounding of
    // the angle.
    math::MatrixRotationZ(&rotation, 1.5707964f);
    math::Vec3 u, v;
    math::Vec3TransformCoord(&u, {8, 0, 0}, rotation);
    math::Vec3TransformCoord(&v, {0, 2, 0}, rotation);
    const BoundingRect bounds = QuadBounds(BuildAnchoredQuadCorners({0, 0, 0}, u, v, 1.0f));
    EXPECT_NEAR(bounds.width, 2.0f, 1e-5f);
    EXPECT_NEAR(bounds.height, 8.0f, 1e-5f);
}

TEST(QuadBuilderTest, SegmentQuadsAreBandsAlongTheirSegment)
{
    // From the values below, the arguments are start, end, length, width at the start and width at
    // the end. The start corners lie at y=+2 and -2 (half of 4), the end corners at half of 2, and
    // the end sits at x=10.
    const GenQuad band = BuildSegmentQuad({0, 0, 0}, {10, 0, 0}, 10, 4, 2);
    EXPECT_FLOAT_EQ(band[0].y, 2.0f);
    EXPECT_FLOAT_EQ(band[1].y, -2.0f);
    EXPECT_FLOAT_EQ(band[2].y, 1.0f);
    EXPECT_FLOAT_EQ(band[3].x, 10.0f);
    // A zero length collapses onto the start instead of giving NaN.
    for (const QuadBatchVertex& vertex : BuildSegmentQuad({3, 4, 0}, {0, 0, 0}, 0, 4, 4)) {
        EXPECT_EQ(vertex.x, 3.0f);
        EXPECT_EQ(vertex.y, 4.0f);
    }
}

} // namespace

// The render object of particle trees: the tree clock, one batch per leaf
// met in the same order by building and drawing, the quads of leaves and
// ribbons, screen passes, and what a tree draws through the picture scene
// (headless read-back).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "particles/engine/core/ParticleGeometry.h"
#include "particles/engine/trees/TreeLeaves.h"
#include "particles/engine/trees/TreeRendering.h"
#include "particles/engine/trees/TreeRoot.h"
#include "tests/particles/engine/GlowExpectations.h"
#include "tests/render/PictureSceneTestSupport.h"
#include "tests/render/RenderObjectTestSupport.h"

namespace {

using namespace picture_scene_test;

using TreeDrawRecorder = render_object_test::RecordingRenderer;

// Geometry particles of size factor 1 with full size and opacity envelopes.
void MakeVisible(KXI_PtclSys_Geometry& geometry)
{
    // Only slot 6 of each envelope is raised; these tests treat that slot as the one that sets
    // full size and opacity, and the colour test below raises the opacity slot to 150 to push
    // alpha past 255.
    geometry.sizeJitter.SetValue(100, nullptr);
    geometry.sizeEnvelope.percents[6].SetValue(100, nullptr);
    geometry.opacityEnvelope.percents[6].SetValue(100, nullptr);
}

// The geometry goes to the leaf through a DS_SafePtr and the leaf to `nodes` through a
// TreeNodeHandle, so the tree holds both and the raw pointers handed back are only views. Size 4
// is the base the quad tests work from: a ratio-1 leaf gives a 4 x 4 quad.
template <class G>
G* AddLeaf(TreeNodeVector& nodes, KXI_PSTree_Leaf** leafOut = nullptr)
{
    G* geometry = new G;
    MakeVisible(*geometry);
    auto* leaf = new KXI_PSTree_Leaf(DS_SafePtr<KXI_PtclSys_Geometry>(geometry));
    leaf->size.value = 4;
    nodes.Append(TreeNodeHandle(leaf));
    // leafOut is optional, for callers that want the leaf as well as its geometry.
    if (leafOut)
        *leafOut = leaf;
    return geometry;
}

// The swarm count is the number of particles the leaf gets, and the batch tests expect exactly
// that many quads: 1, 2 and 3, and none for a count of 0.
KXI_PSTree_Leaf* AddSwarmLeaf(TreeNodeVector& nodes, std::uint32_t count)
{
    KXI_PSTree_Leaf* leaf = nullptr;
    AddLeaf<KXI_PSGeometry_Swarm>(nodes, &leaf)->count.value = count;
    return leaf;
}

// The render object comes back as a KXI_RenderObj; the cast is taken first and only then is the
// base pointer released, so that one object ends up held by the returned mesh pointer.
std::unique_ptr<KXI_PtclSys_Mesh> TreeRenderRunTree(KXI_PSTree_Root& root)
{
    std::unique_ptr<KXI_RenderObj> object = root.CreateRenderObject();
    auto* mesh = dynamic_cast<KXI_PtclSys_Mesh*>(object.get());
    EXPECT_NE(mesh, nullptr);
    object.release();
    return std::unique_ptr<KXI_PtclSys_Mesh>(mesh);
}

// ---- without a device -------------------------------------------------------------

TEST(TreeClockTest, TimeGoingBackIsAZeroStepAndAGapCountsAsAFifthOfASecond)
{
    // The root is left at its defaults, so its speed plays at 100 % until it is set below.
    KXI_PSTree_Root root;
    KXI_PSTree_Leaf* leaf = nullptr;
    AddLeaf<KXI_PSGeometry_Point>(root.children, &leaf);
    auto mesh = TreeRenderRunTree(root);
    // Animating the mesh moves the running root, not `root`, so the clock is read from the running
    // one.
    KXI_PSTree_Root& running = mesh->Root();
    EXPECT_EQ(running.renderObject, mesh.get());
    EXPECT_EQ(mesh->GetKind(), 8);
    // A point geometry holds its one particle as soon as the render object exists, before any
    // frame has run.
    ASSERT_EQ(leaf->geometry->particles.size(), 1u);
    // The reference stays valid because the count stays at 1, so this is the same particle ageing
    // through every frame.
    const TreeParticle& particle = *leaf->geometry->particles.front();

    mesh->Animate(1.0f); // the first frame after attach: from 0
    // The jump from 0 to 1.0 s is a whole second, yet the step is only 0.2.
    EXPECT_FLOAT_EQ(running.Step(), 0.2f);
    mesh->Animate(0.4f);
    // Time going from 1.0 back to 0.4 gives a zero step, so the total stays at 0.2 and the
    // particle neither ages further nor dies.
    EXPECT_FLOAT_EQ(running.Step(), 0.0f);
    EXPECT_FLOAT_EQ(running.TotalTime(), 0.2f);
    EXPECT_EQ(leaf->geometry->particles.size(), 1u);
    EXPECT_FLOAT_EQ(particle.values[TreeParticle::kAge], 0.2f);

    // Speed 50 halves each step: the gap from 0.4 to 1.4 counts as 0.2, times 50 % gives 0.1, and
    // the total goes from 0.2 to 0.3.
    running.speed.SetValue(50, nullptr);
    mesh->Animate(1.4f);
    EXPECT_FLOAT_EQ(running.Step(), 0.1f);
    EXPECT_FLOAT_EQ(running.TotalTime(), 0.3f);
    // The root particle ages by the same steps as the clock, so its age equals the total time.
    EXPECT_FLOAT_EQ(running.rootParticle->values[TreeParticle::kAge], 0.3f);

    // The restart keeps particles and clock.
    mesh->Restart();
    // Restart neither empties the leaf nor resets the clock.
    EXPECT_EQ(leaf->geometry->particles.size(), 1u);
    EXPECT_FLOAT_EQ(running.TotalTime(), 0.3f);
}

TEST(TreeClockTest, RootParticleFollowsTheOffsetAndCloneSharesTheNodes)
{
    // The clone is made after the offset is set, and its root particle is expected to sit at the
    // offset after one frame.
    KXI_PSTree_Root root;
    root.offset.value = {5.0f, 6.0f, 0.0f};
    KXI_PSTree_Leaf* leaf = nullptr;
    AddLeaf<KXI_PSGeometry_Point>(root.children, &leaf);
    auto mesh = TreeRenderRunTree(root);
    mesh->Animate(0.1f);
    EXPECT_EQ(mesh->Root().rootParticle->Position(), root.offset.value);
    // The running root holds the same leaf object as `root`, not a copy of it.
    EXPECT_EQ(mesh->Root().children.value[0].get(), leaf);
    // The leaf's parent is repointed to the running root rather than to `root`.
    EXPECT_EQ(leaf->parent, static_cast<KXI_PSTree_Node_Parent*>(&mesh->Root()));
    // A point leaf's particle sits on the root particle, so at world (5, 6, 0).
    EXPECT_EQ(leaf->geometry->particles.front()->WorldPosition(), (math::Vec3{5.0f, 6.0f, 0.0f}));
}

TEST(TreeClockTest, BatchesThatCannotBeFilledCountNoQuads)
{
    // No device: no buffers and no lock, so nothing is drawn from old data.
    KXI_PSTree_Root root;
    // Three particles exist, but with no buffer to lock, the one batch reports no quads.
    AddSwarmLeaf(root.children, 3);
    auto mesh = TreeRenderRunTree(root);
    mesh->Animate(0.1f);
    ASSERT_EQ(mesh->BatchCount(), 1u);
    EXPECT_EQ(mesh->Batch(0)->quadCount, 0);
}

// ---- with a device ----------------------------------------------------------------

class TreeRenderTest : public PictureSceneTest {
protected:
    // One sprite frame of the fixture's white texture. In the quad test a ratio of 0.5 turns a
    // size-4 leaf into a quad 4 wide and 2 high.
    void GiveTexture(KXI_PSTree_Leaf& leaf, float ratio = 1.0f)
    {
        SpriteFrameInfo frames;
        frames.frameTextures = {white};
        frames.ratio = ratio;
        leaf.animatedTextures = {frames};
    }

    // Writes a size x size BMP coloured by colour(x, y) into a resource record for `link`, then
    // reads that record into the fixture's manager, so a leaf that carries the same path and id
    // finds the picture.
    void StorePicture(const LinkKey& link, std::uint32_t size, std::uint32_t (*colour)(std::uint32_t, std::uint32_t))
    {
        DocResManagerRecord record;
        record.frames[link] = {StoredFrame{docres_test::BmpPicture(size, size, colour), 0.0f}};
        DocumentWriter writer;
        writer.DocResManager(record);
        MemoryArchive archive(writer.Bytes());
        ReadDocResManagerRecord(archive.Reader(), *manager);
    }

    // Both the picture entry and its stored path and id are set, so the leaf matches the record
    // that StorePicture filed under `link`.
    static void LinkPicture(KXI_PSTree_Leaf& leaf, const LinkKey& link)
    {
        leaf.textures.value.pictures.emplace_back(0, link.path);
        leaf.textures.value.pictures.back().StorePathAndId(link.path, link.id);
    }

    // A point leaf drawing the picture at `link` on the root particle at
    // canvas (x, y).
    KXI_PSTree_Leaf* PictureLeaf(KXI_PSTree_Root& root, const LinkKey& link, float x, float y, std::uint32_t size)
    {
        // The offset places the root particle, and a point leaf's one particle sits on it, so this
        // is where the quad is drawn.
        root.offset.value = {x, y, 0.0f};
        KXI_PSTree_Leaf* leaf = nullptr;
        AddLeaf<KXI_PSGeometry_Point>(root.children, &leaf);
        LinkPicture(*leaf, link);
        leaf->size.value = size;
        return leaf;
    }

    // The mesh's ownership passes to the object list; one frame is drawn under a striped,
    // stretched background and the back buffer is read back.
    std::vector<std::uint32_t> RenderTree(std::unique_ptr<KXI_PtclSys_Mesh> mesh)
    {
        auto light = MakeStripesLight(PicturePosition::kStretch);
        const RenderObjectList objects = {DS_SafePtr<KXI_RenderObj>(mesh.release())};
        light->RenderFrame(objects, false);
        return BackBufferPixels();
    }
};

TEST_F(TreeRenderTest, EveryLeafMeetsItsOwnBatchAndEmptyLeavesDrawNothing)
{
    KXI_PSTree_Root root;
    // Build order: a, then a stem holding b and c, then an empty leaf, all under the root.
    KXI_PSTree_Leaf* a = AddSwarmLeaf(root.children, 1);
    auto* stem = new KXI_PSTree_Stem(DS_SafePtr<KXI_PtclSys_Geometry>(new KXI_PSGeometry_Point));
    root.children.Append(TreeNodeHandle(stem));
    KXI_PSTree_Leaf* b = AddSwarmLeaf(stem->children, 2);
    KXI_PSTree_Leaf* c = AddSwarmLeaf(stem->children, 3);
    KXI_PSTree_Leaf* empty = AddSwarmLeaf(root.children, 0);
    auto mesh = TreeRenderRunTree(root);
    for (KXI_PSTree_Leaf* leaf : {a, b, c, empty})
        GiveTexture(*leaf);
    mesh->Animate(0.1f);

    // Reverse order on both walks: empty, then the stem's c and b, then a.
    ASSERT_EQ(mesh->BatchCount(), 4u);
    // Batches come out in reverse order, quads equal to the swarm counts: empty 0, c 3, b 2, a 1.
    const std::int32_t expectedQuads[4] = {0, 3, 2, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(mesh->Batch(i)->quadCount, expectedQuads[i]) << i;
    TreeDrawRecorder recorder;
    int counter = 0;
    mesh->RenderTo(recorder, counter);
    // The empty batch is skipped, so the draws cover batches 1 to 3 with 3, 2 and 1 quads, each
    // starting at quad 0.
    ASSERT_EQ(recorder.draws.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const auto& draw = recorder.draws[std::size_t(i)];
        EXPECT_EQ(draw.batch, mesh->Batch(i + 1)) << i;
        EXPECT_EQ(draw.firstQuad, 0u) << i;
        EXPECT_EQ(draw.quads, std::uint32_t(3 - i)) << i;
        EXPECT_EQ(draw.effect, mesh->Root().effect.Get()) << i;
    }

    // Fewer leaves next frame: the list shrinks with the tree, and b's two
    // quads go into the batch that held c's three (buffers only grow).
    stem->children.value.pop_back();
    mesh->Animate(0.2f);
    EXPECT_EQ(mesh->BatchCount(), 3u);
    EXPECT_EQ(mesh->Batch(1)->quadCount, 2);
    // Capacity 3 is left from c's quads, so b's two fit without the buffer growing.
    EXPECT_EQ(mesh->Batch(1)->QuadCapacity(), 3);
    // b is cut to one particle, and the next frame gives one quad in the same batch.
    b->geometry->particles.resize(1);
    mesh->Animate(0.3f);
    EXPECT_EQ(mesh->Batch(1)->quadCount, 1);

    // A leaf without a texture draws nothing.
    a->animatedTextures.clear();
    // After the cut, the batches are empty, b and a; with a untextured, only b's batch draws.
    recorder.draws.clear();
    mesh->RenderTo(recorder, counter);
    EXPECT_EQ(recorder.draws.size(), 1u);
}

TEST_F(TreeRenderTest, TwoScreenGlowLeavesCountTwoPassesAndSwitchBeforeEach)
{
    KXI_PSTree_Root root;
    KXI_PSTree_Leaf* first = AddSwarmLeaf(root.children, 1);
    KXI_PSTree_Leaf* second = AddSwarmLeaf(root.children, 1);
    KXI_PSTree_Leaf* plain = AddSwarmLeaf(root.children, 1);
    first->glowMode.value = 2;
    second->glowMode.value = 2;
    plain->glowMode.value = 1;
    auto mesh = TreeRenderRunTree(root);
    // Only the two glow-mode-2 leaves count, the glow-mode-1 leaf does not, and the count is known
    // before any frame.
    EXPECT_EQ(mesh->NeedsRenderTarget(), 2);
    mesh->Animate(0.1f);
    TreeDrawRecorder recorder;
    // The counter starts at the number of passes needed and each switch takes one off, so two
    // switches leave 0.
    int counter = mesh->NeedsRenderTarget();
    mesh->RenderTo(recorder, counter);
    EXPECT_EQ(recorder.switches, 2);
    EXPECT_EQ(counter, 0);
    // Without a blur effect there is no glow; the pictures handed over by
    // the two switches are drawn back.
    EXPECT_EQ(recorder.screenDraws, 2);
    // A disabled mesh asks for no render target.
    mesh->SetEnabled(0);
    EXPECT_EQ(mesh->NeedsRenderTarget(), 0);
}

TEST_F(TreeRenderTest, LeafQuadsClampTheirColourAndFlipTheirPicture)
{
    KXI_PSTree_Root root;
    KXI_PSTree_Leaf* leaf = nullptr;
    KXI_PSGeometry_Point* point = AddLeaf<KXI_PSGeometry_Point>(root.children, &leaf);
    // 150 % of 255 is an alpha of 382.5; packing clamps it to 255 instead of wrapping it to 126.
    point->opacityEnvelope.percents[6].SetValue(150, nullptr); // "full" at 150 %
    leaf->colours.colors.value = {0x00FFFFFF};
    auto mesh = TreeRenderRunTree(root);
    GiveTexture(*leaf, 0.5f);
    // With uScale 0.75 and vScale 0.5, flipU moves corner 0's u from 0 to 0.75 and flipV moves its
    // v from 0.5 to 0; corner 3 always takes the opposite values.
    leaf->animatedTextures[0].uScale = 0.75f;
    leaf->animatedTextures[0].vScale = 0.5f;

    struct Row {
        int flipU, flipV;
        float u0, v0; // corner 0 (left, bottom)
    };
    for (const Row& row : {Row{0, 0, 0.0f, 0.5f}, Row{1, 0, 0.75f, 0.5f}, Row{0, 1, 0.0f, 0.0f}, Row{1, 1, 0.75f, 0.0f}}) {
        leaf->flipU.value = row.flipU;
        leaf->flipV.value = row.flipV;
        mesh->Animate(0.1f);
        const QuadBatchBuffer::QuadLock lock = mesh->Batch(0)->LockQuads();
        const QuadBatchVertex* v = lock.Get();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v[0].colour, 0xFFFFFFFFu) << "alpha 382 is clamped, not wrapped to 126";
        EXPECT_FLOAT_EQ(v[0].u, row.u0);
        EXPECT_FLOAT_EQ(v[0].v, row.v0);
        EXPECT_FLOAT_EQ(v[3].u, 0.75f - row.u0);
        EXPECT_FLOAT_EQ(v[3].v, 0.5f - row.v0);
        // Corners: 4 wide, 2 high (ratio 0.5) around the root at 0.
        EXPECT_EQ(v[0].x, -2.0f);
        EXPECT_EQ(v[0].y, 1.0f);
        EXPECT_EQ(v[3].x, 2.0f);
        EXPECT_EQ(v[3].y, -1.0f);
    }

    // A negative opacity (an oscillation past 50 %) draws transparent.
    EXPECT_EQ(PackTreeColour(-40.0f, {300.0f, 128.9f, -1.0f}), 0x00FF8000u);
}

TEST_F(TreeRenderTest, RibbonOfThreePointsGivesTwoQuads)
{
    KXI_PSTree_Root root;
    // The trace is not put under the root, so ResizeBatches gives it the one batch that BuildQuads
    // fills.
    auto* geometry = new KXI_PSGeometry_Point;
    MakeVisible(*geometry);
    auto trace = std::make_unique<KXI_PSTree_Trace>(DS_SafePtr<KXI_PtclSys_Geometry>(geometry));
    trace->size.value = 4;
    auto mesh = TreeRenderRunTree(root);
    mesh->ResizeBatches(1);
    GiveTexture(*trace, 0.5f);

    const TreeParticleHandle parent = MakeSafePtr<TreeParticle>();
    parent->Velocity() = {3.0f, 0.0f, 0.0f};
    // The three spawns from a parent at x 0, 10 and 20 make one trail of three points, read back
    // below as trail 0.
    for (const float x : {0.0f, 10.0f, 20.0f}) {
        parent->Position() = {x, 0.0f, 0.0f};
        trace->SpawnFrom(parent);
    }
    const TreeParticleList& points = trace->Trails().at(0).points;
    ASSERT_EQ(points.size(), 3u);
    points[1]->spriteCell.x = 10.0f; // the segment's length (the second point of a trail stores 0)
    points[0]->values[TreeParticle::kOpacity] = 1.0f;
    points[1]->values[TreeParticle::kOpacity] = 0.5f;
    // Size 2 at the second point doubles its width: 4 x 2 gives the 8 used for b's corners.
    points[1]->values[TreeParticle::kSize] = 2.0f;
    points[0]->Color() = {255.0f, 128.0f, 0.0f};

    int index = 0;
    // BuildQuads fills the batch at `index` and moves the index on by one, so the next builder
    // would take batch 1.
    trace->BuildQuads(*mesh, index);
    EXPECT_EQ(index, 1);
    ASSERT_EQ(mesh->Batch(0)->quadCount, 2);
    QuadBatchBuffer::QuadLock lock = mesh->Batch(0)->LockQuads();
    const QuadBatchVertex* v = lock.Get();
    ASSERT_NE(v, nullptr);
    // Segment 0 from a (0, 0), width 4, to b (10, 0), width 8; perpendicular (0, 1).
    const float corners[4][2] = {{10.0f, 8.0f}, {0.0f, 4.0f}, {10.0f, -8.0f}, {0.0f, -4.0f}};
    // The alpha at a comes from opacity 1 (0xFF); at b it comes from opacity 0.5, where 127.5
    // truncates to 0x7F.
    const std::uint32_t colours[4] = {0x7FFF8000u, 0xFFFF8000u, 0x7FFF8000u, 0xFFFF8000u};
    // Lengths in picture heights: 10 / (0.5 x 4) = 5, then 20 / 2 = 10.
    const float vs[4] = {5.0f, 0.0f, 5.0f, 0.0f};
    const float us[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(v[k].x, corners[k][0]) << k;
        EXPECT_EQ(v[k].y, corners[k][1]) << k;
        EXPECT_EQ(v[k].colour, colours[k]) << k;
        EXPECT_EQ(v[k].u, us[k]) << k;
        EXPECT_EQ(v[k].v, vs[k]) << k;
    }
    // The second quad's v starts at 15, the first segment's 5 plus the second's 10, so the picture
    // runs on along the ribbon.
    EXPECT_EQ(v[4].v, 15.0f);
    EXPECT_EQ(v[5].v, 5.0f);
    EXPECT_EQ(v[4].x, 20.0f);
    lock.Unlock();

    // A ribbon of no width has segments of no length.
    trace->size.value = 0;
    index = 0;
    trace->BuildQuads(*mesh, index);
    lock = mesh->Batch(0)->LockQuads();
    v = lock.Get();
    ASSERT_NE(v, nullptr);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(v[k].v, 0.0f) << k;
}

// ---- read-back --------------------------------------------------------------------

const LinkKey kDotLink{u"pictures\\dot.bmp", 21};
// Each link pairs a path with its own id, and StorePicture and LinkPicture must both use the same
// key.
const LinkKey kQuadrantsLink{u"pictures\\quadrants.bmp", 22};

// The picture is all white, so the drawn dot shows only the leaf's colour.
std::uint32_t White(std::uint32_t, std::uint32_t)
{
    return 0xFFFFFF;
}

// Red, green over blue, yellow.
std::uint32_t Quadrants(std::uint32_t x, std::uint32_t y)
{
    // Rows 0 to 3 are the top half of the 8 x 8 picture: red on the left, green on the right;
    // below them, blue on the left and yellow on the right.
    if (y < 4)
        return x < 4 ? kRedRgb : kGreenRgb;
    return x < 4 ? kBlueRgb : kYellowRgb;
}

TEST_F(TreeRenderTest, OneParticleLeafLandsAtItsPlaceSizeAndColour)
{
    StorePicture(kDotLink, 4, White);
    KXI_PSTree_Root root;
    KXI_PSTree_Leaf* leaf = PictureLeaf(root, kDotLink, 8.0f, 12.0f, 4);
    // With this test's colour order, 0x000000FF draws as red.
    leaf->colours.colors.value = {0x000000FF}; // red
    auto mesh = TreeRenderRunTree(root);
    // The texture comes from the picture that StorePicture filed in the manager under kDotLink.
    ASSERT_NE(leaf->FirstTexture(), nullptr);
    ASSERT_NE(mesh->Root().effect.Get(), nullptr) << "the built-in particle effect stands in";
    mesh->Animate(0.1f);
    // RenderTree takes the mesh, so it is not touched after this line.
    const auto pixels = RenderTree(std::move(mesh));
    // Canvas 32 x 16 over 64 x 64: the 4 x 4 quad around (8, 12) covers
    // pixels 12..19 x 40..55.
    EXPECT_TRUE(ShowsRgb(At(pixels, 13, 41), kRedRgb)) << Hex(At(pixels, 13, 41));
    EXPECT_TRUE(ShowsRgb(At(pixels, 18, 54), kRedRgb)) << Hex(At(pixels, 18, 54));
    // The three grey samples sit just left of, right of and above the quad, showing it does not
    // spill over.
    EXPECT_TRUE(ShowsRgb(At(pixels, 10, 48), kGrey)) << Hex(At(pixels, 10, 48));
    EXPECT_TRUE(ShowsRgb(At(pixels, 21, 48), kGrey)) << Hex(At(pixels, 21, 48));
    EXPECT_TRUE(ShowsRgb(At(pixels, 16, 37), kGrey)) << Hex(At(pixels, 16, 37));
}

TEST_F(TreeRenderTest, FlippingBothWaysTurnsThePictureHalfAround)
{
    StorePicture(kQuadrantsLink, 8, Quadrants);
    struct Row {
        int flipU, flipV;
        std::uint32_t topLeft, bottomRight;
    };
    // Flipping both ways swaps the corners diagonally; flipping only U swaps left and right, so
    // green is at the top left and blue at the bottom right.
    for (const Row& row : {Row{0, 0, kRedRgb, kYellowRgb}, Row{1, 1, kYellowRgb, kRedRgb},
                           Row{1, 0, kGreenRgb, kBlueRgb}}) {
        KXI_PSTree_Root root;
        KXI_PSTree_Leaf* leaf = PictureLeaf(root, kQuadrantsLink, 16.0f, 8.0f, 16);
        leaf->flipU.value = row.flipU;
        leaf->flipV.value = row.flipV;
        auto mesh = TreeRenderRunTree(root);
        mesh->Animate(0.1f);
        // The quad covers canvas x 8..24, y 0..16: pixels 16..47 x 0..63.
        const auto pixels = RenderTree(std::move(mesh));
        EXPECT_TRUE(ShowsRgb(At(pixels, 20, 8), row.topLeft)) << row.flipU << row.flipV << Hex(At(pixels, 20, 8));
        EXPECT_TRUE(ShowsRgb(At(pixels, 44, 56), row.bottomRight)) << row.flipU << row.flipV
                                                                  << Hex(At(pixels, 44, 56));
    }
}

TEST_F(TreeRenderTest, TwoScreenGlowLeavesInASceneKeepThePictureAndBothDots)
{
    // Without a blur effect each glow-2 leaf only takes the picture drawn so
    // far and draws it back; both switches must leave picture and dots.
    StorePicture(kDotLink, 4, White);
    KXI_PSTree_Root root;
    KXI_PSTree_Leaf* left = PictureLeaf(root, kDotLink, 8.0f, 12.0f, 4);
    KXI_PSTree_Leaf* right = nullptr;
    // The right leaf has AddLeaf's size 4 and is offset 16 from the root at x 8, so its dot sits
    // at canvas x 24, pixel 48.
    AddLeaf<KXI_PSGeometry_Point>(root.children, &right)->offset.value = {16.0f, 0.0f, 0.0f};
    LinkPicture(*right, kDotLink);
    left->colours.colors.value = {0x000000FF};  // red
    right->colours.colors.value = {0x0000FF00}; // green
    left->glowMode.value = 2;
    right->glowMode.value = 2;
    auto mesh = TreeRenderRunTree(root);
    mesh->Animate(0.1f);
    EXPECT_EQ(mesh->NeedsRenderTarget(), 2);
    const auto pixels = RenderTree(std::move(mesh));
    EXPECT_TRUE(ShowsRgb(At(pixels, 16, 48), kRedRgb)) << Hex(At(pixels, 16, 48));
    EXPECT_TRUE(ShowsRgb(At(pixels, 48, 48), kGreenRgb)) << Hex(At(pixels, 48, 48));
    // The grey sample between the dots shows that neither pass smears the dots together.
    EXPECT_TRUE(ShowsRgb(At(pixels, 32, 48), kGrey)) << Hex(At(pixels, 32, 48));
    // The stripe samples at both top corners show the background picture survived both switches.
    EXPECT_TRUE(ShowsRgb(At(pixels, 4, 4), kStripes[0])) << Hex(At(pixels, 4, 4));
    EXPECT_TRUE(ShowsRgb(At(pixels, 60, 4), kStripes[3])) << Hex(At(pixels, 60, 4));
}

TEST_F(TreeRenderTest, ScreenGlowLeafKeepsThePictureAndBrightensNearItsParticle)
{
    StorePicture(kDotLink, 4, White);
    KXI_PSTree_Root root;
    KXI_PSTree_Leaf* leaf = PictureLeaf(root, kDotLink, 8.0f, 12.0f, 2);
    leaf->colours.colors.value = {0x00FF0000}; // blue
    leaf->glowMode.value = 2;
    leaf->glowColour.value = 0x00FFFFFF;
    // The glow strength is set to 0.
    leaf->glowSurface.strength.SetValue(0, nullptr);
    // The blur the shared module would give, as the leaf's own effect link.
    renderContext->pictureWidth = float(kPictureWidth);
    renderContext->pictureHeight = float(kPictureHeight);
    auto mesh = TreeRenderRunTree(root);
    // The effect is set on the leaf after the mesh is made; the running root shares this leaf
    // object, so the frame below draws with it.
    leaf->effect = manager->GetBuiltinEffect("gaussian-blur");
    ASSERT_TRUE(leaf->effect);
    leaf->glowSurface.SetEffect(leaf->effect.Get());
    ASSERT_GT(leaf->glowSurface.BlurredWidth(), 0);
    mesh->Animate(0.1f);
    const auto pixels = RenderTree(std::move(mesh));
    glow_expectations::ExpectScreenGlowNearTheDotKeepingThePicture(pixels);
}

} // namespace

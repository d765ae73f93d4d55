// Particle quads and their drawing: batch growth, texture coordinates and
// colours, and what a field system draws through the picture scene with
// each blend mode (headless read-back).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "objectmodel/ClassRegistry.h"
#include "particles/engine/systems/FieldPtclSys.h"
#include "particles/engine/ParticleEngineClasses.h"
#include "particles/engine/core/ParticleRoutines.h"
#include "render/quads/QuadTextured.h"
#include "tests/particles/engine/GlowExpectations.h"
#include "tests/render/PictureSceneTestSupport.h"
#include "tests/support/ParticleWriter.h"

namespace {

using namespace picture_scene_test;

// UseDot stores a 4 x 4 white picture under this link, so a dot's colour is the particle's own.
const LinkKey kDotLink{u"pictures\\dot.bmp", 11};

// Records the batch draws and the render-target switches.
class DrawRecorder : public DS_ABRender {
public:
    void PushView(std::uint32_t, std::uint32_t, int) override {}
    void PopView() override {}
    void DrawIndexedWithEffect(QuadBatchBuffer&, gfx::Effect&) override {}
    // A textured quad drawn with an effect is counted as a screen draw. This is the call that
    // draws a captured picture back.
    void DrawWithEffect(TexturedQuad&, gfx::Effect&) override { ++screenDraws; }
    // Only indexed batch draws are recorded, as the batch's quad capacity and the quad count asked
    // for.
    void DrawIndexedOptionalEffect(QuadBatchBuffer& batch, gfx::Effect*, std::uint32_t, std::uint32_t quads) override
    {
        draws.push_back({batch.QuadCapacity(), quads});
    }
    void DrawColoredWithEffect(QuadBatchBuffer&, gfx::Effect&) override {}
    void DrawSpriteList(MeshItem&) override {}
    void DrawTexturedBatch(DS_SpriteArrayObj&) override {}
    void DrawMeshList(TexturedBatch&) override {}
    void DrawMirrored(MirroredGrid&, int) override {}
    // Each switch lowers the caller's counter, so a caller that predicts the passes right sees the
    // counter end at 0.
    void SwitchRenderTarget(int& counter) override
    {
        --counter;
        ++switches;
    }
    gfx::Texture* GetTargetTexture() override { return nullptr; }
    TexturedQuad& GetBackgroundQuad() override { return background; }
    std::uint32_t GetWidth() const override { return 0; }
    std::uint32_t GetHeight() const override { return 0; }

    TexturedQuad background;
    std::vector<std::pair<std::int32_t, std::uint32_t>> draws; // capacity, quads drawn
    int switches = 0;
    int screenDraws = 0;
};

// Renders `mech` with a recorder: no batch and no screen quad drawn.
void ExpectNothingDrawn(KXI_ParticleSystemMech& mech)
{
    DrawRecorder recorder;
    int counter = 0;
    mech.RenderTo(recorder, counter);
    EXPECT_TRUE(recorder.draws.empty());
    EXPECT_EQ(recorder.screenDraws, 0);
}

class ParticleRenderTest : public PictureSceneTest {
protected:
    // Writes a one-frame solid picture into a resource record and reads it into the fixture's
    // manager, where the scene later finds it by link.
    void StorePicture(const LinkKey& link, std::uint32_t width, std::uint32_t height, std::uint32_t rgb)
    {
        DocResManagerRecord record;
        record.frames[link] = {StoredFrame{docres_test::SolidBmp(width, height, rgb), 0.0f}};
        DocumentWriter writer;
        writer.DocResManager(record);
        MemoryArchive archive(writer.Bytes());
        ReadDocResManagerRecord(archive.Reader(), *manager);
    }

    // A running field with one particle per position, standing still.
    std::unique_ptr<KXI_ParticleSystemMech> RunField(KXI_FieldPtclSys& field)
    {
        // Density 100 and a long lifetime give one still particle per position.
        field.density.SetValue(100, nullptr);
        field.lifetime.SetValue(100000, nullptr);
        auto object = field.CreateRenderObject();
        auto* mech = dynamic_cast<KXI_ParticleSystemMech*>(object.get());
        EXPECT_NE(mech, nullptr);
        // Ownership moves from the generic render object to the returned mech.
        object.release();
        std::unique_ptr<KXI_ParticleSystemMech> running(mech);
        // Animate(0) builds the first batch, so tests can read quads right away.
        running->Animate(0.0f);
        return running;
    }

    void UseDot(KXI_FieldPtclSys& field, std::uint32_t rgb, float x, float y)
    {
        StorePicture(kDotLink, 4, 4, 0xFFFFFF);
        // The link is added by id and path, then given the path and id again through
        // StorePathAndId before the field runs.
        field.params.textureLink.value.pictures.emplace_back(static_cast<std::int32_t>(kDotLink.id), kDotLink.path);
        field.params.textureLink.value.pictures.back().StorePathAndId(kDotLink.path, kDotLink.id);
        // Filtered textures, one colour and size 4 give a 4-unit dot of the given colour at the
        // given position.
        field.params.flags = ParticleSystemParams::kFlagFilteredTextures;
        field.params.colours.colors.value = {rgb};
        field.params.particleSize.value = 4;
        field.positions.AddPosition(x, y, 0.0f);
    }
};

TEST_F(ParticleRenderTest, BatchesOnlyGrowAndDrawTheirQuadCount)
{
    KXI_FieldPtclSys description;
    auto mech = RunField(description);
    ParticleSystemParams& block = mech->Controller().params;
    // Batch capacity only grows. It goes from 10 to 11, and asking for 5 keeps room for 11 quads
    // while the quad count to draw drops to 5.
    mech->PrepareBatch(0, 10, nullptr, block);
    EXPECT_EQ(mech->Batch(0)->QuadCapacity(), 10);
    mech->PrepareBatch(0, 11, nullptr, block);
    EXPECT_EQ(mech->Batch(0)->QuadCapacity(), 11);
    mech->PrepareBatch(0, 5, nullptr, block);
    EXPECT_EQ(mech->Batch(0)->QuadCapacity(), 11);
    EXPECT_EQ(mech->QuadCount(0), 5);

    DrawRecorder recorder;
    auto effect = LoadTestEffect();
    // DrawBatch draws the quad count, not the capacity, so the recorder sees 5.
    mech->DrawBatch(recorder, effect.Get(), "Copy", 0);
    ASSERT_EQ(recorder.draws.size(), 1u);
    EXPECT_EQ(recorder.draws[0].second, 5u);
    // Batches beyond the count do nothing.
    mech->PrepareBatch(3, 5, nullptr, block);
    mech->DrawBatch(recorder, effect.Get(), "Copy", 3);
    EXPECT_EQ(recorder.draws.size(), 1u);
    EXPECT_EQ(mech->Batch(3), nullptr);
}

TEST_F(ParticleRenderTest, FlipsAndColourClamp)
{
    KXI_FieldPtclSys description;
    auto mech = RunField(description);
    KXI_ParticleSystemCtrl& field = mech->Controller();
    // Both flips are on, with a frame that uses only 0.75 x 0.5 of its texture.
    field.params.flipHorizontal.value = 1;
    field.params.flipVertical.value = 1;
    SpriteFrameInfo padded;
    padded.uScale = 0.75f;
    padded.vScale = 0.5f;
    mech->PrepareBatch(0, 2, &padded, field.params);
    QuadBatchBuffer::QuadLock lock = mech->Batch(0)->LockQuads();
    QuadBatchVertex* v = lock.Get();
    ASSERT_NE(v, nullptr);
    // Vertices 4 to 7 form the second quad. With both flips its first vertex takes u = 0.75 and v
    // = 0, and its last takes u = 0 and v = 0.5, so the flips swap within the used part of the
    // texture rather than across 0..1.
    EXPECT_EQ(v[4].u, 0.75f);
    EXPECT_EQ(v[4].v, 0.0f);
    EXPECT_EQ(v[7].u, 0.0f);
    EXPECT_EQ(v[7].v, 0.5f);

    field.params.colours.transparency.SetValue(0, nullptr); // alpha byte 255 ...
    field.params.colours.transparency.Rescale(0.0f, 200.0f); // ... made 200
    field.params.colours.colors.value.clear();               // an empty list draws white
    // The colour factor scales alpha and clamps it. 200 x 2 = 400 is held at 0xFF, and 200 x 0.5 =
    // 100 gives 0x64.
    mech->SetQuadColour(v, 2.0f);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    mech->SetQuadColour(v, 0.5f);
    EXPECT_EQ(v[3].colour, 0x64FFFFFFu);
}

TEST_F(ParticleRenderTest, CellsOfAPaddedSheetScaleByTheExtent)
{
    KXI_FieldPtclSys description;
    description.params.textureLink.value.columns = 3;
    auto mech = RunField(description);
    KXI_ParticleSystemCtrl& field = mech->Controller();
    // Created after the run, this is the last particle, so its quad is the last one built.
    ParticleHandle& p = field.particles.Create({10.0f, 10.0f, 0.0f});
    // Cell width 1/3, height 1 and u offset 2/3 select the third of three columns.
    p->cell = {1.0f / 3.0f, 1.0f, 2.0f / 3.0f, 0.0f};
    field.params.particleSize.value = 2;
    SpriteFrameInfo padded;
    // The picture fills 300 of a 512-wide texture, so the cell's u range is scaled by 300/512.
    padded.uScale = 300.0f / 512.0f;
    field.params.textures = {padded};
    field.params.textures[0].frameTextures.push_back(white);
    field.params.BuildQuads(field.particles, *mech, 2, 0);
    QuadBatchBuffer::QuadLock lock = mech->Batch(0)->LockQuads();
    QuadBatchVertex* v = lock.Get();
    ASSERT_NE(v, nullptr);
    // The third cell of the picture's 300 px: u from 200/512 to 300/512.
    const std::int32_t last = mech->QuadCount(0) - 1;
    // The left edge is 2/3 x 300/512 = 200/512 and the right edge is 3/3 x 300/512 = 300/512.
    EXPECT_FLOAT_EQ(v[4 * last].u, 200.0f / 512.0f);
    EXPECT_FLOAT_EQ(v[4 * last + 2].u, 300.0f / 512.0f);
}

TEST_F(ParticleRenderTest, FieldDrawsItsDotWithEachBlendMode)
{
    auto light = MakeStripesLight(PicturePosition::kStretch);
    // Canvas 32 x 16 over a 64 x 64 target: a canvas unit is 2 x 4 pixels.
    KXI_FieldPtclSys normal;
    UseDot(normal, 0x00FFFFFF, 8.0f, 12.0f);
    KXI_FieldPtclSys sum;
    UseDot(sum, 0x00202020, 24.0f, 12.0f);
    // Blend mode 1 adds the dot's colour to what lies beneath.
    sum.params.blendMode.value = 1;
    auto a = RunField(normal);
    auto b = RunField(sum);
    ASSERT_EQ(a->Controller().particles.Size(), 1u);
    ASSERT_NE(a->Controller().params.FirstTexture(), nullptr);
    ASSERT_NE(a->Controller().params.effect.Get(), nullptr);
    EXPECT_EQ(a->QuadCount(0), 1);
    const RenderObjectList objects = {DS_SafePtr<KXI_RenderObj>(a.release()), DS_SafePtr<KXI_RenderObj>(b.release())};
    light->RenderFrame(objects, false);
    const auto pixels = BackBufferPixels();
    // Canvas (8, 12) is pixel (16, 48), where the white dot shows as it is. Canvas (24, 12) is
    // pixel (48, 48), where 0x20 added to each channel of the picture gives 0xA0A0A0. Pixel (32,
    // 48) between the dots and the stripe at (4, 4) stay untouched.
    EXPECT_TRUE(ShowsRgb(At(pixels, 16, 48), 0xFFFFFF)) << Hex(At(pixels, 16, 48));
    EXPECT_TRUE(ShowsRgb(At(pixels, 48, 48), 0xA0A0A0)) << Hex(At(pixels, 48, 48));
    EXPECT_TRUE(ShowsRgb(At(pixels, 32, 48), kGrey)) << Hex(At(pixels, 32, 48));
    EXPECT_TRUE(ShowsRgb(At(pixels, 4, 4), kStripes[0])) << Hex(At(pixels, 4, 4));
}

TEST_F(ParticleRenderTest, EachCellOfAnUnfilteredSheetShowsItsOwnColour)
{
    // A 3 x 1 sheet 300 pixels square, loaded unfiltered: padded to 512.
    const LinkKey sheet{u"pictures\\sheet.bmp", 12};
    DocResManagerRecord record;
    record.frames[sheet] = {StoredFrame{docres_test::BmpPicture(300, 300,
                                                                [](std::uint32_t x, std::uint32_t) {
                                                                    // x / 100 picks stripe 0, 1 or 2 for the three
                                                                    // 100-pixel columns.
                                                                    return kStripes[std::min(x / 100, 2u)];
                                                                }),
                                        0.0f}};
    DocumentWriter writer;
    writer.DocResManager(record);
    MemoryArchive archive(writer.Bytes());
    ReadDocResManagerRecord(archive.Reader(), *manager);

    auto light = MakeStripesLight(PicturePosition::kStretch);
    KXI_FieldPtclSys field;
    field.params.textureLink.value.pictures.emplace_back(0, sheet.path);
    field.params.textureLink.value.pictures.back().StorePathAndId(sheet.path, sheet.id);
    // No filtered flag is set, so the 300-pixel sheet is padded to 512 and the frame's uScale
    // drops below 1, as checked below.
    field.params.textureLink.value.columns = 3;
    field.params.particleSize.value = 4;
    field.params.colours.colors.value = {0x00FFFFFF};
    for (const float x : {6.0f, 16.0f, 26.0f})
        field.positions.AddPosition(x, 12.0f, 0.0f);
    auto mech = RunField(field);
    ASSERT_NE(mech->Controller().params.FirstTexture(), nullptr);
    EXPECT_LT(mech->Controller().params.FirstTexture()->uScale, 1.0f);
    for (const ParticleHandle& p : mech->Controller().particles.Particles()) {
        // x = 6, 16 and 26 give k = 0, 1 and 2, so each particle shows a different cell. Rounding
        // absorbs any float error in the position.
        const float k = std::round((p->position.x - 6.0f) / 10.0f);
        p->cell = {1.0f / 3.0f, 1.0f, k / 3.0f, 0.0f};
    }
    // A second animation at time 0 rebuilds the quads with the new cells.
    mech->Animate(0.0f);
    const RenderObjectList objects = {DS_SafePtr<KXI_RenderObj>(mech.release())};
    light->RenderFrame(objects, false);
    const auto pixels = BackBufferPixels();
    for (std::uint32_t k = 0; k < 3; ++k) {
        // Canvas x 6, 16 and 26 are pixels 12, 32 and 52. Each must show its own stripe, which
        // fails if the cell's u range ignores the 512 padding.
        const std::uint32_t x = 12 + 20 * k;
        EXPECT_TRUE(ShowsRgb(At(pixels, x, 48), kStripes[k])) << k << ": " << Hex(At(pixels, x, 48));
    }
}

TEST_F(ParticleRenderTest, ScreenGlowWithoutItsBlurStillShowsThePicture)
{
    auto light = MakeStripesLight(PicturePosition::kStretch);
    KXI_FieldPtclSys screen;
    UseDot(screen, 0x00FFFFFF, 8.0f, 12.0f);
    screen.params.glowMode.value = 2; // no blur effect in this test's resources
    auto mech = RunField(screen);
    const RenderObjectList objects = {DS_SafePtr<KXI_RenderObj>(mech.release())};
    // Glow mode 2 still takes one render-target pass even without a blur.
    EXPECT_EQ(light->CountRenderTargetPasses(objects), 1);
    light->RenderFrame(objects, false);
    const auto pixels = BackBufferPixels();
    // The dot and the picture around it both survive the capture and the draw back.
    EXPECT_TRUE(ShowsRgb(At(pixels, 16, 48), 0xFFFFFF)) << Hex(At(pixels, 16, 48));
    EXPECT_TRUE(ShowsRgb(At(pixels, 40, 48), kGrey)) << Hex(At(pixels, 40, 48));
    EXPECT_TRUE(ShowsRgb(At(pixels, 4, 4), kStripes[0])) << Hex(At(pixels, 4, 4));
    EXPECT_TRUE(ShowsRgb(At(pixels, 20, 4), kStripes[1])) << Hex(At(pixels, 20, 4));
}

TEST_F(ParticleRenderTest, GlowOverTheScreenSwitchesOnceAndMissingResourcesDrawNothing)
{
    KXI_FieldPtclSys description;
    description.params.glowMode.value = 2;
    description.positions.AddPosition(4.0f, 4.0f, 0.0f);
    auto mech = RunField(description); // no picture, no colours
    KXI_ParticleSystemCtrl& field = mech->Controller();
    field.params.colours.colors.value.clear();
    // Glow mode 2 asks for one pass while the mech is enabled; disabling it removes the pass.
    EXPECT_EQ(mech->NeedsRenderTarget(), 1);
    mech->SetEnabled(0);
    EXPECT_EQ(mech->NeedsRenderTarget(), 0);
    DrawRecorder recorder;
    int counter = 1;
    mech->Animate(0.1f);
    // Although disabled, the mech still switches once during RenderTo, lowering the counter from 1
    // to 0. It draws no batch and draws the captured picture back once.
    mech->RenderTo(recorder, counter);
    EXPECT_EQ(recorder.switches, 1);
    EXPECT_TRUE(recorder.draws.empty());
    EXPECT_EQ(recorder.screenDraws, 1); // the picture handed over is drawn back
    field.params.glowMode.value = 7; // unknown: no glow and no pass
    EXPECT_EQ(field.CountScreenPasses(), 0);
}

} // namespace

namespace {

class ParticleGlowTest : public ParticleRenderTest {
protected:
    // The blur the shared module would give, taken from the built-in effects.
    void GiveBlur(KXI_ParticleSystemMech& mech)
    {
        ParticleSystemParams& params = mech.Controller().params;
        // Takes the built-in gaussian blur and sizes the glow surface to the picture, with
        // strength 0, before resizing it.
        params.glowEffect = manager->GetBuiltinEffect("gaussian-blur");
        ASSERT_TRUE(params.glowEffect);
        params.glowSurface.SetEffect(params.glowEffect.Get());
        params.glowSurface.SetViewSize(std::int32_t(kPictureWidth), std::int32_t(kPictureHeight));
        params.glowSurface.strength.SetValue(0, nullptr);
        params.glowSurface.Resize();
    }

    std::vector<std::uint32_t> RenderGlowingDot(std::int32_t mode, COLORREF dotColour, COLORREF glowColour)
    {
        auto light = MakeStripesLight(PicturePosition::kStretch);
        KXI_FieldPtclSys field;
        UseDot(field, dotColour, 8.0f, 12.0f);
        field.params.glowMode.value = mode;
        field.params.glowColour.value = glowColour;
        // Size 2 keeps the dot small, so what lies beside it is glow and not dot.
        field.params.particleSize.value = 2;
        renderContext->pictureWidth = float(kPictureWidth);
        renderContext->pictureHeight = float(kPictureHeight);
        auto mech = RunField(field);
        GiveBlur(*mech);
        const RenderObjectList objects = {DS_SafePtr<KXI_RenderObj>(mech.release())};
        light->RenderFrame(objects, false);
        return BackBufferPixels();
    }
};

TEST_F(ParticleGlowTest, NormalGlowLaysItsColourAroundTheParticles)
{
    // A blue dot under the default yellow glow: the halo is yellow, not the
    // dot's colour times the glow's (black).
    const auto pixels = RenderGlowingDot(1, 0x00FF0000, 0x0000FFFF);
    // Pixel (22, 48) is canvas (11, 12), two units right of the dot's edge at x = 9, so only glow
    // reaches it. Red and green above 0x84 with blue below 0x7C read as yellow.
    const std::uint32_t halo = At(pixels, 22, 48);
    EXPECT_GT((halo >> 16) & 0xFF, 0x84u) << Hex(halo);
    EXPECT_GT((halo >> 8) & 0xFF, 0x84u) << Hex(halo);
    EXPECT_LT(halo & 0xFF, 0x7Cu) << Hex(halo);
    // Canvas x 28 is far from the dot, and the picture there is plain grey.
    EXPECT_TRUE(ShowsRgb(At(pixels, 56, 48), kGrey)) << Hex(At(pixels, 56, 48));
}

TEST_F(ParticleGlowTest, ScreenGlowBrightensNearTheParticlesAndKeepsThePicture)
{
    // White glow over the screen. The shared expectations check both the brightening near the dot
    // and the kept picture.
    const auto pixels = RenderGlowingDot(2, 0x00FF0000, 0x00FFFFFF);
    glow_expectations::ExpectScreenGlowNearTheDotKeepingThePicture(pixels);
}

} // namespace

// ---- guards: locks that fail, modes outside the known ones, missing pictures ----

namespace {

// Ways a batch that held three quads stops yielding vertex memory, and the
// quads the next build asks for.
struct LockFailure {
    const char* name;
    // Applied to batch 0 after the run, to take its vertex memory away.
    std::function<void(QuadBatchBuffer&)> breakBatch;
    bool noDevice; // growing the batch is refused as well
    // Particles added beyond the three, so the build must grow the batch, which the missing device
    // refuses.
    std::int32_t extraParticles;
};

// Three failures: the buffer released, the buffer reallocated with 12 vertices of another layout,
// and no device while extra particles force growth.
const LockFailure kLockFailures[] = {
    {"vertex buffer released", [](QuadBatchBuffer& b) { b.vertices.Release(); }, false, 0},
    {"vertex buffer of another layout",
     [](QuadBatchBuffer& b) { b.vertices.AllocateVertices(*GetResourceDevice(), 12); }, false, 0},
    {"no device to grow the batch", [](QuadBatchBuffer&) {}, true, 2},
};

TEST_F(ParticleRenderTest, BatchWithoutVertexMemoryDrawsNoQuadsThatFrame)
{
    using Build = void (*)(KXI_ParticleSystemMech&);
    // The three ways a batch gets filled; each must cope with every failure.
    const std::pair<const char*, Build> builders[] = {
        {"BuildQuads",
         [](KXI_ParticleSystemMech& m) {
             m.Controller().params.BuildQuads(m.Controller().particles, m, 2, 0);
         }},
        {"BuildSquareQuads",
         [](KXI_ParticleSystemMech& m) { m.Controller().BuildSquareQuads(m.Controller().particles, 1.0f); }},
        {"PrepareBatch",
         [](KXI_ParticleSystemMech& m) {
             const auto n = static_cast<std::int32_t>(m.Controller().particles.Size());
             m.PrepareBatch(0, n, nullptr, m.Controller().params);
         }},
    };
    auto effect = LoadTestEffect();
    for (const LockFailure& failure : kLockFailures) {
        for (const auto& [builderName, build] : builders) {
            SCOPED_TRACE(testing::Message() << failure.name << ", " << builderName);
            KXI_FieldPtclSys description;
            for (const float x : {2.0f, 6.0f, 10.0f})
                description.positions.AddPosition(x, 4.0f, 0.0f);
            auto mech = RunField(description);
            // The run built three quads, so a stale count of 3 would show if the failed build left
            // it in place.
            ASSERT_EQ(mech->QuadCount(0), 3);
            for (std::int32_t i = 0; i < failure.extraParticles; ++i)
                mech->Controller().particles.Create({1.0f, 1.0f, 0.0f});
            failure.breakBatch(*mech->Batch(0));
            {
                // The scope installs the resource device only for the build, and null in the
                // no-device case.
                const ResourceDeviceScope noDevice(failure.noDevice ? nullptr : device.get());
                build(*mech);
            }
            // Whatever the failure, the quad count falls to 0, and any draw recorded asks for no
            // quads.
            EXPECT_EQ(mech->QuadCount(0), 0);
            DrawRecorder recorder;
            mech->DrawBatch(recorder, effect.Get(), "Copy", 0);
            for (const auto& [capacity, quads] : recorder.draws)
                EXPECT_EQ(quads, 0u) << "stale quads drawn from a capacity of " << capacity;
        }
    }
}

TEST_F(ParticleRenderTest, UnknownBlendModesDrawAsNormal)
{
    struct Case {
        std::int32_t mode;
        std::uint32_t shown; // a dark grey dot over the grey picture
    };
    // Only mode 1 adds: 0x20 on grey gives 0xA0A0A0. Mode 2, negative values and values past the
    // known modes draw the dot as it is.
    for (const Case& c : {Case{1, 0xA0A0A0}, Case{2, 0x202020}, Case{-1, 0x202020}, Case{255, 0x202020}}) {
        SCOPED_TRACE(c.mode);
        auto light = MakeStripesLight(PicturePosition::kStretch);
        KXI_FieldPtclSys field;
        UseDot(field, 0x00202020, 24.0f, 12.0f);
        field.params.blendMode.value = c.mode;
        const RenderObjectList objects = {DS_SafePtr<KXI_RenderObj>(RunField(field).release())};
        light->RenderFrame(objects, false);
        const auto pixels = BackBufferPixels();
        EXPECT_TRUE(ShowsRgb(At(pixels, 48, 48), c.shown)) << Hex(At(pixels, 48, 48));
    }
}

TEST_F(ParticleRenderTest, GlowModesOutsideOneAndTwoAreNoGlow)
{
    // This test's resources hold no blur effect: glow mode 1 then draws no
    // glow, glow mode 2 still hands the picture over and draws it back.
    struct Case {
        std::int32_t mode;
        int passes;
        int screenDraws;
    };
    // Only mode 2 needs a pass and draws the capture back. Modes 0, 3 and -2 need neither, and
    // neither does mode 1 without a blur.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 0}, Case{2, 1, 1}, Case{3, 0, 0}, Case{-2, 0, 0}}) {
        SCOPED_TRACE(c.mode);
        KXI_FieldPtclSys field;
        UseDot(field, 0x00FFFFFF, 8.0f, 12.0f);
        field.params.glowMode.value = c.mode;
        auto mech = RunField(field);
        ASSERT_FALSE(mech->Controller().params.glowEffect);
        EXPECT_EQ(mech->NeedsRenderTarget(), c.passes);
        DrawRecorder recorder;
        // The counter starts at the predicted passes and must end at 0.
        int counter = c.passes;
        mech->RenderTo(recorder, counter);
        EXPECT_EQ(recorder.switches, c.passes);
        EXPECT_EQ(counter, 0);
        EXPECT_EQ(recorder.screenDraws, c.screenDraws);
        ASSERT_EQ(recorder.draws.size(), 1u) << "the particles alone, no capture";
        EXPECT_EQ(recorder.draws[0].second, 1u);
    }
}

TEST_F(ParticleRenderTest, LegacyBlocksWithoutPicturesLeaveTheLinkEmptyAndDrawNothing)
{
    RegisterParticleEngineClasses();
    struct Case {
        std::int32_t controller;
        std::int32_t block;
    };
    // Controller versions 1 to 5 over a version 1 block, plus version 5 over a version 6 block.
    // The writer puts no picture in any of them.
    const Case cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "controller " << c.controller << ", block " << c.block);
        particle_writer::FieldFields fields;
        fields.positions = {{4.0f, 4.0f, 0.0f}};
        fields.controller.version = c.controller;
        fields.controller.block.version = c.block;
        fields.controller.block.particleSize = 4;
        DocumentWriter writer;
        particle_writer::WriteFieldSystem(writer, fields);
        MemoryArchive archive(writer.Bytes());
        std::unique_ptr<DS_IOF_Item> item = ReadSceneObject(archive.Reader());
        auto* field = dynamic_cast<KXI_FieldPtclSys*>(item.get());
        ASSERT_NE(field, nullptr);
        // The link must stay empty: no pictures, no source path and a source id of 0.
        const DS_NamedFileLinkData& link = field->params.textureLink.value;
        EXPECT_TRUE(link.pictures.empty());
        EXPECT_TRUE(link.sourcePath.empty());
        EXPECT_EQ(link.sourceId, 0);

        // Running without a picture gives no first texture, so neither a batch nor a screen quad
        // is drawn.
        auto mech = RunField(*field);
        EXPECT_EQ(mech->Controller().params.FirstTexture(), nullptr);
        ExpectNothingDrawn(*mech);
    }
}

} // namespace

namespace {

TEST_F(ParticleGlowTest, FirstPictureWithoutAFrameDrawsNothingGlowIncluded)
{
    // A missing picture first; a 6 x 3 picture that exists (half as high as
    // wide, padded to 8 x 4) comes second and is not used.
    const LinkKey wide{u"pictures\\wide.bmp", 13};
    // A 6 x 3 picture padded to 8 x 4 gives uScale 6/8 = 0.75.
    StorePicture(wide, 6, 3, 0xFFFFFF);
    KXI_FieldPtclSys description;
    auto& pictures = description.params.textureLink.value.pictures;
    // The missing link comes first and the stored one second.
    for (const LinkKey& link : {LinkKey{u"pictures\\missing.bmp", 99}, wide}) {
        pictures.emplace_back(0, link.path);
        pictures.back().StorePathAndId(link.path, link.id);
    }
    description.params.colours.colors.value = {0x00FFFFFF};
    description.params.particleSize.value = 4;
    description.params.glowMode.value = 1;
    description.positions.AddPosition(8.0f, 12.0f, 0.0f);
    auto mech = RunField(description);
    GiveBlur(*mech);
    const ParticleSystemParams& params = mech->Controller().params;
    ASSERT_EQ(params.textures.size(), 2u);
    ASSERT_TRUE(params.textures[1].HasTexture());
    ASSERT_EQ(params.textures[1].uScale, 0.75f);
    // Only the first picture counts. With no frame for it there is no first texture, even though
    // the second picture loaded.
    EXPECT_EQ(params.FirstTexture(), nullptr);

    // The quad is built with ratio 1 over extents 1.
    ASSERT_EQ(mech->QuadCount(0), 1);
    QuadBatchBuffer::QuadLock lock = mech->Batch(0)->LockQuads();
    QuadBatchVertex* v = lock.Get();
    ASSERT_NE(v, nullptr);
    // Size 4 both ways, with u and v spanning the full 0..1, means the quad uses neither the
    // second picture's 0.75 scale nor its 2:1 shape.
    EXPECT_FLOAT_EQ(v[0].y - v[1].y, 4.0f);
    EXPECT_FLOAT_EQ(v[2].x - v[0].x, 4.0f);
    EXPECT_EQ(v[0].u, 0.0f);
    EXPECT_EQ(v[2].u, 1.0f);
    EXPECT_EQ(v[0].v, 1.0f);
    EXPECT_EQ(v[1].v, 0.0f);
    lock.Unlock();

    // Even with a blur given, a field whose first picture has no frame draws nothing, glow
    // included.
    ExpectNothingDrawn(*mech);
}

} // namespace

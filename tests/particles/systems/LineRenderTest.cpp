// The lines drawn through the player's frame on the headless scene: the
// screen passes each line claims against the switches it makes, a ribbon
// along its path, the multiply blend, and the picture handed over by a line
// that glows over the screen.

#include <gtest/gtest.h>

#include <functional>

#include "tests/particles/systems/LineTestSupport.h"
#include "tests/render/RenderObjectTestSupport.h"

namespace {

using namespace line_test;
using namespace line_writer;

// The layer colour as a record stores it; the pixel checks below expect it to come out on screen
// as kRedRgb.
constexpr std::uint32_t kRedColourRef = 0x000000FF;
// Link of the all-white picture that MakeWhiteLight stores in the manager and shows stretched
// behind the multiply test.
const LinkKey kWhitePicture{u"pictures\\white.bmp", 31};

// One combination of the four stored switches that LineKinds writes into each line kind; the
// pass-count test sweeps every combination of the listed values.
struct Setting {
    // Layer blend mode; of the swept values only 1 is expected to need a screen pass.
    std::int32_t blend;
    // Glow mode of the ribbon layer; of the swept values only 2 is expected to add a screen pass.
    std::int32_t layerGlow;
    // Whether the line shows its head particles; the head glow only adds a pass while this is
    // nonzero.
    std::int32_t show;
    // Glow mode of the head block; 2 adds a pass, but only together with a nonzero show.
    std::int32_t headGlow;
};

// A line of each kind along y = 12 of the canvas, its layer red.
std::vector<std::function<void(DocumentWriter&, const Setting&)>> LineKinds()
{
    // The red ribbon layer that all three kinds share, with the setting's blend mode and layer
    // glow written in.
    const auto layer = [](const Setting& s) {
        BlockFields block = Ribbon();
        block.colours = {kRedColourRef};
        block.blendMode = s.blend;
        block.glowMode = s.layerGlow;
        return block;
    };
    // A head controller at 25 percent size that carries the setting's head glow.
    const auto head = [](const Setting& s) {
        ControllerFields controller = HeadController(25);
        controller.block.glowMode = s.headGlow;
        return controller;
    };
    // Index 0 is the growing line, 1 the shooting line and 2 the waving line; the ribbon test
    // takes the ribbon batch as 1 only for index 1, and the glow test reads index 0.
    return {
        [=](DocumentWriter& w, const Setting& s) {
            GrowingFields f;
            f.base.width = 4;
            // The span from canvas x 4 to x 28 at y 12; the pixel checks pick points on it, above
            // it and before its start.
            f.base.line.points = Straight(4.0f, 28.0f, 12.0f);
            f.base.line.showParticles = s.show;
            f.base.line.layer = layer(s);
            f.base.line.controller = head(s);
            WriteGrowingLine(w, f);
        },
        [=](DocumentWriter& w, const Setting& s) {
            ShootingFields f;
            f.points = Straight(4.0f, 28.0f, 12.0f);
            f.layer = layer(s);
            // Zero intervals fire one shot per frame, so the ribbon is drawn from the first steps
            // on.
            f.minimumInterval = 0.0f;
            f.maximumInterval = 0.0f;
            f.speed = 10;
            f.tailDelay = 20;
            f.width = 4;
            f.showParticles = s.show;
            f.controller = head(s);
            WriteShootingLine(w, f);
        },
        [=](DocumentWriter& w, const Setting& s) {
            WavingFields f;
            f.width = 4;
            f.layer = layer(s);
            f.showParticles = s.show;
            // The waving line takes its ends directly rather than as spline points, but it covers
            // the same span as the other two kinds.
            f.start = {4.0f, 12.0f, 0.0f};
            f.end = {28.0f, 12.0f, 0.0f};
            f.controller = head(s);
            WriteWavingLine(w, f);
        },
    };
}

// Writes kind `kind` with setting `s` and reads it back as the common controller base; the result
// is null, with a failure recorded by ReadLine, when the record is of another class or is not read
// whole.
std::unique_ptr<KXI_ParticleSystemCtrl> ReadKind(std::size_t kind, const Setting& s)
{
    DocumentWriter w;
    // LineKinds builds all three writers on each call, and only the one at `kind` is run.
    LineKinds()[kind](w, s);
    return ReadLine<KXI_ParticleSystemCtrl>(w);
}

class LineRenderTest : public LineSceneTest {
protected:
    // Stores a 64 x 64 BMP that is white at every pixel as a texture-set record under
    // kWhitePicture, reads it into the scene's manager, and returns a light that shows it
    // stretched.
    std::unique_ptr<DS_2D_Light> MakeWhiteLight()
    {
        ModuleResourceBlob stored(u"white.bmp");
        stored.SetBytes(docres_test::BmpPicture(kPictureWidth, kPictureHeight, [](std::uint32_t, std::uint32_t) {
            return 0xFFFFFFu;
        }));
        DocResManagerRecord record;
        record.textureSetRecords[kWhitePicture] = {stored};
        DocumentWriter writer;
        writer.DocResManager(record);
        MemoryArchive archive(writer.Bytes());
        // Reading the record is the step that puts the picture into the manager; MakeLight then
        // finds it under the same key.
        ReadDocResManagerRecord(archive.Reader(), *manager);
        return MakeLight(kWhitePicture, PicturePosition::kStretch);
    }

    // Animates every object through `frames` steps at 0.1, 0.2, ... seconds, then renders one
    // frame of the light with all of them and returns the back buffer. With the default of 2, the
    // objects were last animated at 0.2 s when they are drawn.
    std::vector<std::uint32_t> Frame(DS_2D_Light& light, const RenderObjectList& objects, int frames = 2)
    {
        for (int frame = 1; frame <= frames; ++frame) {
            for (const auto& object : objects)
                object->Animate(0.1f * static_cast<float>(frame));
        }
        light.RenderFrame(objects, false);
        return BackBufferPixels();
    }

    // A non-fatal check that the pixel at (x, y) shows `rgb`, as ShowsRgb judges it; on failure it
    // reports both values in hex together with `what`, so the failing case is named.
    static void ExpectShows(const std::vector<std::uint32_t>& pixels, std::uint32_t x, std::uint32_t y,
                            std::uint32_t rgb, const std::string& what)
    {
        const std::uint32_t pixel = At(pixels, x, y);
        EXPECT_TRUE(ShowsRgb(pixel, rgb)) << what << ": (" << x << ", " << y << ") shows " << quad_test::Hex(pixel)
                                          << ", expected " << quad_test::Hex(rgb);
    }
};

TEST_F(LineRenderTest, ScreenPassesMatchTheSwitchesOfEveryCombination)
{
    for (std::size_t kind = 0; kind < LineKinds().size(); ++kind) {
        for (const std::int32_t blend : {0, 1, 7}) {
            for (const std::int32_t layerGlow : {0, 1, 2}) {
                for (const std::int32_t show : {0, 1}) {
                    for (const std::int32_t headGlow : {0, 2}) {
                        const Setting s{blend, layerGlow, show, headGlow};
                        // Each switch that asks for a screen pass adds one. For example, blend 1,
                        // layer glow 2, show 0 and head glow 2 give 2, because the head's glow is
                        // not counted while the particles are hidden.
                        const int expected =
                            (blend == 1 ? 1 : 0) + (layerGlow == 2 ? 1 : 0) + (show && headGlow == 2 ? 1 : 0);
                        auto description = ReadKind(kind, s);
                        ASSERT_NE(description, nullptr);
                        RunningLine running = Run(*description);
                        // One step, so that the line has something to render before its passes are
                        // counted.
                        running.Mech().Animate(0.1f);
                        render_object_test::RecordingRenderer renderer;
                        // RenderTo takes one from this count for each screen pass; the most any
                        // combination expects is 3, so the count stays above zero.
                        int counter = 10;
                        running.Mech().RenderTo(renderer, counter);
                        const std::string what = "kind " + std::to_string(kind) + " blend " + std::to_string(blend) +
                                                 " layer glow " + std::to_string(layerGlow) + " show " +
                                                 std::to_string(show) + " head glow " + std::to_string(headGlow);
                        // All three counts must agree: the passes the mech says it needs, the
                        // switches the renderer saw, and the amount taken from the counter.
                        EXPECT_EQ(running.Mech().NeedsRenderTarget(), expected) << what;
                        EXPECT_EQ(renderer.switches, expected) << what;
                        EXPECT_EQ(counter, 10 - expected) << what;
                    }
                }
            }
        }
    }
}

TEST_F(LineRenderTest, RibbonsLieAlongTheirPaths)
{
    // Canvas 32 x 16 over 64 x 64: a canvas point (x, y) shows at (2x, 4y).
    for (std::size_t kind = 0; kind < LineKinds().size(); ++kind) {
        // Each kind is drawn over a fresh striped backdrop of its own.
        auto light = MakeStripesLight(PicturePosition::kStretch);
        // All switches are off, so there are no screen passes and only the ribbon is drawn.
        auto description = ReadKind(kind, Setting{0, 0, 0, 0});
        RunningLine running = Run(*description);
        const RenderObjectList objects = {running.object};
        const auto pixels = Frame(*light, objects);
        const std::string what = "kind " + std::to_string(kind);
        const std::int32_t ribbon = kind == 1 ? 1 : 0;
        EXPECT_GT(running.Mech().QuadCount(ribbon), 0) << what;
        // Canvas (6, 12) lies on the line; (6, 9) lies 3 units above it, outside a ribbon 4 wide;
        // pixel x 3 is canvas x 1.5, before the start at x 4.
        ExpectShows(pixels, 2 * 6, 4 * 12, kRedRgb, what);
        ExpectShows(pixels, 2 * 6, 4 * 9, kGrey, what);
        ExpectShows(pixels, 2 * 2 - 1, 4 * 12, kGrey, what);
    }
}

TEST_F(LineRenderTest, MultiplyKeepsThePictureUnderWhiteAndFiltersItUnderColour)
{
    // Which input of the ribbon is taken away: nothing, its pictures, or its prerender surface;
    // without either one the ribbon leaves the white picture unchanged.
    enum class Lacking { kNothing, kTexture, kSurface };
    for (const Lacking lacking : {Lacking::kNothing, Lacking::kTexture, Lacking::kSurface}) {
        auto light = MakeWhiteLight();
        GrowingFields f;
        f.base.width = 4;
        f.base.line.points = Straight(4.0f, 28.0f, 12.0f);
        f.base.line.layer = Ribbon();
        f.base.line.layer.colours = {kRedColourRef};
        f.base.line.layer.blendMode = 1;
        if (lacking == Lacking::kTexture)
            f.base.line.layer.pictures.clear();
        f.base.line.controller = HeadController();
        DocumentWriter w;
        WriteGrowingLine(w, f);
        auto description = ReadLine<KXI_GrovingLine>(w);
        RunningLine running = Run(*description);
        if (lacking == Lacking::kSurface)
            running.Line<KXI_GrovingLine>().lineLayer.surface = KXI_PrerenderSurface();
        const auto pixels = Frame(*light, {running.object});
        const std::string what = "lacking " + std::to_string(static_cast<int>(lacking));
        // At mid-line (16, 12), the red ribbon multiplied over white gives red only when both the
        // picture and the surface are present; (16, 6) lies off the line and (30, 12) lies past
        // its end at 28, so both stay white.
        ExpectShows(pixels, 2 * 16, 4 * 12, lacking == Lacking::kNothing ? kRedRgb : 0xFFFFFF, what);
        ExpectShows(pixels, 2 * 16, 4 * 6, 0xFFFFFF, what);
        ExpectShows(pixels, 2 * 30, 4 * 12, 0xFFFFFF, what);
    }
}

TEST_F(LineRenderTest, ScreenGlowLineHandsTheRibbonOnToTheNextReader)
{
    auto light = MakeStripesLight(PicturePosition::kStretch);
    // A growing line with layer glow 2, the one switch here that passes the ribbon on through a
    // screen pass.
    auto description = ReadKind(0, Setting{0, 2, 0, 0});
    ProbeLog log;
    gfx::Ref<gfx::Effect> copy = LoadTestEffect();
    // The probe comes after the line in the list, so it reads what the line left behind.
    const RenderObjectList objects = {Run(*description).object, ReaderProbe("reader", log, *copy)};
    const auto pixels = Frame(*light, objects);
    // The reader draws back only what it was handed: the ribbon reached it.
    ASSERT_NE(log.Find("reader"), nullptr);
    ExpectShows(pixels, 2 * 16, 4 * 12, kRedRgb, "drawn back");
    ExpectShows(pixels, 2 * 16, 4 * 9, kGrey, "drawn back");
    // Pixel (4, 4) lies far from the line and still shows the first stripe of the backdrop.
    ExpectShows(pixels, 4, 4, kStripes[0], "drawn back");
}

// A tail that never leaves the start keeps every shot's pair alive; with a
// shot every microsecond the list fills in one frame and would grow by a
// list's worth each frame after. It stops at the particle limit, and the
// ribbons it holds are still drawn along the path.
TEST_F(LineRenderTest, ShootingLineWithAnEndlessTailStaysBoundedAndDrawn)
{
    auto light = MakeStripesLight(PicturePosition::kStretch);
    ShootingFields f;
    f.points = Straight(4.0f, 28.0f, 12.0f);
    f.layer = Ribbon();
    f.layer.colours = {kRedColourRef};
    // A shot every microsecond means far more shots are due in the first 0.1 s step than the list
    // can hold.
    f.minimumInterval = 1e-6f;
    f.maximumInterval = 1e-6f;
    f.speed = 1000; // a shot particle passes the end in its first step
    // The largest 32-bit delay, so a pair never ends and only the particle limit bounds the list.
    f.tailDelay = 0xFFFFFFFFu;
    f.width = 4;
    f.controller = HeadController();
    DocumentWriter w;
    WriteShootingLine(w, f);
    auto description = ReadLine<KXI_ShootingLine>(w);
    ASSERT_NE(description, nullptr);
    RunningLine running = Run(*description);
    const auto& line = running.Line<KXI_ShootingLine>();
    // Frames at 0.1 s, then at 0.1, 0.2 and 0.3 s.
    for (const int frames : {1, 3}) {
        const auto pixels = Frame(*light, {running.object}, frames);
        const std::string what = "up to frame " + std::to_string(frames);
        // The pairs stay at exactly the limit after one frame and after three more, instead of
        // growing each frame.
        EXPECT_EQ(line.pairs.size(), static_cast<std::size_t>(InnerParticleList::kMaxParticles)) << what;
        EXPECT_GT(running.Mech().QuadCount(1), 0) << what;
        // Near both ends of the path (canvas x 6 and x 26) the ribbon shows red, and 3 units above
        // it the grey backdrop shows.
        ExpectShows(pixels, 2 * 6, 4 * 12, kRedRgb, what);
        ExpectShows(pixels, 2 * 26, 4 * 12, kRedRgb, what);
        ExpectShows(pixels, 2 * 16, 4 * 9, kGrey, what);
    }
}

} // namespace

// The fire, day-to-night and heat-shimmer effects: their stored levels, the
// inputs they set against the numbers their values give, the fire's grid
// and clip-plane handling, read back from their effects on a recording
// host.

#include <gtest/gtest.h>

#include <cmath>

#include "effects/DayNightHeatFX.h"
#include "effects/FireFX.h"
#include "platform/gfx/Device.h"
#include "render/view/RenderContext.h"
#include "render/timing/Timing.h"
#include "tests/effects/ImageEffectTestSupport.h"
#include "tests/render/DocResManagerTestSupport.h"
#include "tests/render/QuadTestSupport.h"
#include "tests/support/RecordingArchive.h"

namespace image_effect_test {
namespace {

using namespace image_effect_writer;

// Stands in for an effect's timeline with a level that the test fixes.
class FixedLevel : public KXI_Timing {
public:
    // The constructor stores the level in the base's m_level, and this class adds nothing that
    // changes it afterwards.
    explicit FixedLevel(float level) { m_level = level; }
};

// Hands the effect a new timeline that always carries `level`; the effect takes ownership through
// the unique_ptr, and its next Apply reads that level.
void SetLevel(DS_FX_Constructor& fx, float level)
{
    fx.timing.SetTimeline(std::make_unique<FixedLevel>(level));
}

// A host that also notes the clip-plane state each draw ran with.
class ClipPlaneHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    // Both draw overrides note the clip-plane state before passing the draw on, so the record
    // shows the state during the draw and not the one the effect restores afterwards.
    void DrawIndexedWithEffect(QuadBatchBuffer& item, gfx::Effect& effect) override
    {
        NoteClipPlanes();
        RecordingHost::DrawIndexedWithEffect(item, effect);
    }
    void DrawWithEffect(TexturedQuad& quad, gfx::Effect& effect) override
    {
        NoteClipPlanes();
        RecordingHost::DrawWithEffect(quad, effect);
    }
    // The state is zeroed first, so a read that leaves it untouched records 0.
    void NoteClipPlanes()
    {
        std::uint32_t state = 0;
        GetResourceDevice()->GetRenderState(gfx::RenderState::ClipPlaneEnable, &state);
        clipPlanesWhileDrawing.push_back(state);
    }
    // One entry per draw, grid and quad alike, in draw order.
    std::vector<std::uint32_t> clipPlanesWhileDrawing;
};

class FireHeatEffectsTest : public docres_test::ManagerDeviceTest {
protected:
    void SetUp() override
    {
        docres_test::ManagerDeviceTest::SetUp();
        // The projection gets a known value before the context is made current for the effects to
        // read.
        context.projection = math::Matrix{};
        scope = std::make_unique<CurrentRenderContextScope>(&context);
    }
    void TearDown() override
    {
        // The scope goes first, so the context stops being current before the base fixture tears
        // down the manager and the device.
        scope.reset();
        docres_test::ManagerDeviceTest::TearDown();
    }

    // Attaches the effect to the manager's texture slot for its key, which builds its device
    // objects; effects with the same key share that slot.
    template <class T>
    T& Attached(T& fx)
    {
        fx.Attach(&manager->GetGuidTexture(fx.key));
        return fx;
    }

    RenderContext context;
    std::unique_ptr<CurrentRenderContextScope> scope;
    // The 640 x 320 target size is what bg_scale_factor falls back on while no picture size is
    // known.
    ClipPlaneHost host{640, 320};
};

std::vector<TexturedQuadVertex> GridVertices(const QuadBatchBuffer& grid)
{
    return quad_test::BufferRecords<TexturedQuadVertex>(grid.vertices.Buffer());
}

// ---- stored form

TEST_F(FireHeatEffectsTest, FireRecordsOfEveryVersionReadTheirOwnFieldsAndTheBase)
{
    struct Case {
        std::int32_t version;
        bool ownFields;
    };
    for (const Case& c : {Case{1, false}, Case{2, true}, Case{3, true}}) {
        SCOPED_TRACE(c.version);
        FireFields f;
        f.version = c.version;
        f.colour1 = 0x00FF00;
        f.colour2 = 0x0000FF;
        f.spareInt = 7;
        f.pattern = {u"pictures\\flame.bmp", 21};
        f.noise = {u"pictures\\noise.bmp", 22};
        f.region = {1, 2, 0, 1, 40, 0, 30, 2, 0, 30, 40, 0};
        f.extraInt = 9;
        f.density = 120;
        f.brightness = 30;
        f.patternWidth = 50;
        // Base version 2 stores no region or extra int of its own, so any values there must come
        // from the fire record.
        f.fx.version = 2; // a base without region and extra int
        f.fx.speed = 75;
        DocumentWriter w;
        WriteFire(w, f);
        auto fire = ReadRecord<DS_FireFX>(w);
        ASSERT_NE(fire, nullptr);
        EXPECT_EQ(fire->speed.value, 75u);
        if (!c.ownFields) {
            const DS_FireFX defaults;
            // Version 1 has no own fields, so colours, links and levels keep their defaults.
            EXPECT_EQ(fire->colour1.value, 0xFFFFu);
            EXPECT_EQ(fire->colour2.value, 0xFFu);
            EXPECT_EQ(fire->patternLink.Id(), kCommonResFirePicture);
            EXPECT_EQ(fire->noiseLink.Id(), kCommonResFireNoisePicture);
            EXPECT_FLOAT_EQ(fire->density.Scaled(), 0.0f);
            EXPECT_FLOAT_EQ(fire->brightness.Scaled(), 0.3f);
            EXPECT_FLOAT_EQ(fire->patternWidth.Scaled(), 1.0f);
            continue;
        }
        EXPECT_EQ(fire->colour1.value, 0x00FF00u);
        EXPECT_EQ(fire->colour2.value, 0x0000FFu);
        EXPECT_EQ(fire->spareInt.value, 7);
        EXPECT_EQ(fire->patternLink.Id(), 21);
        EXPECT_EQ(fire->noiseLink.Id(), 22);
        // The stored values scale as density (120 - 100) / 100 = 0.2, brightness 30 / 50 = 0.6 and
        // width 50 / 100 = 0.5.
        EXPECT_NEAR(fire->density.Scaled(), 0.2f, 1e-6f);
        EXPECT_FLOAT_EQ(fire->brightness.Scaled(), 0.6f);
        EXPECT_FLOAT_EQ(fire->patternWidth.Scaled(), 0.5f);
        // Version 2's region and extra int land in the base, as a base of
        // version 3 would put them.
        const bool inBase = c.version == 2;
        // Only version 2 fills the base's region and extra int; version 3 leaves them at zero.
        EXPECT_EQ(fire->region.corners[3].value.x, inBase ? 30.0f : 0.0f);
        EXPECT_EQ(fire->region.corners[1].value.y, inBase ? 40.0f : 0.0f);
        EXPECT_EQ(fire->extraInt.value, inBase ? 9 : 0);
    }
}

TEST_F(FireHeatEffectsTest, SavedEffectsReadBackWithTheirValues)
{
    DS_FireFX fire;
    fire.colour1.value = 0x123456;
    fire.density.SetValue(60, nullptr);
    fire.patternLink.StorePathAndId(u"pictures\\flame.bmp", 31);
    DS_DayToNight night;
    night.multiplyColour.value = 0x405060;
    night.softLightColour.SetHSB(200, 50, 70);
    night.desaturation.SetValue(80, nullptr);
    DS_HeatDistortion heat;
    heat.shimmerSpeed.SetValue(9, nullptr);
    heat.strength.SetValue(44, nullptr);
    heat.bumpScale.SetValue(12, nullptr);
    for (DS_FX_Constructor* fx : std::initializer_list<DS_FX_Constructor*>{&fire, &night, &heat}) {
        RecordingArchive archive;
        fx->Save(ArchiveWriter(archive));
        DocumentWriter w;
        // The saved bytes go into a document writer, so ReadRecord parses exactly what Save wrote.
        w.Raw(archive.writer.Bytes());
        if (fx == &fire) {
            auto read = ReadRecord<DS_FireFX>(w);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->colour1.value, 0x123456u);
            // A density of 60 reads back as (60 - 100) / 100 = -0.4.
            EXPECT_FLOAT_EQ(read->density.Scaled(), -0.4f);
            EXPECT_EQ(read->patternLink.Id(), 31);
        } else if (fx == &night) {
            auto read = ReadRecord<DS_DayToNight>(w);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->multiplyColour.value, 0x405060u);
            EXPECT_EQ(read->softLightColour.hue.value, 200u);
            // The soft-light channels are derived from the HSB values, so they are compared with
            // the saved object's channels and not with fixed numbers.
            EXPECT_FLOAT_EQ(read->softLightColour.r, night.softLightColour.r);
            EXPECT_FLOAT_EQ(read->desaturation.Scaled(), 0.8f);
        } else {
            auto read = ReadRecord<DS_HeatDistortion>(w);
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->shimmerSpeed.value, 9u);
            // A strength of 44 reads back as 0.088, and a bump scale of 12 as 1 - 0.108.
            EXPECT_FLOAT_EQ(read->strength.Scaled(), 0.088f);
            EXPECT_FLOAT_EQ(read->bumpScale.Scaled(), 1.0f - 0.108f);
        }
    }
}

// ---- fire

TEST_F(FireHeatEffectsTest, FireInputsFollowTheLevelColoursAndPhase)
{
    DS_FireFX fire;
    Attached(fire);
    ASSERT_TRUE(fire.effect);
    struct Case {
        float level;
        float brightness;
        float density;
    };
    // Brightness follows the square of the level (0.3 x 0.5² = 0.075), and density drops by 1 -
    // level from the default 0.
    for (const Case& c : {Case{1.0f, 0.3f, 0.0f}, Case{0.5f, 0.075f, -0.5f}, Case{0.0f, 0.0f, -1.0f}}) {
        SCOPED_TRACE(c.level);
        SetLevel(fire, c.level);
        fire.Apply(host);
        ExpectFloats(*fire.effect, "Brightness", {c.brightness});
        ExpectFloats(*fire.effect, "Density", {c.density});
    }
    ExpectFloats(*fire.effect, "ColorK1", {1.0f, 0.0f, 0.0f});
    ExpectFloats(*fire.effect, "ColorK2", {0.0f, 1.0f, 0.0f});
    // The mask is looked up in picture pixels: the target's size only
    // while no picture is known.
    ExpectFloats(*fire.effect, "bg_scale_factor", {1.0f / 640.0f, 1.0f / 320.0f});
    manager->ScreenInfoRecord().pictureWidth = 1000;
    manager->ScreenInfoRecord().pictureHeight = 250;
    fire.Apply(host);
    ExpectFloats(*fire.effect, "bg_scale_factor", {1.0f / 1000.0f, 1.0f / 250.0f});
    // Resetting the screen info keeps the picture size out of the Applies that follow.
    manager->ScreenInfoRecord() = ScreenInfo{};
    // Phase 10: speed factor 1 over ten seconds.
    for (float t = 0.2f; t < 10.01f; t += 0.2f)
        fire.Update(t);
    ASSERT_NEAR(fire.Phase(), 10.0f, 1e-3f);
    // Modes 0 and 1 both select the Main technique.
    for (std::int32_t mode : {0, 1}) {
        fire.mode.value = mode;
        fire.Apply(host);
        EXPECT_EQ(fire.effect->CurrentTechnique(), "Main");
    }
    // At phase 10 the offsets are 1.3, 2.1 and 2.3 times the phase.
    ExpectFloats(*fire.effect, "c11", {0.0f, 13.0f}, 1e-2f);
    ExpectFloats(*fire.effect, "c12", {0.0f, 21.0f}, 1e-2f);
    ExpectFloats(*fire.effect, "c13", {0.0f, 23.0f}, 1e-2f);
}

TEST_F(FireHeatEffectsTest, TheFireGridCarriesRegionCoordinatesRepeatedByThePatternWidth)
{
    struct Case {
        std::uint32_t width;
        float uRight;
    };
    // Width 0 would divide by zero: it counts as 1.
    for (const Case& c : {Case{100, 1.0f}, Case{50, 2.0f}, Case{0, 1.0f}}) {
        SCOPED_TRACE(c.width);
        DS_FireFX fire;
        fire.patternWidth.SetValue(c.width, nullptr);
        // A 200 x 100 rectangle centred on (300, 150) spans x 200..400 and y 100..200, so these
        // are the grid's first and last corners.
        fire.region.SetRectangle(200.0f, 100.0f, {300.0f, 150.0f, 0.0f});
        Attached(fire);
        const auto vertices = GridVertices(fire.grid);
        // 81 vertices is a 9 x 9 grid.
        ASSERT_EQ(vertices.size(), 81u);
        const TexturedQuadVertex& first = vertices.front();
        const TexturedQuadVertex& last = vertices.back();
        EXPECT_FLOAT_EQ(first.x, 200.0f);
        EXPECT_FLOAT_EQ(first.y, 100.0f);
        EXPECT_FLOAT_EQ(first.u, 0.0f);
        EXPECT_FLOAT_EQ(first.v, 0.0f);
        EXPECT_FLOAT_EQ(last.x, 400.0f);
        EXPECT_FLOAT_EQ(last.y, 200.0f);
        // The right edge's u is 100 / width: width 50 repeats the pattern twice.
        EXPECT_FLOAT_EQ(last.u, c.uRight);
        EXPECT_FLOAT_EQ(last.v, 1.0f);
    }
}

TEST_F(FireHeatEffectsTest, ClipPlanesAreOffWhileTheFireDrawsAndRestoredAfter)
{
    DS_FireFX fire;
    Attached(fire);
    TexturedQuad quad;
    ASSERT_TRUE(quad.Build(*device));
    // Clip planes are set to 5 beforehand, so the check can show that both draws ran with 0 and
    // that 5 is restored afterwards.
    device->SetRenderState(gfx::RenderState::ClipPlaneEnable, 5);
    fire.Apply(host);
    fire.DrawAsEffect(host, quad);
    EXPECT_EQ(host.clipPlanesWhileDrawing, (std::vector<std::uint32_t>{0, 0}));
    std::uint32_t after = 0;
    device->GetRenderState(gfx::RenderState::ClipPlaneEnable, &after);
    EXPECT_EQ(after, 5u);
    // Apply draws the grid once and DrawAsEffect draws the quad once.
    EXPECT_EQ(host.gridDraws, 1);
    EXPECT_EQ(host.quadDraws, 1);
}

TEST_F(FireHeatEffectsTest, AsEffectSetsOnlyTheTransformsTexturesAndOffsets)
{
    DS_FireFX painted;
    painted.colour1.value = 0xFF0000; // blue
    painted.colour2.value = 0x00FF00; // green
    Attached(painted);
    painted.Apply(host);
    // A second fire sharing the effect draws as the flame light does.
    DS_FireFX flame;
    Attached(flame);
    // Both fires share the same texture slot, so they get the same effect object.
    ASSERT_EQ(flame.effect, painted.effect);
    // Five 0.2 s steps bring the flame's phase to 1, hence c11 = 1.3 below.
    for (float t = 0.2f; t < 1.01f; t += 0.2f)
        flame.Update(t);
    TexturedQuad quad;
    ASSERT_TRUE(quad.Build(*device));
    flame.DrawAsEffect(host, quad);
    EXPECT_EQ(flame.effect->CurrentTechnique(), "AsEffect");
    // These ColorK values are the ones painted's Apply set from its colours, which shows that
    // DrawAsEffect leaves them alone.
    ExpectFloats(*flame.effect, "ColorK1", {0.0f, 1.0f, 0.0f});
    ExpectFloats(*flame.effect, "ColorK2", {0.0f, -1.0f, 1.0f});
    ExpectFloats(*flame.effect, "c11", {0.0f, 1.3f}, 1e-3f);
    EXPECT_EQ(flame.effect->GetTexture("Pattern"), flame.patternTexture.Get());
}

TEST_F(FireHeatEffectsTest, AFireInModeOneGivesThePictureBackEvenWithoutItsTextures)
{
    // A one-pixel green texture stands as the picture the light hands over in mode 1.
    const auto target = quad_test::MakeTexture(*device, 1, 1, {0xFF00FF00u});
    host.target = target.Get();
    DS_FireFX fire;
    fire.mode.value = 1;
    // The pattern link names an id that gives no texture, as the null check below confirms.
    fire.patternLink.StorePathAndId(kCommonResModule, 12345);
    Attached(fire);
    EXPECT_EQ(fire.patternTexture, nullptr);
    fire.Apply(host);
    EXPECT_EQ(host.quadDraws, 1) << "the picture drawn back";
    EXPECT_EQ(host.gridDraws, 1) << "then the fire's grid";
}

// ---- day to night and heat

TEST_F(FireHeatEffectsTest, DayToNightFadesInAlongASineOfTheLevel)
{
    DS_DayToNight night;
    Attached(night);
    // The day-to-night effect has no default link, so attaching leaves it without an effect and
    // the built-in one is taken.
    EXPECT_EQ(night.effect, nullptr) << "no default link";
    night.effect = manager->GetBuiltinEffect("day-to-night");
    ASSERT_TRUE(night.effect);
    night.multiplyColour.value = 0x0080FF;
    night.desaturation.SetValue(25, nullptr);
    for (float level : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(level);
        SetLevel(night, level);
        night.Apply(host);
        // 1.5707964 is pi / 2 as a float, so Fade runs from 0 at level 0 to 1 at level 1.
        ExpectFloats(*night.effect, "Fade", {std::sin(level * 1.5707964f)});
    }
    ExpectFloats(*night.effect, "Fade", {1.0f});
    // COLORREF 0x0080FF is red 255, green 128, blue 0, with alpha 1 appended.
    ExpectFloats(*night.effect, "mul_color", {1.0f, 128.0f / 255.0f, 0.0f, 1.0f});
    // A desaturation of 25 becomes 0.25; the input name is used as the effect spells it.
    ExpectFloats(*night.effect, "Disaturate", {0.25f});
    ExpectFloats(*night.effect, "soft_light_color",
                 {night.softLightColour.r, night.softLightColour.g, night.softLightColour.b, night.softLightColour.a});
    // Each of the three Applies draws the grid once.
    EXPECT_EQ(host.gridDraws, 3);
}

TEST_F(FireHeatEffectsTest, HeatShimmerRunsItsOwnClockAndAlwaysTheSharedBump)
{
    DS_HeatDistortion heat;
    heat.effectLink.StorePathAndId(kCommonResModule, kCommonResHeatHazeEffect);
    heat.shimmerSpeed.SetValue(500, nullptr); // factor 0.5
    heat.speed.SetValue(3, nullptr);
    heat.strength.SetValue(40, nullptr);
    Attached(heat);
    ASSERT_TRUE(heat.effect);
    const gfx::Ref<gfx::Texture> bump =
        manager->GetTexture(CommonResImageLink(kCommonResHeatBumpPicture)).textures.front();
    // The bump texture is the common heat bump picture, whatever effect link is stored.
    EXPECT_EQ(heat.bumpTexture, bump);
    // A 1.5 s step counts as 0.2 s, times the shimmer factor alone.
    heat.Update(1.5f);
    // The 1.5 s step counts as 0.2 s: 0.2 x 0.5 = 0.1 for the shimmer, and 0.2 x 3 = 0.6 for the
    // main phase at speed 3.
    EXPECT_FLOAT_EQ(heat.ShimmerPhase(), 0.1f);
    EXPECT_FLOAT_EQ(heat.Phase(), 0.6f);
    RecordingHost wide{800, 600};
    heat.Apply(wide);
    // On 800 x 600 the bump scale's y is 600 / 800 = 0.75.
    ExpectFloats(*heat.effect, "bump_scale", {1.0f, 0.75f});
    ExpectFloats(*heat.effect, "Offset", {0.1f, -0.1f});
    // A strength of 40 reads as 0.08, and the effect gets 0.05 of it.
    ExpectFloats(*heat.effect, "stenght", {0.08f * 0.05f});
    EXPECT_EQ(heat.effect->GetTexture("Bumpmap"), bump.Get());
}

} // namespace
} // namespace image_effect_test

// Sprite-effect controllers: their stored sections, the effect they hold
// (shared, released, falling back for bytes we cannot run), the effect
// sprite object, the glow controller and the explosion.

#include <gtest/gtest.h>

#include <cmath>

#include "objectmodel/ClassRegistry.h"
#include "particles/systems/Explosion.h"
#include "particles/systems/GlowController.h"
#include "particles/systems/ParticleSystemClasses.h"
#include "platform/crt/Random.h"
#include "render/resources/BuiltinEffects.h"
#include "render/timing/Timelines.h"
#include "tests/particles/systems/SpriteSystemTestSupport.h"
#include "tests/support/ParticleSystemWriter.h"
#include "tests/support/RecordingArchive.h"
#include "tests/support/SampleParticleDocuments.h"

namespace sprite_test {
namespace {

using namespace particle_writer;

// Each of these keys is mapped in SetUp to stored bytes. Ours maps to the test effect text, the
// foreign one to text that compiles a ps_2_0 pixel shader, and the glow one to the built-in
// generator-blend source.
const LinkKey kOurEffectLink{u"fx\\vertex-colour.fx", 21};
const LinkKey kForeignEffectLink{u"fx\\hlsl.fx", 22};
const LinkKey kGlowEffectLink{u"fx\\glow.fx", 23};

// Wraps the text's bytes, unchanged and without a terminator, in a blob under the given name, so a
// link can resolve to it as if it came from a module.
ModuleResourceBlob StoredBytes(std::u16string_view name, std::string_view text)
{
    ModuleResourceBlob blob{kxi_string(name)};
    blob.SetBytes(std::vector<std::uint8_t>(text.begin(), text.end()));
    return blob;
}

// Reinterprets the bytes found for a built-in effect as characters, so they can be stored as
// effect text under a test link.
std::string_view BuiltinText(std::string_view name)
{
    const auto bytes = FindBuiltinEffectSource(name);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Copies a parameter's values into a vector so tests can compare them with vector literals through
// EXPECT_EQ.
std::vector<float> Floats(const gfx::Effect& effect, std::string_view name)
{
    const auto values = effect.GetFloats(name);
    return {values.begin(), values.end()};
}

// Sets its effect to draw vertex colours when asked to draw.
class TestFXCtrl : public DS_BaseFXCtrl {
public:
    // Clone copies every field, including the counters and the held effect. A render object works
    // on such a clone, so tests reach the live controller through EffectController() rather than
    // the description.
    std::unique_ptr<DS_ParticleSystemCtrl> Clone() const override { return std::make_unique<TestFXCtrl>(*this); }
    // Counts each call and picks the VertexColour technique only when an effect is held. The
    // returned flag decides whether the object draws this frame; the test shows that false draws
    // nothing.
    bool SetEffectParameters(DS_ABRender&, ParticleGeomArray&) override
    {
        ++asked;
        if (HeldEffect())
            HeldEffect()->SetTechnique("VertexColour");
        return draw;
    }
    // Counts every animation step and places a one-by-one canvas-unit sprite at `place`. Its
    // colour packs the stored colour with the controller's current alpha.
    void UpdateSprite(SpriteParticle& sprite) override
    {
        ++updates;
        sprite.position = place;
        sprite.halfWidth = sprite.halfHeight = 0.5f;
        sprite.colour = PackSpriteColour(colour.value, Alpha(), 1.0f);
    }

    // Test knobs: `draw` is returned from SetEffectParameters, and the counters record how often
    // drawing and updating were asked for.
    bool draw = true;
    int asked = 0;
    int updates = 0;
    math::Vec3 place{1.0f, 1.0f, 0.0f};
};

// Glowing sprites of half size 0.5 at `place` (canvas units).
class TestGlowCtrl : public DS_GlowEffectCtrl {
public:
    // Clone keeps `place`, so the render object's controller draws where the description said.
    std::unique_ptr<DS_ParticleSystemCtrl> Clone() const override { return std::make_unique<TestGlowCtrl>(*this); }
    void UpdateSprite(SpriteParticle& sprite) override
    {
        sprite.position = place;
        sprite.halfWidth = sprite.halfHeight = 0.5f;
    }
    math::Vec3 place{1.0f, 1.0f, 0.0f};
};

// Renders real frames. Every test gets stored effects for the three links, the pictures from the
// base scene, and a light with a stretched black picture that the objects are drawn through.
class EffectControllerTest : public SpriteSceneTest {
protected:
    void SetUp() override
    {
        SpriteSceneTest::SetUp();
        // A fatal failure in the base setup leaves no scene, so nothing more is built on it.
        if (HasFatalFailure())
            return;
        RegisterParticleSystemClasses();
        DocResManagerRecord record;
        // The stored bytes are looked up by link key when a controller fetches its effect; a key
        // that is absent here counts as a missing resource.
        record.storedResources[kOurEffectLink] = {StoredBytes(u"vertex-colour.fx", kTestEffect)};
        record.storedResources[kForeignEffectLink] =
            {StoredBytes(u"hlsl.fx", "technique Main { pass P { PixelShader = compile ps_2_0 Fire(); } }")};
        record.storedResources[kGlowEffectLink] = {StoredBytes(u"glow.fx", BuiltinText("generator-blend"))};
        StorePictures(record);
        light = MakeLight(kBlackLink, PicturePosition::kStretch);
    }
    void TearDown() override
    {
        // The light is dropped before the base tears down the scene it was made in.
        light.reset();
        SpriteSceneTest::TearDown();
    }

    // Steps each object to `time`, clears the target to opaque black, draws the objects through
    // the light and returns the back buffer. Pixels that nothing drew therefore read as black.
    std::vector<std::uint32_t> Frame(const RenderObjectList& objects, float time = 0.0f)
    {
        for (const auto& object : objects)
            object->Update(time);
        device->Clear(0, nullptr, gfx::ClearFlags::Target, 0xFF000000u, 1.0f, 0);
        light->RenderFrame(objects, false);
        return BackBufferPixels();
    }

    std::unique_ptr<DS_2D_Light> light;
};

// ---- effects held -------------------------------------------------------------------

TEST_F(EffectControllerTest, CopiesShareTheEffectAndLeaveNoReferenceBehind)
{
    // Kept outside both scopes so the count can be checked after every controller holding the
    // effect is gone.
    gfx::Effect* cached = nullptr;
    {
        TestFXCtrl original;
        Link(original.effectLink, kOurEffectLink);
        original.FetchEffect();
        ASSERT_NE(original.HeldEffect(), nullptr);
        cached = original.HeldEffect();
        // The count is taken after the first fetch, so later changes come only from copies and
        // clones.
        const std::uint32_t before = cached->ReferenceCount();
        {
            TestFXCtrl copy(original);
            EXPECT_EQ(copy.HeldEffect(), cached);
            // A copy shares the same effect and adds exactly one reference.
            EXPECT_EQ(cached->ReferenceCount(), before + 1);
            // The render object's controller is a clone that fetches again; its reference must
            // also be gone when the object dies at the end of this scope.
            auto object = original.CreateRenderObject(); // a clone that fetches again
            ASSERT_NE(object, nullptr);
        }
        EXPECT_EQ(cached->ReferenceCount(), before);
    }
    EXPECT_EQ(cached->ReferenceCount(), 1u) << "only the manager's cache holds it";
}

TEST_F(EffectControllerTest, EffectsByLinkKind)
{
    // `builtin` names the built-in effect expected in place of the link. An empty name means no
    // effect is held at all.
    struct Case {
        const char* what;
        LinkKey link;
        bool explosion; // else the glow controller
        std::string_view builtin;
    };
    // Only bytes that are present but cannot be run fall back to a built-in effect, and the one
    // chosen depends on the controller. An empty link or a missing resource holds nothing.
    const Case cases[] = {
        {"empty link", {}, true, {}},
        {"missing resource", {u"fx\\nowhere.fx", 9}, true, {}},
        {"foreign bytes: the explosion's own", kForeignEffectLink, true, "explosion"},
        {"foreign bytes: the glow effect", kForeignEffectLink, false, "generator-blend"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DS_ExplosionConstructor explosion;
        TestGlowCtrl glow;
        // The cast gives both branches of the conditional one type, so either controller is used
        // through its shared base.
        DS_FXParticleSystemCtrl& controller = c.explosion ? static_cast<DS_FXParticleSystemCtrl&>(explosion) : glow;
        Link(controller.effectLink, c.link);
        controller.FetchEffect();
        if (c.builtin.empty()) {
            EXPECT_EQ(controller.HeldEffect(), nullptr);
            continue;
        }
        EXPECT_EQ(controller.HeldEffect(), manager->GetBuiltinEffect(c.builtin).Get());
    }
}

TEST_F(EffectControllerTest, AnEffectObjectDrawsOnlyWhenItsParametersAreSet)
{
    // Colour 0x0000FF reads as red here: the low byte is the red channel.
    TestFXCtrl description;
    Link(description.effectLink, kOurEffectLink);
    description.colour.StoreValue(0x0000FF); // red
    std::unique_ptr<KXI_RenderObj> made = description.CreateRenderObject();
    auto* object = dynamic_cast<DS_FXObj*>(made.get());
    ASSERT_NE(object, nullptr);
    // The reference is taken before ownership moves into the list. It stays valid because the list
    // keeps the object alive.
    auto& controller = static_cast<TestFXCtrl&>(object->EffectController());
    const RenderObjectList objects = {DS_SafePtr<KXI_RenderObj>(made.release())};

    // With 16 pixels per canvas unit, a sprite at canvas (1, 1) covers pixel (16, 16).
    ExpectPixel(Frame(objects), 16, 16, kRedRgb); // canvas (1, 1)
    // When drawing is refused, neither the old place (16, 16) nor the new one (48, 48) may show
    // the sprite.
    controller.draw = false;
    controller.place = {3.0f, 3.0f, 0.0f};
    const auto pixels = Frame(objects, 0.1f);
    ExpectPixel(pixels, 16, 16, kBlackRgb);
    ExpectPixel(pixels, 48, 48, kBlackRgb);
    // Updates still run while drawing is refused, so two frames give two updates and the sprite
    // moves to x = 3.
    EXPECT_EQ(controller.updates, 2) << "it keeps animating";
    EXPECT_FLOAT_EQ(object->Sprites()[0]->position.x, 3.0f);

    // Without an effect nothing is asked or drawn.
    TestFXCtrl bare;
    bare.colour.StoreValue(0x0000FF);
    std::unique_ptr<KXI_RenderObj> plain = bare.CreateRenderObject();
    // Without a link no effect is held, so SetEffectParameters is never called and the frame stays
    // black. The single update shows the object still animates.
    auto& plainController = static_cast<TestFXCtrl&>(static_cast<DS_FXObj&>(*plain).EffectController());
    const RenderObjectList lone = {DS_SafePtr<KXI_RenderObj>(plain.release())};
    ExpectPixel(Frame(lone), 16, 16, kBlackRgb);
    EXPECT_EQ(plainController.asked, 0);
    EXPECT_EQ(plainController.updates, 1);
}

TEST_F(EffectControllerTest, ACentredControllerIsPlacedOnceByItsKeepIdFlag)
{
    // Expected centre when keepId is 0: half the current picture's width and height.
    const float middleX = CurrentPictureWidth() / 2.0f;
    const float middleY = CurrentPictureHeight() / 2.0f;
    ASSERT_GT(middleX, 0.0f);
    // keepId 0 moves the clone's centre to the picture middle but keeps z = 3; keepId 1 keeps the
    // stored centre. The clone always ends with keepId 1, so it is not moved again.
    for (const std::uint8_t keepId : {std::uint8_t(0), std::uint8_t(1)}) {
        SCOPED_TRACE(int(keepId));
        DS_ExplosionConstructor description;
        description.centre.StoreValue({100.0f, 50.0f, 3.0f});
        description.keepId = keepId;
        std::unique_ptr<KXI_RenderObj> object = description.CreateRenderObject();
        const auto& clone = static_cast<DS_ExplosionConstructor&>(static_cast<DS_FXObj&>(*object).EffectController());
        const math::Vec3 expected = keepId == 0 ? math::Vec3{middleX, middleY, 3.0f} : math::Vec3{100.0f, 50.0f, 3.0f};
        EXPECT_EQ(clone.centre.value, expected);
        EXPECT_EQ(clone.keepId, 1);
        // Only the clone is placed; the description keeps its stored centre.
        EXPECT_EQ(description.centre.value, (math::Vec3{100.0f, 50.0f, 3.0f})) << "the stored description stays";
    }
}

// ---- stored sections ---------------------------------------------------------------

std::unique_ptr<DS_ExplosionConstructor> ReadExplosion(std::span<const std::uint8_t> bytes)
{
    // Any bytes left unread mean the reader and writer disagree on the record's layout.
    MemoryArchive archive(bytes);
    std::unique_ptr<DS_IOF_Item> item = ReadSceneObject(archive.Reader());
    EXPECT_EQ(archive.Remaining(), 0u) << "the record reads in step";
    auto* explosion = dynamic_cast<DS_ExplosionConstructor*>(item.get());
    if (!explosion)
        return nullptr;
    // Ownership passes to the typed pointer only after the cast succeeds. Otherwise `item` still
    // owns the object and destroys it.
    item.release();
    return std::unique_ptr<DS_ExplosionConstructor>(explosion);
}

TEST_F(EffectControllerTest, AnExplosionReadsAndWritesItsSections)
{
    // Round trip: the sample record is read, saved, and read again, and both objects must hold the
    // same field values.
    DocumentWriter w;
    WriteExplosion(w, SampleExplosionFields());
    auto read = ReadExplosion(w.Bytes());
    ASSERT_NE(read, nullptr);

    RecordingArchive recording;
    read->Save(recording.Writer());
    auto again = ReadExplosion(recording.writer.Bytes());
    ASSERT_NE(again, nullptr);
    for (const DS_ExplosionConstructor* e : {read.get(), again.get()}) {
        EXPECT_FLOAT_EQ(e->noise1.Scaled(), 0.70f);
        EXPECT_FLOAT_EQ(e->noise2.Scaled(), 0.40f);
        EXPECT_FLOAT_EQ(e->noise3.Scaled(), 0.50f);
        EXPECT_EQ(e->direction.value, 45u);
        // A direction of 45 gives an x component of cos 45°, which is sqrt(0.5).
        EXPECT_NEAR(e->direction.Direction().x, std::sqrt(0.5f), 1e-6f);
        EXPECT_EQ(e->driftSpeed.value, 80u);
        EXPECT_EQ(e->seed.value, 1234u);
        EXPECT_EQ(e->randomOffsets.value, 1);
        EXPECT_EQ(e->secondColour.value, 0x0000FFu);
        EXPECT_EQ(e->centre.value, (math::Vec3{10.0f, 20.0f, 0.0f}));
        EXPECT_EQ(e->height.value, 7u);
        EXPECT_EQ(e->width.value, 9u);
        EXPECT_EQ(e->effectLink.Path(), u"common_res.dll");
        EXPECT_EQ(e->effectLink.Id(), 300);
        EXPECT_EQ(e->spriteSize.value, 250u);
        EXPECT_EQ(e->spriteImage.Id(), 6);
    }
}

TEST_F(EffectControllerTest, AVersionOneCentreSectionHasNoSizeAndReadsInStep)
{
    // A centre section of version 1 stores no height or width, so both read as 0. The link and
    // sprite size after it must still read in step.
    ExplosionFields f = SampleExplosionFields();
    f.stat.version = 1;
    DocumentWriter w;
    WriteExplosion(w, f);
    auto read = ReadExplosion(w.Bytes());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->centre.value, (math::Vec3{10.0f, 20.0f, 0.0f}));
    EXPECT_EQ(read->height.value, 0u);
    EXPECT_EQ(read->width.value, 0u);
    EXPECT_EQ(read->effectLink.Id(), 300);
    EXPECT_EQ(read->spriteSize.value, 250u);
}

TEST_F(EffectControllerTest, LegacyTimingValuesBecomeARandomTimeline)
{
    // Legacy timing values are turned into a random timeline. The expectations show 100, 200 and
    // 300 each divided by ten, and 9 from the last two, which matches (40 + 50) / 10. Min and max
    // of each range are equal.
    ExplosionFields f = SampleExplosionFields();
    f.version = 1;
    f.legacyTiming = {100, 200, 300, 40, 50};
    DocumentWriter w;
    WriteExplosion(w, f);
    auto read = ReadExplosion(w.Bytes());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->timing.Selector(), KXI_SmartTiming::kRandom);
    auto* timeline = dynamic_cast<KXI_RandomTimeLine*>(read->timing.CurrentTimeline());
    ASSERT_NE(timeline, nullptr);
    // The converted timeline is also the one cached for the random selector, so switching
    // selectors does not lose it.
    EXPECT_EQ(read->timing.CachedTimeline(KXI_SmartTiming::kRandom), timeline);
    EXPECT_EQ(timeline->fadeIn.value, 10u);
    EXPECT_EQ(timeline->onLength.min.value, 20u);
    EXPECT_EQ(timeline->onLength.max.value, 20u);
    EXPECT_EQ(timeline->fadeOut.value, 30u);
    EXPECT_EQ(timeline->offLength.min.value, 9u);
    EXPECT_EQ(timeline->offLength.max.value, 9u);
    EXPECT_EQ(read->seed.value, 1234u) << "the fields after the legacy values read in step";
}

TEST_F(EffectControllerTest, AGlowSectionReadsBack)
{
    // Brightness 60 reads back scaled as 0.6. Saving must reproduce the written bytes exactly.
    GlowFields f;
    f.glowColour = 0x0099FF;
    f.brightness = 60;
    f.fx.effect = {u"fx\\glow.fx", 23};
    f.fx.sprite.spriteCount = 4;
    DocumentWriter w;
    WriteGlowSection(w, f);
    TestGlowCtrl read;
    MemoryArchive archive(w.Bytes());
    read.Load(archive.Reader());
    EXPECT_EQ(archive.Remaining(), 0u);
    EXPECT_EQ(read.glowColour.value, 0x0099FFu);
    EXPECT_FLOAT_EQ(read.brightness.Scaled(), 0.6f);
    EXPECT_EQ(read.effectLink.Id(), 23);
    EXPECT_EQ(read.spriteCount.value, 4u);

    RecordingArchive recording;
    read.Save(recording.Writer());
    EXPECT_EQ(recording.writer.Bytes(), w.Bytes());
}

// ---- glow ---------------------------------------------------------------------------

TEST_F(EffectControllerTest, BlendColourAndTechnique)
{
    // Colour 0x0099FF gives red 1, green 0x99 / 255 = 0.6 and blue 0. Alpha is brightness / 100
    // times the timeline level: 100 at 0.5 gives 0.5, and 50 at 1 gives 0.5. Blend mode 1 picks
    // Blend_Screen, while 0 and 2 pick Blend_Normal.
    struct Case {
        COLORREF colour;
        std::uint32_t brightness;
        float level;
        std::int32_t blendMode;
        std::array<float, 4> expected;
        std::string_view technique;
    };
    const Case cases[] = {
        {0x0099FF, 100, 1.0f, 0, {1.0f, 0.6f, 0.0f, 1.0f}, "Blend_Normal"},
        {0x0099FF, 100, 0.5f, 1, {1.0f, 0.6f, 0.0f, 0.5f}, "Blend_Screen"},
        {0xFF0000, 50, 1.0f, 2, {0.0f, 0.0f, 1.0f, 0.5f}, "Blend_Normal"},
    };
    for (const Case& c : cases) {
        TestGlowCtrl glow;
        glow.glowColour.StoreValue(c.colour);
        glow.brightness.SetValue(c.brightness, nullptr);
        glow.blendMode.StoreValue(c.blendMode);
        // The timeline is held at a fixed state and level, so the result does not depend on the
        // clock.
        HoldTimeline(glow, kTimingOn, c.level);
        const std::array<float, 4> colour = glow.BlendColour();
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(colour[i], c.expected[i]) << i;
        EXPECT_EQ(glow.BlendTechnique(), c.technique);
    }
}

struct GlowCase {
    const char* what;
    // `expected` pairs a pixel position with the colour it must show, allowing a tolerance of 24
    // per channel.
    std::vector<math::Vec3> places; // one glowing object each
    bool core;
    float level;
    std::vector<std::pair<math::Vec3, std::uint32_t>> expected; // pixel, colour
};

TEST_F(EffectControllerTest, GlowingSpritesShowHaloAndCore)
{
    // Green glow of white glow pictures over the black picture; a red core
    // picture on top where asked. Canvas units are 16 pixels.
    const GlowCase cases[] = {
        {"halo", {{1, 1, 0}}, false, 1.0f, {{{16, 16, 0}, kGreenRgb}, {{48, 48, 0}, kBlackRgb}}},
        {"core on top", {{1, 1, 0}}, true, 1.0f, {{{16, 16, 0}, kRedRgb}, {{48, 16, 0}, kBlackRgb}}},
        {"timeline off", {{1, 1, 0}}, false, 0.0f, {{{16, 16, 0}, kBlackRgb}}},
        {"two objects keep both halos",
         {{1, 1, 0}, {3, 3, 0}},
         false,
         1.0f,
         {{{16, 16, 0}, kGreenRgb}, {{48, 48, 0}, kGreenRgb}, {{48, 16, 0}, kBlackRgb}}},
    };
    for (const GlowCase& c : cases) {
        SCOPED_TRACE(c.what);
        RenderObjectList objects;
        for (const math::Vec3& place : c.places) {
            TestGlowCtrl description;
            description.place = place;
            description.glowColour.StoreValue(0x00FF00);
            Link(description.effectLink, kGlowEffectLink);
            Link(description.secondImage, kWhiteLink);
            if (c.core)
                Link(description.spriteImage, kRedLink);
            // A level of 0 also switches the timeline off, so the "timeline off" case is both dark
            // and in the off state.
            HoldTimeline(description, c.level > 0.0f ? kTimingOn : kTimingOff, c.level);
            std::unique_ptr<KXI_RenderObj> object = description.CreateRenderObject();
            ASSERT_NE(dynamic_cast<DS_GlowingObj*>(object.get()), nullptr);
            // Glowing objects ask for a render target of their own.
            EXPECT_EQ(object->NeedsRenderTarget(), 1);
            objects.push_back(DS_SafePtr<KXI_RenderObj>(object.release()));
        }
        const auto pixels = Frame(objects);
        for (const auto& [at, rgb] : c.expected)
            ExpectPixel(pixels, static_cast<std::uint32_t>(at.x), static_cast<std::uint32_t>(at.y), rgb, 24);
    }
}

// ---- explosion ----------------------------------------------------------------------

class ExplosionTest : public EffectControllerTest {
protected:
    // An explosion object with its pictures, drawing through the built-in
    // effect (its link holds bytes we cannot run).
    DS_FXObj& MakeObject(int state, float level)
    {
        // The foreign link makes the explosion fall back to its built-in effect. Colour 0x0080FF
        // gives red 1 and green 128/255, and 0xFF0000 gives blue 1.
        DS_ExplosionConstructor description;
        Link(description.effectLink, kForeignEffectLink);
        Link(description.spriteImage, kRedLink);
        Link(description.secondImage, kWhiteLink);
        description.colour.StoreValue(0x0080FF);
        description.secondColour.StoreValue(0xFF0000);
        timeline = &HoldTimeline(description, state, level);
        // The new object replaces `made`, so a reference returned by an earlier call is no longer
        // valid.
        made = description.CreateRenderObject();
        return dynamic_cast<DS_FXObj&>(*made);
    }
    // Reaches the explosion clone that the object animates, not the description made above.
    DS_ExplosionConstructor& Of(DS_FXObj& object) { return static_cast<DS_ExplosionConstructor&>(object.EffectController()); }

    std::unique_ptr<KXI_RenderObj> made;
    FixedTimeline* timeline = nullptr;
};

TEST_F(ExplosionTest, TheTimelineDrivesSizeAlphaAndPhases)
{
    // `half` is the sprite's half size, `alphaByte` the top byte of its packed colour, and
    // `phase1`/`phase3` the values expected in the effect parameters of those names.
    struct Case {
        const char* what;
        int state;
        float level;
        float half;
        std::uint32_t alphaByte;
        std::vector<float> phase1;
        std::vector<float> phase3;
    };
    // Sprite size 250: half 125 times the growth factor.
    const Case cases[] = {
        {"off", kTimingOff, 0.0f, 0.0f, 255, {0.0f}, {0.0f, 1.0f}},
        {"rising at 0.1", kTimingRising, 0.1f, 125.0f * 0.325f, 127, {1.8f}, {0.0f, 1.0f}},
        {"on", kTimingOn, 1.0f, 125.0f, 255, {0.0f}, {0.0f, 1.0f}},
        {"falling at 0.25", kTimingFalling, 0.25f, 125.0f, 255, {0.0f}, {0.75f, 0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DS_FXObj& object = MakeObject(c.state, c.level);
        object.Update(0.1f);
        object.Render(*light);
        const SpriteParticle& sprite = *object.Sprites()[0];
        EXPECT_FLOAT_EQ(sprite.halfWidth, c.half);
        EXPECT_FLOAT_EQ(sprite.halfHeight, c.half);
        EXPECT_EQ(sprite.colour >> 24, c.alphaByte);
        EXPECT_EQ(sprite.position, Of(object).centre.value);
        // Even when off, one update moves the noise offsets on once.
        if (c.state == kTimingOff) {
            EXPECT_EQ(Of(object).offsetCounter, 1);
        }

        gfx::Effect& effect = *Of(object).HeldEffect();
        EXPECT_EQ(effect.CurrentTechnique(), "Main");
        EXPECT_EQ(Floats(effect, "phase_1st"), c.phase1);
        const std::vector<float> phase3 = Floats(effect, "phase_3rd");
        ASSERT_EQ(phase3.size(), 2u);
        EXPECT_FLOAT_EQ(phase3[0], c.phase3[0]);
        EXPECT_FLOAT_EQ(phase3[1], c.phase3[1]);
        // The two colours are passed in red, green, blue order, each scaled to 0..1.
        EXPECT_EQ(Floats(effect, "color1"), (std::vector<float>{1.0f, 128.0f / 255.0f, 0.0f}));
        EXPECT_EQ(Floats(effect, "color2"), (std::vector<float>{0.0f, 0.0f, 1.0f}));
        const std::vector<float> noise = Floats(effect, "noise_params");
        EXPECT_FLOAT_EQ(noise[0], 0.79f);
        EXPECT_FLOAT_EQ(noise[1], 0.15f);
        EXPECT_FLOAT_EQ(noise[2], 0.42f);
        // The effect's textures must be the controller's own gradient and noise textures, and the
        // noise texture must exist.
        EXPECT_EQ(effect.GetTexture("GradientTex"), Of(object).gradientTexture.Get());
        EXPECT_EQ(effect.GetTexture("NoiseTex"), Of(object).noiseTexture.Get());
        ASSERT_NE(effect.GetTexture("NoiseTex"), nullptr);
    }
}

TEST_F(ExplosionTest, NoiseDriftsWithTheClockAndStepsEachWholeSecond)
{
    DS_FXObj& object = MakeObject(kTimingOn, 1.0f);
    DS_ExplosionConstructor& e = Of(object);
    // A direction of 0 drifts along +x only, so the y shift should stay at the current offset.
    e.direction.SetValue(0, nullptr); // drifts along +x
    // Animation clock at twice real time (rate 100); the own clock runs at
    // 0.25 of the animation clock (speed 50).
    for (int frame = 1; frame <= 8; ++frame)
        object.Update(0.1f * static_cast<float>(frame));
    // Eight frames up to 0.8 s at rate 100 give an animation clock of 1.6, and a quarter of that
    // gives the own clock 0.4.
    EXPECT_NEAR(e.animationClock, 1.6f, 1e-5f);
    EXPECT_NEAR(e.clockTotal, 0.4f, 1e-5f);
    object.Render(*light);
    const std::vector<float> shift = Floats(*e.HeldEffect(), "noise_shift");
    ASSERT_EQ(shift.size(), 4u);
    // One whole second passed: the offsets moved on once.
    EXPECT_EQ(e.offsetCounter, 3);
    // The x shifts are the offsets moved back by the 0.4 drifted along +x.
    EXPECT_NEAR(shift[0], e.currentOffset[0] - 0.4f, 1e-5f);
    EXPECT_NEAR(shift[1], e.currentOffset[1], 1e-5f);
    EXPECT_NEAR(shift[2], e.nextOffset[0] - 0.4f, 1e-5f);
    const std::vector<float> time = Floats(*e.HeldEffect(), "time");
    EXPECT_NEAR(time[0], 0.6f, 1e-5f);
    EXPECT_NEAR(time[1], 0.4f, 1e-5f);
}

TEST_F(ExplosionTest, TheSameSeedRepeatsTheOffsetsAndLeavesTheSharedSequenceAlone)
{
    // Builds the expected sequence directly from crt with seed 77: four pairs, each value being
    // rand() / 32767.
    DS_ExplosionConstructor e;
    e.seed.StoreValue(77);
    crt::srand(77);
    std::vector<std::array<float, 2>> expected;
    for (int k = 0; k < 4; ++k) {
        const float x = static_cast<float>(crt::rand()) / 32767.0f;
        expected.push_back({x, static_cast<float>(crt::rand()) / 32767.0f});
    }

    // Records the first value after seeding the shared sequence with 5, then seeds it with 5
    // again. If the controller never touches the shared sequence, the next draw still equals that
    // value.
    crt::srand(5);
    const int sharedFirst = crt::rand();
    crt::srand(5);
    for (int restart = 0; restart < 2; ++restart) {
        SCOPED_TRACE(restart);
        // Every restart must replay the same four pairs, which shows the seed is applied again on
        // each restart.
        e.Restart();
        for (const auto& pair : expected) {
            e.NextNoiseOffsets();
            EXPECT_EQ(e.nextOffset, pair);
        }
    }
    EXPECT_EQ(crt::rand(), sharedFirst) << "the thread's sequence was not reseeded or drawn from";
}

TEST_F(ExplosionTest, ItDrawsAFireballAndNothingWithoutItsPictures)
{
    DS_FXObj& object = MakeObject(kTimingOn, 1.0f);
    // Ownership moves to the list; `object` stays valid because the list keeps it alive.
    const RenderObjectList objects = {DS_SafePtr<KXI_RenderObj>(made.release())};
    auto pixels = Frame(objects);
    // Centred on the 4 x 4 picture; the ball is far larger than it.
    const std::uint32_t middle = At(pixels, 32, 32);
    // The ball is far larger than the 4 x 4 picture, so its middle at (32, 32) shows a clear red
    // channel.
    EXPECT_GT((middle >> 16) & 0xFFu, 0x20u) << Hex(middle);

    // Without the noise texture the explosion draws nothing, and the middle falls back to the
    // cleared black.
    Of(object).noiseTexture.Reset();
    pixels = Frame(objects, 0.1f);
    ExpectPixel(pixels, 32, 32, kBlackRgb);
}

} // namespace
} // namespace sprite_test

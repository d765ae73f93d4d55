// Sprite pipeline paths that only show with real resources or several
// sprites: pictures loaded through the resource manager in each texture
// mode, the frame strip of a many-sprite array, explosions drawing their
// offsets from the shared sequence, glow controllers missing their glow
// picture or their effect, and the projection through the thread's render
// context.

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "particles/systems/Explosion.h"
#include "particles/systems/GlowController.h"
#include "platform/crt/Random.h"
#include "render/resources/BuiltinEffects.h"
#include "render/resources/ScreenInfo.h"
#include "render/view/ViewProjection.h"
#include "render/view/ViewState.h"
#include "tests/particles/systems/SpriteSystemTestSupport.h"

namespace sprite_test {
namespace {

// Each key pairs a path with an id; ids 31 to 34 differ from the 11 to 14 of the shared pictures,
// so every key names its own record in the manager's maps.
const LinkKey kFramesLink{u"pictures\\frames.bmp", 31}; // two stored pictures with frame times
const LinkKey kGifLink{u"C:\\anim\\flock.GIF", 32};      // two 100 x 50 frames: 0.1 s and 0.2 s
const LinkKey kGuardsGlowEffectLink{u"fx\\glow.fx", 33};
// Nothing is stored under this key in SetUp, so a glow controller linked to it finds no effect.
const LinkKey kNoEffectLink{u"fx\\missing.fx", 34};

// Glowing sprites of half size 0.5 at (1, 1) canvas units; counts updates.
class CountingGlowCtrl : public DS_GlowEffectCtrl {
public:
    // Copying *this carries the updates count along, so the test reads the count back through the
    // object's GlowController rather than from the local description.
    std::unique_ptr<DS_ParticleSystemCtrl> Clone() const override { return std::make_unique<CountingGlowCtrl>(*this); }
    void UpdateSprite(SpriteParticle& sprite) override
    {
        ++updates;
        // The position and size are set on every update, not only at start, so the sprite stays at
        // (1, 1) however long it runs; the glow test checks position.x is still 1 after two
        // frames.
        sprite.position = {1.0f, 1.0f, 0.0f};
        sprite.halfWidth = sprite.halfHeight = 0.5f;
    }
    int updates = 0;
};

class SpriteGuardsTest : public SpriteSceneTest {
protected:
    void SetUp() override
    {
        SpriteSceneTest::SetUp();
        // Without a working device the base fixture fails fatally, and no pictures are stored.
        if (HasFatalFailure())
            return;
        DocResManagerRecord record;
        // Two 4 x 4 solid pictures, red then white, are appended to one texture-set record, giving
        // the two frame textures that every case of the texture-mode test expects.
        for (const std::uint32_t rgb : {kRedRgb, 0xFFFFFFu}) {
            ModuleResourceBlob picture(u"frames.bmp");
            picture.SetBytes(docres_test::SolidBmp(4, 4, rgb));
            record.textureSetRecords[kFramesLink].push_back(picture);
        }
        // One frame time per stored picture, in the same order; these are the durations the
        // "texture set" case reads back.
        record.textureSetValues[kFramesLink] = {FrameTimeValue(0.25f), FrameTimeValue(0.5f)};
        record.frames[kGifLink] = {{docres_test::SolidGif(100, 50, 0xFF0000), 0.1f},
                                   {docres_test::SolidGif(100, 50, 0x00FF00), 0.2f}};
        // The built-in effect's source text is copied byte for byte into a stored resource, so the
        // glow effect loads through the manager like any linked file.
        const auto glow = FindBuiltinEffectSource("generator-blend");
        ModuleResourceBlob effect(u"glow.fx");
        effect.SetBytes(std::vector<std::uint8_t>(glow.begin(), glow.end()));
        record.storedResources[kGuardsGlowEffectLink] = {effect};
        // StorePictures adds the shared solid pictures to this same record and reads it into the
        // manager, so every record must be filled in before this call.
        StorePictures(record);
    }

    // Objects are updated to the given time before the light renders them, so sprites are placed
    // for this frame; the clear to opaque black shows through only where the light's picture does
    // not cover the target.
    std::vector<std::uint32_t> Frame(DS_2D_Light& light, const RenderObjectList& objects, float time)
    {
        for (const auto& object : objects)
            object->Update(time);
        device->Clear(0, nullptr, gfx::ClearFlags::Target, 0xFF000000u, 1.0f, 0);
        light.RenderFrame(objects, false);
        return BackBufferPixels();
    }
};

TEST_F(SpriteGuardsTest, EachTextureModeLoadsItsPictureFramesAndExtents)
{
    struct Case {
        const char* what;
        std::int32_t mode;
        LinkKey link;
        std::vector<float> durations;
        float uExtent;
        float vExtent;
        // Animating to half this time must keep frame 0 and animating to it must reach frameAtDue;
        // the plain picture has no durations, so even at 5 s it stays on frame 0.
        float dueTime; // object clock at which the picture frame moves on (never for no durations)
        std::int32_t frameAtDue;
    };
    const Case cases[] = {
        {"texture set", 1, kFramesLink, {0.25f, 0.5f}, 1.0f, 1.0f, 0.25f, 1},
        {"animated picture", DS_BaseSpriteProp::kImageKindAnimated, kGifLink, {0.1f, 0.2f}, 0.78125f, 0.78125f, 0.1f,
         1},
        {"plain picture", 0, kFramesLink, {}, 1.0f, 1.0f, 5.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestSpriteCtrl description;
        description.imageKind = c.mode;
        Link(description.spriteImage, c.link);
        ProbeArray array(description.Clone());
        const SpriteFrameInfo& frames = array.PictureFrames();
        // The plain-picture case links kFramesLink too, so it also holds both stored pictures, yet
        // with no durations it never leaves the first.
        EXPECT_EQ(frames.frameTextures.size(), 2u);
        EXPECT_EQ(frames.frameDurations, c.durations);

        array.Animate(c.dueTime * 0.5f);
        EXPECT_EQ(frames.currentFrame, 0);
        array.Animate(c.dueTime);
        EXPECT_EQ(frames.currentFrame, c.frameAtDue);

        const auto v = ReadVertices(array);
        ASSERT_EQ(v.size(), 4u);
        // The checks rest on vertex 0 being the (0, vExtent) corner and vertex 3 the (uExtent, 0)
        // corner of the one quad.
        EXPECT_FLOAT_EQ(v[0].u, 0.0f); // A: (0, v extent), D: (u extent, 0)
        EXPECT_FLOAT_EQ(v[0].v, c.vExtent);
        EXPECT_FLOAT_EQ(v[3].u, c.uExtent);
        EXPECT_FLOAT_EQ(v[3].v, 0.0f);
    }
}

TEST_F(SpriteGuardsTest, EverySpriteOfAnArrayShowsTheSameStripFrame)
{
    TestSpriteCtrl description;
    description.spriteCount.StoreValue(3);
    // Four frames in one strip split u into quarters: frame f spans 0.25 f to 0.25 (f + 1).
    description.framesInOneImage = 1;
    description.frameCount = 4;
    description.frameRate = 2.0f;
    ProbeArray array(description.Clone());
    // The array holds the clone of the TestSpriteCtrl it was given, so the downcast holds and the
    // test can set its clock directly.
    auto& ctrl = static_cast<TestSpriteCtrl&>(array.Controller());
    // At 2 frames a second, clock 0.6 gives 1.2 frames, frame 1, and clock 1.2 gives 2.4, frame 2;
    // all three quads must show that one frame.
    for (const auto& [clock, frame] : {std::pair{0.6f, 1u}, std::pair{1.2f, 2u}}) {
        SCOPED_TRACE(clock);
        ctrl.animationClock = clock;
        array.FillVertices(ctrl);
        const auto v = ReadVertices(array);
        ASSERT_EQ(v.size(), 12u);
        for (std::size_t sprite = 0; sprite < 3; ++sprite) {
            EXPECT_FLOAT_EQ(v[4 * sprite].u, 0.25f * static_cast<float>(frame)) << sprite;
            EXPECT_FLOAT_EQ(v[4 * sprite + 3].u, 0.25f * static_cast<float>(frame + 1)) << sprite;
        }
    }
}

TEST_F(SpriteGuardsTest, RandomOffsetsComeFromTheSharedSequenceWhateverTheSeed)
{
    // The expected offsets are drawn first from the shared C runtime sequence seeded with 9, each
    // value scaled to 0..1 by 32767.
    crt::srand(9);
    std::vector<std::array<float, 2>> shared;
    for (int k = 0; k < 3; ++k) {
        const float x = static_cast<float>(crt::rand()) / 32767.0f;
        shared.push_back({x, static_cast<float>(crt::rand()) / 32767.0f});
    }

    DS_ExplosionConstructor e;
    e.seed.StoreValue(77);
    e.randomOffsets.StoreValue(1);
    // Reseeding right before the restart lines the explosion up with the recorded draws; its own
    // seed of 77 must make no difference.
    crt::srand(9);
    e.Restart();
    for (const auto& pair : shared) {
        e.NextNoiseOffsets();
        EXPECT_EQ(e.nextOffset, pair);
    }
    // A restart does not bring the same offsets back.
    e.Restart();
    e.NextNoiseOffsets();
    EXPECT_NE(e.nextOffset, shared[0]);
}

TEST_F(SpriteGuardsTest, AGlowControllerWithoutItsGlowPictureOrEffect)
{
    struct Case {
        const char* what;
        LinkKey effect;
        bool glowPicture;
        bool core;
        // 1 where a linked effect is found, 0 where the effect is missing.
        int needsTarget;
        std::uint32_t atSprite; // the pixel under the sprite
    };
    // Over a white picture: a black glow colour darkens where a glow picture
    // is drawn; the red core picture lies on top.
    const Case cases[] = {
        {"glow picture and core", kGuardsGlowEffectLink, true, true, 1, kRedRgb},
        {"glow picture only", kGuardsGlowEffectLink, true, false, 1, kBlackRgb},
        {"no glow picture: the picture passes on, the core on top", kGuardsGlowEffectLink, false, true, 1, kRedRgb},
        {"no glow picture and no core: the picture passes on", kGuardsGlowEffectLink, false, false, 1, 0xFFFFFF},
        {"no effect: nothing drawn", kNoEffectLink, true, true, 0, 0xFFFFFF},
    };
    // The white picture is stretched over the whole target, so anything not drawn over stays white
    // rather than the black clear colour.
    const auto light = MakeLight(kWhiteLink, PicturePosition::kStretch);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountingGlowCtrl description;
        description.glowColour.StoreValue(0x000000);
        Link(description.effectLink, c.effect);
        if (c.glowPicture)
            Link(description.secondImage, kWhiteLink);
        if (c.core)
            Link(description.spriteImage, kRedLink);
        // The timeline is held on at full level, so the glow object is active for both frames.
        HoldTimeline(description, kTimingOn, 1.0f);
        std::unique_ptr<KXI_RenderObj> made = description.CreateRenderObject();
        auto* object = dynamic_cast<DS_GlowingObj*>(made.get());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->NeedsRenderTarget(), c.needsTarget);
        // Ownership passes to the list; the raw object pointer stays usable for as long as the
        // list lives.
        const RenderObjectList objects{DS_SafePtr<KXI_RenderObj>(made.release())};
        auto pixels = Frame(*light, objects, 0.1f);
        // Two frames are rendered so the controller is updated at least twice; only the second
        // frame's pixels are checked.
        pixels = Frame(*light, objects, 0.2f);
        ExpectPixel(pixels, 16, 16, c.atSprite, 24);
        // (48, 48) lies outside the sprite and must stay the light's white in every case.
        ExpectPixel(pixels, 48, 48, 0xFFFFFF, 24);
        const auto& ctrl = static_cast<const CountingGlowCtrl&>(object->GlowController());
        EXPECT_GE(ctrl.updates, 2) << "the sprites keep animating";
        EXPECT_FLOAT_EQ(object->Sprites()[0]->position.x, 1.0f);
    }
}

TEST_F(SpriteGuardsTest, ProjectionUsesTheThreadsViewUntilThereIsNone)
{
    ScreenInfo screen;
    screen.pictureWidth = 800;
    screen.pictureHeight = 600;
    // The arithmetic below reads this as a quad at (100, 50) that is 400 wide and 300 high.
    screen.quad.SetRect(100.0f, 50.0f, 400.0f, 300.0f);
    ViewState& view = renderContext->GetViewState();
    view.zoom = 2.0f;
    view.zoomOffsetX = 3.0f;

    // x: 800 x (300 - 100) / 400 / 2 - 3 = 197; y: 600 x (200 - 50) / 300 / 2 = 150.
    EXPECT_EQ(ProjectToView(screen, 300.0f, 200.0f, 7.0f), (math::Vec3{197.0f, 150.0f, 7.0f}));

    // With no render context on the thread there is no view, and the point comes back unchanged; z
    // passes through in both cases.
    const CurrentRenderContextScope none(nullptr);
    EXPECT_EQ(ProjectToView(screen, 300.0f, 200.0f, 7.0f), (math::Vec3{300.0f, 200.0f, 7.0f}));
}

} // namespace
} // namespace sprite_test

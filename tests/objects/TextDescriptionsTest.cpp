// The text descriptions: their stored versions (legacy timing, the key of
// the text picture), the sprite they shape, the scroll state handed to the
// effect, the font value with its undo history, and a text picture stored
// under its key drawn headless from a writer-made document.

#include <gtest/gtest.h>

#include <memory>

#include "objectmodel/ClassRegistry.h"
#include "objects/ObjectClasses.h"
#include "objects/TextDescriptions.h"
#include "particles/systems/SpriteParticle.h"
#include "render/resources/BuiltinEffects.h"
#include "render/timing/Timelines.h"
#include "render/timing/TimingSmart.h"
#include "tests/objectmodel/UndoTestSink.h"
#include "tests/particles/systems/SpriteSystemTestSupport.h"
#include "tests/support/TextObjectWriter.h"
#include "tests/support/TgaFixture.h"

namespace {

using namespace sprite_test;
using text_writer::ScrollingTextDescriptionFields;
using text_writer::StaticTextDescriptionFields;

const crt::Guid kKey = crt::ParseGuid(u"{6B29FC40-CA47-1067-B31D-00DD010662DA}");

template <class T>
std::unique_ptr<T> ReadAs(const DocumentWriter& w)
{
    // Registers the classes on every read, since these tests do not derive from the sprite-object
    // fixture that registers them in its set-up.
    RegisterObjectClasses();
    MemoryArchive archive(w.Bytes());
    std::unique_ptr<DS_IOF_Item> item = ReadSceneObject(archive.Reader());
    EXPECT_EQ(archive.Remaining(), 0u) << "the record reads in step";
    // Ownership moves to the returned pointer only after the cast succeeds; when the object is
    // another type, the unique_ptr still owns it and frees it on return.
    auto* object = dynamic_cast<T*>(item.get());
    if (!object)
        return nullptr;
    item.release();
    return std::unique_ptr<T>(object);
}

// Builds a version-`version` static text record whose font, key and base-section values the tests
// compare after reading; keepFlag 0 lets a read that stores the key be told apart from one that
// sets the flag itself.
StaticTextDescriptionFields SampleText(std::int32_t version)
{
    StaticTextDescriptionFields f;
    f.version = version;
    f.valueA = 7;
    f.text = u"Hello";
    f.font = {18, 400, 2, u"Serif"};
    f.keyGuid = kKey;
    f.keyName = u"title";
    f.keepFlag = 0;
    f.stat.centre = {120.0f, 80.0f, 0.0f};
    f.stat.width = 200;
    f.stat.height = 50;
    return f;
}

TEST(TextDescriptionRecordTest, VersionsReadTheirOwnFields)
{
    struct Case {
        const char* what;
        std::int32_t version;
        // Legacy values are in stored units: the second case shows 100, 200, 500 and 300 reading
        // back as fade 10 and 20, on 50 and off 30.
        std::array<std::uint32_t, 4> legacy; // fade-in, fade-out, on, off
        bool randomTimeline;
        bool keyStored;
    };
    // Only version 1 with a nonzero on time yields a random timeline, and only version 3 carries
    // the key; earlier versions leave the key empty and set keepFlag to 1.
    const Case cases[] = {
        {"version 1, on time 0", 1, {100, 200, 0, 300}, false, false},
        {"version 1, legacy timing", 1, {100, 200, 500, 300}, true, false},
        {"version 2", 2, {100, 200, 500, 300}, false, false},
        {"version 3", 3, {100, 200, 500, 300}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StaticTextDescriptionFields f = SampleText(c.version);
        f.legacyTiming = c.legacy;
        DocumentWriter w;
        text_writer::WriteStaticTextDescription(w, f);
        const auto text = ReadAs<DS_StaticTextConstructor>(w);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->valueA.value, 7);
        EXPECT_EQ(text->text.value, u"Hello");
        EXPECT_EQ(text->font.value, (FontData{18, 400, 2, u"Serif"}));
        EXPECT_EQ(text->centre.value.x, 120.0f) << "the base section reads in step";
        EXPECT_EQ(text->width.value, 200u);

        auto* random = dynamic_cast<KXI_RandomTimeLine*>(text->timing.CurrentTimeline());
        EXPECT_EQ(random != nullptr, c.randomTimeline);
        if (random) {
            EXPECT_EQ(text->timing.Selector(), KXI_SmartTiming::kRandom);
            EXPECT_EQ(random->fadeIn.value, 10u);
            EXPECT_EQ(random->fadeOut.value, 20u);
            EXPECT_EQ(random->onLength.min.value, 50u);
            EXPECT_EQ(random->onLength.max.value, 50u);
            EXPECT_EQ(random->offLength.min.value, 30u);
            EXPECT_EQ(random->offLength.max.value, 30u);
            // Reset after the lengths were set: the first on phase lasts the
            // stored 0.5 s, not the 1 s drawn when the timeline was made.
            EXPECT_FLOAT_EQ(random->CurrentOnLength(), 0.5f);
            // The length is on plus off, 0.5 s + 0.3 s = 0.8 s; the fades do not add to it.
            EXPECT_FLOAT_EQ(random->GetLength(), 0.8f);
            EXPECT_EQ(random->GetState(), kTimingOff);
        }
        EXPECT_EQ(text->key.guid == kKey, c.keyStored);
        EXPECT_EQ(text->key.name, c.keyStored ? u"title" : u"");
        EXPECT_EQ(text->keepFlag, c.keyStored ? 0 : 1);
    }
}

TEST(TextDescriptionRecordTest, ScrollingVersionsAndTheLinkReadInStep)
{
    for (const std::int32_t version : {1, 2}) {
        SCOPED_TRACE(version);
        ScrollingTextDescriptionFields f;
        f.version = version;
        f.period = 4;
        f.directionMode = 3;
        f.tileHeight = 25.0f;
        f.tileWidth = 50.0f;
        f.text = SampleText(3);
        DocumentWriter w;
        text_writer::WriteScrollingTextDescription(w, f);
        const auto scrolling = ReadAs<DS_ScrollingTextConstructor>(w);
        ASSERT_NE(scrolling, nullptr);
        EXPECT_EQ(scrolling->period.value, 4u);
        EXPECT_EQ(scrolling->directionMode.value, 3);
        // Version 1 stores no tile width, so it reads as 0, while version 2 keeps the stored 50.
        EXPECT_EQ(scrolling->tileWidth, version == 1 ? 0.0f : 50.0f);
        EXPECT_EQ(scrolling->key.name, u"title");

        // A tile of 0 is the item's own size: the picture once.
        SpriteParticle sprite;
        scrolling->UpdateSprite(sprite);
        // With version 2 the width 200 over tile 50 gives U up to 4, and the height 50 over tile
        // 25 gives V up to 2; version 1's zero tile leaves both at 1.
        EXPECT_FLOAT_EQ(sprite.texU1, version == 1 ? 1.0f : 4.0f);
        EXPECT_FLOAT_EQ(sprite.texV1, version == 1 ? 1.0f : 2.0f);
        EXPECT_EQ(sprite.texU0, 0.0f);
    }
    text_writer::TextLinkDescriptionFields link;
    link.linkNumber = 9;
    link.text = SampleText(3);
    DocumentWriter w;
    text_writer::WriteTextLinkDescription(w, link);
    // The link record wraps a full version-3 static text, so its font is checked to confirm that
    // the inner section reads in step after the link number.
    const auto read = ReadAs<DS_TextLinkConstructor>(w);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->linkNumber.value, 9u);
    EXPECT_EQ(read->font.value.face, u"Serif");
}

TEST(TextDescriptionSpriteTest, SpriteTakesCentreSizesAndTheAlphaByte)
{
    DS_StaticTextConstructor text;
    text.centre.StoreValue({30.0f, 40.0f, 0.0f});
    text.width.StoreValue(101);
    text.height.StoreValue(20);
    // Transparency 50 maps to alpha byte 127, which becomes the top byte of the sprite colour.
    text.transparency.SetValue(50, nullptr); // alpha byte 127
    SpriteParticle sprite;
    sprite.alpha = 1.0f;
    text.UpdateSprite(sprite);
    EXPECT_EQ(sprite.position, (math::Vec3{30.0f, 40.0f, 0.0f}));
    // The sprite halves the width as a float, 101 / 2 = 50.5, unlike the link hit test, which
    // halves 41 to 20.
    EXPECT_FLOAT_EQ(sprite.halfWidth, 50.5f);
    EXPECT_FLOAT_EQ(sprite.halfHeight, 10.0f);
    EXPECT_EQ(text.Alpha(), 127);
    EXPECT_EQ(sprite.colour, 0x7FFF0000u) << "red tint with the alpha byte";
}

TEST(TextDescriptionLinkTest, HitsWithinTheHalvedSizesScaledFromTheWindow)
{
    // No render context: the view leaves the scaled point as it is.
    DS_DocResManager manager;
    CurrentDocResManagerScope scope(&manager);
    // Window points are scaled by 0.5 before testing, so (160, 80) becomes (80, 40), exactly the
    // left and top edges of the centre (100, 50) with half sizes (20, 10).
    manager.ScreenInfoRecord().scaleX = 0.5f;
    manager.ScreenInfoRecord().scaleY = 0.5f;
    DS_TextLinkConstructor link;
    link.centre.StoreValue({100.0f, 50.0f, 0.0f});
    link.width.StoreValue(41); // halved to 20
    link.height.StoreValue(20);
    struct Case {
        int x, y;
        bool hit;
    };
    // The cases probe each edge: (240, 120) scales to the right and bottom edges and still hits,
    // while (159, 100) scales to x 79.5 and misses.
    const Case cases[] = {{160, 80, true},  {240, 120, true}, {159, 100, false},
                          {241, 100, false}, {200, 79, false}, {200, 121, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(link.HitTest(float(c.x), float(c.y)), c.hit);
        EXPECT_EQ(link.OnMouseMove(c.x, c.y), c.hit ? 1 : 0);
        EXPECT_EQ(link.OnMouseClick(c.x, c.y), c.hit ? 1 : 0);
    }
    // While the timeline is held off, a move over the centre reports 0 and a click at (0, 0),
    // outside the bounds, still reports 1.
    HoldTimeline(link, kTimingOff, 0.0f);
    EXPECT_EQ(link.OnMouseMove(200, 100), 0) << "no hand while off";
    EXPECT_EQ(link.OnMouseClick(0, 0), 1);
}

TEST(TextDescriptionScrollTest, ShiftsFollowTheDirectionMode)
{
    struct Case {
        std::int32_t mode;
        std::uint32_t period;
        bool off;
        std::array<float, 2> afterOne; // shift after one step of 0.5 s
        std::array<float, 2> afterTwo;
    };
    // Offsets start at (0, 1/3); period 2 moves 0.25 a step.
    const Case cases[] = {
        {0, 2, false, {-0.25f, 0.0f}, {0.5f, 0.0f}},
        {1, 2, false, {0.25f, 0.0f}, {-0.5f, 0.0f}},
        {2, 2, false, {0.0f, 0.75f}, {0.0f, 1.5f}},
        {3, 2, false, {0.0f, -0.75f}, {0.0f, 0.5f}},
        // Switched off: both offsets 0, the shift of a = 0 is 1.
        {0, 2, true, {1.0f, 0.0f}, {1.0f, 0.0f}},
        {3, 2, true, {0.0f, 1.0f}, {0.0f, 1.0f}},
        // Period 0 does not scroll.
        {0, 0, false, {1.0f, 0.0f}, {1.0f, 0.0f}},
        {2, 0, false, {0.0f, 0.0f}, {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " period " << c.period << " off " << c.off);
        DS_ScrollingTextConstructor text;
        text.directionMode.StoreValue(c.mode);
        text.period.StoreValue(c.period);
        // Each call advances by 0.5 s with the given off flag; the expected shifts come from
        // offsets that start at (0, 1/3), with period 2 moving 0.25 a step.
        text.StepScroll(c.off, 0.5f);
        EXPECT_NEAR(text.Shift()[0], c.afterOne[0], 1e-5f);
        EXPECT_NEAR(text.Shift()[1], c.afterOne[1], 1e-5f);
        text.StepScroll(c.off, 0.5f);
        EXPECT_NEAR(text.Shift()[0], c.afterTwo[0], 1e-5f);
        EXPECT_NEAR(text.Shift()[1], c.afterTwo[1], 1e-5f);
    }
}

TEST(FontValueTest, EqualityAndUndoHistory)
{
    const FontData arial;
    // A default FontData compares equal to 32, weight 700, style 0, face Arial, and each single
    // differing field makes the later values unequal.
    EXPECT_EQ(arial, (FontData{32, 700, 0, u"Arial"}));
    for (const FontData& other : {FontData{31, 700, 0, u"Arial"}, FontData{32, 400, 0, u"Arial"},
                                  FontData{32, 700, 1, u"Arial"}, FontData{32, 700, 0, u"Serif"}})
        EXPECT_NE(arial, other);

    struct Editor : MediaControl {
        void OnParamChanged(MediaControl*) override { ++heard; }
        int heard = 0;
    };
    UndoTestSink sink;
    Editor editor, watcher;
    FontMediaParam font;
    font.AddControl(&watcher);
    // An equal value returns false, and no control hears of it, so the watcher's count stays at
    // two after the two real changes below.
    EXPECT_FALSE(font.SetChangedValue(arial, &editor)) << "an equal value changes nothing";
    font.SetValue({32, 700, 0, u"Serif"}, &editor);
    font.SetValue({12, 700, 0, u"Serif"}, &editor);
    // The watcher added with AddControl is notified once for each change, even though the editor
    // passed as the source is a different control.
    EXPECT_EQ(watcher.heard, 2);
    // Each undo restores the value before the matching SetValue, in reverse order; the redo then
    // reapplies the first change, face Serif.
    font.undo.Undo();
    EXPECT_EQ(font.value, (FontData{32, 700, 0, u"Serif"}));
    font.undo.Undo();
    EXPECT_EQ(font.value, arial);
    font.undo.Redo();
    EXPECT_EQ(font.value.face, u"Serif");
    font.RemoveControl(&watcher);
}

// ---- drawing --------------------------------------------------------------------------

const LinkKey kForeignEffectLink{u"fx\\text.fx", 31};

class TextDescriptionRenderTest : public SpriteSceneTest {
protected:
    void SetUp() override
    {
        SpriteSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        RegisterObjectClasses();
        DocResManagerRecord record;
        // The effect bytes under this link are not used for drawing: the first case expects the
        // picture to draw through the built-in effect.
        ModuleResourceBlob hlsl{kxi_string(u"text.fx")};
        const std::string_view source = "technique ScrollText { pass P { PixelShader = compile ps_2_0 Text(); } }";
        hlsl.SetBytes(std::vector<std::uint8_t>(source.begin(), source.end()));
        record.storedResources[kForeignEffectLink] = {hlsl};
        // 4 x 4: the left half white, the right half transparent.
        GuidTextureRecord picture;
        // The picture is stored by GUID key alone, which a text description looks up through its
        // key.
        picture.key.guid = kKey;
        picture.blob = ResourceBlob{};
        picture.blob.SetBytes(docres_test::TgaPicture(
            4, 4, [](std::uint32_t x, std::uint32_t) { return x < 2 ? 0xFFFFFFFFu : 0x00000000u; }));
        record.guidTextures[picture.key] = picture;
        StorePictures(record);
        // A black stretched background gives every uncovered or transparent pixel the value
        // kBlackRgb.
        light = MakeLight(kBlackLink, PicturePosition::kStretch);
    }
    void TearDown() override
    {
        // Objects are released before the light, and both before the scene fixture tears down its
        // device.
        objects.clear();
        light.reset();
        SpriteSceneTest::TearDown();
    }

    // Each frame updates every object to `time`, clears the target to opaque black, renders
    // through the light and reads the back buffer.
    std::vector<std::uint32_t> Frame(float time)
    {
        for (const auto& object : objects)
            object->Update(time);
        device->Clear(0, nullptr, gfx::ClearFlags::Target, 0xFF000000u, 1.0f, 0);
        light->RenderFrame(objects, false);
        return BackBufferPixels();
    }

    // A description covering the 4 x 4 picture (a canvas unit is 16 pixels).
    static StaticTextDescriptionFields Covering(const crt::Guid& key, const LinkKey& effect)
    {
        StaticTextDescriptionFields f;
        f.keyGuid = key;
        // Centre (2, 2) with size 4 x 4 spans canvas units 0 to 4, the whole 64-pixel target at 16
        // pixels a unit.
        f.stat.centre = {2.0f, 2.0f, 0.0f};
        f.stat.width = 4;
        f.stat.height = 4;
        f.stat.base.fx.effect = {std::u16string(effect.path), effect.id};
        f.stat.base.fx.sprite.colour = 0x00FF00; // green tint
        return f;
    }

    std::unique_ptr<DS_2D_Light> light;
    RenderObjectList objects;
};

TEST_F(TextDescriptionRenderTest, TheStoredPictureDrawsWithTheBuiltInEffect)
{
    struct Case {
        const char* what;
        crt::Guid key;
        LinkKey effect;
        std::uint32_t left;
    };
    // Only a picture under the key together with a non-empty effect link draws; an unknown key or
    // an empty link leaves the left half black.
    const Case cases[] = {
        {"stored picture, foreign effect bytes", kKey, kForeignEffectLink, kGreenRgb},
        {"no picture under the key", crt::ParseGuid(u"{00000000-0000-0000-0000-000000000001}"), kForeignEffectLink,
         kBlackRgb},
        {"empty effect link", kKey, LinkKey{}, kBlackRgb},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        objects.clear();
        DocumentWriter w;
        text_writer::WriteStaticTextDescription(w, Covering(c.key, c.effect));
        auto description = ReadAs<DS_StaticTextConstructor>(w);
        ASSERT_NE(description, nullptr);
        objects.push_back(DS_SafePtr<KXI_RenderObj>(description->CreateRenderObject().release()));
        const auto pixels = Frame(0.1f);
        // x 12 lies in the picture's white left half, tinted green, and x 52 lies in its
        // transparent right half, which shows the black background.
        ExpectPixel(pixels, 12, 32, c.left);
        ExpectPixel(pixels, 52, 32, kBlackRgb);
    }
}

TEST_F(TextDescriptionRenderTest, ScrollingTextTilesAndMovesThePicture)
{
    // Tiles of 2 canvas units: the picture twice across, each copy's left
    // half white. Shifted by half a tile, the white moves to the right half
    // of each tile.
    ScrollingTextDescriptionFields f;
    // A tile of 2 units across a 4-unit width repeats the picture twice, so each copy spans 32
    // pixels.
    f.tileWidth = 2.0f;
    f.tileHeight = 4.0f;
    f.text = Covering(kKey, kForeignEffectLink);
    f.text.stat.base.fx.sprite.colour = 0xFFFFFF;
    DocumentWriter w;
    text_writer::WriteScrollingTextDescription(w, f);
    auto description = ReadAs<DS_ScrollingTextConstructor>(w);
    ASSERT_NE(description, nullptr);
    objects.push_back(DS_SafePtr<KXI_RenderObj>(description->CreateRenderObject().release()));
    // The running controller is reached through the effect object the description created, so
    // changes to it affect the next frame.
    auto& running = dynamic_cast<DS_ScrollingTextConstructor&>(
        dynamic_cast<DS_FXObj&>(*objects.front().get()).EffectController());
    // Mode 0 without a period: the shift of offset 0 is a whole turn.
    auto pixels = Frame(0.1f);
    // Pixels 4 and 36 fall in the left quarter of each 32-pixel tile, the white half of each copy;
    // 24 and 56 fall in the transparent halves.
    for (std::uint32_t x : {4u, 36u})
        ExpectPixel(pixels, x, 32, 0xFFFFFF);
    for (std::uint32_t x : {24u, 56u})
        ExpectPixel(pixels, x, 32, kBlackRgb);

    // Setting the offset directly, rather than stepping the scroll, gives a known shift of half a
    // tile, which swaps the white and black halves of each copy.
    running.horizontalOffset = 0.5f; // shift 0.5: half the picture
    pixels = Frame(0.1f);
    for (std::uint32_t x : {4u, 36u})
        ExpectPixel(pixels, x, 32, kBlackRgb);
    for (std::uint32_t x : {24u, 56u})
        ExpectPixel(pixels, x, 32, 0xFFFFFF);
}

} // namespace

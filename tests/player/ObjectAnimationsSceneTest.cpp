// The object animations in one writer-made document, played headless through
// the player over a flat picture: a still animation whose linked effect
// bytes this platform cannot run draws through the built-in one, a still
// animation with no effect link draws nothing, copies wander inside their
// region, and a picture walks its path. Their stored screen blend mode
// never switches the target: the picture comes through wherever nothing
// was drawn. Still animations whose picture records name neither a file nor
// a module (as old documents keep them) show each their own picture.

#include <gtest/gtest.h>

#include "tests/player/HeadlessDocumentFixture.h"
#include "tests/render/DocResManagerTestSupport.h"
#include "tests/support/ObjectAnimationWriter.h"

namespace {

using namespace generator_writer;
using description_writer::StoredLink;
using player_test::StoreBytes;

constexpr std::uint32_t kAnimationsWidth = 320, kAnimationsHeight = 180;
constexpr std::uint32_t kAnimationsPictureRgb = 0x203040;
constexpr std::uint32_t kRedRgb = 0xFF0000;
constexpr std::uint32_t kGreenRgb = 0x00FF00;
const LinkKey kAnimationsPictureLink{u"pictures\\flat.bmp", 41};
const StoredLink kRedLink{u"pictures\\red.bmp", 42};
const StoredLink kGreenLink{u"pictures\\green.bmp", 43};
const StoredLink kForeignEffect{u"effects\\still.fx", 45};

// The picture of `picture`, opaque and untinted, through `effect`.
TexGeneratorFields Opaque(std::u16string name, const StoredLink& picture, const StoredLink& effect)
{
    TexGeneratorFields textured;
    textured.textures = {picture};
    textured.effect = effect;
    textured.colour = 0xFFFFFF;
    textured.opacity = 0; // opaque
    textured.blendMode = 1; // screen: never taken by these objects
    textured.generator.base.name = std::move(name);
    return textured;
}

// A still animation of `picture` over left..left+40 x 20..60.
void WriteStill(DocumentWriter& w, std::u16string name, float left, const StoredLink& picture,
                const StoredLink& effect)
{
    StaticAnimationFields still;
    still.rect.rect = RectCorners(left, 20, 40, 40);
    still.rect.base.textured = Opaque(std::move(name), picture, effect);
    WriteStaticAnimation(w, still);
}

// The flat picture and effect bytes this platform cannot run, stored.
DocResManagerRecord PictureAndForeignEffect()
{
    DocResManagerRecord record;
    StoreBytes(record.textureSetRecords, {kAnimationsPictureLink.path, kAnimationsPictureLink.id},
               docres_test::SolidBmp(kAnimationsWidth, kAnimationsHeight, kAnimationsPictureRgb));
    const std::string foreign = "technique Blend_Normal { pass P0 { PixelShader = compile ps_2_0 Main(); } }";
    StoreBytes(record.storedResources, kForeignEffect, std::vector<std::uint8_t>(foreign.begin(), foreign.end()));
    return record;
}

// Still animations over 20..60 x 20..60 (foreign effect bytes) and
// 80..120 x 20..60 (no effect); copies in 160..200 x 20..60; a walk from
// (40, 130) to (280, 130). The bottom rows and the right edge stay empty.
std::vector<std::uint8_t> AnimationsDocument()
{
    DocumentWriter w;
    player_test::BeginOneSlideOverPicture(w, u"Animations", kAnimationsPictureLink);
    w.Count(4);

    WriteStill(w, u"Still", 20, kRedLink, kForeignEffect);
    WriteStill(w, u"Bare", 80, kRedLink, StoredLink{});

    BrownAnimationFields brown;
    brown.count = 3;
    brown.size = 100;
    brown.region.region = RectangleQuad(180, 40, 40, 40);
    brown.region.textured = Opaque(u"Wanderers", kRedLink, StoredLink{});
    WriteBrownAnimation(w, brown);

    PathAnimationFields walker;
    walker.moveSpeed = 20; // 60 px/s
    walker.size = 200;     // 16 x 16
    walker.path.points = {{40, 130, 0}, {280, 130, 0}};
    walker.path.textured = Opaque(u"Walker", kRedLink, StoredLink{});
    WritePathAnimation(w, walker);

    w.Count(0);
    w.AudioFiles({});
    DocResManagerRecord record = PictureAndForeignEffect();
    StoreBytes(record.textureSetRecords, kRedLink, docres_test::SolidBmp(8, 8, kRedRgb));
    w.DocResManager(record);
    return w.Bytes();
}

// A record without name, module or id holding `bytes`.
void StoreNameless(std::map<LinkKey, std::vector<ModuleResourceBlob>>& into, const StoredLink& link,
                   std::vector<std::uint8_t> bytes)
{
    ModuleResourceBlob blob;
    blob.SetBytes(std::move(bytes));
    into[LinkKey{link.path, link.id}].push_back(blob);
}

// Still animations over 20..60 x 20..60 (red) and 100..140 x 20..60
// (green), both pictures stored in nameless records.
std::vector<std::uint8_t> NamelessPicturesDocument()
{
    DocumentWriter w;
    player_test::BeginOneSlideOverPicture(w, u"Nameless", kAnimationsPictureLink);
    w.Count(2);
    WriteStill(w, u"First", 20, kRedLink, kForeignEffect);
    WriteStill(w, u"Second", 100, kGreenLink, kForeignEffect);
    w.Count(0);
    w.AudioFiles({});
    DocResManagerRecord record = PictureAndForeignEffect();
    StoreNameless(record.textureSetRecords, kRedLink, docres_test::SolidBmp(8, 8, kRedRgb));
    StoreNameless(record.textureSetRecords, kGreenLink, docres_test::SolidBmp(8, 8, kGreenRgb));
    w.DocResManager(record);
    return w.Bytes();
}

class ObjectAnimationsSceneTest : public player_test::HeadlessDocumentFixture {
protected:
    ObjectAnimationsSceneTest() : HeadlessDocumentFixture("animations") {}

    static bool IsRed(std::uint32_t rgb) { return (rgb >> 16) > 0xE0 && (rgb & 0xFFFF) < 0x2020; }
};

TEST_F(ObjectAnimationsSceneTest, EachAnimationShowsWhereItShouldAndThePictureStaysElsewhere)
{
    const player::HeadlessFrame frame = RenderDocument(AnimationsDocument(), kAnimationsWidth, kAnimationsHeight, 1.0);
    ASSERT_EQ(frame.width, kAnimationsWidth);
    for (const auto& [x, y] : {std::pair{310u, 10u}, std::pair{310u, 170u}, std::pair{140u, 90u}, std::pair{10u, 170u}})
        EXPECT_EQ(Rgb(frame, x, y), kAnimationsPictureRgb) << x << ", " << y;

    EXPECT_TRUE(IsRed(Rgb(frame, 40, 40))) << "the built-in effect stands in for foreign bytes: " << std::hex
                                           << Rgb(frame, 40, 40);
    EXPECT_EQ(Rgb(frame, 100, 40), kAnimationsPictureRgb) << "no effect link: nothing drawn";

    std::size_t wanderers = 0;
    for (std::uint32_t y = 10; y < 70; ++y)
        for (std::uint32_t x = 150; x < 210; ++x)
            wanderers += IsRed(Rgb(frame, x, y)) ? 1 : 0;
    EXPECT_GT(wanderers, 0u) << "the copies show in their region";

    std::size_t walked = 0;
    std::uint32_t walkedX = 0;
    for (std::uint32_t x = 30; x < 290; ++x)
        if (IsRed(Rgb(frame, x, 130))) {
            ++walked;
            walkedX = x;
        }
    EXPECT_GE(walked, 14u) << "the walker is 16 pixels wide";
    EXPECT_LE(walked, 18u);
    EXPECT_GT(walkedX, 48u) << "it has left its first point";
}

TEST_F(ObjectAnimationsSceneTest, StillsWithNamelessPictureRecordsShowEachTheirOwn)
{
    const player::HeadlessFrame frame = RenderDocument(NamelessPicturesDocument(), kAnimationsWidth, kAnimationsHeight, 1.0);
    ASSERT_EQ(frame.width, kAnimationsWidth);
    EXPECT_EQ(Rgb(frame, 40, 40), kRedRgb) << std::hex << Rgb(frame, 40, 40);
    EXPECT_EQ(Rgb(frame, 120, 40), kGreenRgb) << std::hex << Rgb(frame, 120, 40);
    EXPECT_EQ(Rgb(frame, 80, 40), kAnimationsPictureRgb) << std::hex << Rgb(frame, 80, 40);
}

} // namespace

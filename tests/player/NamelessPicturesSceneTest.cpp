// Pictures whose stored records name neither a file nor a module and carry
// their own bytes (as old documents keep them): two still pictures of one
// slide, played headless through the player, each show their own picture,
// not the one that happened to be decoded first.

#include <gtest/gtest.h>

#include "tests/player/HeadlessDocumentFixture.h"
#include "tests/render/DocResManagerTestSupport.h"
#include "tests/support/ObjectAnimationWriter.h"

namespace {

using namespace generator_writer;
using description_writer::StoredLink;

constexpr std::uint32_t kWidth = 160, kHeight = 90;
constexpr std::uint32_t kPictureRgb = 0x203040;
constexpr std::uint32_t kRedRgb = 0xFF0000;
constexpr std::uint32_t kGreenRgb = 0x00FF00;
const LinkKey kPictureLink{u"pictures\\flat.bmp", 61};
const StoredLink kRedLink{u"pictures\\first.bmp", 62};
const StoredLink kGreenLink{u"pictures\\second.bmp", 63};
// Bytes this platform cannot run: the still pictures draw through the
// built-in effect.
const StoredLink kForeignEffect{u"effects\\still.fx", 64};

// A record without name, module or id holding `bytes`.
void StoreNameless(std::map<LinkKey, std::vector<ModuleResourceBlob>>& into, const StoredLink& link,
                   std::vector<std::uint8_t> bytes)
{
    ModuleResourceBlob blob;
    blob.SetBytes(std::move(bytes));
    into[LinkKey{link.path, link.id}].push_back(blob);
}

StaticAnimationFields Still(std::u16string name, const StoredLink& picture, float left)
{
    StaticAnimationFields still;
    still.rect.rect = RectCorners(left, 20, 40, 40);
    TexGeneratorFields& textured = still.rect.base.textured;
    textured.textures = {picture};
    textured.effect = kForeignEffect;
    textured.colour = 0xFFFFFF;
    textured.opacity = 0; // opaque
    textured.generator.base.name = std::move(name);
    return still;
}

// The first picture over 20..60 x 20..60, the second over 100..140 x 20..60.
std::vector<std::uint8_t> TwoPicturesDocument()
{
    DocumentWriter w;
    player_test::BeginOneSlideOverPicture(w, u"Pictures", kPictureLink);
    w.Count(2);
    WriteStaticAnimation(w, Still(u"First", kRedLink, 20));
    WriteStaticAnimation(w, Still(u"Second", kGreenLink, 100));
    w.Count(0);
    w.AudioFiles({});
    DocResManagerRecord record;
    player_test::StoreBytes(record.textureSetRecords, {kPictureLink.path, kPictureLink.id},
                            docres_test::SolidBmp(kWidth, kHeight, kPictureRgb));
    StoreNameless(record.textureSetRecords, kRedLink, docres_test::SolidBmp(8, 8, kRedRgb));
    StoreNameless(record.textureSetRecords, kGreenLink, docres_test::SolidBmp(8, 8, kGreenRgb));
    const std::string foreign = "technique Blend_Normal { pass P0 { PixelShader = compile ps_2_0 Main(); } }";
    player_test::StoreBytes(record.storedResources, kForeignEffect,
                            std::vector<std::uint8_t>(foreign.begin(), foreign.end()));
    w.DocResManager(record);
    return w.Bytes();
}

class NamelessPicturesSceneTest : public player_test::HeadlessDocumentFixture {
protected:
    NamelessPicturesSceneTest() : HeadlessDocumentFixture("nameless-pictures") {}
};

TEST_F(NamelessPicturesSceneTest, EachStillShowsItsOwnPicture)
{
    const player::HeadlessFrame frame = RenderDocument(TwoPicturesDocument(), kWidth, kHeight, 1.5);
    ASSERT_EQ(frame.width, kWidth);
    EXPECT_EQ(Rgb(frame, 40, 40), kRedRgb) << std::hex << Rgb(frame, 40, 40);
    EXPECT_EQ(Rgb(frame, 120, 40), kGreenRgb) << std::hex << Rgb(frame, 120, 40);
    EXPECT_EQ(Rgb(frame, 80, 75), kPictureRgb) << std::hex << Rgb(frame, 80, 75);
}

} // namespace

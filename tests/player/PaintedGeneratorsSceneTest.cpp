// The painted and placed generators in one writer-made document, played
// headless through the player over a flat picture: a brush drawn with an
// animated GIF, sparkles, twinkling stars, an aurora band, a line of glyphs
// stored as texture sets and a swaying plant each show in their own part of
// the frame, and the picture comes through exactly wherever nothing was
// drawn, with their blend modes reading the picture.

#include <gtest/gtest.h>

#include <bit>

#include "render/resources/BuiltinEffects.h"
#include "tests/player/HeadlessDocumentFixture.h"
#include "tests/render/DocResManagerTestSupport.h"
#include "tests/support/GifFixture.h"
#include "tests/support/PaintedGeneratorWriter.h"

namespace {

using namespace generator_writer;
using description_writer::StoredLink;
using player_test::StoreBytes;

// The frame is exactly the size of the flat picture, so each frame pixel maps to one picture pixel
// and to the region coordinates noted below.
constexpr std::uint32_t kPaintedWidth = 320, kPaintedHeight = 180;
constexpr std::uint32_t kPaintedPictureRgb = 0x203040;
const LinkKey kPaintedPictureLink{u"pictures\\flat.bmp", 41};
const StoredLink kPaintedWhiteLink{u"pictures\\white.bmp", 42};
const StoredLink kGifLink{u"pictures\\brush.gif", 43};
const StoredLink kGlyphLink{u"pictures\\glyph.bmp", 44};
const StoredLink kBlendLink{u"effects\\blend.fx", 45};
const StoredLink kSwayLink{u"effects\\sway.fx", 46};
const StoredLink kQuadsLink{u"effects\\quads.fx", 47};

// Fills the textured part of a generator with `textures` copies of the 8 x 8 white set, white at
// both colour ends. Brush and glyphs pass 0 and get an empty texture list; the others pass 1 or 2.
TexGeneratorFields PaintedWhite(std::u16string name, const StoredLink& effect, std::int32_t blendMode, std::size_t textures = 1)
{
    TexGeneratorFields textured;
    textured.textures.assign(textures, kPaintedWhiteLink);
    textured.effect = effect;
    textured.colour = textured.colour2 = 0xFFFFFF;
    textured.opacity = textured.opacity2 = 0; // opaque
    textured.blendMode = blendMode;
    textured.generator.base.name = std::move(name);
    return textured;
}

// Lays out `count` dabs in a row along x, spaced `size` apart from (x, y), with channel 0 holding
// the dab's index. For example, Row(25, 40, 10, 4) places dabs at x 25, 35, 45 and 55, which is
// inside the brush region 20..60.
AirBrushFields Row(float x, float y, std::uint32_t size, std::size_t count, TexGeneratorFields textured)
{
    AirBrushFields brush;
    brush.brushSize = size;
    for (std::size_t i = 0; i < count; ++i) {
        DabRecord dab;
        dab.position = {x + float(i) * float(size), y, 0.0f};
        dab.channels[0] = float(i);
        brush.dabs.push_back(dab);
    }
    brush.textured = std::move(textured);
    return brush;
}

// Copies the named builtin effect's source text, byte for byte, into the stored resources under
// `link`.
void StoreEffect(DocResManagerRecord& record, const StoredLink& link, std::string_view builtin)
{
    const auto source = FindBuiltinEffectSource(builtin);
    StoreBytes(record.storedResources, link, std::vector<std::uint8_t>(source.begin(), source.end()));
}

// Regions (x from, x to, y): brush 20..60, sparkles 80..120, stars
// 140..180, aurora 200..240 (all around y 40), glyphs 20..60 and plant
// 100..140 around y 120. The right edge and the bottom stay empty.
std::vector<std::uint8_t> PaintedDocument()
{
    DocumentWriter w;
    player_test::BeginOneSlideOverPicture(w, u"Painted", kPaintedPictureLink);
    // The count matches the six generator writers that follow, one per region.
    w.Count(6);

    CustomAirBrushFields brush;
    brush.image = kGifLink;
    brush.frameSpeed = 100;
    brush.brush = Row(25, 40, 10, 4, PaintedWhite(u"Brush", kBlendLink, 0, 0));
    WriteCustomAirBrush(w, brush);

    BlingFields bling;
    bling.lifeSpeed = 50, bling.growTime = 100, bling.shrinkTime = 100, bling.sizeFloor = 100;
    bling.brush = Row(85, 40, 10, 4, PaintedWhite(u"Sparkles", kBlendLink, 1, 2));
    WriteBling(w, bling);

    TwinklingStarsFields stars;
    stars.brush = Row(145, 40, 10, 4, PaintedWhite(u"Stars", kBlendLink, 3));
    WriteTwinklingStars(w, stars);

    AuroraFields aurora;
    aurora.bandHeight = 20;
    aurora.brush = Row(205, 40, 10, 4, PaintedWhite(u"Aurora", kBlendLink, 2));
    WriteAurora(w, aurora);

    AnimatedFontFields font;
    font.frameSpeed = 100;
    font.scale = 100;
    // Both glyph images name the same link, whose texture set below holds two frames.
    font.glyphImages = {kGlyphLink, kGlyphLink};
    font.base.position = {20.0f, 110.0f, 0.0f};
    font.base.textured = PaintedWhite(u"Glyphs", kQuadsLink, 0, 0);
    // The two emitters sit 20 apart at y 110; with 16 x 16 glyphs, the test's sample point (30,
    // 118) falls on the first glyph.
    font.base.textured.generator.emitters = {{20.0f, 110.0f, 0.0f}, {40.0f, 110.0f, 0.0f}};
    WriteAnimatedFont(w, font);

    PlantFields plant;
    plant.frequency = 5, plant.wMagnitude = 20;
    // Covers 100..140 on both axes, so the test's plant point (120, 135) lies inside it.
    plant.rect.rect = RectCorners(100.0f, 100.0f, 40.0f, 40.0f);
    plant.rect.base.textured = PaintedWhite(u"Plant", kSwayLink, 1);
    WritePlant(w, plant);

    w.Count(0);
    w.AudioFiles({});
    DocResManagerRecord record;
    StoreBytes(record.textureSetRecords, {kPaintedPictureLink.path, kPaintedPictureLink.id},
               docres_test::SolidBmp(kPaintedWidth, kPaintedHeight, kPaintedPictureRgb));
    // One 8 x 8 white set serves every texture that PaintedWhite names.
    StoreBytes(record.textureSetRecords, kPaintedWhiteLink, docres_test::SolidBmp(8, 8, 0xFFFFFF));
    // The glyph: two frames of 0.5 s, 16 x 16.
    for (const std::uint32_t rgb : {0xFFFFFFu, 0xC0C0C0u}) {
        StoreBytes(record.textureSetRecords, kGlyphLink, docres_test::SolidBmp(16, 16, rgb));
        // Each bitmap gets a value pushed beside it, the bit pattern of 0.5f, so values and frames
        // line up index for index.
        record.textureSetValues[LinkKey{kGlyphLink.path, kGlyphLink.id}].push_back(std::bit_cast<std::uint32_t>(0.5f));
    }
    const std::uint32_t palette[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    // Three GIF frames, each 8 x 8, whose 64 pixels all hold the frame's number as a palette
    // index: frame 0 is red, 1 green and 2 blue. Palette entry 3, white, is never used.
    for (std::uint8_t frame = 0; frame < 3; ++frame)
        record.frames[LinkKey{kGifLink.path, kGifLink.id}].push_back(
            {gfx::testing::WriteGif(8, 8, palette, {{std::vector<std::uint8_t>(64, frame), 10}}), 0.1f});
    StoreEffect(record, kBlendLink, "generator-blend");
    StoreEffect(record, kSwayLink, "plant-sway");
    StoreEffect(record, kQuadsLink, "stage0-textured-quads");
    w.DocResManager(record);
    return w.Bytes();
}

class PaintedGeneratorsSceneTest : public player_test::HeadlessDocumentFixture {
protected:
    PaintedGeneratorsSceneTest() : HeadlessDocumentFixture("painted") {}

    // Builds the document afresh on every call, so each render starts from the same bytes.
    player::HeadlessFrame Render(double seconds) { return RenderDocument(PaintedDocument(), kPaintedWidth, kPaintedHeight, seconds); }
};

TEST_F(PaintedGeneratorsSceneTest, EveryGeneratorShowsAndThePictureStaysElsewhere)
{
    const player::HeadlessFrame frame = Render(1.05);
    ASSERT_EQ(frame.width, kPaintedWidth);
    // These points lie outside every region: two at the right edge, one in the empty bottom band,
    // and (70, 40) in the gap between the brush and the sparkles.
    for (const auto& [x, y] : {std::pair{300u, 20u}, std::pair{300u, 170u}, std::pair{180u, 150u}, std::pair{70u, 40u}})
        EXPECT_EQ(Rgb(frame, x, y), kPaintedPictureRgb) << x << ", " << y;
    const struct {
        const char* name;
        std::uint32_t x, y;
    } shown[] = {{"brush", 40, 40}, {"sparkles", 100, 40}, {"stars", 160, 40}, {"aurora", 220, 40},
                 {"glyphs", 30, 118}, {"plant", 120, 135}};
    for (const auto& s : shown)
        EXPECT_NE(Rgb(frame, s.x, s.y), kPaintedPictureRgb) << s.name;
    // The brush shows a frame of its GIF (red, green or blue at full).
    const std::uint32_t brush = Rgb(frame, 40, 40);
    // Any GIF frame colour has one channel at full and two at none. For example, 0x00FF00 gives
    // full 1 and none 2, whereas a blend with the picture or the white texture would fail the
    // count. The check does not depend on channel order.
    int full = 0, none = 0;
    for (const int shift : {0, 8, 16}) {
        const std::uint32_t channel = (brush >> shift) & 0xFF;
        full += channel > 0xF0 ? 1 : 0;
        none += channel < 0x10 ? 1 : 0;
    }
    EXPECT_TRUE(full == 1 && none == 2) << std::hex << brush;
}

} // namespace

// Smoke, lightning, fireworks and falling stars in one writer-made document,
// played headless through the player over a dark picture: the smoke drawn
// first stays visible under the three glow composites that follow it, the
// bolt lights the picture along its line, the picture comes through
// unchanged wherever nothing was drawn, and a bolt that cannot light the
// picture (no effect link, no texture) gives the picture back exactly.

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "objectmodel/SceneDocument.h"
#include "platform/crt/WideString.h"
#include "player/HeadlessRender.h"
#include "render/resources/BuiltinEffects.h"
#include "tests/player/HeadlessDocumentFixture.h"
#include "tests/render/DocResManagerTestSupport.h"
#include "tests/support/LightGeneratorWriter.h"

namespace {

using namespace generator_writer;

// The frame is rendered at exactly the picture's size, so document coordinates and frame pixels
// match one to one. The picture's green channel is 0x28, which is 40, and every brightness check
// below compares against it.
constexpr std::uint32_t kLightsWidth = 320, kLightsHeight = 180;
constexpr std::uint32_t kLightsPictureRgb = 0x202840;
const LinkKey kLightsPictureLink{u"pictures\\night.bmp", 41};
const description_writer::StoredLink kWhiteLink{u"pictures\\white.bmp", 42};
const description_writer::StoredLink kGlowEffectLink{u"effects\\glow.fx", 43};

// Only the bolt changes between runs. `boltEffect` decides whether it gets the glow effect link
// and `boltTexture` whether it gets the white picture; smoke, fireworks and stars stay the same.
struct Variant {
    const char* name;
    bool boltEffect;
    bool boltTexture;
};

// `textures` repeats the white link `textures` times, or stays empty when `texture` is false. The
// effect link is set only when `effect` is true. Both colour ends are white, so no tint reaches
// the picture.
TexGeneratorFields White(bool effect, bool texture, std::size_t textures)
{
    TexGeneratorFields textured;
    if (texture)
        textured.textures.assign(textures, kWhiteLink);
    if (effect)
        textured.effect = kGlowEffectLink;
    textured.colour = textured.colour2 = 0xFFFFFF;
    textured.opacity = textured.opacity2 = 0; // opaque
    return textured;
}

std::vector<std::uint8_t> NightDocument(const Variant& variant)
{
    DocumentWriter w;
    player_test::BeginOneSlideOverPicture(w, u"Night", kLightsPictureLink, false);
    // The count must equal the four objects written below, in this drawing order: smoke first,
    // then the bolt, fireworks and stars.
    w.Count(4);

    SmokeFields smoke;
    smoke.drift = 50; // no push
    smoke.origin.launchLifetime = 250;
    smoke.origin.launchRate = 10;
    smoke.origin.launchSize = 40;
    smoke.origin.direction = 90;
    // The test reads green at (200, 60), 30 pixels above this origin.
    smoke.origin.base.position = {200.0f, 90.0f, 0.0f};
    // Smoke has a texture but no effect link, in every variant.
    smoke.origin.base.textured = White(false, true, 1);
    smoke.origin.base.textured.generator.base.name = u"Smoke";
    WriteSmoke(w, smoke);

    LightningFields bolt;
    bolt.coreWidth = 6;
    bolt.glowWidth = 20;
    bolt.endWidth = 0; // the same width all along
    // The bolt is a vertical line at x = 40 from y = 20 to 160. The test samples (40, 60) on the
    // core and (47, 60), seven pixels aside. With the widths centred on the line, that sample lies
    // past the core's half width of 3 but inside the glow's half width of 10.
    bolt.string.start = {40.0f, 20.0f, 0.0f};
    bolt.string.end = {40.0f, 160.0f, 0.0f};
    bolt.string.textured = White(variant.boltEffect, variant.boltTexture, 1);
    bolt.string.textured.colour2 = 0x404040;
    bolt.string.textured.generator.base.name = u"Bolt";
    WriteLightning(w, bolt);

    FireworkFields firework;
    firework.rocketCount = 4;
    firework.quadSize = 4;
    firework.rocketSpeed = 5;
    firework.glowFactor = 25;
    // Fireworks at (280, 40) and stars in a region around (120, 30) stay clear of the three
    // untouched probes (100, 170), (10, 100) and (300, 170).
    firework.origin.base.position = {280.0f, 40.0f, 0.0f};
    firework.origin.base.textured = White(true, true, 1);
    firework.origin.base.textured.generator.base.name = u"Fireworks";
    WriteFireworkSimple(w, firework);

    FallingStarsFields stars;
    stars.starSpeed = 2;
    stars.starRate = 100;
    stars.starSize = 4;
    stars.glowFactor = 25;
    stars.holdTime = 100;
    stars.fadeInTime = 50;
    stars.fadeOutTime = 50;
    stars.region = RectangleQuad(120.0f, 30.0f, 60.0f, 30.0f);
    // Four copies of the white link, where the other objects take one.
    stars.textured = White(true, true, 4);
    stars.textured.generator.base.name = u"Stars";
    WriteFallingStars(w, stars);

    w.Count(0);
    w.AudioFiles({});
    DocResManagerRecord record;
    ModuleResourceBlob picture(u"night.bmp");
    // The picture is stored at the frame's size, so untouched pixels must equal
    // `kLightsPictureRgb` exactly.
    picture.SetBytes(docres_test::SolidBmp(kLightsWidth, kLightsHeight, kLightsPictureRgb));
    record.textureSetRecords[kLightsPictureLink] = {picture};
    ModuleResourceBlob white(u"white.bmp");
    white.SetBytes(docres_test::SolidBmp(8, 8, 0xFFFFFF));
    // The key rebuilds the stored link's path and id, so the white link used by every object
    // resolves to this 8 x 8 white picture.
    record.textureSetRecords[LinkKey{kWhiteLink.path, kWhiteLink.id}] = {white};
    // The glow effect bytes are the built-in "generator-glow" source, stored under the effect
    // link's key.
    const auto effect = FindBuiltinEffectSource("generator-glow");
    ModuleResourceBlob glow(u"glow.fx");
    glow.SetBytes(std::vector<std::uint8_t>(effect.begin(), effect.end()));
    record.storedResources[LinkKey{kGlowEffectLink.path, kGlowEffectLink.id}] = {glow};
    w.DocResManager(record);
    return w.Bytes();
}

class LightGeneratorsSceneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the folder name keeps parallel test processes from sharing files.
        folder = std::filesystem::temp_directory_path() / ("orvanta-night-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    player::HeadlessFrame Render(const Variant& variant, double seconds)
    {
        // Each call rewrites the same file, so every variant renders its own document.
        const std::filesystem::path document = folder / "night.dds";
        EXPECT_TRUE(DocumentWriter().Raw(NightDocument(variant)).SaveTo(document));
        player::HeadlessRenderOptions options;
        options.width = kLightsWidth;
        options.height = kLightsHeight;
        options.seconds = seconds;
        player::HeadlessFrame frame;
        std::string error;
        const kxi_string path = crt::FromUtf8(document.string());
        EXPECT_TRUE(player::RenderHeadless([path] { return OpenDocumentFile(path); }, options, frame, error)) << error;
        return frame;
    }

    static std::uint32_t Rgb(const player::HeadlessFrame& frame, std::uint32_t x, std::uint32_t y)
    {
        // The mask drops the top byte, so results compare directly with 24-bit constants. `at`
        // throws rather than reading past the pixels.
        return frame.pixels.at(std::size_t(y) * frame.width + x) & 0xFFFFFFu;
    }
    static int Green(std::uint32_t rgb) { return int((rgb >> 8) & 0xFF); }

    std::filesystem::path folder;
};

TEST_F(LightGeneratorsSceneTest, TheGlowCompositesKeepWhatWasDrawnBeforeThem)
{
    const Variant variants[] = {
        {"the glow effect", true, true},
        {"an empty effect link", false, true},
        {"no bolt texture", true, false},
    };
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.name);
        // All three variants render at 3 seconds. Smoke must be visible in each, whatever the bolt
        // does.
        const player::HeadlessFrame frame = Render(variant, 3.0);
        ASSERT_EQ(frame.width, kLightsWidth);
        // Nothing drawn here: the picture exactly.
        for (const auto& [x, y] : {std::pair{100u, 170u}, std::pair{10u, 100u}, std::pair{300u, 170u}})
            EXPECT_EQ(Rgb(frame, x, y), kLightsPictureRgb) << x << ", " << y;
        // The smoke, drawn first, stays visible.
        EXPECT_GT(Green(Rgb(frame, 200, 60)), Green(kLightsPictureRgb) + 60);
        // Only a bolt with both effect and texture lights the picture. Without either, both bolt
        // samples must give back the picture unchanged.
        if (variant.boltEffect && variant.boltTexture) {
            EXPECT_GE(Green(Rgb(frame, 40, 60)), 0xF0) << "the core lies over the picture";
            const int glow = Green(Rgb(frame, 47, 60));
            EXPECT_GT(glow, Green(kLightsPictureRgb) + 20) << "the glow brightens";
            // The glow sample must stay below the core's 0xF0, so the two bands can be told apart.
            EXPECT_LT(glow, 0xF0);
        } else {
            EXPECT_EQ(Rgb(frame, 40, 60), kLightsPictureRgb) << "the picture comes back exactly";
            EXPECT_EQ(Rgb(frame, 47, 60), kLightsPictureRgb);
        }
    }
}

} // namespace

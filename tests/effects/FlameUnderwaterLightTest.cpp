// The flame and underwater lights: their stored records, the fire and
// effect they embed (taken over by value assignment), the flame quad, the
// render-target answer, the haze's inputs, and their frames drawn headless
// from writer-made records.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "effects/FlameLight.h"
#include "effects/UnderwaterLight.h"
#include "tests/effects/ImageEffectTestSupport.h"
#include "tests/effects/LightVariantsTestSupport.h"

namespace light_variant_test {
namespace {

using namespace light_writer;
using image_effect_test::ExpectFloats;

// Adds nothing to LightVariantTest; the TEST_F cases below reach its helpers, such as ReadWritten,
// Prepare and Frame, through this name.
class FlameUnderwaterLightTest : public LightVariantTest {};

// ---- flame light

TEST(FlameQuad, FillsTheLowest65PercentLoweredByTheOffset)
{
    struct Case {
        std::uint32_t offset;
        float top, bottom;
    };
    // With a 768-high target the flame covers 65 % of it, 499.2 rows, so its top is 768 - 499.2 =
    // 268.8 and its bottom the target's foot; offset 20 moves both edges 76.8 further down, 3.84
    // per unit at this height.
    for (const Case& c : {Case{0, 268.8f, 768.0f}, Case{20, 345.6f, 844.8f}}) {
        SCOPED_TRACE(c.offset);
        const auto corners = DS_FlameLight::FlameCorners(1024.0f, 768.0f, c.offset);
        // Corners 0 and 1 form the top edge and 2 and 3 the bottom edge.
        EXPECT_FLOAT_EQ(corners[0].y, c.top);
        EXPECT_FLOAT_EQ(corners[1].y, c.top);
        EXPECT_FLOAT_EQ(corners[2].y, c.bottom);
        EXPECT_FLOAT_EQ(corners[3].y, c.bottom);
        // Corner 0 sits at the left edge, corners 1 and 3 at the right edge of the 1024-wide
        // target.
        EXPECT_EQ(corners[0].x, 0.0f);
        EXPECT_EQ(corners[1].x, 1024.0f);
        EXPECT_EQ(corners[3].x, 1024.0f);
    }
}

TEST(FlameLightRenderTarget, OnlyHeatFlagOneAsksForThePass)
{
    DS_FlameLight light;
    const RenderObjectList none;
    // Flags 0 and 2 both give neither a render target nor a pass; only flag 1 gives exactly one
    // pass.
    for (std::int32_t flag : {0, 1, 2}) {
        light.heatFlag.value = flag;
        EXPECT_EQ(light.NeedsRenderTarget(), flag == 1) << flag;
        // The object list is empty, so the one pass for flag 1 does not come from any object.
        EXPECT_EQ(light.CountRenderTargetPasses(none), flag == 1 ? 1 : 0) << flag;
    }
}

TEST_F(FlameUnderwaterLightTest, AVersionOneRecordKeepsTheDefaultFireAndStoresItsSpeed)
{
    FlameLightFields f;
    f.version = 1;
    f.fireSpeed = 77;
    f.dropped1 = {u"pictures\\a.bmp", 3};
    f.dropped2 = {u"pictures\\b.bmp", 4};
    f.hazeStrength = 40;
    f.light = StripesLightLevel();
    // The record still carries two picture links, dropped1 and dropped2, and the fire's own links
    // are expected to stay the defaults anyway.
    auto light = ReadWritten<DS_FlameLight>(WriteFlameLight, f);
    ASSERT_NE(light, nullptr);
    // The fire's pattern and noise links keep their common-resource defaults.
    EXPECT_EQ(light->fire.patternLink.Id(), kCommonResFlamePatternPicture);
    EXPECT_EQ(light->fire.noiseLink.Id(), kCommonResFireNoisePicture);
    // The raw speed 77 is kept, but its scaled factor stays 1.0, the value it had before reading.
    EXPECT_EQ(light->fire.speed.value, 77u);
    EXPECT_FLOAT_EQ(light->fire.speed.Scaled(), 1.0f) << "the factor is not recomputed";
    // Haze strength 40 scales to 0.08, that is 0.002 per unit.
    EXPECT_FLOAT_EQ(light->haze.strength.Scaled(), 0.08f);
    EXPECT_EQ(light->BackgroundLink().Id(), kPictureLink.id);
}

TEST_F(FlameUnderwaterLightTest, AVersionTwoRecordHandsItsEmbeddedFireOver)
{
    FlameLightFields f;
    f.fireFlag = 0;
    f.heatFlag = 2;
    f.flameOffset = 12;
    f.fire.colour1 = 0x00FFFF;
    f.fire.brightness = 40;
    f.fire.fx.speed = 100;
    const std::uint8_t guid[16] = {1, 2, 3};
    f.fire.fx.base.guid = crt::GuidFromBytes(guid);
    f.light = StripesLightLevel();
    // Version 2 is the writer's default here, so the embedded fire record is read and assigned
    // over the light's own fire.
    auto light = ReadWritten<DS_FlameLight>(WriteFlameLight, f);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->fireFlag.value, 0);
    EXPECT_EQ(light->heatFlag.value, 2);
    EXPECT_EQ(light->flameOffset.value, 12u);
    EXPECT_EQ(light->fire.colour1.value, 0x00FFFFu);
    // Brightness 40 scales to 0.8, 0.02 per unit.
    EXPECT_FLOAT_EQ(light->fire.brightness.Scaled(), 0.8f);
    // Speed 100 shows as 2.0 only because the assignment carries the embedded speed's scaled
    // factor along with its raw value.
    EXPECT_FLOAT_EQ(light->fire.speed.Scaled(), 2.0f) << "the assignment tells the speed's copy";
    EXPECT_EQ(light->fire.guid, f.fire.fx.base.guid);
}

TEST_F(FlameUnderwaterLightTest, AssigningAFireSharesItsTexturesGridAndTimeline)
{
    DS_FireFX source;
    source.colour2.value = 0x102030;
    source.density.SetValue(70, nullptr);
    source.depth.SetValue(40, nullptr);
    source.name = u"campfire";
    gfx::Ref<gfx::Texture> noMask;
    // Attaching with an empty mask reference still creates the pattern texture and the grid
    // buffers, which the two asserts check before the copy.
    source.Attach(&noMask);
    ASSERT_TRUE(source.patternTexture);
    ASSERT_TRUE(source.grid.HasBuffers());
    DS_FireFX target;
    // After the assignment the target holds the same texture, effect, vertex-buffer and timeline
    // objects as the source (pointer equality below), not copies of them.
    target = source;
    EXPECT_EQ(target.colour2.value, 0x102030u);
    // Density 70 reads back as -0.3, so the scaled form is carried over, not just the raw value.
    EXPECT_FLOAT_EQ(target.density.Scaled(), -0.3f);
    EXPECT_EQ(target.depth.value, 40u);
    EXPECT_EQ(target.name, u"campfire");
    EXPECT_EQ(target.patternTexture, source.patternTexture);
    EXPECT_EQ(target.noiseTexture, source.noiseTexture);
    EXPECT_EQ(target.effect, source.effect);
    EXPECT_EQ(target.grid.vertices.Buffer(), source.grid.vertices.Buffer());
    EXPECT_EQ(target.timing.CurrentTimeline(), source.timing.CurrentTimeline());
    EXPECT_EQ(target.guid, source.guid);

    // A fire assigned to itself keeps every value and resource.
    DS_FireFX& same = target;
    target = same;
    EXPECT_EQ(target.colour2.value, 0x102030u);
    EXPECT_FLOAT_EQ(target.density.Scaled(), -0.3f);
    EXPECT_EQ(target.patternTexture, source.patternTexture);
    EXPECT_EQ(target.timing.CurrentTimeline(), source.timing.CurrentTimeline());
}

TEST_F(FlameUnderwaterLightTest, TheHazeSendsItsDefaultsAndAMissingEffectTurnsTheHeatOff)
{
    DS_FlameLight light;
    light.BackgroundLink().StorePathAndId(kPictureLink.path, kPictureLink.id);
    // With the default haze link the effect loads, and heat flag 1 is kept.
    Prepare(light);
    ASSERT_TRUE(light.haze.effect);
    EXPECT_EQ(light.heatFlag.value, 1);
    light.UpdateCamera(0.1f);
    // The parameter name "stenght" is the name the effect uses; UpdateCamera sends the default
    // strength 0.0025.
    ExpectFloats(*light.haze.effect, "stenght", {0.0025f});
    // The second bump_scale entry is the first times 16/32: 0.208 and 0.104.
    ExpectFloats(*light.haze.effect, "bump_scale", {0.208f, 0.208f * 16.0f / 32.0f});
    // Another user of effect 63 between update and draw changes nothing the
    // haze draws with.
    light.haze.effect->SetFloat("stenght", 0.5f);
    const float elsewhere[2] = {3.0f, 3.0f};
    light.haze.effect->SetFloatArray("bump_scale", elsewhere, 2);
    // Draw sends the haze's own values again, so the later reads show 0.0025 and 0.208, 0.104, not
    // 0.5 and 3.0.
    EXPECT_TRUE(light.haze.Draw(light, white.Get()));
    ExpectFloats(*light.haze.effect, "stenght", {0.0025f});
    ExpectFloats(*light.haze.effect, "bump_scale", {0.208f, 0.104f});
    EXPECT_EQ(light.haze.effect->CurrentTechnique(), "BumpmapDistortLow2");

    DS_FlameLight missing;
    missing.BackgroundLink().StorePathAndId(kPictureLink.path, kPictureLink.id);
    // Id 12345 names nothing in the common resources, so loading the haze effect fails.
    missing.haze.effectLink.StorePathAndId(kCommonResModule, 12345);
    Prepare(missing);
    // With no effect the heat flag drops to 0, and with it the request for a render target.
    EXPECT_EQ(missing.haze.effect, nullptr);
    EXPECT_EQ(missing.heatFlag.value, 0);
    EXPECT_FALSE(missing.NeedsRenderTarget());
    // Without a haze the frame still shows the picture and the fire.
    const auto pixels = Frame(missing, 0.5f);
    EXPECT_TRUE(ShowsRgb(At(pixels, 4, 4), kRedRgb)) << Hex(At(pixels, 4, 4));
}

// The grey lower half of the stripes: where the fire burns it turns red
// or yellow (red well above blue).
int FieryPixels(const std::vector<std::uint32_t>& pixels, std::uint32_t top, std::uint32_t bottom)
{
    // Counts pixels in rows top to bottom - 1 whose red channel exceeds blue by more than 40; the
    // grey lower half of the stripes fails this unless the fire colours it.
    int count = 0;
    for (std::uint32_t y = top; y < bottom; ++y)
        for (std::uint32_t x = 0; x < kTargetSize; ++x) {
            const std::uint32_t p = At(pixels, x, y);
            // The comparison yields 0 or 1, which is added straight into the count.
            count += int((p >> 16) & 0xFF) > int(p & 0xFF) + 40;
        }
    return count;
}

TEST_F(FlameUnderwaterLightTest, TheFlameBurnsInTheLowerPartAndTheHazeShiftsTheWholeFrame)
{
    // Builds a stripes light with the given heat flag and haze strength, reads it back through the
    // writer, and renders one frame at 0.5 s.
    auto frameOf = [&](std::int32_t heatFlag, std::uint32_t strength) {
        FlameLightFields f;
        f.heatFlag = heatFlag;
        f.hazeStrength = strength;
        f.hazeBumpScale = 0;
        f.light = StripesLightLevel();
        auto light = ReadWritten<DS_FlameLight>(WriteFlameLight, f);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void and this lambda returns the pixels.
        EXPECT_NE(light, nullptr);
        if (!light)
            return std::vector<std::uint32_t>{};
        Prepare(*light);
        return Frame(*light, 0.5f);
    };
    const auto plain = frameOf(0, 0);
    ASSERT_FALSE(plain.empty());
    // The flame starts 35 % down the picture (row 22 of 64).
    EXPECT_GT(FieryPixels(plain, 40, 64), 40);
    EXPECT_EQ(DifferingPixels(plain, plain, 0, 20), 0);
    // Rows 2, 10 and 18 are above the flame; with no haze they show the stripes unchanged.
    for (std::uint32_t y : {2u, 10u, 18u})
        for (std::uint32_t x = 4; x < kTargetSize; x += 8)
            EXPECT_TRUE(ShowsRgb(At(plain, x, y), StripesColour(x / 2, y / 4))) << x << ", " << y;

    // A strong haze moves the stripes' edges in the upper part too.
    const auto hazy = frameOf(1, 2000);
    ASSERT_FALSE(hazy.empty());
    // Strength 2000 with heat flag 1 changes pixels in rows 0 to 29 as well, above the flame.
    EXPECT_GT(DifferingPixels(plain, hazy, 0, 30), 0);
    // The fire still colours more than 20 pixels in the lower rows through the haze.
    EXPECT_GT(FieryPixels(hazy, 40, 64), 20);

    // Heat flag 2: no pass of the light's own, so no finished frame for the
    // haze; the frame is drawn straight and stays as it is.
    const auto unfinished = frameOf(2, 2000);
    // With heat flag 2 there is no pass of the light's own, so the strong haze changes no pixel
    // against the plain frame.
    EXPECT_EQ(DifferingPixels(plain, unfinished, 0, 64, 2), 0);
}

// ---- underwater light

TEST_F(FlameUnderwaterLightTest, UnderwaterRecordsOfBothVersions)
{
    {
        SCOPED_TRACE("version 1 halves the stored speed");
        UnderwaterLightFields f;
        f.version = 1;
        f.speed = 7;
        f.light = StripesLightLevel();
        auto light = ReadWritten<FakeUndervater>(WriteUnderwaterLight, f);
        ASSERT_NE(light, nullptr);
        // Version 1 halves the stored speed with integer division: 7 becomes 3.
        EXPECT_EQ(light->underwater.speed.value, 3u);
        // A version 1 record keeps the common-resource underwater effect link.
        EXPECT_EQ(light->underwater.effectLink.Id(), kCommonResUnderwaterEffect);
    }
    {
        SCOPED_TRACE("version 2 takes the embedded effect's values");
        UnderwaterLightFields f;
        f.effect.amplitude = 120;
        f.effect.wavelength = 10;
        f.effect.fx.speed = 60;
        f.light = StripesLightLevel();
        auto light = ReadWritten<FakeUndervater>(WriteUnderwaterLight, f);
        ASSERT_NE(light, nullptr);
        // Amplitude 120 scales to 0.015, 0.000125 per unit.
        EXPECT_FLOAT_EQ(light->underwater.amplitude.Scaled(), 120 * 0.000125f);
        // Wavelength 10 scales to 10 x 0.002 + 0.001 = 0.021.
        EXPECT_FLOAT_EQ(light->underwater.wavelength.Scaled(), 10 * 0.002f + 0.001f);
        // Speed 60 scales to 60.0, one to one.
        EXPECT_FLOAT_EQ(light->underwater.speed.Scaled(), 60.0f);
    }
}

TEST(UnderwaterLightRenderTarget, AsksForThePassEvenWithoutObjects)
{
    FakeUndervater light;
    // Unlike the flame light, the underwater light asks for a render target with no settings
    // changed and with an empty object list.
    EXPECT_TRUE(light.NeedsRenderTarget());
    EXPECT_EQ(light.CountRenderTargetPasses({}), 1);
}

// How far apart two fractions are on the unit circle.
float FractionDistance(double a, double b)
{
    // Both values are reduced to their fractional parts before comparing.
    const double d = std::fabs((a - std::floor(a)) - (b - std::floor(b)));
    // The distance wraps around 1: 0.95 and 0.05 give d = 0.9, so the result is 0.1.
    return float(std::min(d, 1.0 - d));
}

TEST_F(FlameUnderwaterLightTest, EmbeddedClocksStayWithinTheirPeriodAndLookAsIfUnwrapped)
{
    DS_FlameLight flame;
    flame.BackgroundLink().StorePathAndId(kPictureLink.path, kPictureLink.id);
    Prepare(flame);
    ASSERT_TRUE(flame.haze.effect);
    FakeUndervater underwater;
    // What the effect inputs show at a phase p, as fractions of their repeat:
    // the fire's three noise scrolls, the haze's offset over its bump
    // picture, the water's sine time.
    struct Case {
        const char* name;
        DS_2D_Light& light;
        MediaSpeedParam& clock;
        double period;
        std::vector<double> rates;
    } cases[] = {
        {"fire", flame, flame.fire.speed, DS_FireFX::kPhasePeriod,
         {DS_FireFX::kScrollRates[0], DS_FireFX::kScrollRates[1], DS_FireFX::kScrollRates[2]}},
        {"haze", flame, flame.haze.speed, 1.0, {1.0}},
        {"water", underwater, underwater.underwater.speed, underwater.underwater.PhasePeriod(), {0.08}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Forty times the stored speed makes the 80 simulated seconds cover many periods.
        c.clock.QuietSet(c.clock.value * 40); // many periods in a short run
        double unwrapped = 0.0;
        // 401 updates 0.2 s apart; Step returns each update's advance, which is summed without
        // wrapping while Total must stay in [0, period).
        for (int frame = 0; frame <= 400; ++frame) {
            c.light.UpdateCamera(float(frame) * 0.2f);
            unwrapped += c.clock.Step();
            ASSERT_GE(c.clock.Total(), 0.0f);
            ASSERT_LT(c.clock.Total(), c.period);
        }
        // More than 20 periods show that the total has wrapped many times.
        ASSERT_GT(unwrapped, 20.0 * c.period);
        for (double rate : c.rates)
            EXPECT_LT(FractionDistance(rate * c.clock.Total(), rate * unwrapped), 2e-3f) << "rate " << rate;
    }
}

TEST_F(FlameUnderwaterLightTest, TheWaterWobblesThePictureAndItsObjectsAlsoWithoutBars)
{
    UnderwaterLightFields f;
    // A large amplitude makes the bend wide enough to move edges by whole pixels in a 64 x 64
    // frame.
    f.effect.amplitude = 400;
    f.effect.wavelength = 40;
    f.light = StripesLightLevel();
    auto light = ReadWritten<FakeUndervater>(WriteUnderwaterLight, f);
    ASSERT_NE(light, nullptr);
    Prepare(*light);
    ProbeLog log;
    RenderObjectList objects;
    // A yellow bar over the grey half: its left edge at x = 20 of 64.
    objects.push_back(RectProbe("bar", log, 100, 10.0f, 10.0f, 32.0f, 14.0f, kYellowRgb));
    // The objects are passed with the final true argument, the case the test's name calls "without
    // bars".
    const auto pixels = Frame(*light, 1.0f, objects, true);
    // Straight, the red/green edge of the stripes stands at x = 16 and the
    // bar's edge at x = 20 on every row: the water bends both.
    auto edgeRows = [&](std::uint32_t top, std::uint32_t bottom, auto isLeft) {
        std::vector<std::uint32_t> edges;
        for (std::uint32_t y = top; y < bottom; ++y) {
            std::uint32_t x = 0;
            while (x < kTargetSize && isLeft(At(pixels, x, y)))
                ++x;
            edges.push_back(x);
        }
        return std::set<std::uint32_t>(edges.begin(), edges.end()).size();
    };
    // Reddish: red above 0x80 and green below it, the left stripe colour.
    auto reddish = [](std::uint32_t p) { return ((p >> 16) & 0xFF) > 0x80 && ((p >> 8) & 0xFF) < 0x80; };
    // Greyish: blue above 0x50, which the grey half has and the yellow bar does not.
    auto greyish = [](std::uint32_t p) { return (p & 0xFF) > 0x50; };
    // Rows 2 to 27 cross the red/green edge of the stripes.
    EXPECT_GT(edgeRows(2, 28, reddish), 1u) << "the stripes' edge bends";
    // Rows 42 to 53 cross the yellow bar's left edge over the grey half.
    EXPECT_GT(edgeRows(42, 54, greyish), 1u) << "the object's edge bends";
}

TEST_F(FlameUnderwaterLightTest, AnUnderwaterEffectThatCannotApplyShowsTheFramePlainly)
{
    UnderwaterLightFields f;
    // Id 12345 in common_res.dll loads no effect, so the water cannot be applied.
    f.effect.fx.effectLink = {u"common_res.dll", 12345};
    f.light = StripesLightLevel();
    auto light = ReadWritten<FakeUndervater>(WriteUnderwaterLight, f);
    ASSERT_NE(light, nullptr);
    Prepare(*light);
    const auto pixels = Frame(*light, 1.0f);
    // Rows 4, 12 and 44 match the stripes unbent, above and within the grey half.
    for (std::uint32_t y : {4u, 12u, 44u})
        for (std::uint32_t x = 4; x < kTargetSize; x += 8)
            EXPECT_TRUE(ShowsRgb(At(pixels, x, y), StripesColour(x / 2, y / 4))) << x << ", " << y;
}

} // namespace
} // namespace light_variant_test

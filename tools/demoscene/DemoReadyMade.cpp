/*
 * Writes one ready-made slide named "Harbour": a painted harbour background, then six particle
 * systems that animate it, and stores every picture they use in the resource record. Each Write
 * helper fills the fields for one writer (rays, vortex, fountain presets, rain) with sizes and
 * speeds scaled from the picture's width and height, then hands them to that writer. Particle
 * pictures are single-colour RGBA PNGs whose alpha comes from a shape function. The background is
 * an RGB PNG painted pixel by pixel by Harbour. The count written before the systems must match
 * how many systems the helpers write.
 */
#include "tools/demoscene/DemoReadyMade.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "tests/support/PictureSceneWriter.h"
#include "tests/support/ReadyMadeWriter.h"
#include "tools/demoscene/ParticleEffect.h"
#include "tools/demoscene/PngPicture.h"

namespace demo_scene {
namespace {

using namespace particle_writer;

const LinkKey kPicture{u"pictures\\harbour.png", 131};
const LinkKey kDot{u"pictures\\mote.png", 132};
const LinkKey kPuff{u"pictures\\smoke-puff.png", 133};
const LinkKey kFlame{u"pictures\\flame.png", 134};
const LinkKey kDrops{u"pictures\\raindrops.png", 135};
const LinkKey kRay{u"pictures\\ray-strip.png", 136};

// An RGBA picture of one colour whose alpha `alpha(fx, fy)` gives from the
// pixel's place as fractions of the picture (0..1).
std::vector<std::uint8_t> AlphaPicture(std::uint32_t width, std::uint32_t height, std::uint32_t rgb,
                                       const std::function<double(double, double)>& alpha)
{
    std::vector<std::uint8_t> rgba;
    rgba.reserve(std::size_t(width) * height * 4);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            // Fractions are taken at pixel centres, so a 32-pixel row samples 1/64 to 63/64 and
            // never the edge itself.
            const double a = std::clamp(alpha((x + 0.5) / width, (y + 0.5) / height), 0.0, 1.0);
            // rgb is read as 0xRRGGBB into the R, G and B bytes.
            rgba.insert(rgba.end(), {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb),
                                     std::uint8_t(std::lround(255.0 * a))});
        }
    return EncodePng(width, height, 4, rgba);
}

double Radius(double fx, double fy)
{
    // Distance from the picture's centre, with the midpoints of the edges at 1 and the corners at
    // about 1.41.
    return std::hypot(fx * 2.0 - 1.0, fy * 2.0 - 1.0);
}

std::vector<std::uint8_t> Mote()
{
    // Inside the circle, alpha falls from 1 at the centre as (1 - r)^2: at r = 0.5 it is 0.25, or
    // 64.
    return AlphaPicture(32, 32, 0xFFFFFF, [](double fx, double fy) { return std::pow(1.0 - Radius(fx, fy), 2.0); });
}

// A soft blob with a ragged rim.
std::vector<std::uint8_t> SmokePuff()
{
    return AlphaPicture(64, 64, 0xFFFFFF, [](double fx, double fy) {
        const double angle = std::atan2(fy - 0.5, fx - 0.5);
        // The rim radius swings between 0.7 and 1.0 with angle, giving the ragged outline. Alpha
        // peaks at 0.6 (153) at the centre and goes negative beyond the rim, where the clamp makes
        // it 0.
        const double rim = 0.85 + 0.1 * std::sin(angle * 5.0) + 0.05 * std::sin(angle * 13.0);
        return 0.6 * (1.0 - std::pow(Radius(fx, fy) / rim, 2.0));
    });
}

// A teardrop pointing up: round below, narrowing to a tip.
std::vector<std::uint8_t> Flame()
{
    return AlphaPicture(32, 48, 0xFFFFFF, [](double fx, double fy) {
        // The half-width grows with the square root of depth, from 0 at the top to about 0.42 at
        // fy = 0.7, then shrinks linearly to 0 at the bottom. Where it is 0 the alpha is 0, which
        // avoids dividing by zero.
        const double half = 0.5 * std::sqrt(std::max(0.0, fy)) * (fy < 0.7 ? 1.0 : (1.0 - fy) / 0.3);
        const double across = std::fabs(fx - 0.5);
        return half > 0.0 ? std::pow(std::max(0.0, 1.0 - across / half), 0.7) : 0.0;
    });
}

// A 2 x 2 sheet: a large drop upper left, three droplets of other shapes.
std::vector<std::uint8_t> RaindropSheet()
{
    return AlphaPicture(64, 64, 0xE8F0FF, [](double fx, double fy) {
        // Cells are numbered 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, and cx, cy
        // run 0..1 within the cell.
        const int cell = (fx < 0.5 ? 0 : 1) + (fy < 0.5 ? 0 : 2);
        const double cx = std::fmod(fx, 0.5) * 2.0, cy = std::fmod(fy, 0.5) * 2.0;
        static constexpr double kStretch[4] = {1.3, 1.0, 1.15, 0.9};
        // Dividing the vertical offset by kStretch makes cell 0's drop 1.3 times as tall as wide
        // and cell 3's 0.9 times. Alpha rises from 0.35 in the middle to 0.95 at r = 0.9, where
        // the outer fall (1 - r) * 9.5 also gives 0.95, so the two parts meet; it reaches 0 at r =
        // 1.
        const double r = std::hypot(cx * 2.0 - 1.0, (cy * 2.0 - 1.0) / kStretch[cell]);
        // A bright rim and a clear middle, as light bends through a drop.
        return r < 0.9 ? 0.35 + 0.6 * std::pow(r / 0.9, 4.0) : std::max(0.0, (1.0 - r) * 9.5);
    });
}

// Bright along its middle, fading to both sides.
std::vector<std::uint8_t> RayStrip()
{
    // The square of sin(pi * fx) is 1 at the middle column and about 0.0024 at the first, and is
    // the same all the way down the strip.
    return AlphaPicture(32, 64, 0xFFFFFF, [](double fx, double) { return std::pow(std::sin(fx * 3.14159265), 2.0); });
}

// Dark sky, lights along the far shore, a quay and a window frame on the
// upper right.
std::uint32_t Harbour(std::uint32_t width, std::uint32_t height, std::uint32_t x, std::uint32_t y)
{
    // Regions are tested in order. The window frame is drawn over everything, then the quay below
    // 0.8 of the height, the water from 0.6, a band of shore lights just above the water, and
    // otherwise the sky.
    const double fx = double(x) / width, fy = double(y) / height;
    auto mix = [](std::uint32_t a, std::uint32_t b, double t) {
        t = std::clamp(t, 0.0, 1.0);
        std::uint32_t out = 0;
        for (int shift : {0, 8, 16})
            out |= std::uint32_t(std::lround(((a >> shift) & 0xFF) * (1 - t) + ((b >> shift) & 0xFF) * t)) << shift;
        return out;
    };
    // A border 0.02 of the picture thick around the opening 0.55..0.95 by 0.05..0.45, the same box
    // WriteRainOnPane uses for its pane.
    const bool frame = fx > 0.53 && fx < 0.97 && fy > 0.03 && fy < 0.47 &&
                       !(fx > 0.55 && fx < 0.95 && fy > 0.05 && fy < 0.45);
    if (frame)
        return 0x302820;
    if (fy > 0.8)
        return mix(0x303038, 0x18181C, (fy - 0.8) / 0.2);
    if (fy > 0.6) {
        const double shimmer = 0.5 + 0.5 * std::sin(fx * 60.0 + fy * 200.0);
        // The shimmer is scaled by how far down the water band the pixel lies, so it takes full
        // effect only near the band's bottom.
        return mix(0x102038, 0x203858, shimmer * (fy - 0.6) / 0.2);
    }
    // fx * 37 splits the width into 37 slots, each lit over its first fifth, in the thin band from
    // 0.57 to 0.6 of the height.
    if (fy > 0.57 && std::fmod(fx * 37.0, 1.0) < 0.2)
        return 0xFFD080;
    return mix(0x101830, 0x2A3A60, fy / 0.6);
}

BlockFields Block(const LinkKey& picture, std::u16string name, std::uint32_t size, std::vector<std::uint32_t> colours)
{
    BlockFields block;
    block.textureName = std::move(name);
    block.pictures = {{picture.path, picture.id}};
    block.effect = {u"common_res.dll", kParticleEffect};
    // Sizes under 2 are raised to 2, so the rays' size of 1 becomes 2.
    block.particleSize = std::max<std::uint32_t>(size, 2);
    block.colours = std::move(colours);
    block.flags = 0x2; // filtered pictures
    block.vibrationAlong = {0, 50, 0};
    block.vibrationAcross = {0, 50, 0};
    return block;
}

FountainFields Fountain(std::u16string name, float x, float y, std::uint32_t angle, std::uint32_t spread)
{
    FountainFields f;
    // Only name, position, angle and spread are set here; callers fill in rate, speed, range and
    // block.
    f.burst.controller.base.name = std::move(name);
    f.burst.position = {x, y, 0.0f};
    f.burst.angle = angle;
    f.burst.spread = spread;
    return f;
}

void WriteRayLight(DocumentWriter& w, float W, float H)
{
    RayFields rays;
    rays.controller.base.name = u"Rays of light";
    // Corners go top-left, bottom-left, top-right, bottom-right: a band 0.2 of the width at the
    // top, widening to 0.48 of the width at 0.8 of the height.
    rays.area = {{{0.14f * W, 0.0f, 0.0f}, {0.02f * W, 0.8f * H, 0.0f}, {0.34f * W, 0.0f, 0.0f},
                  {0.5f * W, 0.8f * H, 0.0f}}};
    rays.rayCount = 10;
    rays.life = 80; // 8 s
    rays.lifeJitter = 50;
    // At 1920 wide each ray is 64 pixels.
    rays.width = std::uint32_t(W / 30);
    rays.widthJitter = 60;
    rays.drift = 60; // 0.012 of the area a second
    rays.driftJitter = 50;
    rays.spreadFactor = 30; // 2.5 times as wide below
    rays.fadeIn = 15;
    rays.fadeOut = 45;
    rays.edgeFade = 30;
    rays.controller.block = Block(kRay, u"Ray", 1, {0x0090D8FF});
    rays.controller.block.blendMode = 1;
    rays.controller.block.transparency = 45;
    WriteRays(w, rays);
}

void WriteMotes(DocumentWriter& w, float W, float H)
{
    VortexFields vortex;
    vortex.controller.base.name = u"Swirling motes";
    vortex.centre = {0.3f * W, 0.4f * H, 0.0f};
    vortex.rate = 250; // 50 a second
    // At 1080 high the speed is 18 and the range 180; at 1920 wide the mote size is 9.
    vortex.speed = std::uint32_t(H / 60);
    vortex.swirl = 70;
    vortex.spread = 12;
    vortex.armCount = 3;
    vortex.armSpin = 20;
    vortex.range = std::uint32_t(H / 6);
    vortex.controller.block = Block(kDot, u"Mote", std::uint32_t(W / 200), {0x0060D0FF, 0x00A0F0FF});
    vortex.controller.block.colourMode = 1;
    vortex.controller.block.blendMode = 1;
    vortex.controller.block.opacityEnvelope = {20, 60, 0, 0};
    WriteVortex(w, vortex);
}

void WriteJet(DocumentWriter& w, float W, float H)
{
    FountainFields jet = Fountain(u"Water jet", 0.42f * W, 0.86f * H, 78, 8);
    jet.rate = 500; // 100 a second
    // 0.45 H/s upwards against 0.25 H/s^2: about 0.4 H high, 2 s in the air.
    jet.burst.speed = std::uint32_t(H * 0.45f / 4.0f);
    jet.burst.range = std::uint32_t(H * 0.9f);
    jet.burst.controller.block = Block(kDot, u"Drop", std::uint32_t(W / 260), {0x00FFE0C0});
    // The |= keeps the filtered flag 0x2 set by Block, leaving 0x3.
    jet.burst.controller.block.flags |= 0x1; // gravity
    jet.burst.controller.block.gravityDirection = 1;
    jet.burst.controller.block.gravity = std::uint32_t(H * 0.25f / 5.0f);
    jet.burst.controller.block.blendMode = 1;
    jet.burst.controller.block.opacityEnvelope = {5, 70, 0, 0};
    WriteFountainPreset(w, WaterJetPreset(), jet);
}

void WriteFireAndSmoke(DocumentWriter& w, float W, float H)
{
    // Smoke rises from 0.78 of the height, above the fire's origin at 0.86 in the same column, and
    // is written before the fire.
    FountainFields smoke = Fountain(u"Smoke", 0.78f * W, 0.78f * H, 90, 40);
    smoke.rate = 80; // 16 a second
    smoke.burst.speed = std::uint32_t(H / 30.0f / 4.0f);
    smoke.burst.range = std::uint32_t(H * 0.3f);
    smoke.burst.controller.block = Block(kPuff, u"Smoke puff", std::uint32_t(W / 22), {0x00A0A0A0, 0x00606060});
    smoke.burst.controller.block.colourMode = 1;
    smoke.burst.controller.block.transparency = 40;
    smoke.burst.controller.block.airResistance = 40; // the wind takes hold within seconds
    smoke.burst.controller.block.sizeEnvelope = {0, 100, 40, 0};
    smoke.burst.controller.block.opacityEnvelope = {25, 40, 0, 0};
    WriteFountainPreset(w, SmokePreset(56), smoke); // 60 px/s to the right

    FountainFields fire = Fountain(u"Fire", 0.78f * W, 0.86f * H, 90, 35);
    fire.rate = 400; // 80 a second
    // 0.08 H/s for about 1 s, speeding up by 0.03 H/s^2.
    fire.burst.speed = std::uint32_t(H * 0.08f / 4.0f);
    fire.burst.range = std::uint32_t(H * 0.08f);
    fire.burst.startRadius = std::uint32_t(W / 90);
    fire.burst.controller.block = Block(kFlame, u"Flame", std::uint32_t(W / 70), {0x0040C0FF, 0x000030D0});
    fire.burst.controller.block.colourMode = 1;
    fire.burst.controller.block.blendMode = 1;
    fire.burst.controller.block.gravity = std::uint32_t(H * 0.03f / 5.0f); // the flames speed up as they rise
    fire.burst.controller.block.sizeEnvelope = {0, 30, 0, 0};
    fire.burst.controller.block.opacityEnvelope = {10, 50, 0, 0};
    WriteFountainPreset(w, FirePreset(), fire);
}

void WriteRainOnPane(DocumentWriter& w, float W, float H)
{
    RainFields rain;
    rain.controller.base.name = u"Rain on the window";
    // The pane is the window opening that Harbour frames.
    rain.pane = CornersOfBox(0.55f * W, 0.05f * H, 0.95f * W, 0.45f * H);
    rain.rate = 120; // 24 a second
    rain.slideForce = std::uint32_t(H / 10.0f);
    rain.angle = 270; // down
    rain.controller.block = Block(kDrops, u"Raindrops", std::uint32_t(W / 110), {0x00FFFFFF});
    rain.controller.block.startAngleSpread = 180;
    rain.controller.block.transparency = 20;
    WriteRain(w, rain);
}

} // namespace

void WriteReadyMadeSlide(DocumentWriter& w, DocResManagerRecord& record, std::uint32_t width, std::uint32_t height)
{
    w.Section(u"DS_SlideContainer", 6);
    w.Int(0).Float(1.5f).Float(1.5f).Float(12.0f).Int(0).WideString(u"Harbour");
    picture_scene_writer::LightFields light;
    light.backgroundPath = kPicture.path;
    light.backgroundId = kPicture.id;
    picture_scene_writer::WriteLightRecord(w, light);

    // Sizes are converted once so each helper scales them as fractions.
    const float W = float(width), H = float(height);
    // Six systems follow: rays, motes, the jet, smoke and fire from one helper, and rain. Adding
    // or removing systems in the helpers means changing this count.
    w.Count(6);
    WriteRayLight(w, W, H);
    WriteMotes(w, W, H);
    WriteJet(w, W, H);
    WriteFireAndSmoke(w, W, H);
    WriteRainOnPane(w, W, H);
    w.Count(0); // no sounds

    ModuleResourceBlob picture(u"harbour.png");
    // The background is encoded with 3 channels and no alpha, each pixel's colour coming from
    // Harbour.
    picture.SetBytes(EncodePng(width, height, 3, PixelsOf(width, height, [width, height](std::uint32_t x, std::uint32_t y) {
                                   return Harbour(width, height, x, y);
                               })));
    // The background goes into the texture-set records as a named resource and the particle
    // pictures into frames, each under the key its block names.
    record.textureSetRecords[kPicture] = {picture};
    record.frames[kDot] = {StoredFrame{Mote(), 0.0f}};
    record.frames[kPuff] = {StoredFrame{SmokePuff(), 0.0f}};
    record.frames[kFlame] = {StoredFrame{Flame(), 0.0f}};
    record.frames[kDrops] = {StoredFrame{RaindropSheet(), 0.0f}};
    record.frames[kRay] = {StoredFrame{RayStrip(), 0.0f}};
}

} // namespace demo_scene

/*
 * Paints a set of small sprite pictures procedurally and writes the sprite objects that use them
 * into a slide document. Each Picture pairs a stored path and id with a painter that maps (u, v)
 * in the unit square to a coverage and a colour. AddDemoSpritePictures renders all eleven into PNG
 * blobs under those same path/id keys, and the Write* helpers reference them through Sprites.
 * Sprites, Swing and FrameStrip fill the shared SpriteFields, and DemoGuid turns a small number
 * into a fixed GUID so the output repeats between runs. WriteDemoSpriteObjects dispatches by slide
 * name, and DemoSpriteObjectCount must report how many objects that dispatch writes for the same
 * name.
 */
#include "tools/demoscene/DemoSpriteObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/crt/Guid.h"
#include "tests/support/SpriteObjectWriter.h"
#include "tools/demoscene/Pi.h"
#include "tools/demoscene/PngPicture.h"

using namespace sprite_object_writer;
using description_writer::SpriteFields;
using description_writer::TimelineKind;

namespace {

// A procedurally painted sprite sheet: path and id form the key it is stored and referenced under,
// width and height are the pixel size it is rendered at, and paint gives each pixel's coverage and
// colour.
struct Picture {
    const char16_t* path;
    std::int64_t id;
    std::uint32_t width, height;
    CoveragePainter paint;
};

// Hermite smoothstep: 0 at or below edge0, 1 at or above edge1, a smooth S between; Smooth(0, 1,
// 0.25) = 0.0625 × 2.5 = 0.15625, and the midpoint gives 0.5.
double Smooth(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// A soft round dot, white.
Painted SoftDot(double u, double v)
{
    // Distance from the centre, scaled so r reaches 1 at the middle of each edge; u 0.75, v 0.5
    // gives r 0.5 and coverage 0.5, and the corners (r ≈ 1.41) are clear.
    const double r = std::hypot(u - 0.5, v - 0.5) * 2.0;
    return {1.0 - Smooth(0.0, 1.0, r), 0xFFFFFF};
}

// A raindrop streak: a thin pale line, faint at its tail (top).
Painted Raindrop(double u, double v)
{
    // Full strength within 0.1 of the centre line, fading to nothing by 0.5 away; the 0.2 + 0.8v
    // factor leaves the top row at a fifth of the bottom row's strength.
    const double across = 1.0 - Smooth(0.1, 0.5, std::fabs(u - 0.5));
    return {across * (0.2 + 0.8 * v), 0xD8E8FF};
}

// A fish facing right, two frames side by side: tail up, tail down.
Painted FishStrip(double u, double v)
{
    // Each half of the strip is one frame; x maps that half back onto 0..1, so u 0.75 becomes x
    // 0.5 in the second frame.
    const bool second = u >= 0.5;
    const double x = (second ? u - 0.5 : u) * 2.0;
    // The body is an ellipse centred at x 0.6, v 0.5, with radii 0.36 across and 0.3 down.
    const double bx = (x - 0.6) / 0.36, by = (v - 0.5) / 0.3;
    const bool body = bx * bx + by * by < 1.0;
    const double tailTilt = second ? 0.08 : -0.08;
    // tail grows leftward from x 0.26, so the fin widens toward the left end and its centre line
    // tilts opposite ways in the two frames; right of 0.26 the clamp keeps a 0.06 half-width.
    const double tail = 0.26 - x;
    const bool fin = x > 0.04 && x < 0.3 && std::fabs(v - 0.5 - tailTilt * tail * 3) < 0.06 + 1.4 * std::max(tail, 0.0);
    if (!body && !fin)
        return {0.0, 0};
    // The eye ellipse lies inside the body and is tested before the body colours so it paints over
    // them.
    const double ex = (x - 0.82) / 0.05, ey = (v - 0.43) / 0.09;
    if (ex * ex + ey * ey < 1.0)
        return {1.0, 0x102030};
    // The fin has its own colour; the body splits at v 0.52 into a top tone and a belly tone.
    return {1.0, fin ? 0x2A9AD0u : (v < 0.52 ? 0x40C0F0u : 0xB0E8FFu)};
}

// A bird in flight: two dark wings in a shallow V.
Painted Bird(double u, double v)
{
    const double x = u - 0.5;
    // Centre line of the wings: v 0.55 in the middle, climbing to about 0.405 near |x| 0.36 and
    // dipping back to about 0.42 at the 0.48 tips.
    const double wing = 0.55 - 0.5 * std::fabs(x) * (1.6 - 2.2 * std::fabs(x));
    // The wings thin toward their tips, to about 0.02 at the cut-off; coverage is a hard 0 or 1
    // with no soft edge.
    const double thickness = 0.09 * (1.0 - std::fabs(x) * 1.6);
    const bool on = std::fabs(v - wing) < thickness && std::fabs(x) < 0.48;
    return {on ? 1.0 : 0.0, 0x181820};
}

// A ghost: a pale rounded sheet with a wavy hem and two dark eyes.
Painted Ghost(double u, double v)
{
    const double x = (u - 0.5) / 0.42;
    // Above v 0.45 the head is a half-ellipse 0.42 wide and 0.4 tall; below it the shape is a
    // straight column of the same half-width.
    const double head = v < 0.45 ? std::hypot(x, (v - 0.45) / 0.4) : std::fabs(x);
    // The hem waves three times across the width (6π u), between v 0.87 and 0.97.
    const double hem = 0.92 + 0.05 * std::sin(u * 6 * kPi);
    if (head > 1.0 || v > hem)
        return {0.0, 0};
    // Two dark eye ellipses at u 0.36 and 0.64; the sheet itself is drawn at 0.85 coverage, so it
    // lets some background through.
    for (double ex : {0.36, 0.64})
        if (std::hypot((u - ex) / 0.06, (v - 0.4) / 0.08) < 1.0)
            return {1.0, 0x203040};
    return {0.85, 0xF0F4FF};
}

// A god ray: soft at both sides, fading toward its foot.
Painted Ray(double u, double v)
{
    // Falls off from the centre line to nothing at both edges; the foot (v 1) keeps a fifth of the
    // top's strength.
    const double across = 1.0 - Smooth(0.0, 0.5, std::fabs(u - 0.5));
    return {across * (1.0 - 0.8 * v), 0xFFF0C8};
}

// A fog patch: a soft cloud of overlapping round lumps.
Painted FogBlob(double u, double v)
{
    double cover = 0;
    // Each row is a lump's centre u, v and radius; coverage is the strongest of the four
    // fall-offs, not their sum, so overlaps do not brighten.
    const double lumps[][3] = {{0.5, 0.55, 0.4}, {0.3, 0.5, 0.25}, {0.7, 0.45, 0.28}, {0.5, 0.35, 0.25}};
    for (const auto& l : lumps)
        cover = std::max(cover, 1.0 - Smooth(0.0, 1.0, std::hypot(u - l[0], v - l[1]) / l[2]));
    return {cover * 0.8, 0xE8ECF0};
}

// Jagged bolts, `frames` side by side, each its own path.
Painted BoltStrip(double u, double v, int frames, bool horizontal)
{
    // The frame comes from u and is clamped so u 1 stays in the last frame; with 4 frames, u 0.6
    // gives frame 2 and local x 0.4.
    const int frame = std::min(int(u * frames), frames - 1);
    const double x = u * frames - frame;
    // horizontal swaps the axes so the bolt runs along the strip instead of down each frame.
    const double along = horizontal ? x : v;
    const double across = horizontal ? v : x;
    double centre = 0.5;
    // Five sine terms of shrinking amplitude bend the path; the frame term shifts their phases so
    // each frame's bolt has its own shape.
    for (int k = 1; k <= 5; ++k)
        centre += 0.12 / k * std::sin(along * (7.0 + 3 * k) + frame * 1.7 * k + k);
    const double d = std::fabs(across - centre);
    // A bright core within 0.05 of the path and a half-strength glow out to 0.25; the stronger
    // wins, and the core colour is used within about 0.025, where the core exceeds 0.5.
    const double core = 1.0 - Smooth(0.0, 0.05, d);
    const double glow = (1.0 - Smooth(0.0, 0.25, d)) * 0.5;
    return {std::max(core, glow), core > 0.5 ? 0xFFFFFFu : 0xA0C0FFu};
}

// Four vertical bolts side by side, matching the 4-frame strip WriteLightningFlashes sets.
Painted Lightning(double u, double v)
{
    return BoltStrip(u, v, 4, false);
}

// Four horizontal bolts side by side, matching the 4-frame strip set on the discharge arc.
Painted Discharge(double u, double v)
{
    return BoltStrip(u, v, 4, true);
}

// A grass blade: tapered from its foot to a point, darker at the foot.
Painted GrassBlade(double u, double v)
{
    // The half-width grows from 0 at the tip (v 0) to 0.45 at the foot, while the bend pushes the
    // tip right by up to 0.15 and fades to none at the foot.
    const double half = 0.45 * v;
    const double bend = 0.15 * (1 - v) * (1 - v);
    const bool on = std::fabs(u - 0.5 - bend) < half;
    return {on ? 1.0 : 0.0, v > 0.7 ? 0x2E7A2Eu : 0x58B040u};
}

// A flower: a thin stem with two leaves and a head of five petals.
Painted Flower(double u, double v)
{
    // The head centres at u 0.5, v 0.22; tests run centre, petals, stem, leaves, and the first
    // match wins.
    const double hx = u - 0.5, hy = v - 0.22;
    const double r = std::hypot(hx, hy * 1.0);
    if (r < 0.08)
        return {1.0, 0xF8D030};
    const double phi = std::atan2(hy, hx);
    // Five petals from the cosine: the outline swings between radius 0.08 and 0.32 around the
    // head.
    if (r < 0.2 + 0.12 * std::cos(5 * phi))
        return {1.0, 0xE85090};
    if (v > 0.3 && std::fabs(u - 0.5) < 0.03)
        return {1.0, 0x3A8A30};
    // One lens-shaped band across the stem between v 0.62 and 0.78 makes both leaves, widest
    // (half-width 0.23) at v 0.7.
    const double leafY = (v - 0.7) / 0.08;
    if (std::fabs(leafY) < 1.0 && std::fabs(u - 0.5) < 0.2 * (1 - leafY * leafY) + 0.03)
        return {1.0, 0x4AA040};
    return {0.0, 0};
}

// Each path/id pair is both the key AddDemoSpritePictures stores the picture under and the one
// Sprites writes into the sprite. Strip widths split evenly into frames: fish 256 / 2 = 128,
// lightning 256 / 4 = 64, discharge 512 / 4 = 128 pixels.
const Picture kDot{u"pictures\\soft-dot.png", 161, 64, 64, SoftDot};
const Picture kRaindrop{u"pictures\\raindrop.png", 162, 16, 128, Raindrop};
const Picture kFishStrip{u"pictures\\fish-strip.png", 163, 256, 64, FishStrip};
const Picture kBird{u"pictures\\bird.png", 164, 128, 64, Bird};
const Picture kGhost{u"pictures\\ghost.png", 165, 96, 128, Ghost};
const Picture kRay{u"pictures\\ray.png", 166, 64, 256, Ray};
const Picture kFog{u"pictures\\fog.png", 167, 128, 128, FogBlob};
const Picture kLightning{u"pictures\\lightning.png", 168, 256, 128, Lightning};
const Picture kGrass{u"pictures\\grass.png", 169, 16, 128, GrassBlade};
const Picture kFlower{u"pictures\\flower.png", 170, 64, 128, Flower};
const Picture kDischarge{u"pictures\\discharge.png", 171, 512, 32, Discharge};

// A fixed GUID per object keeps the generated document the same from build
// to build.
crt::Guid DemoGuid(int n)
{
    // n fills the last group as twelve upper-case hex digits, so n 7 yields a GUID ending in
    // 000000000007; every object here passes its own n, from 1 to 15.
    char text[48];
    std::snprintf(text, sizeof text, "{5A1D7E00-0000-4000-8000-%012X}", n);
    return crt::ParseGuid(text);
}

// `count` sprites of `picture`, `size` picture pixels large, in the view
// (fractions left, right, top, bottom), in `colour` (COLORREF).
SpriteFields Sprites(const Picture& picture, std::uint32_t count, std::uint32_t size, std::int32_t colour,
                     std::array<float, 4> view, int guid, std::u16string name)
{
    // Copies the picture key, count, size and colour into a new SpriteFields and gives it the name
    // and the GUID for number guid.
    SpriteFields sprite;
    sprite.spriteImage = {picture.path, picture.id};
    sprite.spriteCount = count;
    sprite.spriteSize = size;
    sprite.colour = colour;
    sprite.view.fractions = view;
    sprite.view.base.name = std::move(name);
    sprite.view.base.guid = DemoGuid(guid);
    return sprite;
}

// frameCount should match the number of frames painted side by side in the picture.
void FrameStrip(SpriteFields& sprite, std::uint32_t frames, float perSecond)
{
    sprite.frameCount = frames;
    sprite.frameRate = perSecond;
    sprite.framesInOneImage = 1;
}

// The brightness swing and size range: rate, lower and upper alpha bound,
// smallest and largest size factor.
void Swing(SpriteFields& sprite, float rate, float low, float high, float scaleLow, float scaleHigh)
{
    // The five values land in floats in this order: rate, low, high, scaleLow, scaleHigh.
    sprite.floats = {rate, low, high, scaleLow, scaleHigh};
}

// View fractions covering the whole picture: left 0, right 1, top 0, bottom 1.
constexpr std::array<float, 4> kWhole{0.0f, 1.0f, 0.0f, 1.0f};

// ---- Light Beams ---------------------------------------------------------------

void WriteSparkles(DocumentWriter& w)
{
    SparkleFields sparkles;
    // Stars kept to the top 45 % of the picture; alpha swings between 0.1 and 1.0 and size between
    // half and full.
    sparkles.sprite = Sprites(kDot, 40, 18, 0xFFF0E0, {0.0f, 1.0f, 0.0f, 0.45f}, 2, u"Stars");
    Swing(sparkles.sprite, 0.8f, 0.1f, 1.0f, 0.5f, 1.0f);
    sparkles.sprite.view.viewFlag = 1;
    sparkles.sprite.view.base.timing.flags = 1;
    WriteSparkle(w, sparkles);
}

void WriteLightningFlashes(DocumentWriter& w)
{
    LightingFields lighting;
    lighting.minInterval = 300;
    lighting.maxInterval = 900;
    // One 260-pixel bolt over x 0.05..0.45 and y 0..0.55, stepping through its 4 frames at 12 a
    // second.
    lighting.sprite = Sprites(kLightning, 1, 260, 0xFFD0B0, {0.05f, 0.45f, 0.0f, 0.55f}, 3, u"Lightning");
    FrameStrip(lighting.sprite, 4, 12.0f);
    lighting.sprite.blendMode = 1;
    lighting.sprite.view.viewFlag = 1;
    description_writer::TimingFields& timing = lighting.sprite.view.base.timing;
    timing.selector = 1;
    timing.kind = TimelineKind::Random;
    WriteLighting(w, lighting);
}

// ---- Dusk ----------------------------------------------------------------------

void WriteBirds(DocumentWriter& w)
{
    FishKindFields birds;
    birds.fish.maxSpeedX = 90.0f;
    birds.fish.maxSpeedY = 20.0f;
    // Seven birds over y 0.05..0.5; the swing has rate 0 and alpha fixed at 1, varying only size
    // from 0.6 to 1.
    birds.fish.sprite = Sprites(kBird, 7, 110, 0xFFFFFF, {0.0f, 1.0f, 0.05f, 0.5f}, 4, u"Birds");
    Swing(birds.fish.sprite, 0.0f, 1.0f, 1.0f, 0.6f, 1.0f);
    WriteBird(w, birds);
}

void WriteGodRays(DocumentWriter& w)
{
    GodRayFields rays;
    rays.angle = 70;
    // Six rays over x 0.45..0.95, alpha between 0.1 and 0.5, size fixed.
    rays.sprite = Sprites(kRay, 6, 120, 0xC0E8FF, {0.45f, 0.95f, 0.0f, 1.0f}, 5, u"Sun rays");
    Swing(rays.sprite, 0.15f, 0.1f, 0.5f, 1.0f, 1.0f);
    WriteGodRay(w, rays);
}

// ---- Shapes --------------------------------------------------------------------

void WriteGhosts(DocumentWriter& w)
{
    FishKindFields ghost;
    ghost.version = 2;
    ghost.fish.maxSpeedX = ghost.fish.maxSpeedY = 50.0f;
    // Over the left of the picture, clear of the green circle.
    ghost.fish.sprite = Sprites(kGhost, 2, 150, 0xFFFFFF, {0.02f, 0.4f, 0.05f, 0.6f}, 6, u"Ghost");
    ghost.fish.sprite.transparency = 30;
    description_writer::TimingFields& timing = ghost.fish.sprite.view.base.timing;
    timing.selector = 1;
    timing.clockMode = 1;
    timing.flags = 1;
    timing.kind = TimelineKind::Random;
    // Random spans: off for 100 to 300, on for 300 to 500, fading in over 100 and out over 150, in
    // the timing's own units.
    timing.offMin = 100;
    timing.offMax = 300;
    timing.onMin = 300;
    timing.onMax = 500;
    timing.fadeIn = 100;
    timing.fadeOut = 150;
    WriteGhost(w, ghost);
}

// Stored bounds are the centre in picture pixels; the edges follow.
StatObjFields PlacedAt(float x, float y, std::uint32_t angle, SpriteFields sprite)
{
    StatObjFields placed;
    // The first four bound values are zero and the last two hold the centre truncated to whole
    // pixels; 0.86 × 512 = 440.32 gives 440.
    placed.bounds = {0, 0, 0, 0, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
    placed.angle = angle;
    placed.sprite = std::move(sprite);
    return placed;
}

void WriteShapesObjects(DocumentWriter& w, float width, float height)
{
    // Three objects, the ghosts, the glow and the discharge, matching the 3 DemoSpriteObjectCount
    // reports for Shapes.
    WriteGhosts(w);
    // A warm glow behind the diamond (canvas 440, 230 of 512 x 288).
    WriteStatObj(w, PlacedAt(width * 0.86f, height * 0.8f, 0,
                             Sprites(kDot, 1, static_cast<std::uint32_t>(width * 0.2f), 0x60E0FF, kWhole, 7,
                                     u"Diamond glow")));
    // Between the red and the green circle (canvas 120, 100 and 260, 180).
    DischargeFields discharge;
    // 0.2 of the canvas width, 102 pixels on a 512-wide canvas, as for the glow.
    SpriteFields arc = Sprites(kDischarge, 1, static_cast<std::uint32_t>(width * 0.2f), 0xFFC0A0, kWhole, 8,
                               u"Discharge");
    FrameStrip(arc, 4, 15.0f);
    arc.blendMode = 1;
    // On 512 × 288 the arc sits at 189, 141, near the midpoint of the two circles, turned by 30.
    discharge.stat = PlacedAt(width * 0.37f, height * 0.49f, 30, arc);
    WriteDischarge(w, discharge);
}

// ---- Valley --------------------------------------------------------------------

void WriteValleyObjects(DocumentWriter& w, float width, float height)
{
    RainFields rain;
    rain.flow.direction = 265;
    rain.flow.speed = 900.0f;
    rain.flow.orientation = 1;
    // 250 streaks across the whole picture.
    rain.flow.sprite = Sprites(kRaindrop, 250, 40, 0xFFFFFF, kWhole, 9, u"Rain");
    Swing(rain.flow.sprite, 1.5f, 0.2f, 0.8f, 0.5f, 1.0f);
    WriteRain(w, rain);

    // The lake: the picture's lower fifth.
    FishFields fish;
    fish.maxSpeedX = 60.0f;
    fish.maxSpeedY = 8.0f;
    // View y 0.83..0.97 keeps four fish in the lake; the two frames are the strip's tail-up and
    // tail-down halves, alternated 3 times a second.
    fish.sprite = Sprites(kFishStrip, 4, 70, 0xFFFFFF, {0.05f, 0.95f, 0.83f, 0.97f}, 10, u"Fish");
    FrameStrip(fish.sprite, 2, 3.0f);
    WriteFish(w, fish);

    FogFields fog;
    fog.maxSpeedX = 25.0f;
    fog.maxSpeedY = 4.0f;
    // Eight large (420-pixel) patches confined to the band y 0.38..0.6.
    fog.sprite = Sprites(kFog, 8, 420, 0xFFFFFF, {0.0f, 1.0f, 0.38f, 0.6f}, 11, u"Fog");
    Swing(fog.sprite, 0.1f, 0.2f, 1.0f, 0.7f, 1.0f);
    fog.sprite.transparency = 50;
    fog.sprite.view.base.timing.clockMode = 1;
    fog.sprite.view.base.timing.flags = 1;
    WriteFog(w, fog);

    // Along the near hill's foot, just above the lake.
    GrassFields grass;
    grass.amplitude = 6.0f;
    // 120 blades over the top 80 %; alpha stays at 1 while size varies.
    grass.sprite = Sprites(kGrass, 120, 70, 0xFFFFFF, {0.0f, 1.0f, 0.0f, 0.8f}, 12, u"Grass");
    Swing(grass.sprite, 0.0f, 1.0f, 1.0f, 0.6f, 1.0f);
    grass.sprite.view.base.timing.clockMode = 2;
    grass.sprite.view.base.timing.flags = 1;
    WriteGrass(w, grass);

    // Three flowers at x 0.2, 0.47 and 0.74 of the width, amplitudes 4, 6 and 8, GUID numbers 13
    // to 15 and names "Flower 1" to "Flower 3".
    for (int i = 0; i < 3; ++i) {
        FlowerFields flower;
        flower.amplitude = 4.0f + 2.0f * static_cast<float>(i);
        SpriteFields head = Sprites(kFlower, 1, 110, 0xFFFFFF, kWhole, 13 + i, u"Flower " + std::u16string(1, u'1' + i));
        head.view.base.timing.clockMode = 2;
        head.view.base.timing.flags = 1;
        flower.stat = PlacedAt(width * (0.2f + 0.27f * static_cast<float>(i)), height * 0.74f, 0, head);
        WriteFlower(w, flower);
    }
}

} // namespace

void WriteDemoFlow(DocumentWriter& w, std::uint32_t, std::uint32_t)
{
    FlowFields flow;
    flow.direction = 10;
    flow.speed = 45.0f;
    flow.wobble = 8;
    flow.changeRate = 4;
    // Motes fade out where they leave and come back at the other side after
    // a short pause.
    for (BoundFields& side : flow.bounds)
        side = BoundFields{1, 0, 800, 1200, 300, 1500};
    flow.sprite = Sprites(kDot, 70, 16, 0xB0F0FF, {0.0f, 1.0f, 0.25f, 0.95f}, 1, u"Drifting motes");
    Swing(flow.sprite, 0.0f, 1.0f, 1.0f, 0.4f, 1.0f);
    flow.sprite.view.base.timing.flags = 1;
    WriteFlow(w, flow);
}

// Must agree with the number of Write* calls WriteDemoSpriteObjects makes for the same name;
// Valley writes rain, fish, fog, grass and three flowers, 7. Other names give 0, and nothing is
// written for them.
std::int32_t DemoSpriteObjectCount(std::u16string_view slideName)
{
    if (slideName == u"Light Beams")
        return 2;
    if (slideName == u"Dusk")
        return 2;
    if (slideName == u"Shapes")
        return 3;
    if (slideName == u"Valley")
        return 7;
    return 0;
}

void WriteDemoSpriteObjects(DocumentWriter& w, std::u16string_view slideName, std::uint32_t width,
                            std::uint32_t height)
{
    // Only Shapes and Valley place objects by canvas size; the other slides use fractions of the
    // picture.
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);
    if (slideName == u"Light Beams") {
        WriteSparkles(w);
        WriteLightningFlashes(w);
    } else if (slideName == u"Dusk") {
        WriteBirds(w);
        WriteGodRays(w);
    } else if (slideName == u"Shapes") {
        WriteShapesObjects(w, fw, fh);
    } else if (slideName == u"Valley") {
        WriteValleyObjects(w, fw, fh);
    }
}

void AddDemoSpritePictures(DocResManagerRecord& record)
{
    for (const Picture* picture : {&kDot, &kRaindrop, &kFishStrip, &kBird, &kGhost, &kRay, &kFog, &kLightning, &kGrass,
                                   &kFlower, &kDischarge}) {
        const std::u16string path = picture->path;
        // The blob name is the part after the last backslash, soft-dot.png for the dot; with no
        // backslash rfind returns npos, which wraps to 0 and keeps the whole path.
        ModuleResourceBlob stored(path.substr(path.rfind(u'\\') + 1));
        // Rendered with four channels at the picture's own size and stored under the same path/id
        // key Sprites references.
        stored.SetBytes(EncodePng(picture->width, picture->height, 4,
                                  PaintRgba(picture->width, picture->height, picture->paint)));
        record.textureSetRecords[LinkKey{picture->path, picture->id}] = {stored};
    }
}

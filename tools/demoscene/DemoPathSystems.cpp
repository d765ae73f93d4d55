/*
 * Builds two path-based particle systems scaled to the picture: a golden stream following a spline
 * across the lower part, and stars receding towards the centre of an area near the upper left.
 * Both are drawn with white pictures generated here and an additive block from GlowingBlock.
 * WriteDemoPathSystems writes the stream, then the stars. AddDemoPathSystemPictures stores the
 * glow and star pictures under the path and id pairs those blocks refer to.
 */
#include "tools/demoscene/DemoPathSystems.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/support/PathSystemWriter.h"
#include "tools/demoscene/ParticleEffect.h"
#include "tools/demoscene/PngPicture.h"

namespace {

using particle_writer::LevelSplinePoint;
using particle_writer::PathStreamFields;
using particle_writer::ThroughSpaceFields;

constexpr char16_t kGlowPath[] = u"pictures\\stream-glow.png";
constexpr std::int64_t kGlowId = 121;
constexpr char16_t kRayedStarPath[] = u"pictures\\star.png";
constexpr std::int64_t kRayedStarId = 122;
constexpr int kPictureSize = 32;

// RGBA rows, top first, of a white picture whose alpha is `alpha(dx, dy)`
// with dx, dy from -1 to 1 across it.
template <class Alpha>
std::vector<std::uint8_t> WhitePicture(Alpha&& alpha)
{
    // Pixels are appended row by row as white RGBA, with only alpha varying. The alpha function is
    // sampled at pixel centres, so the samples nearest the axes are at dx or dy = ±1/32.
    std::vector<std::uint8_t> pixels;
    const double half = kPictureSize / 2.0;
    for (int y = 0; y < kPictureSize; ++y)
        for (int x = 0; x < kPictureSize; ++x) {
            const double a = std::clamp(alpha((x + 0.5 - half) / half, (y + 0.5 - half) / half), 0.0, 1.0);
            pixels.insert(pixels.end(), {255, 255, 255, std::uint8_t(std::lround(255.0 * a))});
        }
    return EncodePng(kPictureSize, kPictureSize, 4, pixels);
}

std::vector<std::uint8_t> SoftGlow()
{
    return WhitePicture([](double dx, double dy) {
        const double fade = 1.0 - (dx * dx + dy * dy);
        // Cubing keeps the sign, so outside the circle the value is negative and WhitePicture's
        // clamp turns it into 0. At dx^2 + dy^2 = 0.5 the result is 0.125, or alpha 32.
        return fade * fade * fade;
    });
}

// A bright core with four thin rays along the axes.
std::vector<std::uint8_t> RayedStar()
{
    return WhitePicture([](double dx, double dy) {
        const double r = std::sqrt(dx * dx + dy * dy);
        // The core is 1 at the centre and gone by r = 1/3. Each ray is a narrow exponential across
        // one axis that fades with distance: at dx = 1/32 it is exp(-0.39), about 0.68, so the two
        // middle columns and rows carry the rays.
        const double core = std::max(0.0, 1.0 - r * 3.0);
        const double rays = std::max(0.0, 1.0 - r) * std::max(std::exp(-dx * dx * 400.0), std::exp(-dy * dy * 400.0));
        return std::max(core, rays);
    });
}

// A picture drawn additively through the engine's particle effect.
particle_writer::BlockFields GlowingBlock(std::u16string name, const char16_t* path, std::int64_t id,
                                          std::uint32_t size)
{
    particle_writer::BlockFields block;
    block.textureName = std::move(name);
    block.pictures = {{path, id}};
    block.effect = {u"common_res.dll", kParticleEffect};
    // Sizes under 4 pixels are raised to 4, as for w / 110 on a picture 330 wide.
    block.particleSize = std::max<std::uint32_t>(size, 4);
    block.blendMode = 1;
    return block;
}

PathStreamFields GoldenStream(float w, float h)
{
    PathStreamFields stream;
    const float reach = w * 0.12f;
    // The first and last points lie 2% beyond the left and right edges, so the stream enters and
    // leaves outside the picture. Every point gets the same reach of 12% of the width.
    stream.points = {LevelSplinePoint(-0.02f * w, 0.78f * h, reach), LevelSplinePoint(0.3f * w, 0.6f * h, reach),
                     LevelSplinePoint(0.62f * w, 0.86f * h, reach), LevelSplinePoint(1.02f * w, 0.66f * h, reach)};
    stream.rate = 400;                                  // 80 a second
    // The cast comes before max, so widths under 7 still give speed 1; at 1920 wide the speed is
    // 274.
    stream.speed = std::max<std::uint32_t>(std::uint32_t(w / 7.0f), 1); // about 8 s along
    stream.speedJitter = 30;
    stream.width = std::uint32_t(h * 0.08f);
    stream.wanderMode = 0;
    stream.waveFrequency = 25; // 0.01 radians per unit travelled
    stream.startWidth = 0;
    stream.endWidth = 0;
    stream.wideningEnd = 15;
    stream.narrowingStart = 85;
    stream.controller.base.name = u"Golden stream";
    particle_writer::BlockFields& block = stream.controller.block;
    block = GlowingBlock(u"Stream glow", kGlowPath, kGlowId, std::uint32_t(w / 90.0f));
    block.colourMode = 1;
    block.colours = {0x0060D8FF, 0x003070FF}; // gold to orange (0x00BBGGRR)
    block.opacityEnvelope = {10, 80, 0, 0};
    block.sizeOscillation = {60, 80, 1};
    return stream;
}

// Stars born in the sky's corner recede towards its middle, fading in as
// they come within it, while the field turns slowly.
ThroughSpaceFields RecedingStars(float w, float h)
{
    ThroughSpaceFields stars;
    // At 1920 x 1080 the area spans x 57.6 to 576 and y 43.2 to 367.2, with its centre at (316.8,
    // 205.2).
    const float left = 0.03f * w, top = 0.04f * h, right = 0.3f * w, bottom = 0.34f * h;
    // Corners go top-left, bottom-left, top-right, bottom-right.
    stars.area = {{{left, top, 0.0f}, {left, bottom, 0.0f}, {right, top, 0.0f}, {right, bottom, 0.0f}}};
    stars.centre = {(left + right) / 2.0f, (top + bottom) / 2.0f, 0.0f};
    stars.rate = 400; // 80 a second
    stars.rotationSpeed = 20; // 8 degrees a second
    stars.receding = 1;
    stars.speed = 100;
    stars.controller.base.name = u"Receding stars";
    particle_writer::BlockFields& block = stars.controller.block;
    block = GlowingBlock(u"Star", kRayedStarPath, kRayedStarId, std::uint32_t(w / 110.0f));
    block.colours = {0x00FFE8D0}; // pale blue-white
    block.opacityEnvelope = {90, 100, 0, 0};
    return stars;
}

} // namespace

void WriteDemoPathSystems(DocumentWriter& w, std::uint32_t width, std::uint32_t height)
{
    // The stream is written before the stars. Sizes are passed as floats so the fractional
    // positions are not truncated.
    particle_writer::WritePathStream(w, GoldenStream(float(width), float(height)));
    particle_writer::WriteThroughSpace(w, RecedingStars(float(width), float(height)));
}

void AddDemoPathSystemPictures(DocResManagerRecord& record)
{
    // Each key gets a single frame, replacing any already stored.
    record.frames[LinkKey{kGlowPath, kGlowId}] = {StoredFrame{SoftGlow(), 0.0f}};
    record.frames[LinkKey{kRayedStarPath, kRayedStarId}] = {StoredFrame{RayedStar(), 0.0f}};
}

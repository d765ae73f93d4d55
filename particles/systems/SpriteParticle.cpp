/*
 * Builds and updates the per-sprite records of sprite objects. Init starts a sprite from its
 * controller: the picture ratio from the thread's resource manager, then a size factor drawn in
 * the scale range, then half extents, which read both. That order matters. ResetState and
 * ClearTimers return timing, edge-rule and alpha state to a start. OscillateSpriteAlpha then moves
 * the alpha between the brightness bounds on each step.
 */
#include "particles/systems/SpriteParticle.h"

#include "platform/crt/Random.h"
#include "render/objects/BaseSpriteProp.h"
#include "render/resources/DocResManager.h"
#include "render/resources/ResourceLoadingFrames.h"

namespace {

// A strip of no frames counts as one frame.
float StripFrames(const DS_BaseSpriteProp& controller)
{
    return controller.frameCount == 0 ? 1.0f : static_cast<float>(controller.frameCount);
}

} // namespace

// Without a current manager the ratio is 0, which SetSpriteHalfExtents turns into a zero half
// height.
float SpritePictureRatio(const DS_BaseSpriteProp& controller)
{
    DS_DocResManager* manager = CurrentDocResManager();
    if (!manager)
        return 0.0f;
    const DS_ImageFileLink& link = controller.spriteImage;
    if (controller.imageKind == DS_BaseSpriteProp::kImageKindAnimated)
        return manager->GetAnimatedTexture(link, kFrameFilterNone).ratio;
    return manager->GetTexture(link).ratio;
}

gfx::Ref<gfx::Texture> FirstLinkedTexture(const DS_FileLink3& link)
{
    DS_DocResManager* manager = CurrentDocResManager();
    if (!manager)
        return {};
    const TextureSetEntry& entry = manager->GetTexture(link);
    // An entry with no textures gives a null reference instead of calling front() on an empty
    // container.
    return entry.textures.empty() ? gfx::Ref<gfx::Texture>() : entry.textures.front();
}

void SpriteParticle::Init(const DS_BaseSpriteProp& controller)
{
    dirFactor = {};
    velocity = {};
    aspect = SpritePictureRatio(controller);
    // For a strip, a ratio of 0.25 with frameCount 4 gives aspect 1.0; a frameCount of 0
    // multiplies by 1.
    if (controller.framesInOneImage != 0)
        aspect *= StripFrames(controller);
    axisX = {1.0f, 0.0f, 0.0f};
    axisY = {0.0f, 1.0f, 0.0f};
    position = {100.0f, 100.0f, 0.0f};
    // Must come before SetSpriteHalfExtents, which reads it; scaleMin 0.5, scaleMax 1.5 and a draw
    // of 0.25 give 0.75.
    sizeFactor = controller.scaleMin + (controller.scaleMax - controller.scaleMin) * crt::RandomUnit();
    SetSpriteHalfExtents(*this, static_cast<float>(controller.spriteSize.value));
    texV0 = 0.0f;
    texV1 = 1.0f;
    texU0 = 0.0f;
    texU1 = 1.0f;
}

void SpriteParticle::ResetState(const DS_BaseSpriteProp& controller)
{
    resumeTime = 0.0;
    pauseClock = 0.0;
    ReleaseEdgeRules();
    interval = 0.0f;
    timer = 0.0;
    alpha = 1.0f;
    // The low bit of crt::rand() picks the sign, so a sprite starts with its alpha either rising
    // or falling.
    alphaRate = (crt::rand() & 1) != 0 ? -controller.brightnessRate : controller.brightnessRate;
    // alpha is 1 here, so the packed alpha byte is controller.Alpha() itself.
    colour = PackSpriteColour(controller.colour.value, controller.Alpha(), alpha);
}

void SpriteParticle::ClearTimers()
{
    timer = 0.0;
    interval = 0.0f;
    resumeTime = 0.0;
    pauseClock = 0.0;
}

void SpriteParticle::ReleaseEdgeRules()
{
    edgeState = -1;
    fadingIn = 0;
    paused = 0;
}

std::uint32_t PackSpriteColour(COLORREF colour, std::uint8_t alphaByte, float alpha)
{
    const float scaled = static_cast<float>(alphaByte) * alpha;
    // Truncated toward zero; only the low byte is kept. Out-of-range or
    // undefined products (not produced by the classes) give 0.
    const std::uint32_t a =
        (scaled > -2147483648.0f && scaled < 2147483648.0f) ? static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled)) & 0xFFu
                                                            : 0u;
    const std::uint32_t r = colour & 0xFFu;
    const std::uint32_t g = (colour >> 8) & 0xFFu;
    const std::uint32_t b = (colour >> 16) & 0xFFu;
    // Red goes to bits 16..23 and blue to 0..7: COLORREF 0x00336699 with alphaByte 200 and alpha
    // 0.5 gives A = 100 and the result 0x64996633.
    return (a << 24) | (r << 16) | (g << 8) | b;
}

void SetSpriteHalfExtents(SpriteParticle& sprite, float size)
{
    const float b = size * sprite.sizeFactor * 0.5f;
    // With b = 20, aspect 0.5 gives half extents 20 wide by 10 high, and aspect 2 gives 10 wide by
    // 20 high.
    if (sprite.aspect < 1.0f) {
        sprite.halfWidth = b;
        sprite.halfHeight = b * sprite.aspect;
        return;
    }
    sprite.halfHeight = b;
    sprite.halfWidth = b / sprite.aspect;
}

void OscillateSpriteAlpha(DS_BaseSpriteProp& controller, SpriteParticle& sprite, float dt, bool reborn)
{
    sprite.alpha += sprite.alphaRate * dt;
    if (sprite.alpha < controller.brightnessMin) {
        // InitSprite runs first, so the clamp and sign flip below act on whatever alpha and rate
        // it leaves.
        if (reborn)
            controller.InitSprite(sprite);
        sprite.alpha = controller.brightnessMin;
        sprite.alphaRate = -sprite.alphaRate;
    } else if (sprite.alpha > controller.brightnessMax) {
        sprite.alpha = controller.brightnessMax;
        sprite.alphaRate = -sprite.alphaRate;
    }
}

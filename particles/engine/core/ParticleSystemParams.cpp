/*
 * Implements the parameter block that a KXI_ParticleSystemCtrl carries: its stored settings, the
 * textures and effects it loads through the current document's resource manager, the start state
 * it gives each new InnerParticle, and the per-frame work of turning the live list into quads of
 * one render-object batch and drawing them, optionally over a blurred glow. LoadTextures and
 * LoadEffect must run before BuildQuads and Render find anything to use. AdvanceTime moves the
 * texture and spin clocks that BuildQuads reads. BuildQuads fills a batch's vertices and quad
 * count, and Render then draws that same batch. Read and ReadRecord parse stored blocks field
 * group by field group according to their version, and Write always emits the newest layout.
 */
#include "particles/engine/core/ParticleSystemParams.h"

#include <algorithm>
#include <cmath>

#include "objectmodel/Geometry.h"
#include "particles/engine/core/FloatConstants.h"
#include "particles/engine/core/ParticleRoutines.h"
#include "particles/engine/core/ParticleSystemCtrl.h"
#include "platform/crt/Random.h"
#include "platform/math/MathFunctions.h"
#include "render/objects/ABRender.h"
#include "render/resources/DocResManager.h"
#include "render/resources/EffectResolution.h"
#include "render/scene/PictureBack.h"
#include "render/view/RenderContext.h"
#include "render/resources/ResourceLoadingFrames.h"
#include "render/resources/SharedResource.h"

namespace {

// Uniform-ish draw in [0, n) from crt::rand(). The 64-bit widening keeps the modulo from mixing
// signed and unsigned 32-bit values; n must not be 0, which Columns and Rows guarantee for
// DrawCell.
std::int32_t DrawBelow(std::uint32_t n)
{
    return static_cast<std::int32_t>(static_cast<std::int64_t>(crt::rand()) % static_cast<std::int64_t>(n));
}

} // namespace

ParticleSystemParams::ParticleSystemParams()
{
    // The clocks get their scales before any value is stored in them. The spin clock starts at
    // zero, and the glow strength defaults to 50 without notifying observers.
    textureClock.Rescale(0.01f, 0.0f);
    spinClock.Rescale(0.05f, 0.0f);
    spinClock.QuietSet(0);
    glowSurface.strength.QuietSet(50u);
}

// A full copy, including the loaded textures, both effect references and the glow surface, so a
// clone can draw without reloading.
ParticleSystemParams::ParticleSystemParams(const ParticleSystemParams& other)
    : textureName(other.textureName), textureLink(other.textureLink), effectLink(other.effectLink),
      textureClock(other.textureClock), animationDirection(other.animationDirection),
      flipVertical(other.flipVertical), flipHorizontal(other.flipHorizontal), colours(other.colours),
      particleSize(other.particleSize), sizeEnvelope(other.sizeEnvelope), sizeJitter(other.sizeJitter),
      opacityEnvelope(other.opacityEnvelope), opacityJitter(other.opacityJitter), spinDirection(other.spinDirection),
      spinClock(other.spinClock), spinJitter(other.spinJitter), blendMode(other.blendMode),
      rotationMode(other.rotationMode), startAngle(other.startAngle), startAngleSpread(other.startAngleSpread),
      glowMode(other.glowMode), glowColour(other.glowColour), glowBrightness(other.glowBrightness),
      glowPasses(other.glowPasses), opacityOscillation(other.opacityOscillation),
      sizeOscillation(other.sizeOscillation), flags(other.flags), gravityDirection(other.gravityDirection),
      gravity(other.gravity), airResistance(other.airResistance), vibrationAlong(other.vibrationAlong),
      vibrationAcross(other.vibrationAcross), storedVersion(other.storedVersion), textures(other.textures),
      effect(other.effect), glowEffect(other.glowEffect), glowSurface(other.glowSurface)
{
}

// Copies only the editable settings, each through SetChangedValue so observers hear of it. The
// stored version, the loaded textures and effects, and the glow surface apart from its strength
// stay as they are, so a caller must reload resources if the links changed.
void ParticleSystemParams::AssignFrom(const ParticleSystemParams& other)
{
    textureName.SetChangedValue(other.textureName.value, nullptr);
    textureLink.SetChangedValue(other.textureLink.value, nullptr);
    // The effect link is compared by key and re-stored and announced only when it differs, so an
    // unchanged link causes no reload.
    if (effectLink.Key() != other.effectLink.Key()) {
        effectLink.StorePathAndId(other.effectLink.Path(), other.effectLink.Id());
        effectLink.NotifyObservers(nullptr);
    }
    textureClock.SetChangedValue(other.textureClock.value, nullptr);
    animationDirection.SetChangedValue(other.animationDirection.value, nullptr);
    flipVertical.SetChangedValue(other.flipVertical.value, nullptr);
    flipHorizontal.SetChangedValue(other.flipHorizontal.value, nullptr);
    colours.colorMode.SetChangedValue(other.colours.colorMode.value, nullptr);
    colours.randomPick.SetChangedValue(other.colours.randomPick.value, nullptr);
    colours.colors.SetChangedValue(other.colours.colors.value, nullptr);
    colours.transparency.SetChangedValue(other.colours.transparency.value, nullptr);
    particleSize.SetChangedValue(other.particleSize.value, nullptr);
    sizeEnvelope.Assign(other.sizeEnvelope);
    sizeJitter.SetChangedValue(other.sizeJitter.value, nullptr);
    opacityEnvelope.Assign(other.opacityEnvelope);
    opacityJitter.SetChangedValue(other.opacityJitter.value, nullptr);
    spinDirection.SetChangedValue(other.spinDirection.value, nullptr);
    spinClock.SetChangedValue(other.spinClock.value, nullptr);
    spinJitter.SetChangedValue(other.spinJitter.value, nullptr);
    blendMode.SetChangedValue(other.blendMode.value, nullptr);
    rotationMode.SetChangedValue(other.rotationMode.value, nullptr);
    startAngle.SetChangedValue(other.startAngle.value, nullptr);
    startAngleSpread.SetChangedValue(other.startAngleSpread.value, nullptr);
    glowMode.SetChangedValue(other.glowMode.value, nullptr);
    glowSurface.strength.SetChangedValue(other.glowSurface.strength.value, nullptr);
    glowColour.SetChangedValue(other.glowColour.value, nullptr);
    glowBrightness.SetChangedValue(other.glowBrightness.value, nullptr);
    glowPasses.SetChangedValue(other.glowPasses.value, nullptr);
    opacityOscillation.AssignFrom(other.opacityOscillation);
    sizeOscillation.AssignFrom(other.sizeOscillation);
    flags = other.flags;
    gravityDirection.SetChangedValue(other.gravityDirection.value, nullptr);
    gravity.SetChangedValue(other.gravity.value, nullptr);
    airResistance.SetChangedValue(other.airResistance.value, nullptr);
    vibrationAlong.AssignFrom(other.vibrationAlong);
    vibrationAcross.AssignFrom(other.vibrationAcross);
}

// ---- resources --------------------------------------------------------------------

void ParticleSystemParams::LoadTextures()
{
    // Cleared first: without a resource manager the block ends with no textures rather than stale
    // ones.
    textures.clear();
    DS_DocResManager* manager = CurrentDocResManager();
    if (!manager)
        return;
    // The filtered-textures flag picks the frame filter for every picture. There is one entry per
    // picture of the texture link, in order, and FirstTexture reads only the first.
    const std::uint32_t filter = (flags & kFlagFilteredTextures) ? kFrameFilterDefault : kFrameFilterNone;
    for (const DS_ImageFileLink& link : textureLink.value.pictures)
        textures.push_back(manager->GetAnimatedTexture(link, filter));
}

void ParticleSystemParams::LoadEffect(std::string_view builtinEffect)
{
    // Without a resource manager, nothing changes and the previous effects are kept.
    DS_DocResManager* manager = CurrentDocResManager();
    if (!manager)
        return;
    // Any unusable effect link falls back to the built-in effect named by the caller (the
    // controller's BuiltinEffectName).
    effect = ResolveEffectWithFallback(*manager, effectLink, builtinEffect, BuiltinEffectRule::ForAnyUnusableLink)
                 .effect;
    // The glow surface takes the picture size of this thread's render context. It is only resized
    // when both sides are non-zero.
    if (const RenderContext* context = g_RenderContextTls) {
        const auto width = static_cast<std::int32_t>(context->pictureWidth);
        const auto height = static_cast<std::int32_t>(context->pictureHeight);
        glowSurface.SetViewSize(width, height);
        if (width != 0 && height != 0)
            glowSurface.Resize();
    }
    // The glow always blurs with the common blur effect, whatever the block stores.
    glowEffect = manager->GetEffect(DS_FileLink3(kCommonResBlurEffect, kxi_string(kCommonResModule)));
    glowSurface.SetEffect(glowEffect.Get());
}

void ParticleSystemParams::AdvanceTime(double t)
{
    textureClock.Advance(t);
    spinClock.Advance(t);
    // Frames step by the texture clock's total time. Any non-zero animation direction counts as
    // set.
    StepFrames(textures, textureClock.Total(), animationDirection.value != 0);
}

const SpriteFrameInfo* ParticleSystemParams::FirstTexture() const
{
    // Null when there are no textures or the first has none loaded; later pictures are never
    // consulted.
    if (textures.empty() || !textures.front().HasTexture())
        return nullptr;
    return &textures.front();
}

std::int32_t ParticleSystemParams::EffectiveGlowMode() const
{
    const std::int32_t mode = glowMode.value;
    // Values other than 1 or 2 mean no glow; RenderGlow and the controller's screen-pass count
    // rely on this.
    return mode == 1 || mode == 2 ? mode : 0;
}

const char* ParticleSystemParams::BlendTechnique() const
{
    // Blend mode 1 adds the particles to what is below. Any other value blends normally.
    return blendMode.value == 1 ? "BlendSum" : "BlendNormal";
}

std::uint32_t ParticleSystemParams::Columns() const
{
    // Never below 1, so DrawCell always divides by a positive count.
    return std::max(textureLink.value.columns, 1u);
}

std::uint32_t ParticleSystemParams::Rows() const
{
    return std::max(textureLink.value.rows, 1u);
}

// ---- particles --------------------------------------------------------------------

void ParticleSystemParams::DrawCell(InnerParticle& particle) const
{
    // cell[0] and cell[1] are the size of one sheet cell in texture units, and cell[2] and cell[3]
    // are the offset of a randomly drawn column and row. For example, 4 columns and a draw of 2
    // give a width of 0.25 and an offset of 0.5.
    const std::uint32_t c = Columns();
    const std::uint32_t r = Rows();
    particle.cell[0] = 1.0f / static_cast<float>(c);
    particle.cell[1] = 1.0f / static_cast<float>(r);
    particle.cell[2] = static_cast<float>(DrawBelow(c)) / static_cast<float>(c);
    particle.cell[3] = static_cast<float>(DrawBelow(r)) / static_cast<float>(r);
}

void ParticleSystemParams::SetupParticle(InnerParticle& particle, ParticleRoutineHandle mainRoutine) const
{
    DrawCell(particle);
    // An empty handle keeps whatever main routine the particle already has.
    if (mainRoutine)
        particle.SetMainRoutine(std::move(mainRoutine));
    // Every particle gets a colour routine reading this block's colour sequence, so the block must
    // outlive its particles.
    particle.AddRoutine(ParticleRoutineHandle(new IPR_Color(&colours)), true);

    // The raw draw for the spin factor is taken before the size and opacity draws.
    const float a = static_cast<float>(crt::rand());
    particle.values[InnerParticle::kSizeValue] = crt::RandomUnit();
    particle.values[InnerParticle::kOpacityValue] = crt::RandomUnit();
    const float j = spinJitter.Scaled();
    // The factor lies in [j, 1] for a jitter j in [0, 1]. For example, j = 0.25 and a draw at half
    // of the random range give 0.5 x 0.75 + 0.25 = 0.625.
    const float f = a / floats::kRandMax * (1.0f - j) + j;
    // Direction 0 spins one way, 1 the other, and 2 picks either at random. Other values leave the
    // factor as it was.
    switch (spinDirection.value) {
    case 0:
        particle.values[InnerParticle::kSpinFactor] = f;
        break;
    case 1:
        particle.values[InnerParticle::kSpinFactor] = -f;
        break;
    case 2:
        particle.values[InnerParticle::kSpinFactor] = crt::rand() % 2 == 0 ? f : -f;
        break;
    default:
        break;
    }

    const auto s = static_cast<float>(startAngleSpread.value);
    // The angle is uniform in [start - spread, start + spread] degrees; start 90 and spread 10
    // give 80 to 100. The rotation uses its negation in radians.
    const float angle = static_cast<float>(startAngle.value) + (crt::RandomUnit() * 2.0f * s - s);
    math::MatrixRotationZ(&particle.matrix, -angle * kScenePi / 180.0f);

    // Oscillations are always attached. Vibrations and physics are attached only when their flags
    // are set.
    opacityOscillation.AttachOscillation(InnerParticle::kOpacityMultiplier, particle);
    sizeOscillation.AttachOscillation(InnerParticle::kSizeMultiplier, particle);
    if (flags & kFlagVibrations) {
        vibrationAlong.AttachVibration(InnerParticle::kAlongOffset, particle);
        vibrationAcross.AttachVibration(InnerParticle::kAcrossOffset, particle);
    }
    if (flags & kFlagPhysics) {
        const float g = gravity.Scaled();
        // Gravity direction 1 accelerates along +y and 2 along -y. Any other value leaves the
        // particle's acceleration untouched.
        if (gravityDirection.value == 1)
            particle.acceleration = {0.0f, g, 0.0f};
        else if (gravityDirection.value == 2)
            particle.acceleration = {0.0f, -g, 0.0f};
        // Air resistance adds a routine only for a positive scaled value.
        if (const float k = airResistance.Scaled(); k > 0.0f)
            particle.AddRoutine(ParticleRoutineHandle(new IPR_AirResist(k)), false);
    }
}

float ParticleSystemParams::EnvelopeFactor(const InnerParticle& particle, const PercentParamQuad& envelope,
                                           float base) const
{
    // Without a positive lifetime (no main routine, zero, or NaN), the envelope does not apply and
    // the base is returned.
    const float lifetime = MainRoutineLifetime(particle);
    if (!(lifetime > 0.0f))
        return base;
    // t is the life fraction clamped to [0, 1], and NaN becomes 0. percents[0] and [1] end the
    // fade-in and start the fade-out; [2] and [3] are the start and end levels.
    float t = particle.Age() / lifetime;
    t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    const float e1 = envelope.percents[0].Scaled();
    const float e2 = envelope.percents[1].Scaled();
    const float e3 = envelope.percents[2].Scaled();
    const float e4 = envelope.percents[3].Scaled();
    // Fade-in from the start level to full. For example, e1 = 0.2, e3 = 0.5 and t = 0.1 give base
    // x (0.5 + 0.5 x 0.5) = 0.75 x base.
    if (t < e1)
        return base * (e3 + (t / e1) * (1.0f - e3));
    // Fade-out from full to the end level. For example, e2 = 0.8, e4 = 0 and t = 0.9 give base x
    // (0.1 / 0.2) = 0.5 x base.
    if (t > e2)
        return base * (e4 + ((1.0f - t) / (1.0f - e2)) * (1.0f - e4));
    return base;
}

float ParticleSystemParams::SizeFactor(const InnerParticle& particle) const
{
    const float own = particle.values[InnerParticle::kSizeValue];
    // With the own-size flag, the particle's random value is the whole factor, and jitter,
    // oscillation and envelope are skipped. The opacity factor below follows the same scheme.
    if (flags & kFlagOwnSize)
        return own;
    // Jitter shrinks the size by up to its scaled amount, using the particle's random value, and
    // the size oscillation multiplier then scales it.
    const float base = (1.0f - sizeJitter.Scaled() * own) * particle.multipliers[InnerParticle::kSizeMultiplier];
    return EnvelopeFactor(particle, sizeEnvelope, base);
}

float ParticleSystemParams::OpacityFactor(const InnerParticle& particle) const
{
    const float own = particle.values[InnerParticle::kOpacityValue];
    if (flags & kFlagOwnOpacity)
        return own;
    const float base =
        (1.0f - opacityJitter.Scaled() * own) * particle.multipliers[InnerParticle::kOpacityMultiplier];
    return EnvelopeFactor(particle, opacityEnvelope, base);
}

// ---- quads ------------------------------------------------------------------------

void ParticleSystemParams::BuildQuads(const InnerParticleList& particles, KXI_ParticleSystemMech& mech,
                                      std::uint32_t size, std::int32_t batch) const
{
    const SpriteFrameInfo* texture = FirstTexture();
    const float w = static_cast<float>(size);
    // The quad is size wide and the texture's aspect ratio times that high, or square without a
    // texture.
    const float h = (texture ? texture->ratio : 1.0f) * w;
    const float uExtent = texture ? texture->uScale : 1.0f;
    const float vExtent = texture ? texture->vScale : 1.0f;
    // The batch never holds more than kMaxParticles quads.
    const auto count = static_cast<std::int32_t>(std::min<std::size_t>(particles.Size(), InnerParticleList::kMaxParticles));
    // PrepareBatch rewrites the base texture coordinates of the whole batch on every call. The
    // remapping below changes them in place, so it must follow that fresh fill each frame or cells
    // would compound.
    mech.PrepareBatch(batch, count, texture, *this);
    QuadBatchBuffer* buffer = mech.Batch(batch);
    if (!buffer)
        return;
    QuadBatchBuffer::QuadLock lock = buffer->LockQuads();
    QuadBatchVertex* vertices = lock.Get();
    if (!vertices) {
        mech.SetQuadCount(batch, 0);
        return;
    }
    // Read back after PrepareBatch, which sets 0 when buffers or vertices failed.
    const std::int32_t quads = mech.QuadCount(batch);
    const float transparency = static_cast<float>(colours.transparency.Scaled());
    const double spinTime = spinClock.Total();
    const bool spinning = spinClock.Scaled() != 0.0f;
    std::int32_t i = 0;
    for (auto it = particles.Particles().begin(); it != particles.Particles().end() && i < quads; ++it) {
        // Null handles are skipped without using a quad slot; i counts only the quads written.
        if (!*it)
            continue;
        const InnerParticle& p = **it;
        const float s = SizeFactor(p);
        math::Matrix m = p.matrix;
        if (rotationMode.value == kSpin && spinning) {
            // The spin angle is the particle's factor times the spin clock's total, wrapped within
            // a turn, and it is applied after the particle's own start rotation.
            const float angle = math::AngleWithinTurn(p.values[InnerParticle::kSpinFactor] * spinTime);
            if (angle != 0.0f) {
                math::Matrix spin;
                math::MatrixRotationZ(&spin, angle);
                m = m * spin;
            }
        } else if (rotationMode.value == kAlignWithVelocity) {
            // Aligned particles get a rotation between their normalised velocity and the x axis.
            math::Vec3 heading;
            math::Vec3Normalize(&heading, p.velocity);
            math::Matrix align;
            MakeRotationBetweenVectors(align, heading, {1.0f, 0.0f, 0.0f});
            m = m * align;
        }
        // a and b are the quad's width and height edges after the rotation.
        math::Vec3 a{w * s, 0.0f, 0.0f};
        math::Vec3 b{0.0f, h * s, 0.0f};
        math::Vec3TransformCoord(&a, a, m);
        math::Vec3TransformCoord(&b, b, m);
        QuadBatchVertex* quad = vertices + 4 * i;
        for (int k = 0; k < 4; ++k) {
            // Base coordinates are shrunk to one cell and moved to the particle's cell. For
            // example, a base u of uExtent, a cell width of 0.25 and an offset of 0.5 give 0.75 x
            // uExtent.
            quad[k].u = quad[k].u * p.cell[0] + p.cell[2] * uExtent;
            quad[k].v = quad[k].v * p.cell[1] + p.cell[3] * vExtent;
        }
        // The centre is the position moved by the vibration offsets along the direction and across
        // it.
        const math::Vec3 c = p.position + p.direction * p.multipliers[InnerParticle::kAlongOffset] +
                             p.perpendicular * p.multipliers[InnerParticle::kAcrossOffset];
        const math::Vec3 ha = a * 0.5f;
        const math::Vec3 hb = b * 0.5f;
        // Corners in the vertex order whose texture coordinates were just remapped.
        const math::Vec3 corners[4] = {c - ha + hb, c - ha - hb, c + ha + hb, c + ha - hb};
        for (int k = 0; k < 4; ++k) {
            quad[k].x = corners[k].x;
            quad[k].y = corners[k].y;
            quad[k].z = corners[k].z;
        }
        // Alpha is the block's transparency times the particle's opacity factor.
        SetQuadVertexColor(p.colour, transparency * OpacityFactor(p), quad);
        ++i;
    }
    // Unlocked before the count is stored. The count may be below the prepared one when handles
    // were null.
    lock.Unlock();
    mech.SetQuadCount(batch, i);
}

// ---- drawing ----------------------------------------------------------------------

void ParticleSystemParams::Render(KXI_ParticleSystemMech& mech, std::int32_t batch, DS_ABRender& renderer)
{
    // The glow is drawn first so the particles lie over it.
    RenderGlow(mech, batch, renderer);
    const SpriteFrameInfo* texture = FirstTexture();
    if (!texture || !effect)
        return;
    effect->SetTexture("Texture0", texture->CurrentTexture());
    mech.DrawBatch(renderer, effect.Get(), BlendTechnique(), batch);
}

gfx::Ref<gfx::Texture> ParticleSystemParams::CaptureGlow(KXI_ParticleSystemMech& mech, std::int32_t batch,
                                                         DS_ABRender& renderer)
{
    // Needs effect set; RenderGlow checks it before calling. The batch is captured with normal
    // blending whatever the block's blend mode, then blurred glowPasses times.
    const SpriteFrameInfo* texture = FirstTexture();
    // Without the blur effect the capture would come back unblurred: no glow.
    if (!texture || !glowEffect)
        return {};
    effect->SetTexture("Texture0", texture->CurrentTexture());
    if (!glowSurface.BeginCapture(renderer))
        return {};
    mech.DrawBatch(renderer, effect.Get(), "BlendNormal", batch);
    return gfx::Ref<gfx::Texture>(glowSurface.Blur(renderer, glowPasses.value));
}

void ParticleSystemParams::RenderGlow(KXI_ParticleSystemMech& mech, std::int32_t batch, DS_ABRender& renderer)
{
    const std::int32_t mode = EffectiveGlowMode();
    if (mode == 0)
        return;
    if (!effect) {
        // Mode 2 took the picture drawn so far; without the effect that
        // screens the glow over it, it comes back plain.
        if (mode == 2)
            DrawPictureBack(renderer);
        return;
    }
    const gfx::Ref<gfx::Texture> blurred = CaptureGlow(mech, batch, renderer);
    // Mode 2 has handed the picture over to this object: it is drawn back
    // even when there is no glow to lay over it (a glow weight of 0).
    if (!blurred && mode == 1)
        return;
    // The glow colour is a COLORREF with red in the low byte, so the bytes are split into red,
    // green and blue in that order.
    effect->SetTexture("Texture0", blurred.Get());
    const COLORREF colour = glowColour.value;
    const float rgb[3] = {static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                          static_cast<float>((colour >> 16) & 0xFF) / 255.0f};
    effect->SetFloatArray("GlowColor", rgb, 3);
    // Without a blurred texture, a mode-2 glow has brightness 0, so only the captured background
    // shows.
    effect->SetFloat("GlowBrightness", blurred ? glowBrightness.Scaled() : 0.0f);
    if (mode == 2) {
        // Mode 2 screens the glow over the render target's texture. Background is cleared after
        // the draw so the effect keeps no reference to the target.
        effect->SetTexture("Background", renderer.GetTargetTexture());
        effect->SetTechnique("DrawGlowScreen");
    } else {
        effect->SetTechnique("DrawGlowNormal");
    }
    renderer.DrawWithEffect(renderer.GetBackgroundQuad(), *effect);
    effect->SetTexture("Background", nullptr);
}

// ---- stored form ------------------------------------------------------------------

namespace {

// The pictures of a version 6 or older block: the first one is also the
// record's source link (none without pictures).
void ReadLegacyPictures(ArchiveReader ar, DS_NamedFileLinkData& data)
{
    ReadImageLinkVector(ar, data.pictures);
    if (data.pictures.empty())
        return;
    data.sourcePath = data.pictures.front().Path();
    data.sourceId = data.pictures.front().Id();
}

void SetFirstColour(ColorSequenceParams& colours, COLORREF colour)
{
    // An empty sequence gets the colour as its only entry.
    if (colours.colors.value.empty())
        colours.colors.value.push_back(colour);
    else
        colours.colors.value.front() = colour;
}

} // namespace

void ParticleSystemParams::Read(ArchiveReader ar, std::int32_t version)
{
    DS_NamedFileLinkData link;
    // Version 7 and later store a resource record; older blocks store only the picture list.
    if (version >= 7)
        ReadResourceRecord(ar, link);
    else
        ReadLegacyPictures(ar, link);
    textureLink.StoreValue(std::move(link));
    ReadFileLink(ar, effectLink);
    textureClock.StoreValue(ar.ReadDword());
    animationDirection.StoreValue(ar.ReadInt());
    flipVertical.StoreValue(ar.ReadInt());
    flipHorizontal.StoreValue(ar.ReadInt());
    particleSize.StoreValue(ar.ReadDword());
    // Before version 11, a single colour replaces the sequence's first entry and the transparency
    // follows it.
    if (version >= 11) {
        ReadColorSequenceParams(ar, colours);
    } else {
        SetFirstColour(colours, static_cast<COLORREF>(ar.ReadInt()));
        colours.transparency.SetChangedValue(ar.ReadDword(), nullptr);
    }
    // Each later group is read only from its version on. Fields of newer groups keep their current
    // values when reading an older block, except the rotation group, which is derived.
    if (version >= 2) {
        sizeEnvelope.percents[0].SetChangedValue(ar.ReadDword(), nullptr);
        sizeEnvelope.percents[1].SetChangedValue(ar.ReadDword(), nullptr);
        opacityEnvelope.percents[0].SetChangedValue(ar.ReadDword(), nullptr);
        opacityEnvelope.percents[1].SetChangedValue(ar.ReadDword(), nullptr);
        sizeJitter.SetChangedValue(ar.ReadDword(), nullptr);
        opacityJitter.SetChangedValue(ar.ReadDword(), nullptr);
        spinDirection.StoreValue(ar.ReadInt());
        spinClock.StoreValue(ar.ReadDword());
        spinJitter.StoreValue(ar.ReadDword());
        blendMode.StoreValue(ar.ReadInt());
    }
    if (version >= 3) {
        sizeEnvelope.percents[2].SetChangedValue(ar.ReadDword(), nullptr);
        sizeEnvelope.percents[3].SetChangedValue(ar.ReadDword(), nullptr);
        // The start opacity is stored twice; the end opacity is not stored.
        opacityEnvelope.percents[2].SetChangedValue(ar.ReadDword(), nullptr);
        opacityEnvelope.percents[2].SetChangedValue(ar.ReadDword(), nullptr);
    }
    if (version >= 4) {
        rotationMode.StoreValue(ar.ReadInt());
        startAngle.StoreValue(ar.ReadDword());
        startAngleSpread.StoreValue(ar.ReadDword());
    } else {
        // Blocks before version 4 rotate exactly when they spin, and they start unrotated.
        rotationMode.StoreValue(spinClock.value != 0 ? kSpin : kNoRotation);
        startAngle.StoreValue(0);
        startAngleSpread.StoreValue(0);
    }
    if (version >= 5) {
        glowMode.StoreValue(ar.ReadInt());
        glowSurface.strength.StoreValue(ar.ReadDword());
        glowColour.StoreValue(static_cast<COLORREF>(ar.ReadInt()));
        glowBrightness.SetChangedValue(ar.ReadDword(), nullptr);
        glowPasses.StoreValue(ar.ReadInt());
    }
    if (version >= 6) {
        // The stored effect link is read only to skip it; the glow always uses the common blur
        // effect.
        DS_FileLink3 discarded;
        ReadFileLink(ar, discarded);
    }
    if (version >= 8) {
        ReadOscillationParams(ar, opacityOscillation);
        ReadOscillationParams(ar, sizeOscillation);
    }
    if (version >= 9) {
        // Before version 9, the flags keep their current value.
        flags = static_cast<std::uint32_t>(ar.ReadInt());
        gravityDirection.StoreValue(ar.ReadInt());
        gravity.SetChangedValue(ar.ReadDword(), nullptr);
        airResistance.SetChangedValue(ar.ReadDword(), nullptr);
    }
    if (version >= 10) {
        ReadOscillationParams(ar, vibrationAlong);
        ReadOscillationParams(ar, vibrationAcross);
    }
}

void ParticleSystemParams::ReadRecord(ArchiveReader ar)
{
    // The version is kept in storedVersion and decides which field groups Read takes.
    const std::int32_t version = ar.ReadInt();
    storedVersion = version;
    textureName.StoreValue(ar.ReadWideString());
    Read(ar, version);
}

// Writes only the body in the newest layout, field for field as Read reads it for version 11 and
// later. The block version and texture name that ReadRecord expects come before it from the
// caller.
void ParticleSystemParams::Write(ArchiveWriter ar) const
{
    WriteResourceRecord(ar, textureLink.value);
    WriteFileLink(ar, effectLink);
    ar->WriteDword(textureClock.value);
    ar->WriteLong(animationDirection.value);
    ar->WriteLong(flipVertical.value);
    ar->WriteLong(flipHorizontal.value);
    ar->WriteDword(particleSize.value);
    WriteColorSequenceParams(ar, colours);
    for (const UINTSclaleTo<float>* percent : {&sizeEnvelope.percents[0], &sizeEnvelope.percents[1],
                                               &opacityEnvelope.percents[0], &opacityEnvelope.percents[1],
                                               &sizeJitter, &opacityJitter})
        ar->WriteDword(percent->value);
    ar->WriteLong(spinDirection.value);
    ar->WriteDword(spinClock.value);
    ar->WriteDword(spinJitter.value);
    ar->WriteLong(blendMode.value);
    ar->WriteDword(sizeEnvelope.percents[2].value);
    ar->WriteDword(sizeEnvelope.percents[3].value);
    ar->WriteDword(opacityEnvelope.percents[2].value);
    // Mirrors Read, which takes the start opacity twice.
    ar->WriteDword(opacityEnvelope.percents[2].value);
    ar->WriteLong(rotationMode.value);
    ar->WriteDword(startAngle.value);
    ar->WriteDword(startAngleSpread.value);
    ar->WriteLong(glowMode.value);
    ar->WriteDword(glowSurface.strength.value);
    ar->WriteLong(static_cast<std::int32_t>(glowColour.value));
    ar->WriteDword(glowBrightness.value);
    ar->WriteLong(glowPasses.value);
    // The constant blur link fills the slot that Read skips from version 6 on.
    WriteFileLink(ar, DS_FileLink3(kCommonResBlurEffect, kxi_string(kCommonResModule)));
    WriteOscillationParams(ar, opacityOscillation);
    WriteOscillationParams(ar, sizeOscillation);
    ar->WriteLong(static_cast<std::int32_t>(flags));
    ar->WriteLong(gravityDirection.value);
    ar->WriteDword(gravity.value);
    ar->WriteDword(airResistance.value);
    WriteOscillationParams(ar, vibrationAlong);
    WriteOscillationParams(ar, vibrationAcross);
}

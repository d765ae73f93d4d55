/*
 * Builds the flame light from a plain 2D light, an embedded fire drawn on a quad of its own, and a
 * heat haze that redraws the finished frame. CreateDeviceObjects makes the quads, the haze effect
 * and the fire's textures and grid, then sizes everything as OnResize does. OnResetDevice sets the
 * device state the light draws with. Each frame, UpdateCamera advances the fire, camera and haze
 * clocks, DrawBackground adds the fire over the picture, and DrawBorderBars lets the haze finish
 * the frame before the bars.
 */
#include "effects/FlameLight.h"

#include "objectmodel/StoredParams.h"
#include "platform/gfx/Device.h"
#include "render/resources/DocResManager.h"
#include "render/resources/EffectResolution.h"
#include "render/view/RenderContext.h"
#include "render/resources/ResourceLoading.h"
#include "render/resources/SharedResource.h"

namespace {

// The quads' corners until the picture's size is known.
constexpr float kStartWidth = 800.0f;
constexpr float kStartHeight = 600.0f;
// The flame's texture stops short of the pattern's bottom row.
constexpr float kFlameBottomV = 0.95f;
constexpr std::string_view kHazeBuiltinEffect = "heat-distortion";
constexpr std::string_view kHazeTechnique = "BumpmapDistortLow2";
constexpr float kHazeSpeedScale = 0.001f;
constexpr std::uint32_t kHazeSpeed = 50;
// The haze's offset moves over a repeating bump picture: a whole unit of
// phase brings it back to where it was.
constexpr float kHazePhasePeriod = 1.0f;
// Version 1 records store a fire speed and two image links where later versions hold a whole fire
// record.
constexpr std::int32_t kFirstVersionWithEmbeddedFire = 2;
constexpr int kLinearSamplers = 4;

} // namespace

// ---- FlameHeatDistortion

FlameHeatDistortion::FlameHeatDistortion()
    : bumpLink(kCommonResHeatBumpPicture, kxi_string(kCommonResModule)),
      effectLink(kCommonResHeatHazeEffect, kxi_string(kCommonResModule))
{
    speed.Rescale(kHazeSpeedScale, 0.0f);
    speed.SetValue(kHazeSpeed, nullptr);
}

bool FlameHeatDistortion::CreateDeviceObjects(gfx::Device& device)
{
    // The corners run bottom left, top left, bottom right, top right, with v = 1 at the bottom;
    // Resize writes them in the same order.
    quad.SetVertices(device, {TexturedQuadVertex{0.0f, kStartHeight, 0.0f, 0.0f, 1.0f},
                              TexturedQuadVertex{0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                              TexturedQuadVertex{kStartWidth, kStartHeight, 0.0f, 1.0f, 1.0f},
                              TexturedQuadVertex{kStartWidth, 0.0f, 0.0f, 1.0f, 0.0f}});
    bumpTexture = FirstTextureOfLink(bumpLink);
    // Without a manager, or without a resolved effect, the effect is empty and false comes back.
    // The light's CreateDeviceObjects then turns the heat flag to 0.
    if (DS_DocResManager* manager = CurrentDocResManager())
        effect = ResolveEffectWithFallback(*manager, effectLink, kHazeBuiltinEffect,
                                           BuiltinEffectRule::ForUnrunnableBytesOnly)
                     .effect;
    else
        effect.Reset();
    return static_cast<bool>(effect);
}

void FlameHeatDistortion::Resize(float width, float height)
{
    quad.SetPositions({math::Vec3{0.0f, height, 0.0f}, math::Vec3{0.0f, 0.0f, 0.0f},
                       math::Vec3{width, height, 0.0f}, math::Vec3{width, 0.0f, 0.0f}});
    // An 800 x 600 picture gives an aspect of 0.75, which scales the second component of
    // bump_scale.
    if (width != 0.0f)
        aspect = height / width;
}

void FlameHeatDistortion::Update(double time)
{
    if (!effect)
        return;
    speed.Advance(time);
    // Wrapping by one period keeps the total small with no jump in the offset.
    speed.WrapTotal(kHazePhasePeriod);
    SetInputs();
}

void FlameHeatDistortion::SetInputs()
{
    effect->SetFloat("stenght", strength.Scaled() * kStrengthFactor);
    const float q = Phase();
    // Opposite signs move the bump lookup diagonally: phase 0.25 gives (0.25, -0.25).
    const float offset[2] = {q, -q};
    effect->SetFloatArray("Offset", offset, 2);
    const float k = bumpScale.Scaled();
    const float scale[2] = {k, k * aspect};
    effect->SetFloatArray("bump_scale", scale, 2);
}

bool FlameHeatDistortion::Draw(DS_ABRender& host, gfx::Texture* frame)
{
    // Returning false here lets DrawBorderBars draw the frame plainly instead.
    if (!CanDraw())
        return false;
    SetInputs();
    effect->SetTexture("Background", frame);
    effect->SetTexture("Bumpmap", bumpTexture.Get());
    effect->SetTechnique(kHazeTechnique);
    host.DrawWithEffect(quad, *effect);
    return true;
}

// ---- DS_FlameLight

DS_FlameLight::DS_FlameLight()
{
    // Only the fire's pattern link changes; its other values keep the fire's defaults.
    fire.patternLink.StorePathAndId(kxi_string(kCommonResModule), kCommonResFlamePatternPicture);
}

std::array<math::Vec3, 4> DS_FlameLight::FlameCorners(float width, float height, std::uint32_t offset)
{
    // For a 600-pixel picture and an offset of 10: bottom = 1.05 * 600 = 630, and top = 630 - 0.65
    // * 600 = 240. The corners run top left, top right, bottom left, bottom right, matching the
    // vertices set in CreateDeviceObjects.
    const float bottom = (1.0f + static_cast<float>(offset) * kOffsetStep) * height;
    const float top = bottom - kFlameHeight * height;
    return {math::Vec3{0.0f, top, 0.0f}, math::Vec3{width, top, 0.0f}, math::Vec3{0.0f, bottom, 0.0f},
            math::Vec3{width, bottom, 0.0f}};
}

void DS_FlameLight::PlaceFlameQuad()
{
    flameQuad.SetPositions(
        FlameCorners(static_cast<float>(GetWidth()), static_cast<float>(GetHeight()), flameOffset.value));
}

void DS_FlameLight::CreateDeviceObjects()
{
    DS_2D_Light::CreateDeviceObjects();
    gfx::Device* device = GetResourceDevice();
    if (!device)
        return;
    // PlaceFlameQuad later changes only positions, so these texture coordinates stay: v is 0 at
    // the top and 0.95 at the bottom.
    flameQuad.SetVertices(*device, {TexturedQuadVertex{0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
                                    TexturedQuadVertex{kStartWidth, 0.0f, 0.0f, 1.0f, 0.0f},
                                    TexturedQuadVertex{0.0f, kStartHeight, 0.0f, 0.0f, kFlameBottomV},
                                    TexturedQuadVertex{kStartWidth, kStartHeight, 0.0f, 1.0f, kFlameBottomV}});
    // With no haze effect the heat flag is 0, so DrawBorderBars skips the haze and
    // NeedsRenderTarget answers false.
    if (!haze.CreateDeviceObjects(*device))
        heatFlag.SetValue(0, nullptr);
    // These are the same sizing steps as OnResize, so the quads made above at 800 x 600 match the
    // light's real size.
    DS_2D_Light::OnResize();
    ApplyView(m_viewQuad);
    haze.Resize(static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
    PlaceFlameQuad();
    gfx::Ref<gfx::Texture> noMask;
    // The fire gets an empty mask holder; its draw here goes through DrawAsEffect, which sets no
    // mask.
    fire.Attach(&noMask);
}

void DS_FlameLight::OnResetDevice()
{
    if (gfx::Device* device = GetResourceDevice()) {
        using gfx::RenderState;
        using gfx::SamplerState;
        using gfx::TextureStageState;
        // After a device reset the state is set again: no culling or lighting, an identity world
        // transform, stage 0 passing its texture and stage 1 off, linear filtering, source-alpha
        // blending, clamped addressing on sampler 0, and no depth test.
        device->SetRenderState(RenderState::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
        device->SetRenderState(RenderState::Lighting, gfx::kFalse);
        device->SetTransform(gfx::TransformState::World, math::Matrix{});
        device->SetTextureStageState(1, TextureStageState::TexCoordIndex, 1);
        device->SetTextureStageState(0, TextureStageState::TexCoordIndex, 0);
        device->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::TextureArg::Texture);
        device->SetTextureStageState(0, TextureStageState::ColorArg2, gfx::TextureArg::Current);
        device->SetTextureStageState(1, TextureStageState::ColorArg1, gfx::TextureArg::Texture);
        device->SetTextureStageState(0, TextureStageState::ColorOp,
                                     static_cast<std::uint32_t>(gfx::TextureOp::SelectArg1));
        device->SetTextureStageState(1, TextureStageState::ColorOp, static_cast<std::uint32_t>(gfx::TextureOp::Disable));
        for (int sampler = 0; sampler < kLinearSamplers; ++sampler) {
            const auto slot = static_cast<std::uint32_t>(sampler);
            device->SetSamplerState(slot, SamplerState::MinFilter, static_cast<std::uint32_t>(gfx::TextureFilter::Linear));
            device->SetSamplerState(slot, SamplerState::MagFilter, static_cast<std::uint32_t>(gfx::TextureFilter::Linear));
        }
        device->SetRenderState(RenderState::AlphaBlendEnable, gfx::kTrue);
        device->SetRenderState(RenderState::SrcBlend, static_cast<std::uint32_t>(gfx::Blend::SrcAlpha));
        device->SetRenderState(RenderState::DestBlend, static_cast<std::uint32_t>(gfx::Blend::InvSrcAlpha));
        device->SetSamplerState(0, SamplerState::AddressU, static_cast<std::uint32_t>(gfx::TextureAddress::Clamp));
        device->SetSamplerState(0, SamplerState::AddressV, static_cast<std::uint32_t>(gfx::TextureAddress::Clamp));
        device->SetRenderState(RenderState::ZEnable, gfx::kFalse);
    }
    // The resource manager's device objects are reset before the view is applied again.
    if (DS_DocResManager* manager = CurrentDocResManager())
        manager->OnResetDevice();
    ApplyView(m_viewQuad);
    MakePair();
}

void DS_FlameLight::DrawBackground(bool noClear)
{
    DS_2D_Light::DrawBackground(noClear);
    // The fire is drawn after the background, so it lies over the picture.
    if (fireFlag.value != 0)
        fire.DrawAsEffect(*this, flameQuad);
}

void DS_FlameLight::DrawBorderBars(bool skip)
{
    if (heatFlag.value != 0) {
        // Only a pass of the light's own gives a finished frame; without
        // one (heat flag 2, or no pair) the frame is already on the target.
        if (gfx::Texture* frame = EndRenderTarget(false); frame && !haze.Draw(*this, frame))
            DrawFramePlainly(frame);
    }
    // Cull mode is set to none before the base bars. Blending is switched on again after them,
    // since DrawFramePlainly turns it off.
    gfx::Device* device = GetResourceDevice();
    if (device)
        device->SetRenderState(gfx::RenderState::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
    DS_2D_Light::DrawBorderBars(skip);
    if (device)
        device->SetRenderState(gfx::RenderState::AlphaBlendEnable, gfx::kTrue);
}

void DS_FlameLight::UpdateCamera(double time)
{
    // The fire, camera and haze clocks all advance on the same time.
    fire.Update(time);
    m_camera.Update(time);
    haze.Update(time);
}

bool DS_FlameLight::NeedsRenderTarget() const
{
    // Heat flag 2 answers false, so the haze gets no frame of its own.
    return heatFlag.value == 1;
}

void DS_FlameLight::OnResize()
{
    DS_2D_Light::OnResize();
    ApplyView(m_viewQuad);
    haze.Resize(static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
    PlaceFlameQuad();
}

// ---- stored form

void ReadEmbeddedFireFX(ArchiveReader ar, DS_FireFX& fire)
{
    ReadEmbeddedEffect(ar, fire);
}

bool DS_FlameLight::ReadBody(ArchiveReader ar, std::int32_t version)
{
    // The field order follows Save. In version 1, the fire's speed and two older links sit where
    // later versions hold the fire record.
    ReadParamValue(ar, fireFlag);
    ReadParamValue(ar, heatFlag);
    ReadParamValue(ar, flameOffset);
    if (version < kFirstVersionWithEmbeddedFire)
        ReadParamValue(ar, fire.speed);
    ReadImageFileLink(ar, haze.bumpLink);
    ReadFileLink(ar, haze.effectLink);
    ReadParamValue(ar, haze.speed);
    ReadChangedParamValue(ar, haze.strength);
    ReadChangedParamValue(ar, haze.bumpScale);
    if (version < kFirstVersionWithEmbeddedFire) {
        // The two links are read only to move past them.
        DS_ImageFileLink dropped;
        ReadImageFileLink(ar, dropped);
        ReadImageFileLink(ar, dropped);
    } else {
        ReadEmbeddedFireFX(ar, fire);
    }
    // The base light's level comes last, as Save writes it.
    DS_2D_Light::Load(ar, *this);
    return true;
}

void DS_FlameLight::Save(ArchiveWriter ar) const
{
    // The bump picture is registered as an image and the effect as a link, before anything is
    // written.
    if (DS_DocResManager* manager = CurrentDocResManager()) {
        manager->RegisterImage(haze.bumpLink);
        manager->RegisterLink(haze.effectLink);
    }
    WriteLevelHeader(ar, kClassName, kWrittenVersion);
    WriteParamValue(ar, fireFlag);
    WriteParamValue(ar, heatFlag);
    WriteParamValue(ar, flameOffset);
    WriteFileLink(ar, haze.bumpLink);
    WriteFileLink(ar, haze.effectLink);
    WriteParamValue(ar, haze.speed);
    WriteParamValue(ar, haze.strength);
    WriteParamValue(ar, haze.bumpScale);
    // The fire writes its own tagged level, which ReadEmbeddedFireFX reads back, and registers its
    // own links.
    fire.Save(ar);
    DS_2D_Light::Save(ar);
}

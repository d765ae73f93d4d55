/*
 * Draws sprites with a halo. DS_GlowEffectCtrl holds the stored glow colour, the brightness and
 * the two textures. CreateRenderObject wraps a clone of the controller in DS_GlowingObj, which
 * owns that clone and gets a glow target from the document resource manager. Each frame the
 * glowing object renders the glow pass into that target, blends the target over the picture drawn
 * so far using the controller's BlendColour and BlendTechnique, and then draws the core pictures
 * on top.
 */
#include "particles/systems/GlowController.h"

#include "objectmodel/StoredParams.h"
#include "platform/crt/Guid.h"
#include "platform/gfx/Device.h"
#include "render/objects/ABRender.h"
#include "render/resources/DocResManager.h"
#include "render/scene/PictureBack.h"
#include "render/quads/PictureFit.h"
#include "render/resources/RenderTargetPair.h"
#include "render/resources/ResourceLoading.h"

namespace {

// Brightness is stored as a percentage, so 100 scales to a factor of 1.0.
constexpr float kBrightnessScale = 0.01f;
constexpr std::uint32_t kDefaultBrightness = 100;
// Clearing to zero leaves the maximum blend with exactly the glow pixels drawn.
constexpr std::uint32_t kTransparentBlack = 0x00000000u;

// Maps one byte of a COLORREF (red at shift 0, green at 8, blue at 16) to 0..1. For example, 0x80
// gives 128 / 255 ≈ 0.502.
float ChannelOf(COLORREF colour, int shift)
{
    return static_cast<float>((colour >> shift) & 0xFFu) / 255.0f;
}

} // namespace

// ---- DS_GlowEffectCtrl -------------------------------------------------------------------

DS_GlowEffectCtrl::DS_GlowEffectCtrl() : glowColour(0), brightness(kBrightnessScale, 0.0f, kDefaultBrightness) {}

std::unique_ptr<KXI_RenderObj> DS_GlowEffectCtrl::CreateRenderObject()
{
    // The render object gets its own copy of the controller. A failed clone gives no render
    // object.
    std::unique_ptr<DS_GlowEffectCtrl> clone = CloneAs<DS_GlowEffectCtrl>(*this);
    if (!clone)
        return nullptr;
    return std::make_unique<DS_GlowingObj>(std::move(clone));
}

void DS_GlowEffectCtrl::FetchEffect()
{
    DS_FXParticleSystemCtrl::FetchEffect();
    glowTexture = FirstLinkedTexture(secondImage);
    coreTexture = FirstLinkedTexture(spriteImage);
}

void DS_GlowEffectCtrl::PrepareFrame() {}

std::array<float, 4> DS_GlowEffectCtrl::BlendColour() const
{
    const COLORREF colour = glowColour.value;
    // Alpha is the timeline value times the brightness factor: at timeline 0.5 and brightness 80,
    // it is 0.4.
    const float level = timing.CurrentTimeline()->GetValue() * brightness.Scaled();
    return {ChannelOf(colour, 0), ChannelOf(colour, 8), ChannelOf(colour, 16), level};
}

std::string_view DS_GlowEffectCtrl::BlendTechnique() const
{
    // Any blend mode other than 1 falls back to normal blending.
    return blendMode.value == 1 ? "Blend_Screen" : "Blend_Normal";
}

void DS_GlowEffectCtrl::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kSectionName));
    ar->WriteVersion(kWrittenVersion);
    // The COLORREF bits are written as a signed int32, and Load casts them back, so the colour
    // round-trips unchanged.
    ar->WriteLong(static_cast<std::int32_t>(glowColour.value));
    WriteParamValue(ar, brightness);
    DS_FXParticleSystemCtrl::Save(ar);
}

void DS_GlowEffectCtrl::Load(ArchiveReader ar)
{
    // The header is read and dropped; the version does not change the layout read here.
    ar.ReadSectionHeader();
    glowColour.StoreValue(static_cast<COLORREF>(ar.ReadLong()));
    ReadChangedParamValue(ar, brightness);
    DS_FXParticleSystemCtrl::Load(ar);
}

// ---- DS_GlowingObj -----------------------------------------------------------------------

DS_GlowingObj::DS_GlowingObj(std::unique_ptr<DS_GlowEffectCtrl> controller)
    : ParticleGeomArray(std::move(controller)), m_glow(static_cast<DS_GlowEffectCtrl*>(&Controller()))
{
    // A fresh GUID per object means each glowing object gets a target of its own from the shared
    // manager.
    m_key.guid = crt::CreateGuid();
    m_key.flag = 1;
    // Loads the effect and both textures into the owned clone before any frame is drawn.
    m_glow->FetchEffect();
    DS_DocResManager* manager = CurrentDocResManager();
    // Without a manager, m_target stays null. NeedsRenderTarget then returns 0 and Render draws
    // nothing.
    if (!manager)
        return;
    m_target = manager->GetSharedRenderTarget(m_key);
    // The target is resized only when it is not already 512 x 512.
    if (m_target && (m_target->Width() != kGlowTargetSize || m_target->Height() != kGlowTargetSize))
        m_target->Resize(kGlowTargetSize, kGlowTargetSize);
}

DS_GlowingObj::~DS_GlowingObj() = default;

int DS_GlowingObj::NeedsRenderTarget() const
{
    // Without an effect or a glow target nothing would pass the picture
    // drawn so far on: no switch is asked for.
    return m_glow->HeldEffect() && m_target && m_target->IsValid() ? 1 : 0;
}

void DS_GlowingObj::Animate(double time)
{
    // The controller's per-frame hook runs first, then the sprites are stepped to time and their
    // vertices refilled from the controller.
    m_glow->PrepareFrame();
    StepSprites(time);
    FillVertices(Controller());
}

void DS_GlowingObj::OnSpriteCommand(FrameTextWriter&, int) {}

void DS_GlowingObj::Render(DS_ABRender& renderer)
{
    gfx::Effect* effect = m_glow->HeldEffect();
    if (!effect || NeedsRenderTarget() == 0)
        return;
    // Without a glow target to draw into, the picture handed over comes
    // back plain instead of under a glow of an earlier frame.
    if (DrawGlowPass(renderer, *effect))
        DrawBlendPass(renderer, *effect);
    else
        DrawPictureBack(renderer);
    // The core pass runs whether or not the glow pass could draw into the target.
    DrawCorePass(renderer, *effect);
    // The effect keeps no reference to a render target: default-pool
    // textures must all be gone before a lost device can be reset.
    effect->SetTexture("Texture1", nullptr);
    effect->SetTexture("Texture2", nullptr);
}

bool DS_GlowingObj::DrawGlowPass(DS_ABRender& renderer, gfx::Effect& effect)
{
    gfx::Device* device = GetResourceDevice();
    // A missing device or a failed Begin returns false, and Render then passes the picture on
    // plainly.
    if (!device || !m_target->Begin(m_target->CurrentTexture()))
        return false;
    // The view is sized to the target so the sprite quads land in its 512 x 512 space. The view is
    // popped after End.
    renderer.PushView(static_cast<std::uint32_t>(m_target->Width()), static_cast<std::uint32_t>(m_target->Height()),
                      PicturePosition::kRenderTarget);
    device->Clear(0, nullptr, gfx::ClearFlags::Target, kTransparentBlack, 1.0f, 0);
    // Without a glow texture, the target stays cleared, and the blend pass blends a transparent
    // glow.
    if (gfx::Texture* glow = m_glow->glowTexture.Get()) {
        effect.SetTexture("Texture1", glow);
        effect.SetTechnique("Blend_Max");
        renderer.DrawColoredWithEffect(Quads(), effect);
    }
    m_target->End();
    renderer.PopView();
    return true;
}

void DS_GlowingObj::DrawBlendPass(DS_ABRender& renderer, gfx::Effect& effect)
{
    const std::array<float, 4> blendColour = m_glow->BlendColour();
    effect.SetTechnique(m_glow->BlendTechnique());
    effect.SetFloatArray("BlendColor", blendColour.data(), static_cast<std::uint32_t>(blendColour.size()));
    // Texture1 is the picture drawn so far and Texture2 is the glow target, both drawn over the
    // full background quad.
    effect.SetTexture("Texture1", renderer.GetTargetTexture());
    effect.SetTexture("Texture2", m_target->CurrentTexture());
    renderer.DrawWithEffect(renderer.GetBackgroundQuad(), effect);
}

void DS_GlowingObj::DrawCorePass(DS_ABRender& renderer, gfx::Effect& effect)
{
    // A core picture that failed to load leaves only the blended glow.
    gfx::Texture* core = m_glow->coreTexture.Get();
    if (!core)
        return;
    effect.SetTechnique("Common");
    effect.SetTexture("Texture1", core);
    renderer.DrawColoredWithEffect(Quads(), effect);
}

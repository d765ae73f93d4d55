/*
 * Serialises the textured generator section, resolves its textures and effect when a render object
 * is built, and runs the mask passes. PrepareMaskSurface must run before DrawMaskedLayer or
 * DrawJoinedLayers, because both draw into maskSurface between Begin and End inside a pushed view.
 * DrawMaskedLayer composites by itself, while after DrawJoinedLayers the caller calls Composite.
 * Composite picks a technique by blend mode and draws the background quad through the effect with
 * the mask bound. Every path that cannot composite goes through GivePictureBack.
 */
#include "particles/generators/TexParticleGenerator.h"

#include "particles/generators/ParticlesObj.h"
#include "platform/crt/Guid.h"
#include "platform/gfx/Device.h"
#include "render/objects/ABRender.h"
#include "render/resources/EffectResolution.h"
#include "render/scene/PictureBack.h"
#include "render/view/IdentityParallaxScope.h"
#include "render/quads/QuadTextured.h"
#include "render/view/RenderContext.h"
#include "render/resources/RenderTargetPairTextures.h"
#include "render/resources/ResourceLoading.h"

namespace {

constexpr std::uint32_t kMaskedClear = 0x00000000u; // transparent black
// The two clears differ only in their colour channels; alpha is 0 in both.
constexpr std::uint32_t kJoinedClear = 0x00FFFFFFu; // white, alpha 0

// Does nothing without a device.
void SetStageTexture(gfx::Texture* texture)
{
    if (gfx::Device* device = GetResourceDevice())
        device->SetTexture(0, texture);
}

} // namespace

DS_TexParticleGenerator::DS_TexParticleGenerator()
{
    // The GUID keys the shared render target that PrepareMaskSurface borrows. The defaulted copy
    // keeps it.
    identity.guid = crt::CreateGuid();
    identity.flag = 1;
}

DS_TexParticleGenerator::DS_TexParticleGenerator(const DS_TexParticleGenerator& other) = default;

void DS_TexParticleGenerator::Save(ArchiveWriter ar) const
{
    // The effect link is registered with the manager when there is one. Saving goes on without a
    // manager.
    if (DS_DocResManager* manager = CurrentDocResManager())
        manager->RegisterLink(effectLink);
    ar->WriteWideString(kxi_string(kSectionName));
    ar->WriteVersion(kWrittenVersion);
    // Field order must match ReadTexGeneratorSection.
    WriteFileLinkVector(ar, textureLinks);
    WriteFileLink(ar, effectLink);
    // Colours are written as signed 32-bit values and read back with a cast to COLORREF.
    ar->WriteLong(static_cast<std::int32_t>(colour.colour.value));
    ar->WriteDword(colour.opacity.value);
    ar->WriteLong(static_cast<std::int32_t>(colour2.colour.value));
    ar->WriteDword(colour2.opacity.value);
    ar->WriteLong(blendMode.value);
    ar->WriteLong(mirrorV.value);
    ar->WriteLong(mirrorH.value);
    ar->WriteLong(textureSets);
    DS_ParticleGenerator::Save(ar);
}

void DS_TexParticleGenerator::ReadTexGeneratorSection(ArchiveReader ar)
{
    const std::int32_t version = ar.ReadSectionHeader().version;
    ReadImageLinkVector(ar, textureLinks);
    ReadFileLink(ar, effectLink);
    colour.colour.StoreValue(static_cast<COLORREF>(ar.ReadLong()));
    colour.opacity.SetChangedValue(ar.ReadDword(), nullptr);
    colour2.colour.StoreValue(static_cast<COLORREF>(ar.ReadLong()));
    colour2.opacity.SetChangedValue(ar.ReadDword(), nullptr);
    blendMode.StoreValue(ar.ReadLong());
    // Version 1 has no mirrors, so both are reset to 0.
    if (version >= 2) {
        mirrorV.StoreValue(ar.ReadLong());
        mirrorH.StoreValue(ar.ReadLong());
    } else {
        mirrorV.StoreValue(0);
        mirrorH.StoreValue(0);
    }
    // Before version 3 the texture-sets flag is not read and keeps its current value.
    if (version >= 3)
        textureSets = ar.ReadLong();
    ReadGeneratorSection(ar);
}

void DS_TexParticleGenerator::GetPreviewImage(PreviewImage& out) const
{
    // Reset first, so a generator without texture links gives an empty preview.
    out = PreviewImage{};
    if (textureLinks.empty())
        return;
    out.link = &textureLinks.front();
    out.imageKind = textureSets;
}

void DS_TexParticleGenerator::BuildGeometry(DS_ParticlesObj& target)
{
    // The render object is kept even without a manager. In that case the textures and the effect
    // are left as they were.
    renderObject = &target;
    DS_DocResManager* manager = CurrentDocResManager();
    if (!manager)
        return;
    // The texture-sets flag picks the manager call. LoadedTexture later takes the first texture of
    // each entry.
    loadedTextures = textureSets != 0 ? manager->GetTextureSets(textureLinks) : manager->GetTextures(textureLinks);
    // The subclass's built-in effect replaces the linked one only when its bytes cannot run, as
    // the rule passed here says.
    effect = ResolveEffectWithFallback(*manager, effectLink, BuiltinEffectName(), BuiltinEffectRule::ForUnrunnableBytesOnly)
                 .effect;
}

bool DS_TexParticleGenerator::NeedsBackground() const
{
    // Composite binds the target texture for exactly these two modes.
    return blendMode.value == kBlendScreen || blendMode.value == kBlendColorDodge;
}

gfx::Texture* DS_TexParticleGenerator::LoadedTexture(std::size_t index) const
{
    // An index out of range, a null entry or an entry without textures all give null.
    if (index >= loadedTextures.size() || !loadedTextures[index] || loadedTextures[index]->textures.empty())
        return nullptr;
    return loadedTextures[index]->textures.front().Get();
}

void DS_TexParticleGenerator::PrepareMaskSurface()
{
    DS_DocResManager* manager = CurrentDocResManager();
    gfx::Device* device = GetResourceDevice();
    if (!manager || !device)
        return;
    // The mask follows the back buffer: a 1920 x 1080 buffer gives a 1920 x 1080 mask. It is
    // resized whenever the size differs or the surface is invalid.
    const gfx::SurfaceDesc back = GetBackBufferDesc(*device);
    const auto width = static_cast<std::int32_t>(back.width);
    const auto height = static_cast<std::int32_t>(back.height);
    // Surfaces are keyed by identity, so generators with the same GUID share one mask.
    maskSurface = manager->GetSharedRenderTarget(identity, width, height);
    if (!maskSurface)
        return;
    if (!maskSurface->IsValid() || maskSurface->Width() != width || maskSurface->Height() != height)
        maskSurface->Resize(width, height);
}

void DS_TexParticleGenerator::DrawLayerStraight(DS_ABRender& renderer, DS_ParticlesObj& target, std::size_t layer,
                                                gfx::Texture* texture)
{
    SetStageTexture(texture);
    // A null effect draws the layer with fixed-function blending.
    target.DrawLayer(renderer, layer, nullptr);
}

void DS_TexParticleGenerator::ClearMask(std::uint32_t colour)
{
    if (gfx::Device* device = GetResourceDevice())
        device->Clear(0, nullptr, gfx::ClearFlags::Target, colour, 1.0f, 0);
}

void DS_TexParticleGenerator::DrawMaskedLayer(DS_ABRender& renderer, DS_ParticlesObj& target, gfx::Texture* texture)
{
    // Without a texture nothing is drawn, but the picture is still given back.
    if (!texture) {
        GivePictureBack(renderer);
        return;
    }
    // No effect or no valid mask: the layer goes straight onto the current target and nothing is
    // composited.
    if (!effect || !HasUsableMask()) {
        GivePictureBack(renderer);
        DrawLayerStraight(renderer, target, 0, texture);
        return;
    }
    effect->SetTechnique("BlendMask");
    // If Begin fails, no view was pushed, so the fallback skips End and PopView.
    if (!maskSurface->Begin(maskSurface->CurrentTexture())) {
        GivePictureBack(renderer);
        DrawLayerStraight(renderer, target, 0, texture);
        return;
    }
    // The view is pushed only after Begin succeeds and popped after End, so the mask draw uses the
    // mask's size.
    renderer.PushView(static_cast<std::uint32_t>(maskSurface->Width()), static_cast<std::uint32_t>(maskSurface->Height()),
                      kMaskViewMode);
    ClearMask(kMaskedClear);
    effect->SetTexture("Texture1", texture);
    target.DrawLayer(renderer, 0, effect.Get());
    maskSurface->End();
    renderer.PopView();
    Composite(renderer);
}

void DS_TexParticleGenerator::DrawJoinedLayers(std::size_t last, DS_ABRender& renderer, DS_ParticlesObj& target)
{
    if (!effect) {
        GivePictureBack(renderer);
        // The loop condition clamps last to the layer count, and entries without a texture are
        // skipped.
        for (std::size_t layer = 0; layer <= last && layer < target.LayerCount(); ++layer)
            if (gfx::Texture* texture = LoadedTexture(layer))
                DrawLayerStraight(renderer, target, layer, texture);
        return;
    }
    // With an effect but no usable mask, no layer is drawn.
    if (!HasUsableMask()) {
        GivePictureBack(renderer);
        return;
    }
    effect->SetTechnique("JoinMask");
    if (!maskSurface->Begin(maskSurface->CurrentTexture())) {
        GivePictureBack(renderer);
        return;
    }
    renderer.PushView(static_cast<std::uint32_t>(maskSurface->Width()), static_cast<std::uint32_t>(maskSurface->Height()),
                      kMaskViewMode);
    ClearMask(kJoinedClear);
    // For example, last 2 on a two-layer object draws layers 0 and 1.
    for (std::size_t layer = 0; layer <= last && layer < target.LayerCount(); ++layer) {
        gfx::Texture* texture = LoadedTexture(layer);
        if (!texture)
            continue;
        effect->SetTexture("Texture1", texture);
        target.DrawLayer(renderer, layer, effect.Get());
    }
    maskSurface->End();
    // No composite here; the caller runs Composite after this pass.
    renderer.PopView();
}

void DS_TexParticleGenerator::GivePictureBack(DS_ABRender& renderer) const
{
    // The blend modes that read the picture drawn so far were handed it:
    // with no composite to draw it back through, it comes back plain.
    if (NeedsBackground())
        DrawPictureBack(renderer);
}

void DS_TexParticleGenerator::Composite(DS_ABRender& renderer)
{
    if (!effect || !HasUsableMask())
        return;
    gfx::Texture* mask = maskSurface->CurrentTexture();
    switch (blendMode.value) {
    // Common and sum bind only the mask. Screen and colour dodge bind the renderer's target as
    // Texture1 and the mask as Texture2.
    case kBlendCommon:
        effect->SetTechnique("CommonTex");
        effect->SetTexture("Texture1", mask);
        break;
    case kBlendScreen:
        effect->SetTechnique("Blend_ScreenTex");
        effect->SetTexture("Texture1", renderer.GetTargetTexture());
        effect->SetTexture("Texture2", mask);
        break;
    case kBlendColorDodge:
        effect->SetTechnique("Blend_ColorDodgeTex");
        effect->SetTexture("Texture1", renderer.GetTargetTexture());
        effect->SetTexture("Texture2", mask);
        break;
    case kBlendSum:
        effect->SetTechnique("Blend_SumTex");
        effect->SetTexture("Texture1", mask);
        break;
    default:
        // Another mode keeps the technique and textures the effect had.
        break;
    }
    // Parallax is identity only for the background-quad draw, because the scope ends with the
    // function.
    IdentityParallaxScope identityParallax;
    renderer.DrawWithEffect(renderer.GetBackgroundQuad(), *effect);
}

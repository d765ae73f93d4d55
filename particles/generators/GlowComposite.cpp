/*
 * DrawGlowComposite draws the core layers into one mask and the glow layers into a second, using
 * the generator's render-target pair, and then draws the background quad with the "Main"
 * technique. That technique reads the picture drawn so far, the glow mask and the core mask. Any
 * missing resource or failed technique falls back to DrawPictureBack. DrawTwoLayerGlow feeds
 * texture 0 to layers 0 and 1.
 */
#include "particles/generators/GlowComposite.h"

#include <cstdint>

#include "particles/generators/ParticlesObj.h"
#include "particles/generators/TexParticleGenerator.h"
#include "platform/gfx/Device.h"
#include "render/objects/ABRender.h"
#include "render/view/IdentityParallaxScope.h"
#include "render/scene/PictureBack.h"
#include "render/resources/ResourceLoading.h"

namespace {

constexpr std::uint32_t kMaskClear = 0x00000000u; // transparent black: nothing lit yet

void DrawMaskLayers(gfx::Effect& effect, DS_ABRender& renderer, DS_ParticlesObj& target,
                    std::initializer_list<GlowLayerDraw> draws)
{
    for (const GlowLayerDraw& draw : draws) {
        // Layers without a loaded texture are not drawn.
        if (!draw.texture)
            continue;
        effect.SetTexture("Texture1", draw.texture);
        target.DrawLayer(renderer, draw.layer, &effect);
    }
}

} // namespace

void DrawGlowComposite(DS_TexParticleGenerator& generator, DS_ABRender& renderer, DS_ParticlesObj& target,
                       std::initializer_list<GlowLayerDraw> cores, std::initializer_list<GlowLayerDraw> glows)
{
    gfx::Effect* effect = generator.effect.Get();
    RenderTargetPair* mask = generator.maskSurface;
    gfx::Texture* picture = renderer.GetTargetTexture();
    // The checks short-circuit, so Begin runs only when everything before it succeeded, and End
    // below is reached only after a successful Begin.
    if (!effect || !picture || !mask || !mask->IsValid() || FAILED(effect->SetTechnique("BlendMask_Max")) ||
        !mask->Begin(mask->CurrentTexture())) {
        DrawPictureBack(renderer);
        return;
    }
    // The view is sized to the mask, so the layers are drawn at mask resolution.
    renderer.PushView(static_cast<std::uint32_t>(mask->Width()), static_cast<std::uint32_t>(mask->Height()),
                      DS_TexParticleGenerator::kMaskViewMode);
    DS_TexParticleGenerator::ClearMask(kMaskClear);
    DrawMaskLayers(*effect, renderer, target, cores);
    // The texture returned by Swap is kept as the core mask, and the glow layers then go into the
    // pair's other texture.
    gfx::Texture* coreMask = mask->Swap();
    DS_TexParticleGenerator::ClearMask(kMaskClear);
    DrawMaskLayers(*effect, renderer, target, glows);
    mask->End();
    renderer.PopView();
    if (FAILED(effect->SetTechnique("Main"))) {
        // If "Main" fails after the masks are drawn, only the picture is drawn.
        DrawPictureBack(renderer);
        return;
    }
    effect->SetTexture("Texture1", picture);
    effect->SetTexture("Texture2", mask->CurrentTexture());
    effect->SetTexture("Texture3", coreMask);
    // The identity parallax holds until the end of this function, covering the full-screen draw.
    IdentityParallaxScope identityParallax;
    renderer.DrawWithEffect(renderer.GetBackgroundQuad(), *effect);
}

void DrawTwoLayerGlow(DS_TexParticleGenerator& generator, DS_ABRender& renderer, DS_ParticlesObj& target)
{
    gfx::Texture* texture = generator.LoadedTexture(0);
    // Without texture 0, neither layer can be drawn, so only the picture is shown.
    if (!texture) {
        DrawPictureBack(renderer);
        return;
    }
    DrawGlowComposite(generator, renderer, target, {{0, texture}}, {{1, texture}});
}

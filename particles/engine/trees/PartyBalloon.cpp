/*
 * Sets up one batch for the tree effect's balloon technique: the picture and two light maps bound
 * as three textures, plus a three-entry weight array. The leaf's spawning, update and quad
 * building are used unchanged. Its stored record puts the two opacities ahead of the whole leaf
 * section.
 */
#include "particles/engine/trees/PartyBalloon.h"

#include "particles/engine/trees/TreeRendering.h"
#include "platform/gfx/Effect.h"

KXI_PartyBalloon::KXI_PartyBalloon(DS_SafePtr<KXI_PtclSys_Geometry> nodeGeometry)
    : KXI_PSTree_Leaf(std::move(nodeGeometry))
{
}

int KXI_PartyBalloon::CountScreenPasses() const
{
    // The glow mode is ignored, and Render never calls RenderGlow, so the tree never switches the
    // render target for a balloon.
    return 0;
}

gfx::Texture* KXI_PartyBalloon::LightMap(std::size_t which) const
{
    // Index 0 is the picture. A balloon with only a picture gets null for both light maps.
    if (which >= animatedTextures.size())
        return nullptr;
    return animatedTextures[which].CurrentTexture();
}

std::array<float, 3> KXI_PartyBalloon::LightMapsOpacity() const
{
    return {1.0f, LightMap(1) ? firstLightMapOpacity.Scaled() : 0.0f,
            LightMap(2) ? secondLightMapOpacity.Scaled() : 0.0f};
}

void KXI_PartyBalloon::Render(KXI_PtclSys_Mesh& mesh, int& batchIndex, gfx::Effect* effect, DS_ABRender& renderer,
                              int&)
{
    // The batch index moves on before any early return, so later nodes still find their own
    // batches.
    TreeBatch* batch = mesh.Batch(batchIndex++);
    const SpriteFrameInfo* picture = FirstTexture();
    if (!batch || !effect || !picture)
        return;
    gfx::Texture* const pictureTexture = picture->CurrentTexture();
    gfx::Texture* const highlight = LightMap(1);
    gfx::Texture* const shade = LightMap(2);
    effect->SetTexture("Texture0", pictureTexture);
    // A missing light map is replaced by the picture, so the effect never samples a null texture;
    // LightMapsOpacity gives that slot weight 0, so it adds nothing.
    effect->SetTexture("Texture1", highlight ? highlight : pictureTexture);
    effect->SetTexture("Texture2", shade ? shade : pictureTexture);
    const std::array<float, 3> opacities = LightMapsOpacity();
    effect->SetFloatArray("LightMapsOpacity", opacities.data(), static_cast<std::uint32_t>(opacities.size()));
    DrawTreeBatch(renderer, *batch, effect, kTechnique);
}

// ---- stored form ------------------------------------------------------------------

void KXI_PartyBalloon::ReadBody(ArchiveReader ar, std::int32_t)
{
    // The read order mirrors Save after its name and version: two dwords, then the leaf section
    // with its own header. The version argument is ignored.
    firstLightMapOpacity.SetChangedValue(ar.ReadDword(), nullptr);
    secondLightMapOpacity.SetChangedValue(ar.ReadDword(), nullptr);
    ReadLeafSection(ar);
}

void KXI_PartyBalloon::Save(ArchiveWriter ar) const
{
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteLong(kWrittenVersion);
    ar->WriteDword(firstLightMapOpacity.value);
    ar->WriteDword(secondLightMapOpacity.value);
    WriteLeafSection(ar);
}

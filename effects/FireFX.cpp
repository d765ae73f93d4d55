/*
 * Draws an animated fire either over its own region grid or over a quad a host light hands it.
 * Attach loads the pattern and noise textures and builds the grid, which RebuildQuadMesh fills
 * from the region's corners. Both draw paths go through SetFireTransforms for the matrices,
 * textures and scroll offsets. Apply adds the colours, the mask, the background, brightness and
 * density, then draws technique "Main" over the grid. ReadBody and Save keep the level's fields in
 * one order and end with the base level.
 */
#include "effects/FireFX.h"

#include "objectmodel/ParamRecords.h"
#include "platform/math/MathFunctions.h"
#include "objectmodel/StoredParams.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "render/objects/ABRender.h"
#include "render/resources/DocResManager.h"
#include "render/quads/QuadTextured.h"
#include "render/view/RenderContext.h"
#include "render/resources/ResourceLoading.h"
#include "render/resources/ScreenInfo.h"

namespace {

// Version 1 holds nothing of this level. Version 2 and later hold its fields, and only version 2
// also holds the region and the extra int.
constexpr std::int32_t kFirstVersionWithOwnFields = 2;
constexpr std::int32_t kVersionWithBaseFields = 2;
// The default speed value and its scale: a factor of 1.0.
constexpr float kSpeedScale = 0.02f;
constexpr std::uint32_t kDefaultSpeed = 50;

} // namespace

gfx::Ref<gfx::Texture> FirstTextureOfLink(const DS_FileLink3& link)
{
    DS_DocResManager* manager = CurrentDocResManager();
    if (!manager)
        return {};
    const TextureSetEntry& entry = manager->GetTexture(link);
    return entry.textures.empty() ? gfx::Ref<gfx::Texture>() : entry.textures.front();
}

std::array<float, 3> ColourRefToFloats(COLORREF colour)
{
    // The low byte is red: the default colour 2, 0x000000FF, gives (1, 0, 0), and colour 1,
    // 0x0000FFFF, gives (1, 1, 0).
    return {static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
            static_cast<float>((colour >> 16) & 0xFF) / 255.0f};
}

DS_FireFX::DS_FireFX()
{
    SetCommonResEffect(kCommonResFireEffect);
    SetSpeed(kSpeedScale, kDefaultSpeed);
}

std::unique_ptr<DS_FX_Constructor> DS_FireFX::Clone() const
{
    return std::make_unique<DS_FireFX>(*this);
}

float DS_FireFX::PatternRepeat() const
{
    const float width = patternWidth.Scaled();
    // A width of 0.5 gives a repeat of 2, so u runs from 0 to 2 and the pattern shows twice across
    // the region. A width of 0 is caught to avoid dividing by zero.
    return width == 0.0f ? 1.0f : 1.0f / width;
}

void DS_FireFX::Attach(gfx::Ref<gfx::Texture>* holder)
{
    DS_FX_Constructor::Attach(holder);
    patternTexture = FirstTextureOfLink(patternLink);
    noiseTexture = FirstTextureOfLink(noiseLink);
    // Without a device no grid buffer is built, and the RebuildQuadMesh call below returns at
    // once.
    if (gfx::Device* device = GetResourceDevice())
        grid.BuildGrid(*device, kGridCells, kGridCells);
    RebuildQuadMesh();
}

void DS_FireFX::RebuildQuadMesh()
{
    if (!grid.vertices.Buffer())
        return;
    const float k = PatternRepeat();
    const float uv[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {k, 0.0f}, {k, 1.0f}};
    TexturedQuadVertex corners[4];
    for (int i = 0; i < 4; ++i) {
        const math::Vec3& corner = region.corners[i].value;
        corners[i] = {corner.x, corner.y, corner.z, uv[i][0], uv[i][1]};
    }
    FillGridFromCorners(grid, corners[0], corners[1], corners[2], corners[3]);
}

void DS_FireFX::SetFireTransforms(const math::Matrix& objectMatrix)
{
    if (!effect)
        return;
    // Without a render context the two matrices keep whatever the effect last held, while the
    // textures and offsets are still set.
    if (const RenderContext* context = g_RenderContextTls) {
        const math::Matrix world = context->WorldMatrix(objectMatrix);
        math::Matrix worldView, worldViewProj, viewProj;
        math::MatrixMultiply(&worldView, world, context->view);
        math::MatrixMultiply(&worldViewProj, worldView, context->projection);
        math::MatrixMultiply(&viewProj, context->inverseView, context->projection);
        effect->SetMatrix("WorldViewProj", worldViewProj);
        effect->SetMatrix("ViewProj", viewProj);
    }
    effect->SetTexture("Noise", noiseTexture.Get());
    effect->SetTexture("Pattern", patternTexture.Get());
    const float p = Phase();
    const char* const names[3] = {"c11", "c12", "c13"};
    for (int i = 0; i < 3; ++i) {
        // Only v scrolls: at phase 2 the offsets are (0, 2.6), (0, 4.2) and (0, 4.6).
        const float offset[2] = {0.0f, kScrollRates[i] * p};
        effect->SetFloatArray(names[i], offset, 2);
    }
}

template <class Draw>
void DS_FireFX::WithoutClipPlanes(Draw&& draw)
{
    gfx::Device* device = GetResourceDevice();
    // The clip-plane state is read before it is cleared and written back after the draw. Without a
    // device the draw runs with the state untouched.
    std::uint32_t saved = 0;
    if (device) {
        device->GetRenderState(gfx::RenderState::ClipPlaneEnable, &saved);
        device->SetRenderState(gfx::RenderState::ClipPlaneEnable, 0);
    }
    draw();
    if (device)
        device->SetRenderState(gfx::RenderState::ClipPlaneEnable, saved);
}

void DS_FireFX::Apply(DS_ABRender& host)
{
    // With a non-zero mode the light cleared the target and handed the
    // picture over; the fire covers only its region, so the picture goes
    // back first, whatever the fire then lacks.
    if (mode.value != 0 && effect)
        RestoreComposite(host);
    if (!CanApply(host))
        return;
    WithoutClipPlanes([&] {
        SetFireTransforms(grid.header.world);
        const auto k1 = ColourRefToFloats(colour2.value);
        const auto c1 = ColourRefToFloats(colour1.value);
        // K1 is colour 2 and K2 the step from it to colour 1: with the defaults, K1 = (1, 0, 0)
        // and K2 = (0, 1, 0).
        const float k2[3] = {c1[0] - k1[0], c1[1] - k1[1], c1[2] - k1[2]};
        effect->SetFloatArray("ColorK1", k1.data(), 3);
        effect->SetFloatArray("ColorK2", k2, 3);
        // Positions are picture pixels: the mask is looked up at position /
        // picture size. Before a picture is known, the target stands in for it.
        const ScreenInfo& screen = GetScreenInfo();
        const bool pictureKnown = screen.pictureWidth > 0 && screen.pictureHeight > 0;
        const float pictureWidth = static_cast<float>(pictureKnown ? screen.pictureWidth : host.GetWidth());
        const float pictureHeight = static_cast<float>(pictureKnown ? screen.pictureHeight : host.GetHeight());
        // When neither the picture's nor the target's size is known, the factor stays as the
        // effect last held it. A 1920 x 1080 picture gives (1/1920, 1/1080).
        if (pictureWidth > 0.0f && pictureHeight > 0.0f) {
            const float scaleFactor[2] = {1.0f / pictureWidth, 1.0f / pictureHeight};
            effect->SetFloatArray("bg_scale_factor", scaleFactor, 2);
        }
        effect->SetTexture("Mask", GetTextureHolder()->Get());
        effect->SetTexture("Background", host.GetTargetTexture());
        const float level = TimelineLevel();
        // Brightness follows the square of the level: at level 0.5, a quarter of the scaled
        // brightness is set.
        effect->SetFloat("Brightness", level * level * brightness.Scaled());
        // At level 0 Density is -1 whatever the setting. At level 1 it is the scaled density.
        effect->SetFloat("Density", level * (density.Scaled() + 1.0f) - 1.0f);
        effect->SetTechnique("Main");
        host.DrawIndexedWithEffect(grid, *effect);
    });
}

void DS_FireFX::DrawAsEffect(DS_ABRender& host, TexturedQuad& quad)
{
    if (!effect)
        return;
    WithoutClipPlanes([&] {
        // Only the transforms and textures are set here, so colours, brightness and density stay
        // as the effect last held them.
        SetFireTransforms(quad.node.world);
        effect->SetTechnique("AsEffect");
        host.DrawWithEffect(quad, *effect);
    });
}

void DS_FireFX::ReadBody(ArchiveReader ar, std::int32_t version)
{
    if (version >= kFirstVersionWithOwnFields) {
        if (version == kVersionWithBaseFields)
            ReadMediaQuad(ar, region);
        ReadParamValue(ar, colour1);
        ReadParamValue(ar, colour2);
        ReadParamValue(ar, spareInt);
        ReadImageFileLink(ar, patternLink);
        ReadImageFileLink(ar, noiseLink);
        if (version == kVersionWithBaseFields)
            ReadParamValue(ar, extraInt);
        ReadChangedParamValue(ar, density);
        ReadChangedParamValue(ar, brightness);
        ReadChangedParamValue(ar, patternWidth);
    }
    // The base level comes last, matching Save, which ends with SaveFxLevel.
    DS_FX_Constructor::Load(ar, *this);
}

void DS_FireFX::Save(ArchiveWriter ar) const
{
    if (DS_DocResManager* manager = CurrentDocResManager()) {
        manager->RegisterImage(patternLink);
        manager->RegisterImage(noiseLink);
    }
    // This is always written as version 3, so neither the region nor the extra int is written at
    // this level.
    WriteLevelHeader(ar, kSectionName, kWrittenVersion);
    WriteParamValue(ar, colour1);
    WriteParamValue(ar, colour2);
    WriteParamValue(ar, spareInt);
    WriteFileLink(ar, patternLink);
    WriteFileLink(ar, noiseLink);
    WriteParamValue(ar, density);
    WriteParamValue(ar, brightness);
    WriteParamValue(ar, patternWidth);
    SaveFxLevel(ar);
}

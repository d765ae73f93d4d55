/*
 * Draws falling glyph columns over, or in place of, the slide's picture. A glyph grid built from
 * the settings and the picture size yields one quad per cell through a cursor. These quads are
 * written into a batch buffer at each new frame time and drawn alpha-blended, with stage 0
 * modulating the glyph strip by each quad's colour. Tint mode 0 draws the picture under the
 * glyphs. Mode 1 clears the target and takes each glyph's alpha from the picture's luminance,
 * sampled into a small square table.
 */
#include "effects/MatrixCodeLight.h"

#include <algorithm>
#include <cmath>

#include "objectmodel/StoredParams.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "render/objects/ABObjConstructor.h"
#include "render/resources/DocResManager.h"
#include "render/view/RenderContext.h"
#include "render/resources/RenderTargetPairTextures.h"
#include "render/resources/ResourceLoading.h"
#include "render/resources/ScreenInfo.h"
#include "render/resources/SharedResource.h"

namespace {

constexpr std::int32_t kFirstVersionWithGlyphImage = 2;
// Slices of the glyph strip beyond height / width.
constexpr std::int32_t kExtraGlyphSlices = 2;
// Fading glyphs draw at half the light's opacity.
constexpr float kFadingOpacity = 0.5f;
constexpr std::int32_t kFading = 0;
constexpr std::int32_t kBright = 2;
constexpr std::int32_t kTintFromPicture = 1;
constexpr std::int32_t kTintPictureUnder = 0;
// Luminance weights of red, green and blue.
constexpr float kRedWeight = 0.299f;
constexpr float kGreenWeight = 0.587f;
constexpr float kBlueWeight = 0.114f;

// There is one quad per cell, plus one extra row and column for cells the edges cut: cell 8 over
// 1920 x 1080 gives (135 + 1) x (240 + 1) = 32776. A cell of 0 counts as 1 and negative sizes
// count as 0. The product is taken in 64 bits and capped one above the buffer limit, so it still
// reads as too many and fits an int32.
std::int32_t QuadsFor(std::uint32_t cell, std::int32_t width, std::int32_t height)
{
    const auto c = static_cast<std::int64_t>(std::max<std::uint32_t>(cell, 1));
    const std::int64_t count = (std::max(height, 0) / c + 1) * (std::max(width, 0) / c + 1);
    return static_cast<std::int32_t>(std::min<std::int64_t>(count, QuadBatchArray::kMaxQuads + 1));
}

void SetStageModulate(gfx::Device& device, gfx::TextureStageState state)
{
    device.SetTextureStageState(0, state, static_cast<std::uint32_t>(gfx::TextureOp::Modulate));
}

} // namespace

DS_MatrixCodeLight::DS_MatrixCodeLight() : glyphImage(kCommonResMatrixGlyphPicture, kxi_string(kCommonResModule))
{
}

DS_MatrixCodeLight::~DS_MatrixCodeLight() = default;

bool DS_MatrixCodeLight::AddBoundingRect(BoundingRectList& rects) const
{
    return AddPictureBoundingRect(rects);
}

// ---- sizes

std::uint32_t DS_MatrixCodeLight::FittingCellSize(std::uint32_t size, std::int32_t width, std::int32_t height)
{
    // The cell grows one pixel at a time until its quads fit the buffer; a requested size of 0
    // starts at 1.
    std::uint32_t cell = std::max<std::uint32_t>(size, 1);
    while (QuadsFor(cell, width, height) > QuadBatchArray::kMaxQuads)
        ++cell;
    return cell;
}

std::int32_t DS_MatrixCodeLight::GridQuadCount() const
{
    const ScreenInfo& screen = GetScreenInfo();
    return QuadsFor(settings.cellSize, screen.pictureWidth, screen.pictureHeight);
}

void DS_MatrixCodeLight::ResizeQuads()
{
    // Without a resource device the buffer keeps its old size.
    if (gfx::Device* device = GetResourceDevice())
        quads.Resize(*device, GridQuadCount());
}

void DS_MatrixCodeLight::RebuildGrid()
{
    const ScreenInfo& screen = GetScreenInfo();
    // Each rebuild starts a new cursor from the current settings. Clearing m_stepped makes the
    // next FillBatches refill the quads even when the time is unchanged.
    cursor = std::make_unique<GlyphCursor>(GlyphGrid::Create(settings, screen.pictureWidth, screen.pictureHeight));
    m_stepped = false;
}

void DS_MatrixCodeLight::SetCellSize(std::uint32_t size)
{
    const ScreenInfo& screen = GetScreenInfo();
    // The size is fitted before the grid is rebuilt and the buffer resized, so all three agree on
    // the quad count.
    settings.cellSize = FittingCellSize(size, screen.pictureWidth, screen.pictureHeight);
    RebuildGrid();
    ResizeQuads();
}

// ---- device lifetime

void DS_MatrixCodeLight::CreateDeviceObjects()
{
    DS_2D_Light::CreateDeviceObjects();
    ApplyView(m_viewQuad);
    TextureRef strip;
    // Without a resource manager the strip stays empty, and no glyphs are drawn.
    if (DS_DocResManager* manager = CurrentDocResManager())
        strip = manager->GetTexture(glyphImage).GetFirst();
    // A strip of width 0 (none) draws no glyphs.
    m_glyphTexture = strip.width > 0 ? strip.texture : gfx::Ref<gfx::Texture>();
    // The glyph count comes from the strip's slices: a 32 x 512 strip gives 512 / 32 + 2 = 18. A
    // strip of width 0 divides by 1.
    settings.glyphCount = static_cast<std::int32_t>(strip.height / std::max<std::uint32_t>(strip.width, 1)) +
                          kExtraGlyphSlices;
    quads.SetTexture(m_glyphTexture.Get());
    RebuildGrid();
    SetCellSize(cellSize.value);
    settings.speed = std::clamp(speed.value, kMinSpeed, kMaxSpeed);
    RebuildGrid();
    settings.highlightCount = highlightCount.value;
    RebuildGrid();
    settings.flicker = flicker.value;
    RebuildGrid();
    settings.directionMode = directionMode.value;
    RebuildGrid();
    ResizeQuads();
    quads.SetTexture(m_glyphTexture.Get());
    // The table samples the picture, so it is built only once the device objects exist.
    BuildLuminanceTable();
}

void DS_MatrixCodeLight::OnResetDevice()
{
    DS_2D_Light::OnResetDevice();
    if (gfx::Device* device = GetResourceDevice()) {
        // After the base reset, stage 0 again multiplies the texture's colour and alpha by the
        // vertex colour that the glyph quads carry.
        SetStageModulate(*device, gfx::TextureStageState::ColorOp);
        SetStageModulate(*device, gfx::TextureStageState::AlphaOp);
    }
}

HRESULT DS_MatrixCodeLight::DrawTexturedQuad(TexturedQuad& texturedQuad)
{
    const HRESULT result = DS_2D_Light::DrawTexturedQuad(texturedQuad);
    // Whatever the base draw left in stage 0's alpha, the glyphs again get coverage times quad
    // alpha.
    if (gfx::Device* device = GetResourceDevice())
        SetStageModulate(*device, gfx::TextureStageState::AlphaOp);
    return result;
}

void DS_MatrixCodeLight::SetPictureMode(int mode)
{
    DS_2D_Light::SetPictureMode(mode);
    // The grid and buffer are rebuilt from the screen's picture size once the base has set the
    // mode.
    RebuildGrid();
    ResizeQuads();
}

void DS_MatrixCodeLight::OnResize()
{
    DS_2D_Light::OnResize();
    // A resize rebuilds the luminance table from the picture, as well as the grid and the buffer.
    BuildLuminanceTable();
    RebuildGrid();
    ResizeQuads();
}

void DS_MatrixCodeLight::BuildLuminanceTable()
{
    // Mode 0 needs no table, so QuadColour falls back to plain opacity. Modes other than 0 and 1
    // keep whatever table they had.
    if (tintMode.value == kTintPictureUnder) {
        luminance.reset();
        return;
    }
    if (tintMode.value != kTintFromPicture)
        return;
    // The table starts at 0, so when the copy or the lock fails, every tinted glyph gets alpha 0.
    auto table = std::make_unique<std::vector<float>>(static_cast<std::size_t>(kLuminanceSide * kLuminanceSide), 0.0f);
    gfx::Device* device = GetResourceDevice();
    gfx::Ref<gfx::Texture> copy;
    if (device)
        copy = CopyTextureResized(*device, PictureTexture(), kLuminanceSide, kLuminanceSide, gfx::Format::A8R8G8B8);
    gfx::LockedRect locked;
    if (copy && copy->LockRect(0, &locked, nullptr, 0) >= 0 && locked.bits) {
        const auto* bytes = static_cast<const std::uint8_t*>(locked.bits);
        for (std::int32_t y = 0; y < kLuminanceSide; ++y) {
            const std::uint8_t* row = bytes + static_cast<std::ptrdiff_t>(y) * locked.pitch;
            for (std::int32_t x = 0; x < kLuminanceSide; ++x) {
                // Pure red 255 gives 0.299 and white gives 1.0.
                const std::uint8_t* texel = row + x * 4; // blue, green, red, unused
                (*table)[static_cast<std::size_t>(y * kLuminanceSide + x)] =
                    static_cast<float>(texel[2]) / 255.0f * kRedWeight +
                    static_cast<float>(texel[1]) / 255.0f * kGreenWeight +
                    static_cast<float>(texel[0]) / 255.0f * kBlueWeight;
            }
        }
        copy->UnlockRect(0);
    }
    luminance = std::move(table);
}

// ---- the frame

void DS_MatrixCodeLight::UpdateCamera(double newTime)
{
    // The time is only stored here; DrawBackground passes it to FillBatches.
    time = newTime;
}

std::uint32_t DS_MatrixCodeLight::QuadColour(const GlyphQuad& quad) const
{
    const float opacity = Opacity();
    // Fading quads take half the opacity: at opacity 0.8 their alpha is 0.4, stored as
    // trunc(102.0) = 102.
    float a = quad.brightnessMode == kFading ? opacity * kFadingOpacity : opacity;
    if (tintMode.value == kTintFromPicture && quad.brightnessMode != kBright && luminance && cursor) {
        const GlyphGrid& grid = cursor->Grid();
        // The quad's row and column map proportionally into the table: row 30 of 60 rows on a side
        // of 64 gives row 32. Clamping keeps out-of-range cells at the edge.
        const auto row = static_cast<std::int32_t>(static_cast<float>(quad.row) / static_cast<float>(grid.rows) *
                                                   static_cast<float>(kLuminanceSide));
        const auto column = static_cast<std::int32_t>(static_cast<float>(quad.column) /
                                                      static_cast<float>(grid.columns) *
                                                      static_cast<float>(kLuminanceSide));
        const std::size_t index = static_cast<std::size_t>(std::clamp(row, 0, kLuminanceSide - 1) * kLuminanceSide +
                                                           std::clamp(column, 0, kLuminanceSide - 1));
        a = (*luminance)[index] * opacity;
    }
    const COLORREF colour = quad.brightnessMode == kBright ? highlightColour.value : glyphColour.value;
    const std::uint32_t alpha = static_cast<std::uint32_t>(std::clamp(std::trunc(a * 255.0f), 0.0f, 255.0f));
    // COLORREF holds red in its low byte; the swap moves red to bits 16 to 23 and blue to the low
    // byte, under the alpha.
    const std::uint32_t argb = (alpha << 24) | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
    // The quad's mask can clear any channel, alpha included.
    return argb & quad.colourMask;
}

void DS_MatrixCodeLight::WriteQuad(QuadBatchVertex* v, const GlyphQuad& quad)
{
    // A lock that gave no vertices writes nothing.
    if (!v)
        return;
    const float left = quad.x - quad.halfWidth, right = quad.x + quad.halfWidth;
    const float top = quad.y - quad.halfHeight, bottom = quad.y + quad.halfHeight;
    const std::uint32_t colour = QuadColour(quad);
    // The corners are centred on x and y, each with the matching corner of the quad's texture
    // rectangle.
    v[0] = {left, bottom, 0.0f, colour, quad.uLeft, quad.vBottom};
    v[1] = {left, top, 0.0f, colour, quad.uLeft, quad.vTop};
    v[2] = {right, bottom, 0.0f, colour, quad.uRight, quad.vBottom};
    v[3] = {right, top, 0.0f, colour, quad.uRight, quad.vTop};
}

void DS_MatrixCodeLight::FillBatches(double t)
{
    // The camera follows every call, but the glyph refill runs only once per distinct time, so
    // several draws in one frame step the drops once.
    m_camera.Update(t);
    if (!cursor || (m_stepped && t == m_stepTime))
        return;
    m_stepped = true;
    m_stepTime = t;
    cursor->Rewind();
    GlyphQuad quad;
    quad.halfWidth = quad.halfHeight = static_cast<float>(settings.cellSize) * 0.5f;
    const std::int32_t count = quads.QuadCount();
    GlyphGrid& grid = cursor->Grid();
    // The drops step with a flag that says whether the last pass showed at least as many quads as
    // the buffer holds.
    grid.StepDrops(cursor->PreviousVisibleCount() >= count);
    grid.SpawnDrops();
    const QuadBatchArray::LockGuard lock = quads.LockAll();
    // Each of the buffer's quads takes the cursor's next quad.
    for (std::int32_t e = 0; e < count; ++e) {
        cursor->Next(quad);
        WriteQuad(lock.QuadVerticesAt(e), quad);
    }
}

void DS_MatrixCodeLight::DrawBackground(bool noClear)
{
    if (m_glyphTexture)
        FillBatches(time);
    // Mode 0 draws the picture under the glyphs. Mode 1 clears to transparent black, because the
    // glyph alphas carry the picture. Other modes draw neither.
    if (tintMode.value == kTintPictureUnder) {
        DS_2D_Light::DrawBackground(noClear);
    } else if (tintMode.value == kTintFromPicture) {
        if (gfx::Device* device = GetResourceDevice()) {
            // Inside a render-target pass no depth-stencil surface is set,
            // and a clear that names one would be refused whole.
            gfx::Surface* depth = nullptr;
            device->GetDepthStencilSurface(&depth);
            std::uint32_t flags = gfx::ClearFlags::Target;
            if (depth) {
                flags |= gfx::ClearFlags::ZBuffer | gfx::ClearFlags::Stencil;
                // The surface comes back with a counted reference, which is released once its
                // presence is known.
                depth->Release();
            }
            device->Clear(0, nullptr, flags, 0x00000000u, 1.0f, 0);
        }
    }
    // Without a glyph texture there is neither refill nor draw, so only the background shows.
    if (m_glyphTexture)
        DrawGlyphs();
}

void DS_MatrixCodeLight::DrawGlyphs()
{
    gfx::Device* device = GetResourceDevice();
    RenderContext* context = g_RenderContextTls;
    if (!device || !context)
        return;
    SetStageModulate(*device, gfx::TextureStageState::ColorOp);
    // The glyph's coverage times the quad's alpha, whatever a draw before
    // left in the stage.
    SetStageModulate(*device, gfx::TextureStageState::AlphaOp);
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, gfx::kTrue);
    device->SetTransform(gfx::TransformState::View, context->view);
    device->SetTransform(gfx::TransformState::Projection, context->projection);
    // The parallax is reset to identity, so the glyphs take only the background node's world
    // transform.
    context->parallax = math::Matrix{};
    context->SetWorldTransform(*device, m_background.node.world);
    quads.DrawAll(*device);
    // Blending is turned off again, so later draws are unblended.
    device->SetRenderState(gfx::RenderState::AlphaBlendEnable, gfx::kFalse);
}

// ---- stored form

bool DS_MatrixCodeLight::ReadBody(ArchiveReader ar, std::int32_t version)
{
    ReadParamValue(ar, cellSize);
    ReadParamValue(ar, speed);
    ReadParamValue(ar, highlightCount);
    ReadParamValue(ar, flicker);
    ReadParamValue(ar, tintMode);
    ReadParamValue(ar, directionMode);
    ReadParamValue(ar, glyphColour);
    ReadParamValue(ar, highlightColour);
    ReadChangedParamValue(ar, transparency);
    // Older records keep the constructor's glyph picture from the common resources.
    if (version >= kFirstVersionWithGlyphImage)
        ReadImageFileLink(ar, glyphImage);
    // The 2D light level follows, and the result is true whatever was read.
    DS_2D_Light::Load(ar, *this);
    return true;
}

void DS_MatrixCodeLight::Save(ArchiveWriter ar) const
{
    // The glyph picture is registered with the document before its link is written.
    if (DS_DocResManager* manager = CurrentDocResManager())
        manager->RegisterImage(glyphImage);
    ar->WriteWideString(kxi_string(kClassName));
    ar->WriteVersion(kWrittenVersion);
    WriteParamValue(ar, cellSize);
    WriteParamValue(ar, speed);
    WriteParamValue(ar, highlightCount);
    WriteParamValue(ar, flicker);
    WriteParamValue(ar, tintMode);
    WriteParamValue(ar, directionMode);
    WriteParamValue(ar, glyphColour);
    WriteParamValue(ar, highlightColour);
    WriteParamValue(ar, transparency);
    WriteFileLink(ar, glyphImage);
    DS_2D_Light::Save(ar);
}

/*
 * Fills the vertex buffers of textured quads. TexturedQuad writes either the world form or the
 * screen form of four strip-ordered corners, and PictureQuad adds a picture's texture and pixel
 * size on top of the world form. Each builder first makes a new buffer with CreateBuffer, then
 * writes through a VertexLock; a lock that cannot be used leaves the new buffer unwritten but
 * still counts as success. Later edits such as SetPositions and SetSize only rewrite an existing
 * buffer and check its vertex format, so Build, SetVertices or SetTexture must come first.
 */
#include "render/quads/QuadTextured.h"

#include <algorithm>
#include <array>

#include "platform/gfx/Device.h"
#include "render/resources/DocResManager.h"
#include "render/resources/FileLink.h"
#include "render/resources/RenderTargetPairTextures.h"

namespace {

// A picture size as an unsigned number of pixels: truncated, negative and
// NaN sizes 0, huge ones held at the largest value.
std::uint32_t PixelCount(float size)
{
    // The negated test sends NaN to 0 along with zero and negatives, since every comparison with
    // NaN is false.
    if (!(size > 0.0f))
        return 0;
    // 4294967040 is the largest float below 2^32, because floats that large step by 256. At or
    // above it the cast would overflow, so 5e9, for example, yields 0xFFFFFF00.
    if (size >= 4294967040.0f)
        return 0xFFFFFF00u;
    // Truncates toward zero, so 640.9 gives 640.
    return static_cast<std::uint32_t>(size);
}

} // namespace

// ---- TexturedQuad --------------------------------------------------------------

bool TexturedQuad::Build(gfx::Device& device)
{
    if (!CreateBuffer(device, TexturedQuadVertex::kFvf, sizeof(TexturedQuadVertex)))
        return false;
    VertexLock<TexturedQuadVertex> lock(*this);
    // Only a failed CreateBuffer reports false. An unusable lock returns true even though the new
    // buffer holds nothing written.
    if (!lock.Usable())
        return true;
    const QuadVertices defaults;
    for (std::size_t i = 0; i < defaults.vertices.size(); ++i)
        lock[i] = {0.0f, 0.0f, 0.0f, defaults.vertices[i].u, defaults.vertices[i].v};
    return true;
}

bool TexturedQuad::SetVertices(gfx::Device& device, const std::array<TexturedQuadVertex, 4>& vertices)
{
    if (!CreateBuffer(device, TexturedQuadVertex::kFvf, sizeof(TexturedQuadVertex)))
        return false;
    VertexLock<TexturedQuadVertex> lock(*this);
    if (!lock.Usable())
        return true;
    for (std::size_t i = 0; i < vertices.size(); ++i)
        lock[i] = vertices[i];
    return true;
}

void TexturedQuad::SetPositions(const std::array<math::Vec3, 4>& positions)
{
    // The buffer's current format picks the vertex layout. A buffer of neither format is left
    // untouched.
    if (Fvf() == TexturedQuadVertex::kFvf) {
        VertexLock<TexturedQuadVertex> lock(*this);
        if (!lock.Usable())
            return;
        for (std::size_t i = 0; i < positions.size(); ++i) {
            lock[i].x = positions[i].x;
            lock[i].y = positions[i].y;
            lock[i].z = positions[i].z;
        }
    } else if (Fvf() == TexturedScreenVertex::kFvf) {
        VertexLock<TexturedScreenVertex> lock(*this);
        if (!lock.Usable())
            return;
        for (std::size_t i = 0; i < positions.size(); ++i) {
            lock[i].x = positions[i].x;
            lock[i].y = positions[i].y;
            lock[i].z = 0.0f;
            // Depth stays 0 and the point's z becomes rhw, matching how SetTexture places a
            // corner.
            lock[i].rhw = positions[i].z;
        }
    }
}

bool TexturedQuad::SetTexture(gfx::Device& device, gfx::Texture* texture, const QuadVertices& quad)
{
    // The texture is held even if creating the buffer fails below.
    HoldTexture(texture);
    if (!CreateBuffer(device, TexturedScreenVertex::kFvf, sizeof(TexturedScreenVertex)))
        return false;
    VertexLock<TexturedScreenVertex> lock(*this);
    if (!lock.Usable())
        return true;
    for (std::size_t i = 0; i < quad.vertices.size(); ++i) {
        const QuadVertex& corner = quad.vertices[i];
        // The corner's z becomes rhw, depth stays 0, and the colour is opaque white.
        lock[i] = {corner.x, corner.y, 0.0f, corner.z, 0xFFFFFFFFu, corner.u, corner.v};
    }
    return true;
}

bool TexturedQuad::SetTextureFull(gfx::Device& device, gfx::Texture* texture, float width, float height)
{
    return SetTexture(device, texture, QuadVertices::FromRect(0.0f, 0.0f, width, height));
}

bool TexturedQuad::LoadProgramTexture(gfx::Device& device, const QuadVertices& quad)
{
    ReleaseTexture();
    return SetTexture(device, nullptr, quad);
}

void TexturedQuad::Bind(gfx::Device& device) const
{
    // Stage 0 gets the texture, possibly null, before BindStream sets the format and stream of the
    // current form.
    device.SetTexture(0, m_texture.Get());
    BindStream(device);
}

// ---- PictureQuad ---------------------------------------------------------------

void PictureQuad::LoadImage(const DS_ImageFileLink& link)
{
    DS_DocResManager* manager = CurrentDocResManager();
    // Without a current manager the picture is an empty TextureRef, so SetPicture sizes the quad 0
    // x 0.
    m_picture = manager ? manager->GetTexture(link).GetFirst() : TextureRef{};
    SetPicture(m_picture);
}

void PictureQuad::SetPicture(const TextureRef& picture)
{
    HoldTexture(picture.texture.Get());
    // SetSize stores the truncated sizes back into m_picture as well as moving the corners.
    SetSize(static_cast<float>(picture.width), static_cast<float>(picture.height));
}

void PictureQuad::SetSize(float width, float height)
{
    m_picture.width = PixelCount(width);
    m_picture.height = PixelCount(height);
    VertexLock<TexturedQuadVertex> lock(*this);
    // The size is already recorded even when there is no world-form buffer to rewrite.
    if (!lock.Usable() || Fvf() != TexturedQuadVertex::kFvf)
        return;
    // Strip order: for 800 x 600 the corners become (0, 600), (0, 0), (800, 600), (800, 0).
    const std::array<std::array<float, 2>, 4> corners = {{{0.0f, height}, {0.0f, 0.0f}, {width, height}, {width, 0.0f}}};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        lock[i].x = corners[i][0];
        lock[i].y = corners[i][1];
        lock[i].z = 0.0f;
    }
}

void PictureQuad::CreateRenderTexture(gfx::Device& device, const TextureRef& source, int n)
{
    if (!source.texture) {
        m_picture.texture.Reset();
        return;
    }
    // n = 3 gives 1024, while n = 9 is held to 5 and gives 4096.
    const std::uint32_t side = RenderTextureSide(n);
    m_picture.texture = CopyTextureResized(device, source.texture.Get(), side, side, gfx::Format::Unknown);
}

std::uint32_t RenderTextureSide(int n)
{
    // A negative n is held to 0 and gives 128, the smallest side.
    return 128u << std::clamp(n, 0, kMaxRenderTextureShift);
}

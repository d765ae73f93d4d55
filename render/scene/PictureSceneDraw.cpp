// The picture scene's draw operations: the background, the quads of the
// slide show, and everything render objects draw through DS_ABRender.
//
// Every draw takes the view and projection of the thread's render context
// and the world from the item's transform node through the context (so the
// camera, the pan/zoom and the current object's parallax apply). Without a
// device or a render context nothing is drawn. Counts are held to what the
// buffers hold, so a damaged count never reaches the device.

#include <algorithm>
#include <cstdint>

#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/picture/Mesh.h"
#include "render/scene/PictureScene.h"
#include "render/quads/QuadBatchBuffer.h"
#include "render/view/RenderContext.h"
#include "render/resources/ResourceLoading.h"
#include "render/quads/ScreenQuad.h"

namespace {

using gfx::RenderState;
using gfx::StateValue;
using gfx::TextureStageState;

// A textured vertex is three position floats and two texture floats, 20 bytes; a coloured vertex
// adds a 4-byte colour, 24 bytes.
constexpr std::uint32_t kTexturedStride = 20;  // XYZ | TEX1
constexpr std::uint32_t kTexturedFvf = 0x102;
constexpr std::uint32_t kColouredStride = 24;  // XYZ | DIFFUSE | TEX1
constexpr std::uint32_t kColouredFvf = 0x142;
// Each quad uses 6 indices forming 2 triangles, so quad n starts at index 6n: quad 3 starts at
// index 18.
constexpr std::uint32_t kIndicesPerQuad = 6;
constexpr std::uint32_t kTrianglesPerQuad = 2;

// The device and the thread's render context together; every draw needs both, and the pair
// converts to false when either is null.
struct DrawContext {
    gfx::Device* device = nullptr;
    RenderContext* context = nullptr;

    explicit operator bool() const { return device && context; }
};

DrawContext CurrentDrawContext()
{
    return {GetResourceDevice(), g_RenderContextTls};
}

// View and projection come from the render context; each draw sets the world separately from its
// item.
void SetViewProjection(const DrawContext& draw)
{
    draw.device->SetTransform(gfx::TransformState::View, draw.context->view);
    draw.device->SetTransform(gfx::TransformState::Projection, draw.context->projection);
}

void SetBlend(gfx::Device& device, gfx::Blend source, gfx::Blend destination)
{
    device.SetRenderState(RenderState::SrcBlend, StateValue(source));
    device.SetRenderState(RenderState::DestBlend, StateValue(destination));
}

void SetAlphaBlend(gfx::Device& device, bool on)
{
    device.SetRenderState(RenderState::AlphaBlendEnable, on ? gfx::kTrue : gfx::kFalse);
}

void SetCull(gfx::Device& device, gfx::Cull cull)
{
    device.SetRenderState(RenderState::CullMode, StateValue(cull));
}

gfx::Cull Opposite(gfx::Cull cull)
{
    // Callers pass only the two values NodeCull returns, and each maps to the other.
    return cull == gfx::Cull::CounterClockwise ? gfx::Cull::Clockwise : gfx::Cull::CounterClockwise;
}

gfx::Cull NodeCull(const TransformNode& node)
{
    return node.cullCounterClockwise ? gfx::Cull::CounterClockwise : gfx::Cull::Clockwise;
}

// Stage 0: texture x vertex colour, in colour and alpha.
void ModulateTextureByDiffuse(gfx::Device& device)
{
    device.SetTextureStageState(0, TextureStageState::ColorOp, StateValue(gfx::TextureOp::Modulate));
    device.SetTextureStageState(0, TextureStageState::AlphaOp, StateValue(gfx::TextureOp::Modulate));
    device.SetTextureStageState(0, TextureStageState::ColorArg1, gfx::TextureArg::Texture);
    device.SetTextureStageState(0, TextureStageState::ColorArg2, gfx::TextureArg::Diffuse);
}

// Runs `draw` once inside every pass of the effect's current technique.
template <class Draw>
void ForEachPass(gfx::Effect& effect, Draw&& draw)
{
    // When Begin fails nothing is drawn and End is not called; a pass whose BeginPass fails is
    // skipped without EndPass, and the remaining passes still run.
    std::uint32_t passes = 0;
    if (effect.Begin(&passes, 0) != gfx::kOk)
        return;
    for (std::uint32_t pass = 0; pass < passes; ++pass) {
        if (effect.BeginPass(pass) != gfx::kOk)
            continue;
        draw();
        effect.EndPass();
    }
    effect.End();
}

std::uint32_t RenderStateOf(const gfx::Device& device, RenderState state)
{
    // Starts at 0, so a query that writes nothing reads as 0.
    std::uint32_t value = 0;
    device.GetRenderState(state, &value);
    return value;
}

std::uint32_t StageStateOf(const gfx::Device& device, std::uint32_t stage, TextureStageState state)
{
    std::uint32_t value = 0;
    device.GetTextureStageState(stage, state, &value);
    return value;
}

// Whether a pre-transformed quad whose stage 0 takes the diffuse colour
// would leave every pixel as it is: a transparent black colour reaches the
// blender as zero (stage 0 selects or modulates it, no later stage, no fog)
// and the blender keeps the target (its factor stays 1 and the operation
// keeps it), writing no depth or stencil. The slide show draws such a quad
// over the whole target in every frame of a slide's hold.
bool LeavesTargetUnchanged(const gfx::Device& device, const ScreenQuad& quad)
{
    // Any state outside the listed combinations returns false and the quad is drawn, so the draw
    // is skipped only when every checked state keeps the target.
    if (!quad.IsTransparentBlack())
        return false;
    // DrawColorQuad sets argument 1 to the diffuse colour before this test, so SelectArg1 as well
    // as Modulate yields zero from a transparent black vertex.
    const auto zeroStage = [&](TextureStageState op) {
        const std::uint32_t value = StageStateOf(device, 0, op);
        return value == StateValue(gfx::TextureOp::SelectArg1) || value == StateValue(gfx::TextureOp::Modulate);
    };
    const std::uint32_t destination = RenderStateOf(device, RenderState::DestBlend);
    const std::uint32_t operation = RenderStateOf(device, RenderState::BlendOp);
    // With a zero source, the factors One, InvSrcAlpha and InvSrcColor are all 1, and Add,
    // RevSubtract and Max each return the destination; separate alpha blending must be off so the
    // same rule covers alpha.
    const bool keepsTarget =
        RenderStateOf(device, RenderState::AlphaBlendEnable) != gfx::kFalse &&
        RenderStateOf(device, RenderState::SeparateAlphaBlendEnable) == gfx::kFalse &&
        (destination == StateValue(gfx::Blend::One) || destination == StateValue(gfx::Blend::InvSrcAlpha) ||
         destination == StateValue(gfx::Blend::InvSrcColor)) &&
        (operation == StateValue(gfx::BlendOp::Add) || operation == StateValue(gfx::BlendOp::RevSubtract) ||
         operation == StateValue(gfx::BlendOp::Max));
    // Either the depth test or depth writes being off is enough, since with either off no depth is
    // written.
    const bool writesNothingElse = (RenderStateOf(device, RenderState::ZEnable) == gfx::kFalse ||
                                    RenderStateOf(device, RenderState::ZWriteEnable) == gfx::kFalse) &&
                                   RenderStateOf(device, RenderState::StencilEnable) == gfx::kFalse &&
                                   RenderStateOf(device, RenderState::FogEnable) == gfx::kFalse;
    return keepsTarget && writesNothingElse && zeroStage(TextureStageState::ColorOp) &&
           zeroStage(TextureStageState::AlphaOp) &&
           StageStateOf(device, 1, TextureStageState::ColorOp) == StateValue(gfx::TextureOp::Disable);
}

// An indexed batch's buffers bound as stream 0 and indices, with the
// vertex count the stream holds at `stride` and the triangles the indices
// hold (the batch's own count, held to its index buffer).
struct BoundBatch {
    std::uint32_t vertexCount = 0;
    std::uint32_t primitiveCount = 0;
    gfx::PrimitiveType type = gfx::PrimitiveType::TriangleList;

    // An empty result from a missing buffer or a zero count converts to false, and callers then
    // draw nothing.
    explicit operator bool() const { return vertexCount > 0 && primitiveCount > 0; }
};

BoundBatch BindBatch(gfx::Device& device, gfx::VertexBuffer* vertices, const IndexBatch& indices,
                     gfx::PrimitiveType type, std::uint32_t fvf, std::uint32_t stride)
{
    gfx::IndexBuffer* indexBuffer = indices.Buffer();
    // A batch missing either buffer, or with a count of zero or less, binds nothing.
    if (!vertices || !indexBuffer || indices.PrimitiveCount() <= 0)
        return {};
    device.SetIndices(indexBuffer);
    device.SetFVF(fvf);
    device.SetStreamSource(0, vertices, 0, stride);
    // The triangle count is held to what the index buffer holds: 100 triangles asked of a
    // 150-index buffer draws 50. The vertex count is the buffer's bytes over the stride, so 480
    // bytes at stride 24 gives 20.
    const std::uint32_t heldTriangles = indexBuffer->IndexCount() / 3;
    return {vertices->Size() / stride,
            std::min(static_cast<std::uint32_t>(indices.PrimitiveCount()), heldTriangles), type};
}

void DrawBound(gfx::Device& device, const BoundBatch& batch, std::uint32_t startIndex, std::uint32_t primitives)
{
    // Base vertex and minimum index are 0, so indices address the stream from its first vertex.
    device.DrawIndexedPrimitive(batch.type, 0, 0, batch.vertexCount, startIndex, primitives);
}

void DrawWholeBatch(gfx::Device& device, const BoundBatch& batch)
{
    DrawBound(device, batch, 0, batch.primitiveCount);
}

BoundBatch BindQuadBatch(gfx::Device& device, const QuadBatchBuffer& batch, std::uint32_t fvf, std::uint32_t stride)
{
    return BindBatch(device, batch.vertices.Buffer(), batch.indices, batch.vertices.PrimitiveType(), fvf, stride);
}

// A mesh without texture is not drawn (Direct3D leaves such a draw
// undefined; our fixed-function path would sample white).
BoundBatch BindMesh(gfx::Device& device, const TexturedBatch& mesh)
{
    if (!mesh.texture)
        return {};
    // The texture is bound before the buffers, so a mesh that then fails to bind still leaves its
    // texture on stage 0.
    device.SetTexture(0, mesh.texture.Get());
    return BindBatch(device, mesh.vertices.Buffer(), mesh.indices, gfx::PrimitiveType::TriangleList,
                     gfx::kMeshVertexFvf, kMeshVertexStride);
}

} // namespace

// ---- the picture ------------------------------------------------------------------

void DS_2D_Light::DrawPictureQuad(gfx::Device& device, RenderContext& context, gfx::Texture* texture)
{
    // A picture that could not be loaded has size 0 x 0 and is skipped here.
    if (!m_background.HasBuffer() || GetWidth() == 0 || GetHeight() == 0)
        return;
    device.SetTransform(gfx::TransformState::View, context.view);
    device.SetTransform(gfx::TransformState::Projection, context.projection);
    // The picture itself lies on the picture plane: no parallax.
    context.parallax = math::Matrix{};
    // Comes after the parallax reset because the context applies its parallax when it sets the
    // world.
    context.SetWorldTransform(device, m_background.node.world);
    device.SetTexture(0, texture);
    device.SetFVF(kTexturedFvf);
    device.SetStreamSource(0, m_background.Buffer(), 0, kTexturedStride);
    m_background.DrawStrip(device);
}

void DS_2D_Light::DrawBackground(bool noClear)
{
    const DrawContext draw = CurrentDrawContext();
    if (!draw)
        return;
    // Cleared to transparent black, colour only; depth and stencil keep their contents.
    if (!noClear)
        draw.device->Clear(0, nullptr, gfx::ClearFlags::Target, 0x00000000u, 1.0f, 0);
    DrawPictureQuad(*draw.device, *draw.context, PictureTexture());
}

void DS_2D_Light::DrawBorderBars(bool skip)
{
    const DrawContext draw = CurrentDrawContext();
    if (skip || !draw)
        return;
    draw.context->DrawBorderBars(*draw.device);
}

// ---- quads of the slide show ----------------------------------------------------

HRESULT DS_2D_Light::DrawColorQuad(ScreenQuad* screenQuad)
{
    gfx::Device* device = GetResourceDevice();
    if (!screenQuad || !device)
        return 0;
    // Stage 0 takes colour and alpha from the vertex diffuse for this draw only; both arguments go
    // back to the texture afterwards, even when the draw is skipped.
    SetAlphaBlend(*device, true);
    device->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::TextureArg::Diffuse);
    device->SetTextureStageState(0, TextureStageState::AlphaArg1, gfx::TextureArg::Diffuse);
    HRESULT result = gfx::kOk;
    // A skipped quad reports kOk, as if it had been drawn.
    if (!LeavesTargetUnchanged(*device, *screenQuad)) {
        screenQuad->BindStream(*device);
        result = screenQuad->DrawStrip(*device);
    }
    device->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::TextureArg::Texture);
    device->SetTextureStageState(0, TextureStageState::AlphaArg1, gfx::TextureArg::Texture);
    return result;
}

HRESULT DS_2D_Light::DrawTexturedQuad(TexturedQuad& texturedQuad)
{
    gfx::Device* device = GetResourceDevice();
    if (!device)
        return 0;
    // Source-over blending with the depth test off; ZEnable stays off afterwards, while stage 0's
    // alpha is modulated only for this draw and then set back to SelectArg1.
    SetAlphaBlend(*device, true);
    SetBlend(*device, gfx::Blend::SrcAlpha, gfx::Blend::InvSrcAlpha);
    device->SetRenderState(RenderState::ZEnable, gfx::kFalse);
    device->SetTextureStageState(0, TextureStageState::AlphaOp, StateValue(gfx::TextureOp::Modulate));
    texturedQuad.Bind(*device);
    const HRESULT result = texturedQuad.DrawStrip(*device);
    device->SetTextureStageState(0, TextureStageState::AlphaOp, StateValue(gfx::TextureOp::SelectArg1));
    return result;
}

// ---- effects --------------------------------------------------------------------------

void DS_2D_Light::DrawWithEffect(TexturedQuad& quad, gfx::Effect& effect)
{
    const DrawContext draw = CurrentDrawContext();
    // A quad without a vertex buffer is skipped; the stream is bound once before the passes, and
    // every pass draws the whole quad.
    if (!draw || !quad.HasBuffer())
        return;
    SetViewProjection(draw);
    draw.context->SetWorldTransform(*draw.device, quad.node.world);
    draw.device->SetFVF(kTexturedFvf);
    draw.device->SetStreamSource(0, quad.Buffer(), 0, kTexturedStride);
    ForEachPass(effect, [&] {
        draw.device->DrawPrimitive(quad.PrimitiveType(), 0, static_cast<std::uint32_t>(quad.PrimitiveCount()));
    });
}

void DS_2D_Light::DrawIndexedWithEffect(QuadBatchBuffer& item, gfx::Effect& effect)
{
    const DrawContext draw = CurrentDrawContext();
    if (!draw)
        return;
    SetViewProjection(draw);
    draw.context->SetWorldTransform(*draw.device, item.header.world);
    // The batch's own primitive type is used; a batch that binds nothing is skipped after view,
    // projection and world have been set.
    const BoundBatch bound = BindQuadBatch(*draw.device, item, kTexturedFvf, kTexturedStride);
    if (!bound)
        return;
    ForEachPass(effect, [&] { DrawWholeBatch(*draw.device, bound); });
}

void DS_2D_Light::DrawColoredWithEffect(QuadBatchBuffer& item, gfx::Effect& effect)
{
    const DrawContext draw = CurrentDrawContext();
    if (!draw)
        return;
    SetViewProjection(draw);
    draw.context->SetWorldTransform(*draw.device, item.header.world);
    // The same path as DrawIndexedWithEffect, with the 24-byte coloured layout.
    const BoundBatch bound = BindQuadBatch(*draw.device, item, kColouredFvf, kColouredStride);
    if (!bound)
        return;
    ForEachPass(effect, [&] { DrawWholeBatch(*draw.device, bound); });
}

void DS_2D_Light::DrawIndexedOptionalEffect(QuadBatchBuffer& batch, gfx::Effect* effect, std::uint32_t firstQuad,
                                            std::uint32_t quadCount)
{
    const DrawContext draw = CurrentDrawContext();
    // A negative capacity counts as 0, which skips the draw. The range is held to the capacity:
    // capacity 10, firstQuad 8 and quadCount 5 draws 2 quads, starting at index 48 with 4
    // triangles.
    const auto capacity = static_cast<std::uint32_t>(std::max(batch.QuadCapacity(), 0));
    if (!draw || firstQuad >= capacity || quadCount == 0)
        return;
    const std::uint32_t quads = std::min(quadCount, capacity - firstQuad);
    SetViewProjection(draw);
    draw.context->SetWorldTransform(*draw.device, batch.header.world);
    // Without an effect, fixed-function source-over blending of texture times vertex colour is
    // used; these states stay set even if the bind below fails.
    if (!effect) {
        SetAlphaBlend(*draw.device, true);
        SetBlend(*draw.device, gfx::Blend::SrcAlpha, gfx::Blend::InvSrcAlpha);
        ModulateTextureByDiffuse(*draw.device);
    }
    const BoundBatch bound = BindQuadBatch(*draw.device, batch, kColouredFvf, kColouredStride);
    if (!bound)
        return;
    const std::uint32_t startIndex = kIndicesPerQuad * firstQuad;
    const std::uint32_t primitives = kTrianglesPerQuad * quads;
    if (!effect) {
        DrawBound(*draw.device, bound, startIndex, primitives);
        return;
    }
    ForEachPass(*effect, [&] { DrawBound(*draw.device, bound, startIndex, primitives); });
}

// ---- meshes and sprites ---------------------------------------------------------

void DS_2D_Light::DrawSpriteList(MeshItem& list)
{
    const DrawContext draw = CurrentDrawContext();
    if (!draw)
        return;
    SetViewProjection(draw);
    // A transparent list is blended and drawn twice per node, first with the node's own cull mode
    // and then with its opposite, so both faces appear; an opaque list is drawn once per node with
    // blending left as it was.
    const bool transparent = list.IsTransparent();
    if (transparent)
        SetAlphaBlend(*draw.device, true);
    const BoundBatch bound = BindMesh(*draw.device, list);
    if (bound) {
        auto drawNodes = [&](bool opposite) {
            for (const TransformNode* node : list.nodes) {
                // Null nodes are skipped.
                if (!node)
                    continue;
                draw.context->SetWorldTransform(*draw.device, node->world);
                SetCull(*draw.device, opposite ? Opposite(NodeCull(*node)) : NodeCull(*node));
                DrawWholeBatch(*draw.device, bound);
            }
        };
        drawNodes(false);
        // A transparent mesh shows its far side through its near one.
        if (transparent)
            drawNodes(true);
    }
    // Culling and blending are switched off in every case, even when the mesh had no texture and
    // nothing was drawn.
    SetCull(*draw.device, gfx::Cull::None);
    SetAlphaBlend(*draw.device, false);
}

void DS_2D_Light::DrawMeshList(TexturedBatch& list)
{
    const DrawContext draw = CurrentDrawContext();
    if (!draw)
        return;
    SetViewProjection(draw);
    SetAlphaBlend(*draw.device, true);
    // Stage 0 selects its first argument for colour and alpha, with no vertex-colour modulation.
    draw.device->SetTextureStageState(0, TextureStageState::AlphaOp, StateValue(gfx::TextureOp::SelectArg1));
    draw.device->SetTextureStageState(0, TextureStageState::ColorOp, StateValue(gfx::TextureOp::SelectArg1));
    const BoundBatch bound = BindMesh(*draw.device, list);
    if (bound) {
        for (const TransformNode* node : list.header.Children()) {
            if (!node)
                continue;
            draw.context->SetWorldTransform(*draw.device, node->world);
            // Each child is drawn twice, first culling counter-clockwise and then clockwise faces,
            // so each pass draws one side; the node's own cull flag is not consulted here.
            SetCull(*draw.device, gfx::Cull::CounterClockwise);
            DrawWholeBatch(*draw.device, bound);
            SetCull(*draw.device, gfx::Cull::Clockwise);
            DrawWholeBatch(*draw.device, bound);
        }
    }
    SetCull(*draw.device, gfx::Cull::None);
    SetAlphaBlend(*draw.device, false);
}

void DS_2D_Light::DrawTexturedBatch(DS_SpriteArrayObj& batch)
{
    // Describes the array first, then draws that description through DrawSpriteArray.
    DrawSpriteArray(DescribeSpriteArray(batch));
}

void DS_2D_Light::DrawSpriteArray(const SpriteArrayDraw& array)
{
    const DrawContext draw = CurrentDrawContext();
    if (!draw || !array.quads)
        return;
    const QuadBatchBuffer& quads = *array.quads;
    const auto capacity = static_cast<std::uint32_t>(std::max(quads.QuadCapacity(), 0));
    // The requested count is held to the buffer's quads, with a negative capacity counting as 0.
    const std::uint32_t quadCount = std::min(array.quadCount, capacity);
    SetViewProjection(draw);
    draw.context->SetWorldTransform(*draw.device, quads.header.world);
    SetCull(*draw.device, gfx::Cull::None);
    SetAlphaBlend(*draw.device, true);
    ModulateTextureByDiffuse(*draw.device);
    // Additive (destination factor 1) only for a non-zero blend mode without an overlay; otherwise
    // source over. Example: no overlay with mode 2 gives one additive draw; an overlay with mode 1
    // gives a source-over frame pass, then an additive overlay pass.
    const bool additive = !array.overlayTexture && array.blendMode != 0;
    draw.device->SetRenderState(RenderState::DestBlend,
                                StateValue(additive ? gfx::Blend::One : gfx::Blend::InvSrcAlpha));
    draw.device->SetTexture(0, array.frameTexture);
    const BoundBatch bound = BindQuadBatch(*draw.device, quads, kColouredFvf, kColouredStride);
    // Zero quads after clamping draws nothing.
    if (bound && quadCount > 0) {
        const std::uint32_t primitives = kTrianglesPerQuad * quadCount;
        DrawBound(*draw.device, bound, 0, primitives);
        if (array.overlayTexture) {
            // The overlay pass draws the same quads again, taking colour from the overlay texture
            // alone while alpha is still modulated by the vertex colour.
            draw.device->SetTextureStageState(0, TextureStageState::ColorOp, StateValue(gfx::TextureOp::SelectArg1));
            draw.device->SetTexture(0, array.overlayTexture);
            if (array.blendMode == 1)
                draw.device->SetRenderState(RenderState::DestBlend, StateValue(gfx::Blend::One));
            DrawBound(*draw.device, bound, 0, primitives);
        }
    }
    SetAlphaBlend(*draw.device, false);
    // Blending goes off and the destination factor returns to InvSrcAlpha, whatever the passes
    // changed.
    draw.device->SetRenderState(RenderState::DestBlend, StateValue(gfx::Blend::InvSrcAlpha));
}

void DS_2D_Light::DrawMirrored(MirroredGrid& item, int arg)
{
    const DrawContext draw = CurrentDrawContext();
    if (!draw)
        return;
    SetViewProjection(draw);
    // Prepare runs before any texture or buffer is bound for this item.
    item.Prepare(arg);
    // Mirror addressing on both axes of sampler 0, alpha blending on, culling and the depth test
    // off.
    draw.device->SetSamplerState(0, gfx::SamplerState::AddressU, StateValue(gfx::TextureAddress::Mirror));
    draw.device->SetSamplerState(0, gfx::SamplerState::AddressV, StateValue(gfx::TextureAddress::Mirror));
    SetAlphaBlend(*draw.device, true);
    SetCull(*draw.device, gfx::Cull::None);
    draw.device->SetRenderState(RenderState::ZEnable, gfx::kFalse);
    draw.device->SetTexture(0, item.texture.Get());
    const BoundBatch bound = BindQuadBatch(*draw.device, item, kTexturedFvf, kTexturedStride);
    if (bound)
        DrawWholeBatch(*draw.device, bound);
    SetAlphaBlend(*draw.device, false);
    // The texture-coordinate transform on stage 0 is turned off after the draw, so later draws
    // take their coordinates as given.
    draw.device->SetTextureStageState(0, TextureStageState::TextureTransformFlags, gfx::TextureTransform::Disable);
}

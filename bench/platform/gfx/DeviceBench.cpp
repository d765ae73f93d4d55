// The device's hot paths: one full batch of textured quads into a
// full-HD target, and the per-draw choice of the generated program.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/HeadlessContext.h"
#include "platform/math/MathFunctions.h"

namespace gfx {
namespace {

// Field order and sizes must match the vertex format 0x142: six 4-byte fields make 24 bytes, which
// is also the stride given to SetStreamSource.
struct QuadVertex { // FVF 0x142: XYZ | DIFFUSE | TEX1
    float x, y, z;
    std::uint32_t color;
    float u, v;
};

// With 4 vertices per quad the highest index is 4 * 16382 + 3 = 65531, which fits in a 16-bit
// index.
constexpr std::uint32_t kQuads = 16383; // one batch: 65532 vertices, 16-bit indices
constexpr std::uint32_t kWidth = 1920, kHeight = 1080;

// Returns null, after marking the benchmark skipped, when the device cannot be made.
std::unique_ptr<Device> MakeDevice(std::uint32_t width, std::uint32_t height, benchmark::State& state)
{
    std::string error;
    std::unique_ptr<Device> device = CreateHeadlessDevice(width, height, &error);
    if (!device)
        state.SkipWithError(error.c_str());
    return device;
}

template <typename T>
Ref<T> Adopt(T* object)
{
    return Ref<T>::Adopt(object);
}

// Quads of 24 x 24 pixels scattered over the target, alpha-blended with a
// 64 x 64 texture: the particle batches' draw.
void BM_DrawFullQuadBatch(benchmark::State& state)
{
    std::unique_ptr<Device> device = MakeDevice(kWidth, kHeight, state);
    if (!device)
        return;
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    Texture* texture = nullptr;
    // Sizes: 16383 * 4 vertices * 24 bytes = 1,572,768 bytes; the indices take 16383 * 6 * 2 =
    // 196,596 bytes.
    device->CreateVertexBuffer(kQuads * 4 * sizeof(QuadVertex), Usage::WriteOnly, 0x142, Pool::Managed, &vb);
    device->CreateIndexBuffer(kQuads * 6 * 2, Usage::WriteOnly, Format::Index16, Pool::Managed, &ib);
    device->CreateTexture(64, 64, 1, 0, Format::A8R8G8B8, Pool::Managed, &texture);
    // The Refs keep the three objects until the function returns, while the raw pointers are still
    // used below.
    Ref<VertexBuffer> vertices = Adopt(vb);
    Ref<IndexBuffer> indices = Adopt(ib);
    Ref<Texture> picture = Adopt(texture);

    void* data = nullptr;
    vb->Lock(0, 0, &data, 0);
    auto* v = static_cast<QuadVertex*>(data);
    for (std::uint32_t q = 0; q < kQuads; ++q) {
        // Scattered by multiplying and taking the remainder over width or height minus 24, so each
        // quad stays whole inside the target: quad 100 gets x 3700 mod 1896 = 1804 and y 9100 mod
        // 1056 = 652.
        const float x = float((q * 37) % (kWidth - 24)), y = float((q * 91) % (kHeight - 24));
        // Corners in the order bottom-left, top-left, bottom-right, top-right, with texture
        // coordinates running from 0 to 1 across the quad.
        v[4 * q + 0] = {x, y + 24, 0, 0x80FFFFFF, 0, 1};
        v[4 * q + 1] = {x, y, 0, 0x80FFFFFF, 0, 0};
        v[4 * q + 2] = {x + 24, y + 24, 0, 0x80FFFFFF, 1, 1};
        v[4 * q + 3] = {x + 24, y, 0, 0x80FFFFFF, 1, 0};
    }
    vb->Unlock();
    ib->Lock(0, 0, &data, 0);
    auto* index = static_cast<std::uint16_t*>(data);
    for (std::uint32_t q = 0; q < kQuads; ++q) {
        const std::uint16_t base = std::uint16_t(4 * q);
        // Two triangles per quad, 0-1-2 and 2-1-3 counted from its base: quad 2 gives 8, 9, 10,
        // 10, 9, 11.
        const std::uint16_t quad[6] = {base, std::uint16_t(base + 1), std::uint16_t(base + 2),
                                       std::uint16_t(base + 2), std::uint16_t(base + 1), std::uint16_t(base + 3)};
        std::memcpy(index + 6 * q, quad, sizeof quad);
    }
    ib->Unlock();
    LockedRect locked;
    texture->LockRect(0, &locked, nullptr, 0);
    // Fills 64 rows of `pitch` bytes each, so any row padding the texture has is written too.
    std::memset(locked.bits, 0xC0, std::size_t(locked.pitch) * 64);
    texture->UnlockRect(0);

    math::Matrix projection;
    // Left 0, right width, bottom height, top 0: vertex coordinates are pixels, with y growing
    // downward.
    math::MatrixOrthoOffCenterLH(&projection, 0, kWidth, kHeight, 0, -5000, 5000);
    device->SetTransform(TransformState::Projection, projection);
    device->SetRenderState(RenderState::Lighting, kFalse);
    device->SetRenderState(RenderState::ZEnable, kFalse);
    device->SetRenderState(RenderState::CullMode, std::uint32_t(Cull::None));
    // Source-alpha blending onto the cleared target, with the texture's colour and alpha each
    // multiplied by the vertex colour.
    device->SetRenderState(RenderState::AlphaBlendEnable, kTrue);
    device->SetRenderState(RenderState::SrcBlend, std::uint32_t(Blend::SrcAlpha));
    device->SetRenderState(RenderState::DestBlend, std::uint32_t(Blend::InvSrcAlpha));
    device->SetTextureStageState(0, TextureStageState::ColorOp, std::uint32_t(TextureOp::Modulate));
    device->SetTextureStageState(0, TextureStageState::AlphaOp, std::uint32_t(TextureOp::Modulate));
    device->SetTextureStageState(0, TextureStageState::ColorArg2, TextureArg::Diffuse);
    device->SetTextureStageState(0, TextureStageState::AlphaArg2, TextureArg::Diffuse);
    device->SetTexture(0, texture);
    device->SetFVF(0x142);
    device->SetStreamSource(0, vb, 0, sizeof(QuadVertex));
    device->SetIndices(ib);

    for (auto _ : state) {
        // Cleared every round so each frame blends onto the same starting content.
        device->Clear(0, nullptr, ClearFlags::Target, 0xFF000000, 1.0f, 0);
        // All 65532 vertices and 32766 triangles go in one call; a refused draw ends the run as
        // skipped.
        if (device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, kQuads * 4, 0, kQuads * 2) != kOk) {
            state.SkipWithError("draw refused");
            break;
        }
        device->Present(); // waits for the frame
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kQuads);
}
BENCHMARK(BM_DrawFullQuadBatch)->Unit(benchmark::kMillisecond);

// Choosing the program for a draw after a state change: building the key
// from the device state and finding it among the cached programs.
void BM_FixedFunctionProgramLookup(benchmark::State& state)
{
    std::unique_ptr<Device> device = MakeDevice(16, 16, state);
    if (!device)
        return;
    DeviceState deviceState(true);
    deviceState.SetRenderState(RenderState::Lighting, kFalse);
    // The decoded layout is dereferenced without a check, so this format has to decode.
    const VertexLayout layout = *DecodeFvf(0x142);
    ProgramCache cache;
    bool built = false;
    const TextureOp ops[2] = {TextureOp::Modulate, TextureOp::SelectArg1};
    // Both keys are looked up before timing, so the timed loop only asks for keys the cache has
    // already seen.
    for (TextureOp op : ops) {
        deviceState.SetTextureStageState(0, TextureStageState::ColorOp, std::uint32_t(op));
        cache.Find(MakeFixedFunctionKey(deviceState, layout, 1), &built);
    }
    std::uint32_t i = 0;
    for (auto _ : state) {
        // ++i & 1 alternates the colour op: i = 1 picks SelectArg1 and i = 2 picks Modulate, so
        // every round's key differs from the one before.
        deviceState.SetTextureStageState(0, TextureStageState::ColorOp, std::uint32_t(ops[++i & 1]));
        benchmark::DoNotOptimize(cache.Find(MakeFixedFunctionKey(deviceState, layout, 1), &built));
    }
}
BENCHMARK(BM_FixedFunctionProgramLookup);

// A small draw through the whole device path, with a state change before
// each (the sprite and quad draws of the scene look like this).
void BM_SmallDrawWithStateChange(benchmark::State& state)
{
    std::unique_ptr<Device> device = MakeDevice(64, 64, state);
    if (!device)
        return;
    VertexBuffer* vb = nullptr;
    device->CreateVertexBuffer(4 * sizeof(QuadVertex), Usage::WriteOnly, 0x142, Pool::Managed, &vb);
    Ref<VertexBuffer> vertices = Adopt(vb);
    device->SetRenderState(RenderState::Lighting, kFalse);
    device->SetFVF(0x142);
    device->SetStreamSource(0, vb, 0, sizeof(QuadVertex));
    std::uint32_t i = 0;
    for (auto _ : state) {
        // Blending toggles on each draw and m[3][0] cycles through 0 to 7, so some state differs
        // before every draw.
        device->SetRenderState(RenderState::AlphaBlendEnable, ++i & 1);
        math::Matrix world;
        world.m[3][0] = float(i & 7);
        device->SetTransform(TransformState::World, world);
        device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2);
    }
    // Presented once, after the loop, so the timed rounds contain no Present.
    device->Present();
}
BENCHMARK(BM_SmallDrawWithStateChange);

// A full-HD render target made, drawn into and released, as an object does
// when its slide is entered and left: with the pool the storage comes back
// cleared, without it GL makes (and zero-fills) new storage every time.
void BM_RenderTargetMakeDrawRelease(benchmark::State& state)
{
    std::unique_ptr<Device> device = MakeDevice(64, 64, state);
    if (!device)
        return;
    // Registered with the arguments 0 and 1, so the same rounds run once without pooling and once
    // with it.
    const bool pooled = state.range(0) != 0;
    device->SetRenderTargetPooling(pooled);
    VertexBuffer* vb = nullptr;
    device->CreateVertexBuffer(4 * sizeof(QuadVertex), Usage::WriteOnly, 0x142, Pool::Managed, &vb);
    Ref<VertexBuffer> vertices = Adopt(vb);
    void* data = nullptr;
    vb->Lock(0, 0, &data, 0);
    auto* v = static_cast<QuadVertex*>(data);
    // One 64 x 64 quad at the top-left corner, drawn into each new target.
    v[0] = {0, 64, 0, 0xFFFFFFFF, 0, 1};
    v[1] = {0, 0, 0, 0xFFFFFFFF, 0, 0};
    v[2] = {64, 64, 0, 0xFFFFFFFF, 1, 1};
    v[3] = {64, 0, 0, 0xFFFFFFFF, 1, 0};
    vb->Unlock();
    math::Matrix projection;
    math::MatrixOrthoOffCenterLH(&projection, 0, kWidth, kHeight, 0, -5000, 5000);
    device->SetTransform(TransformState::Projection, projection);
    device->SetRenderState(RenderState::Lighting, kFalse);
    device->SetRenderState(RenderState::ZEnable, kFalse);
    device->SetRenderState(RenderState::CullMode, std::uint32_t(Cull::None));
    device->SetFVF(0x142);
    device->SetStreamSource(0, vb, 0, sizeof(QuadVertex));
    Surface* backBuffer = nullptr;
    // The back buffer is kept so each round can set it back as the target after drawing into the
    // new texture.
    device->GetBackBuffer(&backBuffer);
    Ref<Surface> back = Adopt(backBuffer);

    // Returns false when the target cannot be made or the draw fails; the target's Ref releases it
    // when the lambda returns, after Present, so each round makes and releases one 1920 x 1080
    // target.
    const auto makeDrawRelease = [&] {
        Texture* texture = nullptr;
        if (device->CreateTexture(kWidth, kHeight, 1, Usage::RenderTarget, Format::A8R8G8B8, Pool::Default, &texture) !=
            kOk)
            return false;
        Ref<Texture> target = Adopt(texture);
        device->SetRenderTarget(0, target->SurfaceLevel(0).Get());
        const bool drawn = device->DrawPrimitive(PrimitiveType::TriangleStrip, 0, 2) == kOk;
        device->SetRenderTarget(0, back.Get());
        device->Present(); // waits for the draw
        return drawn;
    };
    makeDrawRelease(); // warm-up: the pool holds one target from here on
    for (auto _ : state) {
        if (!makeDrawRelease()) {
            state.SkipWithError("render target refused");
            break;
        }
    }
    // Counts every storage the device made over the whole run, the warm-up round included.
    state.counters["storages_made"] = double(device->TextureStoragesMade());
}
BENCHMARK(BM_RenderTargetMakeDrawRelease)->ArgName("pooled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace gfx

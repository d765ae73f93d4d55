// Quad filling: the per-frame work of a quad batch array's owner on one full
// batch of 16383 quads (lock, write every quad's corners, colour and
// texture coordinates, unlock, which sends the vertices to GL), and the
// once-per-growth index build of such a batch.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/gfx/Device.h"
#include "platform/gfx/HeadlessContext.h"
#include "render/quads/QuadBatchArray.h"
#include "render/quads/QuadBatchBuffer.h"

namespace {

// Times two steps on a headless GL device: filling every quad of a full batch through a lock, and
// rebuilding the batch's quad indices, each once per iteration. Both report quads per second, and
// a device or batch that cannot be made skips the benchmark with its error.
constexpr std::int32_t kQuads = QuadBatchArray::kQuadsPerBatch;

std::unique_ptr<gfx::Device> MakeDevice(benchmark::State& state)
{
    // No quad is drawn to this 64 x 64 surface; it only gives GL a context.
    std::string error;
    std::unique_ptr<gfx::Device> device = gfx::CreateHeadlessDevice(64, 64, &error);
    if (!device)
        state.SkipWithError(error.c_str());
    return device;
}

void WriteQuad(QuadBatchVertex* quad, float x, float y, std::uint32_t colour)
{
    // Each row is one corner's x, y, u and v of a 4-pixel square: x=8, y=4 gives (8,8), (8,4),
    // (12,8) and (12,4).
    const float corners[4][4] = {{x, y + 4, 0, 1}, {x, y, 0, 0}, {x + 4, y + 4, 1, 1}, {x + 4, y, 1, 0}};
    for (int i = 0; i < 4; ++i)
        quad[i] = {corners[i][0], corners[i][1], 0.0f, colour, corners[i][2], corners[i][3]};
}

void BM_QuadFill(benchmark::State& state)
{
    const auto device = MakeDevice(state);
    if (!device)
        return;
    QuadBatchArray array;
    if (!array.Resize(*device, kQuads)) {
        state.SkipWithError("the batch could not be made");
        return;
    }
    std::uint32_t frame = 0;
    for (auto _ : state) {
        QuadBatchArray::LockGuard lock = array.LockAll();
        for (std::int32_t i = 0; i < kQuads; ++i) {
            QuadBatchVertex* quad = lock.QuadVerticesAt(i);
            // Quads sit 128 to a row, 4 pixels apart, so quad 130 is at (8, 4); the low colour
            // bits move with the frame, so each iteration writes new values.
            WriteQuad(quad, float(i % 128) * 4.0f, float(i / 128) * 4.0f, 0xFF000000u | (frame + std::uint32_t(i)));
        }
        lock.Unlock();
        // Keeps the writes through the lock's pointers from being dropped as unread.
        benchmark::ClobberMemory();
        ++frame;
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kQuads);
}
BENCHMARK(BM_QuadFill);

void BM_QuadBatchBuild(benchmark::State& state)
{
    const auto device = MakeDevice(state);
    if (!device)
        return;
    QuadBatchBuffer batch;
    for (auto _ : state) {
        if (!batch.BuildQuadIndices(*device, kQuads)) {
            state.SkipWithError("the batch could not be made");
            return;
        }
        // Each iteration rebuilds into the same buffer, and using it keeps the build from being
        // optimised away.
        benchmark::DoNotOptimize(batch.indices.Buffer());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kQuads);
}
BENCHMARK(BM_QuadBatchBuild);

} // namespace

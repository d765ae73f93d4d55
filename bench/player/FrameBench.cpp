// Frames of the demo scene at 1920 x 1080 on a headless device: the slide
// show's update, the frame render and the present (which waits until the
// frame is drawn). Beside them, the baseline of any frame on the same
// device: one 1920 x 1080 picture drawn as one textured quad over the whole
// target and presented. Read side by side they tell how much a slide's
// frame costs beyond the one blit it cannot do without.
//
// Every frame benchmark draws a few frames before timing (shader compiles,
// first uploads), and each iteration times the same window of
// kWindowFrames frames, so the figure does not depend on how many
// iterations the library runs. BM_DemoSlideFrame1080p/N times slide N
// after its fade-in and reports the full-target passes (draws covering the
// whole target, copies of a whole target) and clears per frame;
// BM_DemoSlideSwitch1080p/N times the frame at which the show switches to
// slide N.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "bench/player/DemoScenePlayer.h"

namespace {

using namespace demo_bench;

// Frames drawn before timing, and frames per timed iteration, kFrameStep
// of scene time apart.
constexpr int kWarmUpFrames = 3;
constexpr int kWindowFrames = 8;

// A pre-transformed textured corner (XYZRHW | TEX1).
struct BlitVertex {
    static constexpr std::uint32_t kFvf = 0x104;
    float x, y, z, rhw, u, v;
};

// A managed 1920 x 1080 picture: a colour ramp, so that every texel differs.
gfx::Ref<gfx::Texture> MakeFramePicture(gfx::Device& device)
{
    gfx::Texture* raw = nullptr;
    if (device.CreateTexture(kFrameWidth, kFrameHeight, 1, 0, gfx::Format::X8R8G8B8, gfx::Pool::Managed, &raw) !=
        gfx::kOk)
        return nullptr;
    auto texture = gfx::Ref<gfx::Texture>::Adopt(raw);
    gfx::LockedRect locked;
    if (texture->LockRect(0, &locked, nullptr, 0) != gfx::kOk)
        return nullptr;
    for (std::uint32_t y = 0; y < kFrameHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch);
        for (std::uint32_t x = 0; x < kFrameWidth; ++x)
            row[x] = 0xFF000000u | ((x * 255 / kFrameWidth) << 16) | ((y * 255 / kFrameHeight) << 8) | 0x40u;
    }
    texture->UnlockRect(0);
    return texture;
}

// Four corners over the whole target, in strip order.
gfx::Ref<gfx::VertexBuffer> MakeFullTargetQuad(gfx::Device& device)
{
    const float w = float(kFrameWidth), h = float(kFrameHeight);
    const BlitVertex corners[4] = {
        {0, h, 0, 1, 0, 1}, {0, 0, 0, 1, 0, 0}, {w, h, 0, 1, 1, 1}, {w, 0, 0, 1, 1, 0}};
    gfx::VertexBuffer* raw = nullptr;
    if (device.CreateVertexBuffer(sizeof corners, 0, BlitVertex::kFvf, gfx::Pool::Managed, &raw) != gfx::kOk)
        return nullptr;
    auto buffer = gfx::Ref<gfx::VertexBuffer>::Adopt(raw);
    void* data = nullptr;
    if (buffer->Lock(0, 0, &data, 0) != gfx::kOk)
        return nullptr;
    std::memcpy(data, corners, sizeof corners);
    buffer->Unlock();
    return buffer;
}

// Counters per frame of the timed window: full-target passes (draws and
// copies) and clears counted by the device between `before` and `after`.
void ReportPerFrame(benchmark::State& state, const gfx::FullTargetPasses& before, const gfx::FullTargetPasses& after)
{
    const double frames = double(state.iterations()) * kWindowFrames;
    if (frames <= 0)
        return;
    state.counters["frames"] = frames;
    state.counters["passes"] = double(after.Passes() - before.Passes()) / frames;
    state.counters["clears"] = double(after.clears - before.clears) / frames;
}

void BM_BareBlit1080p(benchmark::State& state)
{
    std::string error;
    auto device = gfx::CreateHeadlessDevice(kFrameWidth, kFrameHeight, &error);
    if (!device) {
        state.SkipWithError(error.c_str());
        return;
    }
    const auto picture = MakeFramePicture(*device);
    const auto quad = MakeFullTargetQuad(*device);
    if (!picture || !quad) {
        state.SkipWithError("cannot make the picture or its quad");
        return;
    }
    using gfx::TextureStageState;
    device->SetRenderState(gfx::RenderState::ZEnable, gfx::kFalse);
    device->SetRenderState(gfx::RenderState::Lighting, gfx::kFalse);
    device->SetRenderState(gfx::RenderState::CullMode, std::uint32_t(gfx::Cull::None));
    device->SetTextureStageState(0, TextureStageState::ColorOp, std::uint32_t(gfx::TextureOp::SelectArg1));
    device->SetTextureStageState(0, TextureStageState::ColorArg1, gfx::TextureArg::Texture);
    device->SetSamplerState(0, gfx::SamplerState::MinFilter, std::uint32_t(gfx::TextureFilter::Linear));
    device->SetSamplerState(0, gfx::SamplerState::MagFilter, std::uint32_t(gfx::TextureFilter::Linear));
    const auto blit = [&] {
        device->BeginScene();
        device->SetTexture(0, picture.Get());
        device->SetFVF(BlitVertex::kFvf);
        device->SetStreamSource(0, quad.Get(), 0, sizeof(BlitVertex));
        device->DrawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
        device->EndScene();
        device->Present();
    };
    for (int i = 0; i < kWarmUpFrames; ++i)
        blit();
    const gfx::FullTargetPasses before = device->FullTargetPassCount();
    for (auto _ : state)
        for (int i = 0; i < kWindowFrames; ++i)
            blit();
    ReportPerFrame(state, before, device->FullTargetPassCount());
}
BENCHMARK(BM_BareBlit1080p)->Unit(benchmark::kMillisecond);

// Loading the demo scene takes seconds (pictures decoded, effects compiled),
// more than drawing a slide's frames: the slide benchmarks share one player,
// made at its first use and kept for the rest of the process. Each of them
// enters its slide afresh, so what an earlier one left does not matter.
DemoScenePlayer& SharedDemoScenePlayer()
{
    static DemoScenePlayer* const shared = new DemoScenePlayer;
    return *shared;
}

// The shared player for the slide that the benchmark's argument names;
// null, with the benchmark skipped, when the scene is missing or has not
// the demo scene's slides.
DemoScenePlayer* SharedPlayerForSlide(benchmark::State& state)
{
    DemoScenePlayer& demo = SharedDemoScenePlayer();
    if (!demo.Ready(state) || !demo.HasDemoSlides(state, int(state.range(0))))
        return nullptr;
    return &demo;
}

void BM_DemoSceneFrame1080p(benchmark::State& state)
{
    DemoScenePlayer demo;
    if (!demo.Ready(state))
        return;
    double time = 0.0;
    for (int i = 0; i < kWarmUpFrames; ++i, time += kFrameStep)
        demo.Frame(time);
    const gfx::FullTargetPasses before = demo.device->FullTargetPassCount();
    for (auto _ : state)
        for (int i = 0; i < kWindowFrames; ++i, time += kFrameStep)
            demo.Frame(time);
    ReportPerFrame(state, before, demo.device->FullTargetPassCount());
}
BENCHMARK(BM_DemoSceneFrame1080p)->Unit(benchmark::kMillisecond);

// Slide N of the demo scene, held after its fade-in: every iteration enters
// the slide afresh through the show's switch (untimed), draws the last
// frames of its fade-in (untimed), then times the first kWindowFrames
// frames after it.
void BM_DemoSlideFrame1080p(benchmark::State& state)
{
    DemoScenePlayer* const shared = SharedPlayerForSlide(state);
    if (!shared)
        return;
    DemoScenePlayer& demo = *shared;
    const int index = int(state.range(0));
    gfx::FullTargetPasses counted;
    for (auto _ : state) {
        state.PauseTiming();
        const double held = demo.EnterSlide(index);
        for (int i = kWarmUpFrames; i > 0; --i)
            demo.Frame(held - i * kFrameStep);
        const gfx::FullTargetPasses before = demo.device->FullTargetPassCount();
        state.ResumeTiming();
        for (int i = 0; i < kWindowFrames; ++i)
            demo.Frame(held + i * kFrameStep);
        state.PauseTiming();
        const gfx::FullTargetPasses& after = demo.device->FullTargetPassCount();
        counted.draws += after.draws - before.draws;
        counted.copies += after.copies - before.copies;
        counted.clears += after.clears - before.clears;
        state.ResumeTiming();
    }
    ReportPerFrame(state, gfx::FullTargetPasses{}, counted);
}
BENCHMARK(BM_DemoSlideFrame1080p)->DenseRange(0, kDemoSlides - 1)->Unit(benchmark::kMillisecond);

// The frame at which the show switches to slide N of the demo scene: the
// slide before it in the show drawn at the end of its fade-out (untimed),
// then timed, the show moved past that end, which switches to slide N (the
// left slide hands back what it held, slide N restarts its objects), and
// slide N's first frame drawn and presented. Wall time, and the CPU time of
// every thread of the process.
void BM_DemoSlideSwitch1080p(benchmark::State& state)
{
    DemoScenePlayer* const shared = SharedPlayerForSlide(state);
    if (!shared)
        return;
    DemoScenePlayer& demo = *shared;
    const int index = int(state.range(0));
    const int left = (index + kDemoSlides - 1) % kDemoSlides;
    // Warm-up: the first switch into a slide in the process also pays for
    // what is made once for good (the rasteriser compiles the slide's
    // shaders at their first draws); its wall time is reported apart.
    if (demo.wallpaper.Scene()->CurrentIndex() != left)
        demo.EnterSlide(left);
    demo.Frame(demo.SlideEnd() - kFrameStep);
    const auto coldStart = std::chrono::steady_clock::now();
    demo.EnterSlide(index);
    demo.wallpaper.FrameRender(*demo.device);
    demo.device->Present();
    const std::chrono::duration<double, std::milli> cold = std::chrono::steady_clock::now() - coldStart;
    state.counters["first_ms"] = cold.count();
    std::uint64_t storages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The previous slide's benchmark leaves the show on slide `left`.
        if (demo.wallpaper.Scene()->CurrentIndex() != left)
            demo.EnterSlide(left);
        const double end = demo.SlideEnd();
        demo.Frame(end - kFrameStep);
        const std::uint64_t storagesBefore = demo.device->TextureStoragesMade();
        state.ResumeTiming();
        demo.EnterSlide(index);
        demo.wallpaper.FrameRender(*demo.device);
        demo.device->Present();
        storages += demo.device->TextureStoragesMade() - storagesBefore;
    }
    // Texture storages the switch frame made (the pool's reuses not counted).
    state.counters["storages"] = benchmark::Counter(double(storages), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DemoSlideSwitch1080p)
    ->DenseRange(0, kDemoSlides - 1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

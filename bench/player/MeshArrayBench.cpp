// One frame of a drifting 3D array whose document claims 4,000,000,000
// copies (the array draws its cap of 16,383) of the clock's plate mesh at
// size 8, over an 800 x 600 picture on an 800 x 600 headless device: one
// indexed draw per copy, each of which has the software rasteriser allocate
// and free its working memory. It shows what the heap does with memory that
// comes and goes thousands of times a frame.

#include <benchmark/benchmark.h>

#include "bench/player/SlideFrameBench.h"
#include "objects/ButterflyClockItems.h"
#include "tests/support/MeshObjectSampleDocuments.h"

namespace {

constexpr std::uint32_t kWidth = 800, kHeight = 600;
constexpr int kMeshArrayWarmUpFrames = 1;

void WriteHugeMeshArraySlide(DocumentWriter& w, DocResManagerRecord& record)
{
    mesh_object_writer::DriftingArrayFields plates;
    plates.name = u"Plates";
    plates.base.name = u"Plates";
    plates.count = 4000000000u;
    plates.mesh = ModuleResourceBlob(kClockPlateMeshId, kxi_string(kCommonResourceModule));
    plates.texture = ModuleResourceBlob(kClockFacePictureId, kxi_string(kCommonResourceModule));
    plates.size = 8;
    plates.drift = 40;
    plates.driftChange = 20;
    mesh_object_samples::WriteMeshSlide(w, record, {false, false, true}, plates);
}

void BM_HugeMeshArrayFrame800x600(benchmark::State& state)
{
    slide_bench::SlidePlayer slide(WriteHugeMeshArraySlide, 1, "mesh-array", kWidth, kHeight);
    if (!slide.Ready(state))
        return;
    slide.WarmUp(kMeshArrayWarmUpFrames, kMeshArrayWarmUpFrames);
    for (auto _ : state)
        slide.Frame();
}
BENCHMARK(BM_HugeMeshArrayFrame800x600)->Unit(benchmark::kMillisecond);

} // namespace

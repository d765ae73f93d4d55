// Loading the demo scene as the player loads it at start-up: the document
// read (its pictures decoded, sized and uploaded, its objects made) and the
// scene started, on a 1920 x 1080 headless device. Wall time is the figure
// that matters (pictures are decoded on worker threads); the CPU time is the
// whole process's, over all threads. The argument is the number of picture
// decoding threads, 0 for the player's default (one per hardware thread),
// and the "threads" counter tells how many that was.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "objectmodel/SceneDocument.h"
#include "platform/crt/WideString.h"
#include "platform/gfx/HeadlessContext.h"
#include "player/ResourceAdapters.h"
#include "player/WallpaperPlayer.h"
#include "render/resources/PreparedPictures.h"
#include "render/resources/ResourceLoading.h"

namespace {

constexpr std::uint32_t kLoadFrameWidth = 1920, kLoadFrameHeight = 1080;

void BM_DemoSceneLoad(benchmark::State& state)
{
    InstallPlayerDocumentClasses();
    player::InstallResourceFinders();
    std::string error;
    auto device = gfx::CreateHeadlessDevice(kLoadFrameWidth, kLoadFrameHeight, &error);
    if (!device) {
        state.SkipWithError(error.c_str());
        return;
    }
    ResourceDeviceScope resourceDevice(device.get());
    SetPictureLoadThreads(static_cast<unsigned>(state.range(0)));
    const kxi_string path = crt::FromUtf8(ORVANTA_DEMO_SCENE_FILE);
    const auto load = [&] {
        auto wallpaper = std::make_unique<player::WallpaperPlayer>();
        wallpaper->SetMonitors({win::MonitorEntry{nullptr, win::RECT{0, 0, kLoadFrameWidth, kLoadFrameHeight}}});
        wallpaper->SetDeviceWindowSize(kLoadFrameWidth, kLoadFrameHeight);
        wallpaper->DeviceReset(*device);
        wallpaper->LoadScene([path] { return OpenDocumentFile(path); });
        return wallpaper;
    };
    // The first load compiles the effects' programs and reads the file
    // into the page cache; later loads find both.
    if (!load()->Scene()) {
        state.SkipWithError("cannot load the demo scene");
        SetPictureLoadThreads(0);
        return;
    }
    for (auto _ : state) {
        auto wallpaper = load();
        state.PauseTiming();
        wallpaper.reset();
        state.ResumeTiming();
    }
    state.counters["threads"] = PictureLoadThreads();
    SetPictureLoadThreads(0);
}
BENCHMARK(BM_DemoSceneLoad)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

} // namespace

// Loading a large document as the player loads it at start-up: a show of N
// slides, each a 2048 x 2048 24-bit BMP of its own (12 MB; 24 slides make a
// 302 MB document), read from its file and its scene started on a 1920 x
// 1080 headless device, without drawing a frame. The time to the first
// frame is the photo shows' benchmark; this one is the load alone, where
// the document's bytes are read, so that a copy of them shows.
//
// BM_BmpShowLoad/N: wall time of the load (LoadScene); counters: the peak
// resident size of the process during it (peak_rss_MB, left out where the
// kernel does not let the peak be reset) and the document's size
// (document_MB).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/PeakResidentSize.h"
#include "objectmodel/SceneDocument.h"
#include "platform/crt/WideString.h"
#include "platform/gfx/HeadlessContext.h"
#include "player/ResourceAdapters.h"
#include "player/WallpaperPlayer.h"
#include "render/resources/ResourceLoading.h"
#include "tests/support/BmpFixture.h"
#include "tests/support/PhotoShowWriter.h"

namespace {

constexpr std::int32_t kLoadWidth = 1920, kLoadHeight = 1080;
constexpr std::uint32_t kBmpSide = 2048;
// Pictures drawn per show; the slides after these store copies of their
// bytes, each a stored picture of its own.
constexpr std::uint32_t kDistinctBmps = 4;
constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;

std::vector<std::uint8_t> SlideBmp(std::uint32_t slide)
{
    return bmp_fixture::BmpPicture(kBmpSide, kBmpSide, [slide](std::uint32_t x, std::uint32_t y) {
        return ((x + slide * 64) & 0xFF) << 16 | (y & 0xFF) << 8 | ((x ^ y) >> 3 & 0xFF);
    });
}

// The show of `slides` BMP slides on disk, written once per process and
// removed when it ends; empty when it cannot be written.
const std::filesystem::path& BmpShowFile(int slides)
{
    struct Files {
        std::map<int, std::filesystem::path> paths;
        ~Files()
        {
            for (const auto& [count, path] : paths)
                std::filesystem::remove(path);
        }
    };
    static Files files;
    std::filesystem::path& path = files.paths[slides];
    if (!path.empty())
        return path;
    std::vector<std::vector<std::uint8_t>> bmps;
    for (std::uint32_t i = 0; i < std::uint32_t(slides); ++i)
        bmps.push_back(i < kDistinctBmps ? SlideBmp(i) : bmps[i % kDistinctBmps]);
    const std::vector<std::uint8_t> bytes = photo_show_writer::PhotoShow(bmps, {}, u".bmp");
    path = std::filesystem::temp_directory_path() /
           ("orvanta-bmp-show-" + std::to_string(slides) + "-" + std::to_string(::getpid()) + ".vsd");
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out.flush())
        path.clear();
    return path;
}

void BM_BmpShowLoad(benchmark::State& state)
{
    InstallPlayerDocumentClasses();
    player::InstallResourceFinders();
    const std::filesystem::path& document = BmpShowFile(int(state.range(0)));
    std::string error;
    auto device = gfx::CreateHeadlessDevice(kLoadWidth, kLoadHeight, &error);
    if (document.empty() || !device) {
        state.SkipWithError(document.empty() ? "cannot write the BMP show" : error.c_str());
        return;
    }
    ResourceDeviceScope resourceDevice(device.get());
    const kxi_string path = crt::FromUtf8(document.string());
    const auto load = [&] {
        auto wallpaper = std::make_unique<player::WallpaperPlayer>();
        wallpaper->SetMonitors({win::MonitorEntry{nullptr, win::RECT{0, 0, kLoadWidth, kLoadHeight}}});
        wallpaper->SetDeviceWindowSize(kLoadWidth, kLoadHeight);
        wallpaper->DeviceReset(*device);
        wallpaper->LoadScene([path] { return OpenDocumentFile(path); });
        return wallpaper;
    };
    // The first load reads the file into the page cache; later loads find it.
    if (!load()->Scene()) {
        state.SkipWithError("cannot load the BMP show");
        return;
    }
    bool peakKnown = true;
    double peakResident = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        peakKnown = bench_memory::ResetPeakResidentSize() && peakKnown;
        state.ResumeTiming();
        auto wallpaper = load();
        state.PauseTiming();
        const auto peak = bench_memory::PeakResidentMegabytes();
        peakKnown = peakKnown && peak;
        peakResident = std::max(peakResident, peak.value_or(0.0));
        wallpaper.reset();
        state.ResumeTiming();
    }
    if (peakKnown)
        state.counters["peak_rss_MB"] = peakResident;
    state.counters["document_MB"] = double(std::filesystem::file_size(document)) / kBytesPerMegabyte;
}
BENCHMARK(BM_BmpShowLoad)->Arg(1)->Arg(24)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

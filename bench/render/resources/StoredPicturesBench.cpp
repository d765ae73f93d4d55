// A switch to a slide whose picture is still loading ahead: one 4096 x 4096
// PNG for the next slide, the switch a frame after loading ahead began, so
// that the switch finishes what the picture workers (behind the drawing
// thread) had begun. Run it beside busy processes on the same cores to see
// what the switch waits for there, e.g.
//   taskset -c 0,1 sh -c 'while :; do :; done' &   (twice)
//   taskset -c 0,1 bench_render_resources --benchmark_filter=BM_SwitchWhileLoadingAhead

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "objectmodel/DocResRecord.h"
#include "objectmodel/DocumentClasses.h"
#include "objectmodel/SceneDocument.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/HeadlessContext.h"
#include "render/resources/DocResManager.h"
#include "render/resources/PreparedPictures.h"
#include "render/resources/ResourceLoading.h"
#include "render/resources/StoredPictures.h"
#include "tests/support/ArchiveFixtures.h"
#include "tests/support/DocumentWriter.h"
#include "tests/support/PngWriter.h"

namespace {

constexpr std::uint32_t kLargeSide = 4096;
constexpr std::chrono::milliseconds kOneFrame{30};

// Sets the picture threads for the guard's lifetime.
class PictureThreads {
public:
    explicit PictureThreads(unsigned threads) { SetPictureLoadThreads(threads); }
    ~PictureThreads() { SetPictureLoadThreads(0); }
    PictureThreads(const PictureThreads&) = delete;
    PictureThreads& operator=(const PictureThreads&) = delete;
};

ModuleResourceBlob Stored(const char16_t* name, std::vector<std::uint8_t> bytes)
{
    ModuleResourceBlob blob(name);
    blob.SetBytes(std::move(bytes));
    return blob;
}

// Two slides: a small picture on screen, a large one next.
struct TwoSlides {
    explicit TwoSlides(benchmark::State& state)
    {
        std::string error;
        device = gfx::CreateHeadlessDevice(256, 256, &error);
        if (!device) {
            state.SkipWithError(error.c_str());
            return;
        }
        deviceScope = std::make_unique<ResourceDeviceScope>(device.get());
        managerScope = std::make_unique<CurrentDocResManagerScope>(&manager);
        DocResManagerRecord record;
        record.textureSetRecords[kShown] = {Stored(u"shown.png", png_writer::WritePng({"RGB", 2, 8, false, false}, 64, 64))};
        record.textureSetRecords[kNext] = {
            Stored(u"next.png", png_writer::WritePng({"RGB", 2, 8, false, false}, kLargeSide, kLargeSide))};
        DocumentWriter writer;
        writer.DocResManager(record);
        MemoryArchive archive(writer.Bytes());
        ReadDocResManagerRecord(archive.Reader(), manager);
        for (const auto& [key, slide] : {std::pair{kShown, Shown()}, std::pair{kNext, Next()}}) {
            const LosableOwnerScope owner(slide);
            manager.GetTexture(DS_FileLink3(key));
        }
        manager.Pictures().MakeResident(Shown());
    }

    const void* Shown() const { return &slides[0]; }
    const void* Next() const { return &slides[1]; }

    static inline const LinkKey kShown{u"shown", 1};
    static inline const LinkKey kNext{u"next", 2};
    int slides[2] = {0, 1};
    std::unique_ptr<gfx::Device> device;
    std::unique_ptr<ResourceDeviceScope> deviceScope;
    DS_DocResManager manager;
    std::unique_ptr<CurrentDocResManagerScope> managerScope;
};

void BM_SwitchWhileLoadingAhead(benchmark::State& state)
{
    const PictureThreads threads(unsigned(state.range(0)));
    TwoSlides show(state);
    if (!show.device)
        return;
    StoredPictures& pictures = show.manager.Pictures();
    for (auto _ : state) {
        // Loading ahead begins, the frame after it is drawn, then the
        // switch comes: only the switch is timed.
        pictures.BeginLoadingAhead(show.Next());
        std::this_thread::sleep_for(kOneFrame);
        const auto start = std::chrono::steady_clock::now();
        pictures.MakeResident(show.Next());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // The large picture goes again, and no storage it gave back serves
        // the next round: each switch finds it as the first one does.
        pictures.KeepResidentOnly(show.Shown(), nullptr);
        pictures.BeginLoadingAhead(nullptr);
    }
    state.counters["threads"] = PictureLoadThreads();
}
BENCHMARK(BM_SwitchWhileLoadingAhead)
    ->ArgName("threads")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace

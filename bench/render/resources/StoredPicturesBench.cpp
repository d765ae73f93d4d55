// Stored pictures loading ahead of their slide.
//
// A switch to a slide whose picture is still loading ahead: one 4096 x 4096
// PNG for the next slide, the switch a frame after loading ahead began, so
// that the switch finishes what the picture workers (behind the drawing
// thread) had begun. Run it beside busy processes on the same cores to see
// what the switch waits for there, e.g.
//   taskset -c 0,1 sh -c 'while :; do :; done' &   (twice)
//   taskset -c 0,1 bench_render_resources --benchmark_filter=BM_SwitchWhileLoadingAhead

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <fstream>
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

// A document of one picture a slide, the first slide's made resident.
struct Slides {
    Slides(benchmark::State& state, const std::vector<std::vector<std::uint8_t>>& pictures)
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
        for (std::size_t i = 0; i < pictures.size(); ++i)
            record.textureSetRecords[Key(i)] = {Stored(u"picture.png", pictures[i])};
        DocumentWriter writer;
        writer.DocResManager(record);
        MemoryArchive archive(writer.Bytes());
        ReadDocResManagerRecord(archive.Reader(), manager);
        slides.resize(pictures.size());
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const LosableOwnerScope owner(Slide(i));
            manager.GetTexture(DS_FileLink3(Key(i)));
        }
        manager.Pictures().MakeResident(Slide(0));
    }

    static LinkKey Key(std::size_t i) { return {u"picture" + std::u16string(1, char16_t(u'a' + i)), std::int64_t(i)}; }
    const void* Slide(std::size_t i) const { return &slides[i]; }
    // Slide `user` takes picture `i` and draws it.
    void Take(std::size_t i, const void* user)
    {
        const LosableOwnerScope owner(user);
        const TextureSetEntry& set = manager.GetTexture(DS_FileLink3(Key(i)));
        if (!set.textures.empty()) {
            device->SetTexture(0, set.textures[0].Get());
            device->SetTexture(0, nullptr);
        }
    }

    std::vector<int> slides;
    std::unique_ptr<gfx::Device> device;
    std::unique_ptr<ResourceDeviceScope> deviceScope;
    DS_DocResManager manager;
    std::unique_ptr<CurrentDocResManagerScope> managerScope;
};

std::vector<std::uint8_t> SquarePng(std::uint32_t side)
{
    return png_writer::WritePng({"RGB", 2, 8, false, false}, side, side);
}

void BM_SwitchWhileLoadingAhead(benchmark::State& state)
{
    const PictureThreads threads(unsigned(state.range(0)));
    Slides show(state, {SquarePng(64), SquarePng(kLargeSide)});
    if (!show.device)
        return;
    StoredPictures& pictures = show.manager.Pictures();
    for (auto _ : state) {
        // Loading ahead begins, the frame after it is drawn, then the
        // switch comes: only the switch is timed.
        pictures.BeginLoadingAhead(show.Slide(1));
        std::this_thread::sleep_for(kOneFrame);
        const auto start = std::chrono::steady_clock::now();
        pictures.MakeResident(show.Slide(1));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // The large picture goes again, and no storage it gave back serves
        // the next round: each switch finds it as the first one does.
        pictures.KeepResidentOnly(show.Slide(0), nullptr);
        pictures.BeginLoadingAhead(nullptr);
    }
    state.counters["threads"] = PictureLoadThreads();
}
BENCHMARK(BM_SwitchWhileLoadingAhead)
    ->ArgName("threads")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// The heap's live bytes in MiB (GL storage the software rasteriser allocated
// counts here whether or not its pages were touched yet).
double HeapMegabytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1 << 20);
}

// The process's resident size in MiB.
double ResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

// The slide on screen first takes (and draws) the 4096 x 4096 picture the
// next slide loads ahead, once its storage was ordered; then two switches
// later the picture has given its storage back. Counters: what the process
// holds beyond the start after the take, and after the picture's storage
// went, as resident size and as live heap, and the pictures resident then
// (MiB).
void BM_PictureTakenOnScreenWhileLoadingAhead(benchmark::State& state)
{
    for (auto _ : state) {
        Slides show(state, {SquarePng(64), SquarePng(kLargeSide), SquarePng(32), SquarePng(16)});
        if (!show.device)
            return;
        StoredPictures& pictures = show.manager.Pictures();
        // The gaps between frames until everything ahead is resident.
        const auto finishLoadingAhead = [&] {
            while (!pictures.LoadAhead(std::chrono::microseconds(4000)))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        ::malloc_trim(0);
        const double start = ResidentMegabytes();
        const double heapStart = HeapMegabytes();
        pictures.BeginLoadingAhead(show.Slide(1));
        while (pictures.MakingStorageAhead())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        show.Take(1, show.Slide(0));
        finishLoadingAhead();
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // decoded images freed meanwhile
        ::malloc_trim(0);
        state.counters["taken_mib"] = ResidentMegabytes() - start;
        state.counters["heap_taken_mib"] = HeapMegabytes() - heapStart;
        pictures.KeepResidentOnly(show.Slide(2), show.Slide(3));
        pictures.MakeResident(show.Slide(2));
        pictures.BeginLoadingAhead(show.Slide(3));
        finishLoadingAhead();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::malloc_trim(0);
        state.counters["after_mib"] = ResidentMegabytes() - start;
        state.counters["heap_after_mib"] = HeapMegabytes() - heapStart;
        state.counters["resident_mib"] = double(pictures.ResidentBytes()) / (1 << 20);
    }
}
BENCHMARK(BM_PictureTakenOnScreenWhileLoadingAhead)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

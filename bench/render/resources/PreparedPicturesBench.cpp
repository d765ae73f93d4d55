// Scenes that come and go while their pictures load ahead, as a display
// that comes and goes or a script that hides and shows makes them: each
// round makes the pictures of a scene loading ahead (eight pictures on
// eight workers behind the calling thread), waits 0.2-1 s (seeded), deletes
// them without waiting for the workers, and waits 0.2-1 s again. Counters:
// the peak resident size beyond the start (MiB), the most workers alive at
// once, and how many pictures at most were in preparation behind the
// caller at once (sampled every 10 ms). The figures of 20 rounds set
// against those of one show whether workers let go pile up. Run it beside
// busy processes on the same cores to see it on a loaded machine, e.g.
//   taskset -c 0,1 sh -c 'while :; do :; done' &   (twice)
//   taskset -c 0,1 bench_render_resources --benchmark_filter=BM_ScenesComeAndGoWhileLoadingAhead
// Below it, a scene that goes while a large picture of each format is
// decoded.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/PeakResidentSize.h"
#include "platform/crt/SharedBytes.h"
#include "platform/picture/BlockCompression.h"
#include "platform/picture/DdsReader.h"
#include "platform/picture/TextureLoader.h"
#include "render/resources/PreparedPictures.h"
#include "render/resources/ResourceLoading.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/PngWriter.h"
#include "tests/support/TgaWriter.h"

namespace {

constexpr unsigned kPictures = 8;

// Samples the workers alive and the pictures in preparation until it goes.
class WorkerSampler {
public:
    WorkerSampler()
        : m_thread([this] {
              while (!m_stop.load()) {
                  m_workers = std::max(m_workers.load(), PictureWorkersRunning());
                  m_preparing = std::max(m_preparing.load(), PicturesInPreparationBehind());
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          })
    {
    }
    ~WorkerSampler() { Stop(); }
    WorkerSampler(const WorkerSampler&) = delete;
    WorkerSampler& operator=(const WorkerSampler&) = delete;

    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    std::size_t MostWorkers() const { return m_workers.load(); }
    unsigned MostPreparing() const { return m_preparing.load(); }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<std::size_t> m_workers{0};
    std::atomic<unsigned> m_preparing{0};
    std::thread m_thread;
};

void WaitForWorkersToEnd()
{
    while (PictureWorkersRunning() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Arguments: rounds, and the pictures' side in pixels.
void BM_ScenesComeAndGoWhileLoadingAhead(benchmark::State& state)
{
    const int rounds = int(state.range(0));
    const auto side = std::uint32_t(state.range(1));
    std::vector<std::vector<std::uint8_t>> files;
    for (unsigned i = 0; i < kPictures; ++i)
        files.push_back(png_writer::WritePng({"RGB", 2, 8, false, false}, side + i, side));
    std::vector<crt::SharedBytes> pictures;
    for (const std::vector<std::uint8_t>& file : files)
        pictures.push_back(crt::SharedBytes::Lasting(file));
    SetPictureLoadThreads(kPictures);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> gapMs(200, 1000);
    for (auto _ : state) {
        WaitForWorkersToEnd();
        const bool peakKnown = bench_memory::ResetPeakResidentSize();
        const auto start = bench_memory::PeakResidentMegabytes();
        WorkerSampler sampler;
        for (int round = 0; round < rounds; ++round) {
            {
                PreparedPictures scene(pictures, StandardTextureOptions(), kPictures,
                                       PreparedPictures::BlockLevels::AlsoDecoded,
                                       PreparedPictures::WorkerPriority::Background);
                std::this_thread::sleep_for(std::chrono::milliseconds(gapMs(random)));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(gapMs(random)));
        }
        WaitForWorkersToEnd();
        sampler.Stop();
        const auto peak = bench_memory::PeakResidentMegabytes();
        if (peakKnown && start && peak)
            state.counters["peak_mib"] = *peak - *start;
        state.counters["most_workers"] = double(sampler.MostWorkers());
        state.counters["most_preparing"] = sampler.MostPreparing();
    }
    state.counters["threads"] = kPictures;
    SetPictureLoadThreads(0);
}
BENCHMARK(BM_ScenesComeAndGoWhileLoadingAhead)
    ->ArgNames({"rounds", "side"})
    ->Args({1, 3000})
    ->Args({20, 3000})
    ->Args({2, 256})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The formats the scene's large picture comes in: each is decoded (or
// copied) by a decoder of its own, and a DXT1 picture's blocks are decoded
// after it, to the pixels GL stores.
enum class LargePicture { Png, Dxt1, BmpRle8, Tga, TgaRle };

// Bands of 16 pixels in one of 256 colours, shifted a pixel each row: runs
// that RLE shortens, and a picture no decoder passes over.
std::uint32_t BandIndex(std::uint32_t x, std::uint32_t y)
{
    return ((x + y) / 16) & 0xFF;
}

std::vector<std::uint8_t> BmpRle8File(std::uint32_t side)
{
    bmp_writer::BmpFile bmp;
    bmp.width = std::int32_t(side);
    bmp.height = std::int32_t(side);
    bmp.bitCount = 8;
    bmp.compression = bmp_writer::kRle8;
    for (std::uint32_t i = 0; i < 256; ++i)
        bmp.palette.push_back(i * 0x010203u & 0xFFFFFF);
    std::vector<std::uint8_t> indices(std::size_t(side) * side);
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x)
            indices[std::size_t(y) * side + x] = std::uint8_t(BandIndex(x, y));
    bmp.pixels = bmp_writer::PackRle8Rows(side, side, indices);
    return bmp_writer::WriteBmp(bmp);
}

std::vector<std::uint8_t> TgaFile(std::uint32_t side, bool rle)
{
    std::vector<std::uint32_t> grey(std::size_t(side) * side);
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x)
            grey[std::size_t(y) * side + x] = BandIndex(x, y);
    tga_writer::TgaFile tga;
    tga.imageType = 3;
    tga.pixelBits = 8;
    tga.rle = rle;
    return tga_writer::WriteTga(tga, std::uint16_t(side), std::uint16_t(side), grey);
}

std::vector<std::uint8_t> Dxt1File(std::uint32_t side)
{
    gfx::Image blocks(side, side, gfx::Format::DXT1);
    std::span<std::uint8_t> bytes = blocks.Bytes();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 37 / 8);
    return gfx::WriteDds({blocks});
}

std::vector<std::uint8_t> LargePictureFile(LargePicture format, std::uint32_t side)
{
    switch (format) {
    case LargePicture::Dxt1: return Dxt1File(side);
    case LargePicture::BmpRle8: return BmpRle8File(side);
    case LargePicture::Tga: return TgaFile(side, false);
    case LargePicture::TgaRle: return TgaFile(side, true);
    default: return png_writer::WritePng({"RGB", 2, 8, false, false}, side, side);
    }
}

// What a worker does with the picture, here on one thread: decoded, sized
// and, for block-compressed levels, decoded to pixels.
double WholePreparationMs(std::span<const std::uint8_t> file)
{
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    const auto image = gfx::PrepareTextureImage(file, StandardTextureOptions(), error);
    if (image && gfx::IsBlockCompressed(image->levels.front().PixelFormat())) {
        const gfx::Image& top = image->levels.front();
        std::vector<std::uint8_t> pixels(std::size_t(top.Width()) * top.Height() * 4);
        benchmark::DoNotOptimize(
            gfx::DecodeBlockCompressed(top.PixelFormat(), top.Bytes().data(), top.Width(), top.Height(), pixels.data()));
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The scene goes while the worker of its first slide's large picture, at
// the caller's priority, is preparing it: the time the deletion takes, which
// joins that worker. The deletion comes `into` ms after the worker began the
// picture (its preparation alone takes several times as long). A worker that
// looks at the stop only between a picture's steps (decoding, sizing, each
// level, decoding its blocks) holds the deletion until the rest of its step
// is done; one that looks between rows ends within a few rows. Arguments:
// the picture's side, how far into its preparation the scene goes, and its
// format (LargePicture).
void BM_SceneGoesWhileALargePictureIsDecoded(benchmark::State& state)
{
    const auto side = std::uint32_t(state.range(0));
    const std::chrono::milliseconds into(state.range(1));
    const std::vector<std::uint8_t> file = LargePictureFile(LargePicture(state.range(2)), side);
    const std::vector<crt::SharedBytes> pictures{crt::SharedBytes::Lasting(file)};
    // What the deletion would wait for if the worker finished its step.
    state.counters["whole_decode_ms"] = WholePreparationMs(file);
    auto begun = std::make_shared<std::atomic<bool>>(false);
    SetPictureWorkerHookForTesting([begun](std::span<const std::uint8_t>) { *begun = true; });
    for (auto _ : state) {
        *begun = false;
        // Blocks decoded too, as for the first slide of a scene.
        auto scene = std::make_unique<PreparedPictures>(pictures, StandardTextureOptions(), 1,
                                                        PreparedPictures::BlockLevels::AlsoDecoded);
        while (!begun->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(into);
        const auto start = std::chrono::steady_clock::now();
        scene.reset();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    SetPictureWorkerHookForTesting({});
}
BENCHMARK(BM_SceneGoesWhileALargePictureIsDecoded)
    ->ArgNames({"side", "into_ms", "format"})
    ->Args({4096, 30, int(LargePicture::Png)})
    ->Args({4096, 30, int(LargePicture::Dxt1)})
    ->Args({8192, 150, int(LargePicture::Dxt1)})
    ->Args({4096, 30, int(LargePicture::BmpRle8)})
    ->Args({4096, 30, int(LargePicture::Tga)})
    ->Args({4096, 30, int(LargePicture::TgaRle)})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

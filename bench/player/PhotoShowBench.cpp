// Photo shows: documents whose slides each show a 3840 x 2160 JPEG of their
// own, played as the player plays them on a 1920 x 1080 headless device. Only
// the pictures of the slide on screen and the next are resident, the next
// slide's decoded on the picture workers and uploaded a slice at a time
// between frames, so a show of 40 slides should start about as quickly, and
// take about as much memory, as a show of 2.
//
// BM_PhotoShowFirstFrame/N: from the load of an N-slide show to its first
// frame presented, wall time (the pictures are decoded on worker threads);
// a first load compiles the device's programs and is not timed. Counter:
// the share of the load (load_ms: the document read, up to the frame).
// BM_PhotoShowRoundMemory/N: a whole round of an N-slide show, every slide
// entered once, at frames 0.5 s of scene time apart. After each of them
// the show goes on drawing at the player's pace, 0.03 s of wall time apart,
// until the next slide's pictures are loaded ahead, so that every slide's
// loading ahead and release happen as they do in a show that plays in real
// time. Counters: the process's peak resident size over the round
// (peak_rss_MB, left out where the kernel does not let the peak be reset),
// the most the stored pictures held resident at once (pictures_MB) and the
// size of the document (document_MB: its compressed pictures stay in memory);
// late counts the waits for loading ahead given up per round (0 unless the
// next slide's pictures take more than 10 s to load), decodes the pictures
// decoded per round (one per slide, and the first slide's once more as the
// round ends in it).
// BM_PhotoShowHoldFrames/ahead:A: the frames of the fade-in and hold of both
// slides of a two-slide show, drawn at the player's pace (0.03 s of scene
// and wall time apart); with A = 1 the next slide's picture is decoded and
// uploaded meanwhile, with A = 0 every picture was made resident with the
// first slide and nothing loads. The time is that of the frames alone, each
// until it is presented (the upload comes after the present, between
// frames); counters: the longest and the mean frame in ms, the longest time
// a frame and what followed it took of the 30 ms period
// (longest_period_use_ms), and the pictures decoded per iteration (2 when
// each hold loads the next slide's picture, 0 when none loads).
// BM_LoadingAheadBetweenFrames/kind:K/threads:T/hold:H: a show of three
// slides, each a 4096 x 4096 picture of its own of kind K (0 a JPEG, 1 a
// PNG, 2 a DXT1 DDS with its mip levels), decoded with T picture threads (0:
// one per hardware thread). H = 0 times the first hold, in which the next
// slide's picture has no storage given back to take; H = 1 the second hold,
// in which it takes the storage of the left slide's picture. Frames are
// drawn at the player's pace until the next slide is resident; the time is
// the longest BetweenFrames of the hold (what a frame may wait for loading
// ahead). Counters: frames, the BetweenFrames calls the loading took, and
// threads, the picture threads used.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/PeakResidentSize.h"
#include "objectmodel/SceneDocument.h"
#include "platform/crt/WideString.h"
#include "platform/gfx/HeadlessContext.h"
#include "platform/picture/DdsReader.h"
#include "player/ResourceAdapters.h"
#include "player/SlideShow.h"
#include "player/WallpaperPlayer.h"
#include "render/resources/DocResManager.h"
#include "render/resources/ResourceLoading.h"
#include "render/resources/StoredPictures.h"
#include "tests/support/BmpFixture.h"
#include "tests/support/JpegWriter.h"
#include "tests/support/PhotoShowWriter.h"
#include "tests/support/PngWriter.h"
#include "render/resources/PreparedPictures.h"

namespace {

constexpr std::int32_t kShowWidth = 1920, kShowHeight = 1080;
constexpr std::uint32_t kPhotoWidth = 3840, kPhotoHeight = 2160;
constexpr photo_show_writer::SlideTiming kPhotoTiming{0.5f, 1.0f, 0.5f};
// Photos encoded per show: a 4K photo takes about 0.2 s to encode under the
// sanitizers, so the slides after these store copies of their bytes, each
// copy a stored picture of its own that is decoded for its slide.
constexpr int kDistinctPhotos = 4;
// Frames over a whole round: coarse, so that a round of 40 slides does not
// draw thousands of frames; loading ahead is waited for at the player's pace.
constexpr double kRoundFramePeriod = 0.5;
// The player's frame step at its middle setting, in scene and in wall time.
constexpr double kPlayerFrameStep = 0.03;
constexpr std::chrono::microseconds kPlayerFramePeriod{30000};
// How long a round waits at most for one slide's loading ahead (a few
// decodes' time on a slow machine under the sanitizers); a slide that
// waits longer is counted as late, and its switch finishes its loading.
constexpr std::chrono::seconds kMostLoadingAheadWait{10};
constexpr double kMegabyte = 1024.0 * 1024.0;

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// The colours of slide `slide`'s photo of width x height: diagonal colour
// bands over ramps, shifted by the slide number so that no two slides store
// the same picture.
jpeg_writer::Colours PhotoColours(std::uint32_t slide, std::uint32_t width, std::uint32_t height)
{
    return [slide, width, height](std::uint32_t x, std::uint32_t y) {
        const std::uint32_t band = (x + y + slide * 37) / 96 % 4;
        const std::uint32_t red = (x * 255 / width + slide * 29) & 0xFF;
        const std::uint32_t green = (y * 255 / height) ^ (band * 0x30);
        const std::uint32_t blue = 0x40 + band * 0x28;
        return red << 16 | green << 8 | blue;
    };
}

std::vector<std::uint8_t> SlidePhoto(std::uint32_t slide)
{
    return jpeg_writer::WriteJpeg(jpeg_writer::JpegKind::Baseline, kPhotoWidth, kPhotoHeight,
                                  PhotoColours(slide, kPhotoWidth, kPhotoHeight), 85);
}

// `slides` photos of which the first kDistinctPhotos are made by `photo`,
// the others copies of them.
std::vector<std::vector<std::uint8_t>> ShowPhotos(int slides,
                                                  const std::function<std::vector<std::uint8_t>(std::uint32_t)>& photo)
{
    std::vector<std::vector<std::uint8_t>> photos;
    for (int i = 0; i < slides; ++i) {
        if (i < kDistinctPhotos)
            photos.push_back(photo(std::uint32_t(i)));
        else
            photos.push_back(std::vector<std::uint8_t>(photos[std::size_t(i % kDistinctPhotos)]));
    }
    return photos;
}

// Photo-show documents on disk, written at their first use and removed when
// the process ends.
class PhotoShowFiles {
public:
    PhotoShowFiles() = default;
    PhotoShowFiles(const PhotoShowFiles&) = delete;
    PhotoShowFiles& operator=(const PhotoShowFiles&) = delete;
    ~PhotoShowFiles()
    {
        for (const auto& [slides, path] : m_files)
            std::filesystem::remove(path);
    }

    // The document of a show of `slides` slides of 4K JPEGs; empty when it
    // cannot be written.
    const std::filesystem::path& Show(int slides)
    {
        return Show("photos-" + std::to_string(slides), [slides] {
            return photo_show_writer::PhotoShow(ShowPhotos(slides, &SlidePhoto), kPhotoTiming, u".jpg");
        });
    }

    // The document named `name`, written by `write` at its first use.
    const std::filesystem::path& Show(const std::string& name, const std::function<std::vector<std::uint8_t>()>& write)
    {
        std::filesystem::path& path = m_files[name];
        if (!path.empty())
            return path;
        const std::vector<std::uint8_t> bytes = write();
        path = std::filesystem::temp_directory_path() /
               ("orvanta-" + name + "-bench-" + std::to_string(::getpid()) + ".vsd");
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out.flush())
            path.clear();
        return path;
    }

private:
    std::map<std::string, std::filesystem::path> m_files;
};

PhotoShowFiles& SharedPhotoShowFiles()
{
    static PhotoShowFiles files;
    return files;
}

// A photo show loaded on a headless 1920 x 1080 device and played as the
// player plays it on one monitor of that size.
class PhotoShowPlayer {
public:
    explicit PhotoShowPlayer(int slides) : PhotoShowPlayer(SharedPhotoShowFiles().Show(slides)) {}

    explicit PhotoShowPlayer(std::filesystem::path document) : m_document(std::move(document))
    {
        InstallPlayerDocumentClasses();
        player::InstallResourceFinders();
        if (m_document.empty()) {
            m_error = "cannot write the photo show";
            return;
        }
        m_device = gfx::CreateHeadlessDevice(kShowWidth, kShowHeight, &m_error);
        if (m_device)
            m_resourceDevice = std::make_unique<ResourceDeviceScope>(m_device.get());
    }

    // Loads the show and draws its first frame, which compiles what the
    // device needs for it. False, with the benchmark skipped, when the
    // document, the device or the show could not be made.
    bool Ready(benchmark::State& state)
    {
        if (m_error.empty() && !Load())
            m_error = "cannot load the photo show";
        if (!m_error.empty()) {
            state.SkipWithError(m_error.c_str());
            return false;
        }
        Frame(0.0);
        return true;
    }

    // The show loaded afresh, as the player loads it at start-up, the
    // previous one gone first. True when it is a slide show.
    bool Load()
    {
        m_wallpaper.reset();
        m_wallpaper = std::make_unique<player::WallpaperPlayer>();
        m_wallpaper->SetMonitors({win::MonitorEntry{nullptr, win::RECT{0, 0, kShowWidth, kShowHeight}}});
        m_wallpaper->SetDeviceWindowSize(kShowWidth, kShowHeight);
        m_wallpaper->DeviceReset(*m_device);
        const kxi_string path = crt::FromUtf8(m_document.string());
        m_wallpaper->LoadScene([path] { return OpenDocumentFile(path); });
        return Show() != nullptr;
    }

    void Unload() { m_wallpaper.reset(); }

    // One frame as the player draws it: the show moved to `time`, drawn,
    // presented, and what loads ahead uploaded for its share of the frame.
    void Frame(double time)
    {
        PresentFrame(time);
        BetweenFrames();
    }

    // The frame shown at `time`: the show moved, drawn and presented.
    void PresentFrame(double time)
    {
        m_wallpaper->FrameMove(time);
        m_wallpaper->FrameRender(*m_device);
        m_device->Present();
    }

    // What the player does after a frame is presented: the next slide's
    // pictures uploaded for their share of the time until the next frame.
    void BetweenFrames() { m_wallpaper->BetweenFrames(*m_device); }

    // Moves the show just past the end of the slide on screen, which
    // switches to the next, and draws that frame. Returns the scene time at
    // which the entered slide started.
    double EnterNextSlide()
    {
        const double start = PresentNextSlide();
        BetweenFrames();
        return start;
    }

    // The same up to the present: what follows it is the caller's.
    double PresentNextSlide()
    {
        const DS_SlideShow_Light& show = *Show();
        PresentFrame(show.SlideStart() + kPhotoTiming.SlideSeconds() + 0.001);
        return show.SlideStart();
    }

    DS_SlideShow_Light* Show() const { return m_wallpaper ? m_wallpaper->Scene() : nullptr; }

    // The stored pictures of the loaded show.
    StoredPictures& Pictures() const { return CurrentDocResManager()->Pictures(); }

    // True while pictures of the slide after the one on screen are not
    // resident.
    bool LoadingAhead() const
    {
        const DS_SlideShow_Light& show = *Show();
        return Pictures().MissingBytesFor(show.Slides()[std::size_t(show.NextIndex())].get()) != 0;
    }

    double DocumentMegabytes() const { return double(std::filesystem::file_size(m_document)) / kMegabyte; }

private:
    std::filesystem::path m_document;
    std::string m_error;
    std::unique_ptr<gfx::Device> m_device;
    std::unique_ptr<ResourceDeviceScope> m_resourceDevice;
    std::unique_ptr<player::WallpaperPlayer> m_wallpaper;
};

void BM_PhotoShowFirstFrame(benchmark::State& state)
{
    PhotoShowPlayer player(int(state.range(0)));
    if (!player.Ready(state))
        return;
    player.Unload();
    Clock::duration loading{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        player.Load();
        loading += Clock::now() - start;
        player.Frame(0.0);
        state.PauseTiming();
        player.Unload();
        state.ResumeTiming();
    }
    state.counters["load_ms"] =
        benchmark::Counter(Milliseconds(loading).count(), benchmark::Counter::kAvgIterations);
    state.counters["document_MB"] = player.DocumentMegabytes();
}
BENCHMARK(BM_PhotoShowFirstFrame)->Arg(2)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();

using bench_memory::PeakResidentMegabytes;
using bench_memory::ResetPeakResidentSize;

// Frames at the player's pace, the scene held at `time`, until the next
// slide's pictures are resident. False when kMostLoadingAheadWait passed
// first.
bool WaitForLoadingAhead(PhotoShowPlayer& player, double time)
{
    const Clock::time_point giveUp = Clock::now() + kMostLoadingAheadWait;
    while (player.LoadingAhead()) {
        if (Clock::now() >= giveUp)
            return false;
        std::this_thread::sleep_for(kPlayerFramePeriod);
        player.Frame(time);
    }
    return true;
}

void BM_PhotoShowRoundMemory(benchmark::State& state)
{
    PhotoShowPlayer player(int(state.range(0)));
    if (!player.Ready(state))
        return;
    player.Unload();
    bool peakKnown = true;
    double peakResident = 0.0;
    std::uint64_t mostPictureBytes = 0;
    std::int64_t lateSlides = 0;
    std::uint64_t decodes = 0;
    for (auto _ : state) {
        peakKnown = ResetPeakResidentSize() && peakKnown;
        player.Load();
        // Through every slide and back into the first.
        bool wentRound = false;
        for (double time = 0.0; !wentRound; time += kRoundFramePeriod) {
            player.Frame(time);
            wentRound = player.Show()->CurrentIndex() == 0 && time > kPhotoTiming.SlideSeconds();
            if (!wentRound && !WaitForLoadingAhead(player, time))
                ++lateSlides;
            mostPictureBytes = std::max(mostPictureBytes, player.Pictures().ResidentBytes());
        }
        decodes += player.Pictures().DecodeCount();
        const std::optional<double> peak = PeakResidentMegabytes();
        peakKnown = peakKnown && peak;
        peakResident = std::max(peakResident, peak.value_or(0.0));
        state.PauseTiming();
        player.Unload();
        state.ResumeTiming();
    }
    if (peakKnown)
        state.counters["peak_rss_MB"] = peakResident;
    state.counters["pictures_MB"] = double(mostPictureBytes) / kMegabyte;
    state.counters["document_MB"] = player.DocumentMegabytes();
    state.counters["late"] = benchmark::Counter(double(lateSlides), benchmark::Counter::kAvgIterations);
    state.counters["decodes"] = benchmark::Counter(double(decodes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhotoShowRoundMemory)->Arg(2)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every picture made resident with the first slide, and kept, while it
// lives.
class EveryPictureResident {
public:
    explicit EveryPictureResident(bool every) { StoredPictures::KeepEveryPictureResidentForTesting(every); }
    ~EveryPictureResident() { StoredPictures::KeepEveryPictureResidentForTesting(false); }
    EveryPictureResident(const EveryPictureResident&) = delete;
    EveryPictureResident& operator=(const EveryPictureResident&) = delete;
};

// Each iteration enters both slides in turn (the switch frames are not
// timed: they make the entered slide's picture resident and start the next
// one's loading ahead) and times each frame of their fade-in and hold.
void BM_PhotoShowHoldFrames(benchmark::State& state)
{
    constexpr int kSlides = 2;
    const bool loadingAhead = state.range(0) != 0;
    const EveryPictureResident everyResident(!loadingAhead);
    PhotoShowPlayer player(kSlides);
    if (!player.Ready(state))
        return;
    const int holdFrames = int((kPhotoTiming.fadeIn + kPhotoTiming.hold) / kPlayerFrameStep);
    // Both slides entered, faded in and held once, so that their first
    // draws, which compile what the device needs for them, are not timed.
    for (int slide = 0; slide < kSlides; ++slide) {
        const double start = player.EnterNextSlide();
        player.Frame(start + kPhotoTiming.fadeIn / 2);
        player.Frame(start + kPhotoTiming.fadeIn + kPhotoTiming.hold / 2);
        WaitForLoadingAhead(player, start + kPhotoTiming.fadeIn + kPhotoTiming.hold / 2);
    }
    Clock::duration longest{}, total{}, longestPeriodUse{};
    std::int64_t frames = 0;
    const std::uint64_t decodesBefore = player.Pictures().DecodeCount();
    for (auto _ : state) {
        Clock::duration drawing{};
        for (int slide = 0; slide < kSlides; ++slide) {
            const double start = player.EnterNextSlide();
            Clock::time_point due = Clock::now();
            for (int i = 1; i <= holdFrames; ++i) {
                due += kPlayerFramePeriod;
                std::this_thread::sleep_until(due);
                const Clock::time_point before = Clock::now();
                player.PresentFrame(start + i * kPlayerFrameStep);
                const Clock::duration took = Clock::now() - before;
                player.BetweenFrames();
                longestPeriodUse = std::max(longestPeriodUse, Clock::now() - before);
                longest = std::max(longest, took);
                drawing += took;
            }
            frames += holdFrames;
        }
        total += drawing;
        state.SetIterationTime(std::chrono::duration<double>(drawing).count());
    }
    state.counters["longest_ms"] = Milliseconds(longest).count();
    state.counters["longest_period_use_ms"] = Milliseconds(longestPeriodUse).count();
    state.counters["mean_ms"] = frames ? Milliseconds(total).count() / double(frames) : 0.0;
    state.counters["decodes"] = benchmark::Counter(double(player.Pictures().DecodeCount() - decodesBefore),
                                                   benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhotoShowHoldFrames)->ArgName("ahead")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime();

// BM_PictureShowFirstFrame/format:F/N: as BM_PhotoShowFirstFrame, for a
// show of N slides of 2048 x 2048 pictures, JPEGs (F = 0) or 24-bit BMPs
// (F = 1, twelve times the bytes to read). What a load costs besides the
// document's bytes is reading each picture's header: a BMP's pixels, like a
// JPEG's, are decoded only for the slide on screen and the next. Counter:
// the process's peak resident size over the load and first frame
// (peak_rss_MB, left out where the kernel does not let the peak be reset).
constexpr std::uint32_t kSquarePhotoSide = 2048;

const std::filesystem::path& SquarePictureShow(bool bmp, int slides)
{
    const std::string name = std::string(bmp ? "bmps-" : "jpegs-") + std::to_string(slides);
    return SharedPhotoShowFiles().Show(name, [bmp, slides] {
        const auto photo = [bmp](std::uint32_t slide) {
            const jpeg_writer::Colours colours = PhotoColours(slide, kSquarePhotoSide, kSquarePhotoSide);
            return bmp ? bmp_fixture::BmpPicture(kSquarePhotoSide, kSquarePhotoSide, colours)
                       : jpeg_writer::WriteJpeg(jpeg_writer::JpegKind::Baseline, kSquarePhotoSide, kSquarePhotoSide,
                                                colours, 85);
        };
        return photo_show_writer::PhotoShow(ShowPhotos(slides, photo), kPhotoTiming, bmp ? u".bmp" : u".jpg");
    });
}

void BM_PictureShowFirstFrame(benchmark::State& state)
{
    PhotoShowPlayer player(SquarePictureShow(state.range(0) != 0, int(state.range(1))));
    if (!player.Ready(state))
        return;
    player.Unload();
    bool peakKnown = true;
    double peakResident = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        peakKnown = ResetPeakResidentSize() && peakKnown;
        state.ResumeTiming();
        player.Load();
        player.Frame(0.0);
        state.PauseTiming();
        const std::optional<double> peak = PeakResidentMegabytes();
        peakKnown = peakKnown && peak;
        peakResident = std::max(peakResident, peak.value_or(0.0));
        player.Unload();
        state.ResumeTiming();
    }
    if (peakKnown)
        state.counters["peak_rss_MB"] = peakResident;
    state.counters["document_MB"] = player.DocumentMegabytes();
}
BENCHMARK(BM_PictureShowFirstFrame)
    ->ArgNames({"format", ""})
    ->Args({0, 24})
    ->Args({1, 24})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---------------------------------------------------------------- loading ahead between frames

enum class LargePictureKind { Jpeg, Png, Dxt1Dds };
constexpr std::uint32_t kLargePictureSide = 4096;

// Picture `seed` of `kind`, 4096 x 4096, every one different.
std::vector<std::uint8_t> LargePicture(LargePictureKind kind, std::uint32_t seed)
{
    const auto colour = [seed](std::uint32_t x, std::uint32_t y) {
        return ((x * 3 + seed * 41) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | ((x ^ y) + seed) % 256;
    };
    switch (kind) {
    case LargePictureKind::Jpeg:
        return jpeg_writer::WriteJpeg(jpeg_writer::JpegKind::Baseline, kLargePictureSide, kLargePictureSide, colour, 85);
    case LargePictureKind::Png: {
        std::vector<std::uint8_t> png = png_writer::WritePng({"RGB", 2, 8, false, false}, kLargePictureSide,
                                                             kLargePictureSide);
        png.push_back(std::uint8_t(seed)); // bytes after the end chunk: each slide's own
        return png;
    }
    case LargePictureKind::Dxt1Dds: {
        // Blocks of two colours in changing patterns, with every mip level.
        std::vector<gfx::Image> levels;
        for (std::uint32_t side = kLargePictureSide; side >= 1; side /= 2) {
            gfx::Image level = gfx::Image::ForOverwrite(side, side, gfx::Format::DXT1);
            std::span<std::uint8_t> bytes = level.Bytes();
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = std::uint8_t(i % 8 < 4 ? (i * 7 + seed) >> 3 : i * 13 + seed);
            levels.push_back(std::move(level));
        }
        return gfx::WriteDds(levels);
    }
    }
    return {};
}

const std::filesystem::path& LargePictureShow(LargePictureKind kind)
{
    static const char16_t* const kExtensions[] = {u".jpg", u".png", u".dds"};
    return SharedPhotoShowFiles().Show("large-" + std::to_string(int(kind)), [kind] {
        std::vector<std::vector<std::uint8_t>> pictures;
        for (std::uint32_t slide = 0; slide < 3; ++slide)
            pictures.push_back(LargePicture(kind, slide));
        return photo_show_writer::PhotoShow(pictures, kPhotoTiming, kExtensions[int(kind)]);
    });
}

// Sets the picture threads for the guard's lifetime.
class PictureThreads {
public:
    explicit PictureThreads(unsigned threads) { SetPictureLoadThreads(threads); }
    ~PictureThreads() { SetPictureLoadThreads(0); }
    PictureThreads(const PictureThreads&) = delete;
    PictureThreads& operator=(const PictureThreads&) = delete;
};

void BM_LoadingAheadBetweenFrames(benchmark::State& state)
{
    const auto kind = LargePictureKind(state.range(0));
    const PictureThreads threads(unsigned(state.range(1)));
    const bool secondHold = state.range(2) != 0;
    PhotoShowPlayer player(LargePictureShow(kind));
    if (!player.Ready(state))
        return;
    Clock::duration longest{};
    std::int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        player.Load();
        // The frame that enters the hold is presented untimed; from the
        // work after it on, everything between frames is timed.
        double time = 0.0;
        player.PresentFrame(time);
        if (secondHold) {
            player.BetweenFrames();
            WaitForLoadingAhead(player, time);
            time = player.PresentNextSlide();
        }
        time += kPhotoTiming.fadeIn;
        state.ResumeTiming();
        Clock::duration longestOfHold{};
        Clock::time_point due = Clock::now();
        const Clock::time_point giveUp = due + kMostLoadingAheadWait;
        for (;;) {
            const Clock::time_point before = Clock::now();
            player.BetweenFrames();
            longestOfHold = std::max(longestOfHold, Clock::now() - before);
            ++frames;
            if (!player.LoadingAhead() || Clock::now() >= giveUp)
                break;
            due += kPlayerFramePeriod;
            std::this_thread::sleep_until(due);
            player.PresentFrame(time);
        }
        longest = std::max(longest, longestOfHold);
        state.SetIterationTime(std::chrono::duration<double>(longestOfHold).count());
        state.PauseTiming();
        player.Unload();
        state.ResumeTiming();
    }
    state.counters["longest_ms"] = Milliseconds(longest).count();
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
    state.counters["threads"] = PictureLoadThreads();
}
BENCHMARK(BM_LoadingAheadBetweenFrames)
    ->ArgNames({"kind", "threads", "hold"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({2, 0, 0})
    ->Args({0, 1, 0})
    ->Args({0, 0, 1})
    ->Args({2, 0, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace

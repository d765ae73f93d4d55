#pragma once
// Frames of a writer-made slide document on a headless device. The one-slide
// benchmarks (the demo scene's night and meadow slides at 1920 x 1080, read
// beside BM_BareBlit1080p in FrameBench.cpp) time one full frame after the
// slide has played a few seconds, so that what it emits is in the air.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "objectmodel/DocResRecord.h"
#include "objectmodel/SceneDocument.h"
#include "platform/crt/WideString.h"
#include "platform/gfx/HeadlessContext.h"
#include "player/ResourceAdapters.h"
#include "player/WallpaperPlayer.h"
#include "render/resources/ResourceLoading.h"
#include "tests/support/DocumentWriter.h"

namespace slide_bench {

inline constexpr std::uint32_t kFrameWidth = 1920, kFrameHeight = 1080;
inline constexpr double kFramePeriod = 0.03;
// Scene time played before timing, in frame periods (4.5 s), and how many
// of those frames are drawn: the show is only moved through the others.
// Moving the show is what advances it (emission, particle steps, timelines
// and the random numbers they draw); drawing reads that state and nothing
// more, so the timed frames are those of a show drawn all along, without
// spending seconds (minutes under the sanitizers) drawing frames untimed.
inline constexpr int kWarmUpFrames = 150;
inline constexpr int kDrawnWarmUpFrames = 3;

using SlideWriter = void (*)(DocumentWriter&, DocResManagerRecord&);

inline std::filesystem::path WriteSlideDocument(SlideWriter writeSlide, int slideCount, const std::string& name)
{
    DocumentWriter w;
    w.Header().SlideShowBegin(slideCount);
    DocResManagerRecord record;
    writeSlide(w, record);
    w.AudioFiles({});
    w.DocResManager(record);
    const auto path =
        std::filesystem::temp_directory_path() / ("orvanta-" + name + "-bench-" + std::to_string(::getpid()) + ".dds");
    return w.SaveTo(path) ? path : std::filesystem::path();
}

// The player with a document written by `writeSlide` loaded on a headless
// device of the given size, shown as on one monitor of that size, stepping
// the show by kFramePeriod from time 0.
class SlidePlayer {
public:
    SlidePlayer(SlideWriter writeSlide, int slideCount, const std::string& name, std::uint32_t width,
                std::uint32_t height)
    {
        InstallPlayerDocumentClasses();
        player::InstallResourceFinders();
        m_document = WriteSlideDocument(writeSlide, slideCount, name);
        if (m_document.empty()) {
            m_error = "cannot write the slide";
            return;
        }
        m_device = gfx::CreateHeadlessDevice(width, height, &m_error);
        if (!m_device)
            return;
        m_resourceDevice = std::make_unique<ResourceDeviceScope>(m_device.get());
        m_wallpaper.SetMonitors(
            {win::MonitorEntry{nullptr, win::RECT{0, 0, std::int32_t(width), std::int32_t(height)}}});
        m_wallpaper.SetDeviceWindowSize(std::int32_t(width), std::int32_t(height));
        m_wallpaper.DeviceReset(*m_device);
        const kxi_string path = crt::FromUtf8(m_document.string());
        m_wallpaper.LoadScene([path] { return OpenDocumentFile(path); });
        m_wallpaper.SetPicturePosition(1);
        if (!m_wallpaper.Scene())
            m_error = "cannot load the slide";
    }
    ~SlidePlayer()
    {
        if (!m_document.empty())
            std::filesystem::remove(m_document);
    }
    SlidePlayer(const SlidePlayer&) = delete;
    SlidePlayer& operator=(const SlidePlayer&) = delete;

    // False, with the benchmark skipped, when the document, the device or
    // the scene could not be made.
    bool Ready(benchmark::State& state) const
    {
        if (m_error.empty())
            return true;
        state.SkipWithError(m_error.c_str());
        return false;
    }

    // The show moved on one frame period, undrawn.
    void Move()
    {
        m_wallpaper.FrameMove(m_time);
        m_time += kFramePeriod;
    }

    // One whole frame: the show moved on, drawn and presented.
    void Frame()
    {
        m_wallpaper.FrameMove(m_time);
        m_wallpaper.FrameRender(*m_device);
        m_device->Present();
        m_wallpaper.BetweenFrames(*m_device);
        m_time += kFramePeriod;
    }

    // Plays `frames` frame periods, drawing only the last `drawn` of them.
    void WarmUp(int frames, int drawn)
    {
        for (int i = 0; i < frames; ++i) {
            if (i < frames - drawn)
                Move();
            else
                Frame();
        }
    }

    gfx::Device& Device() { return *m_device; }

private:
    std::filesystem::path m_document;
    std::string m_error;
    std::unique_ptr<gfx::Device> m_device;
    std::unique_ptr<ResourceDeviceScope> m_resourceDevice;
    player::WallpaperPlayer m_wallpaper;
    double m_time = 0.0;
};

// One frame per iteration at 1920 x 1080 after kWarmUpFrames periods.
inline void RunSlideFrames(benchmark::State& state, SlideWriter writeSlide, int slideCount, const std::string& name)
{
    SlidePlayer slide(writeSlide, slideCount, name, kFrameWidth, kFrameHeight);
    if (!slide.Ready(state))
        return;
    slide.WarmUp(kWarmUpFrames, kDrawnWarmUpFrames);
    for (auto _ : state)
        slide.Frame();
}

} // namespace slide_bench

#pragma once
// The player with the demo scene, as the frame benchmarks drive it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "objectmodel/SceneDocument.h"
#include "platform/crt/WideString.h"
#include "platform/gfx/HeadlessContext.h"
#include "player/ResourceAdapters.h"
#include "player/SlideShow.h"
#include "player/WallpaperPlayer.h"
#include "render/resources/ResourceLoading.h"

namespace demo_bench {

inline constexpr std::uint32_t kFrameWidth = 1920, kFrameHeight = 1080;
// Slides of the demo scene (tools/demoscene); a benchmark fails when the
// scene has another count, so that a new slide gets its figure.
inline constexpr int kDemoSlides = 20;
// The player's frame step at its middle setting, in seconds of scene time.
inline constexpr double kFrameStep = 0.03;

// The player with the demo scene loaded on a headless device (1920 x 1080
// unless given), shown as the player shows it on one monitor of that size.
struct DemoScenePlayer {
    explicit DemoScenePlayer(std::uint32_t width = kFrameWidth, std::uint32_t height = kFrameHeight)
    {
        InstallPlayerDocumentClasses();
        player::InstallResourceFinders();
        device = gfx::CreateHeadlessDevice(width, height, &error);
        if (!device)
            return;
        resourceDevice = std::make_unique<ResourceDeviceScope>(device.get());
        const auto right = std::int32_t(width), bottom = std::int32_t(height);
        wallpaper.SetMonitors({win::MonitorEntry{nullptr, win::RECT{0, 0, right, bottom}}});
        wallpaper.SetDeviceWindowSize(right, bottom);
        wallpaper.DeviceReset(*device);
        const kxi_string path = crt::FromUtf8(ORVANTA_DEMO_SCENE_FILE);
        wallpaper.LoadScene([path] { return OpenDocumentFile(path); });
        wallpaper.SetPicturePosition(1);
        if (!wallpaper.Scene())
            error = "cannot load the demo scene";
    }

    // False, with the benchmark skipped, when the device or the scene could
    // not be made.
    bool Ready(benchmark::State& state) const
    {
        if (error.empty())
            return true;
        state.SkipWithError(error.c_str());
        return false;
    }

    // The frame the player shows at `time`: the show moved, drawn and presented.
    void PresentFrame(double time)
    {
        wallpaper.FrameMove(time);
        wallpaper.FrameRender(*device);
        device->Present();
    }

    // A presented frame and what the player does after it, before the next.
    void Frame(double time)
    {
        PresentFrame(time);
        wallpaper.BetweenFrames(*device);
    }

    // Moves the show through its own switch into slide `index`, whatever
    // the slide on screen: the show always enters the slide in its next
    // slot, so slide `index` stands in that slot for the one switch and the
    // order is restored after it. Going round the show to reach a slide
    // would switch through every slide between, each switch restarting the
    // objects of the slide it enters: seconds of untimed work per slide
    // passed. Returns the scene time at which the slide's fade-in ends.
    double EnterSlide(int index)
    {
        DS_SlideShow_Light& show = *wallpaper.Scene();
        if (show.CurrentIndex() < 0)
            wallpaper.FrameMove(0.0);
        auto& slides = show.Slides();
        const auto next = std::size_t(show.NextIndex());
        std::swap(slides[next], slides[std::size_t(index)]);
        wallpaper.FrameMove(SlideEnd() + 0.001);
        std::swap(slides[next], slides[std::size_t(index)]);
        return double(show.SlideStart()) + show.CurrentSlide()->fadeIn.value;
    }

    // The scene time at which the slide on screen has faded out.
    double SlideEnd() const
    {
        const DS_SlideShow_Light& show = *wallpaper.Scene();
        const DS_SlideContainer& slide = *show.CurrentSlide();
        return double(show.SlideStart()) + slide.fadeIn.value + slide.hold.value + slide.fadeOut.value;
    }

    // False, with the benchmark skipped, unless the scene has the demo
    // scene's slide count. Names the benchmark after slide `index`.
    bool HasDemoSlides(benchmark::State& state, int index) const
    {
        const auto& slides = wallpaper.Scene()->Slides();
        if (slides.size() != std::size_t(kDemoSlides)) {
            state.SkipWithError("the demo scene's slide count is not kDemoSlides");
            return false;
        }
        if (slides[std::size_t(index)])
            state.SetLabel(crt::ToUtf8(slides[std::size_t(index)]->name.value));
        return true;
    }

    std::string error;
    std::unique_ptr<gfx::Device> device;
    std::unique_ptr<ResourceDeviceScope> resourceDevice;
    player::WallpaperPlayer wallpaper;
};

} // namespace demo_bench

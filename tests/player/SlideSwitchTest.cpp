// Slide switches on the demo scene, played through the player's own frame:
// entering a slide restores only what that slide draws through, and no
// frame shows the difference from restoring the whole document at every
// switch.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "objectmodel/SceneDocument.h"
#include "platform/crt/Random.h"
#include "platform/crt/WideString.h"
#include "player/ResourceAdapters.h"
#include "player/WallpaperPlayer.h"
#include "render/resources/DocResManager.h"
#include "render/resources/RenderTargetPair.h"
#include "tests/player/PlayerTestSupport.h"
#include "tests/render/QuadTestSupport.h"

namespace {

// Small frames: every slide's objects still draw, at a fraction of the cost.
constexpr std::uint32_t kWidth = 192, kHeight = 108;

struct SlideFrame {
    int slide = -1;
    double time = 0.0;
    std::vector<std::uint32_t> pixels;
};

class SlideSwitchTest : public player_test::WallpaperFixture {
protected:
    void SetUp() override
    {
        width = kWidth;
        height = kHeight;
        WallpaperFixture::SetUp();
        player::InstallResourceFinders();
    }

    void StartDemo()
    {
        crt::srand(1);
        wallpaper.SetMonitors({win::MonitorEntry{nullptr, win::RECT{0, 0, std::int32_t(width), std::int32_t(height)}}});
        wallpaper.SetDeviceWindowSize(std::int32_t(width), std::int32_t(height));
        wallpaper.DeviceReset(*device);
        const kxi_string path = crt::FromUtf8(ORVANTA_DEMO_SCENE_FILE);
        wallpaper.LoadScene([path] { return OpenDocumentFile(path); });
    }

    void Frame(double time)
    {
        wallpaper.FrameMove(time);
        ASSERT_EQ(wallpaper.FrameRender(*device), S_OK);
        device->Present();
    }

    std::vector<std::uint32_t> BackBufferPixels()
    {
        return quad_test::ReadSurface(*device, quad_test::BackBuffer(*device).Get());
    }

    // Plays `cycles` rounds of the show, a few frames a slide: the switch,
    // the middle of the fade-in and the middle of the hold, which is kept.
    // `afterSwitch` runs right after each frame that entered a slide.
    std::vector<SlideFrame> PlayCycles(int cycles, const std::function<void(DS_SlideShow_Light&)>& afterSwitch = {})
    {
        std::vector<SlideFrame> kept;
        DS_SlideShow_Light* show = wallpaper.Scene();
        EXPECT_NE(show, nullptr);
        if (!show)
            return kept;
        const auto& slides = show->Slides();
        double start = 0.0;
        Frame(0.0);
        start = -double(slides.front()->fadeIn.value);
        for (int cycle = 0; cycle < cycles; ++cycle) {
            for (std::size_t i = 0; i < slides.size(); ++i) {
                const DS_SlideContainer& slide = *slides[i];
                const double fadeIn = slide.fadeIn.value, hold = slide.hold.value, fadeOut = slide.fadeOut.value;
                if (cycle > 0 || i > 0) {
                    Frame(start + 0.001);
                    EXPECT_EQ(show->CurrentIndex(), int(i));
                    if (afterSwitch)
                        afterSwitch(*show);
                    start += 0.001;
                }
                Frame(start + fadeIn / 2.0);
                const double middle = start + fadeIn + hold / 2.0;
                Frame(middle);
                kept.push_back({int(i), middle, BackBufferPixels()});
                start += fadeIn + hold + fadeOut;
            }
        }
        return kept;
    }
};

// Restoring the whole document at every switch (every slide's surfaces and
// shared targets) and restoring only the entered slide's give the same
// frames, byte for byte, over two rounds of every demo slide.
TEST_F(SlideSwitchTest, EnteringASlideRestoresWhatItDrawsAsAWholeResetWould)
{
    StartDemo();
    const std::vector<SlideFrame> scoped = PlayCycles(2);
    wallpaper.StopScene();

    StartDemo();
    // The resource manager's whole reset, as every switch ran it before.
    const std::vector<SlideFrame> whole = PlayCycles(2, [](DS_SlideShow_Light&) {
        ASSERT_NE(CurrentDocResManager(), nullptr);
        CurrentDocResManager()->OnResetDevice();
    });

    ASSERT_EQ(scoped.size(), whole.size());
    ASSERT_GT(scoped.size(), 2u);
    for (std::size_t i = 0; i < scoped.size(); ++i) {
        SCOPED_TRACE("slide " + std::to_string(scoped[i].slide) + " at " + std::to_string(scoped[i].time) + " s");
        EXPECT_TRUE(scoped[i].pixels == whole[i].pixels);
    }
}

} // namespace

// The player's frame: monitor layout, one pass or one pass per monitor,
// frames without a scene, device resets, and the frame timer's periods.

#include <gtest/gtest.h>

#include "player/WallpaperPlayer.h"
#include "render/resources/RenderTargetPair.h"
#include "render/resources/RenderTargetPairTextures.h"
#include "render/quads/ScreenQuad.h"
#include "tests/player/PlayerTestSupport.h"

namespace {

using player::WallpaperPlayer;

// Builds a monitor entry from its edge coordinates, with right and bottom as in a RECT, and leaves
// the entry's first member null.
win::MonitorEntry Monitor(int left, int top, int right, int bottom)
{
    return win::MonitorEntry{nullptr, win::RECT{left, top, right, bottom}};
}

TEST(WallpaperPlayerFrame, FramePeriodFollowsTheSleepTimeSetting)
{
    // Settings 0 to 3 map to 10, 30, 60 and 100 ms. A setting far past 3, here 4000000000 near the
    // top of uint32, still gives 100, so large values end at the slowest period.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0, 10}, {1, 30}, {2, 60}, {3, 100}, {4000000000u, 100}};
    for (const auto& [setting, period] : cases)
        EXPECT_EQ(player::FramePeriodMs(setting), period) << "setting " << setting;
}

TEST(WallpaperPlayerFrame, MonitorsAreSortedAndUnited)
{
    WallpaperPlayer wallpaper;
    // The monitors are given out of order, with the one at the origin first. The player puts the
    // left one (-1280) first, and the union takes the widest span (-1280 to 1920) and the taller
    // bottom (1080).
    wallpaper.SetMonitors({Monitor(0, 0, 1920, 1080), Monitor(-1280, 0, 0, 1024)});
    ASSERT_EQ(wallpaper.Monitors().size(), 2u);
    EXPECT_EQ(wallpaper.Monitors()[0].rect.left, -1280);
    EXPECT_EQ(wallpaper.UnionRect(), (win::RECT{-1280, 0, 1920, 1080}));
}

// An object that draws into a texture of its own, as picture effects and
// glows do, and then fills the whole target with the colour of its pass:
// red in the first pass of a frame, green in the second.
class TargetSwitchObject : public DS_ABObj {
public:
    using DS_ABObj::DS_ABObj;
    // Shared by every instance and raised once per Render. Its parity picks red or green, so a
    // test sets it to 0 before a frame to make the first pass red.
    static inline int s_passes = 0;

    void Animate(double) override {}
    void Render(DS_ABRender&) override
    {
        // Without a device the object draws nothing and does not count a pass.
        gfx::Device* device = GetResourceDevice();
        if (!device)
            return;
        gfx::Ref<gfx::Texture> texture;
        // Makes an 8x8 texture target, clears it white and restores the saved targets. This is the
        // target switch in the middle of a pass that the monitor test checks does not escape the
        // monitor's area.
        ASSERT_EQ(CreateRenderTargetTexture(*device, texture, 8, 8, gfx::Usage::RenderTarget), gfx::kOk);
        SavedRenderTargets saved;
        ASSERT_TRUE(saved.Redirect(*device, texture.Get()));
        device->Clear(0, nullptr, gfx::ClearFlags::Target, 0xFFFFFFFFu, 1.0f, 0);
        saved.Restore(*device);

        // Read after Restore, so the quad spans the whole current target rather than the 8x8
        // texture.
        const gfx::SurfaceDesc target = GetRenderTargetDesc(*device);
        ScreenQuad quad;
        // With the counter at 0 (even) the quad is red and the counter becomes 1. The next pass is
        // odd and draws green.
        ASSERT_TRUE(quad.SetQuadAndColor(*device,
                                         QuadVertices::FromRect(0, 0, float(target.width), float(target.height)),
                                         s_passes++ % 2 == 0 ? 0xFFFF0000u : 0xFF00FF00u));
        // Depth, blending and texturing are switched off so each covered pixel takes exactly the
        // quad's diffuse colour, which the pixel check compares.
        device->SetRenderState(gfx::RenderState::ZEnable, gfx::kFalse);
        device->SetRenderState(gfx::RenderState::AlphaBlendEnable, gfx::kFalse);
        device->SetTextureStageState(0, gfx::TextureStageState::ColorOp, std::uint32_t(gfx::TextureOp::SelectArg1));
        device->SetTextureStageState(0, gfx::TextureStageState::ColorArg1, gfx::TextureArg::Diffuse);
        quad.BindStream(*device);
        EXPECT_EQ(quad.DrawStrip(*device), gfx::kOk);
    }
};

class TargetSwitchDescription : public DS_ABObj_Constructor {
public:
    TargetSwitchDescription() = default;
    TargetSwitchDescription(const TargetSwitchDescription&) = default;
    // The integer argument is ignored, and the body is read by Load.
    void ReadBody(ArchiveReader ar, std::int32_t) { Load(ar); }
    std::unique_ptr<KXI_RenderObj> CreateRenderObject() override
    {
        // Each created object owns its own copy of this description.
        return std::make_unique<TargetSwitchObject>(std::make_unique<TargetSwitchDescription>(*this));
    }
};

constexpr char16_t kTargetSwitchClass[] = u"PlayerTargetSwitchObject";
// Registration runs during static initialisation, so the class name is known before any test
// writes a document that names it.
const bool g_targetSwitchRegistered = RegisterMainClass<TargetSwitchDescription>(kTargetSwitchClass);

class WallpaperPlayerDeviceTest : public player_test::WallpaperFixture {
protected:
    // Two identical default slides give the scene a second slide, which the reset test reaches by
    // advancing time.
    void LoadTwoSlides()
    {
        player_test::SlideFields slide;
        wallpaper.LoadScene(player_test::DocumentFromBytes(player_test::WriteDocument({slide, slide})));
    }
};

TEST_F(WallpaperPlayerDeviceTest, PassesFollowMonitorsAndPicturePosition)
{
    // Per-monitor passes are shifted so the union's left edge lands at 0. For monitors -1280..0
    // and 0..1920 this gives 0..1280 and 1280..3200. Position 0 with two monitors instead draws
    // one pass over their union.
    struct Case {
        std::vector<win::MonitorEntry> monitors;
        int position;
        std::vector<win::RECT> passes;
    } cases[] = {
        {{Monitor(0, 0, 64, 48)}, 1, {{0, 0, 64, 48}}},
        {{Monitor(0, 0, 32, 48), Monitor(32, 0, 64, 48)}, 0, {{0, 0, 64, 48}}},
        {{Monitor(0, 0, 1920, 1080), Monitor(-1280, 0, 0, 1024)},
         1,
         {{0, 0, 1280, 1024}, {1280, 0, 3200, 1080}}},
        {{Monitor(0, 0, 1920, 1080), Monitor(-1280, 0, 0, 1024)},
         2,
         {{0, 0, 1280, 1024}, {1280, 0, 3200, 1080}}},
    };
    LoadTwoSlides();
    for (const Case& c : cases) {
        wallpaper.SetMonitors(c.monitors);
        // The window size comes from the fixture's device, so the passes are checked against a
        // window that the monitor rectangles may exceed.
        wallpaper.SetDeviceWindowSize(std::int32_t(width), std::int32_t(height));
        wallpaper.SetPicturePosition(c.position);
        wallpaper.FrameMove(1.0);
        EXPECT_EQ(wallpaper.FrameRender(*device), S_OK);
        ASSERT_EQ(wallpaper.LastPasses().size(), c.passes.size()) << "position " << c.position;
        for (std::size_t i = 0; i < c.passes.size(); ++i)
            EXPECT_EQ(wallpaper.LastPasses()[i], c.passes[i]) << "pass " << i;
        // Starts at 1 so that a query which writes nothing still fails the check.
        std::uint32_t clipPlanes = 1;
        device->GetRenderState(gfx::RenderState::ClipPlaneEnable, &clipPlanes);
        EXPECT_EQ(clipPlanes, 0u) << "clip planes left on after the passes";
        std::uint32_t scissor = 1;
        device->GetRenderState(gfx::RenderState::ScissorTestEnable, &scissor);
        EXPECT_EQ(scissor, 0u) << "the scissor test left on after the passes";
    }
}

// An object that switches the render target in the middle of a monitor's
// pass leaves the pass inside its monitor: what it draws afterwards over
// the whole target lands on its own monitor only.
TEST_F(WallpaperPlayerDeviceTest, APassStaysInsideItsMonitorAfterATargetSwitch)
{
    player_test::SlideFields slide;
    // No fade-in, so at time 1.0 the object is fully drawn and its colours are not mixed with
    // earlier content.
    slide.fadeIn = 0.0f;
    slide.objects = {u"switch"};
    slide.objectClass = kTargetSwitchClass;
    wallpaper.LoadScene(player_test::DocumentFromBytes(player_test::WriteDocument({slide})));
    wallpaper.SetMonitors({Monitor(0, 0, 32, 48), Monitor(32, 0, 64, 48)});
    wallpaper.SetDeviceWindowSize(std::int32_t(width), std::int32_t(height));
    wallpaper.SetPicturePosition(1);
    // Set to 0 so the first pass, over the left monitor, draws red.
    TargetSwitchObject::s_passes = 0;
    wallpaper.FrameMove(1.0);
    ASSERT_EQ(wallpaper.FrameRender(*device), S_OK);
    ASSERT_EQ(wallpaper.LastPasses().size(), 2u);
    ASSERT_EQ(TargetSwitchObject::s_passes, 2) << "the object draws once in each monitor's pass";

    gfx::Surface* raw = nullptr;
    ASSERT_EQ(device->GetBackBuffer(&raw), gfx::kOk);
    // Adopt wraps the surface returned through raw, so no further reference is taken here.
    const auto backBuffer = gfx::Ref<gfx::Surface>::Adopt(raw);
    std::vector<std::uint32_t> pixels;
    ASSERT_EQ(device->ReadPixels(backBuffer.Get(), &pixels), gfx::kOk);
    // Every 7th row and 3rd column are sampled. Columns below 32 belong to the left monitor and
    // must be red; the rest must be green. Alpha is masked off.
    for (std::uint32_t y = 0; y < height; y += 7)
        for (std::uint32_t x = 0; x < width; x += 3)
            EXPECT_EQ(pixels[y * width + x] & 0xFFFFFFu, x < 32 ? 0xFF0000u : 0x00FF00u) << x << "," << y;
}

// After the wallpaper was hidden and shown the player has no scene: the
// frame reports that nothing was drawn but leaves opaque black, never the
// back buffer's old content.
TEST_F(WallpaperPlayerDeviceTest, FrameWithoutSceneFailsAndLeavesBlack)
{
    wallpaper.SetMonitors({Monitor(0, 0, 64, 48)});
    // A distinctive colour, so any old back-buffer content left in place would show in the pixel
    // checks.
    device->Clear(0, nullptr, gfx::ClearFlags::Target, 0xFF123456u, 1.0f, 0);
    EXPECT_EQ(wallpaper.FrameRender(*device), E_FAIL);
    std::vector<std::uint32_t> pixels;
    gfx::Surface* raw = nullptr;
    ASSERT_EQ(device->GetBackBuffer(&raw), gfx::kOk);
    const auto backBuffer = gfx::Ref<gfx::Surface>::Adopt(raw);
    ASSERT_EQ(device->ReadPixels(backBuffer.Get(), &pixels), gfx::kOk);
    // The first and last pixels are the two opposite corners of the back buffer.
    EXPECT_EQ(pixels.at(0) & 0xFFFFFFu, 0u);
    EXPECT_EQ(pixels.at(pixels.size() - 1) & 0xFFFFFFu, 0u);
}

TEST_F(WallpaperPlayerDeviceTest, ResetReadsTheSceneAgainWithStoredSettings)
{
    wallpaper.SetMonitors({Monitor(0, 0, 800, 600), Monitor(800, 0, 2720, 1080)});
    wallpaper.SetDeviceWindowSize(std::int32_t(width), std::int32_t(height));
    LoadTwoSlides();
    wallpaper.SetPicturePosition(2);
    wallpaper.SetVolume(40, false);
    // The first call sets the start time and the second moves 20 seconds on, onto the second
    // slide.
    wallpaper.FrameMove(0.0);
    wallpaper.FrameMove(20.0); // on the second slide
    ASSERT_EQ(wallpaper.Scene()->CurrentIndex(), 1);

    // All four channel bits are set here, so the check below can see that the reset wrote its own
    // mask.
    device->SetRenderState(gfx::RenderState::ColorWriteEnable, 0xF);
    // The device is reported lost before it is reset, as a real device loss would happen.
    wallpaper.DeviceLost();
    EXPECT_EQ(wallpaper.DeviceReset(*device), S_OK);
    ASSERT_NE(wallpaper.Scene(), nullptr);
    EXPECT_EQ(wallpaper.Scene()->CurrentSlide(), nullptr) << "the scene restarts from its first slide";
    for (const auto& slide : wallpaper.Scene()->Slides())
        EXPECT_EQ(slide->PictureScene()->PictureMode(), 2);
    EXPECT_EQ(wallpaper.Volume(), 40);
    EXPECT_FALSE(wallpaper.Mute());
    std::uint32_t mask = 0;
    device->GetRenderState(gfx::RenderState::ColorWriteEnable, &mask);
    EXPECT_EQ(mask, 7u) << "alpha is written again after a reset";
    // 1920x1080 is the larger of the two monitors, not their 2720x1080 union.
    EXPECT_EQ(g_RenderTargetSizing.baseWidth, 1920);
    EXPECT_EQ(g_RenderTargetSizing.baseHeight, 1080);
    // The thread-local render context must point at the reloaded scene's context, not at the one
    // from before the reset.
    EXPECT_EQ(g_RenderContextTls, wallpaper.Scene()->GetRenderContext());
}

TEST_F(WallpaperPlayerDeviceTest, StoppedSceneIsNotReloadedByAReset)
{
    wallpaper.SetMonitors({Monitor(0, 0, 64, 48)});
    LoadTwoSlides();
    // Once stopped, the scene is gone and a reset finds nothing to read again.
    wallpaper.StopScene();
    EXPECT_EQ(wallpaper.DeviceReset(*device), S_OK);
    EXPECT_EQ(wallpaper.Scene(), nullptr);
}

} // namespace

#pragma once
// The demo scene played by the wallpaper player on a headless device of one
// monitor, frame by frame at the times a test gives, through the player's
// own frame (FrameMove, FrameRender, Present, BetweenFrames). The program that includes it
// defines ORVANTA_DEMO_SCENE_FILE, the demo scene the build wrote.

#include <gtest/gtest.h>

#include <cstdint>

#include "objectmodel/SceneDocument.h"
#include "platform/crt/Random.h"
#include "platform/crt/WideString.h"
#include "platform/win/ResourceModule.h"
#include "player/ResourceAdapters.h"
#include "player/WallpaperPlayer.h"
#include "tests/player/PlayerTestSupport.h"

namespace player_test {

class DemoWallpaperFixture : public WallpaperFixture {
protected:
    DemoWallpaperFixture(std::uint32_t frameWidth, std::uint32_t frameHeight)
    {
        width = frameWidth;
        height = frameHeight;
    }

    void SetUp() override
    {
        WallpaperFixture::SetUp();
        player::InstallResourceFinders();
        ASSERT_TRUE(win::FindResourceModuleFile("common_res.dll")) << "the demo draws from the shared module";
    }

    // Reads the demo scene and starts it, the random sequence seeded alike
    // every time.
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
        wallpaper.BetweenFrames(*device);
    }
};

} // namespace player_test

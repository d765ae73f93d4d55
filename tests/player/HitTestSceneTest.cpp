// Hit tests on a loaded scene's objects: a point of the window is taken back
// to the canvas through the view that the picture scene set for the frame.
// The clock covers the middle square of an 800 x 600 picture; the window
// shows the picture at half size, so the square lies at [100, 300] x
// [50, 250] of the window.

#include <gtest/gtest.h>

#include "objectmodel/SceneDocument.h"
#include "player/SlideContainer.h"
#include "player/WallpaperPlayer.h"
#include "tests/player/PlayerTestSupport.h"
#include "tests/render/DocResManagerTestSupport.h"
#include "tests/support/MeshObjectSampleDocuments.h"

namespace {

using namespace mesh_object_samples;

class HitTestSceneTest : public player_test::DeviceFixture {
protected:
    HitTestSceneTest()
    {
        width = kPictureWidth / 2;
        height = kPictureHeight / 2;
    }

    void SetUp() override
    {
        DeviceFixture::SetUp();
        docres_test::TestModuleFolder();
    }
    // The scene's device resources go before the device.
    void TearDown() override
    {
        wallpaper.StopScene();
        DeviceFixture::TearDown();
    }

    // Plays `bytes` for one frame and returns the current slide's objects.
    const RenderObjectList& PlayOneFrame(const std::vector<std::uint8_t>& bytes)
    {
        wallpaper.SetMonitors({win::MonitorEntry{nullptr, win::RECT{0, 0, std::int32_t(width), std::int32_t(height)}}});
        wallpaper.SetDeviceWindowSize(std::int32_t(width), std::int32_t(height));
        wallpaper.DeviceReset(*device);
        wallpaper.LoadScene([bytes] {
            MemoryArchive archive(bytes);
            archive.Reader().ReadWideString();
            return ReadSceneDocument(archive.Reader());
        });
        wallpaper.FrameMove(1.0);
        EXPECT_EQ(wallpaper.FrameRender(*device), S_OK);
        return wallpaper.Scene()->CurrentSlide()->Objects();
    }

    player::WallpaperPlayer wallpaper;
};

TEST_F(HitTestSceneTest, TheClockIsHitInsideItsSquareOnTheWindowOnly)
{
    const RenderObjectList& objects = PlayOneFrame(MeshObjectsDocument({true, false, false}));
    ASSERT_EQ(objects.size(), 1u);
    auto* clock = dynamic_cast<DS_ABObj*>(objects.front().get());
    ASSERT_NE(clock, nullptr);

    struct Case {
        int x, y;
        bool hit;
    };
    const Case cases[] = {
        {200, 150, true},  // the centre
        {110, 60, true},   // near the top-left corner; the window point itself lies outside the square
        {295, 245, true},  // near the bottom-right corner
        {350, 150, false}, // right of the square; the window point itself lies inside it
        {90, 150, false},  // left of it
        {200, 260, false}, // below it
        {200, 40, false},  // above it
    };
    for (const Case& c : cases)
        EXPECT_EQ(clock->HitTest(c.x, c.y), c.hit) << "(" << c.x << ", " << c.y << ")";
}

} // namespace

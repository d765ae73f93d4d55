// A device lost while any slide of the demo scene is on screen: the
// player's lost-device work lets go of everything the document holds on the
// device (its slides' and objects' targets, the shared targets, what the
// shared effects were given), so the device can really be reset, and the
// scene read again then plays on the reset device.

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/player/DemoWallpaperFixture.h"

namespace {

constexpr std::uint32_t kLossWidth = 96, kLossHeight = 54;

class DeviceLossTest : public player_test::DemoWallpaperFixture {
protected:
    DeviceLossTest() : DemoWallpaperFixture(kLossWidth, kLossHeight) {}

    void SetUp() override
    {
        DemoWallpaperFixture::SetUp();
        StartDemo();
    }

    // What only the device's own bindings hold, which its reset lets go of
    // before it counts what is still held.
    void DropDeviceBindings()
    {
        for (std::uint32_t slot = 0; slot < gfx::kMaxSamplers; ++slot)
            device->SetTexture(slot, nullptr);
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetIndices(nullptr);
    }

    gfx::PresentParameters Parameters() const
    {
        gfx::PresentParameters parameters;
        parameters.backBufferWidth = width;
        parameters.backBufferHeight = height;
        return parameters;
    }
};

TEST_F(DeviceLossTest, EverySlideLetsGoOfTheDeviceAndTheSceneReadAgainPlaysOnIt)
{
    DS_SlideShow_Light* show = wallpaper.Scene();
    ASSERT_NE(show, nullptr);
    const auto& slides = show->Slides();
    Frame(0.0);
    double start = -double(slides.front()->fadeIn.value);
    for (std::size_t i = 0; i < slides.size(); ++i) {
        const DS_SlideContainer& slide = *slides[i];
        if (i > 0) {
            Frame(start + 0.001);
            start += 0.001;
        }
        Frame(start + slide.fadeIn.value + slide.hold.value / 2.0);
        ASSERT_EQ(show->CurrentIndex(), int(i));

        wallpaper.DeviceLost();
        EXPECT_EQ(device->RenderTargetPoolBytes(), 0u) << "slide " << i;
        DropDeviceBindings();
        EXPECT_EQ(device->DefaultPoolResourceCount(), 0u) << "slide " << i << " still holds default-pool resources";
        // What a switch into the slide restores, so the next slide is
        // entered from a slide that draws as before.
        show->OnResetDevice(0);
        start += slide.fadeIn.value + slide.hold.value + slide.fadeOut.value;
    }

    wallpaper.DeviceLost();
    ASSERT_EQ(device->Reset(Parameters()), gfx::kOk);
    ASSERT_EQ(wallpaper.DeviceReset(*device), S_OK);
    ASSERT_NE(wallpaper.Scene(), nullptr);
    EXPECT_EQ(wallpaper.Scene()->CurrentSlide(), nullptr) << "the scene is read again";
    Frame(start + 1.0);
    Frame(start + 3.0);
    EXPECT_EQ(wallpaper.Scene()->CurrentIndex(), 0);
}

} // namespace

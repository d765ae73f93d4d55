// The device host on a headless on-screen window (SDL's offscreen driver):
// the seven callbacks in their order, the render step, pause, and lost and
// reset devices.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/DeviceHost.h"
#include "platform/gfx/Ref.h"
#include "tests/platform/win/WindowTestSupport.h"

namespace {

using namespace std::chrono_literals;
using app::DeviceHost;
using Calls = std::vector<std::string>;

// Each test gets a fresh visible 64x48 window on SDL's offscreen driver, with the recording
// callbacks already set on the host. The window class uses the desktop surface, which SetWindow
// requires: a class left at the default surface is refused with E_INVALIDARG (see
// OnlyAWindowWithAnOnScreenSurfaceCanBeRenderedInto).
class DeviceHostTest : public ::testing::Test {
protected:
    DeviceHostTest()
    {
        wintest::UseOffscreenVideo();
        // The window procedure forwards every message to DefWindowProc unchanged.
        windows.RegisterClass({"KXWManager",
                               [this](win::HWND w, UINT m, win::WPARAM wp, win::LPARAM lp) {
                                   return windows.DefWindowProc(w, m, wp, lp);
                               },
                               0, win::WindowSurface::Desktop});
        window = windows.CreateWindow("KXWManager", "KXWManager", win::WS_VISIBLE, 0, 0, 64, 48, nullptr);
        host.SetCallbacks(Recording());
    }

    // Callbacks that note their name (and what they were given) in `calls`.
    DeviceHost::Callbacks Recording()
    {
        // Every callback appends its name to calls, so a test can compare the exact order against
        // a Calls list. The reset entry also carries the back buffer size, for example "reset
        // 64x48" for the fixture's window.
        DeviceHost::Callbacks callbacks;
        // A false return stops creation before modifyDeviceSettings runs (see
        // ADeviceThatIsNotAcceptedIsNeverCreated).
        callbacks.isDeviceAcceptable = [this](const app::DeviceCaps& caps, gfx::Format adapterFormat, gfx::Format,
                                              bool) {
            calls.push_back("acceptable");
            // What the player asks: bump-environment mapping and V8U8 textures.
            return (caps.textureOpCaps & app::TexOpCaps::BumpEnvMap) != 0 &&
                   host.CheckDeviceFormat(caps.adapterOrdinal, caps.deviceType, adapterFormat, 0,
                                          gfx::ResourceType::Texture, gfx::Format::V8U8) == S_OK;
        };
        callbacks.modifyDeviceSettings = [this](app::DeviceSettings& settings) {
            calls.push_back("modify");
            // Multithreaded is ORed in rather than assigned, so the host's other behavior flags
            // stay. The first test reads it back through Settings() to show that the modified
            // settings are the ones used.
            settings.behaviorFlags |= app::CreateFlags::Multithreaded;
            settings.presentationInterval = app::PresentInterval::One;
            return true;
        };
        callbacks.deviceCreated = [this](gfx::Device&, const gfx::SurfaceDesc&) {
            calls.push_back("created");
            return S_OK;
        };
        callbacks.deviceReset = [this](gfx::Device&, const gfx::SurfaceDesc& backBuffer) {
            calls.push_back("reset " + std::to_string(backBuffer.width) + "x" + std::to_string(backBuffer.height));
            return S_OK;
        };
        callbacks.deviceLost = [this] { calls.push_back("lost"); };
        // Each time the host passes in is kept in times, so the clock tests can check it.
        callbacks.frameMove = [this](double time, float) {
            calls.push_back("move");
            times.push_back(time);
        };
        // Clears the back buffer to clearColor inside a scene. BackBufferPixel then reads
        // clearColor after a frame has been drawn and presented into the back buffer.
        callbacks.frameRender = [this](gfx::Device& device, double, float) {
            calls.push_back("render");
            device.BeginScene();
            device.Clear(0, nullptr, gfx::ClearFlags::Target, clearColor, 1.0f, 0);
            device.EndScene();
        };
        callbacks.framePresented = [this](gfx::Device&) { calls.push_back("presented"); };
        return callbacks;
    }

    // Brings the host to a created device and then empties calls, so a test that uses this helper
    // sees only the callbacks of the steps it runs itself.
    void Create()
    {
        ASSERT_EQ(host.Init(), S_OK) << host.LastError();
        ASSERT_EQ(host.SetWindow(windows, window), S_OK) << host.LastError();
        ASSERT_EQ(host.CreateDevice(true, 0, 0), S_OK) << host.LastError();
        calls.clear();
    }

    // Returns the back buffer's middle pixel, or 0 when ReadPixels leaves the vector empty. Adopt
    // takes over the reference that GetBackBuffer handed out, so the surface is released when held
    // goes out of scope.
    std::uint32_t BackBufferPixel()
    {
        gfx::Surface* backBuffer = nullptr;
        host.GetDevice()->GetBackBuffer(&backBuffer);
        gfx::Ref<gfx::Surface> held = gfx::Ref<gfx::Surface>::Adopt(backBuffer);
        std::vector<std::uint32_t> pixels;
        host.GetDevice()->ReadPixels(backBuffer, &pixels);
        return pixels.empty() ? 0 : pixels[pixels.size() / 2];
    }

    // The host goes first: its shutdown still calls back into the test.
    std::chrono::nanoseconds now = 10s;
    Calls calls;
    std::vector<double> times;
    // frameRender reads this on every frame, so changing it between steps changes what the next
    // frame draws.
    std::uint32_t clearColor = 0xFFFF0000;
    win::MainLoop loop;
    win::WindowSystem windows{loop};
    win::HWND window = nullptr;
    // The host's clock is this lambda reading now, so a test moves time forward by adding to now.
    // Host time counts from the value at setup: now at 10 s plus 1500 ms reads back as 1.5 in
    // frameMove and GetTime.
    DeviceHost host{[this] { return now; }};
};

// Init, SetWindow and CreateDevice run the four creation callbacks once each, in this order. The
// reset callback sees the window's 64x48 as the back buffer size.
TEST_F(DeviceHostTest, CreationRunsAcceptableModifyCreatedResetInThatOrder)
{
    ASSERT_EQ(host.Init(), S_OK) << host.LastError();
    ASSERT_EQ(host.SetWindow(windows, window), S_OK);
    ASSERT_EQ(host.CreateDevice(true, 0, 0), S_OK) << host.LastError();
    EXPECT_EQ(calls, (Calls{"acceptable", "modify", "created", "reset 64x48"}));
    ASSERT_NE(host.GetDevice(), nullptr);
    EXPECT_EQ(host.GetHWND(), window);
    EXPECT_NE(host.Settings().behaviorFlags & app::CreateFlags::Multithreaded, 0u);
    EXPECT_EQ(host.CreateDevice(true, 0, 0), gfx::kInvalidCall); // one device per host
}

// The window's device makes a picture's storage on a thread of its own, on a
// context that shares the window context's objects: the storage it hands
// over is a texture the window's context draws from.
TEST_F(DeviceHostTest, ThePicturesStorageIsMadeOnAContextSharingTheWindowsObjects)
{
    ASSERT_EQ(host.Init(), S_OK) << host.LastError();
    ASSERT_EQ(host.SetWindow(windows, window), S_OK);
    ASSERT_EQ(host.CreateDevice(true, 0, 0), S_OK) << host.LastError();
    gfx::Device& device = *host.GetDevice();
    // Fill writes 16x16 pixels of four bytes each, 1024 bytes, as level 0. It reports success only
    // when WriteLevel returns kOk.
    struct Blue final : gfx::TextureContents {
        bool Fill(gfx::Texture& texture) override
        {
            const std::vector<std::uint32_t> pixels(16 * 16, 0xFF0000FF);
            return texture.WriteLevel(0, {reinterpret_cast<const std::uint8_t*>(pixels.data()), pixels.size() * 4}) ==
                   gfx::kOk;
        }
    };
    gfx::Texture* raw = nullptr;
    ASSERT_EQ(device.CreateTexture(16, 16, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, std::make_shared<Blue>(),
                                   &raw),
              S_OK);
    const auto picture = gfx::Ref<gfx::Texture>::Adopt(raw);
    // The device makes the order's storage, and Take hands it over. Once AdoptStorage puts it
    // under the texture, ReadLevel must return what Fill wrote.
    gfx::StorageOrder order = device.OrderStorage(*picture);
    ASSERT_FALSE(order.Empty());
    gfx::SpareStorage storage = order.Take();
    ASSERT_TRUE(picture->AdoptStorage(storage));
    std::vector<std::uint8_t> read(picture->LevelByteSize(0));
    ASSERT_EQ(picture->ReadLevel(0, read), S_OK);
    EXPECT_TRUE(picture->HasStorage());
    // Stored little-endian, 0xFF0000FF lays out as the bytes FF 00 00 FF, so byte 0 is 0xFF and
    // byte 2 is 0x00.
    EXPECT_EQ(read[0], 0xFF);
    EXPECT_EQ(read[2], 0x00);
}

TEST_F(DeviceHostTest, FormatChecksAnswerWhatTheDeviceCanMake)
{
    struct Case {
        std::uint32_t usage;
        gfx::ResourceType type;
        gfx::Format format;
        HRESULT result;
    };
    // Each row is checked on adapter 0 with an X8R8G8B8 adapter format. V8U8 and DXT5 can be
    // textures, but V8U8 cannot be a render target. D24S8 is available as a depth-stencil surface
    // but not as a plain texture.
    const Case cases[] = {
        {0, gfx::ResourceType::Texture, gfx::Format::V8U8, S_OK},
        {0, gfx::ResourceType::Texture, gfx::Format::DXT5, S_OK},
        {gfx::Usage::RenderTarget, gfx::ResourceType::Texture, gfx::Format::A8R8G8B8, S_OK},
        {gfx::Usage::RenderTarget, gfx::ResourceType::Texture, gfx::Format::V8U8, gfx::kNotAvailable},
        {0, gfx::ResourceType::Texture, gfx::Format::D24S8, gfx::kNotAvailable},
        {gfx::Usage::DepthStencil, gfx::ResourceType::Surface, gfx::Format::D24S8, S_OK},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host.CheckDeviceFormat(0, app::DeviceType::Hal, gfx::Format::X8R8G8B8, c.usage, c.type, c.format),
                  c.result)
            << static_cast<std::uint32_t>(c.format) << " usage " << c.usage;
    // Adapter ordinal 1 is rejected as a bad call. Adapter format A8 is a valid call whose answer
    // is that the format is not available.
    EXPECT_EQ(host.CheckDeviceFormat(1, app::DeviceType::Hal, gfx::Format::X8R8G8B8, 0, gfx::ResourceType::Texture,
                                     gfx::Format::V8U8),
              gfx::kInvalidCall);
    EXPECT_EQ(host.CheckDeviceFormat(0, app::DeviceType::Hal, gfx::Format::A8, 0, gfx::ResourceType::Texture,
                                     gfx::Format::V8U8),
              gfx::kNotAvailable);
}

TEST_F(DeviceHostTest, ADeviceThatIsNotAcceptedIsNeverCreated)
{
    // The same recording callbacks, except that every device is refused.
    DeviceHost::Callbacks callbacks = Recording();
    callbacks.isDeviceAcceptable = [this](const app::DeviceCaps&, gfx::Format, gfx::Format, bool) {
        calls.push_back("acceptable");
        return false;
    };
    host.SetCallbacks(callbacks);
    ASSERT_EQ(host.SetWindow(windows, window), S_OK);
    // With nothing accepted, creation stops after the first callback: modify, created and reset
    // never run, and no device exists.
    EXPECT_EQ(host.CreateDevice(true, 0, 0), app::kErrorNoCompatibleDevices);
    EXPECT_EQ(calls, (Calls{"acceptable"}));
    EXPECT_EQ(host.GetDevice(), nullptr);
    host.Render3DEnvironment(); // nothing to drive
    // Without a device, a render step runs no callback at all, not even frameMove.
    EXPECT_EQ(calls, (Calls{"acceptable"}));
}

TEST_F(DeviceHostTest, SettingsChangedByTheCallbackAreUsed)
{
    DeviceHost::Callbacks callbacks = Recording();
    // This replacement does not record, which is why "modify" is absent from the expected calls.
    // The 32x16 it sets takes precedence over the window's 64x48.
    callbacks.modifyDeviceSettings = [](app::DeviceSettings& settings) {
        settings.presentParameters.backBufferWidth = 32;
        settings.presentParameters.backBufferHeight = 16;
        return true;
    };
    host.SetCallbacks(callbacks);
    ASSERT_EQ(host.SetWindow(windows, window), S_OK);
    ASSERT_EQ(host.CreateDevice(true, 0, 0), S_OK) << host.LastError();
    EXPECT_EQ(calls, (Calls{"acceptable", "created", "reset 32x16"}));

    // Asking for full screen makes creation fail with kErrorNoCompatibleDevices, and LastError
    // names the windowed requirement.
    callbacks.modifyDeviceSettings = [](app::DeviceSettings& settings) {
        settings.windowed = false;
        return true;
    };
    // A second host is needed because the fixture's host already has a device and CreateDevice
    // allows only one per host.
    DeviceHost other;
    other.SetCallbacks(callbacks);
    ASSERT_EQ(other.SetWindow(windows, window), S_OK);
    EXPECT_EQ(other.CreateDevice(true, 0, 0), app::kErrorNoCompatibleDevices);
    EXPECT_NE(other.LastError().find("windowed"), std::string::npos);
}

TEST_F(DeviceHostTest, OnlyAWindowWithAnOnScreenSurfaceCanBeRenderedInto)
{
    // This class leaves the surface at its default, and its procedure answers 0 to every message.
    windows.RegisterClass({"Plain", [](win::HWND, UINT, win::WPARAM, win::LPARAM) { return win::LRESULT{0}; }});
    const win::HWND plain = windows.CreateWindow("Plain", "", 0, 0, 0, 8, 8, nullptr);
    EXPECT_EQ(host.SetWindow(windows, plain), E_INVALIDARG);
    // Because SetWindow failed, the host has no window and CreateDevice is refused as a bad call.
    EXPECT_EQ(host.CreateDevice(true, 0, 0), gfx::kInvalidCall);
}

TEST_F(DeviceHostTest, ARenderStepMovesRendersPresentsAndRunsWhatComesAfterWithTheClock)
{
    Create();
    // 1500 ms past setup gives a host time of 1.5, which frameMove receives and GetTime returns.
    now += 1500ms;
    host.Render3DEnvironment();
    EXPECT_EQ(calls, (Calls{"move", "render", "presented"}));
    ASSERT_EQ(times.size(), 1u);
    EXPECT_DOUBLE_EQ(times[0], 1.5);
    EXPECT_DOUBLE_EQ(host.GetTime(), 1.5);
    EXPECT_EQ(BackBufferPixel(), 0xFFFF0000u);

    // A second step with another clear colour shows that each step draws the frame anew instead of
    // reusing the earlier one.
    clearColor = 0xFF00FF00;
    host.Render3DEnvironment();
    EXPECT_EQ(BackBufferPixel(), 0xFF00FF00u);
}

TEST_F(DeviceHostTest, PauseStopsTheClockAndTheRendering)
{
    Create();
    now += 1s;
    // With both time and rendering paused, frameMove still runs each step but render and presented
    // do not. The time frameMove receives stays at the 1.0 reached before the pause, even though 5
    // s pass.
    host.Pause(true, true);
    EXPECT_TRUE(host.IsTimePaused());
    EXPECT_TRUE(host.IsRenderingPaused());
    now += 5s;
    host.Render3DEnvironment();
    EXPECT_EQ(calls, (Calls{"move"}));
    EXPECT_DOUBLE_EQ(times.back(), 1.0);

    // After unpausing, the 5 s spent paused are left out: 1 s before the pause plus 2 s after it
    // gives 3.0.
    host.Pause(false, false);
    now += 2s;
    host.Render3DEnvironment();
    EXPECT_EQ(calls, (Calls{"move", "move", "render", "presented"}));
    EXPECT_DOUBLE_EQ(times.back(), 3.0);
}

TEST_F(DeviceHostTest, ALostDeviceWaitsThenRunsLostAndResetBeforeTheNextFrame)
{
    Create();
    // The simulated loss is seen only at the next present, so the first step still runs a whole
    // frame before the host reports the device lost.
    host.SimulateDeviceLost();
    host.Render3DEnvironment(); // the present finds the device lost
    EXPECT_TRUE(host.IsDeviceLost());
    EXPECT_EQ(host.GetDevice()->TestCooperativeLevel(), gfx::kDeviceLost);
    // Drops the frame callbacks of that first step.
    calls.clear();

    host.Render3DEnvironment(); // still lost: nothing runs
    EXPECT_TRUE(calls.empty());

    // Once the device is restored, the next step runs lost and then reset at the unchanged 64x48,
    // and only then the frame. The back buffer again receives clearColor.
    host.SimulateDeviceRestored();
    host.Render3DEnvironment();
    EXPECT_EQ(calls, (Calls{"lost", "reset 64x48", "move", "render", "presented"}));
    EXPECT_FALSE(host.IsDeviceLost());
    EXPECT_EQ(host.GetDevice()->TestCooperativeLevel(), S_OK);
    EXPECT_EQ(BackBufferPixel(), 0xFFFF0000u);
}

// The reset succeeds only once the owners of default-pool resources released
// them in the lost callback. Until then the host tries again after a pause
// that doubles (50 ms, then 100 ms, ...), without running the lost callback
// again, and tells the failure once.
TEST_F(DeviceHostTest, TheResetWaitsUntilDefaultPoolResourcesAreReleased)
{
    // target lives in the test, outside the callbacks. The Default-pool render target that the
    // reset callback makes therefore stays held when the recording lost callback runs, since that
    // callback releases nothing.
    gfx::Ref<gfx::Texture> target;
    DeviceHost::Callbacks callbacks = Recording();
    // Recorded as a plain "reset" without the size. On each reset the new texture replaces the one
    // held in target.
    callbacks.deviceReset = [&](gfx::Device& device, const gfx::SurfaceDesc&) {
        calls.push_back("reset");
        gfx::Texture* texture = nullptr;
        const HRESULT made = device.CreateTexture(16, 16, 1, gfx::Usage::RenderTarget, gfx::Format::A8R8G8B8,
                                                  gfx::Pool::Default, &texture);
        target = gfx::Ref<gfx::Texture>::Adopt(texture);
        return made;
    };
    // The reason text is stored in calls, so the test can search it for the cause.
    callbacks.resetFailed = [&](const std::string& why) { calls.push_back("failed: " + why); };
    host.SetCallbacks(callbacks);
    Create();

    host.SimulateDeviceLost();
    host.Render3DEnvironment();
    host.SimulateDeviceRestored();
    calls.clear();
    // The first attempt after the restore runs lost and then fails the reset, because target still
    // holds a Default-pool texture, and it reports that failure.
    host.Render3DEnvironment();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "lost");
    EXPECT_NE(calls[1].find("default-pool"), std::string::npos) << calls[1];

    calls.clear();
    now += 50ms; // the second try fails too, untold
    host.Render3DEnvironment();
    // Releasing the texture lets the next attempt succeed, but only after the 100 ms pause since
    // the second try has passed; 99 ms is not enough.
    target.Reset();
    now += 99ms; // the pause is 100 ms now
    host.Render3DEnvironment();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(host.IsDeviceLost());

    // The 100th millisecond allows the third attempt. Lost does not run again; only reset runs,
    // followed by the frame.
    now += 1ms;
    host.Render3DEnvironment();
    EXPECT_EQ(calls, (Calls{"reset", "move", "render", "presented"}));
    EXPECT_FALSE(host.IsDeviceLost());
}

// The device's own bindings do not hold a reset back: a render target
// still bound to a stage, or still drawn into, is released with them.
TEST_F(DeviceHostTest, TheDevicesOwnBindingsDoNotHoldTheResetBack)
{
    Create();
    gfx::Device& device = *host.GetDevice();
    {
        // The Ref is the texture's only reference from the test, and it is dropped at the end of
        // this block. That leaves the device's texture stage 0 and render target 0 bound to it.
        gfx::Texture* raw = nullptr;
        ASSERT_EQ(device.CreateTexture(16, 16, 1, gfx::Usage::RenderTarget, gfx::Format::A8R8G8B8,
                                       gfx::Pool::Default, &raw),
                  gfx::kOk);
        const auto target = gfx::Ref<gfx::Texture>::Adopt(raw);
        device.SetTexture(0, target.Get());
        device.SetRenderTarget(0, target->SurfaceLevel(0).Get());
    }
    // Resizing the window to 80x60 makes the next step reset the device at the new size.
    windows.SetWindowPos(window, nullptr, 0, 0, 80, 60, win::SWP_NOMOVE | win::SWP_NOZORDER);
    host.Render3DEnvironment();
    EXPECT_EQ(calls, (Calls{"lost", "reset 80x60", "move", "render", "presented"}));
    // The bound texture was released together with the bindings, so no Default-pool resource is
    // left.
    EXPECT_EQ(device.DefaultPoolResourceCount(), 0u);
    EXPECT_EQ(BackBufferPixel(), 0xFFFF0000u) << "frames are drawn into the back buffer again";
}

TEST_F(DeviceHostTest, AResizedWindowResetsTheDeviceToItsNewSize)
{
    Create();
    // The new window size is picked up at the next render step: lost and reset at 80x60 run before
    // the frame, and the back buffer description then reports 80x60.
    windows.SetWindowPos(window, nullptr, 0, 0, 80, 60, win::SWP_NOMOVE | win::SWP_NOZORDER);
    host.Render3DEnvironment();
    EXPECT_EQ(calls, (Calls{"lost", "reset 80x60", "move", "render", "presented"}));
    gfx::SurfaceDesc desc;
    host.GetDevice()->GetBackBufferDesc(&desc);
    EXPECT_EQ(desc.width, 80u);
    EXPECT_EQ(desc.height, 60u);
}

TEST_F(DeviceHostTest, ShutdownRunsLostOnceAndTheDeviceOutlivesItsWindow)
{
    Create();
    // The window goes first, as at the end of the program; the device still
    // has its surface.
    windows.DestroyWindow(window);
    // The device keeps its surface after the window is destroyed, so this step still moves,
    // renders and presents.
    host.Render3DEnvironment();
    EXPECT_EQ(calls, (Calls{"move", "render", "presented"}));
    // Shutdown is called twice, but the lost callback runs only on the first call, and the device
    // is gone afterwards.
    host.Shutdown();
    host.Shutdown();
    EXPECT_EQ(calls, (Calls{"move", "render", "presented", "lost"}));
    EXPECT_EQ(host.GetDevice(), nullptr);
}

} // namespace

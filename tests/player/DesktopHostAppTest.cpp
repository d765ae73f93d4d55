// The desktop host: start-up into the desktop host window, the frame timer,
// the window procedure's messages (paint, hide and show, tray and commands,
// close) and start-up failures, on headless windows (SDL's offscreen
// driver) with a recording user interface.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "objectmodel/SceneDocument.h"
#include "platform/crt/WideString.h"
#include "platform/win/DesktopHost.h"
#include "platform/win/SettingsStore.h"
#include "player/DesktopHostApp.h"
#include "player/DesktopProgram.h"
#include "player/ResourceAdapters.h"
#include "tests/support/ArchiveFixtures.h"
#include "tests/platform/win/ShellWindowsModel.h"
#include "tests/player/HeadlessDocumentFixture.h"
#include "tests/player/PlayerTestSupport.h"
#include "tests/support/BmpFixture.h"
#include "tests/support/LiveHeap.h"

namespace {

using player::DesktopHostApp;

// What the host asked of the user interface, in order.
struct UiLog {
    std::vector<std::string> calls;
};

class RecordingUi final : public player::DesktopUi {
public:
    explicit RecordingUi(UiLog& log) : log_(log) {}
    bool CreateSettingsDialog(bool forceShow) override
    {
        return Note(std::string("dialog ") + (forceShow ? "forced" : "as set"));
    }
    bool AddTrayIcon() override { return Note("add tray"); }
    void RemoveTrayIcon() override { Note("remove tray"); }
    void ShowTrayMenu(win::LPARAM lParam) override { Note("menu " + std::to_string(lParam)); }
    void OnTrayCommand(win::WPARAM wParam) override { Note("command " + std::to_string(wParam)); }

private:
    bool Note(std::string call)
    {
        log_.calls.push_back(std::move(call));
        return true;
    }
    UiLog& log_;
};

std::vector<std::uint8_t> TwoSlideDocument()
{
    player_test::SlideFields slide;
    return player_test::WriteDocument({slide, slide});
}

player::DocumentSource SceneOf(std::vector<std::uint8_t> bytes)
{
    return [bytes] {
        MemoryArchive archive(bytes);
        archive.Reader().ReadWideString();
        return ReadSceneDocument(archive.Reader());
    };
}

struct ShownError {
    std::string text, title;
};

// Two small monitors side by side, the second lower: union 260 x 90.
const std::vector<win::MonitorEntry> kMonitors{
    {reinterpret_cast<win::HMONITOR>(std::uintptr_t{1}), win::RECT{0, 0, 160, 90}},
    {reinterpret_cast<win::HMONITOR>(std::uintptr_t{2}), win::RECT{160, 0, 260, 80}},
};

// The host over a window system with our Linux desktop in it.
class DesktopHostAppTest : public ::testing::Test {
protected:
    DesktopHostAppTest()
    {
        wintest::UseOffscreenVideo();
        InstallPlayerDocumentClasses();
        player::InstallResourceFinders();
    }

    player::DesktopHostEnvironment Environment(win::WindowSystem& windows, win::ShellWindows& shell)
    {
        player::DesktopHostEnvironment environment{windows, shell, store, [this] { return monitors; },
                                                   SceneOf(TwoSlideDocument()), {}};
        environment.ui.makeUi = [this](player::DesktopUiServices) {
            return std::make_unique<RecordingUi>(ui);
        };
        environment.ui.showError = [this](std::string_view text, std::string_view title) {
            errors.push_back({std::string(text), std::string(title)});
        };
        return environment;
    }

    void Start(player::DesktopHostEnvironment environment)
    {
        app = std::make_unique<DesktopHostApp>(std::move(environment));
        ASSERT_TRUE(app->CreateManagerWindow()) << app->LastError();
        window = app->ManagerWindow();
    }

    win::LRESULT Send(UINT message, win::WPARAM wParam = 0, win::LPARAM lParam = 0)
    {
        return windows.SendMessage(window, message, wParam, lParam);
    }

    // The program as a user starts it: the demo scene, frames from the
    // quickest timer, on one monitor of the given size.
    void StartDemo(std::int32_t width, std::int32_t height)
    {
        monitors = {{reinterpret_cast<win::HMONITOR>(std::uintptr_t{1}), win::RECT{0, 0, width, height}}};
        store.SetDword(kSettingsKeyPath, kSleepTimeValue, 0);
        auto environment = Environment(windows, shell);
        const kxi_string path = crt::FromUtf8(ORVANTA_DEMO_SCENE_FILE);
        environment.scene = [path] { return OpenDocumentFile(path); };
        Start(std::move(environment));
    }

    // Runs the program's loop (timer ticks, frames, presents) for `seconds`
    // of wall time.
    void PlayFor(double seconds)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        wintest::RunUntil(
            loop, [until] { return std::chrono::steady_clock::now() >= until; }, std::chrono::minutes(2));
    }

    gfx::Device& HostDevice()
    {
        gfx::Device* device = app->Device().Host().GetDevice();
        EXPECT_NE(device, nullptr);
        return *device;
    }

    win::MemorySettingsStore store;
    std::vector<win::MonitorEntry> monitors = kMonitors;

    win::MainLoop loop;
    win::WindowSystem windows{loop};
    win::DesktopHost desktop{windows, win::RECT{0, 0, 260, 90}};
    win::ShellWindows shell{windows, win::kDesktopHostVersion};
    UiLog ui;
    std::vector<ShownError> errors;
    std::unique_ptr<DesktopHostApp> app;
    win::HWND window = nullptr;
};

TEST_F(DesktopHostAppTest, StartsInTheHostWindowSpanningEveryMonitor)
{
    Start(Environment(windows, shell));
    EXPECT_EQ(windows.GetParent(window), desktop.Host());
    EXPECT_EQ(windows.GetClassName(window), "KXWManager");
    EXPECT_EQ(windows.GetWindowText(window), "KXWManager");
    EXPECT_EQ(windows.GetStyle(window) & win::WS_CHILD, win::WS_CHILD);
    win::RECT rect;
    ASSERT_TRUE(windows.GetWindowRect(window, &rect));
    EXPECT_EQ(rect, (win::RECT{0, 0, 260, 90}));
    EXPECT_TRUE(windows.IsWindowVisible(window));

    // The dialog comes before the tray icon; the scene plays with the
    // stored picture position.
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"dialog as set", "add tray"}));
    ASSERT_NE(app->Player().Scene(), nullptr);
    EXPECT_EQ(app->Player().PicturePosition(), 2);
    EXPECT_TRUE(errors.empty());
}

TEST_F(DesktopHostAppTest, FrameTimerFollowsTheExecutionPriority)
{
    struct Case {
        std::uint32_t stored;
        std::uint32_t periodMs;
    };
    // 3 is offered by no dialog; 7 is out of range and gives the default.
    for (const Case c : {Case{0, 10}, Case{1, 30}, Case{2, 60}, Case{3, 100}, Case{7, 30}}) {
        store.SetDword(kSettingsKeyPath, kSleepTimeValue, c.stored);
        DesktopHostApp host(Environment(windows, shell));
        host.ArmFrameTimer(desktop.Host());
        EXPECT_EQ(host.FrameTimerPeriodMs(), c.periodMs) << "SleepTime " << c.stored;
    }
}

TEST_F(DesktopHostAppTest, ChangedPriorityAppliesFromTheNextTick)
{
    store.SetDword(kSettingsKeyPath, kSleepTimeValue, 1);
    Start(Environment(windows, shell));
    EXPECT_EQ(app->FrameTimerPeriodMs(), 30u);
    app->GetSettings().SetSleepTimeSetting(0);
    EXPECT_EQ(app->FrameTimerPeriodMs(), 30u);
    Send(win::WM_TIMER, player::kFrameTimerId);
    EXPECT_EQ(app->FrameTimerPeriodMs(), 10u);
}

TEST_F(DesktopHostAppTest, PaintRendersAFrameAtOnce)
{
    Start(Environment(windows, shell));
    EXPECT_TRUE(app->Player().LastPasses().empty());
    EXPECT_EQ(Send(win::WM_PAINT), 1);
    // Two monitors and Fill: one pass per monitor.
    EXPECT_EQ(app->Player().LastPasses().size(), 2u);
}

TEST_F(DesktopHostAppTest, TimerTicksRenderFramesFromTheLoop)
{
    store.SetDword(kSettingsKeyPath, kSleepTimeValue, 0);
    Start(Environment(windows, shell));
    ASSERT_TRUE(wintest::RunUntil(loop, [&] { return !app->Player().LastPasses().empty(); }));
}

TEST_F(DesktopHostAppTest, HideStopsTheSceneAndShowPlaysItAgain)
{
    Start(Environment(windows, shell));
    app->Player().SetPicturePosition(1);
    ui.calls.clear();

    Send(win::WM_KXW_HIDE);
    EXPECT_EQ(app->Player().Scene(), nullptr);
    EXPECT_FALSE(windows.IsWindowVisible(window));
    EXPECT_TRUE(app->Device().Host().IsTimePaused());
    EXPECT_TRUE(app->Device().Host().IsRenderingPaused());

    Send(win::WM_KXW_SHOW);
    EXPECT_TRUE(windows.IsWindowVisible(window));
    EXPECT_FALSE(app->Device().Host().IsTimePaused());
    EXPECT_FALSE(app->Device().Host().IsRenderingPaused());
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"remove tray", "add tray"}));
    // The scene is read again, from its first slide, with the position and
    // sound the settings hold.
    ASSERT_NE(app->Player().Scene(), nullptr);
    EXPECT_EQ(app->Player().Scene()->CurrentSlide(), nullptr);
    EXPECT_EQ(app->Player().PicturePosition(), 2);
    Send(win::WM_PAINT);
    EXPECT_EQ(app->Player().LastPasses().size(), 2u);
}

// A lost device: frames stop until it can be reset; the reset reads the
// scene again with the stored picture position and asks our window, and
// only ours, to repaint.
TEST_F(DesktopHostAppTest, LostDeviceIsResetAndTheSceneReadAgain)
{
    Start(Environment(windows, shell));
    app->Player().SetPicturePosition(1);
    const DS_SlideShow_Light* before = app->Player().Scene();
    app->Device().Host().SimulateDeviceLost();
    app->RenderTick();
    EXPECT_TRUE(app->Device().Host().IsDeviceLost());
    EXPECT_EQ(app->Player().Scene(), before);

    const bool hostPaintBefore = windows.HasPendingPaint(desktop.Host());
    app->Device().Host().SimulateDeviceRestored();
    app->RenderTick();
    EXPECT_FALSE(app->Device().Host().IsDeviceLost());
    ASSERT_NE(app->Player().Scene(), nullptr);
    EXPECT_NE(app->Player().Scene(), before);
    EXPECT_EQ(app->Player().PicturePosition(), 1);
    EXPECT_TRUE(windows.HasPendingPaint(window));
    EXPECT_EQ(windows.HasPendingPaint(desktop.Host()), hostPaintBefore);
    EXPECT_EQ(app->Player().LastPasses().size(), 2u);
}

// The last frame the host presented, as the window shows it.
struct WindowPixels {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t(y) * width + x] & 0xFFFFFFu; }
};

WindowPixels PresentedFrame(gfx::Device& device)
{
    WindowPixels frame;
    gfx::Surface* raw = nullptr;
    EXPECT_EQ(device.GetBackBuffer(&raw), gfx::kOk);
    const auto backBuffer = gfx::Ref<gfx::Surface>::Adopt(raw);
    gfx::SurfaceDesc desc;
    device.GetBackBufferDesc(&desc);
    frame.width = desc.width;
    frame.height = desc.height;
    EXPECT_EQ(device.ReadPixels(backBuffer.Get(), &frame.pixels), gfx::kOk);
    return frame;
}

// Pixels of `a` and `b` (the same size) that differ, and those of `b` that
// are not black, inside the rectangle [left, right) x [top, bottom).
struct RegionCounts {
    std::size_t changed = 0, lit = 0;
};

RegionCounts CountRegion(const WindowPixels& a, const WindowPixels& b, std::uint32_t left, std::uint32_t top, std::uint32_t right,
                         std::uint32_t bottom)
{
    RegionCounts counts;
    for (std::uint32_t y = top; y < bottom; ++y)
        for (std::uint32_t x = left; x < right; ++x) {
            counts.changed += a.At(x, y) != b.At(x, y);
            counts.lit += b.At(x, y) != 0;
        }
    return counts;
}

// The window grows while the demo plays (a window manager or a tool resizes
// it): the device is reset to the new size with the scene loaded, and the
// scene plays on over the whole of the larger window.
TEST_F(DesktopHostAppTest, DemoPlaysOnOverTheWholeWindowAfterAResize)
{
    StartDemo(192, 108);
    PlayFor(1.5);
    ASSERT_GT(HostDevice().DefaultPoolResourceCount(), 0u) << "the demo draws through render targets";

    ASSERT_TRUE(windows.SetWindowPos(window, nullptr, 0, 0, 256, 144, win::SWP_NOMOVE | win::SWP_NOZORDER));
    PlayFor(0.5);
    ASSERT_FALSE(app->Device().Host().IsDeviceLost()) << app->Device().Host().LastError();
    // The scene is read again for the new size, and its show starts once
    // the first slide's pictures are in: workers decode them between frames,
    // which on a busy machine takes longer than the half second above.
    const auto showing = [&] {
        const WindowPixels frame = PresentedFrame(HostDevice());
        return frame.width == 256u && CountRegion(frame, frame, 192, 0, 256, 144).lit > 64u * 144u / 2u;
    };
    ASSERT_TRUE(wintest::RunUntil(loop, showing, std::chrono::minutes(1))) << "the show did not start again";
    const WindowPixels before = PresentedFrame(HostDevice());
    ASSERT_EQ(before.width, 256u);
    ASSERT_EQ(before.height, 144u);
    PlayFor(1.0);
    const WindowPixels after = PresentedFrame(HostDevice());
    ASSERT_EQ(after.pixels.size(), before.pixels.size());

    // The part of the window the old size did not cover moves and is drawn,
    // as is the part it did.
    const RegionCounts old = CountRegion(before, after, 0, 0, 192, 108);
    const RegionCounts right = CountRegion(before, after, 192, 0, 256, 144);
    const RegionCounts below = CountRegion(before, after, 0, 108, 192, 144);
    EXPECT_GT(old.changed, 192u * 108u / 300u);
    EXPECT_GT(right.changed, 64u * 144u / 300u);
    EXPECT_GT(below.changed, 192u * 36u / 300u);
    EXPECT_GT(right.lit, 64u * 144u / 2u);
    EXPECT_GT(below.lit, 192u * 36u / 2u);
}

// The monitors change while the wallpaper plays. Once a burst of
// notifications settles (the layout passing through an intermediate state
// on the way), the window spans the final union at its origin, the scene is
// read again once (the device reset) and drawn once per monitor; a change
// that leaves no monitor, or the same monitors, changes nothing.
TEST_F(DesktopHostAppTest, DisplayChangesLayTheWallpaperOutForTheNewMonitors)
{
    const auto handle = [](std::uintptr_t n) { return reinterpret_cast<win::HMONITOR>(n); };
    struct Case {
        const char* name;
        std::vector<win::MonitorEntry> monitors;
        win::RECT window;
        int loads;
        std::size_t passes;
    };
    const std::vector<Case> cases{
        {"a third monitor left of the others",
         {{handle(3), {-120, 10, 0, 100}}, kMonitors[0], kMonitors[1]},
         {-120, 0, 260, 100},
         1,
         3},
        {"split in two over the same union",
         {{handle(1), {-120, 0, 70, 100}}, {handle(2), {70, 0, 260, 100}}},
         {-120, 0, 260, 100},
         1,
         2},
        {"no monitor left", {}, {-120, 0, 260, 100}, 0, 2},
        {"the same monitors again",
         {{handle(2), {70, 0, 260, 100}}, {handle(1), {-120, 0, 70, 100}}},
         {-120, 0, 260, 100},
         0,
         2},
        {"one monitor", {{handle(1), {0, 0, 160, 90}}}, {0, 0, 160, 90}, 1, 1},
    };
    auto environment = Environment(windows, shell);
    int loads = 0;
    environment.scene = [source = environment.scene, &loads] {
        ++loads;
        return source();
    };
    Start(std::move(environment));
    for (const Case& c : cases) {
        loads = 0;
        // On the way the layout is the final one's first monitor alone.
        monitors = c.monitors.empty() ? c.monitors : std::vector<win::MonitorEntry>{c.monitors.front()};
        windows.PostMessage(window, win::WM_DISPLAYCHANGE, 0, 0);
        PlayFor(0.1);
        monitors = c.monitors;
        windows.PostMessage(window, win::WM_DISPLAYCHANGE, 0, 0);
        windows.PostMessage(window, win::WM_DISPLAYCHANGE, 0, 0);
        PlayFor(0.6);

        win::RECT rect, hostRect;
        ASSERT_TRUE(windows.GetWindowRect(window, &rect));
        ASSERT_TRUE(windows.GetWindowRect(desktop.Host(), &hostRect));
        EXPECT_EQ(rect, c.window) << c.name;
        EXPECT_EQ(hostRect, c.window) << c.name;
        EXPECT_EQ(loads, c.loads) << c.name;
        gfx::SurfaceDesc backBuffer;
        HostDevice().GetBackBufferDesc(&backBuffer);
        EXPECT_EQ(backBuffer.width, std::uint32_t(c.window.Width())) << c.name;
        EXPECT_EQ(backBuffer.height, std::uint32_t(c.window.Height())) << c.name;
        Send(win::WM_PAINT);
        EXPECT_EQ(app->Player().LastPasses().size(), c.passes) << c.name;
    }
}

// Hidden and shown again, the Light Beams slide (rays through a glow
// composite and the document's shared effect, over a picture) plays from
// its start; ten rounds of hiding and showing leave the heap and the device
// where one round does.
TEST_F(DesktopHostAppTest, AShownWallpaperPlaysAgainAndRoundsOfHidingHoldNoMore)
{
    monitors = {{reinterpret_cast<win::HMONITOR>(std::uintptr_t{1}), win::RECT{0, 0, 160, 90}}};
    store.SetDword(kSettingsKeyPath, kSleepTimeValue, 0);
    auto environment = Environment(windows, shell);
    // A checkerboard, so that the moving camera shows.
    const auto checkers = [](std::uint32_t x, std::uint32_t y) { return ((x / 8 + y / 8) % 2) ? 0x406080u : 0xC0A060u; };
    environment.scene = SceneOf(
        player_test::LightBeamsDocument(LinkKey{u"pictures\\checkers.bmp", 7}, bmp_fixture::BmpPicture(320, 180, checkers), 1));
    Start(std::move(environment));
    PlayFor(0.5);
    std::array<WindowPixels, 2> frames;
    const std::size_t moved = 160u * 90u / 20u;
    // The camera drifts at random and, at even odds at every turn, rests for
    // half a second first: how long the picture stands still after a show
    // depends on where the shared random sequence stands. It moves within a
    // few seconds (twelve rests in a row are one chance in 4096).
    const auto round = [&] {
        Send(win::WM_KXW_HIDE);
        Send(win::WM_KXW_SHOW);
        PlayFor(0.2);
        frames[0] = PresentedFrame(HostDevice());
        for (int wait = 0; wait < 20; ++wait) {
            PlayFor(0.3);
            frames[1] = PresentedFrame(HostDevice());
            if (CountRegion(frames[0], frames[1], 0, 0, 160, 90).changed > moved)
                break;
        }
    };
    round();
    const std::size_t heapAfterOne = testsupport::LiveHeapBytes();
    const std::uint32_t resourcesAfterOne = HostDevice().DefaultPoolResourceCount();
    const RegionCounts counts = CountRegion(frames[0], frames[1], 0, 0, 160, 90);
    EXPECT_GT(counts.changed, moved) << "the shown wallpaper moves";
    EXPECT_EQ(counts.lit, 160u * 90u) << "and covers the window";

    for (int i = 0; i < 9; ++i)
        round();
    EXPECT_LT(testsupport::LiveHeapBytes(), heapAfterOne + (2u << 20));
    EXPECT_EQ(HostDevice().DefaultPoolResourceCount(), resourcesAfterOne);
    EXPECT_LE(HostDevice().RenderTargetPoolBytes(), std::size_t(128) << 20);
}

TEST_F(DesktopHostAppTest, TrayMessagesAndCommandsReachTheInterface)
{
    Start(Environment(windows, shell));
    ui.calls.clear();
    EXPECT_EQ(Send(win::WM_KXW_TRAY, 1025, 0x205), 0);
    EXPECT_EQ(Send(win::WM_COMMAND, 40015), 0);
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"menu 517", "command 40015"}));
}

TEST_F(DesktopHostAppTest, CloseDestroysTheWindowAndEndsTheLoopWithZero)
{
    Start(Environment(windows, shell));
    ui.calls.clear();
    windows.PostMessage(window, win::WM_CLOSE, 0, 0);
    EXPECT_EQ(wintest::RunUntilQuit(loop, "WM_CLOSE to destroy the window and end the loop"), 0);
    EXPECT_FALSE(windows.IsWindow(window));
    EXPECT_EQ(app->Player().Scene(), nullptr);
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"remove tray"}));
}

TEST_F(DesktopHostAppTest, RefusedSceneShowsTheMessageAndFailsStartUp)
{
    auto environment = Environment(windows, shell);
    environment.scene = SceneOf({'n', 'o', 't', ' ', 'a', ' ', 's', 'c', 'e', 'n', 'e'});
    DesktopHostApp host(std::move(environment));
    EXPECT_FALSE(host.CreateManagerWindow());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "Cannot open file: Wrong file format.");
    EXPECT_EQ(errors[0].title, "Orvanta");
    EXPECT_TRUE(ui.calls.empty());
}

// The same host-finding logic against models of the Windows shell.
TEST(DesktopHostAppShellTest, HostWindowByShellVersion)
{
    wintest::UseOffscreenVideo();
    InstallPlayerDocumentClasses();
    const wintest::ShellScenario windows7{"Windows 7", {6, 1}, true};
    const wintest::ShellScenario windows10{"Windows 10", {10, 0}, true};
    const wintest::ShellScenario noWorker{"Windows 10 without a worker", {10, 0}, false};

    for (const auto& scenario : {windows7, windows10, noWorker}) {
        SCOPED_TRACE(scenario.name);
        wintest::ShellModel model(scenario);
        win::ShellWindows shell(model.windows, scenario.version);
        win::MemorySettingsStore store;
        UiLog ui;
        std::vector<ShownError> errors;
        player::DesktopHostEnvironment environment{model.windows, shell, store, [] { return kMonitors; },
                                                   SceneOf(TwoSlideDocument()), {}};
        environment.ui.makeUi = [&ui](player::DesktopUiServices) { return std::make_unique<RecordingUi>(ui); };
        environment.ui.showError = [&errors](std::string_view text, std::string_view title) {
            errors.push_back({std::string(text), std::string(title)});
        };
        DesktopHostApp host(std::move(environment));
        const bool started = host.CreateManagerWindow();
        if (scenario.name == noWorker.name) {
            // No host window: start-up fails without a message.
            EXPECT_FALSE(started);
            EXPECT_TRUE(errors.empty());
            continue;
        }
        ASSERT_TRUE(started) << host.LastError();
        const win::HWND parent = model.windows.GetParent(host.ManagerWindow());
        if (scenario.name == windows7.name) {
            EXPECT_EQ(parent, model.progman);
            EXPECT_FALSE(model.windows.IsWindowVisible(model.behindIcons.at(0)));
        } else {
            EXPECT_EQ(parent, model.behindIcons.at(0));
        }
    }
}

TEST(DesktopProgramTest, OnlyTheSingleArgumentDashDDelaysStartUp)
{
    struct Case {
        std::vector<const char*> arguments;
        bool delayed;
    };
    const Case cases[] = {
        {{"orvanta", "-d"}, true},
        {{"orvanta"}, false},
        {{"orvanta", "-d "}, false},
        {{"orvanta", "/d"}, false},
        {{"orvanta", "-D"}, false},
        {{"orvanta", "-d", "-d"}, false},
        {{"orvanta", "-dd"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(player::IsDelayedStart(int(c.arguments.size()), c.arguments.data()), c.delayed)
            << c.arguments.size() - 1 << " arguments, last '" << c.arguments.back() << "'";
}

} // namespace

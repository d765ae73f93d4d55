// Our on-screen windows on a real X server (a private Xvfb with RandR, no
// window manager unless the test plays one): monitors as the server reports
// them, display changes told to the windows, and the wallpaper window's
// place in the stack.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/Monitor.h"
#include "platform/win/Window.h"
#include "platform/win/WindowNative.h"
#include "tests/platform/win/WindowTestSupport.h"
#include "tests/platform/win/xdesktop/XTestDisplay.h"

namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 3840;
constexpr int kScreenHeight = 1080;

// One server for the program: SDL's video, once started on it, stays.
xtest::XvfbServer* SharedServer(std::string* why)
{
    static std::string reason;
    static std::unique_ptr<xtest::XvfbServer> server = [] {
        auto started = std::make_unique<xtest::XvfbServer>();
        if (!started->Start(ORVANTA_XVFB, kScreenWidth, kScreenHeight, &reason))
            return std::unique_ptr<xtest::XvfbServer>();
        setenv("DISPLAY", started->Name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        // SDL's video on X asks the session bus to hold the screen saver off:
        // not the bus of the user who runs the tests, nor one that libdbus
        // would start over the test's X server (and which outlives the test).
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        return started;
    }();
    *why = reason;
    return server.get();
}

class XDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        server = SharedServer(&why);
        if (!server)
            GTEST_SKIP() << "no X server for this test: " << why;
        client = std::make_unique<xtest::XClient>(server->Name());
        ASSERT_NE(client->Get(), nullptr);
    }
    void TearDown() override
    {
        if (client)
            RestoreScreen();
    }
    void RestoreScreen()
    {
        client->SetMonitors({});
        client->SetScreen(kScreenWidth, kScreenHeight, true);
    }

    // A shown window of our desktop surface and its X window.
    win::HWND ShowDesktopWindow()
    {
        wintest::RegisterRecorder(windows, "Wallpaper", received, win::WindowSurface::Desktop);
        const win::HWND window =
            windows.CreateWindow("Wallpaper", "", win::WS_VISIBLE, 0, 0, kScreenWidth, kScreenHeight, nullptr);
        EXPECT_NE(window, nullptr) << windows.LastError();
        if (window)
            ours = windows.GetNativeWindow(window)->X11Window();
        return window;
    }

    int MapState(unsigned long window) const
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes(client->Get(), window, &attributes) ? attributes.map_state : -1;
    }

    bool Received(UINT message) const
    {
        return std::any_of(received.begin(), received.end(),
                           [message](const wintest::Received& r) { return r.message == message; });
    }

    // Runs the loop until the stack, lowest first, begins with `expected`
    // among the windows it names.
    bool StackSettlesAs(const std::vector<unsigned long>& expected)
    {
        return wintest::RunUntil(
            loop,
            [&] {
                const std::vector<Window> stack = client->Stack();
                for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
                    const int below = xtest::StackIndex(stack, expected[i]);
                    const int above = xtest::StackIndex(stack, expected[i + 1]);
                    if (below < 0 || above < 0 || below > above)
                        return false;
                }
                return true;
            },
            2s);
    }

    xtest::XvfbServer* server = nullptr;
    std::unique_ptr<xtest::XClient> client;
    win::MainLoop loop;
    win::WindowSystem windows{loop};
    std::vector<wintest::Received> received;
    unsigned long ours = 0;
};

struct LayoutCase {
    const char* name;
    std::function<void(xtest::XClient&)> change;
    std::vector<win::RECT> monitors;
};

TEST_F(XDesktopTest, MonitorsAreTheServersOwn)
{
    std::string error;
    ASSERT_TRUE(win::SdlVideo::Start(&error)) << error;
    ASSERT_TRUE(win::SdlVideo::IsX11());
    const std::vector<LayoutCase> cases{
        {"the output alone", [](xtest::XClient&) {}, {{0, 0, 3840, 1080}}},
        {"two monitors defined on the one output",
         [](xtest::XClient& x) { x.SetMonitors({{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}); },
         {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}},
        {"three, listed in the server's order",
         [](xtest::XClient& x) { x.SetMonitors({{2560, 0, 1280, 1080}, {0, 0, 1280, 1080}, {1280, 0, 1280, 1080}}); },
         {{2560, 0, 3840, 1080}, {0, 0, 1280, 1080}, {1280, 0, 2560, 1080}}},
        {"the screen shrunk to one monitor",
         [](xtest::XClient& x) {
             x.SetScreen(1920, 1080, false);
             x.SetMonitors({{0, 0, 1920, 1080}});
         },
         {{0, 0, 1920, 1080}}},
        {"no monitor left", [](xtest::XClient& x) { x.SetScreen(1920, 1080, false); }, {}},
    };
    for (const LayoutCase& c : cases) {
        c.change(*client);
        std::vector<win::RECT> rects;
        for (const win::MonitorEntry& entry : win::QueryDisplayMonitors())
            rects.push_back(entry.rect);
        EXPECT_EQ(rects, c.monitors) << c.name;
        RestoreScreen();
    }
}

TEST_F(XDesktopTest, DisplayChangesAreToldToTheOnScreenWindows)
{
    ASSERT_NE(ShowDesktopWindow(), nullptr);
    const std::vector<LayoutCase> cases{
        {"monitors added", [](xtest::XClient& x) { x.SetMonitors({{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}); }, {}},
        {"monitors removed", [](xtest::XClient& x) { x.SetMonitors({}); }, {}},
        {"screen shrunk", [](xtest::XClient& x) { x.SetScreen(1920, 1080, false); }, {}},
        {"screen grown", [](xtest::XClient& x) { x.SetScreen(kScreenWidth, kScreenHeight, true); }, {}},
    };
    for (const LayoutCase& c : cases) {
        // What the window's own mapping brought is not the change.
        wintest::RunUntil(loop, [] { return false; }, 100ms);
        received.clear();
        c.change(*client);
        EXPECT_TRUE(wintest::RunUntil(loop, [&] { return Received(win::WM_DISPLAYCHANGE); }, 2s)) << c.name;
    }
}

// Without a window manager the server maps a window where it is asked: the
// wallpaper must not cover what was there first, at start or after a show.
TEST_F(XDesktopTest, ShownWallpaperIsBelowTheWindowsAlreadyThere)
{
    const Window normal = client->MakeWindow(false);
    const win::HWND window = ShowDesktopWindow();
    ASSERT_NE(window, nullptr);
    std::vector<Window> stack = client->Stack();
    EXPECT_LT(xtest::StackIndex(stack, ours), xtest::StackIndex(stack, normal)) << "at start";

    windows.ShowWindow(window, win::SW_HIDE);
    const Window later = client->MakeWindow(false);
    windows.ShowWindow(window, win::SW_SHOW);
    stack = client->Stack();
    ASSERT_GE(xtest::StackIndex(stack, ours), 0);
    EXPECT_LT(xtest::StackIndex(stack, ours), xtest::StackIndex(stack, normal)) << "after show";
    EXPECT_LT(xtest::StackIndex(stack, ours), xtest::StackIndex(stack, later)) << "after show";
    EXPECT_TRUE(StackSettlesAs({ours, normal, later}));
}

// Another program's desktop window (a file manager's icons) at the bottom:
// the wallpaper goes directly above it, and back there when that program
// restacks its window over ours later.
TEST_F(XDesktopTest, WallpaperStaysDirectlyAboveAnotherDesktopWindow)
{
    const Window normal = client->MakeWindow(false);
    const Window desktop = client->MakeWindow(true);
    XLowerWindow(client->Get(), desktop);
    ASSERT_NE(ShowDesktopWindow(), nullptr);
    EXPECT_TRUE(StackSettlesAs({desktop, ours, normal})) << "shown after the other desktop window";

    XWindowChanges changes{};
    changes.sibling = ours;
    changes.stack_mode = Above;
    XConfigureWindow(client->Get(), desktop, CWSibling | CWStackMode, &changes);
    XSync(client->Get(), False);
    EXPECT_TRUE(StackSettlesAs({desktop, ours, normal})) << "after the other window was raised over ours";

    // Mapped again above every normal window, it is not followed there.
    XUnmapWindow(client->Get(), desktop);
    XMapRaised(client->Get(), desktop);
    XSync(client->Get(), False);
    EXPECT_TRUE(StackSettlesAs({ours, normal, desktop}));
    wintest::RunUntil(loop, [] { return false; }, 200ms);
    const std::vector<Window> stack = client->Stack();
    EXPECT_LT(xtest::StackIndex(stack, ours), xtest::StackIndex(stack, normal));
}

// Under a reparenting window manager (played here by the test's own
// connection) the wallpaper sits in the manager's frame. To move it, the
// watch withdraws it and maps it again once the manager has let it go, or
// after its limit. Hidden at any moment of that, it stays hidden; shown, it
// is mapped again.
TEST_F(XDesktopTest, WallpaperHiddenWhileTheWatchMovesItStaysHidden)
{
    enum class Manager {
        Keeps,       // holds on to the withdrawn window: the watch maps it after its limit
        LetsGo,      // reparents it to the root at once: the watch maps it then
        FramesAgain, // lets go, then frames and maps it when the watch maps it, as xfwm4 does
    };
    struct Case {
        const char* name;
        Manager manager;
    };
    const Case cases[] = {
        {"hidden while the manager keeps it", Manager::Keeps},
        {"hidden after the manager let it go", Manager::LetsGo},
        {"hidden once the manager framed it again", Manager::FramesAgain},
    };
    for (const Case& c : cases) {
        const win::HWND window = ShowDesktopWindow();
        ASSERT_NE(window, nullptr) << c.name;
        Display* x = client->Get();
        const Window frame = client->MakeWindow(false);
        XReparentWindow(x, ours, frame, 0, 0);
        // A normal window below the frame: the wallpaper must go under it.
        const Window normal = client->MakeWindow(false);
        XLowerWindow(x, normal);
        if (c.manager == Manager::FramesAgain)
            XSelectInput(x, client->Root(), SubstructureRedirectMask);
        XSync(x, False);
        ASSERT_TRUE(wintest::RunUntil(loop, [&] { return MapState(ours) == IsUnmapped; }, 2s))
            << c.name << ": the watch never withdrew the window";
        if (c.manager != Manager::Keeps) {
            XReparentWindow(x, ours, client->Root(), 0, 0);
            XSync(x, False);
        }
        if (c.manager == Manager::FramesAgain) {
            bool requested = false;
            const auto mapRequested = [&] {
                XEvent request;
                while (!requested && XCheckTypedEvent(x, MapRequest, &request))
                    requested = request.xmaprequest.window == ours;
                return requested;
            };
            ASSERT_TRUE(wintest::RunUntil(loop, mapRequested, 2s)) << c.name << ": the watch never mapped the window";
            XSelectInput(x, client->Root(), NoEventMask);
            XReparentWindow(x, ours, frame, 0, 0);
            XMapWindow(x, ours);
            XSync(x, False);
            ASSERT_TRUE(wintest::RunUntil(loop, [&] { return MapState(ours) == IsViewable; }, 2s)) << c.name;
        }

        windows.ShowWindow(window, win::SW_HIDE);
        wintest::RunUntil(loop, [] { return false; }, win::DesktopWatch::kRemapLimit + 300ms);
        EXPECT_EQ(MapState(ours), IsUnmapped) << c.name;

        // Nothing to move any more: the watch asks for a few moves at most.
        XDestroyWindow(x, normal);
        XSync(x, False);
        windows.ShowWindow(window, win::SW_SHOW);
        EXPECT_TRUE(wintest::RunUntil(loop, [&] { return MapState(ours) == IsViewable; }, 2s)) << c.name;
        windows.DestroyWindow(window);
        XDestroyWindow(x, frame);
        XSync(x, False);
    }
}

} // namespace

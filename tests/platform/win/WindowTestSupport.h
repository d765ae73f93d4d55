#pragma once
// Helpers for the window-layer tests: headless video, running the loop until
// something happened, and a window class that records its messages.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/MainLoop.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "tests/support/BoundedWait.h"

namespace wintest {

// Every test runs without a display, whatever the environment says.
inline void UseOffscreenVideo() { setenv("SDL_VIDEODRIVER", "offscreen", 1); }

// Iterates the loop until `done` holds or `limit` passes; returns `done()`.
inline bool RunUntil(win::MainLoop& loop, const std::function<bool()>& done,
                     std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    bool timedOut = false;
    win::MainLoop::Source guard = loop.AddTimeout(limit, win::MainLoop::kPriorityMessages, [&timedOut] {
        timedOut = true;
        return false;
    });
    while (!done() && !timedOut)
        loop.Iterate(true);
    return done();
}

// Runs the loop until something quits it, as the program does, and returns
// the code it was quit with. A loop nothing quits within `limit` is quit
// (with kNeverQuit), and the test fails saying what it waited for.
inline constexpr int kNeverQuit = -1000;
inline int RunUntilQuit(win::MainLoop& loop, std::string_view what,
                        std::chrono::milliseconds limit = testsupport::kWaitLimit)
{
    bool timedOut = false;
    win::MainLoop::Source guard = loop.AddTimeout(limit, win::MainLoop::kPriorityMessages, [&] {
        timedOut = true;
        loop.Quit(kNeverQuit);
        return false;
    });
    const int code = loop.Run();
    if (timedOut)
        ADD_FAILURE() << testsupport::WaitedInVain(what, limit).message();
    return code;
}

struct Received {
    win::HWND window;
    UINT message;
    win::WPARAM wParam;
    win::LPARAM lParam;
    friend bool operator==(const Received&, const Received&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Received& received)
    {
        return out << "{window " << received.window << ", message 0x" << std::hex << received.message << std::dec
                   << ", " << received.wParam << ", " << received.lParam << "}";
    }
};

// Registers `className`, whose windows record every message into `log` and
// then leave it to DefWindowProc (so WM_CLOSE destroys them).
inline void RegisterRecorder(win::WindowSystem& windows, const std::string& className, std::vector<Received>& log,
                             win::WindowSurface surface = win::WindowSurface::None)
{
    windows.RegisterClass({className,
                           [&windows, &log](win::HWND window, UINT message, win::WPARAM wParam, win::LPARAM lParam) {
                               log.push_back({window, message, wParam, lParam});
                               return windows.DefWindowProc(window, message, wParam, lParam);
                           },
                           0, surface});
}

// The messages of `log` with number `message`, in order.
inline std::vector<Received> Only(const std::vector<Received>& log, UINT message)
{
    std::vector<Received> found;
    for (const Received& entry : log) {
        if (entry.message == message)
            found.push_back(entry);
    }
    return found;
}

} // namespace wintest

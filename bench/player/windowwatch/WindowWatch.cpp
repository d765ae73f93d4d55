// orvanta-window-watch DISPLAY TITLE
//
// Watches an X server for the hide-latency benchmark (bench/player/hide-latency):
// reports each map and unmap of a top-level window named TITLE the moment
// its notification arrives, and on request whether frames are being drawn.
// Events are read as they come (no polling), so a reported time is late by
// the server's and this process's scheduling only.
//
// Lines written, each with the CLOCK_MONOTONIC time in seconds (Python's
// time.monotonic() reads the same clock):
//   map T WINDOW        the window was mapped (or was already viewable at start)
//   unmap T WINDOW      the window was unmapped
//   changed T N         answer to "frames": N of the strip's pixels changed
// Lines read:
//   frames MS X Y W H   grab the strip [X, X+W) x [Y, Y+H) of the root window
//                       now and again MS milliseconds later and count the
//                       pixels that differ; events keep being reported meanwhile.

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Last: Xlib's macros.
#include "tests/platform/win/xdesktop/XWindowQueries.h"

namespace {

double MonotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A window may be gone by the time its name is asked for: that error is
// expected and ignored.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

void Report(const char* what, double when, unsigned long value)
{
    std::printf("%s %.6f %lu\n", what, when, value);
    std::fflush(stdout);
}

// A window of ours that is viewable before the watch began.
void ReportViewable(Display* display, std::string_view title)
{
    for (const Window window : xtest::ViewableTopLevels(display)) {
        if (xtest::HasTitle(display, window, title))
            Report("map", MonotonicSeconds(), window);
    }
}

// Reports the server's map and unmap notifications of the root's children
// that bear the title; the time is taken as the event leaves the queue.
void DrainEvents(Display* display, std::string_view title)
{
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        const double when = MonotonicSeconds();
        // A client's own copy of a notification (ICCCM withdrawal) repeats
        // the server's.
        if (event.xany.send_event)
            continue;
        if (event.type == MapNotify && xtest::HasTitle(display, event.xmap.window, title))
            Report("map", when, event.xmap.window);
        else if (event.type == UnmapNotify && xtest::HasTitle(display, event.xunmap.window, title))
            Report("unmap", when, event.xunmap.window);
    }
}

struct Strip {
    int x = 0, y = 0;
    unsigned width = 0, height = 0;
};

std::vector<unsigned long> GrabStrip(Display* display, const Strip& strip)
{
    return xtest::ScreenPixels(display, strip.x, strip.y, strip.width, strip.height);
}

// A "frames" request in progress: the strip, its first grab and when to
// take the second.
struct FrameCheck {
    Strip strip;
    std::vector<unsigned long> first;
    double due = 0;
};

std::optional<FrameCheck> StartFrameCheck(Display* display, const std::string& line)
{
    int intervalMs = 0;
    Strip strip;
    if (std::sscanf(line.c_str(), "frames %d %d %d %u %u", &intervalMs, &strip.x, &strip.y, &strip.width,
                    &strip.height) != 5)
        return std::nullopt;
    return FrameCheck{strip, GrabStrip(display, strip), MonotonicSeconds() + intervalMs / 1000.0};
}

// Reads the requests that have arrived; false once standard input has ended.
bool ReadRequests(Display* display, std::string& pending, std::optional<FrameCheck>& check)
{
    char buffer[256];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof(buffer));
    if (got <= 0)
        return false;
    pending.append(buffer, std::size_t(got));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        if (auto started = StartFrameCheck(display, pending.substr(0, end)))
            check = std::move(started);
    }
    return true;
}

int PollTimeoutMs(const std::optional<FrameCheck>& check)
{
    if (!check)
        return -1;
    const double left = check->due - MonotonicSeconds();
    return left > 0 ? int(left * 1000.0) + 1 : 0;
}

void FinishDueCheck(Display* display, std::optional<FrameCheck>& check)
{
    if (!check || MonotonicSeconds() < check->due)
        return;
    Report("changed", MonotonicSeconds(), xtest::DifferingPixels(check->first, GrabStrip(display, check->strip)));
    check.reset();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DISPLAY TITLE\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(argv[1]);
    if (!display) {
        std::fprintf(stderr, "cannot open display %s\n", argv[1]);
        return 1;
    }
    XSetErrorHandler(IgnoreXError);
    const std::string_view title = argv[2];
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    ReportViewable(display, title);

    std::string pending;
    std::optional<FrameCheck> check;
    for (;;) {
        DrainEvents(display, title);
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (poll(fds, 2, PollTimeoutMs(check)) < 0)
            continue;
        if ((fds[1].revents & (POLLIN | POLLHUP)) && !ReadRequests(display, pending, check))
            break;
        FinishDueCheck(display, check);
    }
    XCloseDisplay(display);
    return 0;
}

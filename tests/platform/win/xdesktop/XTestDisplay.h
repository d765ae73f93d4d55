#pragma once
// A private X server for the tests that need one: Xvfb with RandR on a
// display number it picks itself, and a connection of the test's own that
// changes its monitors and screen size the way xrandr does and reads the
// stacking order. Where no Xvfb can start, Start says why and the test skips.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/platform/win/xdesktop/XWindowQueries.h"
#include "tests/support/ServerProcess.h"

namespace xtest {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

class XvfbServer {
public:
    // Starts `xvfb` with a screen of `width` x `height`; false with the
    // reason in `why` when it does not come up within thirty seconds.
    bool Start(const std::string& xvfb, int width, int height, std::string* why)
    {
        if (xvfb.empty() || access(xvfb.c_str(), X_OK) != 0) {
            *why = "Xvfb was not found (Debian package xvfb)";
            return false;
        }
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const auto number = server_.Start({xvfb, "-displayfd", testserver::ServerProcess::kPipe, "-screen", "0",
                                           screen, "+extension", "RANDR", "-nolisten", "tcp", "-noreset"});
        if (!number) {
            *why = "Xvfb did not come up";
            return false;
        }
        name_ = ":" + *number;
        return true;
    }

    const std::string& Name() const { return name_; }

    void Stop() { server_.Stop(); }

private:
    testserver::ServerProcess server_;
    std::string name_;
};

// The test's own connection to the server.
class XClient {
public:
    explicit XClient(const std::string& name) : display_(XOpenDisplay(name.c_str())) {}
    ~XClient()
    {
        if (display_)
            XCloseDisplay(display_);
    }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    Display* Get() const { return display_; }
    Window Root() const { return DefaultRootWindow(display_); }

    // The screen's one output and its CRTC and mode, as Xvfb has them.
    struct Output {
        RROutput output = None;
        RRCrtc crtc = None;
        RRMode mode = None;
    };
    Output FirstOutput()
    {
        Output found;
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display_, Root());
        if (!resources)
            return found;
        if (resources->noutput > 0 && resources->ncrtc > 0 && resources->nmode > 0)
            found = {resources->outputs[0], resources->crtcs[0], resources->modes[0].id};
        XRRFreeScreenResources(resources);
        return found;
    }

    // Replaces the monitors the tests defined with `monitors`; the first
    // takes the output, as `xrandr --setmonitor NAME GEOMETRY OUTPUT` does.
    // None: the output's own monitor again.
    void SetMonitors(const std::vector<Rect>& monitors)
    {
        int count = 0;
        XRRMonitorInfo* defined = XRRGetMonitors(display_, Root(), False, &count);
        for (int i = 0; i < count; ++i) {
            char* name = XGetAtomName(display_, defined[i].name);
            if (name && std::string_view(name).starts_with(kMonitorPrefix))
                XRRDeleteMonitor(display_, Root(), defined[i].name);
            if (name)
                XFree(name);
        }
        if (defined)
            XRRFreeMonitors(defined);
        RROutput output = FirstOutput().output;
        for (std::size_t i = 0; i < monitors.size(); ++i) {
            XRRMonitorInfo info{};
            info.name = XInternAtom(display_, MonitorName(int(i)).c_str(), False);
            info.x = monitors[i].x;
            info.y = monitors[i].y;
            info.width = monitors[i].width;
            info.height = monitors[i].height;
            info.mwidth = monitors[i].width / 4;
            info.mheight = monitors[i].height / 4;
            info.noutput = i == 0 && output != None ? 1 : 0;
            info.outputs = info.noutput ? &output : nullptr;
            XRRSetMonitor(display_, Root(), &info);
        }
        XSync(display_, False);
    }

    // The screen at `width` x `height` with its output off (the output of
    // Xvfb has one mode, the size it started with), or with it on again at
    // that mode (`outputOn`).
    void SetScreen(int width, int height, bool outputOn)
    {
        const Output out = FirstOutput();
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display_, Root());
        XGrabServer(display_);
        if (!outputOn)
            XRRSetCrtcConfig(display_, resources, out.crtc, CurrentTime, 0, 0, None, RR_Rotate_0, nullptr, 0);
        XRRSetScreenSize(display_, Root(), width, height, width / 4, height / 4);
        if (outputOn) {
            RROutput output = out.output;
            XRRSetCrtcConfig(display_, resources, out.crtc, CurrentTime, 0, 0, out.mode, RR_Rotate_0, &output, 1);
        }
        XUngrabServer(display_);
        XRRFreeScreenResources(resources);
        XSync(display_, False);
    }

    // The root window's viewable children, lowest first.
    std::vector<Window> Stack() { return ViewableTopLevels(display_); }

    // A mapped top-level window of another program; typed as a desktop
    // window when `desktop`.
    Window MakeWindow(bool desktop)
    {
        XSetWindowAttributes attributes{};
        const Window window = XCreateWindow(display_, Root(), 0, 0, 200, 100, 0, CopyFromParent, InputOutput,
                                            CopyFromParent, 0, &attributes);
        if (desktop) {
            const Atom type = XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False);
            Atom value = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
            XChangeProperty(display_, window, type, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&value), 1);
        }
        XMapWindow(display_, window);
        XSync(display_, False);
        return window;
    }

private:
    static constexpr std::string_view kMonitorPrefix = "ORVANTA-TEST-";
    static std::string MonitorName(int index) { return std::string(kMonitorPrefix) + std::to_string(index); }

    Display* display_;
};

// Where `window` is in `stack`; -1 when it is not there.
inline int StackIndex(const std::vector<Window>& stack, unsigned long window)
{
    const auto found = std::find(stack.begin(), stack.end(), window);
    return found == stack.end() ? -1 : int(found - stack.begin());
}

} // namespace xtest

/*
 * Reads monitor rectangles through the RandR extension. It uses the monitor list on servers at 1.5
 * or later, and the CRTCs of connected outputs on 1.3 and 1.4. Older servers, or servers without
 * the extension, give nothing. Both readers drop zero-sized areas and number handles by position
 * in their result. QueryRandrMonitors opens its own connection around ReadRandrMonitors and closes
 * it on every return.
 */
#include "platform/win/RandrMonitors.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace win {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// index is the position in the result, not in the server's list, so dropped entries leave no gap
// in the handles.
MonitorEntry Entry(std::size_t index, int x, int y, unsigned width, unsigned height)
{
    // Handles count from 1 so that no monitor has a null handle.
    const auto handle = reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(index) + 1);
    // x -1280 with width 1280 gives right 0.
    return {handle, {x, y, x + static_cast<LONG>(width), y + static_cast<LONG>(height)}};
}

std::vector<MonitorEntry> ReadMonitors(Display* display, Window root)
{
    int count = 0;
    // True asks the server for active monitors only.
    XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count);
    std::vector<MonitorEntry> entries;
    for (int i = 0; monitors && i < count; ++i) {
        const XRRMonitorInfo& monitor = monitors[i];
        if (monitor.width > 0 && monitor.height > 0)
            entries.push_back(Entry(entries.size(), monitor.x, monitor.y, unsigned(monitor.width),
                                    unsigned(monitor.height)));
    }
    if (monitors)
        XRRFreeMonitors(monitors);
    return entries;
}

// Before RandR 1.5: every connected output that a CRTC drives; outputs that
// mirror one CRTC count once.
std::vector<MonitorEntry> ReadOutputs(Display* display, Window root)
{
    std::vector<MonitorEntry> entries;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources)
        return entries;
    std::vector<RRCrtc> seen;
    for (int i = 0; i < resources->noutput; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (!output)
            continue;
        // The CRTC is taken before the output info is freed; a disconnected output counts as
        // having none.
        const RRCrtc crtcId = output->connection == RR_Connected ? output->crtc : None;
        XRRFreeOutputInfo(output);
        // Outputs mirroring one CRTC share its id, so only the first of them adds an entry.
        if (crtcId == None || std::find(seen.begin(), seen.end(), crtcId) != seen.end())
            continue;
        seen.push_back(crtcId);
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, crtcId);
        if (!crtc)
            continue;
        if (crtc->width > 0 && crtc->height > 0)
            entries.push_back(Entry(entries.size(), crtc->x, crtc->y, crtc->width, crtc->height));
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    return entries;
}

} // namespace

std::optional<std::vector<MonitorEntry>> ReadRandrMonitors(_XDisplay* display)
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!display || !XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor))
        return std::nullopt;
    const Window root = DefaultRootWindow(display);
    // Version 1.4 takes ReadOutputs, and 2.0 or 1.5 takes ReadMonitors.
    if (major > 1 || (major == 1 && minor >= 5))
        return ReadMonitors(display, root);
    if (major == 1 && minor >= 3)
        return ReadOutputs(display, root);
    return std::nullopt;
}

std::optional<std::vector<MonitorEntry>> QueryRandrMonitors(const char* display)
{
    const std::unique_ptr<Display, DisplayCloser> connection(XOpenDisplay(display));
    if (!connection)
        return std::nullopt;
    return ReadRandrMonitors(connection.get());
}

} // namespace win

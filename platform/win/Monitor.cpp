/*
 * Lists display monitors, from RandR under X11 and otherwise from SDL's display bounds, and
 * answers selections over them. Every selection goes through Selection, which copies and
 * stable-sorts the list, then picks by index. Enumeration, union and largest size therefore agree
 * on which monitor an index means. The overloads without a list query the system on each call.
 */
#include "platform/win/Monitor.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <optional>

#include "platform/win/RandrMonitors.h"
#include "platform/win/WindowNative.h"

namespace win {

namespace {

std::vector<MonitorEntry> Selection(std::span<const MonitorEntry> monitors, int index)
{
    std::vector<MonitorEntry> sorted(monitors.begin(), monitors.end());
    // Sorted by left, then top; equal entries keep their input order. Monitors at left 1920 and
    // left 0 give index 0 to the one at 0.
    std::stable_sort(sorted.begin(), sorted.end(), [](const MonitorEntry& a, const MonitorEntry& b) {
        return a.rect.left != b.rect.left ? a.rect.left < b.rect.left : a.rect.top < b.rect.top;
    });
    if (index < 0)
        return sorted;
    // The cast is safe here, since a negative index has already returned.
    if (static_cast<std::size_t>(index) >= sorted.size())
        return {};
    return {sorted[static_cast<std::size_t>(index)]};
}

} // namespace

std::vector<MonitorEntry> QueryDisplayMonitors()
{
    std::string error;
    if (!SdlVideo::Start(&error))
        return {};
    // SDL lists the outputs of an X server, not its monitors, and keeps
    // its list from start-up: the server is asked itself.
    if (SdlVideo::IsX11()) {
        // Only a missing RandR answer falls back to SDL; an empty RandR list is returned as it is.
        if (std::optional<std::vector<MonitorEntry>> monitors = QueryRandrMonitors())
            return std::move(*monitors);
    }
    std::vector<MonitorEntry> monitors;
    const int count = SDL_GetNumVideoDisplays();
    for (int display = 0; display < count; ++display) {
        SDL_Rect bounds;
        // A display whose bounds fail is skipped, but handles follow SDL's display index, so they
        // can leave gaps.
        if (SDL_GetDisplayBounds(display, &bounds) != 0)
            continue;
        // Handles count from 1 so that no monitor has a null handle.
        const auto handle = reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(display) + 1);
        // Right and bottom are one past the last pixel: x 1920 with w 1280 gives right 3200.
        monitors.push_back({handle, {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h}});
    }
    return monitors;
}

std::size_t EnumerateMonitors(std::span<const MonitorEntry> monitors, std::vector<MonitorEntry>& out, int index)
{
    std::vector<MonitorEntry> selected = Selection(monitors, index);
    // Appends to whatever out already holds; the count returned includes those earlier entries.
    out.insert(out.end(), selected.begin(), selected.end());
    return out.size();
}

RECT GetMonitorsUnionRect(std::span<const MonitorEntry> monitors, int index)
{
    const std::vector<MonitorEntry> selected = Selection(monitors, index);
    if (selected.empty())
        return {};
    // The bounds are seeded from the first rectangle, so the origin only counts when a monitor
    // covers it. {0,0,1920,1080} and {1920,-200,3200,824} give {0,-200,3200,1080}.
    RECT bounds = selected.front().rect;
    for (const MonitorEntry& entry : selected) {
        bounds.left = std::min(bounds.left, entry.rect.left);
        bounds.top = std::min(bounds.top, entry.rect.top);
        bounds.right = std::max(bounds.right, entry.rect.right);
        bounds.bottom = std::max(bounds.bottom, entry.rect.bottom);
    }
    return bounds;
}

RECT GetLargestMonitorSize(std::span<const MonitorEntry> monitors, int index)
{
    RECT size;
    for (const MonitorEntry& entry : Selection(monitors, index)) {
        // 1920x1080 and 1080x1920 give {0,0,1920,1920}, a size no single monitor has.
        size.right = std::max(size.right, entry.rect.Width());
        size.bottom = std::max(size.bottom, entry.rect.Height());
    }
    return size;
}

std::size_t EnumerateMonitors(std::vector<MonitorEntry>& out, int index)
{
    return EnumerateMonitors(QueryDisplayMonitors(), out, index);
}

RECT GetMonitorsUnionRect(int index) { return GetMonitorsUnionRect(QueryDisplayMonitors(), index); }

RECT GetLargestMonitorSize(int index) { return GetLargestMonitorSize(QueryDisplayMonitors(), index); }

} // namespace win

#pragma once
// Monitors as the X server's RandR extension reports them: the monitors of
// RandR 1.5 where the server has them (which include monitors defined on
// part of one output, as a wide panel split in two or a multi-head adapter
// presents them), else the rectangles of the connected outputs that show
// something, one per CRTC.

#include <optional>
#include <vector>

#include "platform/win/Monitor.h"

struct _XDisplay;

namespace win {

// The monitors of the display `display` names (the default display for
// null), in the server's order; empty when the server reports none. Nothing
// when the display cannot be opened or has no RandR.
std::optional<std::vector<MonitorEntry>> QueryRandrMonitors(const char* display = nullptr);
// The same over an open connection.
std::optional<std::vector<MonitorEntry>> ReadRandrMonitors(_XDisplay* display);

} // namespace win

#pragma once
// Another client of the display, as a session manager, a crashing window
// manager or `xdotool windowclose` is: it destroys a program's top-level
// window from its own connection, without asking the program.

#include <string_view>

namespace traytest {

// Destroys the viewable top-level window of $DISPLAY titled `title` from a
// connection of its own; false when there is no such window or no display.
bool DestroyTopLevelWindow(std::string_view title);

} // namespace traytest

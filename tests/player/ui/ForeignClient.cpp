/*
 * Destroys the first viewable top-level window with the given title from a separate X connection,
 * as an outside client would, and reports whether a display and such a window were found.
 */
#include "ForeignClient.h"

#include "tests/platform/win/xdesktop/XWindowQueries.h"

#include <memory>

namespace traytest {

namespace {

// Closes the connection on every return path of DestroyTopLevelWindow.
struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

} // namespace

bool DestroyTopLevelWindow(std::string_view title)
{
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display)
        return false;
    Window found = 0;
    for (const Window window : xtest::ViewableTopLevels(display.get())) {
        if (xtest::HasTitle(display.get(), window, title)) {
            found = window;
            break;
        }
    }
    // Zero is X's None, so it stands for no match.
    if (!found)
        return false;
    XDestroyWindow(display.get(), found);
    // Waits until the server has handled the destroy, so the window is gone when this returns.
    XSync(display.get(), False);
    return true;
}

} // namespace traytest

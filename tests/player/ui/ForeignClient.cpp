#include "ForeignClient.h"

#include <X11/Xlib.h>

#include <memory>

namespace traytest {

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

bool HasTitle(Display* display, Window window, std::string_view title)
{
    char* name = nullptr;
    const bool match = XFetchName(display, window, &name) && name && std::string_view(name) == title;
    if (name)
        XFree(name);
    return match;
}

bool IsMappedAndViewable(Display* display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

} // namespace

bool DestroyTopLevelWindow(std::string_view title)
{
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display)
        return false;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display.get(), DefaultRootWindow(display.get()), &root, &parent, &children, &count))
        return false;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        if (IsMappedAndViewable(display.get(), children[i]) && HasTitle(display.get(), children[i], title))
            found = children[i];
    }
    if (children)
        XFree(children);
    if (!found)
        return false;
    XDestroyWindow(display.get(), found);
    XSync(display.get(), False);
    return true;
}

} // namespace traytest

#pragma once
// What the tests and the benchmarks that watch a program on an X server ask
// of the server: its top-level windows, their titles, and the pixels on the
// screen, to tell whether frames are being drawn.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstddef>
#include <string_view>
#include <vector>

namespace xtest {

// The root window's viewable children, lowest first.
inline std::vector<Window> ViewableTopLevels(Display* display)
{
    std::vector<Window> stack;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    XSync(display, False);
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return stack;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            stack.push_back(children[i]);
    }
    if (children)
        XFree(children);
    return stack;
}

inline bool HasTitle(Display* display, Window window, std::string_view title)
{
    char* name = nullptr;
    const bool match = XFetchName(display, window, &name) && name && std::string_view(name) == title;
    if (name)
        XFree(name);
    return match;
}

// The pixels of the screen's area [x, x + width) x [y, y + height), row by
// row; none when the area cannot be read.
inline std::vector<unsigned long> ScreenPixels(Display* display, int x, int y, unsigned width, unsigned height)
{
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, width, height, AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    for (int row = 0; row < image->height; ++row)
        for (int column = 0; column < image->width; ++column)
            pixels.push_back(XGetPixel(image, column, row));
    XDestroyImage(image);
    return pixels;
}

// How many pixels differ between two reads of the same area; 0 when either
// read failed.
inline std::size_t DifferingPixels(const std::vector<unsigned long>& before, const std::vector<unsigned long>& after)
{
    if (before.size() != after.size())
        return 0;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        changed += before[i] != after[i];
    return changed;
}

} // namespace xtest

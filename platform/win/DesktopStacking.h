#pragma once
// Where the wallpaper window belongs among the top-level windows of the
// screen: directly above the desktop windows of other programs (a file
// manager's or a desktop environment's icon window) that lie below every
// normal window, or at the very bottom when there is none. A desktop window
// stacked above a normal window is not followed: the wallpaper never covers
// a normal window.

#include <cstdint>
#include <span>

namespace win {

struct StackedWindow {
    std::uint64_t id = 0;
    bool desktop = false; // another program's desktop window
    bool kept = false;    // the window whose place is kept
};

struct StackingMove {
    bool needed = false;
    // The window to go directly above; 0 for the bottom of the stack.
    std::uint64_t above = 0;
    friend bool operator==(const StackingMove&, const StackingMove&) = default;
};

// `bottomToTop` holds the windows that count (mapped, drawn, placed by the
// window manager), lowest first. Nothing is needed when the kept window is
// not among them or already where it belongs.
StackingMove PlaceKeptWindow(std::span<const StackedWindow> bottomToTop);

} // namespace win

/*
 * Finds the lowest kept window, the target above which it belongs, and the window now directly
 * below it, and asks for a move only when those two differ.
 */
#include "platform/win/DesktopStacking.h"

#include <algorithm>

namespace win {

StackingMove PlaceKeptWindow(std::span<const StackedWindow> bottomToTop)
{
    const auto kept = std::find_if(bottomToTop.begin(), bottomToTop.end(),
                                   [](const StackedWindow& window) { return window.kept; });
    if (kept == bottomToTop.end())
        return {};
    // The highest desktop window below the lowest normal one.
    std::uint64_t target = 0;
    for (const StackedWindow& window : bottomToTop) {
        if (window.kept)
            continue;
        if (!window.desktop)
            break;
        target = window.id;
    }
    // Example: desktop 5, kept, normal 7 gives target 5 and below 5, so no move.
    const std::uint64_t below = kept == bottomToTop.begin() ? 0 : std::prev(kept)->id;
    if (below == target)
        return {};
    return {true, target};
}

} // namespace win

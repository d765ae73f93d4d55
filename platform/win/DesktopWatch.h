#pragma once
// The X desktop around our on-screen windows, watched on a connection of
// its own:
//
// - display changes: the screen resized, outputs or CRTCs changed, monitors
//   added or removed (RandR notifications, and the root window's
//   reconfiguration that comes with a change of the monitor list) are told
//   through a callback, once per event; callers settle bursts themselves;
// - stacking: the windows given to Keep stay directly above other programs'
//   desktop windows and below every normal window (DesktopStacking.h),
//   checked again shortly after any top-level window is mapped, unmapped,
//   moved in the stack or reparented. Without a window manager the window is
//   restacked directly; under a reparenting one it is withdrawn and mapped
//   again, which puts it on top of the desktop windows' layer. A manager
//   that keeps putting the window back is asked a few times, not forever.
//
// Errors of this connection (a window gone between two requests) are
// ignored; other connections' errors go to the handler that was there.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/win/DesktopStacking.h"
#include "platform/win/MainLoop.h"

struct _XDisplay;
union _XEvent;

namespace win {

class DesktopWatch {
public:
    // How long the stack may settle before it is checked.
    static constexpr std::chrono::milliseconds kStackingSettle{50};
    // A window manager that puts the window back wherever it is asked to go
    // would be asked again at every check: at most this many moves are
    // asked for within this long.
    static constexpr std::size_t kAsksPerWindow = 4;
    static constexpr std::chrono::milliseconds kAskWindow{5000};
    // The longest wait for a window manager to let a withdrawn window go.
    static constexpr std::chrono::milliseconds kRemapLimit{500};

    // Null when `display` (the default display for null) cannot be opened.
    static std::unique_ptr<DesktopWatch> Open(MainLoop& loop, std::function<void()> displayChanged,
                                              const char* display = nullptr);
    ~DesktopWatch();
    DesktopWatch(const DesktopWatch&) = delete;
    DesktopWatch& operator=(const DesktopWatch&) = delete;

    // Keeps the place of the X window `window` from now on; checks it soon.
    void Keep(std::uint64_t window);
    // Leaves the window where it is from now on: a window withdrawn to be
    // moved stays withdrawn (its owner hides or destroys it).
    void Forget(std::uint64_t window);

private:
    DesktopWatch(MainLoop& loop, _XDisplay* display, std::function<void()> displayChanged);
    void DrainEvents();
    void Handle(const _XEvent& event);
    void ScheduleStackingCheck(std::chrono::milliseconds after = kStackingSettle);
    // Whether another move may be asked for now; notes it when so.
    bool MayAsk();
    void KeepStacking();
    // The viewable top-level windows that count, lowest first, with
    // `keptTopLevel` marked as kept.
    std::vector<StackedWindow> ReadStack(std::uint64_t keptTopLevel);
    std::uint64_t TopLevelOf(std::uint64_t window);
    bool IsDesktopWindow(std::uint64_t window, int depth);
    void Restack(std::uint64_t window, std::uint64_t topLevel, std::uint64_t above);
    void MapWithdrawn();

    MainLoop& loop_;
    _XDisplay* display_;
    std::uint64_t root_ = 0;
    int randrEventBase_ = -1;
    std::function<void()> displayChanged_;
    unsigned long typeAtom_, desktopAtom_;
    std::vector<std::uint64_t> kept_;
    // When the moves of the last kAskWindow were asked for.
    std::deque<std::chrono::steady_clock::time_point> asked_;
    // The window withdrawn to be mapped again; 0 when none.
    std::uint64_t remapping_ = 0;
    MainLoop::Source readSource_, checkSource_, remapSource_;
};

} // namespace win

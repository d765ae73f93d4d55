#pragma once
// The scheduling priority of single threads. Work that must never make a
// frame late (decoding pictures ahead of their slide) runs on threads the
// system schedules behind the drawing thread: on a machine whose cores are
// all busy, the drawing thread then gets its time slices first instead of
// waiting behind a decoder's.
//
// A thread that waits for such a thread's work would wait behind everything
// else the machine runs. It may put the worker back at its own priority
// while it waits (BringToForeground), where the system lets it: on Linux an
// ordinary user may lower a thread's priority but raise it only as far as
// RLIMIT_NICE allows, which is nothing by default, so a caller must be ready
// to do the work itself instead.

#include <optional>

namespace crt {

// A thread of this process as the system names it (on Linux, its tid).
using ThreadId = int;
ThreadId ThisThreadId();

// A thread in the background, and the nice value it ran at before.
struct BackgroundThread {
    ThreadId thread = 0;
    int foregroundNiceness = 0;
};

// Lowers the calling thread's priority by kBackgroundNiceness steps (at most
// to the lowest), leaving every other thread of the process as it is; a
// thread the calling thread starts afterwards begins at the lowered priority.
// Nothing where the system refuses (the thread then runs as before).
std::optional<BackgroundThread> RunThisThreadInBackground();

// Puts `background` back at the priority it had before it went to the
// background; false where the system refuses (see above): it then stays
// where it is.
bool BringToForeground(const BackgroundThread& background);

// Sends `background` to the background again, from the foreground it was
// brought to (any thread may lower any thread's priority).
bool SendToBackground(const BackgroundThread& background);

// The nice value of `thread`; nothing once it has ended.
std::optional<int> NicenessOf(ThreadId thread);

// How far RunThisThreadInBackground lowers a thread: on Linux, its nice value
// goes up by this much.
inline constexpr int kBackgroundNiceness = 10;

} // namespace crt

#pragma once
// The scheduling priority of single threads. Work that must never make a
// frame late (decoding pictures ahead of their slide) runs on threads the
// system schedules behind the drawing thread: on a machine whose cores are
// all busy, the drawing thread then gets its time slices first instead of
// waiting behind a decoder's.

namespace crt {

// Lowers the calling thread's priority by kBackgroundNiceness steps (at most
// to the lowest), leaving every other thread of the process as it is; a
// thread the calling thread starts afterwards begins at the lowered priority.
// False where the system refuses (the thread then runs as before).
bool RunThisThreadInBackground();

// How far RunThisThreadInBackground lowers a thread: on Linux, its nice value
// goes up by this much.
inline constexpr int kBackgroundNiceness = 10;

} // namespace crt

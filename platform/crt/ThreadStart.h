#pragma once
// Threads the program starts for work that can also be done where it is
// asked for (decoding pictures, making their storage, freeing memory,
// answering other instances during start-up). The system may give no thread
// (a limit on processes, low memory): std::thread and std::jthread then throw
// std::system_error, and the work goes on without its thread. The first
// failure of each kind of thread is noted on standard error, so that a
// slower program can be told from a broken one; later ones are not.

#include <system_error>

namespace crt {

// Notes on standard error, the first time for `role` (a string literal) in
// this process, that no thread could be started for it and why.
void ReportThreadNotStarted(const char* role, const std::system_error& error);

// Runs `start`, which starts a thread and throws std::system_error when the
// system gives none: true when it started; false, reported as above, when not.
template <class Start>
bool StartThreadOrGoOnWithout(const char* role, Start&& start)
{
    try {
        start();
        return true;
    } catch (const std::system_error& error) {
        ReportThreadNotStarted(role, error);
        return false;
    }
}

// How many processors this process may run on (its affinity, as taskset or
// a container's CPU set narrow it), at least 1: what work split over
// threads can use at once. The machine's count where the affinity cannot be
// read.
unsigned ProcessorsThisProcessMayUse();

// Names the calling thread as the system lists it (/proc/PID/task/TID/comm,
// debuggers, top -H), so that a sample of the process's threads tells which
// one runs. At most 15 characters are kept; nothing where the system refuses.
void NameThisThread(const char* name);

} // namespace crt

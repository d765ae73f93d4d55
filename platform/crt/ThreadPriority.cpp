#include "platform/crt/ThreadPriority.h"

#include <algorithm>
#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace crt {

namespace {

// The lowest priority a nice value gives.
constexpr int kLowestNiceness = 19;

int BackgroundNicenessFrom(int foreground)
{
    return std::min(foreground + kBackgroundNiceness, kLowestNiceness);
}

// On Linux a nice value belongs to a thread, not to the process: with a
// thread's own id, setpriority changes that thread alone.
bool SetNiceness(ThreadId thread, int niceness)
{
    return setpriority(PRIO_PROCESS, static_cast<id_t>(thread), niceness) == 0;
}

} // namespace

ThreadId ThisThreadId()
{
    return static_cast<ThreadId>(syscall(SYS_gettid));
}

std::optional<int> NicenessOf(ThreadId thread)
{
    // -1 is a nice value as well as the failure: errno tells them apart.
    errno = 0;
    const int niceness = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    if (niceness == -1 && errno != 0)
        return std::nullopt;
    return niceness;
}

std::optional<BackgroundThread> RunThisThreadInBackground()
{
    const ThreadId thread = ThisThreadId();
    const std::optional<int> niceness = NicenessOf(thread);
    if (!niceness || !SetNiceness(thread, BackgroundNicenessFrom(*niceness)))
        return std::nullopt;
    return BackgroundThread{thread, *niceness};
}

bool BringToForeground(const BackgroundThread& background)
{
    return SetNiceness(background.thread, background.foregroundNiceness);
}

bool SendToBackground(const BackgroundThread& background)
{
    return SetNiceness(background.thread, BackgroundNicenessFrom(background.foregroundNiceness));
}

} // namespace crt

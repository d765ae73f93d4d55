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

} // namespace

bool RunThisThreadInBackground()
{
    // On Linux a nice value belongs to a thread, not to the process: with
    // the thread's own id, setpriority changes the calling thread alone.
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int niceness = getpriority(PRIO_PROCESS, thread);
    if (niceness == -1 && errno != 0)
        return false;
    return setpriority(PRIO_PROCESS, thread, std::min(niceness + kBackgroundNiceness, kLowestNiceness)) == 0;
}

} // namespace crt

/*
 * Helpers for starting worker threads. They report, once per role, a thread that could not be
 * started, count the processors the process may use, and name the calling thread.
 */
#include "platform/crt/ThreadStart.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace crt {

void ReportThreadNotStarted(const char* role, const std::system_error& error)
{
    // Function-local statics, so every call from any thread shares one set, and the mutex guards
    // it. A role already in the set returns before printing.
    static std::mutex mutex;
    static std::set<std::string> reported;
    {
        std::lock_guard lock(mutex);
        if (!reported.insert(role).second)
            return;
    }
    std::fprintf(stderr, "orvanta: no thread could be started for %s (%s); its work goes on without it\n", role,
                 error.code().message().c_str());
}

unsigned ProcessorsThisProcessMayUse()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
    // A failed affinity query falls back to the machine's count, and a count of 0 becomes 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

void NameThisThread(const char* name)
{
    // The system takes at most 15 characters and refuses a longer name whole.
    char kept[16] = {};
    std::strncpy(kept, name, sizeof kept - 1);
    pthread_setname_np(pthread_self(), kept);
}

} // namespace crt

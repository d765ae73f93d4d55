#include "platform/crt/ThreadStart.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace crt {

void ReportThreadNotStarted(const char* role, const std::system_error& error)
{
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

} // namespace crt

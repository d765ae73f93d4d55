#include "platform/crt/ThreadPriority.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

int NicenessOfThisThread()
{
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}

// A thread put in the background runs kBackgroundNiceness steps lower, and
// so do the threads it starts; the thread that started it, and threads that
// one starts later, keep their priority.
TEST(ThreadPriorityTest, OnlyTheCallingThreadRunsInBackground)
{
    const int before = NicenessOfThisThread();
    bool lowered = false;
    int background = 0, startedByIt = 0, startedLater = 0;
    std::thread([&] {
        lowered = crt::RunThisThreadInBackground();
        background = NicenessOfThisThread();
        std::thread([&] { startedByIt = NicenessOfThisThread(); }).join();
    }).join();
    std::thread([&] { startedLater = NicenessOfThisThread(); }).join();

    ASSERT_TRUE(lowered);
    EXPECT_EQ(background, std::min(before + crt::kBackgroundNiceness, 19));
    EXPECT_EQ(startedByIt, background);
    EXPECT_EQ(NicenessOfThisThread(), before);
    EXPECT_EQ(startedLater, before);
}

} // namespace

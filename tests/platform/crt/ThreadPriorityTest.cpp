#include <gtest/gtest.h>

#include "platform/crt/ThreadPriority.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#include "tests/support/BoundedWait.h"
#include "tests/support/NoRightToRaisePriority.h"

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
    std::optional<crt::BackgroundThread> lowered;
    int background = 0, startedByIt = 0, startedLater = 0;
    std::thread([&] {
        lowered = crt::RunThisThreadInBackground();
        background = NicenessOfThisThread();
        std::thread([&] { startedByIt = NicenessOfThisThread(); }).join();
    }).join();
    std::thread([&] { startedLater = NicenessOfThisThread(); }).join();

    ASSERT_TRUE(lowered);
    EXPECT_EQ(lowered->foregroundNiceness, before);
    EXPECT_EQ(background, std::min(before + crt::kBackgroundNiceness, 19));
    EXPECT_EQ(startedByIt, background);
    EXPECT_EQ(NicenessOfThisThread(), before);
    EXPECT_EQ(startedLater, before);
}

// A thread in the background, brought to the foreground by another: back at
// its old priority where the caller may raise it, left behind (and told so)
// where it may not, as an ordinary user may not; sent back, behind again.
TEST(ThreadPriorityTest, AnotherThreadBringsABackgroundThreadForwardWhereItMay)
{
    const int before = NicenessOfThisThread();
    const int behind = std::min(before + crt::kBackgroundNiceness, 19);
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<crt::BackgroundThread> lowered;
    bool done = false;
    std::thread background([&] {
        std::unique_lock lock(mutex);
        lowered = crt::RunThisThreadInBackground();
        changed.notify_all();
        // It lives, in the background, until the test is done with it.
        EXPECT_TRUE(testsupport::WaitUntil(changed, lock, [&] { return done; },
                                           "the test to end the thread it moved"));
    });
    const auto end = [&] {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        changed.notify_all();
        background.join();
    };
    const testing::AssertionResult inBackground = [&] {
        std::unique_lock lock(mutex);
        return testsupport::WaitUntil(changed, lock, [&] { return lowered.has_value(); },
                                      "the thread to put itself in the background");
    }();
    if (!inBackground)
        end();
    ASSERT_TRUE(inBackground);
    const crt::ThreadId thread = lowered->thread;
    {
        const testsupport::NoRightToRaisePriority none;
        EXPECT_FALSE(crt::BringToForeground(*lowered));
        EXPECT_EQ(crt::NicenessOf(thread), behind);
    }
    const bool raised = crt::BringToForeground(*lowered);
    const std::optional<int> foreground = crt::NicenessOf(thread);
    EXPECT_TRUE(crt::SendToBackground(*lowered));
    EXPECT_EQ(crt::NicenessOf(thread), behind);
    end();
    if (!raised)
        GTEST_SKIP() << "this user may not raise a thread's priority (RLIMIT_NICE)";
    EXPECT_EQ(foreground, before);
}

} // namespace

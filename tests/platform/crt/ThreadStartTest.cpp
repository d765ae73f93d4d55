#include <gtest/gtest.h>

#include "platform/crt/ThreadStart.h"

#include <sched.h>

#include <thread>

namespace {

// Work is split over the processors the process may run on (as taskset or
// a container narrows them), not over the machine's: a thread confined to
// one processor counts one.
TEST(ThreadStartTest, CountsTheProcessorsThisThreadMayRunOn)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(crt::ProcessorsThisProcessMayUse(), unsigned(CPU_COUNT(&allowed)));

    int first = 0;
    while (!CPU_ISSET(first, &allowed))
        ++first;
    unsigned confined = 0;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (sched_setaffinity(0, sizeof one, &one) == 0)
            confined = crt::ProcessorsThisProcessMayUse();
    }).join();
    EXPECT_EQ(confined, 1u);
}

} // namespace

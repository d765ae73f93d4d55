#pragma once
// Waits in tests for what another thread or process does: each ends within a
// limit, and one that runs out is an assertion failure that says what it
// waited for, so that a fault shows as a failed check instead of a test
// that hangs until the runner kills it.
//
//     ASSERT_TRUE(testsupport::WaitUntil([&] { return done; }, "the worker to finish"));

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <string_view>
#include <thread>

namespace testsupport {

using WaitClock = std::chrono::steady_clock;

// Generous: the tests run beside others on a loaded two-core machine, under
// the sanitizers. A wait that succeeds ends as soon as its condition holds,
// so the limit costs nothing in a passing run.
inline constexpr std::chrono::seconds kWaitLimit{30};

inline testing::AssertionResult WaitedInVain(std::string_view what, WaitClock::duration limit)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(limit).count();
    testing::AssertionResult failure = testing::AssertionFailure() << "waited ";
    if (ms % 1000 == 0)
        failure << ms / 1000 << " s";
    else
        failure << ms << " ms";
    return failure << " for " << what << ", in vain";
}

// Polls `done` until it holds or `limit` has passed.
inline testing::AssertionResult WaitUntil(const std::function<bool()>& done, std::string_view what,
                                          WaitClock::duration limit = kWaitLimit)
{
    const auto end = WaitClock::now() + limit;
    while (!done()) {
        if (WaitClock::now() >= end)
            return done() ? testing::AssertionSuccess() : WaitedInVain(what, limit);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return testing::AssertionSuccess();
}

// Waits on `changed`, with `lock` held, until `done` holds or `limit` has passed.
template <typename Predicate>
testing::AssertionResult WaitUntil(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
                                   Predicate done, std::string_view what, WaitClock::duration limit = kWaitLimit)
{
    if (changed.wait_for(lock, limit, std::move(done)))
        return testing::AssertionSuccess();
    return WaitedInVain(what, limit);
}

// Waits until `future` has its value (or exception) or `limit` has passed.
template <typename T>
testing::AssertionResult WaitUntilReady(const std::future<T>& future, std::string_view what,
                                        WaitClock::duration limit = kWaitLimit)
{
    if (future.wait_for(limit) == std::future_status::ready)
        return testing::AssertionSuccess();
    return WaitedInVain(what, limit);
}

// As WaitUntilReady, where the thread that owes the value works on the
// test's objects and cannot be stopped: neither waiting on for it nor going
// on beside it is safe, so when `limit` passes the test fails saying what it
// waited for, and the program ends.
template <typename T>
void WaitUntilReadyOrAbort(const std::future<T>& future, std::string_view what,
                           WaitClock::duration limit = kWaitLimit)
{
    const testing::AssertionResult ready = WaitUntilReady(future, what, limit);
    if (ready)
        return;
    ADD_FAILURE() << ready.message();
    std::fflush(nullptr);
    std::abort();
}

} // namespace testsupport

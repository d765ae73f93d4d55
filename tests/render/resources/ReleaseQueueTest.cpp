// Objects given to a release queue are destroyed on its thread, not the
// caller's, and all of them by the time the queue goes; where no thread can
// be started, the caller destroys each at once.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "render/resources/ReleaseQueue.h"

namespace {

// The threads that destroyed the tracked objects.
struct Destructions {
    std::mutex mutex;
    std::vector<std::thread::id> threads;
};

// Records the thread that destroys it (a moved-from one records nothing).
struct Tracked {
    explicit Tracked(std::shared_ptr<Destructions> to) : destructions(std::move(to)) {}
    Tracked(Tracked&&) noexcept = default;
    Tracked& operator=(Tracked&&) noexcept = default;

    std::shared_ptr<Destructions> destructions;
    std::vector<int> payload = std::vector<int>(1000, 7);

    ~Tracked()
    {
        if (!destructions)
            return;
        std::lock_guard lock(destructions->mutex);
        destructions->threads.push_back(std::this_thread::get_id());
    }
};

std::vector<std::thread::id> ThreadsOf(Destructions& destructions)
{
    std::lock_guard lock(destructions.mutex);
    return destructions.threads;
}

// The threads of the first `count` destructions once there are as many, or
// those there are after a long wait.
std::vector<std::thread::id> ThreadsOfFirst(Destructions& destructions, std::size_t count)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ThreadsOf(destructions).size() < count && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return ThreadsOf(destructions);
}

TEST(ReleaseQueueTest, ObjectsAreDestroyedOnTheQueuesThread)
{
    auto destructions = std::make_shared<Destructions>();
    const std::thread::id caller = std::this_thread::get_id();
    {
        ReleaseQueue queue;
        queue.Release(Tracked{destructions});
        queue.Release(Tracked{destructions});
        const std::vector<std::thread::id> threads = ThreadsOfFirst(*destructions, 2);
        ASSERT_EQ(threads.size(), 2u) << "the queue destroyed " << threads.size() << " of 2 within 60 s";
        EXPECT_NE(threads[0], caller);
        EXPECT_EQ(threads[1], threads[0]) << "one thread for the queue";
        // Those still waiting when the queue goes are destroyed with it.
        for (int i = 0; i < 20; ++i)
            queue.Release(Tracked{destructions});
    }
    const std::vector<std::thread::id> threads = ThreadsOf(*destructions);
    ASSERT_EQ(threads.size(), 22u);
    for (const std::thread::id thread : threads)
        EXPECT_NE(thread, caller);
}

TEST(ReleaseQueueTest, WithoutAThreadTheCallerDestroysEachAtOnce)
{
    auto destructions = std::make_shared<Destructions>();
    int asked = 0;
    ReleaseQueue queue([&asked](std::function<void()>) -> std::jthread {
        ++asked;
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    queue.Release(Tracked{destructions});
    ASSERT_EQ(ThreadsOf(*destructions).size(), 1u);
    queue.Release(Tracked{destructions});
    const std::vector<std::thread::id> threads = ThreadsOf(*destructions);
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads[0], std::this_thread::get_id());
    EXPECT_EQ(threads[1], std::this_thread::get_id());
    EXPECT_EQ(asked, 1) << "a thread refused once is not asked for again";
}

} // namespace

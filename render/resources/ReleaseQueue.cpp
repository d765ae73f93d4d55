/*
 * Hands objects to one worker thread that destroys them. Push stores each object under the mutex
 * and starts the thread with the first one. Work takes the whole waiting list at once and destroys
 * it outside the lock. The destructor sets m_stopping and joins, and the worker empties the list
 * before it returns.
 */
#include "render/resources/ReleaseQueue.h"

#include <system_error>

#include "platform/crt/ThreadStart.h"

ReleaseQueue::ReleaseQueue(PictureWorkerStarter start) : m_start(std::move(start)) {}

ReleaseQueue::~ReleaseQueue()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join(); // it releases what waits before it ends
}

void ReleaseQueue::Push(std::shared_ptr<void> object)
{
    {
        std::lock_guard lock(m_mutex);
        // After one failed start the thread is never tried again, and every later object is
        // released by the caller.
        if (!m_threadFailed && (m_thread.joinable() || StartThread())) {
            m_waiting.push_back(std::move(object));
            m_changed.notify_all();
            return;
        }
    }
    object.reset(); // no thread: released here, outside the lock
}

bool ReleaseQueue::StartThread()
{
    try {
        m_thread = m_start([this] { Work(); });
    } catch (const std::system_error& error) {
        crt::ReportThreadNotStarted("the release queue", error);
        m_threadFailed = true;
    }
    return m_thread.joinable();
}

void ReleaseQueue::Work()
{
    crt::NameThisThread("release");
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
        if (m_waiting.empty())
            return; // stopping, with nothing left
        // Swapping the list out lets Push keep adding while this batch is destroyed unlocked.
        std::vector<std::shared_ptr<void>> batch = std::exchange(m_waiting, {});
        lock.unlock();
        batch.clear();
        lock.lock();
    }
}

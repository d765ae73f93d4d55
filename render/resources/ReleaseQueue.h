#pragma once
// Objects whose memory is given back on a thread of their own. Freeing a
// decoded 4096 x 4096 picture returns 64 MiB of pages to the system, which
// takes about 10 ms here: longer than a frame may wait for what loads ahead
// of its slide. Prepared pictures done with go here too, with what their
// workers prepared and no one took; workers at the priority of the thread
// that let them go are joined here.
//
// The thread starts with the first object handed over and waits for more
// until the queue goes, which releases whatever is still waiting first.
// Where no thread can be started (reported once), objects are released at
// once by the caller.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "render/resources/PreparedPictures.h"

class ReleaseQueue {
public:
    explicit ReleaseQueue(PictureWorkerStarter start = CurrentPictureWorkerStarter());
    ~ReleaseQueue();
    ReleaseQueue(const ReleaseQueue&) = delete;
    ReleaseQueue& operator=(const ReleaseQueue&) = delete;

    // Takes `object` (moved from) and destroys it on the queue's thread.
    template <class T>
    void Release(T&& object)
    {
        static_assert(!std::is_lvalue_reference_v<T>, "hand the object over as an rvalue");
        Push(std::make_shared<std::decay_t<T>>(std::move(object)));
    }

private:
    void Push(std::shared_ptr<void> object);
    bool StartThread();
    void Work();

    PictureWorkerStarter m_start;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::shared_ptr<void>> m_waiting;
    bool m_stopping = false;
    bool m_threadFailed = false;
    std::jthread m_thread;
};

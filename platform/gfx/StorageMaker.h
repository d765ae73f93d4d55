#pragma once
// Texture storage made on a thread of its own, on a GL context that shares
// objects with the drawing one, so that no frame waits while GL makes (and a
// software rasteriser zero-fills) the storage of a large picture.
//
// The drawing thread orders storage of a size, levels and format
// (Device::OrderStorage) and goes on drawing; the maker's thread makes the
// orders one after another in the order they came, sets a fence behind each
// and flushes, and leaves nothing bound on its context, so that the storage
// goes as soon as the drawing context deletes it. Once the order is ready,
// taking it makes the drawing context wait on that fence (on the GPU side,
// which has nothing left to wait for by then) and hands the storage over as
// a SpareStorage, which a texture adopts (Texture::AdoptStorage) instead of
// making storage of its own.
//
// An order dropped before the maker came to it is never made: the orders
// behind it do not wait for it, and a maker stopped with dropped orders
// queued stops at once. One dropped while it was being made is deleted on
// the maker's context once made. Where the system gives no thread the maker
// does not run (reported once), its orders are empty, and pictures make
// their storage on the drawing thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/gfx/Context.h"
#include "platform/gfx/RenderTargetPool.h"
#include "platform/gfx/Texture.h"

namespace gfx {

class StorageMaker;

// Test hook: called on a maker's thread before it makes each order
// (MakingOrder), and on the thread that stops a maker once it has told the
// maker to stop, before it waits for the maker's thread (Stopping); outside
// every lock of the maker, so that a test can hold a maker at an order and
// let it go when it is told to stop.
enum class StorageMakerStep { MakingOrder, Stopping };
using StorageMakerHook = std::function<void(StorageMakerStep step)>;
void SetStorageMakerHookForTesting(StorageMakerHook hook);

// One order of storage: empty when none was ordered (no maker). Used on the
// drawing thread.
class StorageOrder {
public:
    StorageOrder() = default;
    StorageOrder(StorageOrder&&) noexcept = default;
    StorageOrder& operator=(StorageOrder&& other) noexcept;
    ~StorageOrder();

    bool Empty() const { return !job_; }
    // Whether the storage is made (or could not be: taking it gives nothing).
    bool Ready() const;
    // The storage, once ready (waiting for it otherwise); empty when it could
    // not be made or the device is gone. The order is empty afterwards.
    SpareStorage Take();

private:
    friend class StorageMaker;
    struct Job;
    StorageOrder(std::shared_ptr<DeviceLink> link, std::shared_ptr<Job> job) : link_(std::move(link)), job_(std::move(job)) {}
    void Drop();

    std::shared_ptr<DeviceLink> link_;
    std::shared_ptr<Job> job_;
};

class StorageMaker {
public:
    // Starts the thread with `context` current on it; when no thread can be
    // started, the maker does not run.
    StorageMaker(std::unique_ptr<SharedContext> context, std::shared_ptr<DeviceLink> link);
    // Finishes the order being made, makes none of those queued behind it
    // (taking them gives nothing), then stops. Storage made and not taken
    // goes with the device's contexts.
    ~StorageMaker();
    StorageMaker(const StorageMaker&) = delete;
    StorageMaker& operator=(const StorageMaker&) = delete;

    // Whether the thread runs with its context current.
    bool Running();
    // An empty order when the maker does not run.
    StorageOrder Order(const RenderTargetKey& key);

    // Storages the makers of this process have made, dropped ones among them.
    static std::uint64_t StoragesMade();

private:
    void Work();
    // The next order not dropped, taken off the queue, or null once stopping.
    std::shared_ptr<StorageOrder::Job> NextOrder(std::unique_lock<std::mutex>& lock);
    static void Make(StorageOrder::Job& job);

    std::unique_ptr<SharedContext> context_;
    std::shared_ptr<DeviceLink> link_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<StorageOrder::Job>> queue_;
    bool started_ = false;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace gfx

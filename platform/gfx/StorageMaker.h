#pragma once
// Texture storage made on a thread of its own, on a GL context that shares
// objects with the drawing one, so that no frame waits while GL makes (and a
// software rasteriser zero-fills) the storage of a large picture.
//
// The drawing thread orders storage of a size, levels and format
// (Device::OrderStorage) and goes on drawing; the maker's thread makes it,
// sets a fence behind it and flushes. Once the order is ready, taking it
// makes the drawing context wait on that fence (on the GPU side, which has
// nothing left to wait for by then) and hands the storage over as a
// SpareStorage, which a texture adopts (Texture::AdoptStorage) instead of
// making storage of its own. Storage of an order dropped before it was taken
// is deleted.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/gfx/Context.h"
#include "platform/gfx/RenderTargetPool.h"
#include "platform/gfx/Texture.h"

namespace gfx {

class StorageMaker;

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
    // Starts the thread with `context` current on it.
    StorageMaker(std::unique_ptr<SharedContext> context, std::shared_ptr<DeviceLink> link);
    // Makes what was ordered and not dropped, then stops; storage no order
    // took is deleted on the maker's context.
    ~StorageMaker();
    StorageMaker(const StorageMaker&) = delete;
    StorageMaker& operator=(const StorageMaker&) = delete;

    // Whether the thread runs with its context current.
    bool Running();
    StorageOrder Order(const RenderTargetKey& key);

private:
    void Work();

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

#include "platform/gfx/StorageMaker.h"

#include <utility>

#include "platform/gfx/GlObjects.h"
#include "platform/gfx/TextureUnits.h"

namespace gfx {

// What the two threads share of one order.
struct StorageOrder::Job {
    RenderTargetKey key;
    std::mutex mutex;
    std::condition_variable made;
    bool done = false;
    bool dropped = false; // the maker deletes what it makes
    unsigned name = 0;
    GLsync fence = nullptr;
};

StorageOrder& StorageOrder::operator=(StorageOrder&& other) noexcept
{
    if (this != &other) {
        Drop();
        link_ = std::move(other.link_);
        job_ = std::move(other.job_);
    }
    return *this;
}

StorageOrder::~StorageOrder() { Drop(); }

bool StorageOrder::Ready() const
{
    if (!job_)
        return true;
    std::lock_guard lock(job_->mutex);
    return job_->done;
}

SpareStorage StorageOrder::Take()
{
    if (!job_)
        return {};
    std::shared_ptr<Job> job = std::exchange(job_, nullptr);
    unsigned name = 0;
    GLsync fence = nullptr;
    {
        std::unique_lock lock(job->mutex);
        job->made.wait(lock, [&] { return job->done; });
        name = std::exchange(job->name, 0u);
        fence = std::exchange(job->fence, nullptr);
    }
    const bool alive = link_ && link_->device;
    if (fence && alive) {
        // The maker's commands come before anything this context does with the storage.
        glWaitSync(fence, 0, GL_TIMEOUT_IGNORED);
        glDeleteSync(fence);
    }
    if (!name || !alive)
        return {};
    // New storage, as a texture's own would be; ordered for pictures.
    ++link_->textureStoragesMade;
    ++link_->contentsStoragesMade;
    return SpareStorage(link_, job->key, name);
}

void StorageOrder::Drop()
{
    if (!job_)
        return;
    {
        // Not made yet: the maker deletes it, and no one waits for it.
        std::lock_guard lock(job_->mutex);
        if (!job_->done) {
            job_->dropped = true;
            job_.reset();
            return;
        }
    }
    // Made: handed over and deleted as any spare storage is.
    Take();
}

StorageMaker::StorageMaker(std::unique_ptr<SharedContext> context, std::shared_ptr<DeviceLink> link)
    : context_(std::move(context)), link_(std::move(link))
{
    thread_ = std::thread([this] { Work(); });
}

StorageMaker::~StorageMaker()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool StorageMaker::Running()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return started_; });
    return running_;
}

StorageOrder StorageMaker::Order(const RenderTargetKey& key)
{
    auto job = std::make_shared<StorageOrder::Job>();
    job->key = key;
    {
        std::lock_guard lock(mutex_);
        if (!running_ || stopping_)
            return {};
        queue_.push_back(job);
    }
    changed_.notify_all();
    return StorageOrder(link_, std::move(job));
}

void StorageMaker::Work()
{
    const bool current = context_->MakeCurrent();
    std::unique_lock lock(mutex_);
    started_ = true;
    running_ = current;
    changed_.notify_all();
    if (!current)
        return;
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty())
            break;
        std::shared_ptr<StorageOrder::Job> job = queue_.front();
        queue_.pop_front();
        lock.unlock();
        unsigned name = MakeTextureStorage(job->key);
        if (name && glGetError() != GL_NO_ERROR) {
            glDeleteTextures(1, &name);
            name = 0;
        }
        const GLsync fence = name ? glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0) : nullptr;
        glFlush();
        {
            std::lock_guard jobLock(job->mutex);
            job->done = true;
            if (job->dropped) {
                if (fence)
                    glDeleteSync(fence);
                if (name)
                    glDeleteTextures(1, &name);
            } else {
                job->name = name;
                job->fence = fence;
            }
        }
        job->made.notify_all();
        lock.lock();
    }
    lock.unlock();
    context_->ReleaseCurrent();
}

} // namespace gfx

#include "platform/gfx/StorageMaker.h"

#include <atomic>
#include <utility>

#include "platform/crt/ThreadStart.h"
#include "platform/gfx/GlObjects.h"
#include "platform/gfx/TextureUnits.h"

namespace gfx {

// What the two threads share of one order.
struct StorageOrder::Job {
    RenderTargetKey key;
    std::mutex mutex;
    std::condition_variable made;
    bool done = false;
    bool dropped = false; // no one takes it: the maker skips it, or deletes it once made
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
        // Not made yet: the maker skips it (or deletes it, when it is being
        // made now), and no one waits for it.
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

namespace {

std::atomic<std::uint64_t> g_storagesMade{0};
std::mutex g_hookMutex;
StorageMakerHook g_hook;

void RunHook(StorageMakerStep step)
{
    StorageMakerHook hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_hook;
    }
    if (hook)
        hook(step);
}

} // namespace

void SetStorageMakerHookForTesting(StorageMakerHook hook)
{
    std::lock_guard lock(g_hookMutex);
    g_hook = std::move(hook);
}

StorageMaker::StorageMaker(std::unique_ptr<SharedContext> context, std::shared_ptr<DeviceLink> link)
    : context_(std::move(context)), link_(std::move(link))
{
    const auto start = [this] { thread_ = std::thread([this] { Work(); }); };
    if (!crt::StartThreadOrGoOnWithout("making pictures' storage", start)) {
        // Not running: orders are empty, and pictures make their own storage.
        std::lock_guard lock(mutex_);
        started_ = true;
    }
}

StorageMaker::~StorageMaker()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    RunHook(StorageMakerStep::Stopping);
    if (thread_.joinable())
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

std::uint64_t StorageMaker::StoragesMade() { return g_storagesMade.load(); }

void StorageMaker::Work()
{
    crt::NameThisThread("picture-storage");
    const bool current = context_->MakeCurrent();
    std::unique_lock lock(mutex_);
    started_ = true;
    running_ = current;
    changed_.notify_all();
    if (!current)
        return;
    while (std::shared_ptr<StorageOrder::Job> job = NextOrder(lock)) {
        lock.unlock();
        RunHook(StorageMakerStep::MakingOrder);
        Make(*job);
        lock.lock();
    }
    lock.unlock();
    context_->ReleaseCurrent();
}

std::shared_ptr<StorageOrder::Job> StorageMaker::NextOrder(std::unique_lock<std::mutex>& lock)
{
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) {
            // The device goes: what is queued would only be deleted again.
            // Taking one of them gives nothing.
            for (const auto& unmade : queue_) {
                std::lock_guard jobLock(unmade->mutex);
                unmade->done = true;
                unmade->made.notify_all();
            }
            queue_.clear();
            return nullptr;
        }
        std::shared_ptr<StorageOrder::Job> job = std::move(queue_.front());
        queue_.pop_front();
        bool dropped = false;
        {
            std::lock_guard jobLock(job->mutex);
            // No one takes a dropped order: it is skipped, so the orders
            // behind it do not wait for storage that would be deleted at once.
            dropped = job->dropped;
            if (dropped)
                job->done = true;
        }
        if (!dropped)
            return job;
    }
}

void StorageMaker::Make(StorageOrder::Job& job)
{
    unsigned name = MakeTextureStorage(job.key);
    if (name && glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        name = 0;
    }
    if (name)
        ++g_storagesMade;
    const GLsync fence = name ? glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0) : nullptr;
    glFlush();
    {
        std::lock_guard jobLock(job.mutex);
        job.done = true;
        if (job.dropped) {
            // Dropped while it was being made.
            if (fence)
                glDeleteSync(fence);
            if (name)
                glDeleteTextures(1, &name);
        } else {
            job.name = name;
            job.fence = fence;
        }
    }
    job.made.notify_all();
}

} // namespace gfx

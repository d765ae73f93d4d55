#include "render/resources/PreparedPictures.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "platform/crt/ThreadPriority.h"
#include "platform/crt/ThreadStart.h"
#include "platform/picture/BlockCompression.h"
#include "platform/picture/DecodeStop.h"
#include "platform/picture/PixelFormat.h"

namespace {

std::atomic<unsigned> g_pictureLoadThreads{0};
std::atomic<std::size_t> g_workersRunning{0};
thread_local PreparedPictures* t_preparedPictures = nullptr;

// The starter and the hook tests put in place. Never destroyed: a worker let
// go may still look for the hook while the program's statics are destroyed
// at exit.
struct TestHooks {
    std::mutex mutex;
    PictureWorkerStarter starter;
    PictureWorkerHook hook;
};

TestHooks& Hooks()
{
    static TestHooks* const hooks = new TestHooks;
    return *hooks;
}

// Pictures being prepared behind the drawing thread, in every scene at once.
// A scene that goes lets its workers go without waiting for them, and one
// that has begun a picture finishes its current step at nice +10 first: a
// display that comes and goes, or hides and shows in a row, would otherwise
// leave a scene's worth of workers, each holding a picture's decoded
// image, behind every scene. A background worker takes a place here before
// it begins a picture and gives it back when the picture is done, so that
// however many scenes came and went, the pictures in preparation and the
// memory they hold stay within one scene's loading ahead. A worker waiting
// for a place holds no picture; told to stop, it ends at once. The places
// grow with the picture threads: with SetPictureLoadThreads, which wakes the
// waiting workers, and with the processors the process may use, which
// nothing reports, so that waiting workers look again every so often.
// Never destroyed, as the test hooks.
class BackgroundPlaces {
public:
    // Waits for a place; false when `stopping` was set first.
    bool Take(const std::atomic<bool>& stopping)
    {
        std::unique_lock lock(m_mutex);
        const auto given = [&] { return stopping.load() || m_taken < PictureLoadThreads(); };
        while (!m_changed.wait_for(lock, kLookAgainEvery, given)) {
        }
        if (stopping.load())
            return false;
        ++m_taken;
        return true;
    }
    void Give()
    {
        {
            std::lock_guard lock(m_mutex);
            --m_taken;
        }
        m_changed.notify_all();
    }
    // Wakes the workers waiting for a place, so that those told to stop end
    // and those that a place has come for take it.
    void WakeWaiting()
    {
        // Taking the lock orders this after a waiter's look at its flag.
        { std::lock_guard lock(m_mutex); }
        m_changed.notify_all();
    }
    unsigned Taken()
    {
        std::lock_guard lock(m_mutex);
        return m_taken;
    }

private:
    // How often a waiting worker looks whether the processors widened.
    static constexpr std::chrono::milliseconds kLookAgainEvery{250};

    std::mutex m_mutex;
    std::condition_variable m_changed;
    unsigned m_taken = 0;
};

BackgroundPlaces& Places()
{
    static BackgroundPlaces* const places = new BackgroundPlaces;
    return *places;
}

// A place taken, given back when it goes.
class BackgroundPlace {
public:
    BackgroundPlace() = default;
    static BackgroundPlace Take(const std::atomic<bool>& stopping)
    {
        BackgroundPlace place;
        place.m_held = Places().Take(stopping);
        return place;
    }
    BackgroundPlace(BackgroundPlace&& other) noexcept : m_held(std::exchange(other.m_held, false)) {}
    BackgroundPlace& operator=(BackgroundPlace&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_held = std::exchange(other.m_held, false);
        }
        return *this;
    }
    ~BackgroundPlace() { Release(); }
    explicit operator bool() const { return m_held; }
    void Release()
    {
        if (std::exchange(m_held, false))
            Places().Give();
    }

private:
    bool m_held = false;
};

// Pictures each worker may have prepared ahead of the one the loader waits
// for: one keeps every worker busy while the loader uploads (measured: two
// were no faster), and waiting pictures do not pile up in memory.
constexpr std::size_t kWindowPerThread = 1;

// The levels of a block-compressed `image` decoded to the pixels GL stores
// for them; none for an image of another format, or when the decode on this
// thread is told to stop (looked at between rows of blocks).
std::vector<gfx::Image> DecodedBlockLevels(const gfx::TextureImage& image)
{
    std::vector<gfx::Image> decoded;
    if (image.levels.empty() || !gfx::IsBlockCompressed(image.levels.front().PixelFormat()))
        return decoded;
    decoded.reserve(image.levels.size());
    for (const gfx::Image& level : image.levels) {
        gfx::Image pixels = gfx::Image::ForOverwrite(level.Width(), level.Height(), gfx::Format::A8R8G8B8);
        if (!gfx::DecodeBlockCompressed(level.PixelFormat(), level.Bytes().data(), level.Width(), level.Height(),
                                        pixels.Bytes().data()))
            return {};
        decoded.push_back(std::move(pixels));
    }
    return decoded;
}

void RunWorkerHook(std::span<const std::uint8_t> bytes)
{
    PictureWorkerHook hook;
    {
        TestHooks& hooks = Hooks();
        std::lock_guard lock(hooks.mutex);
        hook = hooks.hook;
    }
    if (hook)
        hook(bytes);
}

} // namespace

unsigned PictureLoadThreads()
{
    if (const unsigned chosen = g_pictureLoadThreads.load())
        return std::min(chosen, kMaxPictureLoadThreads);
    return std::clamp(crt::ProcessorsThisProcessMayUse(), 1u, kMaxPictureLoadThreads);
}

void SetPictureLoadThreads(unsigned threads)
{
    g_pictureLoadThreads.store(threads);
    // More places may be free now.
    Places().WakeWaiting();
}

PictureWorkerStarter CurrentPictureWorkerStarter()
{
    TestHooks& hooks = Hooks();
    std::lock_guard lock(hooks.mutex);
    if (hooks.starter)
        return hooks.starter;
    return [](std::function<void()> work) { return std::jthread(std::move(work)); };
}

void SetPictureWorkerStarterForTesting(PictureWorkerStarter starter)
{
    TestHooks& hooks = Hooks();
    std::lock_guard lock(hooks.mutex);
    hooks.starter = std::move(starter);
}

void SetPictureWorkerHookForTesting(PictureWorkerHook hook)
{
    TestHooks& hooks = Hooks();
    std::lock_guard lock(hooks.mutex);
    hooks.hook = std::move(hook);
}

std::size_t PictureWorkersRunning()
{
    return g_workersRunning.load();
}

unsigned PicturesInPreparationBehind()
{
    return Places().Taken();
}

struct PreparedPictures::Shared {
    struct Entry {
        crt::SharedBytes bytes;
        Prepared prepared;
        bool done = false;
        bool finished = false; // false when memory ran out on the worker
        // The loader took a later picture first, or prepared this one itself,
        // or the workers were told to stop: a worker does not begin it, or
        // stops at the end of its current step, and keeps nothing of it.
        // Set under the lock; also read without it between a worker's steps.
        std::atomic<bool> dropped{false};
        std::size_t worker = 0; // the worker that began it
    };

    struct Worker {
        // Where it runs behind the other threads: the thread and the
        // priority it came from.
        std::optional<crt::BackgroundThread> background;
        // Brought to the foreground while a taker waits for its picture.
        bool broughtForward = false;
    };

    Shared(std::vector<crt::SharedBytes> pictures, gfx::TextureLoadOptions options, BlockLevels blocks,
           WorkerPriority priority)
        : options(options), blocks(blocks), priority(priority)
    {
        // Made in place: an entry's flag never moves while workers read it.
        entries = std::vector<Entry>(pictures.size());
        for (std::size_t i = 0; i < pictures.size(); ++i)
            entries[i].bytes = std::move(pictures[i]);
    }

    // Tells the workers to stop; the pictures they prepared and no one took
    // are handed back, to be freed by the caller.
    std::vector<Prepared> Stop()
    {
        std::vector<Prepared> untaken;
        {
            std::lock_guard lock(mutex);
            stopping = true;
            for (Entry& entry : entries) {
                entry.dropped = true;
                if (entry.done && entry.prepared.image)
                    untaken.push_back(std::exchange(entry.prepared, {}));
            }
        }
        changed.notify_all();
        if (priority == WorkerPriority::Background)
            Places().WakeWaiting();
        return untaken;
    }

    // Prepares `bytes`; nothing when told to stop first. Every step of it
    // (decoding, sizing, each level, decoding blocks) runs inside `stop`'s
    // scope and looks at it between bands of rows: a worker let go ends
    // within a few rows' time.
    std::optional<Prepared> Prepare(std::span<const std::uint8_t> bytes, const std::atomic<bool>* stop) const
    {
        const gfx::DecodeStopScope scope(stop);
        Prepared prepared;
        prepared.image = gfx::PrepareTextureImage(bytes, options, prepared.error);
        if (prepared.image && blocks == BlockLevels::AlsoDecoded)
            prepared.decodedLevels = DecodedBlockLevels(*prepared.image);
        if (stop && gfx::DecodeStopped())
            return std::nullopt;
        return prepared;
    }

    void Work(std::size_t self);
    // A worker's thread ended, or its work was dropped without running.
    void WorkerEnded();
    // Makes the worker preparing `entry` run no longer behind the taker that
    // waits for it; false when it runs behind and cannot be brought forward.
    bool BringForwardWorkerOf(const Entry& entry);
    std::size_t Find(std::span<const std::uint8_t> bytes) const;

    const gfx::TextureLoadOptions options;
    const BlockLevels blocks;
    const WorkerPriority priority;
    std::size_t window = kWindowPerThread; // how far ahead of the taker workers may go
    std::mutex mutex;
    std::condition_variable changed;
    // Sized before any worker starts: workers hold indices into it.
    std::vector<Entry> entries;
    std::size_t next = 0;  // the next picture a worker starts
    std::size_t taken = 0; // pictures before this one are taken or dropped
    // Set under the lock; also read without it between a worker's steps.
    std::atomic<bool> stopping{false};
    // One for each worker asked for, sized before any starts.
    std::vector<Worker> workerStates;
    // Workers handed to a starter whose work has not ended (or been dropped):
    // with none left, a picture no worker finished never comes from one.
    std::size_t workersLeft = 0;

    // Held by a worker's work for as long as it may run: counted from when
    // it is handed to the starter until its last copy goes (the work ended,
    // or the starter dropped it unrun or threw).
    class Presence {
    public:
        explicit Presence(std::shared_ptr<Shared> shared) : m_shared(std::move(shared))
        {
            // Counted before the worker starts, so that a test that waits
            // for the workers to end never misses one still starting.
            ++g_workersRunning;
            std::lock_guard lock(m_shared->mutex);
            ++m_shared->workersLeft;
        }
        ~Presence()
        {
            m_shared->WorkerEnded();
            // What it shares is let go before the thread counts as ended.
            m_shared.reset();
            --g_workersRunning;
        }
        Presence(const Presence&) = delete;
        Presence& operator=(const Presence&) = delete;

        void Run(std::size_t self) const { m_shared->Work(self); }

    private:
        std::shared_ptr<Shared> m_shared;
    };
};

PreparedPictures::PreparedPictures(std::vector<crt::SharedBytes> pictures, gfx::TextureLoadOptions options,
                                   unsigned threads, BlockLevels blocks, WorkerPriority priority,
                                   const PictureWorkerStarter& start)
    : m_shared(std::make_shared<Shared>(std::move(pictures), options, blocks, priority))
{
    StartWorkers(std::min<std::size_t>(threads, m_shared->entries.size()), start);
}

PreparedPictures::~PreparedPictures()
{
    LetWorkersGo();
}

void PreparedPictures::StartWorkers(std::size_t count, const PictureWorkerStarter& start)
{
    m_workers.reserve(count);
    // Workers find their state by index: it never moves while they run.
    m_shared->workerStates.resize(count);
    try {
        for (std::size_t i = 0; i < count; ++i) {
            m_workers.push_back(start([presence = std::make_shared<Shared::Presence>(m_shared), i] {
                presence->Run(i);
            }));
            // The window grows with the workers that run, so each keeps
            // one picture ahead however many started.
            std::lock_guard lock(m_shared->mutex);
            m_shared->window = m_workers.size() * kWindowPerThread;
        }
    } catch (const std::system_error& error) {
        // No more threads to be had: the load goes on with those started.
        // Pictures no worker reaches are prepared by the loading thread.
        crt::ReportThreadNotStarted("the picture workers", error);
    } catch (...) {
        // The destructor does not run for a constructor that throws: the
        // started workers must not wait for a loader that never comes.
        LetWorkersGo();
        throw;
    }
    m_shared->changed.notify_all();
}

void PreparedPictures::LetWorkersGo()
{
    // Freed here, on the caller's thread, not kept until the last worker ends.
    const std::vector<Prepared> untaken = m_shared->Stop();
    // A worker behind the caller may take many times as long as the caller
    // would to finish the picture in hand: nothing waits for it. It holds
    // its share of the bytes and of the entries until it ends.
    if (m_shared->priority == WorkerPriority::Background)
        for (std::jthread& worker : m_workers)
            worker.detach();
    m_workers.clear(); // joins those at the caller's priority
}

void PreparedPictures::Shared::Work(std::size_t self)
{
    std::optional<crt::BackgroundThread> background;
    if (priority == WorkerPriority::Background) {
        crt::NameThisThread("pictures-ahead");
        background = crt::RunThisThreadInBackground();
    } else {
        crt::NameThisThread("pictures");
    }
    std::unique_lock lock(mutex);
    Worker& worker = workerStates[self];
    worker.background = background;
    BackgroundPlace place;
    for (;;) {
        changed.wait(lock, [this] { return stopping || next >= entries.size() || next < taken + window; });
        if (stopping || next >= entries.size())
            return;
        if (priority == WorkerPriority::Background && !place) {
            // Waits for let-go workers of earlier scenes to end their
            // pictures; then looks at the list again, which may have moved on.
            lock.unlock();
            place = BackgroundPlace::Take(stopping);
            lock.lock();
            if (!place)
                return;
            // The list moved on meanwhile and has nothing for it yet: the
            // place is not held while it waits.
            if (!stopping && next < entries.size() && next >= taken + window)
                place.Release();
            continue;
        }
        const std::size_t index = next++;
        Entry& entry = entries[index];
        entry.worker = self;
        const std::span<const std::uint8_t> bytes = entry.bytes.Span();
        lock.unlock();
        std::optional<Prepared> prepared;
        bool finished = true;
        try {
            RunWorkerHook(bytes);
            // A picture no one will take is not begun, nor gone on with: the
            // loader that prepares it itself meanwhile does not share the
            // processor with a copy of its own work.
            if (!entry.dropped.load())
                prepared = Prepare(bytes, &entry.dropped);
        } catch (const std::bad_alloc&) {
            // The loader prepares it again itself, and fails as it would alone.
            finished = false;
        }
        place.Release();
        if (stopping.load())
            return;
        // What no one takes is freed here, unlocked.
        if (entry.dropped.load())
            prepared.reset();
        lock.lock();
        if (prepared && !entry.dropped)
            entry.prepared = std::move(*prepared);
        entry.finished = finished;
        entry.done = true;
        // No one waits for the next picture yet: it is prepared behind the
        // other threads again.
        if (worker.broughtForward) {
            crt::SendToBackground(*worker.background);
            worker.broughtForward = false;
        }
        changed.notify_all();
    }
}

void PreparedPictures::Shared::WorkerEnded()
{
    {
        std::lock_guard lock(mutex);
        --workersLeft;
    }
    // A taker waiting for a picture this worker had begun prepares it itself.
    changed.notify_all();
}

bool PreparedPictures::Shared::BringForwardWorkerOf(const Entry& entry)
{
    Worker& worker = workerStates[entry.worker];
    if (!worker.background || worker.broughtForward)
        return true;
    worker.broughtForward = crt::BringToForeground(*worker.background);
    return worker.broughtForward;
}

std::size_t PreparedPictures::Shared::Find(std::span<const std::uint8_t> bytes) const
{
    for (std::size_t i = taken; i < entries.size(); ++i)
        if (entries[i].bytes.Span().data() == bytes.data() && entries[i].bytes.Size() == bytes.size())
            return i;
    return entries.size();
}

std::optional<PreparedPictures::Prepared> PreparedPictures::Take(std::span<const std::uint8_t> bytes)
{
    Shared& shared = *m_shared;
    std::unique_lock lock(shared.mutex);
    const std::size_t index = shared.Find(bytes);
    if (index == shared.entries.size())
        return std::nullopt;
    for (std::size_t i = shared.taken; i < index; ++i) {
        shared.entries[i].dropped = true;
        shared.entries[i].prepared = {};
    }
    shared.taken = index + 1;
    // No worker has started it (the loader skipped ahead): prepare it here.
    if (index >= shared.next) {
        shared.next = index + 1;
        lock.unlock();
        shared.changed.notify_all();
        return shared.Prepare(bytes, nullptr);
    }
    shared.changed.notify_all();
    Shared::Entry& entry = shared.entries[index];
    // A worker that runs behind everything else the machine runs and stays
    // there is not waited for: that could take many times as long as
    // preparing the picture here, at this thread's priority. Nor is one
    // that ended without it.
    if (entry.done || (shared.workersLeft > 0 && shared.BringForwardWorkerOf(entry)))
        shared.changed.wait(lock, [&] { return entry.done || shared.workersLeft == 0; });
    if (!entry.done) {
        entry.dropped = true;
        lock.unlock();
        return shared.Prepare(bytes, nullptr);
    }
    if (!entry.finished)
        return std::nullopt;
    return std::exchange(entry.prepared, {});
}

bool PreparedPictures::BeingPrepared(std::span<const std::uint8_t> bytes) const
{
    std::lock_guard lock(m_shared->mutex);
    const std::size_t index = m_shared->Find(bytes);
    if (index == m_shared->entries.size() || m_shared->entries[index].done)
        return false;
    // Begun or not, a worker that is left comes to it: workers go through
    // the whole list unless told to stop.
    return m_shared->workersLeft > 0;
}

PreparedPicturesScope::PreparedPicturesScope(PreparedPictures* pictures) : m_previous(t_preparedPictures)
{
    t_preparedPictures = pictures;
}

PreparedPicturesScope::~PreparedPicturesScope()
{
    t_preparedPictures = m_previous;
}

PreparedPictures* CurrentPreparedPictures()
{
    return t_preparedPictures;
}

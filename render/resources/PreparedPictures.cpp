#include "render/resources/PreparedPictures.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include "platform/crt/ThreadStart.h"
#include "platform/picture/BlockCompression.h"
#include "platform/picture/PixelFormat.h"

namespace {

std::atomic<unsigned> g_pictureLoadThreads{0};
std::mutex g_workerStarterMutex;
PictureWorkerStarter g_workerStarter;
PictureWorkerHook g_workerHook;
thread_local PreparedPictures* t_preparedPictures = nullptr;

// Pictures each worker may have prepared ahead of the one the loader waits
// for: one keeps every worker busy while the loader uploads (measured: two
// were no faster), and waiting pictures do not pile up in memory.
constexpr std::size_t kWindowPerThread = 1;

// The levels of a block-compressed `image` decoded to the pixels GL stores
// for them; none for an image of another format.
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

} // namespace

unsigned PictureLoadThreads()
{
    if (const unsigned chosen = g_pictureLoadThreads.load())
        return std::min(chosen, kMaxPictureLoadThreads);
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxPictureLoadThreads);
}

void SetPictureLoadThreads(unsigned threads)
{
    g_pictureLoadThreads.store(threads);
}

PictureWorkerStarter CurrentPictureWorkerStarter()
{
    std::lock_guard lock(g_workerStarterMutex);
    if (g_workerStarter)
        return g_workerStarter;
    return [](std::function<void()> work) { return std::jthread(std::move(work)); };
}

void SetPictureWorkerStarterForTesting(PictureWorkerStarter starter)
{
    std::lock_guard lock(g_workerStarterMutex);
    g_workerStarter = std::move(starter);
}

void SetPictureWorkerHookForTesting(PictureWorkerHook hook)
{
    std::lock_guard lock(g_workerStarterMutex);
    g_workerHook = std::move(hook);
}

namespace {

void RunWorkerHook(std::span<const std::uint8_t> bytes)
{
    PictureWorkerHook hook;
    {
        std::lock_guard lock(g_workerStarterMutex);
        hook = g_workerHook;
    }
    if (hook)
        hook(bytes);
}

} // namespace

PreparedPictures::PreparedPictures(std::vector<std::span<const std::uint8_t>> pictures,
                                   gfx::TextureLoadOptions options, unsigned threads, BlockLevels blocks,
                                   WorkerPriority priority, const PictureWorkerStarter& start)
    : m_options(options), m_blocks(blocks), m_priority(priority), m_window(kWindowPerThread)
{
    m_entries.reserve(pictures.size());
    for (const auto& bytes : pictures)
        m_entries.push_back(Entry{bytes, {}, false, false, false, 0});
    StartWorkers(std::min<std::size_t>(threads, m_entries.size()), start);
}

PreparedPictures::~PreparedPictures()
{
    Stop();
}

void PreparedPictures::StartWorkers(std::size_t count, const PictureWorkerStarter& start)
{
    m_workers.reserve(count);
    // Workers find their state by index: it never moves while they run.
    m_workerStates.resize(count);
    try {
        for (std::size_t i = 0; i < count; ++i) {
            m_workers.push_back(start([this, i] { Work(i); }));
            // The window grows with the workers that run, so each keeps
            // one picture ahead however many started.
            std::lock_guard lock(m_mutex);
            m_window = m_workers.size() * kWindowPerThread;
        }
    } catch (const std::system_error& error) {
        // No more threads to be had: the load goes on with those started.
        // Pictures no worker reaches are prepared by the loading thread.
        crt::ReportThreadNotStarted("the picture workers", error);
    } catch (...) {
        // The destructor does not run for a constructor that throws: the
        // started workers must not wait for a loader that never comes.
        Stop();
        throw;
    }
    m_changed.notify_all();
}

void PreparedPictures::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_workers.clear(); // joins
}

PreparedPictures::Prepared PreparedPictures::Prepare(std::span<const std::uint8_t> bytes) const
{
    Prepared prepared;
    prepared.image = gfx::PrepareTextureImage(bytes, m_options, prepared.error);
    if (prepared.image && m_blocks == BlockLevels::AlsoDecoded)
        prepared.decodedLevels = DecodedBlockLevels(*prepared.image);
    return prepared;
}

void PreparedPictures::Work(std::size_t self)
{
    std::optional<crt::BackgroundThread> background;
    if (m_priority == WorkerPriority::Background)
        background = crt::RunThisThreadInBackground();
    std::unique_lock lock(m_mutex);
    Worker& worker = m_workerStates[self];
    worker.background = background;
    for (;;) {
        m_changed.wait(lock, [this] {
            return m_stopping || m_next >= m_entries.size() || m_next < m_taken + m_window;
        });
        if (m_stopping || m_next >= m_entries.size())
            return;
        const std::size_t index = m_next++;
        m_entries[index].worker = self;
        const auto bytes = m_entries[index].bytes;
        lock.unlock();
        RunWorkerHook(bytes);
        Prepared prepared;
        bool finished = true;
        try {
            prepared = Prepare(bytes);
        } catch (const std::bad_alloc&) {
            // The loader prepares it again itself, and fails as it would alone.
            finished = false;
        }
        lock.lock();
        Entry& entry = m_entries[index];
        if (!entry.dropped)
            entry.prepared = std::move(prepared);
        entry.finished = finished;
        entry.done = true;
        // No one waits for the next picture yet: it is prepared behind the
        // other threads again.
        if (worker.broughtForward) {
            crt::SendToBackground(*worker.background);
            worker.broughtForward = false;
        }
        m_changed.notify_all();
    }
}

bool PreparedPictures::BringForwardWorkerOf(const Entry& entry)
{
    Worker& worker = m_workerStates[entry.worker];
    if (!worker.background || worker.broughtForward)
        return true;
    worker.broughtForward = crt::BringToForeground(*worker.background);
    return worker.broughtForward;
}

std::size_t PreparedPictures::Find(std::span<const std::uint8_t> bytes) const
{
    for (std::size_t i = m_taken; i < m_entries.size(); ++i)
        if (m_entries[i].bytes.data() == bytes.data() && m_entries[i].bytes.size() == bytes.size())
            return i;
    return m_entries.size();
}

std::optional<PreparedPictures::Prepared> PreparedPictures::Take(std::span<const std::uint8_t> bytes)
{
    std::unique_lock lock(m_mutex);
    const std::size_t index = Find(bytes);
    if (index == m_entries.size())
        return std::nullopt;
    for (std::size_t i = m_taken; i < index; ++i) {
        m_entries[i].dropped = true;
        m_entries[i].prepared = {};
    }
    m_taken = index + 1;
    // No worker has started it (the loader skipped ahead): prepare it here.
    if (index >= m_next) {
        m_next = index + 1;
        lock.unlock();
        m_changed.notify_all();
        return Prepare(bytes);
    }
    m_changed.notify_all();
    Entry& entry = m_entries[index];
    if (!entry.done && !BringForwardWorkerOf(entry)) {
        // Its worker runs behind everything else the machine runs and stays
        // there: waiting for it could take many times as long as preparing
        // the picture here, at this thread's priority.
        entry.dropped = true;
        lock.unlock();
        return Prepare(bytes);
    }
    m_changed.wait(lock, [&] { return entry.done; });
    if (!entry.finished)
        return std::nullopt;
    return std::exchange(entry.prepared, {});
}

std::optional<PreparedPictures::Prepared> PreparedPictures::TryTake(std::span<const std::uint8_t> bytes)
{
    {
        std::lock_guard lock(m_mutex);
        const std::size_t index = Find(bytes);
        if (index == m_entries.size() || index >= m_next || !m_entries[index].done)
            return std::nullopt;
    }
    // Finished: Take returns at once.
    return Take(bytes);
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

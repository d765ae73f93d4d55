#pragma once
// Pictures decoded and sized on worker threads ahead of the thread that makes
// their textures. A document's pictures are known before any of them is
// loaded: the loader lists their bytes in the order it will ask for them, the
// workers prepare them (decode, size to powers of two, filter) in that order,
// and the loading thread takes each one when it gets there and uploads it, as
// the GL context is its own. The textures are made in the same order, from
// the same prepared images, as a load on one thread makes them.
//
// Workers run at most a few pictures ahead of the loading thread, so the
// prepared pictures waiting in memory stay few. A picture the loader asks for
// that is not listed (or was passed over) is simply not here: the loader then
// prepares it itself.
//
// Workers may run behind every other thread (WorkerPriority::Background:
// pictures loaded ahead of their slide). A thread that then asks for a
// picture such a worker is still preparing never waits behind the machine's
// other work: the worker is brought back to the priority it started at
// while it is waited for, or, where the system refuses that (an ordinary user may not
// raise a thread's priority again), the asking thread prepares the picture
// itself and the worker's copy is dropped. Afterwards the worker goes on
// behind.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/crt/ThreadPriority.h"
#include "platform/picture/TextureLoader.h"

// How many threads decode a document's pictures: 1 decodes them on the
// loading thread, one after another (pictures loaded ahead of their slide
// still have one worker, so that no frame waits for a decode); 0 (the
// default) one per hardware thread, at most kMaxPictureLoadThreads.
unsigned PictureLoadThreads();
void SetPictureLoadThreads(unsigned threads);
inline constexpr unsigned kMaxPictureLoadThreads = 16;

// Starts a thread that runs `work`, or throws std::system_error when the
// system gives no thread (a process or memory limit), as std::jthread does.
using PictureWorkerStarter = std::function<std::jthread(std::function<void()> work)>;

// The starter picture workers are started with: std::jthread, unless a test
// put another in its place (an empty one puts std::jthread back).
PictureWorkerStarter CurrentPictureWorkerStarter();
void SetPictureWorkerStarterForTesting(PictureWorkerStarter starter);

// Test hook: called on a worker with the bytes of each picture it is about
// to prepare, outside every lock, so that a test can hold a worker there.
using PictureWorkerHook = std::function<void(std::span<const std::uint8_t> bytes)>;
void SetPictureWorkerHookForTesting(PictureWorkerHook hook);

class PreparedPictures {
public:
    // What a worker makes of a block-compressed picture: its levels as
    // stored, or those and also the pixels a texture holds in GL for them,
    // so that the thread that uploads them between frames decodes no blocks.
    enum class BlockLevels { AsStored, AlsoDecoded };
    // Whether workers run at the priority of the thread that starts them or
    // behind every other thread (crt::RunThisThreadInBackground).
    enum class WorkerPriority { Normal, Background };

    // Starts `threads` workers on `pictures` (the bytes must outlive this
    // object), each prepared with `options`. Workers the system cannot start
    // are done without: those that started share the pictures, and with none
    // the loading thread prepares each itself when it asks for it.
    PreparedPictures(std::vector<std::span<const std::uint8_t>> pictures, gfx::TextureLoadOptions options,
                     unsigned threads, BlockLevels blocks = BlockLevels::AsStored,
                     WorkerPriority priority = WorkerPriority::Normal,
                     const PictureWorkerStarter& start = CurrentPictureWorkerStarter());
    // Waits for each worker to finish the picture it is preparing, taken or
    // not: where that worker runs behind, destroy this where no frame waits.
    ~PreparedPictures();
    PreparedPictures(const PreparedPictures&) = delete;
    PreparedPictures& operator=(const PreparedPictures&) = delete;

    // A picture as a worker left it: its image, or none and the decoder's
    // reason (empty when the decoder gave none).
    struct Prepared {
        std::optional<gfx::TextureImage> image;
        std::string error;
        // With BlockLevels::AlsoDecoded, a block-compressed image's levels
        // decoded to A8R8G8B8, level 0 first; empty otherwise.
        std::vector<gfx::Image> decodedLevels;
    };

    // The prepared picture of `bytes` when they are a listed picture not yet
    // taken. One no worker has begun is prepared here; one a worker is
    // preparing is waited for, with the worker brought to the foreground
    // meanwhile, or prepared here where it cannot be (see above). Pictures
    // listed before it that were not taken are dropped. Nothing when `bytes`
    // is not a listed picture ahead, or when memory ran out on the worker.
    std::optional<Prepared> Take(std::span<const std::uint8_t> bytes);

    // The prepared picture of `bytes` when it is a listed picture ahead that
    // a worker has finished; nothing, without waiting, when it is not
    // finished or not listed. Taking it drops the pictures listed before it,
    // as Take does.
    std::optional<Prepared> TryTake(std::span<const std::uint8_t> bytes);

private:
    struct Entry {
        std::span<const std::uint8_t> bytes;
        Prepared prepared;
        bool done = false;
        bool finished = false;    // false when memory ran out on the worker
        // The loader took a later picture first, or prepared this one itself:
        // what a worker makes of it is not kept.
        bool dropped = false;
        std::size_t worker = 0;   // the worker that began it
    };

    struct Worker {
        // Where it runs behind the other threads: the thread and the
        // priority it came from.
        std::optional<crt::BackgroundThread> background;
        // Brought to the foreground while a taker waits for its picture.
        bool broughtForward = false;
    };

    void StartWorkers(std::size_t count, const PictureWorkerStarter& start);
    void Stop();
    void Work(std::size_t self);
    // Makes the worker preparing `entry` run no longer behind the taker that
    // waits for it; false when it runs behind and cannot be brought forward.
    bool BringForwardWorkerOf(const Entry& entry);
    Prepared Prepare(std::span<const std::uint8_t> bytes) const;
    std::size_t Find(std::span<const std::uint8_t> bytes) const;

    gfx::TextureLoadOptions m_options;
    BlockLevels m_blocks;
    WorkerPriority m_priority;
    std::size_t m_window;          // how far ahead of the taker workers may go
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
    std::size_t m_next = 0;        // the next picture a worker starts
    std::size_t m_taken = 0;       // pictures before this one are taken or dropped
    bool m_stopping = false;
    // One for each worker asked for, sized before any starts.
    std::vector<Worker> m_workerStates;
    std::vector<std::jthread> m_workers;
};

// Makes `pictures` the prepared pictures that texture loads on this thread
// take from (LoadTextureFromMemory) for the scope's lifetime.
class PreparedPicturesScope {
public:
    explicit PreparedPicturesScope(PreparedPictures* pictures);
    ~PreparedPicturesScope();
    PreparedPicturesScope(const PreparedPicturesScope&) = delete;
    PreparedPicturesScope& operator=(const PreparedPicturesScope&) = delete;

private:
    PreparedPictures* m_previous;
};

// The prepared pictures of this thread's scope, or null.
PreparedPictures* CurrentPreparedPictures();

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

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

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

class PreparedPictures {
public:
    // What a worker makes of a block-compressed picture: its levels as
    // stored, or those and also the pixels a texture holds in GL for them,
    // so that the thread that uploads them between frames decodes no blocks.
    enum class BlockLevels { AsStored, AlsoDecoded };

    // Starts `threads` workers on `pictures` (the bytes must outlive this
    // object), each prepared with `options`. Workers the system cannot start
    // are done without: those that started share the pictures, and with none
    // the loading thread prepares each itself when it asks for it.
    PreparedPictures(std::vector<std::span<const std::uint8_t>> pictures, gfx::TextureLoadOptions options,
                     unsigned threads, BlockLevels blocks = BlockLevels::AsStored,
                     const PictureWorkerStarter& start = CurrentPictureWorkerStarter());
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
    // taken, waiting for a worker to finish it. Pictures listed before it
    // that were not taken are dropped. Nothing when `bytes` is not a listed
    // picture ahead.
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
        bool passedOver = false;  // the loader took a later picture first
    };

    void StartWorkers(std::size_t count, const PictureWorkerStarter& start);
    void Stop();
    void Work();
    Prepared Prepare(std::span<const std::uint8_t> bytes) const;
    std::size_t Find(std::span<const std::uint8_t> bytes) const;

    gfx::TextureLoadOptions m_options;
    BlockLevels m_blocks;
    std::size_t m_window;          // how far ahead of the taker workers may go
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Entry> m_entries;
    std::size_t m_next = 0;        // the next picture a worker starts
    std::size_t m_taken = 0;       // pictures before this one are taken or dropped
    bool m_stopping = false;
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

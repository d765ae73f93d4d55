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
// while it is waited for, or, where the system refuses that (an ordinary
// user may not raise a thread's priority again), the asking thread prepares
// the picture itself and the worker's copy is dropped. Afterwards the worker
// goes on behind.
//
// Nor does the thread that lets such workers go wait for them: they hold
// shares in the pictures' bytes and in what they write to, end the step of
// the picture in hand (decoding, sizing, a level) at their own pace, drop
// it and end by themselves. Pictures prepared and not taken are freed by
// the thread that lets the workers go. However often scenes come and go,
// background workers of all of them together prepare no more pictures at
// once than one scene's loading ahead does (PictureLoadThreads): a worker
// of a new scene waits, holding no picture, until let-go ones end theirs.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/crt/SharedBytes.h"
#include "platform/picture/TextureLoader.h"

// How many threads decode a document's pictures: 1 decodes them on the
// loading thread, one after another (pictures loaded ahead of their slide
// still have one worker, so that no frame waits for a decode); 0 (the
// default) one per processor the process may run on, at most
// kMaxPictureLoadThreads.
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
// A std::bad_alloc it throws is memory running out on the worker for that
// picture.
using PictureWorkerHook = std::function<void(std::span<const std::uint8_t> bytes)>;
void SetPictureWorkerHookForTesting(PictureWorkerHook hook);

// Picture workers whose thread has not ended yet, those let go included: a
// test waits for none to run before what they read or call goes.
std::size_t PictureWorkersRunning();

// Pictures that background workers (WorkerPriority::Background), those let
// go included, are preparing now, in every scene at once.
unsigned PicturesInPreparationBehind();

class PreparedPictures {
public:
    // What a worker makes of a block-compressed picture: its levels as
    // stored, or those and also the pixels a texture holds in GL for them,
    // so that the thread that uploads them between frames decodes no blocks.
    enum class BlockLevels { AsStored, AlsoDecoded };
    // Whether workers run at the priority of the thread that starts them or
    // behind every other thread (crt::RunThisThreadInBackground).
    enum class WorkerPriority { Normal, Background };

    // Starts `threads` workers on `pictures`, each prepared with `options`.
    // Workers the system cannot start are done without: those that started
    // share the pictures, and with none the loading thread prepares each
    // itself when it asks for it. A worker whose work its starter dropped
    // (the thread never ran it) counts as one that ended.
    PreparedPictures(std::vector<crt::SharedBytes> pictures, gfx::TextureLoadOptions options, unsigned threads,
                     BlockLevels blocks = BlockLevels::AsStored, WorkerPriority priority = WorkerPriority::Normal,
                     const PictureWorkerStarter& start = CurrentPictureWorkerStarter());
    // Tells the workers to stop: none begins another picture, and one that
    // has begun the picture in hand drops it at the end of its current step.
    // Pictures prepared and not taken are freed here. Workers at the
    // caller's priority are waited for. Workers behind it are not: they end
    // by themselves, holding their shares in the bytes until then.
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
    // meanwhile, or prepared here where it cannot be (see above) or where
    // no worker is left to finish it. Pictures listed before it that were
    // not taken are dropped. Nothing when `bytes` is not a listed picture
    // ahead, or when memory ran out on the worker.
    std::optional<Prepared> Take(std::span<const std::uint8_t> bytes);

    // Whether a worker still has `bytes` to hand over: it is preparing it,
    // or a worker left will begin it. Take would wait (or bring a worker
    // forward) for it. False once a worker has finished it or given it up
    // (memory ran out there), when no worker is left to come to it, and for
    // a picture not listed ahead: Take then returns at once, with what the
    // worker made or nothing, and the taker prepares it itself.
    bool BeingPrepared(std::span<const std::uint8_t> bytes) const;

    // How many workers were started (none where the system gave no thread).
    std::size_t Workers() const { return m_workers.size(); }

private:
    // What the workers share with this object and keep while they run.
    struct Shared;

    void StartWorkers(std::size_t count, const PictureWorkerStarter& start);
    // Stops the workers; joins those at the caller's priority and lets the
    // others end by themselves.
    void LetWorkersGo();

    std::shared_ptr<Shared> m_shared;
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

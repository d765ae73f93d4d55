#pragma once
// A decode that no one will take any more ends where it stands. A thread
// that decodes or sizes a picture for another (a picture worker) puts a
// DecodeStopScope around the work; the decoders and the sizing steps on that
// thread look at it between rows, or bands of a few rows, and give up with
// nothing (the reason "stopped") once it, or any scope around it, says stop. A large picture told to
// stop then ends within a few rows' time instead of finishing a step that
// takes a large part of a second on a busy machine.
//
// Without a scope on the thread nothing ever stops: decodes on the drawing
// or loading thread run to their end, as the picture is wanted there.

#include <atomic>
#include <functional>

namespace gfx {

class DecodeStopScope {
public:
    // Stops once `stop` is set (a null flag: never by itself).
    explicit DecodeStopScope(const std::atomic<bool>* stop);
    // Stops once `stopped` returns true, asked once a row or band of rows;
    // once it has said stop it must go on saying so.
    explicit DecodeStopScope(std::function<bool()> stopped);
    ~DecodeStopScope();
    DecodeStopScope(const DecodeStopScope&) = delete;
    DecodeStopScope& operator=(const DecodeStopScope&) = delete;

    bool Stopped() const;

private:
    const std::atomic<bool>* m_flag = nullptr;
    std::function<bool()> m_stopped;
    DecodeStopScope* m_previous;
};

// Whether the decode running on this thread was told to stop by any scope
// around it; false without one.
bool DecodeStopped();

// The reason a decode told to stop gives.
inline constexpr const char* kDecodeStoppedReason = "stopped";

}  // namespace gfx

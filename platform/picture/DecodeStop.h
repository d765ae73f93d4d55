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
#include <cstdint>
#include <functional>

namespace gfx {

class DecodeStopScope {
public:
    // Stops once `stop` is set (a null flag: never by itself).
    explicit DecodeStopScope(const std::atomic<bool>* stop);
    // Stops once `stopped` returns true, asked at every look unless a scope
    // around this one said stop first; once it has said stop it must go on
    // saying so.
    explicit DecodeStopScope(std::function<bool()> stopped);
    ~DecodeStopScope();
    DecodeStopScope(const DecodeStopScope&) = delete;
    DecodeStopScope& operator=(const DecodeStopScope&) = delete;

    // Asks the scopes around this one first, outermost first: a function
    // that counts or holds a decode's looks sees each of them, whatever the
    // scopes inside it say.
    bool Stopped() const;

private:
    const std::atomic<bool>* m_flag = nullptr;
    std::function<bool()> m_stopped;
    DecodeStopScope* m_previous;
};

// Whether the decode running on this thread was told to stop by any scope
// around it; false without one.
bool DecodeStopped();

// Rows a pass makes between two looks at the stop: a look costs little next
// to a band of rows, and a large picture told to stop ends within a band's
// time.
inline constexpr std::uint32_t kRowsBetweenStopLooks = 16;

// Whether the decode on this thread was told to stop, looked at only on the
// first row of each band of `rowsPerLook` rows (rows 0, n, 2n ...): false
// on the rows between.
bool DecodeStoppedAtRow(std::uint32_t row, std::uint32_t rowsPerLook = kRowsBetweenStopLooks);

// The reason a decode told to stop gives.
inline constexpr const char* kDecodeStoppedReason = "stopped";

}  // namespace gfx

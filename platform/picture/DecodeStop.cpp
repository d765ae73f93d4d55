/*
 * Keeps one chain of stop scopes per thread: each new scope becomes the thread's innermost and
 * remembers the one it replaced, and its destructor restores that one. Scopes must therefore end
 * in reverse order of their making. DecodeStopped asks the innermost scope, which asks outward
 * first.
 */
#include "platform/picture/DecodeStop.h"

#include <utility>

namespace gfx {
namespace {

thread_local DecodeStopScope* t_decodeStop = nullptr;

}  // namespace

DecodeStopScope::DecodeStopScope(const std::atomic<bool>* stop) : m_flag(stop), m_previous(t_decodeStop) {
    t_decodeStop = this;
}

DecodeStopScope::DecodeStopScope(std::function<bool()> stopped)
    : m_stopped(std::move(stopped)), m_previous(t_decodeStop) {
    t_decodeStop = this;
}

DecodeStopScope::~DecodeStopScope() { t_decodeStop = m_previous; }

bool DecodeStopScope::Stopped() const {
    // The recursion reaches the outermost scope before any flag or function is read.
    if (m_previous && m_previous->Stopped()) return true;
    if (m_flag && m_flag->load(std::memory_order_relaxed)) return true;
    return m_stopped && m_stopped();
}

bool DecodeStopped() { return t_decodeStop && t_decodeStop->Stopped(); }

bool DecodeStoppedAtRow(std::uint32_t row, std::uint32_t rowsPerLook) {
    return row % rowsPerLook == 0 && DecodeStopped();
}

}  // namespace gfx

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
    if (m_flag && m_flag->load(std::memory_order_relaxed)) return true;
    if (m_stopped && m_stopped()) return true;
    return m_previous && m_previous->Stopped();
}

bool DecodeStopped() { return t_decodeStop && t_decodeStop->Stopped(); }

}  // namespace gfx

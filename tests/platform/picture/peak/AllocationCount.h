#pragma once
// The bytes held through operator new: live now and the most since the last
// reset. This program replaces the global operator new and delete to count
// them (AllocationCount.cpp).

#include <cstddef>

namespace allocation_count {

// Starts a new peak at what is live now.
void ResetPeak();
std::size_t LiveBytes();
std::size_t PeakBytes();

}  // namespace allocation_count

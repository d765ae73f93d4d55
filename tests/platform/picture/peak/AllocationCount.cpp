/*
 * Replaces the global operator new and delete so that every allocation through them is counted:
 * the bytes live now, and the highest total since ResetPeak. Sizes are the usable sizes malloc
 * reports, which may exceed what was asked.
 */
#include "tests/platform/picture/peak/AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

std::atomic<std::size_t> live{0}, peak{0};

void* Counted(std::size_t size) {
    // A zero-byte request still gets a distinct block.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) return nullptr;
    // Uncounted subtracts the same usable size, so live stays balanced.
    const std::size_t now = live += malloc_usable_size(block);
    // Raises peak only while now exceeds it; a failed exchange reloads seen and tries again.
    for (std::size_t seen = peak; now > seen && !peak.compare_exchange_weak(seen, now);) {
    }
    return block;
}

void Uncounted(void* block) {
    if (!block) return;
    live -= malloc_usable_size(block);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* block = Counted(size)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Counted(size); }
void operator delete(void* block) noexcept { Uncounted(block); }
void operator delete[](void* block) noexcept { Uncounted(block); }
void operator delete(void* block, std::size_t) noexcept { Uncounted(block); }
void operator delete[](void* block, std::size_t) noexcept { Uncounted(block); }

namespace allocation_count {

void ResetPeak() { peak = live.load(); }
std::size_t LiveBytes() { return live; }
std::size_t PeakBytes() { return peak; }

}  // namespace allocation_count

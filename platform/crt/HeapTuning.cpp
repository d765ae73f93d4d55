#include "platform/crt/HeapTuning.h"

#include <cstdlib> // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace crt {

namespace {
constexpr int kLargeBlockBytes = 1 << 20;
// Free memory at the top of a heap that stays with the process. A frame's
// draws each take and give back tens of megabytes of small blocks (the
// software rasteriser's binned commands and vertex data); below this much,
// glibc hands those pages back at every draw and the next draw faults them
// in again, thousands of times a frame.
constexpr int kKeptFreeHeapBytes = 64 << 20;
// glibc's largest mmap threshold on 64-bit systems.
constexpr int kLoadingBlockBytes = 32 << 20;
// glibc's own trim threshold. While a scene loads, what the load frees goes
// back at once: a higher threshold keeps decode buffers in the heap, where
// the textures the load makes next take their pages over, and the player
// then holds some 200 MB more for good.
constexpr int kLoadingKeptFreeHeapBytes = 128 << 10;
} // namespace

void KeepLargeBlocksInTheirOwnMappings()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
    // Fixing the mmap threshold also fixes the trim threshold, at glibc's
    // default unless it is set as well.
    mallopt(M_TRIM_THRESHOLD, kKeptFreeHeapBytes);
#endif
}

void ReturnFreeHeapMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

HeapForLoading::HeapForLoading()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kLoadingBlockBytes);
    mallopt(M_TRIM_THRESHOLD, kLoadingKeptFreeHeapBytes);
#endif
}

HeapForLoading::~HeapForLoading()
{
    ReturnFreeHeapMemory();
    KeepLargeBlocksInTheirOwnMappings();
}

} // namespace crt

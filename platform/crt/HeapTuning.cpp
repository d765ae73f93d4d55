#include "platform/crt/HeapTuning.h"

#include <cstdlib> // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace crt {

namespace {
constexpr int kLargeBlockBytes = 1 << 20;
// glibc's largest mmap threshold on 64-bit systems.
constexpr int kLoadingBlockBytes = 32 << 20;
} // namespace

void KeepLargeBlocksInTheirOwnMappings()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kLargeBlockBytes);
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
#endif
}

HeapForLoading::~HeapForLoading()
{
    ReturnFreeHeapMemory();
    KeepLargeBlocksInTheirOwnMappings();
}

} // namespace crt

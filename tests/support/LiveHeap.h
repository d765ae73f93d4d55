#pragma once
// The bytes the process's heap holds live: what the program has allocated
// and not freed. Under AddressSanitizer its allocator's own count, which
// leaves out the freed blocks it keeps in quarantine; otherwise glibc's.

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANTA_LIVE_HEAP_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORVANTA_LIVE_HEAP_ASAN 1
#endif

#ifdef ORVANTA_LIVE_HEAP_ASAN
// The sanitizer runtime's own count (gcc ships no header that declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace testsupport {

inline std::size_t LiveHeapBytes()
{
#ifdef ORVANTA_LIVE_HEAP_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

} // namespace testsupport

#pragma once
// The bytes the process's heap holds live: what the program has allocated
// and not freed. Under AddressSanitizer or ThreadSanitizer their allocator's
// own count (AddressSanitizer's leaves out the freed blocks it keeps in
// quarantine); otherwise glibc's.

#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORVANTA_LIVE_HEAP_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVANTA_LIVE_HEAP_SANITIZER 1
#endif

#ifdef ORVANTA_LIVE_HEAP_SANITIZER
// The sanitizer runtime's own count (gcc ships no header that declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace testsupport {

inline std::size_t LiveHeapBytes()
{
#ifdef ORVANTA_LIVE_HEAP_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

} // namespace testsupport

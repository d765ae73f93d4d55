#pragma once
// How the C library's allocator treats the player's large blocks. Pictures,
// their decoded and resampled buffers and the software rasteriser's textures
// and render targets come and go in blocks of megabytes. glibc serves a block
// above its mmap threshold from a mapping of its own, which goes back to the
// system on free; but it raises that threshold to the size of each such block
// freed (up to 32 MB), so after the first pictures are freed the later ones
// come from the heap, where the holes they leave stay resident and the
// resident size climbs with every slide shown. A fixed threshold keeps large
// blocks in mappings of their own for good. Smaller blocks stay on the heap,
// and so does a bounded amount of free memory at its top, so that working
// memory that comes and goes with every draw is not handed back to the
// system and faulted in again each time.

namespace crt {

// Blocks of 1 MiB and more are mapped on their own and returned on free; up
// to 64 MiB of free memory at the top of a heap is kept. Call at start-up,
// before the first picture is loaded; it does nothing on a C library without
// these settings (and under a sanitizer's allocator).
void KeepLargeBlocksInTheirOwnMappings();

// Gives the system back the free memory in the allocator's heaps, e.g. after
// a scene is loaded and its decode buffers are gone.
void ReturnFreeHeapMemory();

// For the length of a scene load: the load decodes and sizes a hundred
// pictures on several threads, each through buffers of megabytes that live
// for one picture. Served from mappings of their own, every one of them
// faults in all its pages anew and unmaps them again (seconds of system
// time); from the heap the next picture reuses the last one's pages. Free
// memory at the top of a heap goes back at once meanwhile: kept, the
// textures the load makes take those pages over and stay resident for good.
// At the end the free heap memory goes back to the system and the settings
// above apply again.
class HeapForLoading {
public:
    HeapForLoading();
    ~HeapForLoading();
    HeapForLoading(const HeapForLoading&) = delete;
    HeapForLoading& operator=(const HeapForLoading&) = delete;
};

} // namespace crt

#include <gtest/gtest.h>

#include "platform/crt/HeapTuning.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kCLibraryAllocator = false;
#else
constexpr bool kCLibraryAllocator = true;
#endif

long PageFaultsOfThisThread()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Allocates `count` blocks of `bytes`, writes every page of them and frees
// them all, `rounds` times: what a draw or a decoded picture does with its
// working memory. Returns the page faults that took.
long FaultsOfAllocateWriteFree(std::size_t bytes, int count, int rounds)
{
    const long before = PageFaultsOfThisThread();
    std::vector<void*> blocks(std::size_t(count), nullptr);
    for (int round = 0; round < rounds; ++round) {
        for (void*& block : blocks) {
            block = std::malloc(bytes);
            if (!block)
                return -1;
            std::memset(block, round + 1, bytes);
        }
        // Keeps the compiler from dropping the blocks as unused.
        EXPECT_EQ(static_cast<volatile unsigned char*>(blocks.back())[bytes - 1],
                  static_cast<unsigned char>(round + 1));
        for (void* block : blocks)
            std::free(block);
    }
    return PageFaultsOfThisThread() - before;
}

// Blocks below the threshold at which blocks get mappings of their own come
// from the heap; freed, they join the free memory at its top. If the
// allocator gives that memory back to the system at once, the next blocks
// fault in every page again, and a frame that draws thousands of times
// spends its time in the kernel.
struct ReuseCase {
    const char* name;
    std::size_t bytes;
    int count;
};

void PrintTo(const ReuseCase& c, std::ostream* out)
{
    *out << c.name;
}

class HeapReuse : public ::testing::TestWithParam<ReuseCase> {};

TEST_P(HeapReuse, MemoryFreedAtTheTopOfTheHeapIsReusedWithoutFaultingItInAgain)
{
    if (!kCLibraryAllocator)
        GTEST_SKIP() << "the sanitizer's allocator stands in for the C library's";
    const ReuseCase& c = GetParam();
    crt::KeepLargeBlocksInTheirOwnMappings();
    constexpr int kRounds = 20;
    // The first round may grow the heap; the rounds after it must not.
    ASSERT_GE(FaultsOfAllocateWriteFree(c.bytes, c.count, 1), 0);
    const long faults = FaultsOfAllocateWriteFree(c.bytes, c.count, kRounds);
    const long pagesPerRound = long(c.bytes / std::size_t(sysconf(_SC_PAGESIZE))) * c.count;
    // Faulting the blocks in anew would take kRounds * pagesPerRound.
    EXPECT_LT(faults, pagesPerRound);
}

INSTANTIATE_TEST_SUITE_P(
    Heap, HeapReuse,
    ::testing::Values(ReuseCase{"OneBlockJustBelowItsOwnMapping", std::size_t(1000) << 10, 1},
                      // A frame's worth of the rasteriser's command blocks.
                      ReuseCase{"ManySmallBlocksOfOneDraw", std::size_t(64) << 10, 480}),
    [](const ::testing::TestParamInfo<ReuseCase>& info) { return std::string(info.param.name); });

} // namespace

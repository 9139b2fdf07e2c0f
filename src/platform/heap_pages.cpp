#include "platform/heap_pages.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#endif

namespace korvane::platform {

void prefer_large_heap_pages(std::size_t heap_bytes) {
#if defined(__linux__) && defined(__GLIBC__)
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    constexpr std::size_t kLargestHeapBlock = std::size_t{32} << 20;  // glibc's ceiling for the threshold
    if (heap_bytes >= kLargestHeapBlock) heap_bytes = kLargestHeapBlock - kHuge;
    // Blocks up to the reservation come from the main heap, whose top is never handed back
    // and grows in big steps, so the advised range is the one later allocations use.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestHeapBlock));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kLargestHeapBlock));
    mallopt(M_TOP_PAD, static_cast<int>(kLargestHeapBlock / 2));
    void* block = std::malloc(heap_bytes);
    if (block == nullptr) return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + heap_bytes) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    std::free(block);
#else
    (void)heap_bytes;
#endif
}

}  // namespace korvane::platform

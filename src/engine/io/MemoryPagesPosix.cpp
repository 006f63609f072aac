/*
 * Advises the kernel to back buffers of 8 MiB or more with huge pages.
 */
#include <sys/mman.h>

#include <cstdint>

#include "MemoryPages.h"

namespace tarvelin {

void PreferLargePages(char* data, std::size_t capacity) {
    constexpr std::size_t kLargeBuffer = 8 << 20;
    constexpr std::uintptr_t kPage = 4096;
    if (capacity < kLargeBuffer) return;
    // madvise wants a page-aligned start, so round up: 0x1010 becomes 0x2000; the end may stay
    // unaligned.
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(data) + capacity;
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace tarvelin

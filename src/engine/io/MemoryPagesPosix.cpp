#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

#include "MemoryPages.h"

namespace tarvelin {

namespace {

constexpr std::size_t kLargeBuffer = 8 << 20;
constexpr std::size_t kPage = 4096;

std::size_t WholePages(std::size_t bytes) { return (bytes + kPage - 1) & ~(kPage - 1); }

}  // namespace

// A mapping of its own is advised as a whole: advice for only a part of it would split it in
// two, and a split mapping cannot be moved, so every growth would copy it.
char* ResizeBuffer(char* data, std::size_t oldCapacity, std::size_t size, std::size_t capacity) {
    if (capacity < kLargeBuffer) return static_cast<char*>(std::realloc(data, capacity));
    if (oldCapacity >= kLargeBuffer) {
        void* moved = ::mremap(data, WholePages(oldCapacity), WholePages(capacity), MREMAP_MAYMOVE);
        return moved == MAP_FAILED ? nullptr : static_cast<char*>(moved);
    }
    void* mapped = ::mmap(nullptr, WholePages(capacity), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    ::madvise(mapped, WholePages(capacity), MADV_HUGEPAGE);
    if (size > 0) std::memcpy(mapped, data, size);
    std::free(data);
    return static_cast<char*>(mapped);
}

void FreeBuffer(char* data, std::size_t capacity) {
    if (capacity >= kLargeBuffer) {
        ::munmap(data, WholePages(capacity));
    } else {
        std::free(data);
    }
}

}  // namespace tarvelin

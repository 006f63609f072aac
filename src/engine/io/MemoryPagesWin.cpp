#include <cstdlib>

#include "MemoryPages.h"

namespace tarvelin {

// Large pages on Windows need a privilege that ordinary users lack; the heap's pages serve.
char* ResizeBuffer(char* data, std::size_t, std::size_t, std::size_t capacity) {
    return static_cast<char*>(std::realloc(data, capacity));
}

void FreeBuffer(char* data, std::size_t) { std::free(data); }

}  // namespace tarvelin

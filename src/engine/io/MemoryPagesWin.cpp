#include <windows.h>

#include "MemoryPages.h"

namespace tarvelin {

// Large pages on Windows need a privilege that ordinary users lack; the heap's pages serve.
void PreferLargePages(char*, std::size_t) {}

}  // namespace tarvelin

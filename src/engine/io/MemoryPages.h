#pragma once

#include <cstddef>

namespace tarvelin {

// Where TMemoryStream's buffers meet the system's memory manager.

// Faulting in fresh memory 4 KiB at a time costs more than converting it; for large buffers ask
// for bigger pages where the system offers them. Only a hint: without them the buffer works the
// same.
void PreferLargePages(char* data, std::size_t capacity);

}  // namespace tarvelin

#pragma once

#include <cstddef>

namespace tarvelin {

// Where TMemoryStream's buffers meet the system's memory manager.

// Gives a buffer of at least `capacity` bytes that holds the first `size` bytes of `data` (a
// buffer from here of `oldCapacity` bytes, or null); null when there is no memory for it, and
// `data` is then as it was. Large buffers are mapped straight from the system with bigger pages
// where it offers them (faulting in fresh memory 4 KiB at a time costs more than converting it),
// and grow by moving their pages, not by copying them.
char* ResizeBuffer(char* data, std::size_t oldCapacity, std::size_t size, std::size_t capacity);
void FreeBuffer(char* data, std::size_t capacity);

}  // namespace tarvelin

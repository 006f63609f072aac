#include "FileBatch.h"

namespace tarvelin {

// Each replacement on Windows is flushed and written through on its own, and a thread start
// costs far more than the file system calls of a small file: one file after another.
BatchOptions FastBatchOptions() { return {.threads = 0, .filesPerFlush = 1, .stop = {}}; }

// Handles are not counted against a limit there.
std::size_t OpenFilesFor(std::size_t, std::size_t) { return 0; }

}  // namespace tarvelin

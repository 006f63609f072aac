#include "FileBatch.h"

namespace tarvelin {

// Each replacement on Windows is flushed and written through on its own, and a thread start
// costs far more than the file system calls of a small file: one file after another.
BatchOptions FastBatchOptions() { return {0, 1}; }

}  // namespace tarvelin

#include "OutputBatch.h"
#include "SafeFile.h"

namespace tarvelin {

// FlushFileBuffers flushes one file, and the replacement itself reaches the disk before it
// returns: there is nothing for outputs to share, and nothing left after the commit.
void FlushData(OutputList& list) {
    for (std::size_t i = 0; i < list.outputs.size(); ++i) {
        if (list.errors[i]) continue;
        try {
            list.outputs[i]->Commit();
        } catch (...) {
            list.errors[i] = std::current_exception();
        }
    }
}

void PutInPlace(OutputList&) {}

void FlushNames(OutputList&) {}

}  // namespace tarvelin

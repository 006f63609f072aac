#include "OutputBatch.h"
#include "SafeFile.h"

namespace tarvelin {

void TOutputBatch::Add(TSafeOutput& output) { outputs_.push_back(&output); }

// FlushFileBuffers flushes one file, and the replacement itself reaches the disk before it
// returns: there is nothing for outputs to share.
std::vector<std::exception_ptr> TOutputBatch::Commit() {
    std::vector<std::exception_ptr> errors(outputs_.size());
    for (std::size_t i = 0; i < outputs_.size(); ++i) {
        try {
            outputs_[i]->Commit();
        } catch (...) {
            errors[i] = std::current_exception();
        }
    }
    outputs_.clear();
    return errors;
}

}  // namespace tarvelin

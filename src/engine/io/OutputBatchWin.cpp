#include <utility>

#include "OutputBatch.h"
#include "SafeFile.h"

namespace tarvelin {

struct TOutputBatch::State {
    std::vector<TSafeOutput*> added;
    std::vector<std::exception_ptr> lastErrors;
};

TOutputBatch::TOutputBatch() : state_(std::make_unique<State>()) {}
TOutputBatch::~TOutputBatch() = default;

void TOutputBatch::Add(TSafeOutput& output) { state_->added.push_back(&output); }

// FlushFileBuffers flushes one file, and the replacement itself reaches the disk before it
// returns: there is nothing for outputs to share.
std::vector<std::exception_ptr> TOutputBatch::Commit() {
    State& s = *state_;
    std::vector<std::exception_ptr> errors(s.added.size());
    for (std::size_t i = 0; i < s.added.size(); ++i) {
        try {
            s.added[i]->Commit();
        } catch (...) {
            errors[i] = std::current_exception();
        }
    }
    s.added.clear();
    return std::exchange(s.lastErrors, std::move(errors));
}

}  // namespace tarvelin

#include <deque>
#include <utility>

#include "OutputBatch.h"
#include "SafeFile.h"

namespace tarvelin {

struct TOutputBatch::State {
    std::deque<std::vector<std::exception_ptr>> outcomes;  // of the batches not yet finished
    std::size_t handed = 0;
};

TOutputBatch::TOutputBatch() : state_(std::make_unique<State>()) {}
TOutputBatch::~TOutputBatch() = default;

// FlushFileBuffers flushes one file, and the replacement itself reaches the disk before it
// returns: there is nothing for outputs to share.
std::size_t TOutputBatch::Hand(std::vector<TSafeOutput*> outputs) {
    std::vector<std::exception_ptr> errors(outputs.size());
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        try {
            outputs[i]->Commit();
        } catch (...) {
            errors[i] = std::current_exception();
        }
    }
    state_->outcomes.push_back(std::move(errors));
    return state_->handed++;
}

void TOutputBatch::Place(std::size_t) {}

std::vector<std::exception_ptr> TOutputBatch::Finish(std::size_t) {
    std::vector<std::exception_ptr> errors = std::move(state_->outcomes.front());
    state_->outcomes.pop_front();
    return errors;
}

}  // namespace tarvelin

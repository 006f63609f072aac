#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <vector>

namespace tarvelin {

class TSafeOutput;

// Outputs committed in batches, for many small files. A flush costs what the disk takes for
// one, whatever it carries, so outputs share them: one flush per file system makes the data of
// all outputs handed over by then durable, and the names that batches took until then. A batch
// takes its names only once its data is durable, in the order its outputs were handed over, and
// is final only once its names are durable too. The flushes run on a thread of their own while
// the caller puts the batch before in place.
//
// Every promise of TSafeOutput::Commit holds for each output: a power cut leaves each name with
// its old content or all of its new, a name is durable before Finish reports it, and the failure
// of one output leaves the others to be committed. On Windows each output is committed whole on
// its own, in order, as it is handed over.
class TOutputBatch {
  public:
    TOutputBatch();
    // Waits for a flush in progress; outputs not yet in place stay as they are.
    ~TOutputBatch();
    TOutputBatch(const TOutputBatch&) = delete;
    TOutputBatch& operator=(const TOutputBatch&) = delete;

    // Hands over the next batch. Its outputs stay the caller's and must stay alive until Finish
    // has returned for it; each is completed (TSafeOutput::Complete) where the caller has not
    // done so. Returns the batch's number: 0, 1, ...
    std::size_t Hand(std::vector<TSafeOutput*> outputs);
    // Waits until the data of the batch is durable, then puts its outputs in their places, in
    // order. Batches are placed in the order they were handed over.
    void Place(std::size_t batch);
    // Waits until the names the batch took are durable, and returns the outcome of each of its
    // outputs, in order: nothing, or the error that kept it from its place (which then holds
    // what it held before, and no temporary file) or its name from the disk. Batches are
    // finished in the order they were handed over, each after it was placed.
    std::vector<std::exception_ptr> Finish(std::size_t batch);

    struct State;

  private:
    std::unique_ptr<State> state_;
};

}  // namespace tarvelin

#pragma once

#include <exception>
#include <vector>

namespace tarvelin {

class TSafeOutput;

// Outputs that are committed together, for many small files: each flush costs what the disk
// takes for one, whatever it carries, so one flush of their file systems makes all of them
// durable before the first takes its name, they then take their names in the order they were
// added, and one flush per folder makes the names durable. Every promise of TSafeOutput::Commit
// holds for each output: until its name is durable it is not reported done, a power cut leaves
// each name with its old content or all of its new, and the failure of one leaves the others to
// be committed. On Windows each output is committed on its own, in order.
class TOutputBatch {
  public:
    // The output stays the caller's and must stay alive until Commit returns; it is completed
    // here (TSafeOutput::Complete) where the caller has not done so.
    void Add(TSafeOutput& output);
    bool Empty() const { return outputs_.empty(); }
    std::size_t Size() const { return outputs_.size(); }

    // Commits every output and empties the batch. Returns, for each output in the order added,
    // nothing or the error that kept it from its place (which is then as it was, and without a
    // temporary file).
    std::vector<std::exception_ptr> Commit();

  private:
    std::vector<TSafeOutput*> outputs_;
};

}  // namespace tarvelin

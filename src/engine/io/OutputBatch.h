#pragma once

#include <exception>
#include <memory>
#include <vector>

namespace tarvelin {

class TSafeOutput;

// Outputs committed in batches, for many small files. A flush costs what the disk takes for
// one, whatever it carries, so each batch shares one: one flush per file system makes the data
// of all its outputs durable before the first of them takes its name, and the same flush makes
// the names that the batch before took durable. The outputs then take their names, in the order
// they were added. Only once its names are durable too is a batch final, and only then is it
// reported, by the next Commit.
//
// Every promise of TSafeOutput::Commit holds for each output: a power cut leaves each name with
// its old content or all of its new, a name is durable before it is reported done, and the
// failure of one output leaves the others to be committed. On Windows each output is committed
// whole on its own, in order.
class TOutputBatch {
  public:
    TOutputBatch();
    ~TOutputBatch();
    TOutputBatch(const TOutputBatch&) = delete;
    TOutputBatch& operator=(const TOutputBatch&) = delete;

    // The output stays the caller's and must stay alive until the Commit after the next one has
    // returned. It is completed (TSafeOutput::Complete) where the caller has not done so.
    void Add(TSafeOutput& output);

    // Flushes the outputs added since the last Commit and the names the last Commit put in
    // place, then puts the added outputs in their places. Returns the outcome of each output
    // that the last Commit handled, in the order they were added: nothing, or the error that
    // kept it from its place (which then holds what it held before, and no temporary file) or
    // its name from the disk. Called with nothing added, it only makes the last batch final.
    std::vector<std::exception_ptr> Commit();

    struct State;

  private:
    std::unique_ptr<State> state_;
};

}  // namespace tarvelin

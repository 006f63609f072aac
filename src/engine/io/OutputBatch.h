#pragma once

#include <exception>
#include <utility>
#include <vector>

namespace tarvelin {

class TSafeOutput;

// The outputs of a batch of files on their way to their names, in the order they are to take
// them, each with the error that put it out of the way so far. An output with an error takes
// part in no later stage: it holds what it held before, and no temporary file is left of it.
// The outputs stay the caller's and must outlive every stage that is given them.
struct OutputList {
    std::vector<TSafeOutput*> outputs;
    std::vector<std::exception_ptr> errors;  // one per output

    explicit OutputList(std::vector<TSafeOutput*> list)
        : outputs(std::move(list)), errors(outputs.size()) {}
};

// The stages that commit many small outputs together, each of which does for all of them what
// TSafeOutput::Commit does for one, so that a power cut leaves each name with its old content or
// all of its new, and a name is durable before it is reported. Each output's data is made
// durable by its own flush, since only that reaches the file on every file system (a flush of
// the whole file system flushes nothing on FUSE, and waits for every other program's data
// elsewhere); the flushes are many at once, so the journal commits them together.

// Completes each output (TSafeOutput::Complete) and makes its data durable; returns once all are.
// On Windows each output is committed whole here, flushed and in its place.
void FlushData(OutputList& list);

// Puts each output whose data is durable in its place, in order, with the signals held.
void PutInPlace(OutputList& list);

// Makes the names that PutInPlace gave durable: each folder flushed once, after every name in it
// was given; where a folder's flush cannot reach the disk (a folder that cannot be opened to be
// read, a FUSE file system), each file is flushed again after its rename instead, which commits
// the rename with it.
void FlushNames(OutputList& list);

}  // namespace tarvelin

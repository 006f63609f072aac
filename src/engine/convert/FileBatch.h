#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "ConvertFile.h"
#include "LineBreakStyle.h"

namespace tarvelin {

// What became of one file of a batch.
struct FileOutcome {
    bool converted = false;    // false: skipped as no text, or failed
    std::exception_ptr error;  // the failure, with the program's texts and the system's reason
};

// Takes the outcome of files[index], on the caller's thread, in the order of the files.
using OutcomeSink = std::function<void(std::size_t index, const FileOutcome& outcome)>;

struct BatchOptions {
    // Threads that open, read, convert and write the files while the caller's thread puts the
    // finished ones in place. 0: none, each file is done on the caller's thread on its own.
    unsigned threads = 0;
    // How many finished outputs share one flush (TOutputBatch).
    std::size_t filesPerFlush = 1;
    // Asked on the caller's thread before each batch is put in place (one by one: before each
    // file). True ends the run there, without an error: every file put in place has been
    // reported, and every file after them stays as it was, with no temporary file.
    std::function<bool()> stop;
};

// As many threads as pay on this machine and as many outputs per flush as the process may keep
// files open for (RaiseOpenFileLimit raises that, once, in main); on Windows, where the outputs
// share nothing, none and one.
BatchOptions FastBatchOptions();

// The descriptors a run of `files` files in batches of `filesPerFlush` keeps open at most (0 on
// Windows).
std::size_t OpenFilesFor(std::size_t filesPerFlush, std::size_t files);

// Converts every file as ConvertFile does, in place or (testMode) beside each, with all that
// ConvertFile promises for each file. Several files are in flight at once, but they are put in
// place and reported to `done` strictly in the order given: a file listed twice, also under
// another name or through a link, is converted twice, the second time from what the first made
// of it; a file that fails is reported and the others go on. Files too large to be read in
// memory several at a time are converted one at a time, on all the threads the conversion
// pays for. An exception from `done` ends the batch: what is not yet in place stays as it was,
// without a temporary file, and the exception passes on.
void ConvertFiles(const std::vector<SourcePath>& files, LineBreakStyle fromIndex,
                  LineBreakStyle toIndex, bool testMode, const ConvertOptions& options,
                  const OutcomeSink& done, const BatchOptions& batch = FastBatchOptions());
// The same for files named by their paths alone.
void ConvertFiles(const std::vector<std::string>& files, LineBreakStyle fromIndex,
                  LineBreakStyle toIndex, bool testMode, const ConvertOptions& options,
                  const OutcomeSink& done, const BatchOptions& batch = FastBatchOptions());

}  // namespace tarvelin

#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tarvelin {

// What a run of the worker leaves to tell: how it ended and which files failed with which error.
struct RunSummary {
    struct Failure {
        std::string path;
        std::string error;
    };

    std::size_t total = 0;  // the n of the run
    bool interrupted = false;
    // How many files the run got through, converted, left alone or failed.
    std::size_t done = 0;
    // The files converted, by where their results went: beside them as NAME.tLv (test mode), or
    // over them.
    std::size_t writtenBeside = 0;
    std::size_t writtenInPlace = 0;
    std::vector<Failure> failures;
    std::string abortError;  // why the run ended early without a stop request, if it did

    // The run cannot go on; it ends as interrupted.
    void Abort(const std::string& error);
    bool NeedsReport() const { return !failures.empty() || !abortError.empty(); }
    // "Complete", or "Interrupted after" how many files; then the number of failed files, and
    // where the results are when all of them went beside their files.
    std::string StatusLine() const;
    // One line per failed file: its path (unless the error's text names it) and the error's
    // text, with the system's reason where there is one.
    std::string Report() const;
    // The report short enough for a box however many files failed: the count, the first
    // `shownFailures` failures and lines of at most about `lineBytes` bytes, cut in the middle.
    // The same as Report() when that is short enough already.
    std::string ReportHead(std::size_t shownFailures, std::size_t lineBytes) const;
};

}  // namespace tarvelin

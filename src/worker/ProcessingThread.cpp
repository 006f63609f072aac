#include "ProcessingThread.h"

#include <exception>
#include <string>
#include <vector>

#include "RunSummary.h"
#include "engine/convert/FileBatch.h"
#include "engine/io/Exceptions.h"

namespace tarvelin {

ProcessingThread* ProcessingThreadVar = nullptr;

ProcessingThread::ProcessingThread(ProcessingHost& FileList, LineBreakStyle FromIndex,
                                   LineBreakStyle ToIndex)
    : FileList(FileList), FromIndex(FromIndex), ToIndex(ToIndex) {
    SetFreeOnTerminate(true);
    // Last: the thread body must never see a field before it is set.
    Start();
}

void ProcessingThread::ShowStatus() { FileList.ShowStatusText(StatusText); }

namespace {
// How many lines the worker may hand over before the main thread has shown them: enough for the
// moment a main thread takes to come round, a few milliseconds of small files.
constexpr std::size_t kLinesAhead = 256;
}  // namespace

void ProcessingThread::QueueStatus(std::string text) {
    ++statusesQueued_;
    Queue([this, text = std::move(text)] {
        // Only the error's text crosses to the worker: an exception object shared by two
        // threads is freed by whichever lets go of it last.
        std::string error;
        try {
            FileList.ShowStatusText(text);
        } catch (...) {
            error = ErrorText(std::current_exception());
        }
        if (!error.empty() && !statusFailed_.load(std::memory_order_relaxed)) {
            statusError_ = std::move(error);
            statusFailed_.store(true, std::memory_order_release);
        }
        statusesShown_.fetch_add(1, std::memory_order_release);
    });
}

void ProcessingThread::CatchUpWithStatus(std::size_t shown) {
    // The main thread runs calls in order: once a synchronised one is back, every line queued
    // before it is shown.
    if (statusesShown_.load(std::memory_order_acquire) < shown) Synchronize([] {});
    if (statusFailed_.load(std::memory_order_acquire)) throw Exception(statusError_);
}

void ProcessingThread::ConvertAll(const std::vector<std::string>& paths, RunSummary& summary) {
    // Several files are in flight at once and share their flushes; each is put in place and
    // reported in the order of the list. The line of a file goes out once the file before it
    // is reported, so that a large file, which is converted on its own, has its name on the
    // status line while it converts. A stop request ends the run before the next files are put
    // in place: every file converted has been reported, the files in flight stay as they were.
    try {
        CheckStyles(FromIndex, ToIndex);
    } catch (const std::exception& e) {
        // No file can be converted: each is shown and fails, as any other failing file.
        for (const std::string& path : paths) {
            QueueStatus("Processing " + path);
            summary.failures.push_back({path, e.what()});
            ++summary.done;
        }
        return;
    }
    std::size_t next = 0;
    if (!paths.empty()) QueueStatus("Processing " + paths[0]);
    while (next < paths.size() && !Terminated()) {
        // The test mode box stays live during a run: when it changes, the files not yet in
        // place are converted anew in the mode it now has.
        const bool testMode = FileList.TestMode();
        const std::size_t first = next;
        const std::vector<std::string> rest(paths.begin() + static_cast<std::ptrdiff_t>(first),
                                            paths.end());
        BatchOptions batch = FastBatchOptions();
        batch.stop = [this, testMode] { return Terminated() || FileList.TestMode() != testMode; };
        ConvertFiles(
            rest, FromIndex, ToIndex, testMode, {},
            [&](std::size_t index, const FileOutcome& outcome) {
                const std::size_t i = first + index;
                if (outcome.error) summary.failures.push_back({paths[i], ErrorText(outcome.error)});
                if (outcome.converted)
                    ++(testMode ? summary.writtenBeside : summary.writtenInPlace);
                next = i + 1;
                summary.done = next;
                if (next == paths.size() || Terminated()) return;
                if (next >= kLinesAhead) CatchUpWithStatus(next - kLinesAhead + 1);
                if (statusFailed_.load(std::memory_order_acquire)) CatchUpWithStatus(0);
                QueueStatus("Processing " + paths[next]);
            },
            batch);
    }
}

void ProcessingThread::Execute() {
    RunSummary summary;
    try {
        // The entries below n cannot change during a run (the list is disabled; drops append),
        // so one trip to the main thread reads them all.
        std::vector<std::string> paths;
        Synchronize([&] {
            const std::size_t n = FileList.FileCount();
            paths.reserve(n);
            for (std::size_t i = 0; i < n; ++i) paths.push_back(FileList.FileAt(i));
        });
        summary.total = paths.size();
        ConvertAll(paths, summary);
        CatchUpWithStatus(statusesQueued_);
    } catch (const std::exception& e) {
        // The main thread could not answer (the list or status line failed): the remaining
        // entries are unknown, so the run ends here, but it still ends properly.
        summary.Abort(e.what());
    } catch (...) {
        summary.Abort("Unknown error");
    }
    summary.interrupted = summary.interrupted || Terminated();

    // Each closing step on its own: whatever fails, the window still gets back to idle and the
    // thread still releases itself.
    try {
        StatusText = summary.StatusLine();
        Synchronize([this] { ShowStatus(); });
    } catch (...) {
    }
    try {
        if (summary.NeedsReport()) Synchronize([&] { FileList.ReportFailures(summary); });
    } catch (...) {
    }
    try {
        Synchronize([this] { FileList.SetToBegin(); });
    } catch (...) {
    }
}

}  // namespace tarvelin

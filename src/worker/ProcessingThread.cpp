#include "ProcessingThread.h"

#include <exception>
#include <string>
#include <vector>

#include "RunSummary.h"
#include "engine/convert/ConvertFile.h"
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
        } catch (const std::exception& e) {
            error = e.what();
        } catch (...) {
            error = "Unknown error";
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
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (i >= kLinesAhead) CatchUpWithStatus(i - kLinesAhead + 1);
            if (statusFailed_.load(std::memory_order_acquire)) CatchUpWithStatus(0);
            QueueStatus("Processing " + paths[i]);
            try {
                ConvertFile(paths[i], FromIndex, ToIndex, [this] { return FileList.TestMode(); });
            } catch (const std::exception& e) {
                summary.failures.push_back({paths[i], e.what()});
            } catch (...) {
                summary.failures.push_back({paths[i], "Unknown error"});
            }
            if (Terminated()) break;
        }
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

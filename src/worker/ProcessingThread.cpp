#include "ProcessingThread.h"

#include <exception>
#include <string>
#include <vector>

#include "RunSummary.h"
#include "engine/convert/ConvertFile.h"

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

void ProcessingThread::Execute() {
    RunSummary summary;
    try {
        std::size_t n = 0;
        Synchronize([&] { n = FileList.FileCount(); });
        summary.total = n;
        for (std::size_t i = 0; i < n; ++i) {
            // One trip to the main thread per file: the status shows the entry, and the entry is
            // read again for the conversion in the same call.
            std::string path;
            Synchronize([&] {
                StatusText = "Processing " + FileList.FileAt(i);
                ShowStatus();
                path = FileList.FileAt(i);
            });
            try {
                ConvertFile(path, FromIndex, ToIndex, [this] { return FileList.TestMode(); });
            } catch (const std::exception& e) {
                summary.failures.push_back({path, e.what()});
            } catch (...) {
                summary.failures.push_back({path, "Unknown error"});
            }
            if (Terminated()) break;
        }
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

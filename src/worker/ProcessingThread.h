#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/convert/LineBreakStyle.h"
#include "worker/RunSummary.h"
#include "worker/Thread.h"

namespace tarvelin {

// What the worker needs of the window. Every call is made on the main thread (the worker
// reaches it through Synchronize), except TestMode, which must be safe from any thread.
class ProcessingHost {
  public:
    virtual ~ProcessingHost() = default;
    virtual std::size_t FileCount() const = 0;
    virtual std::string FileAt(std::size_t index) const = 0;
    virtual bool TestMode() const = 0;
    virtual void ShowStatusText(const std::string& text) = 0;
    virtual void SetToBegin() = 0;
    // A run with failed files ends by listing each path with its error; `summary` lives only
    // for the call.
    virtual void ReportFailures(const RunSummary& summary) = 0;
};

// The batch over the list: converts entries 0 to n-1 (n taken once) as one batch of files
// (ConvertFiles), shows "Processing " and each entry in order, looks at the stop request before
// each group of files is put in place, ends with "Complete" or "Interrupted" (or the number of
// failed files) and SetToBegin, then releases itself.
// The status lines are queued to the main thread, not waited for: the worker goes on while the
// main thread shows them, and it waits only when the main thread is a few hundred lines behind.
class ProcessingThread final : public TThread {
  public:
    ProcessingThread(ProcessingHost& FileList, LineBreakStyle FromIndex, LineBreakStyle ToIndex);

  protected:
    void Execute() override;

  private:
    void ConvertAll(const std::vector<std::string>& paths, RunSummary& summary);
    void ShowStatus();
    void QueueStatus(std::string text);
    // Waits until the main thread has shown the first `shown` queued lines; raises the error
    // showing one of them raised.
    void CatchUpWithStatus(std::size_t shown);

    ProcessingHost& FileList;
    LineBreakStyle FromIndex;
    LineBreakStyle ToIndex;
    std::string StatusText;
    std::size_t statusesQueued_ = 0;
    std::atomic<std::size_t> statusesShown_{0};
    // The text of the first error a line raised; set on the main thread before statusFailed_.
    std::string statusError_;
    std::atomic<bool> statusFailed_{false};
};

// The last worker started; used only to request a stop while a run is in progress.
extern ProcessingThread* ProcessingThreadVar;

}  // namespace tarvelin

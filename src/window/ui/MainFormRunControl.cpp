// The two run states, the Start/Stop command, and what the form offers the worker.
#include <algorithm>

#include "MainForm.h"
#include "engine/io/Exceptions.h"
#include "worker/MainThread.h"

namespace tarvelin {

namespace {
const char* const kEqualStyles = "No conversion necessary - Convert From equals Convert To";
const char* const kNoStyle =
    "Choose a style under Convert From and one under To before starting the conversion";
// How much of a failure report the box shows itself; the rest is in its part that scrolls.
constexpr std::size_t kFailuresShown = 8;
constexpr std::size_t kReportLineBytes = 100;
}  // namespace

std::array<TControl*, 9> TmainForm::RunStateControls() const {
    // In the order the two states switch them.
    return {&fileList,     &convertFrom,    &convertTo, &newFile,   &browseButton,
            &deleteButton, &clearAllButton, &addButton, &viewButton};
}

void TmainForm::SetToBegin() {
    if (windowGone_) return;
    for (TControl* control : RunStateControls()) control->SetEnabled(true);
    beginButton.SetKind(TBitBtn::bkOK);
    beginButton.SetCaption("&Start Conversion");
    // Back where the run found it, unless the user has moved it on since.
    if (focusBeforeRun_ != nullptr && beginButton.Focused()) focusBeforeRun_->SetFocus();
    focusBeforeRun_ = nullptr;
}

void TmainForm::SetToStop() {
    // A control that is disabled with the focus would hand it on to the next enabled one, Test
    // mode, where a Space meant for Stop unticks the box in the middle of the run. Stop takes it.
    focusBeforeRun_ = nullptr;
    for (TControl* control : RunStateControls())
        if (control->Focused()) focusBeforeRun_ = control;
    if (focusBeforeRun_ != nullptr) beginButton.SetFocus();
    for (TControl* control : RunStateControls()) control->SetEnabled(false);
    beginButton.SetKind(TBitBtn::bkCancel);
    beginButton.SetCaption("&Stop Conversion");
}

void TmainForm::beginButtonClick() {
    // The second click of a double click is no command of its own: the run the first click
    // started may be over already, and another would convert the same files again.
    const TButtonPress press = beginButton.CurrentPress();
    const auto doubleClick = static_cast<std::uint32_t>(std::max(0, Application.DoubleClickTime()));
    if (press.byMouse && startClick_ && press.time - *startClick_ < doubleClick) return;

    const LineBreakStyle from = convertFrom.ItemIndex();
    const LineBreakStyle to = convertTo.ItemIndex();
    if (from == to) {
        Inform(kEqualStyles);
        return;
    }
    if (Running()) {
        StopRun();
        return;
    }
    // A group without a selection (only stored settings can cause one) has no conversion.
    if (!IsSourceStyle(from) || !IsTargetStyle(to)) {
        Inform(kNoStyle);
        return;
    }
    SetToStop();
    startClick_ = press.byMouse ? std::optional(press.time) : std::nullopt;
    ProcessingThreadVar = new ProcessingThread(*this, from, to);
    run_ = ProcessingThreadVar->Status();
}

std::size_t TmainForm::FileCount() const { return fileList.Count(); }

std::string TmainForm::FileAt(std::size_t index) const {
    // The list cannot shrink during a run; should it ever, the worker hears of it as an error.
    if (index >= FileCount()) throw Exception("The list has no entry " + std::to_string(index + 1));
    return fileList.Item(index);
}

bool TmainForm::TestMode() const { return testModeChecked_.load(); }

void TmainForm::ShowStatusText(const std::string& text) {
    if (!windowGone_) statusBar.SetSimpleText(text);
}

void TmainForm::ReportFailures(const RunSummary& summary) {
    if (ending_) return;
    std::string text = summary.ReportHead(kFailuresShown, kReportLineBytes);
    std::string details = summary.Report();
    if (details == text) details.clear();
    Application.Post([this, alive = alive_, text = std::move(text), details = std::move(details)] {
        // A window that has closed meanwhile has no one left to tell.
        if (*alive && !closed_) Modal([&] { Window.ShowWarning("Warning", text, details); });
    });
}

void TmainForm::StopRun() {
    // Only a worker that has not yet put the window back to idle is still there to ask.
    if (Running() && run_) ProcessingThreadVar->Terminate();
}

void TmainForm::WaitForRunToEnd() {
    if (!run_) return;
    const std::shared_ptr<ThreadStatus> run = run_;
    CurrentMainThreadDispatcher().ProcessUntil([&run] { return run->finished.load(); });
    run_.reset();
}

}  // namespace tarvelin

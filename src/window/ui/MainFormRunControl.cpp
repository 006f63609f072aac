// The two run states, the Start/Stop command, and what the form offers the worker.
#include "MainForm.h"
#include "engine/io/Exceptions.h"
#include "worker/MainThread.h"

namespace tarvelin {

namespace {
const char* const kEqualStyles = "No conversion necessary - Convert From equals Convert To";
const char* const kNoStyle =
    "Choose a style under Convert From and one under To before starting the conversion";
}  // namespace

std::array<TControl*, 9> TmainForm::RunStateControls() const {
    // In the order the two states switch them.
    return {&fileList,     &convertFrom,    &convertTo, &newFile,   &browseButton,
            &deleteButton, &clearAllButton, &addButton, &viewButton};
}

void TmainForm::SetToBegin() {
    for (TControl* control : RunStateControls()) control->SetEnabled(true);
    beginButton.SetKind(TBitBtn::bkOK);
    beginButton.SetCaption("&Start Conversion");
}

void TmainForm::SetToStop() {
    for (TControl* control : RunStateControls()) control->SetEnabled(false);
    beginButton.SetKind(TBitBtn::bkCancel);
    beginButton.SetCaption("&Stop Conversion");
}

void TmainForm::beginButtonClick() {
    const LineBreakStyle from = convertFrom.ItemIndex();
    const LineBreakStyle to = convertTo.ItemIndex();
    if (from == to) {
        Window.ShowInformation("Information", kEqualStyles);
        return;
    }
    if (Running()) {
        StopRun();
        return;
    }
    // A group without a selection (only stored settings can cause one) has no conversion.
    if (!IsSourceStyle(from) || !IsTargetStyle(to)) {
        Window.ShowInformation("Information", kNoStyle);
        return;
    }
    SetToStop();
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

void TmainForm::ShowStatusText(const std::string& text) { statusBar.SetSimpleText(text); }

void TmainForm::ReportFailures(const std::string& summary) {
    Window.ShowInformation("Information", summary);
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

// The two run states, the Start/Stop command, and what the window offers the worker.
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QStatusBar>

#include "MainForm.h"
#include "engine/io/Exceptions.h"
#include "window/qt/ByteNames.h"
#include "window/qt/MessageBox.h"
#include "window/system/JustOne32.h"
#include "worker/MainThread.h"

namespace tarvelin {

namespace {
const char* const kEqualStyles = "No conversion necessary - Convert From equals Convert To";
const char* const kNoStyle =
    "Choose a style under Convert From and one under To before starting the conversion";
}  // namespace

std::array<QWidget*, 9> TmainForm::RunStateControls() const {
    // In the order the two states switch them.
    return {fileList,     convertFrom,    convertTo, newFile,   browseButton,
            deleteButton, clearAllButton, addButton, viewButton};
}

void TmainForm::SetToBegin() {
    for (QWidget* control : RunStateControls()) control->setEnabled(true);
    beginButton->SetKind(TBitBtn::bkOK);
    beginButton->setText("&Start Conversion");
}

void TmainForm::SetToStop() {
    for (QWidget* control : RunStateControls()) control->setEnabled(false);
    beginButton->SetKind(TBitBtn::bkCancel);
    beginButton->setText("&Stop Conversion");
}

void TmainForm::beginButtonClick() {
    const LineBreakStyle from = convertFrom->ItemIndex();
    const LineBreakStyle to = convertTo->ItemIndex();
    if (from == to) {
        MessageBox::Information(this, "Information", kEqualStyles);
        return;
    }
    if (Running()) {
        ProcessingThreadVar->Terminate();
        return;
    }
    // A group without a selection (only stored settings can cause one) has no conversion.
    if (!IsSourceStyle(from) || !IsTargetStyle(to)) {
        MessageBox::Information(this, "Information", kNoStyle);
        return;
    }
    SetToStop();
    ProcessingThreadVar = new ProcessingThread(*this, from, to);
    run_ = ProcessingThreadVar->Status();
}

std::size_t TmainForm::FileCount() const { return static_cast<std::size_t>(fileList->count()); }

std::string TmainForm::FileAt(std::size_t index) const {
    const QListWidgetItem* item =
        index < FileCount() ? fileList->item(static_cast<int>(index)) : nullptr;
    // The list cannot shrink during a run; should it ever, the worker hears of it as an error.
    if (item == nullptr) throw Exception("The list has no entry " + std::to_string(index + 1));
    return item->data(Qt::UserRole).toByteArray().toStdString();
}

bool TmainForm::TestMode() const { return testModeChecked_.load(); }

void TmainForm::ShowStatusText(const std::string& text) {
    statusBar->showMessage(FromBytes(text));
    // Drawn now, not at the next idle moment, so the text is current while the thread is busy.
    statusBar->repaint();
}

void TmainForm::ReportFailures(const std::string& summary) {
    MessageBox::Information(this, "Information", FromBytes(summary));
}

void TmainForm::closeEvent(QCloseEvent* event) {
    // A copy started from now on must not ask this window to come to the front.
    if (JustOne321) JustOne321->ReleasePlace();
    // The worker reads the list and calls into the window until its very end: it is stopped
    // after the file in progress, and the window waits for it before it goes.
    StopRun();
    WaitForRunToEnd();
    event->accept();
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

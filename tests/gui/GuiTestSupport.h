#pragma once

#include <QCoreApplication>
#include <QMimeData>
#include <QStatusBar>
#include <QTest>
#include <QUrl>
#include <memory>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "window/qt/MessageBox.h"
#include "window/qt/QtMainThreadDispatcher.h"
#include "window/system/Shell.h"
#include "window/ui/MainForm.h"
#include "worker/MainThread.h"

namespace tarvelin::testing {

// Remembers what would have been started instead of starting it.
class RecordingShellLauncher final : public ShellLauncher {
  public:
    struct Started {
        std::string program;
        std::vector<std::string> arguments;
        std::string folder;
    };
    std::vector<Started> started;

    void Open(const std::string& file, const std::vector<std::string>& parameterTexts,
              const std::string& folder, int /*showCommand*/) override {
        started.push_back({file, parameterTexts, folder});
    }
};

// What every window test needs: worker calls carried by the event loop, message boxes
// answered instead of shown, programs recorded instead of started.
class GuiEnvironment {
  public:
    GuiEnvironment() {
        QCoreApplication::setApplicationName("Tarvelin");
        SetMainThreadDispatcher(&dispatcher);
        SetShellLauncher(&launcher);
        MessageBox::SetAnswerAll(true);
    }
    ~GuiEnvironment() {
        SetShellLauncher(nullptr);
        SetMainThreadDispatcher(nullptr);
    }
    GuiEnvironment(const GuiEnvironment&) = delete;
    GuiEnvironment& operator=(const GuiEnvironment&) = delete;

    QtMainThreadDispatcher dispatcher;
    RecordingShellLauncher launcher;
};

inline QString Status(const TmainForm& form) { return form.statusBar->currentMessage(); }

inline std::vector<std::string> Entries(const TmainForm& form) {
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < form.FileCount(); ++i) entries.push_back(form.FileAt(i));
    return entries;
}

// Drags `urls` over `target` and drops them there, as a file manager would; true when the
// window accepted both the drag and the drop.
inline bool Drop(QWidget* target, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    data.setText("dropped text");
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return enter.isAccepted() && drop.isAccepted();
}

// Presses Start and lets the event loop serve the worker until the window is idle again.
inline bool RunToEnd(TmainForm& form, int timeoutMs = 20000) {
    form.beginButton->click();
    if (!form.Running()) return false;
    return QTest::qWaitFor([&] { return !form.Running(); }, timeoutMs);
}

}  // namespace tarvelin::testing

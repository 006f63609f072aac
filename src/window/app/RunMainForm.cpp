#include <QApplication>
#include <exception>

#include "MainFormLifecycle.h"
#include "window/qt/ByteNames.h"
#include "window/qt/MessageBox.h"
#include "window/system/JustOne32.h"
#include "window/ui/MainForm.h"

namespace tarvelin {

void CallHandler(TmainForm& form, const std::function<void()>& handler) {
    QString error;
    try {
        handler();
        return;
    } catch (const std::exception& e) {
        error = FromBytes(e.what());
    } catch (...) {
        error = "Unknown error";
    }
    MessageBox::Error(&form, QApplication::applicationDisplayName(), error);
}

int RunMainForm(TmainForm& form, const std::vector<std::string>& arguments) {
    // The guard is part of the window, so it exists before the window's creation handler runs.
    TJustOne32 guard([&form] {
        form.setWindowState(form.windowState() & ~Qt::WindowMinimized);
        form.show();
        form.raise();
        form.activateWindow();
    });
    form.JustOne321 = &guard;
    CallHandler(form, [&] { FormCreate(form, arguments); });
    if (form.JustOne321->PreviousInstance()) {
        // The copy already running has been brought to the front: this one ends before it is
        // ever shown, but only after its settings were read, so that FormDestroy saves them.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    } else {
        form.show();
    }
    const int result = QApplication::exec();
    CallHandler(form, [&] { FormDestroy(form); });
    form.JustOne321 = nullptr;
    return result;
}

}  // namespace tarvelin

// The form on the Qt window: drops from a file manager and a run through Qt's event loop.
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <cstdlib>

#include "GuiTestSupport.h"
#include "engine/convert/ConvertFile.h"
#include "support/TempFolder.h"
#include "window/qt/MessageBox.h"
#include "window/qt/QtApplication.h"
#include "window/qt/QtEdit.h"
#include "window/qt/QtListBox.h"
#include "window/qt/QtMainThreadDispatcher.h"
#include "window/qt/QtMainWindow.h"
#include "window/qt/QtStatusBar.h"
#include "worker/MainThread.h"

using namespace tarvelin;
using namespace tarvelin::testing;
using namespace tarvelin::test;

namespace {

// Encodes the path byte by byte and leaves the slashes alone, so E9 travels as %E9 and a blank as
// %20. Going through a QString first would lose a byte that is not UTF-8.
QUrl FileUrl(const std::string& path) {
    return QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"));
}

}  // namespace

class QtFormTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        // The settings FormCreate reads and FormDestroy writes stay in this test's folder.
        ::setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        SetMainThreadDispatcher(&dispatcher_);
        MessageBox::SetAnswerAll(true);
        window_ = std::make_unique<QtMainWindow>();
        // The form works on the window's components, so the window has to exist first; cleanup
        // takes them down in the reverse order.
        form_ = std::make_unique<TmainForm>(application_, window_->Components());
        form_->FormCreate({"tarvelin"});
    }
    void cleanup() {
        form_.reset();
        window_.reset();
        SetMainThreadDispatcher(nullptr);
    }

    void droppedFilesReachTheFormWithTheirBytes() {
        const std::string odd = folder_.Write("caf\xe9 & \"x\".txt", "x\n");
        // Just a path, no folder is made: the form must list what was dropped without its being
        // there.
        const std::string sub = folder_ / "sub";
        const QString pattern = window_->newFile->text();
        QVERIFY(Drop(window_->newFile, {FileUrl(odd), FileUrl(sub)}));
        QCOMPARE(form_->FileAt(0), odd);
        QCOMPARE(form_->FileAt(1), sub);
        QCOMPARE(window_->newFile->text(), pattern);  // the field it landed on took nothing
        // A drop that carries no file is left to the control it was meant for.
        QVERIFY(!Drop(window_->fileList, {QUrl("https://tarvelin.example.com/")}));
        QCOMPARE(form_->FileCount(), std::size_t{2});
    }

    void runIsCarriedByTheEventLoopAndEndsIdle() {
        const std::string file = folder_.Write("u.txt", "a\nb\n");
        window_->fileList->Add(file);
        window_->beginButton->click();
        // click() returns while the run is still going, so the busy state can be checked here
        // before any event is processed.
        QVERIFY(form_->Running());
        QVERIFY(!window_->fileList->isEnabled());
        // This wait runs the event loop, which carries the worker's calls to the form. A plain
        // sleep would keep those calls, and so the end of the run, from coming.
        QVERIFY(QTest::qWaitFor([&] { return !form_->Running(); }, 20000));
        QCOMPARE(window_->statusBar->Text(),
                 QString("Complete - results written beside each file as NAME.tLv"));
        QCOMPARE(ReadBytes(TestModeName(file)), std::string("a\r\nb\r\n"));
        QVERIFY(window_->fileList->isEnabled());
    }

    // The report of thousands of failed files, opened with its details too, fits on the screen,
    // so that its OK button can be reached.
    void reportOfThousandsOfFailuresFitsOnTheScreen() {
        for (int i = 0; i < 3000; ++i)
            window_->fileList->Add(folder_ / ("a-rather-long-name-of-a-file-gone-missing-" +
                                              std::to_string(i) + ".txt"));
        // The report has to open for real to be measured, so the automatic answer set in init is
        // turned off.
        MessageBox::SetAnswerAll(false);
        QRect shown, withDetails;
        QEventLoop loop;
        QTimer poll;
        // The box runs an event loop of its own while it is up, so it is found, measured and
        // closed from a timer that fires inside that loop.
        connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) return;
            // Stopped before events are processed below; otherwise another timeout could enter
            // this handler again while it is at work.
            poll.stop();
            shown = box->frameGeometry();
            // The button with the action role unfolds the details. The box takes its new size when
            // events are processed, so the second measure comes after that.
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == QMessageBox::ActionRole) button->click();
            QCoreApplication::processEvents();
            withDetails = box->frameGeometry();
            QVERIFY(box->detailedText().contains("missing-2999.txt"));
            box->button(QMessageBox::Ok)->click();
        });
        poll.start(10);
        QTimer done;
        // withDetails stays null until the box has been measured, so the loop cannot end before
        // the box was up, nor while the run goes on.
        connect(&done, &QTimer::timeout, [&] {
            if (!withDetails.isNull() && !form_->Running()) loop.quit();
        });
        done.start(10);
        window_->beginButton->click();
        loop.exec();
        const QRect screen = window_->screen()->availableGeometry();
        QVERIFY2(screen.contains(shown),
                 qPrintable(QString("%1x%2").arg(shown.width()).arg(shown.height())));
        QVERIFY2(screen.contains(withDetails),
                 qPrintable(QString("%1x%2").arg(withDetails.width()).arg(withDetails.height())));
        // Without this the checks above would also pass if the details had failed to unfold and
        // both measures were the same.
        QVERIFY(withDetails.height() > shown.height());
    }

  private:
    TempFolder folder_;
    // Declared before the window and the form, so it outlives them; the one dispatcher and the one
    // application serve all the tests here.
    QtMainThreadDispatcher dispatcher_;
    QtApplication application_;
    std::unique_ptr<QtMainWindow> window_;
    std::unique_ptr<TmainForm> form_;
};

QTEST_MAIN(QtFormTest)
#include "QtFormTest.moc"

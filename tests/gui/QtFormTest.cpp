// The form on the Qt window: drops from a file manager and a run through Qt's event loop.
#include <QLineEdit>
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
        // The order matters here: the dispatcher is set before a run can need it, and the window
        // exists before the form, which works on the window's components.
        SetMainThreadDispatcher(&dispatcher_);
        // Boxes are answered without a user, so a test does not hang in one. Set again for each
        // test because the last one switches it off.
        MessageBox::SetAnswerAll(true);
        window_ = std::make_unique<QtMainWindow>();
        form_ = std::make_unique<TmainForm>(application_, window_->Components());
        form_->FormCreate({"tarvelin"});
    }
    // Takes things down in the reverse order: the form before the window whose components it uses,
    // and the dispatcher last.
    void cleanup() {
        form_.reset();
        window_.reset();
        SetMainThreadDispatcher(nullptr);
    }

    void droppedFilesReachTheFormWithTheirBytes() {
        const std::string odd = folder_.Write("caf\xe9 & \"x\".txt", "x\n");
        // Just a path, with nothing created there, so the form has to take it as it comes.
        const std::string sub = folder_ / "sub";
        const QString pattern = window_->newFile->text();
        // The drop lands on the text field, which could take it as text of its own, so this also
        // shows that the window handles files first.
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
        // The click returns while the run is still going, so the locked state can be seen before
        // the event loop runs.
        QVERIFY(form_->Running());
        QVERIFY(!window_->fileList->isEnabled());
        // The loop has to turn here: the worker's calls to the window are carried by it, and
        // without it the run would not end.
        QVERIFY(QTest::qWaitFor([&] { return !form_->Running(); }, 20000));
        QCOMPARE(window_->statusBar->Text(), QString("Complete"));
        QCOMPARE(ReadBytes(TestModeName(file)), std::string("a\r\nb\r\n"));
        QVERIFY(window_->fileList->isEnabled());
    }

  private:
    // Folder, dispatcher and application last as long as the test object and are shared by its
    // tests; window and form are made anew for each.
    TempFolder folder_;
    QtMainThreadDispatcher dispatcher_;
    QtApplication application_;
    std::unique_ptr<QtMainWindow> window_;
    std::unique_ptr<TmainForm> form_;
};

QTEST_MAIN(QtFormTest)
#include "QtFormTest.moc"

// Start and Stop with real files: the run states, stops at each end, failures, drops, closing.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <thread>

#include "GuiTestSupport.h"
#include "engine/convert/ConvertFile.h"

using namespace tarvelin;
using namespace tarvelin::testing;
using namespace tarvelin::test;

namespace {

// A window whose test-mode query, made by the worker while it writes a file, can wait for
// something the main thread does meanwhile.
class ProbedForm : public TmainForm {
  public:
    // Set by the main thread before a run starts. While it is empty the form behaves as usual.
    std::function<void()> onTestModeQuery;
    // The hook runs before the base class answers, so the worker is held inside the query for as
    // long as the hook takes, and the answer reflects the mark as it is afterwards.
    bool TestMode() const override {
        if (onTestModeQuery) onTestModeQuery();
        return TmainForm::TestMode();
    }
};

}  // namespace

// Presses Start on a real form with files in a temporary folder and judges a run by its last
// status text, the boxes shown and the bytes on disk. To act in the middle of a run, the tests
// connect to the status bar's messageChanged: the text "Processing <path>" marks the start of a
// file, and the slot clicks, types or drops at that point. Such connections have to be made before
// RunToEnd.
class MainFormRunTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        // Answered boxes are kept outside the form, so the list is emptied here. The counts
        // checked below then cover one test only.
        MessageBox::ClearAnswered();
        dir_ = std::make_unique<TempFolder>();
        form_ = std::make_unique<ProbedForm>();
        form_->InstallAppMessage(true);
        form_->AcceptDroppedFiles(true);
        // Puts the window into its idle state, the one a run is started from.
        form_->SetToBegin();
    }
    // The form goes before the folder that holds its files.
    void cleanup() {
        form_.reset();
        dir_.reset();
    }

    // The style is used as the index in both groups, so 0 compares Unix with Unix. "Auto Detect"
    // has no counterpart in convertTo and cannot be equal to it.
    void equalStylesShowTheBoxAndStayIdle_data() {
        QTest::addColumn<int>("style");
        QTest::newRow("Unix") << 0;
        QTest::newRow("Macintosh") << 1;
        QTest::newRow("DOS (PC)") << 2;
    }
    void equalStylesShowTheBoxAndStayIdle() {
        QFETCH(int, style);
        const std::string file = dir_->Write("a.txt", "x\n");
        form_->AppendFile(file);
        form_->convertFrom->SetItemIndex(style);
        form_->convertTo->SetItemIndex(style);
        // The answer has to be set before the click, because the box comes up while the click is
        // handled.
        MessageBox::SetNextAnswer(QMessageBox::Ok);
        form_->beginButton->click();
        // No waiting is needed: a refused run does not start, so the form is idle as soon as
        // click() returns.
        QVERIFY(!form_->Running());
        QCOMPARE(MessageBox::Answered().size(), std::size_t{1});
        const MessageBox::Shown& box = MessageBox::Answered().front();
        QCOMPARE(box.title, QString("Information"));
        QCOMPARE(box.text, QString("No conversion necessary - Convert From equals Convert To"));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.icon, QMessageBox::Information);
        // The test mode is on from the start, so a conversion would have left a file of this name.
        QVERIFY(!Exists(TestModeName(file)));
    }

    void styleWithoutSelectionIsRefused() {
        const std::string file = dir_->Write("a.txt", "x\n");
        form_->AppendFile(file);
        // -1 clears the selection, so there is no target style. The form answers with one box that
        // mentions "Convert From" and converts nothing.
        form_->convertTo->SetItemIndex(-1);
        form_->beginButton->click();
        QVERIFY(!form_->Running());
        QCOMPARE(MessageBox::Answered().size(), std::size_t{1});
        QVERIFY(MessageBox::Answered().front().text.contains("Convert From"));
        QVERIFY(!Exists(TestModeName(file)));
    }

    // An empty list is no error: the run ends as "Complete" and the window returns to its idle
    // state.
    void emptyListCompletesAtOnce() {
        QSignalSpy statuses(form_->statusBar, &QStatusBar::messageChanged);
        QVERIFY(RunToEnd(*form_));
        QCOMPARE(Status(*form_), QString("Complete"));
        QCOMPARE(form_->beginButton->text(), QString("&Start Conversion"));
        QVERIFY(form_->addButton->isEnabled());
    }

    void autoDetectRunConvertsEveryFileInTestMode() {
        const std::string unix = dir_->Write("u.txt", "a\nb\n");
        // The hex escape ends at the dot, which is no hex digit, so the name holds the single byte
        // 0xE9.
        const std::string mac = dir_->Write("m\xe9.txt", "a\rb\r");  // not valid UTF-8
        // The first argument is the program's name, as in argv, and is not listed. The Unix file
        // is given twice; its source stays as it was in test mode, so converting it again would
        // give the same output.
        form_->AddCommandLineFiles({"tarvelin", unix, mac, unix});
        QVERIFY(RunToEnd(*form_));
        QCOMPARE(Status(*form_), QString("Complete"));
        // LF in one file and CR in the other both become CR LF, so the style is detected for each
        // file and not once for the run.
        QCOMPARE(ReadBytes(TestModeName(unix)), std::string("a\r\nb\r\n"));
        QCOMPARE(ReadBytes(TestModeName(mac)), std::string("a\r\nb\r\n"));
        QCOMPARE(ReadBytes(unix), std::string("a\nb\n"));
    }

    void testModeOffConvertsInPlace() {
        const std::string file = dir_->Write("u.txt", "a\nb\n");
        form_->AppendFile(file);
        form_->testMode->setChecked(false);
        // Index 0 names Unix as the source style, so this run does not depend on detection.
        form_->convertFrom->SetItemIndex(0);
        QVERIFY(RunToEnd(*form_));
        QCOMPARE(ReadBytes(file), std::string("a\r\nb\r\n"));
        QVERIFY(!Exists(TestModeName(file)));
    }

    // A stop requested while a file is converted finishes it and converts nothing after it.
    void stopFinishesTheCurrentFileOnly_data() {
        QTest::addColumn<int>("stopAt");
        QTest::newRow("during the first of three") << 0;
        QTest::newRow("during the last") << 2;
    }
    // The row gives the index of the file during which Stop is pressed. With 0 only a.txt has an
    // output. With 2 all three have one, yet the status still reads "Interrupted", because the
    // stop was asked for before the end.
    void stopFinishesTheCurrentFileOnly() {
        QFETCH(int, stopAt);
        const std::vector<std::string> files = ThreeFiles();
        StopWhenProcessing(files[stopAt]);
        QVERIFY(RunToEnd(*form_));
        QCOMPARE(Status(*form_), QString("Interrupted"));
        for (int i = 0; i < 3; ++i) QCOMPARE(Exists(TestModeName(files[i])), i <= stopAt);
        QVERIFY(form_->fileList->isEnabled());
    }

    void escapeStopsOnlyWithoutModifiers() {
        const std::vector<std::string> files = ThreeFiles();
        ShowAndActivate();
        QObject::connect(
            form_->statusBar, &QStatusBar::messageChanged, form_.get(), [&](const QString& text) {
                // The slot sees every status text, so it acts only on the one that announces the
                // first file.
                if (text != "Processing " + QString::fromStdString(files[0])) return;
                for (auto modifier : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
                    QTest::keyClick(form_->testMode, Qt::Key_Escape, modifier);
                // The flag is read between the two kinds of key press: Esc with Shift, Ctrl or Alt
                // must have left it unset before the plain Esc sets it. The keys go to testMode
                // because that control stays enabled during a run.
                QVERIFY(!ProcessingThreadVar->Status()->terminated);
                QTest::keyClick(form_->testMode, Qt::Key_Escape);
            });
        QVERIFY(RunToEnd(*form_));
        QCOMPARE(Status(*form_), QString("Interrupted"));
        QVERIFY(!Exists(TestModeName(files[1])));
    }

    // While idle the button is no cancel button, so Esc must not press it and start a run.
    void escapeDoesNothingWhenIdle() {
        ShowAndActivate();
        QSignalSpy clicks(form_->beginButton, &QPushButton::clicked);
        QTest::keyClick(form_->newFile, Qt::Key_Escape);
        QCOMPARE(clicks.count(), 0);
    }

    void testModeCanBeSwitchedDuringARun() {
        const std::vector<std::string> files = ThreeFiles();
        QObject::connect(form_->statusBar, &QStatusBar::messageChanged, form_.get(),
                         [&](const QString& text) {
                             // The mark is removed when the second file is announced, and that
                             // file already follows it: a.txt gets a separate output, while b.txt
                             // is overwritten, "x\n" becoming "x\r\n". The mode is thus read per
                             // file and not once at the start.
                             if (text == "Processing " + QString::fromStdString(files[1])) {
                                 QVERIFY(form_->testMode->isEnabled());
                                 form_->testMode->setChecked(false);
                             }
                         });
        QVERIFY(RunToEnd(*form_));
        QVERIFY(Exists(TestModeName(files[0])));
        QVERIFY(!Exists(TestModeName(files[1])));
        QCOMPARE(ReadBytes(files[1]), std::string("x\r\n"));
    }

    void failingFileInTheMiddleIsReportedAndTheRunGoesOn() {
        const std::string first = dir_->Write("a.txt", "x\n");
        // Only the path is built and no file is written, so opening it fails.
        const std::string missing = *dir_ / "gone.txt";
        const std::string last = dir_->Write("c.txt", "x\n");
        form_->AddCommandLineFiles({"tarvelin", first, missing, last});
        QVERIFY(RunToEnd(*form_));
        QVERIFY(Exists(TestModeName(first)));
        QVERIFY(Exists(TestModeName(last)));
        // The count of 3 covers the listed files without the program's name. The failures are
        // gathered in a single box, which names the missing file and leaves out the one that was
        // converted.
        QCOMPARE(Status(*form_), QString("Complete - 1 of 3 files failed"));
        QCOMPARE(MessageBox::Answered().size(), std::size_t{1});
        const MessageBox::Shown& box = MessageBox::Answered().front();
        QCOMPARE(box.title, QString("Information"));
        QVERIFY(box.text.contains(QString::fromStdString("Cannot open file " + missing)));
        QVERIFY(!box.text.contains(QString::fromStdString(first)));
    }

    // The list takes a drop even while it is disabled by a run. The run keeps to the files listed
    // at its start: the dropped one becomes the fourth entry but gets no output.
    void filesDroppedDuringARunAreListedButNotConverted() {
        const std::vector<std::string> files = ThreeFiles();
        const std::string dropped = dir_->Write("dropped.txt", "x\n");
        bool accepted = false;
        QObject::connect(
            form_->statusBar, &QStatusBar::messageChanged, form_.get(), [&](const QString& text) {
                if (text == "Processing " + QString::fromStdString(files[0]))
                    accepted = Drop(form_->fileList,
                                    {QUrl::fromLocalFile(QString::fromStdString(dropped))});
            });
        QVERIFY(RunToEnd(*form_));
        QCOMPARE(Status(*form_), QString("Complete"));
        QVERIFY(accepted);
        QCOMPARE(Entries(*form_).back(), dropped);
        QCOMPARE(form_->FileCount(), std::size_t{4});
        QVERIFY(!Exists(TestModeName(dropped)));
        // Shows that the drop did not cut the run short either.
        QVERIFY(Exists(TestModeName(files[2])));
    }

    // Closing while the worker writes the first file: the window waits for it, serves its
    // last calls, and nothing after that file is converted.
    void closeDuringARunStopsAndWaitsForTheWorker() {
        const std::vector<std::string> files = ThreeFiles();
        ShowAndActivate();
        std::shared_ptr<ThreadStatus> run;
        std::atomic<bool> asked{false};
        // Runs on the worker's thread, in the middle of the first file.
        form_->onTestModeQuery = [&] {
            // exchange() lets just the first query through, so Exit is triggered once and later
            // queries are answered without a delay.
            if (asked.exchange(true)) return;
            // Widgets belong to the main thread, so the worker queues the call on the form and
            // lets that thread's event loop trigger Exit.
            QMetaObject::invokeMethod(
                form_.get(), [&] { form_->Exit1->trigger(); }, Qt::QueuedConnection);
            // Hold the first file until the window has asked the worker to stop.
            for (int i = 0; i < 10000 && !run->terminated; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        form_->beginButton->click();
        // The shared pointer keeps the run's status readable after the form has let go of it.
        run = ProcessingThreadVar->Status();
        // Waiting this way runs the event loop, which delivers the queued Exit. Once the window is
        // hidden, finished has to be set already, which shows that closing waited for the worker.
        QVERIFY(QTest::qWaitFor([&] { return !form_->isVisible(); }, 20000));
        QVERIFY(run->finished);
        QVERIFY(!form_->Running());
        QCOMPARE(Status(*form_), QString("Interrupted"));
        QVERIFY(Exists(TestModeName(files[0])));
        QVERIFY(!Exists(TestModeName(files[1])));
    }

  private:
    // Files are listed in the order a, b, c, and the tests count on their being converted in that
    // order. Each holds "x\n", so with the default target it becomes "x\r\n".
    std::vector<std::string> ThreeFiles() {
        std::vector<std::string> files;
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            files.push_back(dir_->Write(name, "x\n"));
            form_->AppendFile(files.back());
        }
        return files;
    }
    // Must be called before the run starts. The path is captured by value because the connection
    // outlives this call. The slot runs while the file is being announced, so the stop arrives
    // before that file is done.
    void StopWhenProcessing(const std::string& file) {
        QObject::connect(form_->statusBar, &QStatusBar::messageChanged, form_.get(),
                         [this, file](const QString& text) {
                             if (text == "Processing " + QString::fromStdString(file))
                                 form_->beginButton->click();
                         });
    }
    // Makes the window active so that simulated keys reach it as a user's would.
    void ShowAndActivate() {
        form_->show();
        QApplication::setActiveWindow(form_.get());
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

    // Declared first, so it is there before the folder and the form and goes after them.
    GuiEnvironment environment_;
    std::unique_ptr<TempFolder> dir_;
    std::unique_ptr<ProbedForm> form_;
};

QTEST_MAIN(MainFormRunTest)
#include "MainFormRunTest.moc"

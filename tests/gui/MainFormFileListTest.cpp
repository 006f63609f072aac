// Getting names into the list and out of it, View and the Help menu, on a real folder tree.
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>
#include <algorithm>
#include <filesystem>

#include "GuiTestSupport.h"
#include "window/qt/ReadOnlyRefusingFileDialog.h"
#include "window/system/Paths.h"

using namespace tarvelin;
using namespace tarvelin::testing;
using namespace tarvelin::test;

namespace {

using Names = std::vector<std::string>;

// Works on its own copy and orders by byte value, so a dot comes before letters. The expected
// lists are not sorted and must be written in that order.
Names Sorted(Names names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Encodes the raw bytes, so E9 travels as %E9 instead of being lost in a conversion to text. The
// slash is exempt, as it has to keep separating folders.
QUrl FileUrl(const std::string& path) {
    return QUrl::fromEncoded("file://" + QByteArray::fromStdString(path).toPercentEncoding("/"));
}

// Compares whole strings, so a name that was split at a space or put in quotes is not found. An
// argument given twice to the same start does not count either.
bool Started(const RecordingShellLauncher& launcher, const std::string& argument) {
    return std::any_of(launcher.started.begin(), launcher.started.end(), [&](const auto& start) {
        return start.program == argument ||
               std::count(start.arguments.begin(), start.arguments.end(), argument) == 1;
    });
}

}  // namespace

// Each test, and each row of a test with data, gets a new folder tree and a new form through init
// and cleanup. Only the environment lasts for the whole run.
class MainFormFileListTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        // The answered message boxes and the recorded starts outlive a test; left in place, they
        // would spoil the counts of the next one.
        MessageBox::ClearAnswered();
        environment_.launcher.started.clear();
        // The current folder belongs to the process, so it is noted before the test moves it and
        // put back in cleanup.
        savedDir_ = GetCurrentDir();
        tree_ = std::make_unique<TempFolder>();
        root_ = tree_->Path();
        for (const char* name : {"a.txt", "b.txt", ".hidden.txt", "noext", "sub/c.txt"})
            Write(name);
        // A folder whose name fits "*.txt", which shows that the search looks at the kind of entry
        // and not just at its name.
        std::filesystem::create_directory(root_ + "/folder.txt");
        // Relative patterns and names in the tests are resolved against this folder.
        SetCurrentDir(root_);
        form_ = std::make_unique<TmainForm>();
        form_->InstallAppMessage(true);
        form_->AcceptDroppedFiles(true);
        form_->SetToBegin();
    }
    // The form goes first, while its folder still exists, and the process leaves the tree before
    // the tree is removed.
    void cleanup() {
        form_.reset();
        SetCurrentDir(savedDir_);
        tree_.reset();
    }

    // Windows' rules on a POSIX tree: "*.*" matches names without a dot, hidden files are
    // found, folders (also one named like a match) and "." and ".." never.
    void addListsMatchingFiles_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("*.txt") << "*.txt" << QStringList{".hidden.txt", "a.txt", "b.txt"};
        QTest::newRow("*.*") << "*.*" << QStringList{".hidden.txt", "a.txt", "b.txt", "noext"};
        QTest::newRow("?.txt") << "?.txt" << QStringList{"a.txt", "b.txt"};
        QTest::newRow("sub folder") << "sub/*" << QStringList{"sub/c.txt"};
        // The entry is expected as the root plus "noext": the step into "sub" and back is
        // resolved, not kept in the list.
        QTest::newRow("dot dot") << "sub/../noext" << QStringList{"noext"};
        QTest::newRow("no match") << "*.zzz" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void addListsMatchingFiles() {
        QFETCH(QString, pattern);
        QFETCH(QStringList, expected);
        // A pattern that matches nothing in an existing folder is no error, so the status line
        // must read the same after Add, whatever it said before.
        const QString statusBefore = Status(*form_);
        form_->newFile->setText(pattern);
        form_->addButton->click();
        Names want;
        // Entries are full paths even where the pattern was relative.
        for (const QString& name : expected) want.push_back(root_ + "/" + name.toStdString());
        QCOMPARE(Sorted(Entries(*form_)), want);
        QCOMPARE(Status(*form_), statusBefore);
    }

    // The typed pattern does not contain the odd byte. It comes from the folder listing and must
    // reach the list without passing through a text conversion.
    void absolutePatternWithNonUtf8Name() {
        const std::string name = "caf\xe9.txt";
        Write(name);
        form_->newFile->setText(QString::fromStdString(root_ + "/caf*"));
        form_->addButton->click();
        QCOMPARE(Entries(*form_), Names{root_ + "/" + name});
    }

    void missingFolderShowsThePatternAsTyped() {
        form_->newFile->setText("nowhere/../nowhere/*.txt");
        form_->addButton->click();
        QCOMPARE(form_->FileCount(), std::size_t{0});
        QCOMPARE(Status(*form_), QString("Path was not found: nowhere/../nowhere/*.txt"));
        // The text stays until a run writes the status line again.
        form_->newFile->setText("*.txt");
        form_->addButton->click();
        form_->clearAllButton->click();
        QCOMPARE(Status(*form_), QString("Path was not found: nowhere/../nowhere/*.txt"));
    }

    // The list does not drop duplicates: two matches added twice give four entries. The pairs are
    // compared with each other, not with fixed names, because the order in which a folder is read
    // is not assumed.
    void samePatternTwiceListsEveryFileTwice() {
        form_->newFile->setText("?.txt");
        form_->addButton->click();
        form_->addButton->click();
        const Names entries = Entries(*form_);
        QCOMPARE(entries.size(), std::size_t{4});
        QCOMPARE((Names{entries[2], entries[3]}), (Names{entries[0], entries[1]}));
    }

    void enterPressesAddUnlessAnotherButtonHasTheFocus() {
        // Focus takes effect only in an active window, so the form has to be shown first.
        ShowAndActivate();
        QSignalSpy adds(form_->addButton, &QPushButton::clicked);
        QSignalSpy browses(form_->browseButton, &QPushButton::clicked);
        QSignalSpy begins(form_->beginButton, &QPushButton::clicked);
        for (QWidget* focus :
             std::initializer_list<QWidget*>{form_->newFile, form_->fileList, form_->testMode}) {
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Return);
        }
        QCOMPARE(adds.count(), 3);
        // Enter must not start a run, whichever of the three controls has the focus.
        QCOMPARE(begins.count(), 0);
        // Set before the key is pressed, because the click it causes opens the dialog at once.
        OpenDialog::SetNextCancel();
        form_->browseButton->setFocus();
        QTest::keyClick(form_->browseButton, Qt::Key_Return);
        QCOMPARE(browses.count(), 1);
        // Still the three from the loop: with the focus on Browse, Enter clicks that button in
        // place of Add.
        QCOMPARE(adds.count(), 3);
    }

    void browseAppendsChosenFilesAndMovesTheCurrentFolder() {
        QCOMPARE(form_->OpenDialog1.Title, QString("Files to convert"));
        QCOMPARE(
            form_->OpenDialog1.Filter,
            QString("All files (*.*)|*.*|Text files (*.txt)|*.txt|HTML files (*.html)|*.html"));
        QCOMPARE(form_->OpenDialog1.FilterIndex, 1);
        QCOMPARE(form_->OpenDialog1.Options,
                 std::uint32_t{ofHideReadOnly | ofAllowMultiSelect | ofPathMustExist |
                               ofFileMustExist | ofNoReadOnlyReturn});
        const std::string sub = root_ + "/sub";
        // The second argument is the folder the dialog was left in. The chosen names keep their
        // order, and "sub/../a.txt" is listed as "a.txt" in the root.
        OpenDialog::SetNextAnswer({sub + "/c.txt", sub + "/../a.txt"}, sub);
        form_->browseButton->click();
        QCOMPARE(Entries(*form_), (Names{sub + "/c.txt", root_ + "/a.txt"}));
        QCOMPARE(GetCurrentDir(), sub);
        form_->clearAllButton->click();
        // The same pattern now looks in "sub", which holds just c.txt; in the root it would have
        // found four files.
        form_->newFile->setText("*.*");
        form_->addButton->click();
        QCOMPARE(Entries(*form_), Names{sub + "/c.txt"});

        OpenDialog::SetNextCancel();
        form_->browseButton->click();
        QCOMPARE(form_->FileCount(), std::size_t{1});
    }

    void dialogRefusesReadOnlyFiles() {
        const std::string readOnly = Write("locked.txt");
        ::chmod(readOnly.c_str(), 0444);
        ReadOnlyRefusingFileDialog dialog(nullptr, "Files to convert");
        // The test calls accept itself, which needs Qt's own dialog: a native one would keep the
        // selection outside the process.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setDirectory(QString::fromStdString(root_));
        dialog.selectFile("locked.txt");
        dialog.accept();
        // Rejected is also the value a dialog starts with. The refused accept leaves it there, and
        // the dialog stays usable for the second choice.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(MessageBox::Answered().size(), std::size_t{1});
        QVERIFY(MessageBox::Answered().front().text.contains("read-only"));
        dialog.selectFile("a.txt");
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void droppedNamesKeepTheirBytes() {
        // The space, the ampersand and the quotes would be changed by careless URL decoding, and
        // E9 by a conversion to UTF-8.
        const std::string odd = Write("caf\xe9 & \"x\".txt");
        const std::string folder = root_ + "/sub";
        QVERIFY(Drop(form_->newFile, {FileUrl(odd), FileUrl(folder)}));
        // A dropped folder is listed under its own name; the file in it is not added.
        QCOMPARE(Entries(*form_), (Names{odd, folder}));
        // A line edit would insert dropped text by itself. The unchanged pattern shows that the
        // form took the drop before the field did.
        QCOMPARE(form_->newFile->text(), QString("*.*"));
        // A drop that carries no file is left to the control it was meant for.
        QMimeData text;
        text.setUrls({QUrl("https://tarvelin.example.com/")});
        QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        // False leaves the event to its target, so the web address adds nothing to the two entries
        // from before.
        QVERIFY(!form_->AppMessage(&drop));
        QCOMPARE(form_->FileCount(), std::size_t{2});
    }

    void commandLineNamesAreMadeAbsoluteInOrder() {
        const std::string odd = "caf\xe9.txt";
        // The first argument is the program's name and is skipped. The odd name has no file in
        // this test, so names are listed without a check that they exist.
        form_->AddCommandLineFiles({"tarvelin", "b.txt", "sub/../a.txt", odd, root_ + "/noext"});
        QCOMPARE(Entries(*form_),
                 (Names{root_ + "/b.txt", root_ + "/a.txt", root_ + "/" + odd, root_ + "/noext"}));
    }

    void deleteRemovesExactlyTheSelectedEntries_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("byButton");
        QTest::newRow("Delete button") << int(Qt::NoModifier) << true;
        QTest::newRow("Delete key") << int(Qt::NoModifier) << false;
        QTest::newRow("Shift+Delete") << int(Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+Delete") << int(Qt::ControlModifier) << false;
        QTest::newRow("Alt+Delete") << int(Qt::AltModifier) << false;
    }
    void deleteRemovesExactlyTheSelectedEntries() {
        QFETCH(int, modifiers);
        QFETCH(bool, byButton);
        for (const char* name : {"/0", "/1", "/2", "/3", "/4"}) form_->AppendFile(name);
        // With every other row selected, removing by the old row numbers from the top would go
        // wrong: once "/0" is gone, row 2 is "/3" and no longer "/2".
        for (int row : {0, 2, 4}) form_->fileList->item(row)->setSelected(true);
        if (byButton)
            form_->deleteButton->click();
        else
            QTest::keyClick(form_->fileList, Qt::Key_Delete, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(Entries(*form_), (Names{"/1", "/3"}));
    }

    void otherKeysRemoveNothing() {
        form_->AppendFile("/0");
        // Selected, so that Backspace would have something to remove if it acted like Delete.
        form_->fileList->item(0)->setSelected(true);
        QTest::keyClick(form_->fileList, Qt::Key_Backspace);
        QCOMPARE(form_->FileCount(), std::size_t{1});
        form_->clearAllButton->click();
        QCOMPARE(form_->FileCount(), std::size_t{0});
    }

    void viewOpensEachSelectedEntryWhole() {
        // None of these files is created, and the last name is longer than the 255 bytes common
        // file systems allow. View has to hand over the entry as it stands: not checked, not cut
        // and not read by a shell.
        const Names entries = {root_ + "/a b; $(rm -rf x).txt", root_ + "/skip.txt",
                               root_ + "/caf\xe9.txt", root_ + "/" + std::string(300, 'n')};
        for (const std::string& entry : entries) form_->AppendFile(entry);
        form_->viewButton->click();
        // Without a selection View starts nothing, rather than opening all entries.
        QVERIFY(environment_.launcher.started.empty());
        for (int row : {0, 2, 3}) form_->fileList->item(row)->setSelected(true);
        form_->viewButton->click();
        // One start carries all three selected entries.
        QCOMPARE(environment_.launcher.started.size(), std::size_t{1});
        for (int row : {0, 2, 3}) QVERIFY(Started(environment_.launcher, entries[row]));
        QVERIFY(!Started(environment_.launcher, entries[1]));
    }

    void helpMenuOpensTheManualAndTheAddresses() {
        form_->Usermanual1->trigger();
        form_->TarvelinHomePage1->trigger();
        form_->BrantwickontheWeb1->trigger();
        form_->SendemailtoCorvane1->trigger();
        QCOMPARE(environment_.launcher.started.size(), std::size_t{4});
        // The manual is looked for beside the program, not in the current folder, which the tests
        // and Browse move.
        QVERIFY(
            Started(environment_.launcher, ExtractFilePath(ExecutableFileName()) + "tarvelin.txt"));
        for (const char* address : {kHomePage, kMakerPage, kAuthorMail}) {
            QVERIFY(QByteArray(address).contains(".example.com"));
            QVERIFY2(Started(environment_.launcher, address), address);
        }
        QVERIFY(QByteArray(kAuthorMail).startsWith("mailto:"));
        QVERIFY(MessageBox::Answered().empty());
    }

    void aboutBoxNamesTheVersion() {
        form_->About1->trigger();
        QCOMPARE(MessageBox::Answered().size(), std::size_t{1});
        QCOMPARE(MessageBox::Answered().front().title, QString("Information"));
        QVERIFY(MessageBox::Answered().front().text.startsWith("Tarvelin v2.1"));
        QCOMPARE(MessageBox::Answered().front().buttons,
                 QMessageBox::StandardButtons(QMessageBox::Ok));
    }

  private:
    // Creates the folders on the way, so "sub/c.txt" needs no preparation, and returns the path of
    // the file. The tree and its root must be set before.
    std::string Write(const std::string& name) {
        std::filesystem::create_directories(
            std::filesystem::path(root_ + "/" + name).parent_path());
        return tree_->Write(name, "x\n");
    }
    // Hides the function of the same name from the support header. A failing QVERIFY marks the
    // test as failed but returns from this function only, so the calling test goes on.
    void ShowAndActivate() {
        form_->show();
        QApplication::setActiveWindow(form_.get());
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

    // Made once with the test object, after the application exists and before the first form, and
    // kept until the last form is gone.
    GuiEnvironment environment_;
    std::string savedDir_;
    std::unique_ptr<TempFolder> tree_;
    std::string root_;
    std::unique_ptr<TmainForm> form_;
};

QTEST_MAIN(MainFormFileListTest)
#include "MainFormFileListTest.moc"

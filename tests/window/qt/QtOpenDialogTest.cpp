// The open dialog on Qt, answered through its own widgets as a user would.
#include <sys/stat.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "GuiTestSupport.h"
#include "support/TempFolder.h"
#include "window/qt/MessageBox.h"
#include "window/qt/QtOpenDialog.h"
#include "window/qt/ReadOnlyRefusingFileDialog.h"
#include "window/system/Paths.h"
#include "window/ui/MainFormDesign.h"

using namespace tarvelin;
using namespace tarvelin::test;

// Qt Test runs the private slots in the order they stand, all on one object, with init() before
// each test and cleanup() after it. dialog_ therefore lives through the whole run, and what a test
// leaves in it is there for the next unless init() sets it again.
class QtOpenDialogTest : public QObject {
    Q_OBJECT

  private slots:
    // The dialog is expected to open in the current folder, so the fresh tree becomes that folder.
    // Emptying the list of answered message boxes lets a test count its own alone.
    void init() {
        saved_ = GetCurrentDir();
        tree_ = std::make_unique<TempFolder>();
        std::filesystem::create_directory(*tree_ / "sub");
        tree_->Write("a.txt", "x\n");
        tree_->Write("sub/c.txt", "x\n");
        SetCurrentDir(tree_->Path());
        dialog_.Title = design::kOpenDialogTitle;
        dialog_.Filter = design::kOpenDialogFilter;
        dialog_.FilterIndex = design::kOpenDialogFilterIndex;
        dialog_.Options = design::kOpenDialogOptions;
        MessageBox::ClearAnswered();
    }
    // The current folder belongs to the whole process, so it is put back before the tree it may
    // point into is let go.
    void cleanup() {
        SetCurrentDir(saved_);
        tree_.reset();
    }

    // In Qt's matching "*.*" demands a dot, so a name such as "Makefile" would drop out of "All
    // files". The mask becomes "*", while the label keeps its own "(*.*)".
    void filterTakesQtsFormWithAllFilesMatchingNamesWithoutADot() {
        QCOMPARE(QtNameFilters(design::kOpenDialogFilter),
                 QStringList({"All files (*.*) (*)", "Text files (*.txt) (*.txt)",
                              "HTML files (*.html) (*.html)"}));
    }

    void chosenFilesComeBackAndTheCurrentFolderMovesWhereTheDialogClosed() {
        QString title, filter, opened;
        bool many = false;
        // Execute() blocks until the dialog closes, so the answer is set up first. It only records
        // what it saw; the checks follow once Execute() has returned.
        Answer([&](QFileDialog& shown) {
            title = shown.windowTitle();
            filter = shown.selectedNameFilter();
            opened = shown.directory().absolutePath();
            many = shown.fileMode() == QFileDialog::ExistingFiles;
            shown.setDirectory(QString::fromStdString(*tree_ / "sub"));
            shown.selectFile("c.txt");
            // accept() is protected in QFileDialog, but as a slot it can be called by name.
            QMetaObject::invokeMethod(&shown, "accept");
        });
        QVERIFY(dialog_.Execute());
        QCOMPARE(title, QString("Files to convert"));
        QCOMPARE(filter, QString("All files (*.*)"));  // its masks hidden
        QCOMPARE(opened, QString::fromStdString(tree_->Path()));
        QVERIFY(many);
        QCOMPARE(dialog_.Files, std::vector<std::string>{*tree_ / "sub/c.txt"});
        QCOMPARE(GetCurrentDir(), *tree_ / "sub");
    }

    // As a click on the file does, a full path typed into the name field while the dialog
    // shows another folder moves the current folder to the file's.
    void fullPathTypedIntoTheNameFieldMovesTheCurrentFolderToTheFile() {
        const std::string typed = *tree_ / "sub/c.txt";
        QString shownWhenAccepted;
        Answer([&](QFileDialog& shown) {
            // This is the object name of the field in Qt's own dialog; a native dialog would have
            // no such child.
            auto* name = shown.findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name != nullptr);
            name->setText(QString::fromStdString(typed));
            shownWhenAccepted = shown.directory().absolutePath();
            QMetaObject::invokeMethod(&shown, "accept");
        });
        QVERIFY(dialog_.Execute());
        QCOMPARE(shownWhenAccepted, QString::fromStdString(tree_->Path()));
        QCOMPARE(dialog_.Files, std::vector<std::string>{typed});
        QCOMPARE(GetCurrentDir(), *tree_ / "sub");
    }

    // init() does not empty Files, so after the tests above a cancelled Execute() must itself
    // leave the list empty.
    void cancelChangesNothing() {
        Answer([](QFileDialog& shown) { shown.reject(); });
        QVERIFY(!dialog_.Execute());
        QVERIFY(dialog_.Files.empty());
        QCOMPARE(GetCurrentDir(), tree_->Path());
    }

    void readOnlyFileIsRefusedAndTheDialogStaysOpen() {
        const std::string readOnly = tree_->Write("locked.txt", "x\n");
        ::chmod(readOnly.c_str(), 0444);
        // Set before accept(), which raises a message box that nobody is there to close.
        MessageBox::SetAnswerAll(true);
        ReadOnlyRefusingFileDialog dialog(nullptr, "Files to convert");
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setDirectory(QString::fromStdString(tree_->Path()));
        dialog.selectFile("locked.txt");
        dialog.accept();
        MessageBox::SetAnswerAll(false);
        // A dialog's result is Rejected from the start, so this shows that accept() never went
        // through.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(MessageBox::Answered().size(), std::size_t{1});
        QVERIFY(MessageBox::Answered().front().text.contains("read-only"));
        dialog.selectFile("a.txt");
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

  private:
    // Acts on the dialog once it is up, as the user would.
    static void Answer(const std::function<void(QFileDialog&)>& act) {
        // A zero timer fires only once an event loop runs, here the dialog's own. The function is
        // captured by copy because the caller's temporary is gone by then.
        QTimer::singleShot(0, [act] {
            auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(shown != nullptr);
            act(*shown);
        });
    }

    std::string saved_;
    std::unique_ptr<TempFolder> tree_;
    QtOpenDialog dialog_{nullptr};
};

// Supplies a main() with the QApplication that widgets need. The moc file is included here because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(QtOpenDialogTest)
#include "QtOpenDialogTest.moc"

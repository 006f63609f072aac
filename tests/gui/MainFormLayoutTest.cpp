// What the user sees of the window: components, places, captions, hints, tab order, states.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTest>

#include "GuiTestSupport.h"
#include "window/qt/StandardGlyphs.h"

using namespace tarvelin;
using namespace tarvelin::testing;

namespace {

// The control a focused widget belongs to: a radio button stands for its group.
QString Owner(QWidget* widget) {
    // QApplication::focusWidget() is null while no widget has the keyboard focus. The fixed word
    // then turns up in the comparison, where a null pointer would be followed otherwise.
    if (widget == nullptr) return "(none)";
    // Relies on the radio buttons being direct children of their group box: focus on the third
    // button of convertTo reads "convertTo".
    if (qobject_cast<QRadioButton*>(widget)) return widget->parentWidget()->objectName();
    return widget->objectName();
}

// QString::remove edits in place, so the caption is taken by value and the caller's text keeps its
// mnemonic mark: "&Add" gives "Add", the text whose width is measured.
QString Plain(QString caption) { return caption.remove('&'); }

// QIcon has no comparison of its own, so both icons are rendered at 16 pixels and compared pixel
// by pixel. Two null icons also count as equal, so a test that relies on this has to rule out a
// null glyph itself.
bool SameGlyph(const QIcon& a, const QIcon& b) {
    return a.pixmap(16).toImage() == b.pixmap(16).toImage();
}

}  // namespace

// Holds a fresh TmainForm against designed values that are written out here as literals, so a
// change of the design has to be made here too. Places, captions and hints are table rows; tab
// order and arrow keys are driven by simulated key presses on an active window; the two run states
// are entered by calling SetToStop and SetToBegin directly instead of pressing the button.
class MainFormLayoutTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls init and cleanup around each test function and again around each data row, so
    // a selection or text changed by one does not reach the next.
    void init() { form_ = std::make_unique<TmainForm>(); }
    void cleanup() { form_.reset(); }

    // The tag of a row is the object name of the widget to look up, and its values have to be
    // streamed in the order of these columns. Rectangles are relative to the widget's parent.
    void components_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::newRow("newFile") << "QLineEdit" << QRect(8, 5, 249, 21) << "*.*"
                                 << "";
        QTest::newRow("fileList") << "QListWidget" << QRect(8, 27, 249, 134) << ""
                                  << "";
        QTest::newRow("addButton") << "QPushButton" << QRect(264, 5, 65, 21) << "&Add"
                                   << "Add the files that match the wildcards on the left";
        QTest::newRow("browseButton") << "QPushButton" << QRect(264, 32, 65, 21) << "&Browse..."
                                      << "Open a dialog to browse for files";
        QTest::newRow("deleteButton") << "QPushButton" << QRect(264, 56, 65, 21) << "&Delete"
                                      << "Remove the selected files from the list";
        QTest::newRow("viewButton") << "QPushButton" << QRect(264, 80, 65, 21) << "&View..."
                                    << "Use Notepad to examine each selected file in the list";
        QTest::newRow("clearAllButton") << "QPushButton" << QRect(264, 104, 65, 21) << "&Clear All"
                                        << "Remove all files from the list";
        // The spaces around a group title belong to the caption and are compared with it.
        QTest::newRow("convertFrom") << "QGroupBox" << QRect(336, 0, 97, 129) << " Convert From "
                                     << "Input file format";
        QTest::newRow("convertTo") << "QGroupBox" << QRect(440, 0, 97, 103) << " To "
                                   << "Output file format";
        QTest::newRow("testMode") << "QCheckBox" << QRect(448, 112, 89, 17) << "&Test mode"
                                  << "Append '.tLv' to filename of output file instead of "
                                     "overwriting the original file";
        // Its right edge meets that of the controls above it: 336 + 201 = 537, as 440 + 97 for
        // convertTo and 448 + 89 for testMode.
        QTest::newRow("beginButton")
            << "QPushButton" << QRect(336, 136, 201, 25) << "&Start Conversion"
            << "";
    }
    void components() {
        QFETCH(QString, kind);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        // The row's tag doubles as the search key, so renaming an object in the form makes this
        // lookup return null.
        auto* widget = form_->findChild<QWidget*>(QTest::currentDataTag());
        QVERIFY(widget != nullptr);
        // inherits() also accepts subclasses, so a control may be a class derived from the Qt one
        // named in the row. On failure the message gives the real class.
        QVERIFY2(widget->inherits(kind.toLatin1()), widget->metaObject()->className());
        QCOMPARE(widget->geometry(), geometry);
        QCOMPARE(widget->toolTip(), hint);
        // Stays empty for fileList, which none of the casts below match. The other kinds match
        // just one, since neither QGroupBox nor QLineEdit is a QAbstractButton.
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
        if (auto* group = qobject_cast<QGroupBox*>(widget)) text = group->title();
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) text = edit->text();
        QCOMPARE(text, caption);
    }

    // The window is shown and exposed before anything is measured, because the menu bar and the
    // central widget get their final geometry from the layout.
    void windowIsFixedAndSizedAsDesigned() {
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        QCOMPARE(form_->objectName(), QString("mainForm"));
        QCOMPARE(form_->windowTitle(), QString("Tarvelin"));
        QCOMPARE(form_->pos(), QPoint(197, 194));
        // Equal minimum and maximum sizes are what keeps the user from resizing the window.
        QCOMPARE(form_->minimumSize(), form_->maximumSize());
        QVERIFY(!(form_->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form_->windowFlags() & Qt::WindowMinimizeButtonHint);
        // The client area below the menu bar: the working area over the status bar.
        const QRect client = form_->centralWidget()->geometry();
        // QRect::bottom() is top + height - 1, hence the + 1: a menu bar 21 high starting at 0 has
        // its bottom at 20, and the client area starts at 21.
        QCOMPARE(client.top(), form_->menuBar()->geometry().bottom() + 1);
        QCOMPARE(client.size(), QSize(543, 168));
        QCOMPARE(form_->statusBar->geometry(), QRect(0, client.bottom() + 1, 543, 19));
        // 187 is the client height of 168 plus the 19 of the status bar. The menu bar's height
        // varies with style and font, so it is asked for.
        QCOMPARE(form_->height(), form_->menuBar()->height() + 187);
        QCOMPARE(form_->font().family(), QString("MS Sans Serif"));
        QCOMPARE(form_->font().pointSize(), 8);
    }

    void controlsStartAsDesigned() {
        // Indices count from 0 in the order of the captions compared below: 3 is "Auto Detect",
        // and 2 in convertTo is "DOS (PC)".
        QCOMPARE(form_->convertFrom->ItemIndex(), 3);
        QCOMPARE(form_->convertTo->ItemIndex(), 2);
        QStringList from, to;
        for (auto* button : form_->convertFrom->Buttons()) from << button->text();
        for (auto* button : form_->convertTo->Buttons()) to << button->text();
        QCOMPARE(from, QStringList({"Unix", "Macintosh", "DOS (PC)", "Auto Detect"}));
        QCOMPARE(to, QStringList({"Unix", "Macintosh", "DOS (PC)"}));
        // Checks the mark and the form's own answer, which have to agree from the start.
        QVERIFY(form_->testMode->isChecked());
        QVERIFY(form_->TestMode());
        QCOMPARE(form_->fileList->selectionMode(), QAbstractItemView::ExtendedSelection);
        // A row height can be measured only on an existing item, so a path is listed first.
        form_->AppendFile("/x");
        QCOMPARE(form_->fileList->visualItemRect(form_->fileList->item(0)).height(), 13);
        QVERIFY(!form_->statusBar->isSizeGripEnabled());
        QVERIFY(!form_->statusBar->isEnabled());
        QCOMPARE(Status(*form_), QString("Build a file list using drag and drop, Browse (using a "
                                         "dialog) or Add (enter wildcards in text field)"));
        QVERIFY(form_->statusBar->fontMetrics().horizontalAdvance(Status(*form_)) <
                form_->statusBar->width());
    }

    void radioGroupWithoutSelectionAnswersMinusOne() {
        // Qt does not let the checked button of an exclusive group be unchecked directly, so
        // clearing the group is worth its own check. Selecting index 0 afterwards shows that the
        // group still works.
        form_->convertTo->SetItemIndex(-1);
        QCOMPARE(form_->convertTo->ItemIndex(), -1);
        for (auto* button : form_->convertTo->Buttons()) QVERIFY(!button->isChecked());
        form_->convertTo->SetItemIndex(0);
        QCOMPARE(form_->convertTo->ItemIndex(), 0);
    }

    void tabVisitsEachControlOnceInDesignedOrder() {
        ShowAndActivate();
        form_->newFile->setFocus();
        QStringList visited{Owner(QApplication::focusWidget())};
        // Eleven presses starting at newFile pass the ten other controls and come back, giving
        // twelve entries with the same first and last. A group is one stop because Qt tabs to the
        // checked button of an exclusive group, so this rests on the selections the form starts
        // with.
        for (int i = 0; i < 11; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << Owner(QApplication::focusWidget());
        }
        QCOMPARE(visited,
                 QStringList({"newFile", "fileList", "addButton", "browseButton", "deleteButton",
                              "viewButton", "clearAllButton", "convertFrom", "convertTo",
                              "testMode", "beginButton", "newFile"}));
    }

    void arrowsMoveTheSelectionInsideAGroup() {
        ShowAndActivate();
        form_->convertFrom->setFocus();
        // Moves from the starting index 3 to 2. The arrow both checks the button and focuses it,
        // so the focus stays within the group.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(form_->convertFrom->ItemIndex(), 2);
        QCOMPARE(Owner(QApplication::focusWidget()), QString("convertFrom"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(Owner(QApplication::focusWidget()), QString("convertTo"));
        // Tab enters the next group at its checked button, which is index 2 at the start, and not
        // at its first one.
        QCOMPARE(QApplication::focusWidget(), form_->convertTo->Buttons()[2]);
    }

    void captionsFitTheirControls_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"addButton", "browseButton", "deleteButton", "viewButton",
                                 "clearAllButton", "beginButton", "testMode"})
            QTest::newRow(name) << name;
    }
    void captionsFitTheirControls() {
        QFETCH(QString, name);
        auto* button = form_->findChild<QAbstractButton*>(name);
        QVERIFY(button != nullptr);
        QStyle* style = button->style();
        const int text = button->fontMetrics().horizontalAdvance(Plain(button->text()));
        // Sums what the control has to draw beside its text. With a text 80 wide, a margin of 5
        // and an icon of 16, a button needs 80 + 2 * 5 + 16 + 4 = 110.
        int needed = text;
        if (qobject_cast<QCheckBox*>(button)) {
            needed += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
                      style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
        } else {
            needed += 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
            if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
        }
        QVERIFY2(
            needed <= button->width(),
            qPrintable(QString("%1 needs %2 of %3").arg(name).arg(needed).arg(button->width())));
    }

    void radioCaptionsFitTheirGroups() {
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        for (TRadioGroup* group : {form_->convertFrom, form_->convertTo}) {
            // With a group width of 97 the title may take at most 81.
            QVERIFY(group->fontMetrics().horizontalAdvance(group->title()) + 16 <= group->width());
            for (QRadioButton* button : group->Buttons()) {
                const int needed =
                    button->fontMetrics().horizontalAdvance(button->text()) +
                    button->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                    button->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
                QVERIFY2(needed <= button->width(), qPrintable(button->text()));
                // Both rectangles are in the group's coordinates: rect() starts at (0, 0), and a
                // child's geometry is relative to its parent.
                QVERIFY(group->rect().contains(button->geometry()));
            }
        }
    }

    void menusAsDesigned() {
        QCOMPARE(form_->MainMenu1->objectName(), QString("MainMenu1"));
        QCOMPARE(form_->File1->title(), QString("&File"));
        QCOMPARE(form_->Help1->title(), QString("&Help"));
        // Each entry joins object name and caption, with "-" for a separator, so one comparison
        // covers names, texts, order and count.
        QStringList file, help;
        for (QAction* item : form_->File1->actions())
            file << item->objectName() + "=" + (item->isSeparator() ? "-" : item->text());
        for (QAction* item : form_->Help1->actions())
            help << item->objectName() + "=" + (item->isSeparator() ? "-" : item->text());
        QCOMPARE(file, QStringList({"Exit1=E&xit"}));
        QCOMPARE(help,
                 QStringList(
                     {"Usermanual1=&User manual", "N2=-", "TarvelinHomePage1=&Tarvelin Home Page",
                      "BrantwickontheWeb1=&Brantwick on the Web",
                      "SendemailtoCorvane1=&Send email to Corvane", "N1=-", "About1=&About..."}));
    }

    void runStatesSwitchControlsGlyphAndCaption() {
        // The controls that a run locks. A control that should be locked too has to be added here,
        // as both loops below walk this list.
        const std::vector<QWidget*> switched = {
            form_->fileList,       form_->convertFrom,  form_->convertTo,
            form_->newFile,        form_->browseButton, form_->deleteButton,
            form_->clearAllButton, form_->addButton,    form_->viewButton};
        form_->SetToStop();
        for (QWidget* control : switched)
            QVERIFY2(!control->isEnabled(), qPrintable(control->objectName()));
        // These stay usable during a run: the test mode can still be switched, the button now
        // stops the run, and the menu still offers Exit.
        QVERIFY(form_->testMode->isEnabled());
        QVERIFY(form_->beginButton->isEnabled());
        QVERIFY(form_->MainMenu1->isEnabled());
        QVERIFY(form_->Running());
        QCOMPARE(form_->beginButton->text(), QString("&Stop Conversion"));
        QVERIFY(SameGlyph(form_->beginButton->icon(), CancelGlyph()));

        form_->SetToBegin();
        for (QWidget* control : switched) QVERIFY(control->isEnabled());
        QVERIFY(!form_->Running());
        QCOMPARE(form_->beginButton->text(), QString("&Start Conversion"));
        QVERIFY(SameGlyph(form_->beginButton->icon(), OkGlyph()));
        // Gives the glyph checks above their meaning: with null or identical icons they would pass
        // whichever glyph the button had.
        QVERIFY(!OkGlyph().isNull() && !SameGlyph(OkGlyph(), CancelGlyph()));
    }

  private:
    // Key presses are sent to the focused widget, and focusWidget() is set only while the window
    // is active, so the key tests call this first.
    void ShowAndActivate() {
        form_->show();
        QApplication::setActiveWindow(form_.get());
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

    // Declared before form_, so it is constructed first and destroyed last.
    GuiEnvironment environment_;
    std::unique_ptr<TmainForm> form_;
};

// Creates the application object before the test object, as widgets cannot exist without one. The
// class is declared in a .cpp, so its moc code is included after it.
QTEST_MAIN(MainFormLayoutTest)
#include "MainFormLayoutTest.moc"

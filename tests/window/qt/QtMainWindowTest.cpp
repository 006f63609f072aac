// The Qt window and its components as a user meets them: size, font, places, captions that fit,
// tab order, Enter and Esc, the list, the menus, the boxes.
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include "GuiTestSupport.h"
#include "window/qt/QtCheckBox.h"
#include "window/qt/QtEdit.h"
#include "window/qt/QtListBox.h"
#include "window/qt/QtMainWindow.h"
#include "window/qt/QtMenuItem.h"
#include "window/qt/QtRadioGroup.h"
#include "window/qt/QtStatusBar.h"
#include "window/qt/StandardGlyphs.h"
#include "window/ui/MainFormDesign.h"

using namespace tarvelin;
using namespace tarvelin::testing;

namespace {

// The control a focused widget belongs to: a radio button stands for its group.
QString Owner(QWidget* widget) {
    if (widget == nullptr) return "(none)";
    // The focus sits on a button inside the group, while the design knows just the group's name,
    // which is that of the button's parent.
    if (qobject_cast<QRadioButton*>(widget)) return widget->parentWidget()->objectName();
    return widget->objectName();
}

// QIcon has no comparison of its own, so the pixels drawn at 16 by 16 are compared.
bool SameGlyph(const QIcon& a, const QIcon& b) {
    return a.pixmap(16).toImage() == b.pixmap(16).toImage();
}

// Counts the presses of each button of the window.
struct Presses {
    // The handlers keep the addresses of this object's counters, so it has to stay in place as
    // long as a button can be pressed. Each handler copies its pointer, because the loop's binding
    // is gone after the turn.
    explicit Presses(QtMainWindow& window) {
        for (auto [button, count] : {std::pair<TButton*, int*>{window.addButton, &add},
                                     {window.browseButton, &browse},
                                     {window.beginButton, &begin}})
            button->OnClick = [count = count] { ++*count; };
    }
    int add = 0, browse = 0, begin = 0;
};

}  // namespace

class QtMainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { window_ = std::make_unique<QtMainWindow>(); }
    void cleanup() {
        window_.reset();
        // captionsFitTheirControls changes the font of the whole application, and the next window
        // would be scaled by it. It is put back after the window is gone, so no old window has to
        // follow the change.
        QApplication::setFont(desktopFont_);
    }

    void windowIsFixedWithTheDesignedClientAreaBelowTheMenuBar() {
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QCOMPARE(window_->objectName(), QString("mainForm"));
        QCOMPARE(window_->windowTitle(), QString("Tarvelin"));
        QCOMPARE(window_->pos(), QPoint(197, 194));
        // Equal smallest and largest sizes are what keeps the user from resizing the window.
        QCOMPARE(window_->minimumSize(), window_->maximumSize());
        QVERIFY(!(window_->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window_->windowFlags() & Qt::WindowMinimizeButtonHint);
        const QRect client = window_->centralWidget()->geometry();
        // QRect::bottom() is the last row inside the rectangle, top + height - 1, so what lies
        // below starts at bottom() + 1.
        QCOMPARE(client.top(), window_->menuBar()->geometry().bottom() + 1);
        QCOMPARE(client.size(), QSize(543, 168));
        QCOMPARE(window_->statusBar->geometry(), QRect(0, client.bottom() + 1, 543, 19));
        // 187 is the client area's 168 plus the status bar's 19. The menu bar's height depends on
        // the style, so it is read from the bar and not fixed here.
        QCOMPARE(window_->height(), window_->menuBar()->height() + 187);
        QCOMPARE(window_->font().family(), QString("MS Sans Serif"));
        QCOMPARE(window_->font().pointSize(), 8);
    }

    // Qt's layouts must not move what the design places.
    void controlsKeepTheirDesignedPlacesCaptionsAndHints() {
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        // Goes through the design's own table, so a control added there is checked without a
        // change here, and one that has no widget of its name fails with that name.
        for (const design::Control* control : design::kTabOrder) {
            auto* widget = window_->findChild<QWidget*>(control->name);
            QVERIFY2(widget != nullptr, control->name);
            const design::Bounds& b = control->bounds;
            QCOMPARE(widget->geometry(), QRect(b.left, b.top, b.width, b.height));
            QCOMPARE(widget->toolTip(), QString(control->hint));
            // Stays empty for a control that is neither a button nor a group, so the design must
            // give such a control an empty caption.
            QString caption;
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) caption = button->text();
            if (auto* group = qobject_cast<QGroupBox*>(widget)) caption = group->title();
            QCOMPARE(caption, QString(control->caption));
        }
        // There is no Notepad here: View opens the desktop's text editor.
        QCOMPARE(window_->viewButton->toolTip(),
                 QString("Use the text editor to examine each selected file in the list"));
    }

    // The design is drawn for a desktop of 9-point text; larger text makes the whole window
    // larger by as much, the font and the places alike, so that every caption still fits.
    void captionsFitTheirControls_data() {
        QTest::addColumn<double>("desktopPoints");
        QTest::addColumn<double>("scale");
        QTest::newRow("desktop text of 9 points") << 9.0 << 1.0;
        QTest::newRow("of 8 points: never smaller") << 8.0 << 1.0;
        // The scale is the desktop's size over 9: 12 points give 4/3, so the font of 8 points
        // becomes 10.67 and the width of 543 becomes 724.
        QTest::newRow("of 12 points") << 12.0 << 12.0 / 9;
        QTest::newRow("of 18 points") << 18.0 << 2.0;
    }
    void captionsFitTheirControls() {
        QFETCH(double, desktopPoints);
        QFETCH(double, scale);
        QFont desktop = desktopFont_;
        desktop.setPointSizeF(desktopPoints);
        QApplication::setFont(desktop);
        // The window from init was built under the old font. It is replaced so that the whole
        // construction, where the scale is chosen, sees the new one.
        window_ = std::make_unique<QtMainWindow>();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QCOMPARE(window_->font().pointSizeF(), 8 * scale);
        QCOMPARE(window_->centralWidget()->width(), qRound(543 * scale));
        // The 187 rows are scaled and rounded as one sum: at 4/3 they are 249.33, so 249. The menu
        // bar is outside this scale and adds the height it has.
        QCOMPARE(window_->height(), window_->menuBar()->height() + qRound(187 * scale));
        const design::Bounds begin = design::Scaled(design::kBeginButton.bounds, scale);
        QCOMPARE(window_->beginButton->geometry(),
                 QRect(begin.left, begin.top, begin.width, begin.height));
        const QList<QAbstractButton*> buttons = {window_->addButton,      window_->browseButton,
                                                 window_->deleteButton,   window_->viewButton,
                                                 window_->clearAllButton, window_->beginButton,
                                                 window_->testMode};
        window_->beginButton->SetCaption("&Stop Conversion");
        for (QAbstractButton* button : buttons) {
            QStyle* style = button->style();
            // The & marks the mnemonic and takes no room on the screen, so it is left out of the
            // width.
            int needed =
                button->fontMetrics().horizontalAdvance(QString(button->text()).remove('&'));
            if (qobject_cast<QCheckBox*>(button)) {
                needed += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
                          style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
            } else {
                // The margin counts on both sides of the text; an icon adds its own width and 4
                // pixels between it and the text.
                needed += 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
                if (!button->icon().isNull()) needed += button->iconSize().width() + 4;
            }
            QVERIFY2(needed <= button->width(), qPrintable(QString("%1 needs %2 of %3")
                                                               .arg(button->objectName())
                                                               .arg(needed)
                                                               .arg(button->width())));
        }
        for (QtRadioGroup* group : {window_->convertFrom, window_->convertTo}) {
            QVERIFY(group->fontMetrics().horizontalAdvance(group->title()) + 16 <= group->width());
            for (QRadioButton* button : group->Buttons()) {
                const int needed =
                    button->fontMetrics().horizontalAdvance(button->text()) +
                    button->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                    button->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
                QVERIFY2(needed <= button->width(), qPrintable(button->text()));
                // A button wide enough for its text could still hang over the edge of its group,
                // so its place is checked as well.
                QVERIFY(group->rect().contains(button->geometry()));
            }
        }
        window_->statusBar->SetSimpleText(design::kStatusText);
        QVERIFY(window_->statusBar->fontMetrics().horizontalAdvance(design::kStatusText) <
                window_->statusBar->width());
    }

    void tabVisitsEachControlOnceInDesignedOrder() {
        ShowAndActivate(window_.get());
        // A group with a marked button must be a single stop for Tab, not one stop for each of its
        // buttons.
        window_->convertFrom->SetItemIndex(3);
        window_->convertTo->SetItemIndex(2);
        window_->newFile->setFocus();
        QStringList visited{Owner(QApplication::focusWidget())};
        // One Tab for each control: the last one leads from the last control back to the first, so
        // visited holds one name more than the table, and the first name stands at both ends.
        for (std::size_t i = 0; i < design::kTabOrder.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << Owner(QApplication::focusWidget());
        }
        QStringList designed;
        for (const design::Control* control : design::kTabOrder) designed << control->name;
        designed << design::kTabOrder.front()->name;
        QCOMPARE(visited, designed);
    }

    void arrowsMoveTheSelectionInsideAGroup() {
        ShowAndActivate(window_.get());
        window_->convertFrom->SetItemIndex(3);
        window_->convertTo->SetItemIndex(2);
        // The group itself is given the focus and the arrow goes to whichever widget then has it,
        // so the group must hand the focus on to its marked button.
        window_->convertFrom->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(window_->convertFrom->ItemIndex(), 2);
        QCOMPARE(Owner(QApplication::focusWidget()), QString("convertFrom"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Tab leaves the group at once, wherever the arrow has led, and enters the next one at its
        // marked button and not at its first.
        QCOMPARE(QApplication::focusWidget(), window_->convertTo->Buttons()[2]);
    }

    void radioGroupClampsAndCanSelectNothing() {
        QtRadioGroup& group = *window_->convertTo;
        // An index past the end is drawn back to the last button, here 7 to 2, and a negative one
        // becomes -1, which stands for no choice.
        group.SetItemIndex(7);
        QCOMPARE(group.ItemIndex(), 2);
        group.SetItemIndex(-5);
        QCOMPARE(group.ItemIndex(), -1);
        // Radio buttons that exclude each other do not let go of the last mark by themselves, so
        // the buttons are looked at too and not just the index.
        for (QRadioButton* button : group.Buttons()) QVERIFY(!button->isChecked());
        group.SetItemIndex(0);
        QCOMPARE(group.ItemIndex(), 0);
    }

    void enterPressesTheFocusedButtonOrElseTheDefaultOne() {
        ShowAndActivate(window_.get());
        Presses presses(*window_);
        // The edit, the list and the check box must all leave Enter to the default button, which
        // is Add: three controls, three presses.
        for (QWidget* focus : std::initializer_list<QWidget*>{window_->newFile, window_->fileList,
                                                              window_->testMode}) {
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Return);
        }
        QCOMPARE(presses.add, 3);
        window_->browseButton->setFocus();
        QTest::keyClick(window_->browseButton, Qt::Key_Return);
        QCOMPARE(presses.browse, 1);
        // As a cancel button Begin answers to Esc, but Enter must still go to Add, so begin stays
        // at 0.
        window_->beginButton->SetKind(TBitBtn::bkCancel);
        window_->newFile->setFocus();
        // Key_Enter is the key of the number pad and Key_Return that of the main block; both have
        // to work.
        QTest::keyClick(window_->newFile, Qt::Key_Enter);
        QCOMPARE(presses.add, 4);
        QCOMPARE(presses.begin, 0);
    }

    void escPressesACancelButtonOnlyWithoutModifiers() {
        ShowAndActivate(window_.get());
        Presses presses(*window_);
        // Begin does not start out as a cancel button, so Esc presses nothing until SetKind makes
        // it one.
        QTest::keyClick(window_->newFile, Qt::Key_Escape);
        QCOMPARE(presses.begin, 0);
        window_->beginButton->SetKind(TBitBtn::bkCancel);
        // The keys go to the check box and not to the button, since Esc has to find the cancel
        // button from wherever the focus is.
        for (auto modifier : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
            QTest::keyClick(window_->testMode, Qt::Key_Escape, modifier);
        QCOMPARE(presses.begin, 0);
        QTest::keyClick(window_->testMode, Qt::Key_Escape);
        QCOMPARE(presses.begin, 1);
    }

    void glyphFollowsTheKind() {
        // If the two glyphs looked alike, the comparisons below would pass whatever SetKind does.
        QVERIFY(!OkGlyph().isNull() && !SameGlyph(OkGlyph(), CancelGlyph()));
        window_->beginButton->SetKind(TBitBtn::bkCancel);
        QVERIFY(SameGlyph(window_->beginButton->icon(), CancelGlyph()));
        window_->beginButton->SetKind(TBitBtn::bkOK);
        QVERIFY(SameGlyph(window_->beginButton->icon(), OkGlyph()));
    }

    void listKeepsBytesAndOffersKeysToItsHandlerFirst() {
        QtListBox& list = *window_->fileList;
        QCOMPARE(list.selectionMode(), QAbstractItemView::ExtendedSelection);
        const std::string odd = "/caf\xe9.txt";
        list.Add(odd);
        list.Add("/b.txt");
        // E9 alone is not UTF-8: the list must give back the bytes it was given, not those of the
        // text it shows.
        QCOMPARE(list.Item(0), odd);
        QCOMPARE(list.EntryRect(0).height(), design::kFileListItemHeight);
        std::vector<std::pair<TKey, TShiftState>> offered;
        list.OnKeyDown = [&](TKey key, TShiftState shift) {
            offered.push_back({key, shift});
            // True tells the list that the key has been dealt with; false leaves the key to the
            // list's own handling, which is how Down still moves on.
            return key == kKeyDelete;
        };
        // Puts the keys' place on row 0, so that Down has a row to start from and ends on row 1.
        list.setCurrentIndex(list.model()->index(0, 0));
        QTest::keyClick(&list, Qt::Key_Delete, Qt::ShiftModifier);
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(offered,
                 (std::vector<std::pair<TKey, TShiftState>>{{kKeyDelete, ssShift}, {TKey{40}, 0}}));
        QCOMPARE(list.currentIndex().row(), 1);  // the key the handler left moved the list
        list.selectionModel()->select(list.model()->index(0, 0), QItemSelectionModel::Select);
        QVERIFY(list.Selected(0));
        list.Delete(0);
        QCOMPARE(list.Count(), std::size_t{1});
    }

    // Many entries come and go as one change each; the rest keep their order, and the keys'
    // place stays with the entry it was on.
    void listAddsAndDeletesManyEntriesAtOnce() {
        QtListBox& list = *window_->fileList;
        int changes = 0;
        // Counts rows added, rows removed and a reset alike, so the list is free to choose how it
        // reports a change as long as it reports just one.
        const auto count = [&] { ++changes; };
        connect(list.model(), &QAbstractItemModel::rowsInserted, this, count);
        connect(list.model(), &QAbstractItemModel::rowsRemoved, this, count);
        connect(list.model(), &QAbstractItemModel::modelReset, this, count);
        std::vector<std::string> names;
        names.reserve(10);
        for (int i = 0; i < 10; ++i) names.push_back("/" + std::to_string(i));
        list.AddStrings(names);
        QCOMPARE(changes, 1);
        // Rows 1 and 2 lie side by side, 5 and 9 apart, so three separate ranges go. Removed range
        // by range they would count as three changes.
        for (int row : {1, 2, 5, 9})
            list.selectionModel()->select(list.model()->index(row, 0), QItemSelectionModel::Select);
        // NoUpdate moves the keys' place to row 6 and leaves the selection as it is, so that entry
        // is not among those deleted.
        list.selectionModel()->setCurrentIndex(list.model()->index(6, 0),
                                               QItemSelectionModel::NoUpdate);
        list.DeleteSelected();
        QCOMPARE(changes, 2);
        std::vector<std::string> left;
        for (std::size_t i = 0; i < list.Count(); ++i) left.push_back(list.Item(i));
        QCOMPARE(left, (std::vector<std::string>{"/0", "/3", "/4", "/6", "/7", "/8"}));
        // Rows 1, 2 and 5 above it are gone, so /6 has moved from row 6 to row 3, and the keys'
        // place with it.
        QCOMPARE(list.currentIndex().row(), 3);
        QVERIFY(!list.Selected(0));
    }

    void checkBoxReportsEveryChangeOfItsMark() {
        int changes = 0;
        window_->testMode->OnClick = [&] { ++changes; };
        window_->testMode->SetChecked(true);
        // Setting the mark it already has is no change, so the count stays at 1. The click then
        // takes the mark off and makes it 2.
        window_->testMode->SetChecked(true);
        QCOMPARE(changes, 1);
        window_->testMode->click();
        QCOMPARE(changes, 2);
        QVERIFY(!window_->testMode->Checked());
    }

    void editAndStatusBarKeepTheirTexts() {
        window_->newFile->SetText("/folder/*.txt");
        QCOMPARE(window_->newFile->Text(), std::string("/folder/*.txt"));
        window_->statusBar->SetSimpleText("Complete");
        QCOMPARE(window_->statusBar->Text(), QString("Complete"));
        QVERIFY(!window_->statusBar->isSizeGripEnabled());
        // It ignores the mouse, but a screen reader must not hear it as unavailable.
        QVERIFY(window_->statusBar->isEnabled());
        QVERIFY(window_->statusBar->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // What a screen reader is told: every control has a role and a name, the controls without
    // a caption too.
    void everyControlHasARoleAndANameForAScreenReader() {
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        // A caption's mnemonic mark must not be read out, while the blanks around a group's title
        // are part of its name.
        const struct {
            QWidget* widget;
            QAccessible::Role role;
            QString name;
        } expected[] = {
            {window_->newFile, QAccessible::EditableText, "File pattern"},
            {window_->fileList, QAccessible::List, "Files to convert"},
            {window_->statusBar, QAccessible::StatusBar, "Status"},
            {window_->addButton, QAccessible::Button, "Add"},
            {window_->convertFrom, QAccessible::Grouping, " Convert From "},
            {window_->testMode, QAccessible::CheckBox, "Test mode"},
            {window_->beginButton, QAccessible::Button, "Start Conversion"},
        };
        for (const auto& e : expected) {
            QAccessibleInterface* control = QAccessible::queryAccessibleInterface(e.widget);
            QVERIFY2(control != nullptr, qPrintable(e.widget->objectName()));
            QCOMPARE(control->role(), e.role);
            QCOMPARE(control->text(QAccessible::Name), e.name);
            QVERIFY(!control->state().disabled);
        }
    }

    // A screen reader hears the status line as the name of the bar's label: the whole line,
    // however the bar cuts it, and the latest of a run's thousand lines. (That the name's change
    // is announced on the accessibility bus: the end-to-end tests.)
    void statusLineReachesAScreenReaderWhole() {
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        auto* label = window_->statusBar->findChild<QLabel*>();
        const QString last = "Interrupted after 192 of 3,000 files - " + QString(300, 'x');
        for (int i = 0; i < 1000; ++i)
            window_->statusBar->SetSimpleText("Processing /data/file" + std::to_string(i));
        window_->statusBar->SetSimpleText(last.toStdString());
        // The name may follow the text after a delay, so it is waited for. The thousand texts
        // before it would show up here if an older one were left standing.
        QVERIFY(QTest::qWaitFor([&] { return label->accessibleName() == last; }, 5000));
        // The line is too long for the bar and the label holds a cut form of it, which proves that
        // the name is not merely a copy of what is drawn.
        QVERIFY(label->text() != last);
    }

    // A menu sends the window a status tip for each item it passes over (empty here, which the
    // main window would show by clearing its bar); anyone may show a temporary message. Neither
    // takes the text the program put there. (The real menus: the end-to-end tests.)
    void statusTextStaysThroughStatusTipsAndQtsOwnMessages() {
        ShowAndActivate(window_.get());
        window_->statusBar->SetSimpleText("Path was not found: /nowhere/*.txt");
        // Kept as a picture, because a temporary message could cover the text on the screen while
        // Text() still returned it.
        const QImage before = window_->statusBar->grab().toImage();
        for (const char* shown : {"", "a status tip"}) {
            QStatusTipEvent tip(shown);
            // Qt passes a status tip up from the widget it is sent to, so this one reaches the
            // main window as a menu's would.
            QApplication::sendEvent(window_->centralWidget(), &tip);
            QCOMPARE(window_->statusBar->Text(), QString("Path was not found: /nowhere/*.txt"));
        }
        window_->statusBar->showMessage("a message of Qt's own");
        QCOMPARE(window_->statusBar->Text(), QString("Path was not found: /nowhere/*.txt"));
        // No current message means that the bar did not take it up at all, so none can come to
        // light later.
        QCOMPARE(window_->statusBar->currentMessage(), QString());
        QCOMPARE(window_->statusBar->grab().toImage(), before);
    }

    // A batch of small files sets a text every few microseconds: each is the status text at once,
    // but the bar is drawn no more often than a screen refreshes, and the latest text last.
    void statusLineDrawsTheLatestOfManyTextsWithinARefresh() {
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        auto* label = window_->statusBar->findChild<QLabel*>();
        QVERIFY(label != nullptr);
        struct Paints : QObject {
            int count = 0;
            // Counts the label's paints and returns false, so that the label still receives every
            // event and draws itself.
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint) ++count;
                return false;
            }
        } paints;
        label->installEventFilter(&paints);
        // The number of paints allowed below grows with the time taken: one for each 16 ms and 2
        // more, all doubled. A run of 160 ms must stay under 2 * (2 + 10) = 24.
        QElapsedTimer took;
        took.start();
        for (int i = 0; i < 1000; ++i) {
            window_->statusBar->SetSimpleText("Processing /data/file" + std::to_string(i));
            // The new text must be readable at once, though no events are processed in this loop
            // and the label may not show it yet.
            QCOMPARE(window_->statusBar->Text(), QString("Processing /data/file%1").arg(i));
        }
        QVERIFY(QTest::qWaitFor([&] { return label->text() == "Processing /data/file999"; }, 1000));
        // Drawn each time, the thousand texts would be a thousand paints.
        QVERIFY2(paints.count < 2 * (2 + took.elapsed() / 16),
                 qPrintable(QString("%1 paints in %2 ms").arg(paints.count).arg(took.elapsed())));
    }

    void longStatusTextLeavesTheWindowItsSize() {
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        const QSize size = window_->size();
        window_->statusBar->SetSimpleText("Processing /" + std::string(400, 'x') + ".txt");
        // A window that wanted to grow for the text would do so while events are processed, so its
        // size is compared after that.
        QCoreApplication::processEvents();
        QCOMPARE(window_->size(), size);
    }

    // A path of long folder names keeps its file name in sight: the entry is as wide as the
    // list and loses its middle, with no scroll bar to hide its end behind, also once the list
    // is long enough to scroll and narrows for its vertical scroll bar.
    void listCutsLongEntriesInTheMiddleAndShowsThemWholeAsTips() {
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        QtListBox& list = *window_->fileList;
        QCOMPARE(list.textElideMode(), Qt::ElideMiddle);
        std::string folder;
        for (int i = 1; i <= 6; ++i) folder += "/a-rather-long-folder-name-0" + std::to_string(i);
        const std::string entry = folder + "/notes-0417.txt";
        list.Add(entry);
        // Thirty more entries than the list has room for bring up the vertical scroll bar, which
        // takes width away from the entry measured below.
        for (int i = 0; i < 30; ++i) list.Add(folder + "/notes-" + std::to_string(i) + ".txt");
        QTest::qWait(50);
        QVERIFY(list.verticalScrollBar()->isVisible());
        QCOMPARE(list.ToolTip(0), QString::fromStdString(entry));
        // A maximum of 0 says that there is nothing to scroll to sideways; an invisible bar alone
        // could also mean that one was needed and merely hidden.
        QCOMPARE(list.horizontalScrollBar()->maximum(), 0);
        QVERIFY(!list.horizontalScrollBar()->isVisible());
        const QRect shown = list.EntryRect(0);
        QVERIFY2(shown.right() <= list.viewport()->width(),
                 qPrintable(QString("the entry is %1 wide in a list of %2")
                                .arg(shown.width())
                                .arg(list.viewport()->width())));
        QCOMPARE(shown.height(), design::kFileListItemHeight);
    }

    // "Processing " and a long path: the status line loses the middle of the path, never the
    // file name at its end, and still holds the whole text.
    void statusLineCutsALongPathInTheMiddle() {
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
        std::string text = "Processing ";
        for (int i = 1; i <= 6; ++i) text += "/a-rather-long-folder-name-0" + std::to_string(i);
        text += "/notes-0417.txt";
        window_->statusBar->SetSimpleText(text);
        auto* label = window_->statusBar->findChild<QLabel*>();
        QVERIFY(QTest::qWaitFor([&] { return label->text() != QString(); }, 1000));
        // Start, end and the ellipsis U+2026 are checked apart, since how much of the middle is
        // lost depends on the font.
        QVERIFY2(label->text().startsWith("Processing /a-rather") &&
                     label->text().endsWith("/notes-0417.txt") &&
                     label->text().contains(QChar(0x2026)),
                 qPrintable(label->text()));
        // Compared with the room inside the label's frame and margins, as a text that just fits
        // the outer width would still be clipped.
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <=
                label->contentsRect().width());
        QCOMPARE(window_->statusBar->Text(), QString::fromStdString(text));
        // A short text is shown as it is.
        window_->statusBar->SetSimpleText("Complete");
        QVERIFY(QTest::qWaitFor([&] { return label->text() == "Complete"; }, 1000));
    }

    // Only a click of the mouse carries a time, that of its press; keys, the mnemonic and the
    // default button press the button otherwise.
    void beginButtonTellsAClickOfTheMouseFromOtherPresses() {
        ShowAndActivate(window_.get());
        QtBitBtn& button = *window_->beginButton;
        std::vector<TButtonPress> presses;
        // CurrentPress is asked inside the handler, while the press that led to this OnClick is
        // the current one.
        button.OnClick = [&] { presses.push_back(button.CurrentPress()); };
        // Built by hand so that the test can set the times. A release names the left button as the
        // one that changed, but no button as still held down.
        const auto mouse = [&](QEvent::Type type, quint64 time) {
            const QPointF at(10, 10);
            QMouseEvent event(type, at, button.mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            event.setTimestamp(time);
            QApplication::sendEvent(&button, &event);
        };
        // A double click: press, release, the second press as a double-click event, release.
        mouse(QEvent::MouseButtonPress, 1000);
        // OnClick comes with the release, at 1080 and 1260, but the times expected below are those
        // of the presses, 1000 and 1200.
        mouse(QEvent::MouseButtonRelease, 1080);
        mouse(QEvent::MouseButtonDblClick, 1200);
        mouse(QEvent::MouseButtonRelease, 1260);
        button.setFocus();
        QTest::keyClick(&button, Qt::Key_Space);
        QTest::keyClick(&button, Qt::Key_Return);
        // The mnemonic is sent to the window, because it has to work whichever control has the
        // focus.
        QTest::keyClick(window_.get(), Qt::Key_S, Qt::AltModifier);
        // Two presses by mouse and three by key make five. A mnemonic shows the button pressed for
        // a moment before it clicks, so the last may come late.
        QVERIFY(QTest::qWaitFor([&] { return presses.size() == 5; }));
        QCOMPARE(presses.size(), std::size_t{5});
        QVERIFY(presses[0].byMouse && presses[0].time == 1000);
        QVERIFY(presses[1].byMouse && presses[1].time == 1200);
        for (std::size_t i = 2; i < presses.size(); ++i) QVERIFY(!presses[i].byMouse);
    }

    void closeBoxesAnswersTheBoxAndTheDialogThatAreUp() {
        window_->show();
        int closed = 0;
        // ShowInformation does not return while its box is up, so the timer is set beforehand and
        // fires in the box's own event loop, from where the box can be closed.
        QTimer::singleShot(0, [&] {
            QVERIFY(QApplication::activeModalWidget() != nullptr);
            window_->CloseBoxes();
            ++closed;
        });
        window_->ShowInformation("Information", "up");
        // A QVERIFY that fails inside the timer's function leaves just that function, so the count
        // shows that it ran to its end.
        QCOMPARE(closed, 1);
        QTimer::singleShot(0, [&] {
            QVERIFY(qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr);
            window_->CloseBoxes();
            ++closed;
        });
        // A dialog closed this way counts as cancelled, so Execute returns false.
        QVERIFY(!window_->OpenDialog1.Execute());
        QCOMPARE(closed, 2);
    }

    void menusAsDesignedRunTheirItems() {
        QCOMPARE(window_->menuBar()->objectName(), QString("MainMenu1"));
        // Each menu becomes one line of names and captions, so a single comparison also catches a
        // wrong order, a missing item or a misplaced separator.
        QStringList menus;
        for (QMenu* menu : {window_->File1, window_->Help1}) {
            QStringList items;
            for (QAction* item : menu->actions())
                items << item->objectName() + "=" + (item->isSeparator() ? "-" : item->text());
            menus << menu->objectName() + "=" + menu->title() + ": " + items.join(", ");
        }
        QCOMPARE(menus, QStringList({"File1=&File: Exit1=E&xit",
                                     "Help1=&Help: Usermanual1=&User manual, N2=-, "
                                     "TarvelinHomePage1=&Tarvelin Home Page, "
                                     "BrantwickontheWeb1=&Brantwick on the Web, "
                                     "SendemailtoCorvane1=&Send email to Corvane, N1=-, "
                                     "About1=&About..."}));
        int runs = 0;
        window_->About1->OnClick = [&] { ++runs; };
        window_->About1->trigger();
        QCOMPARE(runs, 1);
    }

    void informationBoxShowsItsDetailsInAPartThatScrolls() {
        QString text, details;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            // Copied out while the box is open, since it may be gone when ShowInformation returns.
            text = box->text();
            details = box->detailedText();
            box->accept();
        });
        window_->ShowInformation("Information", "Complete - 2 of 2 files failed",
                                 "/a: Cannot open file\n/b: Cannot open file");
        QCOMPARE(text, QString("Complete - 2 of 2 files failed"));
        QCOMPARE(details, QString("/a: Cannot open file\n/b: Cannot open file"));
    }

    void closeAsksTheFormFirst() {
        window_->show();
        bool allow = false;
        // allow is captured by reference, so the same handler refuses the first Close and lets the
        // second through.
        window_->OnCloseQuery = [&] { return allow; };
        window_->Close();
        QVERIFY(window_->isVisible());
        allow = true;
        window_->Close();
        QVERIFY(!window_->isVisible());
    }

  private:
    std::unique_ptr<QtMainWindow> window_;
    // Read when the test object is made, before any test runs, so it is the desktop's font and not
    // one that a test has set.
    const QFont desktopFont_ = QApplication::font();
};

QTEST_MAIN(QtMainWindowTest)
#include "QtMainWindowTest.moc"

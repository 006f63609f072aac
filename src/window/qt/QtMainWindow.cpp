/*
 * Builds the main window from the design's tables, with sizes multiplied by one factor that is
 * fixed at construction. The constructor makes the controls, then the menus, and these two steps
 * fill the widget pointers that Components() later hands to the form's code. Object names tie the
 * steps together: the default button, the tab order and the menu items are all looked up by the
 * name the design gave them. At run time the window answers Enter, asks OnCloseQuery before
 * closing, and takes file drags through a filter on the application.
 */
#include "QtMainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <algorithm>

#include "ByteNames.h"
#include "MessageBox.h"
#include "QtCheckBox.h"
#include "QtEdit.h"
#include "QtListBox.h"
#include "QtMenuItem.h"
#include "QtRadioGroup.h"
#include "QtStatusBar.h"
#include "window/ui/MainFormDesign.h"

namespace tarvelin {

namespace {

// How much larger than its design the window is: as much as the desktop's text is larger than
// the design's desktop text, never smaller. (QT_SCALE_FACTOR scales on top, as it scales every
// window.)
double DesktopScale() {
    const QFont desktop = QApplication::font();
    // A font set in pixels has a point size of -1, so its pixels are converted at 96 to the inch:
    // 16 pixels give 12 points.
    const double points =
        desktop.pointSizeF() > 0 ? desktop.pointSizeF() : desktop.pixelSize() * 72.0 / 96.0;
    return std::max(1.0, points / design::kDesktopFontPoints);
}

// Returns the widget it was given, so that creating and placing fit in one expression. The object
// name set here is what CreateControls later searches for.
template <typename Widget>
Widget* Place(Widget* widget, const design::Control& control, double scale) {
    widget->setObjectName(control.name);
    const design::Bounds b = design::Scaled(control.bounds, scale);
    widget->setGeometry(b.left, b.top, b.width, b.height);
    widget->setToolTip(control.hint);
    // An empty string, not null, marks a control without a name of its own; skipping it leaves Qt
    // to derive one, such as a button's text.
    if (*control.accessibleName != '\0') widget->setAccessibleName(control.accessibleName);
    return widget;
}

template <typename Button>
Button* MakeButton(QWidget* parent, const design::Control& control, double scale) {
    auto* button = Place(new Button(parent), control, scale);
    // The picture grows with the button's bounds: 16 pixels at a scale of 1.5 become 24.
    button->setIconSize(button->iconSize() * scale);
    button->setText(control.caption);
    // Enter presses the button that has the focus, as on any dialog.
    button->setAutoDefault(true);
    return button;
}

// Keeps the order of the array, since a text's position becomes the item index of its radio
// button.
template <std::size_t N>
QStringList Texts(const std::array<const char*, N>& items) {
    QStringList texts;
    for (const char* item : items) texts << item;
    return texts;
}

}  // namespace

QtMainWindow::QtMainWindow() : scale_(DesktopScale()) {
    setObjectName(design::kFormName);
    setWindowTitle(design::kFormCaption);
    // With CustomizeWindowHint only the listed parts of the frame are asked for, so there is no
    // maximize button on a window of fixed size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Where the design's font is missing, a sans serif of like widths keeps every caption inside
    // its control.
    QFont::insertSubstitutions(
        design::kFontName, {"Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans Condensed"});
    QFont font(design::kFontName);
    // Scaled by the same factor as the bounds, so that captions keep their proportion to the
    // controls.
    font.setPointSizeF(design::kFontPoints * scale_);
    setFont(font);
    move(design::kFormLeft, design::kFormTop);
    CreateControls();
    CreateMenus();
    // Fixed border: the window is exactly the menu bar over the client area of the design.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QtMainWindow::~QtMainWindow() {
    // The application may be gone before the window, and qApp is null then. Removing a filter that
    // is not installed does nothing.
    if (qApp != nullptr) qApp->removeEventFilter(this);
}

void QtMainWindow::CreateControls() {
    const double f = scale_;
    const int statusHeight = design::Scaled(design::kStatusBar.bounds.height, f);
    auto* client = new QWidget(this);
    client->setObjectName("clientArea");
    // The design's client height includes the status bar, which QMainWindow lays out outside the
    // central widget, so its height is taken off here.
    client->setFixedSize(design::Scaled(design::kClientWidth, f),
                         design::Scaled(design::kClientHeight, f) - statusHeight);
    setCentralWidget(client);

    // The controls are children of the client area: their bounds count from its top left corner,
    // and Qt deletes them with it.
    newFile = Place(new QtEdit(client), design::kNewFile, f);
    fileList = Place(new QtListBox(design::Scaled(design::kFileListItemHeight, f), client),
                     design::kFileList, f);
    addButton = MakeButton<QtButton>(client, design::kAddButton, f);
    browseButton = MakeButton<QtButton>(client, design::kBrowseButton, f);
    deleteButton = MakeButton<QtButton>(client, design::kDeleteButton, f);
    viewButton = MakeButton<QtButton>(client, design::kViewButton, f);
    clearAllButton = MakeButton<QtButton>(client, design::kClearAllButton, f);
    const int itemHeight = design::Scaled(design::kRadioItemHeight, f);
    convertFrom = Place(new QtRadioGroup(design::kConvertFrom.caption,
                                         Texts(design::kConvertFromItems), itemHeight, client),
                        design::kConvertFrom, f);
    convertTo = Place(new QtRadioGroup(design::kConvertTo.caption, Texts(design::kConvertToItems),
                                       itemHeight, client),
                      design::kConvertTo, f);
    testMode = Place(new QtCheckBox(client), design::kTestMode, f);
    testMode->setText(design::kTestMode.caption);
    beginButton = MakeButton<QtBitBtn>(client, design::kBeginButton, f);
    // Has to come after the buttons are placed, and the design's default button must be one of
    // them, because keyPressEvent relies on its being found.
    defaultButton_ = client->findChild<QPushButton*>(design::kDefaultButton->name);

    statusBar = new QtStatusBar(this);
    statusBar->setObjectName(design::kStatusBar.name);
    statusBar->setAccessibleName(design::kStatusBar.accessibleName);
    statusBar->setFixedSize(design::Scaled(design::kStatusBar.bounds.width, f), statusHeight);
    setStatusBar(statusBar);

    // Links neighbours in turn: A to B, then B to C. Writing i + 1 < size, not i < size - 1, keeps
    // an empty list from wrapping round to a huge unsigned bound.
    for (std::size_t i = 0; i + 1 < design::kTabOrder.size(); ++i)
        setTabOrder(client->findChild<QWidget*>(design::kTabOrder[i]->name),
                    client->findChild<QWidget*>(design::kTabOrder[i + 1]->name));
}

void QtMainWindow::CreateMenus() {
    QMenuBar* menus = menuBar();
    menus->setObjectName(design::kMainMenuName);
    const auto addMenu = [&](const design::MenuItem& menu, const auto& items) {
        QMenu* added = menus->addMenu(menu.caption);
        added->setObjectName(menu.name);
        for (const design::MenuItem& item : items) {
            QAction* action = nullptr;
            // A caption of "-" stands for a separator, which gets its object name like the other
            // entries.
            if (std::string_view(item.caption) == "-") {
                action = added->addSeparator();
            } else {
                action = new QtMenuItem(item.caption, added);
                added->addAction(action);
            }
            action->setObjectName(item.name);
        }
        return added;
    };
    File1 = addMenu(design::kFileMenu, design::kFileMenuItems);
    Help1 = addMenu(design::kHelpMenu, design::kHelpMenuItems);
    // Searches all levels below the window, so both menus must exist by now. Each name has to be
    // in the design, as Components() dereferences the results.
    const auto item = [this](const char* name) { return findChild<QtMenuItem*>(name); };
    Exit1 = item("Exit1");
    About1 = item("About1");
    BrantwickontheWeb1 = item("BrantwickontheWeb1");
    TarvelinHomePage1 = item("TarvelinHomePage1");
    Usermanual1 = item("Usermanual1");
    SendemailtoCorvane1 = item("SendemailtoCorvane1");
}

// Refers to widgets the window owns, so the result must not be used after the window is gone. The
// initializers have to keep the order in which the struct declares its members.
TmainFormComponents QtMainWindow::Components() {
    return {.Window = *this,
            .fileList = *fileList,
            .Exit1 = *Exit1,
            .About1 = *About1,
            .BrantwickontheWeb1 = *BrantwickontheWeb1,
            .TarvelinHomePage1 = *TarvelinHomePage1,
            .Usermanual1 = *Usermanual1,
            .statusBar = *statusBar,
            .convertFrom = *convertFrom,
            .convertTo = *convertTo,
            .newFile = *newFile,
            .browseButton = *browseButton,
            .deleteButton = *deleteButton,
            .clearAllButton = *clearAllButton,
            .addButton = *addButton,
            .viewButton = *viewButton,
            .beginButton = *beginButton,
            .SendemailtoCorvane1 = *SendemailtoCorvane1,
            .OpenDialog1 = OpenDialog1,
            .JustOne321 = JustOne321,
            .testMode = *testMode};
}

void QtMainWindow::ShowInformation(const std::string& title, const std::string& text,
                                   const std::string& details) {
    MessageBox::Information(this, FromBytes(title), FromBytes(text), FromBytes(details));
}

void QtMainWindow::ShowWarning(const std::string& title, const std::string& text,
                               const std::string& details) {
    MessageBox::Warning(this, FromBytes(title), FromBytes(text), FromBytes(details));
}

void QtMainWindow::ShowError(const std::string& title, const std::string& text) {
    MessageBox::Error(this, FromBytes(title), FromBytes(text));
}

// Rejecting ends a box as Cancel would, so a file dialog closes without its read-only check. The
// list of widgets is a copy, which closing a dialog does not disturb.
void QtMainWindow::CloseBoxes() {
    // Each dialog's exec() returns once its caller's loop comes round again.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            dialog->reject();
}

void QtMainWindow::keyPressEvent(QKeyEvent* event) {
    // Reached only when no button took the key: a focused button presses itself on Enter.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // click() does nothing while the button is disabled; Enter is used up all the same.
        defaultButton_->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void QtMainWindow::closeEvent(QCloseEvent* event) {
    // Close() comes through here too. Without a handler the window simply closes; a handler that
    // returns false keeps it open.
    if (OnCloseQuery && !OnCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
}

void QtMainWindow::DragAcceptFiles(bool accept) {
    acceptDrops_ = accept;
    setAcceptDrops(accept);
    // The drags over every part of the window reach this filter only through the application's.
    qApp->removeEventFilter(this);
    // Installed only while drops are wanted, since an application's filter is called for every
    // event of the main thread's objects.
    if (accept) qApp->installEventFilter(this);
}

// Drags that carry no files pass through, so a text field can still take text. The drop event
// itself is not handled here either and goes on its way.
bool QtMainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (acceptDrops_ && (type == QEvent::DragEnter || type == QEvent::DragMove)) {
        // Every part of the window takes file drags, also a part that takes text drops.
        auto* drag = static_cast<QDropEvent*>(event);
        if (!DroppedFiles(drag->mimeData()).empty()) {
            drag->acceptProposedAction();
            // Stops the event here, before the widget under the pointer can refuse the drag.
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace tarvelin

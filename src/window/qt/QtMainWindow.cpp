#include "QtMainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>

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

template <typename Widget>
Widget* Place(Widget* widget, const design::Control& control) {
    widget->setObjectName(control.name);
    const design::Bounds& b = control.bounds;
    widget->setGeometry(b.left, b.top, b.width, b.height);
    widget->setToolTip(control.hint);
    if (*control.accessibleName != '\0') widget->setAccessibleName(control.accessibleName);
    return widget;
}

template <typename Button>
Button* MakeButton(QWidget* parent, const design::Control& control) {
    auto* button = Place(new Button(parent), control);
    button->setText(control.caption);
    // Enter presses the button that has the focus, as on any dialog.
    button->setAutoDefault(true);
    return button;
}

template <std::size_t N>
QStringList Texts(const std::array<const char*, N>& items) {
    QStringList texts;
    for (const char* item : items) texts << item;
    return texts;
}

}  // namespace

QtMainWindow::QtMainWindow() {
    setObjectName(design::kFormName);
    setWindowTitle(design::kFormCaption);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Where the design's font is missing, a sans serif of like widths keeps every caption inside
    // its control.
    QFont::insertSubstitutions(
        design::kFontName, {"Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans Condensed"});
    setFont(QFont(design::kFontName, design::kFontPoints));
    move(design::kFormLeft, design::kFormTop);
    CreateControls();
    CreateMenus();
    // Fixed border: the window is exactly the menu bar over the client area of the design.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QtMainWindow::~QtMainWindow() {
    if (qApp != nullptr) qApp->removeEventFilter(this);
}

void QtMainWindow::CreateControls() {
    const int statusHeight = design::kStatusBar.bounds.height;
    auto* client = new QWidget(this);
    client->setObjectName("clientArea");
    client->setFixedSize(design::kClientWidth, design::kClientHeight - statusHeight);
    setCentralWidget(client);

    newFile = Place(new QtEdit(client), design::kNewFile);
    fileList = Place(new QtListBox(design::kFileListItemHeight, client), design::kFileList);
    addButton = MakeButton<QtButton>(client, design::kAddButton);
    browseButton = MakeButton<QtButton>(client, design::kBrowseButton);
    deleteButton = MakeButton<QtButton>(client, design::kDeleteButton);
    viewButton = MakeButton<QtButton>(client, design::kViewButton);
    clearAllButton = MakeButton<QtButton>(client, design::kClearAllButton);
    convertFrom = Place(
        new QtRadioGroup(design::kConvertFrom.caption, Texts(design::kConvertFromItems), client),
        design::kConvertFrom);
    convertTo =
        Place(new QtRadioGroup(design::kConvertTo.caption, Texts(design::kConvertToItems), client),
              design::kConvertTo);
    testMode = Place(new QtCheckBox(client), design::kTestMode);
    testMode->setText(design::kTestMode.caption);
    beginButton = MakeButton<QtBitBtn>(client, design::kBeginButton);
    defaultButton_ = client->findChild<QPushButton*>(design::kDefaultButton->name);

    statusBar = new QtStatusBar(this);
    statusBar->setObjectName(design::kStatusBar.name);
    statusBar->setAccessibleName(design::kStatusBar.accessibleName);
    statusBar->setFixedSize(design::kStatusBar.bounds.width, statusHeight);
    setStatusBar(statusBar);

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
    const auto item = [this](const char* name) { return findChild<QtMenuItem*>(name); };
    Exit1 = item("Exit1");
    About1 = item("About1");
    BrantwickontheWeb1 = item("BrantwickontheWeb1");
    TarvelinHomePage1 = item("TarvelinHomePage1");
    Usermanual1 = item("Usermanual1");
    SendemailtoCorvane1 = item("SendemailtoCorvane1");
}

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

void QtMainWindow::CloseBoxes() {
    // Each dialog's exec() returns once its caller's loop comes round again.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            dialog->reject();
}

void QtMainWindow::keyPressEvent(QKeyEvent* event) {
    // Reached only when no button took the key: a focused button presses itself on Enter.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        defaultButton_->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void QtMainWindow::closeEvent(QCloseEvent* event) {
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
    if (accept) qApp->installEventFilter(this);
}

bool QtMainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (acceptDrops_ && (type == QEvent::DragEnter || type == QEvent::DragMove)) {
        // Every part of the window takes file drags, also a part that takes text drops.
        auto* drag = static_cast<QDropEvent*>(event);
        if (!DroppedFiles(drag->mimeData()).empty()) {
            drag->acceptProposedAction();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace tarvelin

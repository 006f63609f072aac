// The window's components: kinds, names, places, sizes, captions, hints and tab order.
#include <QApplication>
#include <QCheckBox>
#include <QLayout>
#include <QLineEdit>
#include <QStatusBar>

#include "MainForm.h"
#include "engine/convert/LineBreakStyle.h"

namespace tarvelin {

namespace {

// The client height includes the status bar, so 187 - 19 = 168 pixels remain for the controls; the
// lowest of them end at 161 (27 + 134 for the list, 136 + 25 for the start button).
constexpr int kClientWidth = 543;
constexpr int kClientHeight = 187;
constexpr int kStatusBarHeight = 19;

const char* const kInitialStatus =
    "Build a file list using drag and drop, Browse (using a dialog) or Add (enter wildcards in "
    "text field)";

// Returns the same pointer with its own type, so that a widget can be created, placed and stored
// in its field in one expression. Positions count from the top left corner of the widget's parent.
template <typename Widget>
Widget* Place(Widget* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(name);
    widget->setGeometry(left, top, width, height);
    return widget;
}

// These buttons share one column and differ only in their top: they run from 264 to 329, between
// the list, which ends at 257, and the first radio group at 336. The parent owns the button.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, int top,
                        const char* hint) {
    auto* button = Place(new QPushButton(caption, parent), name, 264, top, 65, 21);
    button->setToolTip(hint);
    // Enter presses the button that has the focus, as on any dialog.
    button->setAutoDefault(true);
    return button;
}

}  // namespace

TmainForm::TmainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName("mainForm");
    setWindowTitle("Tarvelin");
    // CustomizeWindowHint switches off the default title bar, so just the parts named here appear;
    // there is no maximize button, in keeping with the fixed size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // The designed font; where it is missing, a sans serif of like widths keeps every caption
    // inside its control.
    QFont::insertSubstitutions(
        "MS Sans Serif", {"Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans Condensed"});
    setFont(QFont("MS Sans Serif", 8));
    move(197, 194);
    // The controls get their starting values in here, before ConnectHandlers, so no handler
    // connected there runs for them.
    CreateComponents();
    CreateMenus();
    ConnectHandlers();
    // Fixed border: the window is exactly the menu bar over the designed client area.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TmainForm::~TmainForm() {
    // Destroyed without being closed (the program ends another way): stop the worker all the
    // same, while the controls it reads still exist.
    StopRun();
    // StopRun merely asks the worker to end; this returns once the run's finished flag is set.
    // Both belong in the destructor's body, because Qt deletes the child widgets after it.
    WaitForRunToEnd();
    // The application object may be gone before the window is.
    if (qApp != nullptr) qApp->removeEventFilter(this);
}

// Every widget gets a parent, which deletes it; the fields are plain pointers that must not be
// deleted here.
void TmainForm::CreateComponents() {
    auto* client = new QWidget(this);
    client->setObjectName("clientArea");
    client->setFixedSize(kClientWidth, kClientHeight - kStatusBarHeight);
    setCentralWidget(client);

    // A first value only: getRegistry puts the current directory in front of it, or the stored
    // text in its place.
    newFile = Place(new QLineEdit("*.*", client), "newFile", 8, 5, 249, 21);
    fileList = Place(new TListBox(13, client), "fileList", 8, 27, 249, 134);
    fileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Rows stay in the order they were added, so a position in the list keeps naming the same file
    // while nothing is removed.
    fileList->setSortingEnabled(false);

    // The letters after the ampersands (A, B, D, V, C, then T and S below) must stay distinct, or
    // Alt with a shared letter no longer picks one control. The start button keeps S when its
    // caption turns to Stop.
    addButton = MakeButton(client, "addButton", "&Add", 5,
                           "Add the files that match the wildcards on the left");
    browseButton =
        MakeButton(client, "browseButton", "&Browse...", 32, "Open a dialog to browse for files");
    deleteButton = MakeButton(client, "deleteButton", "&Delete", 56,
                              "Remove the selected files from the list");
    viewButton = MakeButton(client, "viewButton", "&View...", 80,
                            "Use Notepad to examine each selected file in the list");
    clearAllButton =
        MakeButton(client, "clearAllButton", "&Clear All", 104, "Remove all files from the list");

    convertFrom = Place(
        new TRadioGroup(" Convert From ", {"Unix", "Macintosh", "DOS (PC)", "Auto Detect"}, client),
        "convertFrom", 336, 0, 97, 129);
    // The item's index is itself the line break style, so the captions must keep the order of the
    // style constants. Both groups list the three real styles alike, since equal indexes are taken
    // to mean that there is nothing to convert; Auto Detect, at 3, has no partner under To.
    convertFrom->SetItemIndex(kAutoDetect);
    convertFrom->setToolTip("Input file format");
    convertTo = Place(new TRadioGroup(" To ", {"Unix", "Macintosh", "DOS (PC)"}, client),
                      "convertTo", 440, 0, 97, 103);
    convertTo->SetItemIndex(kDos);
    convertTo->setToolTip("Output file format");

    testMode = Place(new QCheckBox("&Test mode", client), "testMode", 448, 112, 89, 17);
    testMode->setChecked(true);
    testMode->setToolTip(
        "Append '.tLv' to filename of output file instead of overwriting the original file");

    // Spans both groups above it: 336 + 201 = 537, which is also where the second one ends (440 +
    // 97).
    beginButton = Place(new TBitBtn(client), "beginButton", 336, 136, 201, 25);
    beginButton->setText("&Start Conversion");
    beginButton->setAutoDefault(true);

    OpenDialog1.Title = "Files to convert";
    OpenDialog1.Filter = "All files (*.*)|*.*|Text files (*.txt)|*.txt|HTML files (*.html)|*.html";
    OpenDialog1.FilterIndex = 1;
    OpenDialog1.Options = ofHideReadOnly | ofAllowMultiSelect | ofPathMustExist | ofFileMustExist |
                          ofNoReadOnlyReturn;

    statusBar = new QStatusBar(this);
    statusBar->setObjectName("statusBar");
    statusBar->setSizeGripEnabled(false);
    statusBar->setFixedSize(kClientWidth, kStatusBarHeight);
    // Disabled so that it ignores the mouse, yet drawn like an enabled one.
    QPalette palette = statusBar->palette();
    palette.setColor(QPalette::Disabled, QPalette::WindowText,
                     palette.color(QPalette::Active, QPalette::WindowText));
    statusBar->setPalette(palette);
    statusBar->setEnabled(false);
    setStatusBar(statusBar);
    // Without a timeout the message stays until another replaces it.
    statusBar->showMessage(kInitialStatus);

    const std::vector<QWidget*> tabOrder = {newFile,      fileList,   addButton,      browseButton,
                                            deleteButton, viewButton, clearAllButton, convertFrom,
                                            convertTo,    testMode,   beginButton};
    // Each call links one neighbouring pair, so eleven widgets take ten calls. Writing i + 1 on
    // the left avoids subtracting from an unsigned size.
    for (std::size_t i = 0; i + 1 < tabOrder.size(); ++i) setTabOrder(tabOrder[i], tabOrder[i + 1]);
}

}  // namespace tarvelin

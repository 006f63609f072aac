// The menu bar, the Help menu's shell requests and the About box; the handlers' wiring.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMenuBar>

#include "MainForm.h"
#include "Version.h"
#include "window/qt/MessageBox.h"
#include "window/system/Paths.h"
#include "window/system/Shell.h"

namespace tarvelin {

namespace {

QAction* MakeItem(QMenu* menu, const char* name, const char* caption) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    return item;
}

QAction* MakeSeparator(QMenu* menu, const char* name) {
    QAction* item = menu->addSeparator();
    item->setObjectName(name);
    return item;
}

QString AboutText() {
    return QString(
               "Tarvelin v%1\n\n"
               "Converts the line breaks of text files between Unix (LF), Macintosh (CR) "
               "and DOS (PC) (CR LF).\n\n"
               "Built with Qt %2 (running on Qt %3), %4 build.\n"
               "Brantwick, %5")
        .arg(kVersion, QT_VERSION_STR, qVersion(), TARVELIN_BUILD_TYPE, kMakerPage);
}

}  // namespace

void TmainForm::CreateMenus() {
    MainMenu1 = menuBar();
    MainMenu1->setObjectName("MainMenu1");
    File1 = MainMenu1->addMenu("&File");
    File1->setObjectName("File1");
    Exit1 = MakeItem(File1, "Exit1", "E&xit");
    Help1 = MainMenu1->addMenu("&Help");
    Help1->setObjectName("Help1");
    Usermanual1 = MakeItem(Help1, "Usermanual1", "&User manual");
    N2 = MakeSeparator(Help1, "N2");
    TarvelinHomePage1 = MakeItem(Help1, "TarvelinHomePage1", "&Tarvelin Home Page");
    BrantwickontheWeb1 = MakeItem(Help1, "BrantwickontheWeb1", "&Brantwick on the Web");
    SendemailtoCorvane1 = MakeItem(Help1, "SendemailtoCorvane1", "&Send email to Corvane");
    N1 = MakeSeparator(Help1, "N1");
    About1 = MakeItem(Help1, "About1", "&About...");
}

void TmainForm::ConnectHandlers() {
    connect(addButton, &QPushButton::clicked, this, [this] { addButtonClick(); });
    connect(browseButton, &QPushButton::clicked, this, [this] { browseButtonClick(); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { deleteButtonClick(); });
    connect(viewButton, &QPushButton::clicked, this, [this] { viewButtonClick(); });
    connect(clearAllButton, &QPushButton::clicked, this, [this] { clearAllButtonClick(); });
    connect(beginButton, &QPushButton::clicked, this, [this] { beginButtonClick(); });
    fileList->OnKeyDown = [this](QKeyEvent* event) { return fileListKeyDown(event); };
    connect(testMode, &QCheckBox::toggled, this,
            [this](bool checked) { testModeChecked_.store(checked); });

    connect(Exit1, &QAction::triggered, this, [this] { Exit1Click(); });
    connect(Usermanual1, &QAction::triggered, this, [this] { Usermanual1Click(); });
    connect(TarvelinHomePage1, &QAction::triggered, this, [this] { TarvelinHomePage1Click(); });
    connect(BrantwickontheWeb1, &QAction::triggered, this, [this] { BrantwickontheWeb1Click(); });
    connect(SendemailtoCorvane1, &QAction::triggered, this, [this] { SendemailtoCorvane1Click(); });
    connect(About1, &QAction::triggered, this, [this] { About1Click(); });
}

void TmainForm::keyPressEvent(QKeyEvent* event) {
    // Reached only when no button took the key: a focused button presses itself on Enter.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        addButton->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TmainForm::OpenDocument(const std::string& document) { ShellOpen(document, "", "", SW_SHOW); }

void TmainForm::Exit1Click() { close(); }

void TmainForm::Usermanual1Click() {
    OpenDocument(ExtractFilePath(ExecutableFileName()) + kManualName);
}

void TmainForm::TarvelinHomePage1Click() { OpenDocument(kHomePage); }

void TmainForm::BrantwickontheWeb1Click() { OpenDocument(kMakerPage); }

void TmainForm::SendemailtoCorvane1Click() { OpenDocument(kAuthorMail); }

void TmainForm::About1Click() { MessageBox::Information(this, "Information", AboutText()); }

}  // namespace tarvelin

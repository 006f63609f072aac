// The form's creation from its components, its destruction, and the window's life around it.
#include "MainForm.h"

#include "MainFormDesign.h"
#include "window/system/Paths.h"

namespace tarvelin {

TmainForm::TmainForm(TApplication& application, const TmainFormComponents& components)
    : TmainFormComponents(components), Application(application) {
    Window.OnCloseQuery = [this] { return FormCloseQuery(); };
    addButton.OnClick = [this] { addButtonClick(); };
    browseButton.OnClick = [this] { browseButtonClick(); };
    deleteButton.OnClick = [this] { deleteButtonClick(); };
    viewButton.OnClick = [this] { viewButtonClick(); };
    clearAllButton.OnClick = [this] { clearAllButtonClick(); };
    beginButton.OnClick = [this] { beginButtonClick(); };
    fileList.OnKeyDown = [this](TKey key, TShiftState shift) {
        return fileListKeyDown(key, shift);
    };
    testMode.OnClick = [this] { testModeChecked_.store(testMode.Checked()); };
    Exit1.OnClick = [this] { Exit1Click(); };
    Usermanual1.OnClick = [this] { Usermanual1Click(); };
    TarvelinHomePage1.OnClick = [this] { TarvelinHomePage1Click(); };
    BrantwickontheWeb1.OnClick = [this] { BrantwickontheWeb1Click(); };
    SendemailtoCorvane1.OnClick = [this] { SendemailtoCorvane1Click(); };
    About1.OnClick = [this] { About1Click(); };

    newFile.SetText(design::kNewFileText);
    convertFrom.SetItemIndex(design::kConvertFromIndex);
    convertTo.SetItemIndex(design::kConvertToIndex);
    testMode.SetChecked(design::kTestModeChecked);
    testModeChecked_.store(testMode.Checked());
    beginButton.SetKind(TBitBtn::bkOK);
    statusBar.SetSimpleText(design::kStatusText);
    OpenDialog1.Title = design::kOpenDialogTitle;
    OpenDialog1.Filter = design::kOpenDialogFilter;
    OpenDialog1.FilterIndex = design::kOpenDialogFilterIndex;
    OpenDialog1.Options = design::kOpenDialogOptions;
}

TmainForm::~TmainForm() {
    // Destroyed without being closed (the program ends another way): the worker is stopped all
    // the same, while the components it reads still exist.
    StopRun();
    WaitForRunToEnd();
    Application.OnMessage = nullptr;
    Window.OnCloseQuery = nullptr;
}

// The settings come first: the command-line files and a drop must never meet a window that is
// still to be filled, and SetToBegin last puts every control into its idle state.
void TmainForm::FormCreate(const std::vector<std::string>& arguments) {
    getRegistry();
    AddCommandLineFiles(arguments);
    Window.DragAcceptFiles(true);
    Application.OnMessage = [this](const TMessage& message) { return AppMessage(message); };
    SetToBegin();
}

void TmainForm::FormDestroy() {
    Window.DragAcceptFiles(false);
    saveRegistry();
}

bool TmainForm::FormCloseQuery() {
    // The window always closes, so its place goes at once, before the file in progress is
    // finished and the settings are saved.
    JustOne321.ReleasePlace();
    StopRun();
    WaitForRunToEnd();
    return true;
}

}  // namespace tarvelin

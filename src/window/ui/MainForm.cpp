// The form's creation from its components, its destruction, and the window's life around it.
#include "MainForm.h"

#include <cstdio>
#include <exception>

#include "MainFormDesign.h"
#include "engine/io/Exceptions.h"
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
    *alive_ = false;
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
    destroyed_ = true;
    Window.DragAcceptFiles(false);
    saveRegistry();
}

bool TmainForm::FormCloseQuery() {
    // The box's caller is still inside it; closing under it would leave it on a window that is
    // gone, and a run to wait for would wait for ever behind the box.
    if (openModals_ > 0) {
        closeWhenAnswered_ = true;
        return false;
    }
    // The window always closes, so its place goes at once, before the file in progress is
    // finished and the settings are saved.
    JustOne321.ReleasePlace();
    StopRun();
    WaitForRunToEnd();
    closed_ = true;
    return true;
}

void TmainForm::EndSession() {
    ending_ = true;
    SaveAtTheEnd();
    if (openModals_ > 0) {
        closeWhenAnswered_ = true;
        Window.CloseBoxes();
        return;
    }
    Window.Close();
}

void TmainForm::EndSessionNow() {
    ending_ = true;
    windowGone_ = true;
    SaveAtTheEnd();
    StopRun();
    WaitForRunToEnd();
    if (!destroyed_) Guarded([this] { FormDestroy(); });
}

void TmainForm::SaveAtTheEnd() {
    ending_ = true;
    if (savedAtTheEnd_ || destroyed_) return;
    savedAtTheEnd_ = true;
    Guarded([this] { saveRegistry(); });
}

void TmainForm::Guarded(const std::function<void()>& step) {
    try {
        step();
    } catch (...) {
        ShowErrorBox(ErrorText(std::current_exception()));
    }
}

void TmainForm::ShowErrorBox(const std::string& text) {
    if (ending_) {
        std::fprintf(stderr, "%s: %s\n", Application.Title().c_str(), text.c_str());
        return;
    }
    Modal([&] { Window.ShowError(Application.Title(), text); });
}

void TmainForm::Modal(const std::function<void()>& show) {
    if (ending_) return;
    struct Open {
        explicit Open(int& count) : count_(count) { ++count_; }
        ~Open() { --count_; }
        int& count_;
    };
    {
        const Open open(openModals_);
        show();
    }
    if (openModals_ == 0 && closeWhenAnswered_) {
        closeWhenAnswered_ = false;
        Window.Close();
    }
}

void TmainForm::Inform(const std::string& text, const std::string& details) {
    Modal([&] { Window.ShowInformation("Information", text, details); });
}

}  // namespace tarvelin

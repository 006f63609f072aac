/*
 * Builds the main window from the design's data and turns its messages into calls on the form's
 * components. WindowProc finds the object behind the window and HandleMessage sorts the messages;
 * OnCommand passes a command to the menu item with its number or, through the controls_ map, to
 * the control that sent it. Keys come through PreTranslateMessage first, which keeps Enter and
 * Escape for the window's own rules and leaves the rest to the system's dialog handling. Closing
 * only hides the window and posts the quit message; the window itself is destroyed in the
 * destructor. The form's handlers for commands, keys and closing run inside RunEvent, so their
 * errors do not leave through the system's frames.
 */
#include "Win32MainWindow.h"

#include <commctrl.h>

#include <array>
#include <string_view>
#include <vector>

#include "Win32Application.h"
#include "Win32EventGuard.h"
#include "Win32Keys.h"
#include "Win32MessageBox.h"
#include "engine/io/Exceptions.h"
#include "engine/io/WinStrings.h"
#include "window/ui/MainFormDesign.h"

namespace tarvelin {

namespace {

constexpr const wchar_t* kWindowClass = L"TarvelinMainForm";
// Without WS_CLIPCHILDREN: a group box is see-through and shows the window's own face inside.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// The icon in the program's resources; a window made elsewhere (a test) gets the system's.
constexpr WORD kIconResource = 1;
// Posted by OnCommand to the window itself, so that the default button is chosen after a change of
// focus is complete.
constexpr UINT kUpdateDefaultButton = WM_APP + 1;

// Command numbers of the controls (a radio group takes one per item after its own) and of the
// menu's commands. 1 and 2 are the system's OK and Cancel and stay unused.
enum ControlId : int {
    kNewFileId = 100,
    kFileListId,
    kAddButtonId,
    kBrowseButtonId,
    kDeleteButtonId,
    kViewButtonId,
    kClearAllButtonId,
    // Each radio group has the numbers up to the next constant: this one can hold nine items, 111
    // to 119, before it runs into kConvertToId. The second group has the same room before
    // kTestModeId.
    kConvertFromId = 110,
    kConvertToId = 120,
    kTestModeId = 130,
    kBeginButtonId,
    kStatusBarId,
    kExit1Id = 200,
    kUsermanual1Id,
    kTarvelinHomePage1Id,
    kBrantwickontheWeb1Id,
    kSendemailtoCorvane1Id,
    kAbout1Id,
};

void RegisterWindowClass(WNDPROC windowProc) {
    // A static local is set once per process, so later calls register nothing and their windowProc
    // is not looked at. A failed registration shows itself when the window cannot be created.
    static const bool registered = [windowProc] {
        const HINSTANCE instance = ::GetModuleHandleW(nullptr);
        const auto icon = [instance](int size) {
            HANDLE image = ::LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, size,
                                        size, LR_DEFAULTCOLOR);
            // The system's icon is a shared one, loaded with LR_SHARED and not to be destroyed.
            if (image == nullptr)
                image = ::LoadImageW(nullptr, IDI_APPLICATION, IMAGE_ICON, size, size, LR_SHARED);
            return static_cast<HICON>(image);
        };
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = windowProc;
        windowClass.hInstance = instance;
        windowClass.hIcon = icon(::GetSystemMetrics(SM_CXICON));
        windowClass.hIconSm = icon(::GetSystemMetrics(SM_CXSMICON));
        windowClass.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
        // A class brush given as a system colour must be the colour's number plus one, so that it
        // cannot be mistaken for a null brush.
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kWindowClass;
        return ::RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

// The boxes and dialogs are windows of the system's dialog class on this thread; Cancel ends
// each, a box of one button too.
BOOL CALLBACK CancelBox(HWND window, LPARAM) {
    // Room for 15 characters and the closing zero. A longer class name is cut, but still cannot
    // equal the six characters compared below.
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    // Posted rather than sent, so the box ends in its own message loop and not in the middle of
    // the enumeration.
    if (std::wstring_view(name) == L"#32770" && ::IsWindowVisible(window))
        ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    // TRUE goes on to the next window, so boxes opened on top of each other are all reached.
    return TRUE;
}

// Turns a design array of any length into the vector a radio group takes. Only the pointers are
// copied; the texts stay where the design has them.
template <std::size_t N>
std::vector<const char*> Items(const std::array<const char*, N>& items) {
    return {items.begin(), items.end()};
}

}  // namespace

// The steps build on each other: the class must exist before the window, the window before its
// controls, and the controls before the tool tips and the default button, which use their handles.
// The application learns of the window last, once all of it is there.
Win32MainWindow::Win32MainWindow(Win32Application& application)
    : Exit1(kExit1Id),
      Usermanual1(kUsermanual1Id),
      TarvelinHomePage1(kTarvelinHomePage1Id),
      BrantwickontheWeb1(kBrantwickontheWeb1Id),
      SendemailtoCorvane1(kSendemailtoCorvane1Id),
      About1(kAbout1Id),
      application_(application),
      layout_(Win32Layout::ScreenDpi()) {
    RegisterWindowClass(WindowProc);
    // The design gives the client area, while CreateWindowExW wants the outer size, so frame,
    // caption and one line of menu are added. The rectangle's left and top may turn negative,
    // hence the differences below.
    RECT frame{0, 0, layout_.Scale(design::kClientWidth), layout_.Scale(design::kClientHeight)};
    ::AdjustWindowRectEx(&frame, kWindowStyle, TRUE, 0);
    const HMENU menu = CreateMenus();
    ::CreateWindowExW(0, kWindowClass, Utf8ToWide(design::kFormCaption).c_str(), kWindowStyle,
                      layout_.Scale(design::kFormLeft), layout_.Scale(design::kFormTop),
                      frame.right - frame.left, frame.bottom - frame.top, nullptr, menu,
                      ::GetModuleHandleW(nullptr), this);
    // WindowProc fills hwnd_ during CreateWindowExW, at WM_NCCREATE. If it is still null, no
    // window has taken over the menu, which must be destroyed here.
    if (hwnd_ == nullptr) {
        ::DestroyMenu(menu);
        throw Exception("Cannot create the main window: " + SystemErrorText(::GetLastError()));
    }
    FitClientArea();
    CreateControls();
    CreateToolTips();
    OpenDialog1 = std::make_unique<Win32OpenDialog>(hwnd_);
    JustOne321 = std::make_unique<Win32JustOne32>(hwnd_);
    UpdateDefaultButton();
    application_.SetMainWindow(this);
}

// Takes down in reverse: the application forgets the window, the controls go while their system
// windows still exist, and the pointer stored in the window is cleared. The messages that
// DestroyWindow sends then reach DefWindowProcW instead of an object that is half gone.
Win32MainWindow::~Win32MainWindow() {
    application_.SetMainWindow(nullptr);
    // The controls let go of their windows before the system destroys them.
    controls_.clear();
    // controls_ holds plain pointers to the objects deleted from here on, so it had to be emptied
    // first; a late command now finds no entry.
    newFile.reset();
    fileList.reset();
    addButton.reset();
    browseButton.reset();
    deleteButton.reset();
    viewButton.reset();
    clearAllButton.reset();
    convertFrom.reset();
    convertTo.reset();
    testMode.reset();
    beginButton.reset();
    statusBar.reset();
    ::SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    ::DestroyWindow(hwnd_);
}

// Dereferences pointers that the constructor fills, so it needs a fully built window. Designated
// initialisers must keep the order in which the struct declares its members; a new component goes
// in at the matching place.
TmainFormComponents Win32MainWindow::Components() {
    return {.Window = *this,
            .fileList = *fileList,
            .Exit1 = Exit1,
            .About1 = About1,
            .BrantwickontheWeb1 = BrantwickontheWeb1,
            .TarvelinHomePage1 = TarvelinHomePage1,
            .Usermanual1 = Usermanual1,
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
            .SendemailtoCorvane1 = SendemailtoCorvane1,
            .OpenDialog1 = *OpenDialog1,
            .JustOne321 = *JustOne321,
            .testMode = *testMode};
}

HMENU Win32MainWindow::CreateMenus() {
    // This array and names run in parallel: names[i] is the design's name for items[i]. A new menu
    // command needs an entry in both at the same position, a number of its own, and a place in
    // OnCommand's list.
    const std::array<Win32MenuItem*, 6> items{
        &Exit1, &Usermanual1, &TarvelinHomePage1, &BrantwickontheWeb1, &SendemailtoCorvane1,
        &About1};
    const std::array<std::string_view, 6> names{
        "Exit1", "Usermanual1", "TarvelinHomePage1", "BrantwickontheWeb1", "SendemailtoCorvane1",
        "About1"};
    const HMENU bar = ::CreateMenu();
    const auto addMenu = [&](const design::MenuItem& menu, const auto& entries) {
        // Once appended, the popup belongs to the bar and is destroyed with it.
        const HMENU popup = ::CreatePopupMenu();
        for (const design::MenuItem& entry : entries) {
            if (std::string_view(entry.caption) == "-") {
                ::AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
                continue;
            }
            // The design's entry is matched by name to find its command number: "About1" is found
            // at index 5 and gets About1's number, 205. An entry whose name is not in the list
            // does not appear in the menu.
            for (std::size_t i = 0; i < names.size(); ++i)
                if (names[i] == entry.name)
                    ::AppendMenuW(popup, MF_STRING, static_cast<UINT_PTR>(items[i]->Id()),
                                  Utf8ToWide(entry.caption).c_str());
        }
        ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup),
                      Utf8ToWide(menu.caption).c_str());
    };
    addMenu(design::kFileMenu, design::kFileMenuItems);
    addMenu(design::kHelpMenu, design::kHelpMenuItems);
    return bar;
}

void Win32MainWindow::CreateControls() {
    // Made in the tab order: a dialog's Tab follows the order in which its controls were made.
    const Win32Parent parent{hwnd_, layout_};
    newFile = std::make_unique<Win32Edit>(parent, kNewFileId, design::kNewFile);
    fileList = std::make_unique<Win32ListBox>(parent, kFileListId, design::kFileList,
                                              design::kFileListItemHeight);
    addButton = std::make_unique<Win32Button>(parent, kAddButtonId, design::kAddButton);
    browseButton = std::make_unique<Win32Button>(parent, kBrowseButtonId, design::kBrowseButton);
    deleteButton = std::make_unique<Win32Button>(parent, kDeleteButtonId, design::kDeleteButton);
    viewButton = std::make_unique<Win32Button>(parent, kViewButtonId, design::kViewButton);
    clearAllButton =
        std::make_unique<Win32Button>(parent, kClearAllButtonId, design::kClearAllButton);
    convertFrom = std::make_unique<Win32RadioGroup>(parent, kConvertFromId, design::kConvertFrom,
                                                    Items(design::kConvertFromItems));
    convertTo = std::make_unique<Win32RadioGroup>(parent, kConvertToId, design::kConvertTo,
                                                  Items(design::kConvertToItems));
    testMode = std::make_unique<Win32CheckBox>(parent, kTestModeId, design::kTestMode);
    beginButton = std::make_unique<Win32BitBtn>(parent, kBeginButtonId, design::kBeginButton);
    statusBar = std::make_unique<Win32StatusBar>(parent, kStatusBarId, design::kStatusBar);

    // OnCommand finds the receiver of a notification here by its number. The map is filled after
    // all controls are made, so a notification sent during their creation finds no entry and is
    // dropped. The list's type is spelt out because the pointers are of different classes.
    for (Win32Control* control : std::initializer_list<Win32Control*>{
             newFile.get(), fileList.get(), addButton.get(), browseButton.get(), deleteButton.get(),
             viewButton.get(), clearAllButton.get(), testMode.get(), beginButton.get(),
             statusBar.get()})
        controls_[::GetDlgCtrlID(control->Handle())] = control;
    for (Win32RadioGroup* group : {convertFrom.get(), convertTo.get()}) {
        controls_[::GetDlgCtrlID(group->Handle())] = group;
        // A radio button sends its notifications under its own number, so each button's number
        // leads to its group as well.
        for (const HWND button : group->Buttons()) controls_[::GetDlgCtrlID(button)] = group;
    }
}

void Win32MainWindow::CreateToolTips() {
    toolTips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                  WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    if (toolTips_ == nullptr) return;  // the window works without its hints
    ::SendMessageW(toolTips_, TTM_SETMAXTIPWIDTH, 0, layout_.Scale(300));
    // Takes the tool by value and fills in what all tools share. TTF_SUBCLASS lets the tip window
    // watch the mouse itself, so the message loop need not relay anything to it. The text's buffer
    // has to last only until the message returns.
    const auto add = [this](TTTOOLINFOW tool, const char* hint) {
        std::wstring text = Utf8ToWide(hint);
        tool.cbSize = sizeof tool;
        tool.hwnd = hwnd_;
        tool.uFlags |= TTF_SUBCLASS;
        tool.lpszText = text.data();
        ::SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    };
    const auto addControl = [&](HWND control, const char* hint) {
        TTTOOLINFOW tool{};
        // With this flag uId is a window handle and the control's whole area is the tool; without
        // it, as for the group boxes below, uId is a plain number and rect gives the area.
        tool.uFlags = TTF_IDISHWND;
        tool.uId = reinterpret_cast<UINT_PTR>(control);
        add(tool, hint);
    };
    const auto hintOf = [](const design::Control& control) { return control.hint; };
    addControl(addButton->Handle(), hintOf(design::kAddButton));
    addControl(browseButton->Handle(), hintOf(design::kBrowseButton));
    addControl(deleteButton->Handle(), hintOf(design::kDeleteButton));
    addControl(viewButton->Handle(), hintOf(design::kViewButton));
    addControl(clearAllButton->Handle(), hintOf(design::kClearAllButton));
    addControl(testMode->Handle(), hintOf(design::kTestMode));
    const std::pair<Win32RadioGroup*, const design::Control*> groups[] = {
        {convertFrom.get(), &design::kConvertFrom}, {convertTo.get(), &design::kConvertTo}};
    for (const auto& [group, control] : groups) {
        // The buttons are windows of their own and cover the group's area beneath them, so each
        // needs the group's hint too.
        for (const HWND button : group->Buttons()) addControl(button, control->hint);
        // A group box lets the mouse through to the window beneath it: its area is a tool of
        // the window's own.
        TTTOOLINFOW tool{};
        tool.uId = static_cast<UINT_PTR>(::GetDlgCtrlID(group->Handle()));
        // In client coordinates of the main window, the same ones in which the group box was
        // placed.
        tool.rect = layout_.Place(control->bounds);
        add(tool, control->hint);
    }
}

void Win32MainWindow::FitClientArea() {
    // The menu bar may take more room than the system reckoned: the client area must not shrink.
    RECT client{};
    ::GetClientRect(hwnd_, &client);
    // GetClientRect starts at 0, so right and bottom are the size. If the menu wraps onto a second
    // line and takes 20 pixels, dy is 20 and the window grows by 20; a client area that is too
    // large gives a negative value and shrinks it.
    const int dx = layout_.Scale(design::kClientWidth) - client.right;
    const int dy = layout_.Scale(design::kClientHeight) - client.bottom;
    if (dx == 0 && dy == 0) return;
    RECT frame{};
    ::GetWindowRect(hwnd_, &frame);
    ::SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left + dx,
                   frame.bottom - frame.top + dy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32MainWindow::Show() {
    // The first show takes the way the program was started (a shortcut may ask for minimised).
    ::ShowWindow(hwnd_, shown_ ? SW_SHOW : SW_SHOWDEFAULT);
    shown_ = true;
    ::UpdateWindow(hwnd_);
    const HWND focus = ::GetFocus();
    // A control of this window that already has the focus keeps it, so showing the window again
    // does not move the user's place.
    if (focus == nullptr || !::IsChild(hwnd_, focus)) ::SetFocus(newFile->Handle());
}

// Sent, not posted: OnClose, with the form's question, has run by the time this returns, and the
// close may have been refused.
void Win32MainWindow::Close() { ::SendMessageW(hwnd_, WM_CLOSE, 0, 0); }

void Win32MainWindow::DragAcceptFiles(bool accept) { ::DragAcceptFiles(hwnd_, accept); }

void Win32MainWindow::ShowInformation(const std::string& title, const std::string& text,
                                      const std::string& details) {
    Win32MessageBox::Show(hwnd_, Win32MessageBox::Icon::Information, title, text, details);
}

void Win32MainWindow::ShowWarning(const std::string& title, const std::string& text,
                                  const std::string& details) {
    Win32MessageBox::Show(hwnd_, Win32MessageBox::Icon::Warning, title, text, details);
}

void Win32MainWindow::ShowError(const std::string& title, const std::string& text) {
    Win32MessageBox::Show(hwnd_, Win32MessageBox::Icon::Error, title, text);
}

// Only asks the boxes to end: they may still be open when this returns, and close as their own
// loops take the posted command.
void Win32MainWindow::CloseBoxes() { ::EnumThreadWindows(::GetCurrentThreadId(), CancelBox, 0); }

// True means that the message has been dealt with here and must not be dispatched again.
bool Win32MainWindow::PreTranslateMessage(MSG& message) {
    // Windows that are not inside this one, such as an open box, keep their keys. A message
    // without a window is refused here too.
    if (hwnd_ == nullptr || (message.hwnd != hwnd_ && !::IsChild(hwnd_, message.hwnd)))
        return false;
    // Taken before IsDialogMessageW, which would turn these keys into its own default-button and
    // IDCANCEL commands. The key counts as handled even when it presses nothing.
    if (message.message == WM_KEYDOWN &&
        (message.wParam == VK_RETURN || message.wParam == VK_ESCAPE)) {
        const bool enter = message.wParam == VK_RETURN;
        RunEvent([&] { enter ? PressForEnter() : PressForEscape(); });
        return true;
    }
    // Handles Tab, the arrow keys and the access keys, and dispatches by itself the messages it
    // accepts.
    return ::IsDialogMessageW(hwnd_, &message) != FALSE;
}

void Win32MainWindow::PressForEnter() {
    const HWND focus = ::GetFocus();
    for (Win32Button* button : {addButton.get(), browseButton.get(), deleteButton.get(),
                                viewButton.get(), clearAllButton.get()}) {
        if (button->Handle() == focus) {
            button->Press();
            return;
        }
    }
    if (beginButton->Handle() == focus) {
        beginButton->Press();
        return;
    }
    // From anywhere else, such as the edit, the list or a radio button, Enter presses the add
    // button.
    addButton->Press();
}

// Escape works only without Shift, Alt or Ctrl, and only while the begin button is of the Cancel
// kind; otherwise it does nothing.
void Win32MainWindow::PressForEscape() {
    if (KeyboardShiftState() == 0 && beginButton->Kind() == TBitBtn::bkCancel) beginButton->Press();
}

void Win32MainWindow::UpdateDefaultButton() {
    // The button Enter would press looks like the default one, as in a dialog.
    const HWND focus = ::GetFocus();
    const std::array<HWND, 6> buttons{addButton->Handle(),      browseButton->Handle(),
                                      deleteButton->Handle(),   viewButton->Handle(),
                                      clearAllButton->Handle(), beginButton->Handle()};
    // Mirrors PressForEnter: the add button stands out unless one of the six has the focus. The
    // two must change together, or the marked button is not the one Enter presses.
    HWND chosen = addButton->Handle();
    for (const HWND button : buttons)
        if (button == focus) chosen = button;
    for (const HWND button : buttons) {
        const LONG_PTR type = ::GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK;
        const LONG_PTR wanted = button == chosen ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        // Only a button whose type differs is changed and redrawn, so the others do not flicker at
        // each move of the focus.
        if (type != wanted) ::SendMessageW(button, BM_SETSTYLE, wanted, TRUE);
    }
}

void Win32MainWindow::OnCommand(WORD id, WORD code, HWND from) {
    // Controls send their handle along, a menu does not; this tells a menu's number from a
    // control's.
    if (from == nullptr) {
        // A menu command; the system's OK and Cancel that a dialog's keys send have no item.
        for (Win32MenuItem* item : {&Exit1, &Usermanual1, &TarvelinHomePage1, &BrantwickontheWeb1,
                                    &SendemailtoCorvane1, &About1})
            if (item->Id() == id) RunEvent([item] { item->Choose(); });
        return;
    }
    // Losing and gaining the focus come as separate notifications. By the time the posted message
    // is handled, the focus has settled and GetFocus names the new holder.
    if (code == BN_SETFOCUS || code == BN_KILLFOCUS)
        ::PostMessageW(hwnd_, kUpdateDefaultButton, 0, 0);
    const auto found = controls_.find(id);
    if (found != controls_.end()) {
        Win32Control* control = found->second;
        RunEvent([&] { control->Command(code, from); });
    }
}

void Win32MainWindow::OnClose() {
    if (closing_) return;
    // Also while a box is up: the form decides whether the close waits for it.
    bool mayClose = false;
    // Without a handler the window may close. If the handler throws, RunEvent shows the error,
    // mayClose stays false and the window stays open.
    RunEvent([&] { mayClose = !OnCloseQuery || OnCloseQuery(); });
    if (!mayClose) return;
    // Set only after consent, so a refused close can be tried again. From here on further WM_CLOSE
    // messages do nothing.
    closing_ = true;
    ::ShowWindow(hwnd_, SW_HIDE);
    ::PostQuitMessage(0);
}

void Win32MainWindow::OnEndSessionMessage() {
    // A flag apart from closing_: the session may end after an ordinary close has begun, and
    // OnEndSession must still run, but only once.
    if (ending_) return;
    ending_ = true;
    // No question is asked here, and a WM_CLOSE that still arrives must not ask one either.
    closing_ = true;
    JustOne321->ReleasePlace();
    ::ShowWindow(hwnd_, SW_HIDE);
    if (OnEndSession) RunEvent(OnEndSession);
    ::PostQuitMessage(0);
}

void Win32MainWindow::OnActivate(bool active) {
    if (!active) {
        const HWND focus = ::GetFocus();
        // Only a control of this window is remembered; with the focus elsewhere or nowhere, the
        // earlier one stays.
        if (focus != nullptr && ::IsChild(hwnd_, focus)) lastFocus_ = focus;
        return;
    }
    HWND target = lastFocus_;
    // The remembered control may have been disabled while another window was active; the first
    // control in the tab order then takes the focus.
    if (target == nullptr || !::IsWindow(target) || !::IsWindowEnabled(target))
        target = ::GetNextDlgTabItem(hwnd_, nullptr, FALSE);
    if (target != nullptr) ::SetFocus(target);
}

LRESULT Win32MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case kUpdateDefaultButton:
            UpdateDefaultButton();
            return 0;
        case DM_GETDEFID:
            // IsDialogMessageW asks this of a window that is not a real dialog: the low word names
            // the default button, the high word says that there is one.
            return MAKELONG(kAddButtonId, DC_HASDEFID);
        case WM_CLOSE:
            OnClose();
            return 0;
        case WM_QUERYENDSESSION:
            // Agrees at once, without OnCloseQuery; the work is left to WM_ENDSESSION.
            return TRUE;
        case WM_ENDSESSION:
            // A zero wParam means that the session goes on after all, so the window must stay as
            // it is.
            if (wParam) OnEndSessionMessage();
            return 0;
        case WM_ACTIVATE:
            // Not when the window is activated minimised: it has no control to show then.
            if (HIWORD(wParam) == 0 || LOWORD(wParam) == WA_INACTIVE)
                OnActivate(LOWORD(wParam) != WA_INACTIVE);
            // Not passed on: DefWindowProcW would give the focus to the window itself instead of
            // the control chosen in OnActivate.
            return 0;
        case WM_SETFOCUS:
            // The window has no use for the focus itself and hands it on to a control.
            OnActivate(true);
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            // Radio buttons, check box and group boxes on the window's own face colour, as in a
            // dialog; the system would give them none outside one.
            ::SetBkColor(reinterpret_cast<HDC>(wParam), ::GetSysColor(COLOR_BTNFACE));
            // A system brush, which belongs to the system and must not be deleted.
            return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
        case WM_DROPFILES:
            // Reached only through a loop other than the application's (a modal one).
            application_.OfferDrop(reinterpret_cast<HDROP>(wParam));
            return 0;
        default:
            return ::DefWindowProcW(hwnd_, message, wParam, lParam);
    }
}

LRESULT CALLBACK Win32MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    // The object's address comes in as the last argument of CreateWindowExW. It is stored at this
    // message, so that those following it during creation already find the object and its hwnd_.
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Win32MainWindow*>(
            reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->hwnd_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32MainWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // True for messages sent before WM_NCCREATE, such as WM_GETMINMAXINFO, and again once the
    // destructor has cleared the pointer.
    if (self == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
    return self->HandleMessage(message, wParam, lParam);
}

}  // namespace tarvelin

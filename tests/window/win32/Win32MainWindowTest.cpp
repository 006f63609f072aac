// The main window as the design lays it out, and its life: closing, the session's end, drops.
#include <windows.h>
// <shellapi.h> needs <windows.h> before it.
#include <commctrl.h>
#include <oleacc.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <vector>

#include "WindowTest.h"
#include "engine/io/WinStrings.h"

namespace tarvelin::wintest {
namespace {

RECT ClientRectOf(HWND window) {
    RECT rect{};
    ::GetClientRect(window, &rect);
    return rect;
}

// Where a control sits in its parent's client area.
RECT PlaceOf(HWND control) {
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// A drop handle as the shell makes one, holding the names as wide text.
HDROP MakeDrop(const std::vector<std::string>& names) {
    std::wstring list;
    for (const std::string& name : names) list += Utf8ToWide(name) + L'\0';
    list += L'\0';
    const HGLOBAL memory =
        ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size() * 2);
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size() * 2);
    ::GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

using MainWindow = WindowTest;

TEST_F(MainWindow, ClientAreaIsTheDesignsBelowTheMenuFixedWithoutMaximiseBox) {
    const Win32Layout& layout = window.Layout();
    const RECT client = ClientRectOf(window.Handle());
    EXPECT_EQ(client.right, layout.Scale(design::kClientWidth));
    EXPECT_EQ(client.bottom, layout.Scale(design::kClientHeight));
    EXPECT_NE(::GetMenu(window.Handle()), nullptr);
    const LONG_PTR style = ::GetWindowLongPtrW(window.Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_EQ(Text(window.Handle()), "Tarvelin");
    // The status bar fills the bottom row, at the design's height.
    const RECT status = PlaceOf(window.statusBar->Handle());
    EXPECT_EQ(status.bottom, client.bottom);
    EXPECT_EQ(status.right, client.right);
    EXPECT_EQ(status.bottom - status.top, layout.Scale(design::kStatusBar.bounds.height));
    EXPECT_TRUE(::SendMessageW(window.statusBar->Handle(), SB_ISSIMPLE, 0, 0));
    // It ignores the mouse, yet a screen reader must not hear it as unavailable.
    EXPECT_TRUE(::IsWindowEnabled(window.statusBar->Handle()));
    EXPECT_EQ(::SendMessageW(window.statusBar->Handle(), WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    EXPECT_FALSE(::IsWindowVisible(window.Handle()));
}

// What a screen reader asks of each control through Active Accessibility: its name, which for the
// controls without a caption of their own comes from the design (the pattern field's text is no
// name). The roles are the system's own for each class of control (Wine's objects report the
// generic client role for most).
TEST_F(MainWindow, EveryControlHasANameForAScreenReader) {
    window.newFile->SetText("C:\\data\\*.txt");
    const std::pair<HWND, std::string> expected[] = {
        {window.newFile->Handle(), "File pattern"},
        {window.fileList->Handle(), "Files to convert"},
        {window.statusBar->Handle(), "Status"},
        {window.addButton->Handle(), "Add"},
        {window.testMode->Handle(), "Test mode"},
        {window.beginButton->Handle(), "Start Conversion"},
    };
    for (const auto& [control, expectedName] : expected) {
        SCOPED_TRACE(expectedName);
        IAccessible* accessible = nullptr;
        ASSERT_EQ(
            ::AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                         reinterpret_cast<void**>(&accessible)),
            S_OK);
        VARIANT self;
        ::VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR name = nullptr;
        EXPECT_EQ(accessible->get_accName(self, &name), S_OK);
        EXPECT_EQ(name ? WideToUtf8(name) : std::string(), expectedName);
        ::SysFreeString(name);
        // The system's object still answers the rest: the list's entries are its children.
        long children = -1;
        EXPECT_EQ(accessible->get_accChildCount(&children), S_OK);
        accessible->Release();
    }
}

TEST_F(MainWindow, ControlsSitWhereTheDesignPutsThem) {
    const Win32Layout& layout = window.Layout();
    const std::pair<HWND, const design::Control*> controls[] = {
        {window.newFile->Handle(), &design::kNewFile},
        {window.fileList->Handle(), &design::kFileList},
        {window.addButton->Handle(), &design::kAddButton},
        {window.clearAllButton->Handle(), &design::kClearAllButton},
        {window.convertFrom->Handle(), &design::kConvertFrom},
        {window.convertTo->Handle(), &design::kConvertTo},
        {window.testMode->Handle(), &design::kTestMode},
        {window.beginButton->Handle(), &design::kBeginButton},
    };
    for (const auto& [control, design] : controls) {
        SCOPED_TRACE(design->name);
        const RECT place = PlaceOf(control);
        const RECT wanted = layout.Place(design->bounds);
        EXPECT_EQ(place.left, wanted.left);
        EXPECT_EQ(place.top, wanted.top);
        EXPECT_EQ(place.right, wanted.right);
        EXPECT_EQ(place.bottom, wanted.bottom);
    }
    EXPECT_EQ(::SendMessageW(window.fileList->Handle(), LB_GETITEMHEIGHT, 0, 0),
              layout.Scale(design::kFileListItemHeight));
    const LONG_PTR listStyle = ::GetWindowLongPtrW(window.fileList->Handle(), GWL_STYLE);
    EXPECT_TRUE(listStyle & LBS_EXTENDEDSEL);
    EXPECT_FALSE(listStyle & LBS_SORT);
}

// Every caption must fit inside its control in the font the window got, the design's or the
// system's substitute for it: a wider substitute must not cut a caption off.
TEST_F(MainWindow, EveryCaptionFitsItsControlInTheFontTheWindowGot) {
    const Win32Layout& layout = window.Layout();
    const HDC dc = ::GetDC(window.Handle());
    const HGDIOBJ old = ::SelectObject(dc, layout.Font());
    wchar_t face[LF_FACESIZE] = {};
    ::GetTextFaceW(dc, LF_FACESIZE, face);
    RecordProperty("font", WideToUtf8(face));
    const auto width = [dc](const std::string& caption) {
        std::wstring text = Utf8ToWide(caption);
        RECT rect{0, 0, 0, 0};
        ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
                    DT_CALCRECT | DT_SINGLELINE);
        return static_cast<int>(rect.right);
    };
    // What a control needs besides its text: a push button's frame and a little air on each
    // side; a check or radio button's box and the gap after it; the glyph beside the text.
    const int buttonFrame = layout.Scale(8);
    const int box = ::GetSystemMetrics(SM_CXMENUCHECK) + layout.Scale(4);
    const int glyph = layout.Scale(16 + 4);
    struct Case {
        const char* what;
        std::string caption;
        int room;
    };
    const auto inner = [&](HWND control) {
        const RECT place = PlaceOf(control);
        return static_cast<int>(place.right - place.left);
    };
    std::vector<Case> cases = {
        {"add", design::kAddButton.caption, inner(window.addButton->Handle()) - buttonFrame},
        {"browse", design::kBrowseButton.caption,
         inner(window.browseButton->Handle()) - buttonFrame},
        {"delete", design::kDeleteButton.caption,
         inner(window.deleteButton->Handle()) - buttonFrame},
        {"view", design::kViewButton.caption, inner(window.viewButton->Handle()) - buttonFrame},
        {"clear all", design::kClearAllButton.caption,
         inner(window.clearAllButton->Handle()) - buttonFrame},
        {"test mode", design::kTestMode.caption, inner(window.testMode->Handle()) - box},
        {"start", "&Start Conversion", inner(window.beginButton->Handle()) - buttonFrame - glyph},
        {"stop", "&Stop Conversion", inner(window.beginButton->Handle()) - buttonFrame - glyph},
        {"from caption", design::kConvertFrom.caption,
         inner(window.convertFrom->Handle()) - layout.Scale(16)},
        {"to caption", design::kConvertTo.caption,
         inner(window.convertTo->Handle()) - layout.Scale(16)},
    };
    for (std::size_t i = 0; i < design::kConvertFromItems.size(); ++i)
        cases.push_back({design::kConvertFromItems[i], design::kConvertFromItems[i],
                         inner(window.convertFrom->Buttons()[i]) - box});
    for (std::size_t i = 0; i < design::kConvertToItems.size(); ++i)
        cases.push_back({design::kConvertToItems[i], design::kConvertToItems[i],
                         inner(window.convertTo->Buttons()[i]) - box});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_LE(width(c.caption), c.room);
    }
    // A single line of text fits the design's rows too.
    EXPECT_LE(layout.TextHeight(), layout.Scale(design::kAddButton.bounds.height) - 4);
    ::SelectObject(dc, old);
    ::ReleaseDC(window.Handle(), dc);
}

TEST_F(MainWindow, TabVisitsTheControlsInTheDesignsOrderEnteringEachRadioGroupAtItsSelection) {
    window.convertFrom->SetItemIndex(3);
    window.convertTo->SetItemIndex(2);
    const std::vector<HWND> expected{
        window.newFile->Handle(),        window.fileList->Handle(),
        window.addButton->Handle(),      window.browseButton->Handle(),
        window.deleteButton->Handle(),   window.viewButton->Handle(),
        window.clearAllButton->Handle(), window.convertFrom->Buttons()[3],
        window.convertTo->Buttons()[2],  window.testMode->Handle(),
        window.beginButton->Handle(),    window.newFile->Handle()};
    std::vector<HWND> visited{expected.front()};
    for (std::size_t i = 1; i < expected.size(); ++i)
        visited.push_back(::GetNextDlgTabItem(window.Handle(), visited.back(), FALSE));
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(design::kTabOrder.size() + 1, expected.size());

    // And the Tab key itself, through the loop, as a user presses it.
    ::SetFocus(window.deleteButton->Handle());
    PressKey(window.deleteButton->Handle(), VK_TAB);
    EXPECT_EQ(::GetFocus(), window.viewButton->Handle());
    PressKey(window.viewButton->Handle(), VK_TAB, ssShift);
    EXPECT_EQ(::GetFocus(), window.deleteButton->Handle());
}

TEST_F(MainWindow, HintsAreToolTipsOfTheirControls) {
    const HWND tips = window.ToolTips();
    ASSERT_NE(tips, nullptr);
    const auto hint = [tips, this](HWND control) {
        std::wstring text(256, L'\0');
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = window.Handle();
        tool.uFlags = TTF_IDISHWND;
        tool.uId = reinterpret_cast<UINT_PTR>(control);
        tool.lpszText = text.data();
        ::SendMessageW(tips, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
        return WideToUtf8(text.c_str());
    };
    EXPECT_EQ(hint(window.testMode->Handle()), design::kTestMode.hint);
    EXPECT_EQ(hint(window.addButton->Handle()), design::kAddButton.hint);
    EXPECT_EQ(hint(window.convertTo->Buttons()[1]), design::kConvertTo.hint);
    EXPECT_EQ(hint(window.newFile->Handle()), "");  // the design gives it none
}

TEST_F(MainWindow, MenusCarryTheDesignsCaptionsAndCommands) {
    const HMENU bar = ::GetMenu(window.Handle());
    ASSERT_EQ(::GetMenuItemCount(bar), 2);
    const auto caption = [](HMENU menu, int position) {
        wchar_t text[64] = {};
        ::GetMenuStringW(menu, static_cast<UINT>(position), text, 64, MF_BYPOSITION);
        return WideToUtf8(text);
    };
    EXPECT_EQ(caption(bar, 0), "&File");
    EXPECT_EQ(caption(bar, 1), "&Help");
    const HMENU help = ::GetSubMenu(bar, 1);
    ASSERT_EQ(::GetMenuItemCount(help), static_cast<int>(design::kHelpMenuItems.size()));
    for (int i = 0; i < ::GetMenuItemCount(help); ++i) {
        const std::string wanted = design::kHelpMenuItems[static_cast<std::size_t>(i)].caption;
        if (wanted == "-")
            EXPECT_TRUE(::GetMenuState(help, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR);
        else
            EXPECT_EQ(caption(help, i), wanted);
    }
    int chosen = 0;
    window.About1.OnClick = [&] { ++chosen; };
    window.Exit1.OnClick = [&] { chosen += 10; };
    ::SendMessageW(window.Handle(), WM_COMMAND, MAKEWPARAM(window.About1.Id(), 0), 0);
    ::SendMessageW(window.Handle(), WM_COMMAND,
                   MAKEWPARAM(::GetMenuItemID(::GetSubMenu(bar, 0), 0), 0), 0);
    EXPECT_EQ(chosen, 11);
}

TEST_F(MainWindow, DropReachesTheHookWholeAndIsReleased) {
    std::vector<std::string> received;
    application.OnMessage = [&](const TMessage& message) {
        received = message.droppedFiles;
        return message.kind == TMessage::Kind::DropFiles;
    };
    // Beyond the 79 characters of an old drop buffer, and outside any ANSI code page.
    const std::vector<std::string> names{
        "C:\\" + std::string(120, 'n') + ".txt",
        "C:\\\xE6\x97\xA5\xE6\x9C\xAC\\\xF0\x9F\x98\x80 two words.txt", "C:\\folder"};
    window.DragAcceptFiles(true);
    EXPECT_TRUE(::GetWindowLongPtrW(window.Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    ::PostMessageW(window.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(names)), 0);
    Pump();
    EXPECT_EQ(received, names);
    window.DragAcceptFiles(false);
    EXPECT_FALSE(::GetWindowLongPtrW(window.Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

TEST_F(MainWindow, CloseAsksTheFormHidesTheWindowAndEndsTheLoop) {
    bool allow = false;
    int asked = 0;
    window.OnCloseQuery = [&] {
        ++asked;
        return allow;
    };
    window.Show();
    window.Close();
    Pump();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(::IsWindowVisible(window.Handle()));
    EXPECT_FALSE(application.Terminated());
    allow = true;
    ::PostMessageW(window.Handle(), WM_CLOSE, 0, 0);
    Pump();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(::IsWindowVisible(window.Handle()));
    EXPECT_TRUE(application.Terminated());
    // The controls outlive the close: the form saves what they hold afterwards.
    window.newFile->SetText("still here");
    EXPECT_EQ(window.newFile->Text(), "still here");
}

TEST_F(MainWindow, SessionEndRunsTheEndBeforeReturningAndEndsTheLoop) {
    int ended = 0;
    window.OnEndSession = [&] { ++ended; };
    window.Show();
    EXPECT_TRUE(::SendMessageW(window.Handle(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF));
    // A session end that another program called off changes nothing.
    ::SendMessageW(window.Handle(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(::IsWindowVisible(window.Handle()));
    ::SendMessageW(window.Handle(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(::IsWindowVisible(window.Handle()));
    Pump();
    EXPECT_TRUE(application.Terminated());
}

}  // namespace
}  // namespace tarvelin::wintest

/*
 * Shows a message box in one of three ways. While answer-all is on, Show only records the call in
 * a static list shared with SetAnswerAll, Answered and ClearAnswered. Without details it hands
 * over to the system's MessageBoxW. With details it builds a dialog template in memory and runs it
 * modally; DetailsProc fills the controls from a DetailsBox, then stretches the layout to the text
 * before the dialog appears.
 */
#include "Win32MessageBox.h"

#include <algorithm>

#include "Win32DialogTemplate.h"
#include "engine/io/WinStrings.h"

namespace tarvelin {

namespace {

struct Answers {
    bool all = false;
    std::vector<Win32MessageBox::Shown> answered;
};

// Boxes exist only on the main thread, so their test answers need no lock.
Answers& TheAnswers() {
    static Answers answers;
    return answers;
}

constexpr WORD kIconId = 100;
constexpr WORD kTextId = 101;
constexpr WORD kDetailsId = 102;

// Lives on the stack of ShowWithDetails and reaches DetailsProc as a pointer; it stays valid
// because the modal call does not return before the dialog has ended.
struct DetailsBox {
    HICON icon;
    std::wstring text;
    std::wstring details;
};

// An edit control shows a line break only as CR LF.
std::wstring WithSystemLineBreaks(const std::string& text) {
    std::wstring result;
    for (const wchar_t c : Utf8ToWide(text)) {
        // Only a bare LF gets a CR, so existing pairs are not doubled: "a\nb\r\nc" becomes
        // "a\r\nb\r\nc". The empty test keeps back() from being called when the text starts with a
        // line break.
        if (c == L'\n' && (result.empty() || result.back() != L'\r')) result += L'\r';
        result += c;
    }
    return result;
}

// A child's place in its dialog's client area.
RECT PlaceOf(HWND dialog, HWND child) {
    RECT place{};
    ::GetWindowRect(child, &place);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// Takes client coordinates of the parent, as PlaceOf returns them. The z-order stays as it is
// because a dialog's Tab order follows it.
void MoveChild(HWND child, const RECT& place) {
    ::SetWindowPos(child, nullptr, place.left, place.top, place.right - place.left,
                   place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The height the static text needs for all its lines at its width, drawn as it draws them.
int NeededHeight(HWND text, const std::wstring& lines) {
    RECT needed{};
    ::GetClientRect(text, &needed);
    // DT_CALCRECT draws nothing: it wraps at the width given and sets the bottom, which is the
    // height because the top is 0.
    needed.bottom = 0;
    const HDC dc = ::GetDC(text);
    const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessageW(text, WM_GETFONT, 0, 0));
    // A fresh device context holds the system font, with which the lines would wrap elsewhere than
    // in the control. The old font goes back in before the context is released.
    const HGDIOBJ old = ::SelectObject(dc, font);
    ::DrawTextW(dc, lines.c_str(), -1, &needed,
                DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(text, dc);
    return needed.bottom;
}

// The text gets the height its lines need, the details and the button move down below it and
// the box grows, as far as the screen's work area lets it; beyond that the details give up
// height, down to a few lines of their own (they scroll), and the box stays centred where it
// was, within the screen.
void FitTextToItsLines(HWND dialog, const std::wstring& lines) {
    const HWND text = ::GetDlgItem(dialog, kTextId);
    const HWND details = ::GetDlgItem(dialog, kDetailsId);
    const HWND ok = ::GetDlgItem(dialog, IDOK);
    RECT textPlace = PlaceOf(dialog, text);
    const int grow = NeededHeight(text, lines) - (textPlace.bottom - textPlace.top);
    // The text already fits, so the template's layout stands.
    if (grow <= 0) return;
    RECT frame{};
    ::GetWindowRect(dialog, &frame);
    MONITORINFO monitor{sizeof monitor, {}, {}, 0};
    ::GetMonitorInfoW(::MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    // In pixels; zero when the box is already as tall as the work area or taller.
    const int room = std::max(0L, (work.bottom - work.top) - (frame.bottom - frame.top));
    RECT detailsPlace = PlaceOf(dialog, details);
    // MapDialogRect turns dialog units into pixels by the dialog's font; 32 vertical units are
    // four character heights.
    RECT fewLines{0, 0, 0, 32};
    ::MapDialogRect(dialog, &fewLines);
    const int spare = std::max(0L, detailsPlace.bottom - detailsPlace.top - fewLines.bottom);
    // Growing the box comes first, shrinking the details second. With grow 100, room 60 and spare
    // 30, the box grows 60, the details lose 30 and the text gains 90; the last 10 pixels stay cut
    // off.
    const int boxGrows = std::min(grow, room);
    const int detailsShrink = std::min(grow - boxGrows, spare);
    const int moved = boxGrows + detailsShrink;

    textPlace.bottom += moved;
    MoveChild(text, textPlace);
    // The top moves further than the bottom by detailsShrink, which is the height the details give
    // up.
    detailsPlace.top += moved;
    detailsPlace.bottom += boxGrows;
    MoveChild(details, detailsPlace);
    // The button follows the bottom edge of the details, so it moves by the box's growth alone.
    RECT okPlace = PlaceOf(dialog, ok);
    ::OffsetRect(&okPlace, 0, boxGrows);
    MoveChild(ok, okPlace);
    const int height = frame.bottom - frame.top + boxGrows;
    // Half the growth goes upwards to keep the centre: a top of 300 with 60 pixels of growth
    // becomes 270, before the limits of the work area apply.
    const int top = std::clamp<int>(frame.top - boxGrows / 2, work.top, work.bottom - height);
    ::SetWindowPos(dialog, nullptr, frame.left, top, frame.right - frame.left, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK DetailsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            const auto* box = reinterpret_cast<const DetailsBox*>(lParam);
            ::SendDlgItemMessageW(dialog, kIconId, STM_SETICON, reinterpret_cast<WPARAM>(box->icon),
                                  0);
            ::SetDlgItemTextW(dialog, kTextId, box->text.c_str());
            ::SetDlgItemTextW(dialog, kDetailsId, box->details.c_str());
            FitTextToItsLines(dialog, box->text);
            ::SetFocus(::GetDlgItem(dialog, IDOK));
            // FALSE keeps the focus just set on OK; TRUE would let the system focus the first tab
            // stop, which is the details edit.
            return FALSE;
        }
        case WM_COMMAND:
            // Esc and the title bar's close button arrive as IDCANCEL although no such button
            // exists, and end the box just as OK does.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                ::EndDialog(dialog, IDOK);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

void ShowWithDetails(HWND owner, HICON icon, const std::string& title, const std::string& text,
                     const std::string& details) {
    // Sizes in dialog units of the dialog's font.
    Win32DialogTemplate layout(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 280,
                               180, Utf8ToWide(title));
    layout.Add(WS_CHILD | WS_VISIBLE | SS_ICON, 0, {7, 7, 21, 20}, kIconId,
               Win32DialogTemplate::kStatic, L"");
    layout.Add(WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, {36, 7, 237, 28}, kTextId,
               Win32DialogTemplate::kStatic, L"");
    // With ES_AUTOHSCROLL long lines do not wrap but scroll sideways. Being a tab stop, the
    // read-only edit can be reached and scrolled from the keyboard.
    layout.Add(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                   ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
               WS_EX_CLIENTEDGE, {7, 40, 266, 114}, kDetailsId, Win32DialogTemplate::kEdit, L"");
    layout.Add(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, {115, 159, 50, 14}, IDOK,
               Win32DialogTemplate::kButton, L"OK");
    // Only the details go into an edit control, so only they need their line breaks converted.
    DetailsBox box{icon, Utf8ToWide(text), WithSystemLineBreaks(details)};
    ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), layout.Template(), owner, DetailsProc,
                              reinterpret_cast<LPARAM>(&box));
}

}  // namespace

void Win32MessageBox::Show(HWND owner, Icon icon, const std::string& title, const std::string& text,
                           const std::string& details) {
    Answers& answers = TheAnswers();
    if (answers.all) {
        answers.answered.push_back({icon, title, text, details});
        return;
    }
    if (!details.empty()) {
        // These are shared system icons, loaded without a module handle, so nothing has to destroy
        // them after the box closes.
        const LPCWSTR picture = icon == Icon::Error     ? IDI_ERROR
                                : icon == Icon::Warning ? IDI_WARNING
                                                        : IDI_INFORMATION;
        ShowWithDetails(owner, ::LoadIconW(nullptr, picture), title, text, details);
        return;
    }
    // Without an owner no window would be disabled while the box is up; MB_TASKMODAL then disables
    // the thread's top-level windows instead.
    const UINT kind = icon == Icon::Error     ? MB_ICONERROR
                      : icon == Icon::Warning ? MB_ICONWARNING
                                              : MB_ICONINFORMATION;
    ::MessageBoxW(owner, Utf8ToWide(text).c_str(), Utf8ToWide(title).c_str(),
                  MB_OK | kind | (owner == nullptr ? MB_TASKMODAL : 0));
}

// Switching this off keeps the boxes recorded so far; ClearAnswered drops them.
void Win32MessageBox::SetAnswerAll(bool answerAll) { TheAnswers().all = answerAll; }

// Refers to the live list, so a later recorded box or ClearAnswered changes what the caller sees.
const std::vector<Win32MessageBox::Shown>& Win32MessageBox::Answered() {
    return TheAnswers().answered;
}

void Win32MessageBox::ClearAnswered() { TheAnswers().answered.clear(); }

}  // namespace tarvelin

#include "Win32MessageBox.h"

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

struct DetailsBox {
    HICON icon;
    std::wstring text;
    std::wstring details;
};

// An edit control shows a line break only as CR LF.
std::wstring WithSystemLineBreaks(const std::string& text) {
    std::wstring result;
    for (const wchar_t c : Utf8ToWide(text)) {
        if (c == L'\n' && (result.empty() || result.back() != L'\r')) result += L'\r';
        result += c;
    }
    return result;
}

INT_PTR CALLBACK DetailsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            const auto* box = reinterpret_cast<const DetailsBox*>(lParam);
            ::SendDlgItemMessageW(dialog, kIconId, STM_SETICON, reinterpret_cast<WPARAM>(box->icon),
                                  0);
            ::SetDlgItemTextW(dialog, kTextId, box->text.c_str());
            ::SetDlgItemTextW(dialog, kDetailsId, box->details.c_str());
            ::SetFocus(::GetDlgItem(dialog, IDOK));
            return FALSE;
        }
        case WM_COMMAND:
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
    layout.Add(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE |
                   ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
               WS_EX_CLIENTEDGE, {7, 40, 266, 114}, kDetailsId, Win32DialogTemplate::kEdit, L"");
    layout.Add(WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, {115, 159, 50, 14}, IDOK,
               Win32DialogTemplate::kButton, L"OK");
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
        const LPCWSTR picture = icon == Icon::Error     ? IDI_ERROR
                                : icon == Icon::Warning ? IDI_WARNING
                                                        : IDI_INFORMATION;
        ShowWithDetails(owner, ::LoadIconW(nullptr, picture), title, text, details);
        return;
    }
    const UINT kind = icon == Icon::Error     ? MB_ICONERROR
                      : icon == Icon::Warning ? MB_ICONWARNING
                                              : MB_ICONINFORMATION;
    ::MessageBoxW(owner, Utf8ToWide(text).c_str(), Utf8ToWide(title).c_str(),
                  MB_OK | kind | (owner == nullptr ? MB_TASKMODAL : 0));
}

void Win32MessageBox::SetAnswerAll(bool answerAll) { TheAnswers().all = answerAll; }

const std::vector<Win32MessageBox::Shown>& Win32MessageBox::Answered() {
    return TheAnswers().answered;
}

void Win32MessageBox::ClearAnswered() { TheAnswers().answered.clear(); }

}  // namespace tarvelin

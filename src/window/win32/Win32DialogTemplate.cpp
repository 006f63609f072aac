#include "Win32DialogTemplate.h"

namespace tarvelin {

namespace {
// Where the number of controls sits: after the style and the extended style.
constexpr std::size_t kCountWord = 4;
}  // namespace

Win32DialogTemplate::Win32DialogTemplate(DWORD style, short cx, short cy,
                                         const std::wstring& title) {
    PutDword(style | DS_SETFONT);
    PutDword(0);
    PutWord(0);  // the number of controls, filled in by Add
    for (const short coordinate : {short{0}, short{0}, cx, cy})
        PutWord(static_cast<WORD>(coordinate));
    PutWord(0);  // no menu
    PutWord(0);  // the system's dialog class
    PutText(title);
    PutWord(8);
    PutText(L"MS Shell Dlg");
}

void Win32DialogTemplate::Add(DWORD style, DWORD exStyle, Units place, WORD id, WORD windowClass,
                              const std::wstring& text) {
    AlignToDword();
    PutDword(style);
    PutDword(exStyle);
    for (const short coordinate : {place.x, place.y, place.cx, place.cy})
        PutWord(static_cast<WORD>(coordinate));
    PutWord(id);
    PutWord(0xFFFF);
    PutWord(windowClass);
    PutText(text);
    PutWord(0);  // no creation data
    data_[kCountWord] = ++count_;
}

const DLGTEMPLATE* Win32DialogTemplate::Template() const {
    return reinterpret_cast<const DLGTEMPLATE*>(data_.data());
}

void Win32DialogTemplate::PutWord(WORD word) { data_.push_back(word); }

void Win32DialogTemplate::PutDword(DWORD dword) {
    PutWord(LOWORD(dword));
    PutWord(HIWORD(dword));
}

void Win32DialogTemplate::PutText(const std::wstring& text) {
    for (const wchar_t c : text) PutWord(static_cast<WORD>(c));
    PutWord(0);
}

void Win32DialogTemplate::AlignToDword() {
    if (data_.size() % 2 != 0) PutWord(0);
}

}  // namespace tarvelin

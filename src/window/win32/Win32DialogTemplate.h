#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tarvelin {

// A dialog laid out in memory, for the system's dialog functions: its frame, its title, its
// font ("MS Shell Dlg" 8, which the system maps to its dialog font) and its controls, all sized
// in dialog units of that font.
class Win32DialogTemplate {
  public:
    // The system's predefined control classes, by the numbers a template gives them.
    static constexpr WORD kButton = 0x0080;
    static constexpr WORD kEdit = 0x0081;
    static constexpr WORD kStatic = 0x0082;

    struct Units {
        short x;
        short y;
        short cx;
        short cy;
    };

    Win32DialogTemplate(DWORD style, short cx, short cy, const std::wstring& title);
    void Add(DWORD style, DWORD exStyle, Units place, WORD id, WORD windowClass,
             const std::wstring& text);
    const DLGTEMPLATE* Template() const;

  private:
    void PutWord(WORD word);
    void PutDword(DWORD dword);
    void PutText(const std::wstring& text);
    void AlignToDword();

    // Words keep the data aligned to two bytes; AlignToDword pads where four are needed.
    std::vector<WORD> data_;
    WORD count_ = 0;
};

}  // namespace tarvelin

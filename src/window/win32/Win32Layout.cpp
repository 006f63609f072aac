/*
 * Makes the design's font for one screen resolution, measures its line height once, and converts
 * design rectangles to screen pixels. The object owns the font, so it must outlive the windows
 * that use it.
 */
#include "Win32Layout.h"

#include <cwchar>

#include "engine/io/WinStrings.h"

namespace tarvelin {

Win32Layout::Win32Layout(int dpi) : dpi_(dpi) {
    LOGFONTW font{};
    // 8 points: -11 pixels of character height at 96 pixels per inch.
    font.lfHeight = -::MulDiv(design::kFontPoints, dpi, 72);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfOutPrecision = OUT_DEFAULT_PRECIS;
    font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font.lfQuality = DEFAULT_QUALITY;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    const std::wstring face = Utf8ToWide(design::kFontName);
    // The structure starts zeroed and its last character is not written, so a longer name is cut
    // but still terminated.
    std::wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    font_ = ::CreateFontIndirectW(&font);

    const HDC screen = ::GetDC(nullptr);
    const HGDIOBJ old = ::SelectObject(screen, font_);
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(screen, &metrics);
    textHeight_ = metrics.tmHeight;
    ::SelectObject(screen, old);
    ::ReleaseDC(nullptr, screen);
}

Win32Layout::~Win32Layout() { ::DeleteObject(font_); }

// At 120 pixels per inch, left 10 and width 10 give edges 13 and 25, exactly where a neighbour at
// 20 begins; scaling the width alone would give 13 and overlap it by one.
RECT Win32Layout::Place(const design::Bounds& bounds) const {
    return {Scale(bounds.left), Scale(bounds.top), Scale(bounds.left + bounds.width),
            Scale(bounds.top + bounds.height)};
}

int Win32Layout::ScreenDpi() {
    const HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

}  // namespace tarvelin

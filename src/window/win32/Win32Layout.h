#pragma once

#include <windows.h>

#include "window/ui/MainFormDesign.h"

namespace tarvelin {

// The design's pixels, laid out at 96 pixels per inch, on a screen of `dpi`, and the design's
// font at that size. The system substitutes a font of its own where the design's is missing.
class Win32Layout {
  public:
    explicit Win32Layout(int dpi);
    ~Win32Layout();
    Win32Layout(const Win32Layout&) = delete;
    Win32Layout& operator=(const Win32Layout&) = delete;

    int Dpi() const { return dpi_; }
    int Scale(int designPixels) const { return ::MulDiv(designPixels, dpi_, 96); }
    // Edges are scaled rather than sizes, so that controls that touch in the design still do.
    RECT Place(const design::Bounds& bounds) const;
    HFONT Font() const { return font_; }
    // The height of a line of the font, in screen pixels.
    int TextHeight() const { return textHeight_; }

    // The screen's pixels per inch as a program that declares itself aware of them sees them.
    static int ScreenDpi();

  private:
    int dpi_;
    HFONT font_;
    int textHeight_ = 0;
};

}  // namespace tarvelin

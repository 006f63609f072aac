#pragma once

#include "Win32Control.h"
#include "window/components/ListBox.h"

namespace tarvelin {

// A list box with extended selection, unsorted, its entries of a fixed height. The entries live
// in the control itself as wide text; UTF-8 names come back from it exactly as they were added.
class Win32ListBox final : public TListBox, public Win32Control {
  public:
    Win32ListBox(const Win32Parent& parent, int id, const design::Control& design, int itemHeight);
    ~Win32ListBox() override;

    std::size_t Count() const override;
    std::string Item(std::size_t index) const override;
    bool Selected(std::size_t index) const override;
    void Add(const std::string& item) override;
    // With the list's drawing held, and room made for all of them at once.
    void AddStrings(const std::vector<std::string>& items) override;
    void Delete(std::size_t index) override;
    void Clear() override;
    void SetEnabled(bool enabled) override { Enable(hwnd_, enabled); }
    bool Focused() const override { return FocusIsHere(); }
    void SetFocus() override { ::SetFocus(hwnd_); }

  private:
    static LRESULT CALLBACK KeyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR id, DWORD_PTR self);
};

}  // namespace tarvelin

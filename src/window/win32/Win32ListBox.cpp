/*
 * Keeps the entries in the system's control itself, so each query or change is a list box message
 * whose reply becomes a count, UTF-8 text or an exception. Reading and adding throw when the
 * control refuses; deleting and clearing ignore the reply. Key presses take another way: a
 * subclass procedure, hooked in by the constructor and removed by the destructor, offers them to
 * OnKeyDown before the control sees them.
 */
#include "Win32ListBox.h"

#include <commctrl.h>

#include <vector>

#include "Win32AccessibleName.h"
#include "Win32EventGuard.h"
#include "Win32Keys.h"
#include "engine/io/Exceptions.h"
#include "engine/io/WinStrings.h"

namespace tarvelin {

namespace {
constexpr UINT_PTR kKeySubclass = 1;
}  // namespace

Win32ListBox::Win32ListBox(const Win32Parent& parent, int id, const design::Control& design,
                           int itemHeight) {
    // Without LBS_SORT new entries go to the end, so indexes follow the order of adding.
    // LBS_NOINTEGRALHEIGHT keeps the designed height even where it cuts the last row.
    hwnd_ = CreateChild(parent, id, L"LISTBOX",
                        WS_TABSTOP | WS_GROUP | WS_VSCROLL | LBS_EXTENDEDSEL | LBS_NOTIFY |
                            LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS,
                        WS_EX_CLIENTEDGE, parent.layout.Place(design.bounds), "");
    ::SendMessageW(hwnd_, LB_SETITEMHEIGHT, 0, parent.layout.Scale(itemHeight));
    ::SetWindowSubclass(hwnd_, KeyProc, kKeySubclass, reinterpret_cast<DWORD_PTR>(this));
    SetAccessibleName(hwnd_, design.accessibleName);
}

Win32ListBox::~Win32ListBox() { ::RemoveWindowSubclass(hwnd_, KeyProc, kKeySubclass); }

std::size_t Win32ListBox::Count() const {
    const LRESULT count = ::SendMessageW(hwnd_, LB_GETCOUNT, 0, 0);
    // LB_ERR is -1, which a bare cast would turn into a huge count.
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

std::string Win32ListBox::Item(std::size_t index) const {
    const LRESULT length = ::SendMessageW(hwnd_, LB_GETTEXTLEN, index, 0);
    if (length == LB_ERR) throw Exception("The list has no entry " + std::to_string(index + 1));
    // LB_GETTEXTLEN leaves out the closing zero, so an entry of 5 characters needs room for 6.
    std::vector<wchar_t> text(static_cast<std::size_t>(length) + 1);
    const LRESULT copied =
        ::SendMessageW(hwnd_, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    if (copied == LB_ERR) throw Exception("The list has no entry " + std::to_string(index + 1));
    return WideToUtf8(std::wstring_view(text.data(), static_cast<std::size_t>(copied)));
}

bool Win32ListBox::Selected(std::size_t index) const {
    // An index outside the list answers LB_ERR (-1), which counts as not selected.
    return ::SendMessageW(hwnd_, LB_GETSEL, index, 0) > 0;
}

void Win32ListBox::Add(const std::string& item) {
    const std::wstring text = Utf8ToWide(item);
    const LRESULT added =
        ::SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (added == LB_ERR || added == LB_ERRSPACE)
        throw Exception("The list cannot take " + item + ": it is full");
}

void Win32ListBox::AddStrings(const std::vector<std::string>& items) {
    std::vector<std::wstring> texts;
    texts.reserve(items.size());
    std::size_t characters = 0;
    for (const std::string& item : items) {
        texts.push_back(Utf8ToWide(item));
        // LB_INITSTORAGE wants bytes, closing zeros counted: "ab" and "c" make 3 + 2 characters,
        // so 10 bytes.
        characters += texts.back().size() + 1;
    }
    ::SendMessageW(hwnd_, LB_INITSTORAGE, texts.size(), characters * sizeof(wchar_t));
    // Drawn again whichever way this ends, a list that is full too.
    struct HeldDrawing {
        HWND list;
        explicit HeldDrawing(HWND list) : list(list) {
            ::SendMessageW(list, WM_SETREDRAW, FALSE, 0);
        }
        // Turning WM_SETREDRAW back on does not repaint what changed meanwhile, so the whole list
        // is invalidated as well.
        ~HeldDrawing() {
            ::SendMessageW(list, WM_SETREDRAW, TRUE, 0);
            ::RedrawWindow(list, nullptr, nullptr,
                           RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
        }
    } held(hwnd_);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const LRESULT added =
            ::SendMessageW(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i].c_str()));
        // Entries added before the one that fails stay in the list.
        if (added == LB_ERR || added == LB_ERRSPACE)
            throw Exception("The list cannot take " + items[i] + ": it is full");
    }
}

// Later entries move up by one: after Delete(1) the former entry 2 is entry 1, so several indexes
// are best deleted from the highest down.
void Win32ListBox::Delete(std::size_t index) { ::SendMessageW(hwnd_, LB_DELETESTRING, index, 0); }

void Win32ListBox::Clear() { ::SendMessageW(hwnd_, LB_RESETCONTENT, 0, 0); }

LRESULT CALLBACK Win32ListBox::KeyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR /*id*/, DWORD_PTR self) {
    if (message == WM_KEYDOWN) {
        auto* list = reinterpret_cast<Win32ListBox*>(self);
        bool taken = false;
        if (list->OnKeyDown) {
            RunEvent(
                [&] { taken = list->OnKeyDown(static_cast<TKey>(wParam), KeyboardShiftState()); });
        }
        // A taken key does not reach the list box. With no handler, or one that throws inside
        // RunEvent, taken is still false and the list acts on the key as usual.
        if (taken) return 0;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace tarvelin

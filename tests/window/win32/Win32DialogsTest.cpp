// The open dialog and the message boxes: what the program hands the system, what it makes of the
// answers, and the real dialogs answered by another thread as a user would answer them.
#include <windows.h>
// <commdlg.h> needs <windows.h> before it.
#include <commdlg.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "WinTestFolder.h"
#include "WindowTest.h"
#include "engine/io/WinStrings.h"
#include "window/system/Paths.h"
#include "window/win32/Win32OpenDialog.h"
#include "worker/RunSummary.h"

namespace tarvelin::wintest {
namespace {

// A shown top-level window of this process with `title`; tests in other processes may show
// windows of the same title meanwhile.
struct Search {
    const std::wstring& title;
    HWND found = nullptr;
};

BOOL CALLBACK LookAt(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<Search*>(data);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    wchar_t text[128] = {};
    ::GetWindowTextW(window, text, 128);
    if (process != ::GetCurrentProcessId() || !::IsWindowVisible(window) || search.title != text)
        return TRUE;
    search.found = window;
    return FALSE;
}

HWND FindOwnWindow(const std::wstring& title) {
    Search search{title};
    ::EnumWindows(LookAt, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Answers a window of this process with `title` as a user would: from a timer on this thread,
// which the dialog's own loop serves, it does `answer` with it, again every little while for as
// long as it stays open (a dialog may not be ready for the first answer). One still open after a
// generous while is cancelled, so that a test fails rather than hangs.
class Answerer {
  public:
    Answerer(const std::string& title, std::function<void(HWND)> answer)
        : title_(Utf8ToWide(title)),
          answer_(std::move(answer)),
          deadline_(std::chrono::steady_clock::now() + std::chrono::seconds(20)) {
        current_ = this;
        timer_ = ::SetTimer(nullptr, 0, 100, Tick);
    }
    ~Answerer() {
        ::KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    bool Came() const { return came_; }

  private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        Answerer* self = current_;
        if (self == nullptr) return;
        const HWND found = FindOwnWindow(self->title_);
        if (found == nullptr) return;
        if (std::chrono::steady_clock::now() > self->deadline_) {
            ::PostMessageW(found, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return;
        }
        self->came_ = true;
        self->answer_(found);
    }

    static inline Answerer* current_ = nullptr;
    std::wstring title_;
    std::function<void(HWND)> answer_;
    std::chrono::steady_clock::time_point deadline_;
    UINT_PTR timer_ = 0;
    bool came_ = false;
};

TEST(OpenDialogRequest, FilterAndOptionsInTheSystemsTerms) {
    const std::wstring filter = SystemFilter("All files (*.*)|*.*|Text files (*.txt)|*.txt");
    EXPECT_EQ(filter, std::wstring(L"All files (*.*)\0*.*\0Text files (*.txt)\0*.txt\0\0", 46));
    EXPECT_EQ(SystemOptions(design::kOpenDialogOptions),
              DWORD{OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST |
                    OFN_FILEMUSTEXIST | OFN_NOREADONLYRETURN});
    EXPECT_EQ(SystemOptions(0), DWORD{OFN_EXPLORER});
}

TEST(OpenDialogAnswer, OneFullNameOrAFolderFollowedByNames) {
    const struct {
        const char* label;
        std::wstring answer;
        WORD offset;
        std::vector<std::string> files;
    } cases[] = {
        {"one name", std::wstring(L"C:\\docs\\a b.txt\0\0", 18), 8, {"C:\\docs\\a b.txt"}},
        {"several",
         std::wstring(L"C:\\docs\0a.txt\0b c.txt\0\0", 23),
         8,
         {"C:\\docs\\a.txt", "C:\\docs\\b c.txt"}},
        {"several at a drive's root",
         std::wstring(L"C:\\\0a.txt\0b.txt\0\0", 17),
         4,
         {"C:\\a.txt", "C:\\b.txt"}},
        {"nothing", std::wstring(L"\0\0", 2), 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ChosenFiles(c.answer.data(), c.answer.size(), c.offset), c.files);
    }
}

using Dialogs = WindowTest;

// Boxes shown for real for as long as it lives, answered at once again afterwards whatever the
// test's outcome.
class RealBoxes {
  public:
    RealBoxes() { Win32MessageBox::SetAnswerAll(false); }
    ~RealBoxes() { Win32MessageBox::SetAnswerAll(true); }
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;
};

TEST_F(Dialogs, OpenDialogGivesTheChosenFilesAndMovesTheCurrentFolder) {
    TestFolder folder;
    WriteBytes(folder.Path("a.txt"), "a");
    WriteBytes(folder.Path("b two.txt"), "b");
    const std::string saved = GetCurrentDir();
    TOpenDialog& dialog = *window.OpenDialog1;
    dialog.Title = design::kOpenDialogTitle;
    dialog.Filter = design::kOpenDialogFilter;
    dialog.Options = design::kOpenDialogOptions;
    // Types both names, quoted, into the dialog's name field and presses Open. The name field
    // is a combo box (cmb13) or a plain edit (edt1), as the system has it.
    const std::wstring typed = L"\"a.txt\" \"b two.txt\"";
    Answerer user(dialog.Title, [&](HWND found) {
        if (!::IsWindowEnabled(found)) return;  // a box of the dialog's own is up
        for (const int field : {0x47C, 0x480})
            if (const HWND control = ::GetDlgItem(found, field))
                ::SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
        ::PostMessageW(found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    // It opens on the current folder, where the second name is looked for.
    SetCurrentDir(folder.Path());
    const bool chosen = dialog.Execute();
    EXPECT_TRUE(user.Came());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(dialog.Files,
              (std::vector<std::string>{folder.Path("a.txt"), folder.Path("b two.txt")}));
    EXPECT_EQ(EnsureTrailingBackslash(GetCurrentDir()), EnsureTrailingBackslash(folder.Path()));
    SetCurrentDir(saved);
}

TEST_F(Dialogs, BoxWithDetailsShowsThemInAScrollingFieldAndClosesOnOk) {
    const RealBoxes real;
    std::string seenText;
    std::string seenDetails;
    LONG_PTR detailsStyle = 0;
    Answerer user("Information", [&](HWND found) {
        // The box's text, then its details, in the order the template made them.
        HWND child = ::GetWindow(found, GW_CHILD);
        for (; child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
            wchar_t name[32] = {};
            ::GetClassNameW(child, name, 32);
            if (std::wstring(name) == L"Edit") {
                seenDetails = Text(child);
                detailsStyle = ::GetWindowLongPtrW(child, GWL_STYLE);
            } else if (std::wstring(name) == L"Static" && !Text(child).empty()) {
                seenText = Text(child);
            }
        }
        ::PostMessageW(found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    window.ShowInformation("Information", "Complete - 2 of 3 files failed",
                           "C:\\a.txt: Cannot open file C:\\a.txt\nC:\\b.txt: Cannot open file");
    EXPECT_TRUE(user.Came());
    EXPECT_EQ(seenText, "Complete - 2 of 3 files failed");
    EXPECT_EQ(seenDetails, "C:\\a.txt: Cannot open file C:\\a.txt\r\nC:\\b.txt: Cannot open file");
    EXPECT_TRUE(detailsStyle & ES_READONLY);
    EXPECT_TRUE(detailsStyle & WS_VSCROLL);
}

// A report of many failures: its head (eight files and a count) is seen whole, above the details,
// and the box stays on the screen.
TEST_F(Dialogs, BoxWithDetailsSizesItsTextToItsLinesWithinTheScreen) {
    const RealBoxes real;
    RunSummary summary;
    for (int i = 0; i < 30; ++i)
        summary.failures.push_back({"C:\\Users\\someone\\Documents\\notes\\" +
                                        std::string(40, 'n') + std::to_string(i) + ".txt",
                                    "Cannot open file (Access denied)"});
    const std::string head = summary.ReportHead(8, 100);
    RECT text{};
    RECT needed{};
    RECT details{};
    RECT box{};
    RECT screen{};
    Answerer user("Information", [&](HWND found) {
        for (HWND child = ::GetWindow(found, GW_CHILD); child != nullptr;
             child = ::GetWindow(child, GW_HWNDNEXT)) {
            wchar_t name[32] = {};
            ::GetClassNameW(child, name, 32);
            RECT place{};
            ::GetWindowRect(child, &place);
            if (std::wstring(name) == L"Edit") details = place;
            if (std::wstring(name) != L"Static" || Text(child).empty()) continue;
            text = place;
            // As the static control draws it, in its own font and at its width.
            const HDC dc = ::GetDC(child);
            const HGDIOBJ old = ::SelectObject(
                dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(child, WM_GETFONT, 0, 0)));
            ::GetClientRect(child, &needed);
            needed.bottom = 0;
            const std::wstring wide = Utf8ToWide(head);
            ::DrawTextW(dc, wide.c_str(), -1, &needed,
                        DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
            ::SelectObject(dc, old);
            ::ReleaseDC(child, dc);
        }
        ::GetWindowRect(found, &box);
        MONITORINFO monitor{sizeof monitor, {}, {}, 0};
        ::GetMonitorInfoW(::MonitorFromWindow(found, MONITOR_DEFAULTTONEAREST), &monitor);
        screen = monitor.rcWork;
        ::PostMessageW(found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    window.ShowInformation("Information", head, summary.Report());
    ASSERT_TRUE(user.Came());
    EXPECT_GE(text.bottom - text.top, needed.bottom) << "the text is cut";
    EXPECT_GE(details.top, text.bottom) << "the details hide the text";
    EXPECT_GE(box.top, screen.top);
    EXPECT_LE(box.bottom, screen.bottom);
}

// The form decides what a close asked for while a box is up does; the window must pass it on.
TEST_F(Dialogs, CloseRequestReachesTheFormWhileABoxIsUp) {
    const RealBoxes real;
    int asked = 0;
    window.OnCloseQuery = [&] {
        ++asked;
        return false;
    };
    Answerer user("Tarvelin test box", [&](HWND found) {
        if (asked == 0) {
            ::PostMessageW(window.Handle(), WM_CLOSE, 0, 0);
            return;
        }
        ::PostMessageW(found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    window.ShowInformation("Tarvelin test box", "a close comes meanwhile");
    EXPECT_TRUE(user.Came());
    EXPECT_EQ(asked, 1);
}

TEST_F(Dialogs, CloseBoxesAnswersTheBoxAndTheOpenDialog) {
    const RealBoxes real;
    Answerer box("Tarvelin test box", [&](HWND) { window.CloseBoxes(); });
    window.ShowInformation("Tarvelin test box", "answered by CloseBoxes", "with details");
    EXPECT_TRUE(box.Came());
    window.ShowError("Tarvelin test box", "answered by CloseBoxes");

    TOpenDialog& dialog = *window.OpenDialog1;
    dialog.Title = "Tarvelin test dialog";
    dialog.Options = design::kOpenDialogOptions;
    Answerer user(dialog.Title, [&](HWND) { window.CloseBoxes(); });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(user.Came());
}

// A worker that calls in while a box is up still gets its answer: the box's own loop carries it.
TEST_F(Dialogs, WorkerCallsAreServedWhileABoxIsOpen) {
    const RealBoxes real;
    std::atomic<bool> served{false};
    std::thread worker([&] { dispatcher.RunOnMainThread([&] { served = true; }); });
    Answerer user("Tarvelin test box", [&](HWND found) {
        if (served) ::PostMessageW(found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    window.ShowError("Tarvelin test box", "waits for the worker");
    worker.join();
    EXPECT_TRUE(user.Came());
    EXPECT_TRUE(served);
}

TEST_F(Dialogs, ErrorOfAWorkerCallIsRaisedInTheWorkerAndProcessUntilServesCalls) {
    std::atomic<bool> done{false};
    std::string error;
    int calls = 0;
    std::thread worker([&] {
        dispatcher.RunOnMainThread([&] { ++calls; });
        try {
            dispatcher.RunOnMainThread([] { throw std::runtime_error("from the main thread"); });
        } catch (const std::exception& e) {
            error = e.what();
        }
        done = true;
    });
    dispatcher.ProcessUntil([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(error, "from the main thread");
    // From the main thread itself a call simply runs.
    dispatcher.RunOnMainThread([&] { ++calls; });
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace tarvelin::wintest

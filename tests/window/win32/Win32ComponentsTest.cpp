// The components of the Win32 window, driven by the messages that input sends.
#include <windows.h>
// <commctrl.h> needs <windows.h> before it.
#include <commctrl.h>

#include <chrono>
#include <string>
#include <vector>

#include "WindowTest.h"
#include "engine/io/WinStrings.h"

namespace tarvelin::wintest {
namespace {

// Where the status bar test's hook counts the texts given to the bar.
int* drawCount = nullptr;

// A WH_CALLWNDPROC hook runs before the window procedure gets a sent message, so each text given
// to the bar is counted even if the bar then handles it without painting. A hook procedure takes
// no context pointer, which is why the count is reached through drawCount; that must point at a
// live int before the hook is set.
LRESULT CALLBACK CountDrawings(int code, WPARAM sent, LPARAM lParam) {
    // lParam is a CWPSTRUCT when code is HC_ACTION, so the code is tested before the pointer is
    // read.
    if (code == HC_ACTION && reinterpret_cast<const CWPSTRUCT*>(lParam)->message == SB_SETTEXTW)
        ++*drawCount;
    return ::CallNextHookEx(nullptr, code, sent, lParam);
}

// Counts each button's presses.
class Components : public WindowTest {
  protected:
    // Each handler copies its name into a std::string of its own and captures the fixture, so the
    // presses of all six buttons end up in one list.
    Components() {
        const std::pair<TButton*, const char*> buttons[] = {
            {window.addButton.get(), "add"},        {window.browseButton.get(), "browse"},
            {window.deleteButton.get(), "delete"},  {window.viewButton.get(), "view"},
            {window.clearAllButton.get(), "clear"}, {window.beginButton.get(), "begin"}};
        for (const auto& [button, name] : buttons)
            button->OnClick = [this, name = std::string(name)] { pressed.push_back(name); };
    }
    // Names in the order of the presses, so that a test checks which button was pressed, how often
    // and in what order with one comparison.
    std::vector<std::string> pressed;
};

TEST_F(Components, ButtonsClickOnlyWhileEnabled) {
    ::SendMessageW(window.viewButton->Handle(), BM_CLICK, 0, 0);
    window.viewButton->SetEnabled(false);
    ::SendMessageW(window.viewButton->Handle(), BM_CLICK, 0, 0);
    window.viewButton->Press();
    // The one entry is the click made while the button was enabled; neither BM_CLICK nor Press()
    // added another after SetEnabled(false).
    EXPECT_EQ(pressed, std::vector<std::string>{"view"});
    window.beginButton->SetCaption("&Stop Conversion");
    EXPECT_EQ(Text(window.beginButton->Handle()), "&Stop Conversion");
}

TEST_F(Components, EnterPressesTheFocusedButtonOrElseAdd) {
    ::SetFocus(window.newFile->Handle());
    PressKey(window.newFile->Handle(), VK_RETURN);
    ::SetFocus(window.deleteButton->Handle());
    PressKey(window.deleteButton->Handle(), VK_RETURN);
    // The radio buttons and the check box are buttons too, but Enter there is Add's.
    ::SetFocus(window.testMode->Handle());
    PressKey(window.testMode->Handle(), VK_RETURN);
    ::SetFocus(window.beginButton->Handle());
    PressKey(window.beginButton->Handle(), VK_RETURN);
    // One entry for each Enter above: the edit gives "add", Delete presses itself, the check box
    // gives "add" again, and the begin button presses itself.
    EXPECT_EQ(pressed, (std::vector<std::string>{"add", "delete", "add", "begin"}));
    // A disabled Add is not pressed: Enter then does nothing.
    window.addButton->SetEnabled(false);
    ::SetFocus(window.newFile->Handle());
    PressKey(window.newFile->Handle(), VK_RETURN);
    EXPECT_EQ(pressed.size(), 4u);
}

TEST_F(Components, FocusedButtonLooksLikeTheDefaultOne) {
    // The button type is a number in the low bits, not a set of flags, so it is masked out and
    // compared whole. BS_AUTOCHECKBOX (3), for example, shares a bit with BS_DEFPUSHBUTTON (1) and
    // would pass a plain bit test.
    const auto isDefault = [](HWND button) {
        return (::GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    };
    EXPECT_TRUE(isDefault(window.addButton->Handle()));
    ::SetFocus(window.clearAllButton->Handle());
    Pump();
    EXPECT_TRUE(isDefault(window.clearAllButton->Handle()));
    EXPECT_FALSE(isDefault(window.addButton->Handle()));
    ::SetFocus(window.fileList->Handle());
    Pump();
    // The list is no button, so with the focus there the default look goes back to Add, the button
    // that Enter would press.
    EXPECT_TRUE(isDefault(window.addButton->Handle()));
    EXPECT_FALSE(isDefault(window.clearAllButton->Handle()));
}

TEST_F(Components, PlainEscPressesBeginOnlyWhenItIsTheCancelKind) {
    const HWND list = window.fileList->Handle();
    ::SetFocus(list);
    PressKey(list, VK_ESCAPE);
    EXPECT_TRUE(pressed.empty());
    // The same key on the same control did nothing a moment ago; the kind is all that changes
    // here.
    window.beginButton->SetKind(TBitBtn::bkCancel);
    // Esc together with Shift, Ctrl or Alt is a different key press and must leave the button
    // alone even while it is the cancel kind.
    for (const TShiftState held : {TShiftState{ssShift}, TShiftState{ssCtrl}, TShiftState{ssAlt}})
        PressKey(list, VK_ESCAPE, held);
    EXPECT_TRUE(pressed.empty());
    PressKey(list, VK_ESCAPE);
    EXPECT_EQ(pressed, std::vector<std::string>{"begin"});
}

// A press that arrived before the glyph button changed its kind was aimed at the other kind: Stop
// clicked just before a run ends must not start the next run when the loop gets to it.
class LatePresses;
struct LatePress {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing; they get the
    // running test as their argument.
    void (*post)(LatePresses& test);  // queues the press for the loop
};
// GoogleTest finds this by argument-dependent lookup and shows the name in its messages instead of
// the bytes of the struct.
void PrintTo(const LatePress& press, std::ostream* os) { *os << press.name; }

// The lambdas in the parameter list stand outside the class, so what they call has to be public
// here, including the helpers taken over from WindowTest.
class LatePresses : public Components, public testing::WithParamInterface<LatePress> {
  public:
    HWND Begin() const { return window.beginButton->Handle(); }
    void OnBegin() const { ::SetFocus(Begin()); }
    void OnList() const { ::SetFocus(window.fileList->Handle()); }
    using WindowTest::PostAlt;
    using WindowTest::PostKey;
    using WindowTest::PostMouseClick;
};

TEST_P(LatePresses, PressNothingOnceTheKindHasChangedButPressesMadeAfterDo) {
    GetParam().post(*this);
    // The press has to be older than the change of kind, so a tick is put between the two while
    // the message is still in the queue.
    NextTick();
    window.beginButton->SetKind(TBitBtn::bkCancel);
    PumpWithAltHeld();
    EXPECT_TRUE(pressed.empty());
    // The same press once more, now made after the change. It shows that the change drops what was
    // queued before it and does not leave the button dead.
    GetParam().post(*this);
    PumpWithAltHeld();
    // Exactly one entry: the earlier press was dropped, not merely held back until now.
    EXPECT_EQ(pressed, std::vector<std::string>{"begin"});
}

// One test per way of pressing the button. The last argument makes the name the end of the test's
// name, so names must differ and consist of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Presses, LatePresses,
                         testing::Values(LatePress{"MouseClick",
                                                   [](LatePresses& test) {
                                                       test.PostMouseClick(test.Begin());
                                                   }},
                                         LatePress{"SpaceOnTheButton",
                                                   [](LatePresses& test) {
                                                       // A key goes to a button through the focus, so the
                                                       // focus is set before the key is queued.
                                                       test.OnBegin();
                                                       test.PostKey(test.Begin(), VK_SPACE);
                                                   }},
                                         LatePress{"EnterOnTheButton",
                                                   [](LatePresses& test) {
                                                       test.OnBegin();
                                                       test.PostKey(test.Begin(), VK_RETURN);
                                                   }},
                                         LatePress{"Mnemonic",
                                                   [](LatePresses& test) {
                                                       // With the focus on the list, the button can be
                                                       // reached by its mnemonic alone.
                                                       test.OnList();
                                                       test.PostAlt(L's');
                                                   }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Components, GlyphButtonShowsAPictureOfItsKind) {
    const auto image = [this] {
        return ::SendMessageW(window.beginButton->Handle(), BM_GETIMAGE, IMAGE_ICON, 0);
    };
    const LRESULT ok = image();
    EXPECT_NE(ok, 0);
    window.beginButton->SetKind(TBitBtn::bkCancel);
    EXPECT_EQ(window.beginButton->Kind(), TBitBtn::bkCancel);
    EXPECT_NE(image(), 0);
    EXPECT_NE(image(), ok);
    window.beginButton->SetKind(TBitBtn::bkOK);
    // Handles are compared, not pixels: going back to the first kind must bring back the very same
    // icon.
    EXPECT_EQ(image(), ok);
}

TEST_F(Components, MnemonicsPressTheirButtonsAndToggleTheCheckBox) {
    int toggled = 0;
    window.testMode->OnClick = [&] { ++toggled; };
    window.testMode->SetChecked(true);
    ::SetFocus(window.fileList->Handle());
    PressAlt(L's');
    PressAlt(L'c');
    PressAlt(L't');
    // Alt+T leaves no entry, since the check box is not among the recorded buttons; it shows in
    // the two checks below.
    EXPECT_EQ(pressed, (std::vector<std::string>{"begin", "clear"}));
    EXPECT_FALSE(window.testMode->Checked());
    // The handler was set before SetChecked(true), so that change counts as the first and Alt+T,
    // which clears the box again, as the second.
    EXPECT_EQ(toggled, 2);
}

TEST_F(Components, ListKeepsNamesWholeInOrderAndDeleteKeyReachesTheHandler) {
    // Neither sorted nor unique, and partly outside ASCII: a list that sorted, merged equal names
    // or lost characters would fail the comparison below.
    const std::vector<std::string> names{"C:\\b\\second.txt", "C:\\a\\first.txt",
                                         "C:\\\xE6\x97\xA5\\\xF0\x9F\x98\x80.txt",
                                         "C:\\a\\first.txt"};
    for (const std::string& name : names) window.fileList->Add(name);
    ASSERT_EQ(window.fileList->Count(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(window.fileList->Item(i), names[i]);
    // With four names the valid indices are 0 to 3; index 4 has to raise an error rather than
    // return some text.
    EXPECT_THROW(window.fileList->Item(names.size()), std::exception);

    // Extended selection: any set of entries, as Shift and Ctrl clicks make it.
    ::SendMessageW(window.fileList->Handle(), LB_SETSEL, TRUE, 0);
    ::SendMessageW(window.fileList->Handle(), LB_SETSEL, TRUE, 2);
    EXPECT_TRUE(window.fileList->Selected(0));
    EXPECT_FALSE(window.fileList->Selected(1));
    EXPECT_TRUE(window.fileList->Selected(2));

    std::vector<std::pair<TKey, TShiftState>> keys;
    window.fileList->OnKeyDown = [&](TKey key, TShiftState shift) {
        keys.push_back({key, shift});
        return key == kKeyDelete;
    };
    ::SetFocus(window.fileList->Handle());
    PressKey(window.fileList->Handle(), VK_DELETE, ssShift);
    PressKey(window.fileList->Handle(), VK_DOWN);
    // The handler sees both keys, whatever it returns for them. 40 is the value of VK_DOWN, and
    // the 0 beside it means that no shift key was held.
    EXPECT_EQ(keys, (std::vector<std::pair<TKey, TShiftState>>{{kKeyDelete, ssShift}, {40, 0}}));

    window.fileList->Delete(1);
    // Entries after the deleted one move up by one, so index 1 now holds what was at index 2.
    EXPECT_EQ(window.fileList->Item(1), names[2]);
    window.fileList->Clear();
    EXPECT_EQ(window.fileList->Count(), 0u);
}

TEST_F(Components, RadioGroupSelectsClampedIndicesAndTabEntersAtTheSelection) {
    TRadioGroup& group = *window.convertFrom;
    const auto& buttons = window.convertFrom->Buttons();
    ASSERT_EQ(group.ItemCount(), 4);
    const auto tabStop = [&](std::size_t i) {
        return (::GetWindowLongPtrW(buttons[i], GWL_STYLE) & WS_TABSTOP) != 0;
    };
    // With four items, 7 is cut to the last index, 3, and -5 is raised to -1, which selects
    // nothing. The tab stop is then on button 0, as max(-1, 0) gives, so that Tab can still enter
    // the group.
    const struct {
        int assigned;
        int selected;
    } cases[] = {{1, 1}, {7, 3}, {-5, -1}, {-1, -1}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assigned);
        group.SetItemIndex(c.assigned);
        EXPECT_EQ(group.ItemIndex(), c.selected);
        for (std::size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(tabStop(i), static_cast<int>(i) == std::max(c.selected, 0));
    }
    // A click selects its button alone and moves the tab stop with it.
    ::SendMessageW(buttons[2], BM_CLICK, 0, 0);
    EXPECT_EQ(group.ItemIndex(), 2);
    EXPECT_TRUE(tabStop(2));
    EXPECT_FALSE(tabStop(0));
    group.SetEnabled(false);
    // The buttons are windows of their own, so disabling the group has to reach each of them.
    for (const HWND button : buttons) EXPECT_FALSE(::IsWindowEnabled(button));
}

TEST_F(Components, ArrowKeysMoveTheSelectionWithinItsGroupOnly) {
    window.convertFrom->SetItemIndex(3);
    // A selection in the neighbouring group, there to show if Down on the last item of the first
    // group ran on into it.
    window.convertTo->SetItemIndex(2);
    const HWND autoDetect = window.convertFrom->Buttons()[3];
    ::SetFocus(autoDetect);
    PressKey(autoDetect, VK_DOWN);
    // From the last item back to the first of the same group, never into the next group.
    EXPECT_EQ(window.convertFrom->ItemIndex(), 0);
    EXPECT_EQ(::GetFocus(), window.convertFrom->Buttons()[0]);
    EXPECT_EQ(window.convertTo->ItemIndex(), 2);
    // The key goes to button 0 because the focus moved there with the selection; Up from the first
    // item wraps to index 3.
    PressKey(window.convertFrom->Buttons()[0], VK_UP);
    EXPECT_EQ(window.convertFrom->ItemIndex(), 3);
    EXPECT_TRUE(::GetWindowLongPtrW(autoDetect, GWL_STYLE) & WS_TABSTOP);
}

TEST_F(Components, CheckBoxReportsEveryChangeAndOnlyChanges) {
    int reported = 0;
    window.testMode->OnClick = [&] { ++reported; };
    window.testMode->SetChecked(true);
    window.testMode->SetChecked(true);
    // Two calls but one report: the second assigned the value the box already had.
    EXPECT_EQ(reported, 1);
    ::SendMessageW(window.testMode->Handle(), BM_CLICK, 0, 0);
    EXPECT_FALSE(window.testMode->Checked());
    EXPECT_EQ(reported, 2);
}

TEST_F(Components, EditAndStatusBarTakeAnyTextAndGiveItBack) {
    // Letters outside ASCII and a length far beyond MAX_PATH, so that a fixed path buffer or a
    // narrow conversion would show.
    const std::string text = "C:\\\xE6\x97\xA5\xE6\x9C\xAC\\" + std::string(40000, 'x') + "\\*.txt";
    window.newFile->SetText(text);
    EXPECT_EQ(window.newFile->Text(), text);
    window.statusBar->SetSimpleText("Processing C:\\\xE6\x97\xA5.txt");
    // ShownText is compared without running the message loop first: a single text reaches the bar
    // at once.
    EXPECT_EQ(window.statusBar->ShownText(), "Processing C:\\\xE6\x97\xA5.txt");
}

// Many texts in a row, as a batch of small files sets them: drawn at most once per display
// frame, the latest last.
TEST_F(Components, StatusBarDrawsAtMostOncePerFrameAndTheLatestTextLast) {
    int drawn = 0;
    // Set before the hook is installed, since the hook writes through this pointer at the first
    // text.
    drawCount = &drawn;
    const HHOOK counter =
        ::SetWindowsHookExW(WH_CALLWNDPROC, CountDrawings, nullptr, ::GetCurrentThreadId());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i)
        window.statusBar->SetSimpleText("Processing " + std::to_string(i));
    const auto frames = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start) /
                        std::chrono::milliseconds(16);
    // The division drops the part of a frame that is left over, and the first text may be drawn at
    // once, hence the 2. If the loop takes 40 ms, 40 / 16 gives 2 and up to 4 drawings are
    // allowed.
    EXPECT_LE(drawn, frames + 2);
    // SimpleText gives the latest text set, whether or not it has been drawn yet; ShownText, used
    // below, gives what the bar holds.
    EXPECT_EQ(window.statusBar->SimpleText(), "Processing 999");
    // The last text may still be waiting for its frame, so messages are handled until it shows.
    // The minute only keeps a failing test from hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (window.statusBar->ShownText() != "Processing 999" &&
           std::chrono::steady_clock::now() < deadline) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        Pump();
    }
    ::UnhookWindowsHookEx(counter);
    EXPECT_EQ(window.statusBar->ShownText(), "Processing 999");
}

TEST_F(Components, DisablingTheFocusedControlPassesTheFocusOn) {
    ::SetFocus(window.fileList->Handle());
    window.fileList->SetEnabled(false);
    const HWND focus = ::GetFocus();
    // Windows does not move the focus by itself when a focused window is disabled, and keys would
    // then go nowhere useful; SetEnabled(false) has to hand it to another, enabled control.
    EXPECT_NE(focus, nullptr);
    EXPECT_NE(focus, window.fileList->Handle());
    EXPECT_TRUE(::IsWindowEnabled(focus));
}

}  // namespace
}  // namespace tarvelin::wintest

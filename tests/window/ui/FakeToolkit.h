#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "window/components/Application.h"
#include "window/components/BitBtn.h"
#include "window/components/CheckBox.h"
#include "window/components/Edit.h"
#include "window/components/Form.h"
#include "window/components/JustOne32.h"
#include "window/components/ListBox.h"
#include "window/components/MenuItem.h"
#include "window/components/OpenDialog.h"
#include "window/components/RadioGroup.h"
#include "window/components/StatusBar.h"
#include "window/ui/MainForm.h"
#include "worker/QueueDispatcher.h"

// A toolkit without a display: each component keeps its state in plain members that a test reads
// and drives, and the application's message loop runs posted tasks and the worker's calls on the
// thread that made it.
namespace tarvelin::fake {

// What the components did, in order ("newFile.SetText *.*"), for tests of the order of steps.
using CallLog = std::vector<std::string>;

class Component {
  public:
    Component(std::string name, CallLog& log) : name(std::move(name)), log_(log) {}
    const std::string name;

  protected:
    void Log(const std::string& call) const { log_.push_back(name + "." + call); }

  private:
    CallLog& log_;
};

class Focusable;

// The window's keyboard focus, over its controls in the tab order. As a toolkit does, it passes
// from a control that is disabled while it has it to the next enabled one, round the end.
struct FocusChain {
    void Disabled(const Focusable* control);
    std::vector<Focusable*> order;
    const Focusable* focused = nullptr;
};

// A control that can be disabled and hold the focus; it has the focus only in a window that
// gives it a chain.
class Focusable {
  public:
    virtual ~Focusable() = default;
    bool HasFocus() const { return chain != nullptr && chain->focused == this; }
    // The user clicks into the control or tabs to it.
    void TakeFocus() {
        if (chain != nullptr && enabled) chain->focused = this;
    }
    bool enabled = true;
    FocusChain* chain = nullptr;

  protected:
    void Enable(bool value) {
        enabled = value;
        if (!value && chain != nullptr) chain->Disabled(this);
    }
};

// What every control of the run states has.
template <class Interface>
class FakeControl : public Interface, public Component, public Focusable {
  public:
    using Component::Component;
    void SetEnabled(bool value) override { Enable(value); }
    bool Focused() const override { return HasFocus(); }
    void SetFocus() override { TakeFocus(); }
};

class Edit final : public FakeControl<TEdit> {
  public:
    using FakeControl::FakeControl;
    std::string Text() const override { return text; }
    void SetText(const std::string& value) override;
    std::string text;
};

class ListBox final : public FakeControl<TListBox> {
  public:
    struct Entry {
        std::string text;
        bool selected = false;
    };
    using FakeControl::FakeControl;
    std::size_t Count() const override { return entries.size(); }
    std::string Item(std::size_t index) const override { return entries.at(index).text; }
    bool Selected(std::size_t index) const override { return entries.at(index).selected; }
    void Add(const std::string& item) override;
    void Delete(std::size_t index) override;
    void Clear() override { entries.clear(); }

    void Select(std::initializer_list<std::size_t> indices);
    std::vector<std::string> Texts() const;
    // A key pressed while the list has the focus; true when the form took it.
    bool PressKey(TKey key, TShiftState shift = 0);

    std::vector<Entry> entries;
};

// What every button has; a disabled button cannot be pressed.
template <class Interface>
class FakeButton : public FakeControl<Interface> {
  public:
    using FakeControl<Interface>::FakeControl;
    void SetCaption(const std::string& value) override { caption = value; }
    // The user presses the button.
    void Click() {
        if (this->enabled && this->OnClick) this->OnClick();
    }
    std::string caption;
};

using Button = FakeButton<TButton>;

class BitBtn final : public FakeButton<TBitBtn> {
  public:
    using FakeButton<TBitBtn>::FakeButton;
    TBitBtnKind Kind() const override { return kind; }
    void SetKind(TBitBtnKind value) override;
    TButtonPress CurrentPress() const override { return press_; }
    // The user clicks the button with the mouse, whose button went down at `time`.
    void ClickAt(std::uint32_t time);
    TBitBtnKind kind = bkOK;

  private:
    TButtonPress press_;
};

class CheckBox final : public TCheckBox, public Component, public Focusable {
  public:
    using Component::Component;
    bool Checked() const override { return checked; }
    void SetChecked(bool value) override;
    bool checked = false;
};

class RadioGroup final : public FakeControl<TRadioGroup> {
  public:
    RadioGroup(std::string name, CallLog& log, int items)
        : FakeControl(std::move(name), log), items(items) {}
    int ItemIndex() const override { return index; }
    int ItemCount() const override { return items; }
    const int items;
    int index = -1;

  protected:
    void SelectItem(int value) override;
};

class StatusBar final : public TStatusBar, public Component {
  public:
    using Component::Component;
    void SetSimpleText(const std::string& value) override;
    std::string text;
    // Runs on the main thread each time a text is shown, for a test to act at that moment.
    std::function<void(const std::string&)> onShow;
};

class MenuItem final : public TMenuItem {
  public:
    void Click() {
        if (OnClick) OnClick();
    }
};

// Answers from a list that the test gives beforehand, as a user would choose.
class OpenDialog final : public TOpenDialog, public Component {
  public:
    struct Answer {
        bool chosen;
        std::vector<std::string> files;
        // Where the dialog is closed; the system's dialog moves the current directory there.
        std::string folder;
    };
    using Component::Component;
    bool Execute() override;
    std::deque<Answer> answers;
    int executed = 0;
    // Runs while the dialog is up, before it answers.
    std::function<void()> whileOpen;
};

class JustOne32 final : public TJustOne32, public Component {
  public:
    using Component::Component;
    void Start() override;
    bool PreviousInstance() const override { return started && anotherCopyRuns; }
    void ReleasePlace() override;
    bool anotherCopyRuns = false;
    bool started = false;
};

class Application;

// The window: its message boxes are answered at once and kept for the test to read.
class Window final : public TForm, public Component {
  public:
    struct Box {
        enum Kind { Information, Warning, Error } kind;
        std::string title;
        std::string text;
        std::string details;
    };
    Window(CallLog& log, Application& application)
        : Component("Window", log), application_(application) {}
    void Show() override;
    void Close() override;
    void DragAcceptFiles(bool accept) override;
    using TForm::ShowInformation;
    void ShowInformation(const std::string& title, const std::string& text,
                         const std::string& details) override;
    void ShowWarning(const std::string& title, const std::string& text,
                     const std::string& details) override;
    void ShowError(const std::string& title, const std::string& text) override;
    void CloseBoxes() override;

    bool visible = false;
    bool acceptsFiles = false;
    std::vector<Box> boxes;
    // Runs while a box is up, for a test to act then (close the window, end the session); the
    // box is answered when it returns, unless the test keeps it up (`boxHeld`) until CloseBoxes.
    std::function<void(const Box&)> whileBoxUp;
    bool boxHeld = false;
    int boxesClosed = 0;

  private:
    void ShowBox(Box box);

    Application& application_;
};

// The message loop on the test's thread, which is the main thread: it runs posted tasks and the
// worker's synchronised calls. Installs its dispatcher for as long as it lives.
class Application final : public TApplication {
  public:
    Application();
    ~Application() override;
    std::string Title() const override { return "Tarvelin"; }
    int DoubleClickTime() const override { return doubleClickTime; }
    int Run() override;
    void Terminate() override { terminated = true; }
    // Queues a task for the loop, as the toolkit queues an event.
    void Post(std::function<void()> task) override { tasks_.push_back(std::move(task)); }
    // Runs the loop until `done` holds; throws when it does not within a generous time.
    void ProcessUntil(const std::function<bool()>& done);
    // Files dropped on the window, offered to the hook as a drop message; true when handled.
    bool Drop(const std::vector<std::string>& files);

    // Runs every task queued so far, and those they queue.
    void RunPosted();

    bool terminated = false;
    int doubleClickTime = 500;

  private:
    QueueDispatcher dispatcher_;
    std::deque<std::function<void()>> tasks_;
};

// The main window's components, as a toolkit makes them from the design.
class MainWindow {
  public:
    MainWindow();
    TmainFormComponents Components();

    CallLog log;
    Application application;
    Window window{log, application};
    ListBox fileList{"fileList", log};
    MenuItem Exit1, About1, BrantwickontheWeb1, TarvelinHomePage1, Usermanual1, SendemailtoCorvane1;
    StatusBar statusBar{"statusBar", log};
    RadioGroup convertFrom;
    RadioGroup convertTo;
    Edit newFile{"newFile", log};
    Button browseButton{"browseButton", log};
    Button deleteButton{"deleteButton", log};
    Button clearAllButton{"clearAllButton", log};
    Button addButton{"addButton", log};
    Button viewButton{"viewButton", log};
    BitBtn beginButton{"beginButton", log};
    OpenDialog OpenDialog1{"OpenDialog1", log};
    JustOne32 JustOne321{"JustOne321", log};
    CheckBox testMode{"testMode", log};
    // The design's tab order; the pattern field has the focus at the start.
    FocusChain focus;
};

// A registry kept in memory: keys by path, values by name, each a string or a 32-bit integer.
// Shared by every registry object made from it, as the system's registry is.
class MemoryRegistry {
  public:
    using Value = std::variant<std::string, std::int32_t>;
    using Key = std::map<std::string, Value>;

    // A factory for TmainForm::CreateRegistry; every object it makes logs to `log`.
    SettingsRegistryFactory Factory(CallLog& log);
    static std::string Path(TRootKey root, const std::string& key);
    // The values under `key`; nullptr when the key does not exist.
    const Key* Find(TRootKey root, const std::string& key) const;

    std::map<std::string, Key> keys;
    // Keys that cannot be opened, as one without full access.
    bool openable = true;
    // Roots under which no key can be opened or made, as HKEY_LOCAL_MACHINE for a standard user.
    std::set<TRootKey> closedRoots;
    // A value whose write fails, as a full or read-only store makes it fail.
    std::string failingWrite;
    // The values in the order they were written.
    std::vector<std::string> writes;
};

}  // namespace tarvelin::fake

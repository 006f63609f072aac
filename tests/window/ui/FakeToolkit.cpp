/*
 * Gives a form its controls, boxes, message loop, focus and registry with nothing on screen.
 * Setters store plain state and many also add a line to a shared call log, while user actions such
 * as a click run the handler that the form installed. Posted tasks wait in the loop's own queue; a
 * worker's calls reach the same loop through its dispatcher. A held box runs that loop from inside
 * the call that showed it, so further tasks run before the caller returns. Registry objects are
 * views of one store, which keeps the values after a key is closed.
 */
#include "FakeToolkit.h"

#include <algorithm>
#include <stdexcept>

#include "window/system/Paths.h"
#include "window/ui/MainFormDesign.h"
#include "worker/MainThread.h"

namespace tarvelin::fake {

void Edit::SetText(const std::string& value) {
    Log("SetText " + value);
    text = value;
}

void ListBox::Add(const std::string& item) {
    Log("Add " + item);
    entries.push_back({item, false});
}

// Entries behind the deleted one move down by one, so several deletions by index must go from the
// highest to the lowest. The index must be below Count().
void ListBox::Delete(std::size_t index) {
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
}

// Adds to the selection without clearing what was selected before; an index past the end throws
// std::out_of_range.
void ListBox::Select(std::initializer_list<std::size_t> indices) {
    for (std::size_t index : indices) entries.at(index).selected = true;
}

std::vector<std::string> ListBox::Texts() const {
    std::vector<std::string> texts;
    for (const Entry& entry : entries) texts.push_back(entry.text);
    return texts;
}

bool ListBox::PressKey(TKey key, TShiftState shift) {
    return enabled && OnKeyDown && OnKeyDown(key, shift);
}

void BitBtn::SetKind(TBitBtnKind value) {
    Log(value == bkOK ? "SetKind OK" : "SetKind Cancel");
    kind = value;
}

void BitBtn::ClickAt(std::uint32_t time) {
    // The press is readable only while the click handler runs; afterwards CurrentPress gives the
    // default again.
    press_ = {true, time};
    Click();
    press_ = {};
}

void CheckBox::SetChecked(bool value) {
    Log(value ? "SetChecked 1" : "SetChecked 0");
    // An unchanged value is logged but does not run OnClick: setting true twice from false logs
    // two calls and runs the handler once.
    if (value == checked) return;
    checked = value;
    if (OnClick) OnClick();
}

void RadioGroup::SelectItem(int value) {
    Log("SelectItem " + std::to_string(value));
    index = value;
}

void StatusBar::SetSimpleText(const std::string& value) {
    text = value;
    if (onShow) onShow(value);
}

bool OpenDialog::Execute() {
    ++executed;
    Files.clear();
    // Runs before the check for answers, so the callback can still supply one. A cancelled dialog
    // leaves Files empty and the current directory as it was.
    if (whileOpen) whileOpen();
    if (answers.empty()) throw std::logic_error("the open dialog has no answer ready");
    const Answer answer = answers.front();
    answers.pop_front();
    if (!answer.chosen) return false;
    Files = answer.files;
    SetCurrentDir(answer.folder);
    return true;
}

void JustOne32::Start() {
    Log("Start");
    started = true;
}

void JustOne32::ReleasePlace() { Log("ReleasePlace"); }

void Window::Show() {
    Log("Show");
    visible = true;
}

void Window::Close() {
    Log("Close");
    // A refusal leaves the window visible and the loop running, though the call is already logged.
    // With no handler set, the close goes ahead.
    if (OnCloseQuery && !OnCloseQuery()) return;
    visible = false;
    // The main window's end is the loop's.
    application_.Terminate();
}

void Window::DragAcceptFiles(bool accept) {
    Log(accept ? "DragAcceptFiles 1" : "DragAcceptFiles 0");
    acceptsFiles = accept;
}

void Window::ShowInformation(const std::string& title, const std::string& text,
                             const std::string& details) {
    ShowBox({Box::Information, title, text, details});
}

void Window::ShowWarning(const std::string& title, const std::string& text,
                         const std::string& details) {
    ShowBox({Box::Warning, title, text, details});
}

void Window::ShowBox(Box box) {
    boxes.push_back(std::move(box));
    if (whileBoxUp) whileBoxUp(boxes.back());
    // A box held up waits for CloseBoxes, as a person would.
    if (boxHeld) application_.ProcessUntil([this] { return !boxHeld; });
}

void Window::ShowError(const std::string& title, const std::string& text) {
    // Errors are only recorded: they bypass ShowBox, so whileBoxUp does not run and boxHeld does
    // not hold them.
    boxes.push_back({Box::Error, title, text, {}});
}

void Window::CloseBoxes() {
    ++boxesClosed;
    boxHeld = false;
}

Application::Application() { SetMainThreadDispatcher(&dispatcher_); }

// Runs before dispatcher_ is destroyed, so the global pointer does not outlast it.
Application::~Application() { SetMainThreadDispatcher(nullptr); }

int Application::Run() {
    ProcessUntil([this] { return terminated; });
    return 0;
}

// Tests `done` before each task, so tasks left over when it holds stay queued. Posted tasks go
// before the dispatcher's calls; one that keeps reposting itself would hold those calls back until
// the deadline. The deadline is checked between steps and cannot interrupt a task that blocks.
// tasks_ has no lock, so a worker must go through the dispatcher to post.
void Application::ProcessUntil(const std::function<bool()>& done) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (Clock::now() > deadline) throw std::runtime_error("the loop waited in vain");
        if (!tasks_.empty()) {
            const std::function<void()> task = std::move(tasks_.front());
            // Removed before it runs, so a nested loop started by the task cannot run it again.
            tasks_.pop_front();
            task();
            continue;
        }
        dispatcher_.ProcessUntil(
            [&] { return done() || !tasks_.empty() || Clock::now() > deadline; });
    }
}

// Leaves the dispatcher's calls alone and has no deadline.
void Application::RunPosted() {
    while (!tasks_.empty()) {
        const std::function<void()> task = std::move(tasks_.front());
        tasks_.pop_front();
        task();
    }
}

bool Application::Drop(const std::vector<std::string>& files) {
    return OnMessage && OnMessage({TMessage::Kind::DropFiles, files});
}

// Expects `enabled` to be false already. The search starts after the control and wraps: with 11
// controls, disabling the one at index 10 tries (10 + 1) % 11 = 0 first. If no other control is
// enabled, nothing has the focus.
void FocusChain::Disabled(const Focusable* control) {
    if (focused != control) return;
    focused = nullptr;
    const auto at = std::find(order.begin(), order.end(), control);
    if (at == order.end()) return;
    const std::size_t first = static_cast<std::size_t>(at - order.begin());
    for (std::size_t step = 1; step < order.size(); ++step) {
        Focusable* next = order[(first + step) % order.size()];
        if (next->enabled) {
            focused = next;
            return;
        }
    }
}

MainWindow::MainWindow()
    : convertFrom("convertFrom", log, static_cast<int>(design::kConvertFromItems.size())),
      convertTo("convertTo", log, static_cast<int>(design::kConvertToItems.size())) {
    focus.order = {&newFile,      &fileList,   &addButton,      &browseButton,
                   &deleteButton, &viewButton, &clearAllButton, &convertFrom,
                   &convertTo,    &testMode,   &beginButton};
    // The chain must be set before TakeFocus, which does nothing without one. Controls and chain
    // point at each other inside this object, so it must stay where it was built.
    for (Focusable* control : focus.order) control->chain = &focus;
    newFile.TakeFocus();
}

TmainFormComponents MainWindow::Components() {
    return {.Window = window,
            .fileList = fileList,
            .Exit1 = Exit1,
            .About1 = About1,
            .BrantwickontheWeb1 = BrantwickontheWeb1,
            .TarvelinHomePage1 = TarvelinHomePage1,
            .Usermanual1 = Usermanual1,
            .statusBar = statusBar,
            .convertFrom = convertFrom,
            .convertTo = convertTo,
            .newFile = newFile,
            .browseButton = browseButton,
            .deleteButton = deleteButton,
            .clearAllButton = clearAllButton,
            .addButton = addButton,
            .viewButton = viewButton,
            .beginButton = beginButton,
            .SendemailtoCorvane1 = SendemailtoCorvane1,
            .OpenDialog1 = OpenDialog1,
            .JustOne321 = JustOne321,
            .testMode = testMode};
}

namespace {

class MemoryRegistryObject final : public SettingsRegistry {
  public:
    MemoryRegistryObject(MemoryRegistry& store, TRootKey root, CallLog& log)
        : store_(store), root_(root), log_(log) {}

    bool OpenKey(const std::string& key, bool canCreate) override {
        log_.push_back("registry.OpenKey " + key);
        const std::string path = MemoryRegistry::Path(root_, key);
        // Cleared first, so a failed open does not leave the previous key in use.
        open_ = nullptr;
        if (!store_.openable || store_.closedRoots.count(root_) != 0) return false;
        if (!canCreate && store_.keys.count(path) == 0) return false;
        // Creates the key if it is new. Map elements keep their address, so the pointer stays
        // valid while other keys are added.
        open_ = &store_.keys[path];
        return true;
    }
    void CloseKey() override {
        log_.push_back("registry.CloseKey");
        open_ = nullptr;
    }
    bool ValueExists(const std::string& name) const override { return Open().count(name) != 0; }
    std::string ReadString(const std::string& name) const override {
        const auto found = Open().find(name);
        // A missing string reads as empty, whereas a missing integer or bool throws; a value of
        // the wrong type throws in either case.
        if (found == Open().end()) return {};
        if (const auto* text = std::get_if<std::string>(&found->second)) return *text;
        throw ERegistryException("Invalid data type for '" + name + "'");
    }
    std::int32_t ReadInteger(const std::string& name) const override {
        const auto found = Open().find(name);
        if (found == Open().end())
            throw ERegistryException("Failed to get data for '" + name + "'");
        if (const auto* number = std::get_if<std::int32_t>(&found->second)) return *number;
        throw ERegistryException("Invalid data type for '" + name + "'");
    }
    bool ReadBool(const std::string& name) const override { return ReadInteger(name) != 0; }
    void WriteString(const std::string& name, const std::string& value) override {
        Write(name, value);
    }
    void WriteInteger(const std::string& name, std::int32_t value) override { Write(name, value); }
    void WriteBool(const std::string& name, bool value) override { Write(name, value ? 1 : 0); }

  private:
    MemoryRegistry::Key& Open() const {
        // Reached when a value is used before OpenKey, after a failed one or after CloseKey.
        if (open_ == nullptr) throw std::logic_error("no key is open");
        return *open_;
    }
    void Write(const std::string& name, const MemoryRegistry::Value& value) {
        // A failing write throws before anything changes: the old value stays and `writes` gets no
        // entry. A successful one is listed even if the name was written before, so saving four
        // values twice gives eight entries.
        if (name == store_.failingWrite)
            throw ERegistryException("Failed to set data for '" + name + "'");
        Open()[name] = value;
        store_.writes.push_back(name);
    }

    MemoryRegistry& store_;
    TRootKey root_;
    CallLog& log_;
    MemoryRegistry::Key* open_ = nullptr;
};

}  // namespace

// A root with value 7 and the key "A" give 7\A, so equal keys under different roots stay apart.
// Case matters in the comparison.
std::string MemoryRegistry::Path(TRootKey root, const std::string& key) {
    return std::to_string(static_cast<std::uint32_t>(root)) + "\\" + key;
}

// Looks without creating, and ignores `openable` and `closedRoots`, so a test can inspect keys
// that the form could not open.
const MemoryRegistry::Key* MemoryRegistry::Find(TRootKey root, const std::string& key) const {
    const auto found = keys.find(Path(root, key));
    return found == keys.end() ? nullptr : &found->second;
}

SettingsRegistryFactory MemoryRegistry::Factory(CallLog& log) {
    // Holds the store and the log by reference; both must outlive the factory and the objects it
    // makes.
    return [this, &log](TRootKey root) {
        return std::make_unique<MemoryRegistryObject>(*this, root, log);
    };
}

}  // namespace tarvelin::fake

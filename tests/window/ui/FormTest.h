#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FakeToolkit.h"
#include "engine/io/FileOps.h"
#include "support/TempFolder.h"
#include "window/system/Paths.h"
#include "window/ui/MainForm.h"

namespace tarvelin::fake {

// One shell request of the form: file, one parameter text per request, folder, show state.
struct ShellRequest {
    std::string file;
    std::vector<std::string> parameters;
    std::string folder;
    int show;
    bool operator==(const ShellRequest&) const = default;
};

// A form whose worker can be held when it opens a file (on whichever thread opens it), while
// the main thread does something meanwhile.
class ProbedForm final : public TmainForm {
  public:
    explicit ProbedForm(TApplication& application, const TmainFormComponents& components)
        : TmainForm(application, components), hooks_(Hooks()) {}
    std::function<void()> onFileOpened;

  private:
    FileOps Hooks() {
        FileOps ops = ActiveFileOps();
        ops.step = [this](FileStep step) {
            if (step == FileStep::SourceOpened && onFileOpened) onFileOpened();
        };
        return ops;
    }
    ScopedFileOps hooks_;
};

// The form on the fake toolkit, with its settings in memory, its shell requests recorded, and a
// temporary folder as the current directory.
class FormTest : public testing::Test {
  protected:
    FormTest() : saved_(GetCurrentDir()), form(ui.application, ui.Components()) {
        SetCurrentDir(folder.Path());
        form.CreateRegistry = registry.Factory(ui.log);
        form.ShellRequest = [this](const std::string& file,
                                   const std::vector<std::string>& parameters,
                                   const std::string& directory, int show) {
            shellRequests.push_back({file, parameters, directory, show});
            return shellServes;
        };
    }
    ~FormTest() override { SetCurrentDir(saved_); }

    // A name in the current directory as the form lists it: absolute, in the system's form.
    std::string Listed(const std::string& name) const {
        return EnsureTrailingBackslash(GetCurrentDir()) + name;
    }
    // Presses Start and runs the loop until the form is idle again and has shown what it had
    // to show.
    void RunToEnd() {
        ui.beginButton.Click();
        ASSERT_TRUE(form.Running());
        ui.application.ProcessUntil([this] { return !form.Running(); });
        ui.application.RunPosted();
    }

  private:
    const std::string saved_;

  protected:
    test::TempFolder folder;
    MainWindow ui;
    MemoryRegistry registry;
    std::vector<ShellRequest> shellRequests;
    // Whether a program takes the shell requests.
    bool shellServes = true;
    ProbedForm form;
};

}  // namespace tarvelin::fake

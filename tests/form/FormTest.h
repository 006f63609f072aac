#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FakeToolkit.h"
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

// A form whose test-mode query, made by the worker while it writes a file, can wait for
// something the main thread does meanwhile.
class ProbedForm final : public TmainForm {
  public:
    using TmainForm::TmainForm;
    std::function<void()> onTestModeQuery;
    bool TestMode() const override {
        if (onTestModeQuery) onTestModeQuery();
        return TmainForm::TestMode();
    }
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
    ProbedForm form;
};

}  // namespace tarvelin::fake

#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tarvelin {

class TmainForm;

// The window's creation handler: loads the settings, lists the command-line files (arguments[0]
// is the program itself) made absolute, takes dropped files from now on, and goes idle.
void FormCreate(TmainForm& form, const std::vector<std::string>& arguments);

// The window's destruction handler: refuses drops from now on and saves the settings.
void FormDestroy(TmainForm& form);

// Runs a handler as the platform runs the window's events: an error that leaves it is shown in
// the standard error box, and the caller goes on.
void CallHandler(TmainForm& form, const std::function<void()>& handler);

// The window's life from its creation to its end: the single-instance guard, FormCreate, the
// message loop (which a second copy of the program ends at once, unshown), FormDestroy. Returns
// the loop's result.
int RunMainForm(TmainForm& form, const std::vector<std::string>& arguments);

}  // namespace tarvelin

#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tarvelin {

class TmainForm;

// Runs one of the form's handlers as the window runs its events: an error that leaves it is
// shown in the standard error box (the application's title, the error's text; once the session
// ends, on the standard error stream), and the caller goes on.
void CallHandler(TmainForm& form, const std::function<void()>& handler);

// The window's life from its creation to its end: the single-instance guard, FormCreate, the
// message loop, FormDestroy. A second copy of the program completes its start-up, brings the
// first copy to the front and ends at once, never shown. Returns the loop's result.
int RunMainForm(TmainForm& form, const std::vector<std::string>& arguments);

}  // namespace tarvelin

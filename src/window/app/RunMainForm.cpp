#include "RunMainForm.h"

#include <exception>

#include "engine/io/Exceptions.h"
#include "window/ui/MainForm.h"

namespace tarvelin {

void CallHandler(TmainForm& form, const std::function<void()>& handler) {
    std::string error;
    try {
        handler();
        return;
    } catch (...) {
        error = ErrorText(std::current_exception());
    }
    form.ShowErrorBox(error);
}

int RunMainForm(TmainForm& form, const std::vector<std::string>& arguments) {
    // The guard is part of the window, so it is there before the window's creation handler runs.
    form.JustOne321.Start();
    CallHandler(form, [&] { form.FormCreate(arguments); });
    if (form.JustOne321.PreviousInstance()) {
        // The copy already running has been brought to the front: this one ends before it is
        // ever shown, but only after its settings were read, so that FormDestroy saves them.
        form.Application.Terminate();
    } else {
        form.Window.Show();
    }
    const int result = form.Application.Run();
    // An end of the session may have run it already, while the loop was still inside.
    if (!form.Destroyed()) CallHandler(form, [&] { form.FormDestroy(); });
    return result;
}

}  // namespace tarvelin

#include "MainFormLifecycle.h"

#include "window/settings/MainFormSettings.h"
#include "window/ui/MainForm.h"

namespace tarvelin {

// The settings come first: the command-line files and a drop must never meet a window that is
// still to be filled, and SetToBegin last puts every control into its idle state.
void FormCreate(TmainForm& form, const std::vector<std::string>& arguments) {
    getRegistry(form);
    form.AddCommandLineFiles(arguments);
    form.AcceptDroppedFiles(true);
    form.InstallAppMessage(true);
    form.SetToBegin();
}

void FormDestroy(TmainForm& form) {
    form.AcceptDroppedFiles(false);
    saveRegistry(form);
}

}  // namespace tarvelin

/*
 * Passes each shell request to the installed launcher, or to the desktop's when none is set, and
 * turns anything thrown there into false.
 */
#include "Shell.h"

#include <atomic>

namespace tarvelin {

namespace {

std::atomic<ShellLauncher*> installedLauncher{nullptr};

ShellLauncher& CurrentShellLauncher() {
    ShellLauncher* launcher = installedLauncher.load();
    return launcher != nullptr ? *launcher : DesktopShellLauncher();
}

}  // namespace

bool ShellOpen(const std::string& file, const std::string& parameters, const std::string& folder,
               int showCommand) {
    // An empty text still makes a list of one, so a document without parameters does reach the
    // launcher.
    return ShellOpen(file, std::vector<std::string>{parameters}, folder, showCommand);
}

bool ShellOpen(const std::string& file, const std::vector<std::string>& parameterTexts,
               const std::string& folder, int showCommand) {
    // Tested before the file name: an empty list with an empty name gives true.
    if (parameterTexts.empty()) return true;
    if (file.empty()) return false;
    try {
        return CurrentShellLauncher().Open(file, parameterTexts, folder, showCommand);
    } catch (...) {
        return false;
    }
}

// The pointer is not owned, so the launcher must outlive its use here; null brings the desktop's
// back.
void SetShellLauncher(ShellLauncher* launcher) { installedLauncher.store(launcher); }

}  // namespace tarvelin

/*
 * Passes each shell request to the installed launcher, or to the desktop's when none is installed,
 * and swallows whatever it throws. The launcher is looked up anew per request, so SetShellLauncher
 * affects the next one.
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

void ShellOpen(const std::string& file, const std::string& parameters, const std::string& folder,
               int showCommand) {
    // Even an empty text makes a list of one, so a document without parameters is still opened.
    ShellOpen(file, std::vector<std::string>{parameters}, folder, showCommand);
}

void ShellOpen(const std::string& file, const std::vector<std::string>& parameterTexts,
               const std::string& folder, int showCommand) {
    if (file.empty() || parameterTexts.empty()) return;
    try {
        CurrentShellLauncher().Open(file, parameterTexts, folder, showCommand);
    } catch (...) {
        // Like the shell's own result, a failure to open is not reported.
    }
}

void SetShellLauncher(ShellLauncher* launcher) { installedLauncher.store(launcher); }

}  // namespace tarvelin

/*
 * Holds the launcher in an atomic pointer that SetShellLauncher swaps and CurrentShellLauncher
 * reads on each call. While the pointer is null, callers get a process-starting launcher, built
 * once on first use.
 */
#include <atomic>

#include "Shell.h"
#include "Spawn.h"

namespace tarvelin {

namespace {

class ProcessLauncher final : public ShellLauncher {
  public:
    void Start(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& folder) override {
        SpawnDetached(program, arguments, folder);
    }
};

std::atomic<ShellLauncher*> installedLauncher{nullptr};

}  // namespace

void SetShellLauncher(ShellLauncher* launcher) { installedLauncher.store(launcher); }

ShellLauncher& CurrentShellLauncher() {
    static ProcessLauncher processes;
    ShellLauncher* launcher = installedLauncher.load();
    return launcher != nullptr ? *launcher : processes;
}

}  // namespace tarvelin

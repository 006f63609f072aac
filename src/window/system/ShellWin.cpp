// Shell.h declares SW_SHOW, which <windows.h> then defines as a macro, and <shellapi.h> needs
// <windows.h> before it.
// clang-format off
#include "Shell.h"
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "engine/io/WinStrings.h"

namespace tarvelin {

namespace {

// The shell's own default action: it finds notepad.exe on the search path, opens a document in
// its registered program and an address in the browser or mail program. Wide texts have no
// length limit of their own. Its result is not reported, and nothing waits.
class DesktopLauncher final : public ShellLauncher {
  public:
    void Open(const std::string& file, const std::vector<std::string>& parameterTexts,
              const std::string& folder, int showCommand) override {
        const std::wstring wideFile = Utf8ToWide(file);
        const std::wstring wideFolder = Utf8ToWide(folder);
        for (const std::string& parameters : parameterTexts) {
            const std::wstring wideParameters = Utf8ToWide(parameters);
            ::ShellExecuteW(nullptr, nullptr, wideFile.c_str(),
                            wideParameters.empty() ? nullptr : wideParameters.c_str(),
                            wideFolder.empty() ? nullptr : wideFolder.c_str(), showCommand);
        }
    }
};

}  // namespace

ShellLauncher& DesktopShellLauncher() {
    static DesktopLauncher desktop;
    return desktop;
}

}  // namespace tarvelin

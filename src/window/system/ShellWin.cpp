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

// By its file name, wherever it is.
bool IsNotepad(const std::string& file) {
    const std::wstring name = Utf8ToWide(file.substr(file.find_last_of("\\/:") + 1));
    return ::lstrcmpiW(name.c_str(), L"notepad.exe") == 0 ||
           ::lstrcmpiW(name.c_str(), L"notepad") == 0;
}

// The shell hands the parameters to the program as its command line, which the program splits
// at blanks: for Notepad the parameter text is one file name, quoted so that it stays one.
std::wstring Parameters(const std::string& file, const std::string& parameters) {
    if (parameters.empty()) return {};
    return IsNotepad(file) ? QuotedArgument(parameters) : Utf8ToWide(parameters);
}

// The shell's own default action: it finds notepad.exe on the search path, opens a document in
// its registered program and an address in the browser or mail program. Wide texts have no
// length limit of their own. Nothing waits. A document that is missing is not the lack of a
// program: its request counts as taken.
class DesktopLauncher final : public ShellLauncher {
  public:
    bool Open(const std::string& file, const std::vector<std::string>& parameterTexts,
              const std::string& folder, int showCommand) override {
        const std::wstring wideFile = Utf8ToWide(file);
        const std::wstring wideFolder = Utf8ToWide(folder);
        const bool program = IsNotepad(file);
        bool taken = true;
        for (const std::string& parameters : parameterTexts) {
            const std::wstring wideParameters = Parameters(file, parameters);
            const auto result = reinterpret_cast<INT_PTR>(
                ::ShellExecuteW(nullptr, nullptr, wideFile.c_str(),
                                wideParameters.empty() ? nullptr : wideParameters.c_str(),
                                wideFolder.empty() ? nullptr : wideFolder.c_str(), showCommand));
            const bool missingDocument =
                !program && (result == ERROR_FILE_NOT_FOUND || result == ERROR_PATH_NOT_FOUND);
            if (result <= 32 && !missingDocument) taken = false;
        }
        return taken;
    }
};

}  // namespace

ShellLauncher& DesktopShellLauncher() {
    static DesktopLauncher desktop;
    return desktop;
}

}  // namespace tarvelin

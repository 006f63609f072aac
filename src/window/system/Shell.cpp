#include "Shell.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>

#include "DesktopEntry.h"
#include "Spawn.h"

namespace tarvelin {

namespace {

bool IsPlainTextEditor(std::string file) {
    std::transform(file.begin(), file.end(), file.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return file == "notepad.exe" || file == "notepad";
}

// The desktop entry of the application registered for plain text, if it can run without a
// terminal of its own.
std::optional<DesktopEntry> PlainTextEditor() {
    using namespace std::chrono_literals;
    const auto answer = RunAndCapture("xdg-mime", {"query", "default", "text/plain"}, 5s);
    if (!answer) return std::nullopt;
    std::string id = answer->substr(0, answer->find_first_of(";\r\n"));
    const auto location = FindDesktopFile(id);
    if (!location) return std::nullopt;
    auto entry = ReadDesktopEntry(*location);
    if (!entry || entry->terminal) return std::nullopt;
    return entry;
}

void OpenInPlainTextEditor(const std::string& file, const std::string& folder) {
    ShellLauncher& launcher = CurrentShellLauncher();
    if (const auto editor = PlainTextEditor()) {
        std::vector<std::string> arguments = ExecArguments(*editor, file);
        if (!arguments.empty()) {
            const std::string program = arguments.front();
            arguments.erase(arguments.begin());
            try {
                launcher.Start(program, arguments, folder);
                return;
            } catch (...) {
                // The registered editor is gone; the generic opener may still find one.
            }
        }
    }
    if (!file.empty()) launcher.Start("xdg-open", {file}, folder);
}

}  // namespace

void ShellOpen(const std::string& file, const std::string& parameters, const std::string& folder,
               int /*showCommand: the desktop decides how new windows appear*/) {
    try {
        // The whole parameter text is one file name, as the editor takes its command line.
        if (IsPlainTextEditor(file))
            OpenInPlainTextEditor(parameters, folder);
        else if (!file.empty())
            CurrentShellLauncher().Start("xdg-open", {file}, folder);
    } catch (...) {
        // Like the shell's own result, a failure to open is not reported.
    }
}

}  // namespace tarvelin

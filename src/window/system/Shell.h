#pragma once

#include <string>
#include <vector>

namespace tarvelin {

// <windows.h> defines the same name, with the same value, as a macro: set aside meanwhile, so
// that this header may come before or after it.
#pragma push_macro("SW_SHOW")
#undef SW_SHOW
inline constexpr int SW_SHOW = 5;
#pragma pop_macro("SW_SHOW")

// Hands `file` to the shell: "notepad.exe" with `parameters` opens them in the desktop's plain-
// text editor; a document or web/mail address opens in its default handler. Nothing waits, and
// texts of any length are passed whole. Never through a shell interpreter: no text can inject a
// command. False when no program on the system could take the request (none is registered, or
// the one registered cannot be started); what the started program makes of it (a document that
// is missing) is its own business.
bool ShellOpen(const std::string& file, const std::string& parameters, const std::string& folder,
               int showCommand);

// The same request for each of `parameterTexts`, made at once: for "notepad.exe" the editor is
// looked up once and handed every file of the list. An empty list asks for nothing (true).
bool ShellOpen(const std::string& file, const std::vector<std::string>& parameterTexts,
               const std::string& folder, int showCommand);

// Where ShellOpen's requests go: to the desktop, or to a recording launcher that a test installs.
class ShellLauncher {
  public:
    virtual ~ShellLauncher() = default;
    // `parameterTexts` holds at least one text, one per request. False as for ShellOpen.
    virtual bool Open(const std::string& file, const std::vector<std::string>& parameterTexts,
                      const std::string& folder, int showCommand) = 0;
};

void SetShellLauncher(ShellLauncher* launcher);
// The one that hands requests to the desktop (ShellPosix.cpp, ShellWin.cpp), used while no other
// is installed.
ShellLauncher& DesktopShellLauncher();

}  // namespace tarvelin

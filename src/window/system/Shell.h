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

// Starts programs and opens documents the way the desktop shell would. Never through a shell
// interpreter: the program gets an argument list, so no text can inject a command.
class ShellLauncher {
  public:
    virtual ~ShellLauncher() = default;
    // Starts `program` with `arguments`, in `folder` unless empty; does not wait.
    virtual void Start(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& folder) = 0;
};

// Tests install a recording launcher here; the default starts processes.
void SetShellLauncher(ShellLauncher* launcher);
ShellLauncher& CurrentShellLauncher();

// Hands `file` to the shell: "notepad.exe" with `parameters` opens them in the desktop's plain-
// text editor; a document or web/mail address opens in its default handler. The result is
// ignored, nothing waits, and texts of any length are passed whole.
void ShellOpen(const std::string& file, const std::string& parameters, const std::string& folder,
               int showCommand);

}  // namespace tarvelin

#pragma once

#include <string>
#include <vector>

namespace tarvelin {

// Readies standard input, output and error for a command-line program that moves raw bytes:
// no translation of line breaks or end-of-file characters, and a write to a closed pipe that
// fails with an error instead of ending the process. Call once, first thing in main.
void PrepareStandardStreams();

// The program's arguments as UTF-8, whatever the system's own code page: on Windows they come
// from the wide command line, as main's argv would lose every character outside the ANSI code
// page. Values() is argv-shaped (argument 0 is the program, a null pointer ends it).
class ProgramArguments {
  public:
    ProgramArguments(int argc, char** argv);
    ProgramArguments(const ProgramArguments&) = delete;
    ProgramArguments& operator=(const ProgramArguments&) = delete;

    int Count() const { return static_cast<int>(arguments_.size()); }
    char** Values() { return pointers_.data(); }

  private:
    std::vector<std::string> arguments_;
    std::vector<char*> pointers_;
};

// Whether the descriptor (0, 1 or 2) is an interactive terminal or console window.
bool IsTerminal(int fd);

}  // namespace tarvelin

#pragma once

#include <string>
#include <vector>

#include "ProgressBar.h"

namespace tarvelin {

// Readies standard input, output and error for a command-line program that moves raw bytes: no
// translation of line breaks or end-of-file characters, and a write to a closed pipe that fails
// with an error instead of ending the process. On Windows the console is also told to show
// UTF-8 and, where it can, to take the escape sequences that redraw the progress line; what was
// changed about the console is put back when the session ends, also after Ctrl+C. One session,
// first thing in main.
class ConsoleSession {
  public:
    ConsoleSession();
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    // How a progress bar can be drawn on standard error: not at all when it is no terminal, or a
    // terminal that cannot move the cursor back (TERM unset or dumb).
    cli::ProgressStyle ErrorProgressStyle() const;
};

// The program's arguments after its name, as UTF-8 whatever the system's code page: on Windows
// they come from the wide command line, as main's argv would lose every character outside the
// ANSI code page.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// On Windows, where the command prompt hands wildcards over as they are: each FILE with * or ?
// in its last part becomes the files it matches by the system's rules, in name order, without
// folders and hidden or system files, each with the pattern's folder part in front. A pattern
// that matches nothing stays as it is, and fails as a missing file. Elsewhere the shell has
// done this, and the list comes back unchanged.
std::vector<std::string> ExpandWildcards(const std::vector<std::string>& files);

// Whether the descriptor (0, 1 or 2) is an interactive terminal or console window.
bool IsTerminal(int fd);

// How many columns the terminal or console window standard error shows, as it says now (after
// a resize too), or 0 where it does not say.
int ErrorTerminalColumns();

// Blocks until a descriptor that reported EAGAIN (standard input or output left non-blocking by
// whoever started us) can be read, or written.
void WaitUntilReady(int fd, bool forWriting);

}  // namespace tarvelin

#pragma once

namespace tarvelin {

// Readies standard input, output and error for a command-line program that moves raw bytes:
// no translation of line breaks or end-of-file characters, and a write to a closed pipe that
// fails with an error instead of ending the process. Call once, first thing in main.
void PrepareStandardStreams();

// Whether the descriptor (0, 1 or 2) is an interactive terminal or console window.
bool IsTerminal(int fd);

}  // namespace tarvelin

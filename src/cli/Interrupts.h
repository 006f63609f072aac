#pragma once

namespace tarvelin::cli {

// Ends the program on SIGINT, SIGTERM, SIGHUP and the other signals that end a program by
// default, SIGPIPE and the uncatchable ones aside (on Windows: Ctrl+C, Ctrl+Break and the
// console being closed) as it would end anyway, with the usual status (128 + the signal; on
// Windows STATUS_CONTROL_C_EXIT, 0xC000013A), but only after the temporary file of a conversion
// in progress has been removed. A signal the program was started ignoring (nohup) stays ignored.
// Call once, first in main: on Windows its handler must run after the console's.
void RemoveTemporaryFilesOnInterrupt();

// Ends the program as a shell expects of a filter whose reader has gone away (SIGPIPE on POSIX,
// so the status is 128 + 13; status 1 on Windows), quietly, after removing any temporary file.
// Returns the status only where ending by the signal is not possible.
int EndForClosedOutput();

}  // namespace tarvelin::cli

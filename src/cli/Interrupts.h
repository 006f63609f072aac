#pragma once

namespace tarvelin::cli {

// Ends the program on SIGINT, SIGTERM and SIGHUP (on Windows: Ctrl+C, Ctrl+Break and the
// console being closed) as it would end anyway, with the usual status, but only after the
// temporary file of a conversion in progress has been removed. A signal the program was
// started ignoring (nohup) stays ignored. Call once, early in main.
void RemoveTemporaryFilesOnInterrupt();

}  // namespace tarvelin::cli

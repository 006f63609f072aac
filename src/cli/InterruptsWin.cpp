#include <windows.h>

#include "Interrupts.h"
#include "engine/io/PendingFiles.h"

namespace tarvelin::cli {

namespace {

// Runs on a thread of its own while the conversion goes on; a replacement in progress is
// waited for. Declining the event lets the system's own handler end the program as usual.
BOOL WINAPI EndAfterCleanUp(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT)
        RemovePendingTemporaryFiles();
    return FALSE;
}

}  // namespace

int EndForClosedOutput() {
    RemovePendingTemporaryFiles();
    return 1;
}

void RemoveTemporaryFilesOnInterrupt() { ::SetConsoleCtrlHandler(EndAfterCleanUp, TRUE); }

}  // namespace tarvelin::cli

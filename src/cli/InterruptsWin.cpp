#include <windows.h>

#include "Interrupts.h"
#include "engine/io/PendingFiles.h"

namespace tarvelin::cli {

namespace {

// Runs on a thread of its own while the conversion goes on, after the console's own handler
// (installed later, so called first); a replacement in progress is waited for. The program then
// ends as Windows' own handler ends it, with the status a batch file sees as a failure
// (STATUS_CONTROL_C_EXIT, which cmd shows as -1073741510); Wine's would end it with 0.
BOOL WINAPI EndAfterCleanUp(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT)
        return FALSE;
    RemovePendingTemporaryFiles();
    ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

int EndForClosedOutput() {
    RemovePendingTemporaryFiles();
    return 1;
}

void RemoveTemporaryFilesOnInterrupt() { ::SetConsoleCtrlHandler(EndAfterCleanUp, TRUE); }

}  // namespace tarvelin::cli

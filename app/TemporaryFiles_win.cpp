#include <windows.h>

#include "app/TemporaryFiles.h"
#include "app/TemporaryFiles_platform.h"

// The files are open with delete sharing: the name goes at once, the file
// when the last handle closes, which is at the latest when the process ends.
void RemoveFileNow(const char* path) { DeleteFileA(path); }

namespace {

// Runs on a thread of its own. Returning FALSE lets the system end the
// process as it would have without the handler.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            RemoveNotedTemporaryFiles();
            break;
        default:
            break;
    }
    return FALSE;
}

}  // namespace

void RemoveTemporaryFilesWhenInterrupted() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

#include <signal.h>
#include <unistd.h>

#include "app/TemporaryFiles.h"
#include "app/TemporaryFiles_platform.h"

void RemoveFileNow(const char* path) { unlink(path); }

namespace {

// Removes the files, then lets the signal end the program as it would have,
// so that the exit status tells the caller it was interrupted.
void OnInterrupt(int signal) {
    RemoveNotedTemporaryFiles();
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal, &plain, nullptr);
    raise(signal);
}

}  // namespace

void RemoveTemporaryFilesWhenInterrupted() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction before {};
        // A signal the caller ignores (nohup) stays ignored.
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

// Times the desktop program on a trace as a user runs it: start Sifteron.exe,
// name the input and the output, press Start, and wait for the results
// chooser. Prints, for each run, the start-up to a visible main window, the
// run from Start to the chooser, and the program's peak memory.
//
// Usage: sifteron_desktop_run SIFTERON.EXE TRACE OUTPUT [RUNS]
//        sifteron_desktop_run --command COMMAND LINE...
//          (runs a program to its end: its time and peak memory, measured alike)
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "desktop/ControlIds.h"
#include "tests/desktop/DesktopDriver.h"

namespace {

double Seconds(std::chrono::steady_clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

double PeakMiB(HANDLE process) {
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(process, &memory, sizeof memory);
    return static_cast<double>(memory.PeakWorkingSetSize) / (1024.0 * 1024.0);
}

int TimeCommand(int argc, char** argv) {
    std::string command;
    for (int i = 2; i < argc; ++i) command += std::string(i > 2 ? " \"" : "\"") + argv[i] + "\"";
    // The program's own output goes nowhere: this one prints the figures.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE nowhere =
        CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = nowhere;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const auto start = std::chrono::steady_clock::now();
    const BOOL started =
        CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(nowhere);
    if (!started) return 1;
    // Wine forgets a process's memory once it has ended: the peak is read
    // while it runs.
    double peak = 0;
    while (WaitForSingleObject(process.hProcess, 2) == WAIT_TIMEOUT) peak = std::max(peak, PeakMiB(process.hProcess));
    const double elapsed = Seconds(std::chrono::steady_clock::now() - start);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    std::printf("%.3f %.1f\n", elapsed, std::max(peak, PeakMiB(process.hProcess)));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

bool TimeOneRun(const std::string& exe, const std::string& trace, const std::string& output) {
    SifteronProcess sifteron(exe);
    if (!sifteron.MainWindow()) {
        std::fprintf(stderr, "the main window did not show\n");
        return false;
    }
    SetTextOf(sifteron.Control(IDC_ED_INPUT_FILE), trace);
    SetTextOf(sifteron.Control(IDC_ED_OUTPUT_FILE), output);
    const auto start = std::chrono::steady_clock::now();
    Click(sifteron.Control(IDC_BT_OPTIMIZATION));
    HWND chooser = nullptr;
    const bool shown = WaitFor(
        [&] {
            chooser = sifteron.FindWindowOf(SIFTERON_WHAT_FILES_OPEN_CLASS);
            return chooser && IsWindowVisible(chooser);
        },
        std::chrono::minutes(10));
    const double run = Seconds(std::chrono::steady_clock::now() - start);
    if (!shown) {
        std::fprintf(stderr, "no results chooser after ten minutes\n");
        return false;
    }
    std::printf("%.3f %.3f %.1f\n", sifteron.StartSeconds(), run, PeakMiB(sifteron.Process()));
    std::fflush(stdout);
    PostMessageA(chooser, WM_SYSCOMMAND, SC_CLOSE, 0);
    WaitFor([&] { return !IsWindowVisible(chooser); });
    return sifteron.Close();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--command") return TimeCommand(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s SIFTERON.EXE TRACE OUTPUT [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 4 ? std::atoi(argv[4]) : 1;
    std::printf("startup_s run_s peak_working_set_MiB\n");
    for (int i = 0; i < runs; ++i) {
        if (!TimeOneRun(WindowsPath(argv[1]), WindowsPath(argv[2]), WindowsPath(argv[3]))) return 1;
    }
    return 0;
}

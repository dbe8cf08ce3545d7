// sifteron: the optimization run from the command line, for headless and
// batch use. The files written and a summary go to stdout; progress, errors
// and notices to stderr, each line starting with the program's name; every
// failure ends with a non-zero exit status.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
// The POSIX names are mapped onto the Windows C runtime's underscore versions, so that ProgressBar
// can call isatty(fileno(stderr)) on both systems.
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include "app/FileSystem.h"
#include "app/TemporaryFiles.h"
#include "app/UnitFunctions.h"
#include "cli/Arguments.h"
#include "cli/DebugCommand.h"
#include "cli/HelpText.h"
#include "cli/RunSummary.h"
#include "optimize/OptimizationRun.h"
#include "optimize/RunSetup.h"

namespace {

// kExitFailure is for a run that failed or reported a problem; kExitUsage is for a command line
// that was refused before any run started.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Draws a 40-cell bar on stderr, and only when stderr is a terminal. Each draw starts with a
// carriage return and rewrites the same line, so anything else written to stderr must come after
// Clear, or it would be appended to the bar's line.
class ProgressBar {
public:
    ProgressBar() : enabled_(isatty(fileno(stderr)) != 0) {}

    void Show(int percent) {
        if (!enabled_) return;
        // Integer arithmetic: 57 percent gives 57 * 40 / 100 = 22 filled cells. %.*s prints that
        // many of the 40 marks and %*s pads with 40 - filled blanks, so the bar stays 40 cells
        // wide.
        const int filled = percent * 40 / 100;
        std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################",
                     40 - filled, "", percent);
        std::fflush(stderr);
        shown_ = true;
    }

    // Before any other line goes to the terminal.
    void Clear() {
        if (!shown_) return;
        // Sixty blanks cover the longest bar line: the bracket, 40 cells, the bracket, a blank and
        // "100%" make 47 characters. The cursor then returns to the line's start.
        std::fprintf(stderr, "\r%*s\r", 60, "");
        shown_ = false;
    }

private:
    bool enabled_;
    // Lets Clear do nothing when no bar is on the line, for example when stderr is redirected.
    bool shown_ = false;
};

// One line on stderr; a message of several lines (the pattern files tried)
// goes on indented lines.
void Tell(const std::string& text) {
    std::string line = "sifteron: ";
    // Carriage returns are dropped, so CRLF text becomes plain lines, and every line break
    // continues on a line indented by two blanks: "a\r\nb" is printed as "sifteron: a" and then "
    // b".
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r') continue;
        line += text[at] == '\n' ? std::string("\n  ") : std::string(1, text[at]);
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

void Tell(const RunMessage& message) { Tell(MessageLine(message)); }

// A file named on the command line that is not there is a usage error: the
// run would otherwise go on without it.
void CheckNamedFile(const char* option, const std::optional<std::string>& path) {
    // There is nothing to check when the option is absent or the file exists; a folder of that
    // name gets its own message.
    if (!path || FileExists(*path)) return;
    if (FolderExists(*path)) throw UsageError{std::string(option) + " '" + *path + "' is a folder, not a file"};
    throw UsageError{std::string(option) + ": there is no file '" + *path + "'"};
}

// A folder named as the input or the output.
std::optional<RunMessage> FolderInsteadOfFile(const OptimizeOptions& options) {
    // Input first, then output: the first path that names a folder rather than a file gives its
    // fixed message with "it is a folder". A path that does not exist at all passes here and is
    // left to the run.
    for (const auto& [path, fixed] : {std::pair{options.inputPath, kCannotOpenInput},
                                      std::pair{options.outputPath, kCannotOpenOutput}}) {
        if (!FileExists(path) && FolderExists(path)) return RunMessage{fixed.text, fixed.caption, path, "it is a folder"};
    }
    return std::nullopt;
}

int RunOptimize(const Invocation& invocation) {
    SettingsOrigin origin;
    // The settings file and the command-line overrides are merged here; origin records where each
    // value came from, for the notices that follow.
    const Settings settings = RunSettings(invocation.settingsFile, invocation.overrides, &origin);
    for (const std::string& notice : SettingsNotices(origin, invocation.fields, settings)) Tell(notice);
    const RunPlan plan = PlanRun(invocation.fields, settings);
    if (const auto refusal = FolderInsteadOfFile(plan.options)) {
        Tell(*refusal);
        return kExitFailure;
    }

    ProgressBar bar;
    bool problems = false;
    RunObserver observer;
    // The text is never printed: an empty text clears the bar, and any other text only moves it to
    // the percent.
    observer.Progress = [&bar](int percent, const std::string& text) {
        if (text.empty()) bar.Clear(); else bar.Show(percent);
    };
    // A reported problem does not stop the run, but it makes the exit status a failure even when
    // the run completes. The bar is cleared first so the message starts on its own line.
    observer.Problem = [&problems, &bar](const RunMessage& message) {
        problems = true;
        bar.Clear();
        Tell(message);
    };

    // Only RunOptimization is timed. A steady clock keeps a change of the system time out of the
    // seconds.
    const auto started = std::chrono::steady_clock::now();
    const RunOutcome outcome = RunOptimization(plan.options, settings.Extra, plan.environment, observer);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    bar.Clear();
    for (const RunMessage& notice : outcome.notices) Tell(notice);
    // An empty input is not a failure: it gives exit 0 with a notice and no listing. A completed
    // run goes on to print its results; any other status prints the run's error and exits 1.
    switch (outcome.status) {
        case RunStatus::EmptyInput:
            Tell(EmptyInputNotice(plan));
            return 0;
        case RunStatus::Completed:
            break;
        default:
            Tell(outcome.error);
            return kExitFailure;
    }
    for (const std::string& line : ResultListing(outcome)) std::printf("%s\n", line.c_str());
    std::printf("%s\n", SummaryLine(outcome, plan, FileSizeOf(plan.options.inputPath), seconds).c_str());
    for (const std::string& line : HotSpotLines(outcome)) std::printf("%s\n", line.c_str());
    // stdout is flushed before the closing notices go to stderr, so the two keep their order when
    // both reach the same terminal or file.
    std::fflush(stdout);
    for (const std::string& notice : RunNotices(outcome, plan)) Tell(notice);
    return problems ? kExitFailure : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Installed before anything else, so that an interrupt at any point removes the temporary
    // files.
    RemoveTemporaryFilesWhenInterrupted();
    Invocation invocation;
    try {
        // argv[0], the program's own name, is left out.
        invocation = ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
        // The named files are checked only for an optimization run, and inside the try block, so
        // that a missing file ends like any other usage error, with exit status 2.
        if (invocation.action == Invocation::Action::Optimize) {
            CheckNamedFile("--settings", invocation.settingsFile);
            CheckNamedFile("--patterns", invocation.fields.patternsFile);
        }
    } catch (const UsageError& error) {
        Tell(error.message);
        // After the message come the usage text and a pointer to --help, all on stderr.
        std::fprintf(stderr, "%sRun 'sifteron --help' for every option and settings key.\n", UsageText().c_str());
        return kExitUsage;
    }
    switch (invocation.action) {
        case Invocation::Action::Help:
            std::fputs(HelpText().c_str(), stdout);
            return 0;
        case Invocation::Action::Version:
            std::printf("sifteron %s\n", VersionText().c_str());
            return 0;
        case Invocation::Action::Debug:
            // The debug command returns its own exit status and sends its messages through Tell.
            return RunDebugCommand(invocation.debugVerb, invocation.jdeIni,
                                   [](const std::string& text) { Tell(text); });
        case Invocation::Action::Optimize:
            break;
    }
    return RunOptimize(invocation);
}

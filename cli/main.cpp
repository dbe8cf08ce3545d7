// sifteron: the optimization run from the command line, for headless and
// batch use. Progress goes to stderr, the files written are listed at the end,
// and every failure ends with a message and a non-zero exit status.
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include "app/TemporaryFiles.h"
#include "app/UnitFunctions.h"
#include "optimize/OptimizationRun.h"
#include "optimize/RunSetup.h"
#include "optimize/TraceGrammar.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "Usage: sifteron optimize INPUT [-o OUTPUT] [--settings FILE] [--set KEY=VALUE]...\n"
    "                         [--patterns FILE] [--max-size KB] [--time-from HH:MM:SS]\n"
    "                         [--text-from TEXT]\n"
    "       sifteron --help | --version\n";

const char kHelp[] =
    "\n"
    "Turns a JD Edwards EnterpriseOne jdedebug.log into a short optimized log and,\n"
    "beside it, the business-function and SQL reports, in one pass.\n"
    "\n"
    "  -o OUTPUT           the optimized log (default: res_ + the input's file name,\n"
    "                      in the input's folder); the reports are named after it\n"
    "  --settings FILE     read the OPTIMIZE and EXTRA keys of this Sifteron.ini-style\n"
    "                      file instead of the user's Sifteron.ini (the one the window\n"
    "                      keeps); keys it lacks take their defaults\n"
    "  --set KEY=VALUE     override one OPTIMIZE or EXTRA key, e.g. --set ExcludeTime=1,\n"
    "                      --set SQL_DetailStatements=1, --set FuncAddText=_bsfn\n"
    "  --patterns FILE     the list of irrelevant lines (default: the user's\n"
    "                      irrelevant.txt beside Sifteron.ini, else the one beside\n"
    "                      the program)\n"
    "  --max-size KB       stop once the optimized log is larger (0: no limit)\n"
    "  --time-from TIME    write nothing before this time of day is reached in the trace\n"
    "  --text-from TEXT    write nothing before a line containing TEXT\n"
    "\n"
    "Exit status: 0 done (or empty input), 1 failed, 2 usage error.\n";

struct CommandLine {
    RunFields fields;
    std::optional<std::string> settingsFile;
    std::vector<SettingOverride> overrides;
};

struct UsageError {
    std::string message;
};

int32_t ParseMaxSize(const std::string& text) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        throw UsageError{"--max-size takes a whole number of kB from 0 to 999999: " + text};
    return static_cast<int32_t>(std::stol(text));
}

CommandLine ParseOptimizeArguments(const std::vector<std::string>& args) {
    CommandLine line;
    bool haveInput = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw UsageError{arg + " needs a value"};
            return args[++i];
        };
        if (arg == "-o" || arg == "--output") {
            line.fields.output = value();
        } else if (arg == "--settings") {
            line.settingsFile = value();
        } else if (arg == "--set") {
            const std::string& pair = value();
            const size_t equals = pair.find('=');
            if (equals == std::string::npos) throw UsageError{"--set takes KEY=VALUE: " + pair};
            const std::string key = pair.substr(0, equals);
            if (!IsRunSettingKey(key)) throw UsageError{"--set: no OPTIMIZE or EXTRA key is named " + key};
            line.overrides.push_back({key, pair.substr(equals + 1)});
        } else if (arg == "--patterns") {
            line.fields.patternsFile = value();
        } else if (arg == "--max-size") {
            line.fields.maxSizeKB = ParseMaxSize(value());
        } else if (arg == "--time-from") {
            line.fields.timeFrom = value();
            if (!line.fields.timeFrom.empty() && !ClockSeconds(line.fields.timeFrom))
                throw UsageError{"--time-from takes a time of day as HH:MM:SS: " + line.fields.timeFrom};
        } else if (arg == "--text-from") {
            line.fields.textFrom = value();
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw UsageError{"unknown option " + arg};
        } else if (!haveInput) {
            line.fields.input = arg;
            haveInput = true;
        } else {
            throw UsageError{"only one input file can be given: " + arg};
        }
    }
    if (!haveInput) throw UsageError{"no input file given"};
    if (line.fields.output.empty()) line.fields.output = DefaultOutputName(StripQuotes(line.fields.input));
    return line;
}

class ProgressBar {
public:
    ProgressBar() : enabled_(isatty(fileno(stderr)) != 0) {}

    void Show(int percent, const std::string& text) {
        if (!enabled_) return;
        if (text.empty()) {
            std::fprintf(stderr, "\r%*s\r", 60, "");
            return;
        }
        const int filled = percent * 40 / 100;
        std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################",
                     40 - filled, "", percent);
        std::fflush(stderr);
    }

private:
    bool enabled_;
};

void PrintMessage(const RunMessage& message) {
    std::fprintf(stderr, "%s: %s\n", message.caption.c_str(), MessageLine(message).c_str());
}

int RunOptimize(const CommandLine& line) {
    const Settings settings = RunSettings(line.settingsFile, line.overrides);
    const RunPlan plan = PlanRun(line.fields, settings);

    ProgressBar bar;
    bool problems = false;
    RunObserver observer;
    observer.Progress = [&bar](int percent, const std::string& text) { bar.Show(percent, text); };
    observer.Problem = [&problems](const RunMessage& message) {
        problems = true;
        PrintMessage(message);
    };

    const RunOutcome outcome = RunOptimization(plan.options, settings.Extra, plan.environment, observer);
    for (const RunMessage& notice : outcome.notices) PrintMessage(notice);
    switch (outcome.status) {
        case RunStatus::EmptyInput:
            return 0;
        case RunStatus::Completed:
            break;
        default:
            PrintMessage(outcome.error);
            return kExitFailure;
    }
    for (const std::string& file : {outcome.results.outputFile, outcome.results.funcsFile,
                                    outcome.results.sqlsFile, outcome.referenceFile}) {
        if (!file.empty()) std::printf("%10s  %s\n", SizeText(FileSizeOf(file)).c_str(), file.c_str());
    }
    return problems ? kExitFailure : 0;
}

}  // namespace

int main(int argc, char** argv) {
    RemoveTemporaryFilesWhenInterrupted();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (args[0] == "--version") {
        std::printf("sifteron %s\n", VersionText().c_str());
        return 0;
    }
    if (args[0] != "optimize") {
        std::fprintf(stderr, "sifteron: unknown command %s\n%s", args[0].c_str(), kUsage);
        return kExitUsage;
    }
    args.erase(args.begin());
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::fputs(kHelp, stdout);
            return 0;
        }
    }
    try {
        return RunOptimize(ParseOptimizeArguments(args));
    } catch (const UsageError& error) {
        std::fprintf(stderr, "sifteron: %s\n%s", error.message.c_str(), kUsage);
        return kExitUsage;
    }
}

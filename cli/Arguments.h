// The command line's words, read into what a run needs. Options take their
// value as the next word or after '=' (--max-size 100, --max-size=100), and
// "--" ends the options, so that an input whose name begins with a dash can
// be given.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "optimize/RunSetup.h"

struct Invocation {
    enum class Action { Optimize, Debug, Help, Version };
    Action action = Action::Optimize;
    RunFields fields;
    std::optional<std::string> settingsFile;
    std::vector<SettingOverride> overrides;
    // sifteron debug VERB [--jde-ini PATH]
    std::string debugVerb;
    std::optional<std::string> jdeIni;
};

// A command line that cannot be run as it stands; the message says why.
struct UsageError {
    std::string message;
};

// The words after the program's name. Throws UsageError.
Invocation ParseArguments(const std::vector<std::string>& words);

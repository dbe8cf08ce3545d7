/*
 * Turns the command line's words into an Invocation. ParseArguments dispatches on the first word:
 * help, optimize, debug, or a lone valueless option. ParseOptimize walks the remaining words,
 * takes non-option words as the single input, finds options in kOptions, reads each value after
 * '=' or from the next word, and lets Apply store it in the fields or the overrides. Every problem
 * goes through Refuse, which throws UsageError, so parsing stops at the first bad word and its
 * message names the cause.
 */
#include "cli/Arguments.h"

#include <string_view>

#include "app/FileSystem.h"
#include "app/IniFile.h"
#include "app/SettingsTables.h"
#include "app/UnitFunctions.h"
#include "base/Text.h"
#include "cli/SettingsKeys.h"
#include "optimize/TraceGrammar.h"

namespace {

enum class OptionId { Output, Settings, Set, Patterns, MaxSize, TimeFrom, TextFrom, HotSpots, Csv, Help, Version };

struct Option {
    std::string_view name;
    std::string_view shortName;
    OptionId id;
    bool takesValue;
};

// An empty shortName means the option has no short form.
constexpr Option kOptions[] = {
    {"--output", "-o", OptionId::Output, true},       {"--settings", "", OptionId::Settings, true},
    {"--set", "", OptionId::Set, true},               {"--patterns", "", OptionId::Patterns, true},
    {"--max-size", "", OptionId::MaxSize, true},      {"--time-from", "", OptionId::TimeFrom, true},
    {"--text-from", "", OptionId::TextFrom, true},    {"--hotspots", "", OptionId::HotSpots, false},
    {"--csv", "", OptionId::Csv, false},              {"--help", "-h", OptionId::Help, false},
    {"--version", "", OptionId::Version, false},
};

// Matches either spelling exactly, case included; the short name only where the option has one.
const Option* FindOption(std::string_view name) {
    for (const Option& option : kOptions)
        if (name == option.name || (!option.shortName.empty() && name == option.shortName)) return &option;
    return nullptr;
}

// Never returns: callers need no return after it, and ParseArguments can end on it.
[[noreturn]] void Refuse(std::string message) { throw UsageError{std::move(message)}; }

int32_t ParseMaxSize(const std::string& text) {
    // At most six digits, so stol cannot overflow and the value fits int32_t: "999999" passes,
    // "1000000", "-1", " 5" and "" are refused.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        Refuse("--max-size takes a whole number of kB from 0 to 999999: '" + text + "'");
    return static_cast<int32_t>(std::stol(text));
}

// Only the window reads GENERAL and TRAYBAR.
std::optional<std::string_view> WindowKeySection(std::string_view key) {
    // Names the section of keys that --set cannot take, so the refusal can say why: extra keys
    // outside EXTRA and the four GENERAL keys, as SameIniName compares names.
    for (const ExtraKey& k : ExtraKeys())
        if (k.section != kSectionExtra && SameIniName(k.key, key)) return k.section;
    for (std::string_view general : {kKeySourcePath, kKeyDestinationPath, kKeyLeft, kKeyTop})
        if (SameIniName(general, key)) return kSectionGeneral;
    return std::nullopt;
}

SettingOverride ParseOverride(const std::string& pair) {
    // Split at the first '=', so a value may itself hold one: "K=a=b" gives name K and value
    // "a=b".
    const size_t equals = pair.find('=');
    if (equals == std::string::npos) Refuse("--set takes KEY=VALUE: '" + pair + "'");
    const std::string name = pair.substr(0, equals);
    const std::string value = pair.substr(equals + 1);
    const RunKey* key = FindRunKey(name);
    // An unknown name gets at most one hint: the window's section when it is one of those keys,
    // else the nearest run key when NearestRunKey offers one.
    if (!key) {
        std::string message = "--set: no OPTIMIZE or EXTRA key is named '" + name + "'";
        if (const auto section = WindowKeySection(name)) {
            message += ": it is a key of " + std::string(*section) + ", which only the window reads";
        } else if (const auto nearest = NearestRunKey(name)) {
            message += "; did you mean " + std::string(*nearest) + "?";
        }
        Refuse(message);
    }
    if (key->onOff && !IsOnOffValue(value)) {
        Refuse("--set " + pair + ": " + std::string(key->name) +
               " is on or off: give 1 (on) or 0 (off); any other whole number is on too, also in hexadecimal "
               "as 0x.. or $.., as Sifteron.ini reads it");
    }
    // The key's spelling from the table is stored, not the one typed.
    return {std::string(key->name), value};
}

void SetInput(Invocation& invocation, bool& haveInput, const std::string& word) {
    // A second non-option word is refused instead of replacing the first.
    if (haveInput) Refuse("only one input file can be given: '" + word + "'");
    if (word.empty()) Refuse("the input file's name is empty");
    // A lone '-' arrives here because ParseOptimize treats any word shorter than two bytes as
    // input.
    if (word == "-") {
        Refuse("the input cannot be standard input ('-'): the pass needs a file it can size; "
               "save the trace to a file first (a file named - can be given as ./-)");
    }
    invocation.fields.input = word;
    haveInput = true;
}

void Apply(Invocation& invocation, OptionId id, const std::string& value) {
    RunFields& fields = invocation.fields;
    switch (id) {
        case OptionId::Output:
            if (value.empty()) Refuse("the output file's name is empty");
            if (value == "-") Refuse("the optimized log cannot go to standard output ('-'): name a file");
            fields.output = value;
            break;
        case OptionId::Settings:
            invocation.settingsFile = value;
            break;
        case OptionId::Set:
            invocation.overrides.push_back(ParseOverride(value));
            break;
        case OptionId::Patterns:
            fields.patternsFile = value;
            break;
        case OptionId::MaxSize:
            fields.maxSizeKB = ParseMaxSize(value);
            break;
        case OptionId::TimeFrom:
            // An empty value skips the check and is stored as given.
            if (!value.empty() && !ClockSeconds(value))
                Refuse("--time-from takes a time of day as HH:MM:SS: '" + value + "'");
            fields.timeFrom = value;
            break;
        case OptionId::TextFrom:
            fields.textFrom = value;
            break;
        case OptionId::HotSpots:
        case OptionId::Csv:
            // The page's CSV tables come with the page.
            invocation.overrides.push_back({std::string(kKeyHotSpotsReport), "1"});
            // Each occurrence pushes another override, so a repeated --csv adds the same pair
            // again.
            if (id == OptionId::Csv) fields.hotSpotsCsv = true;
            break;
        case OptionId::Help:
            invocation.action = Invocation::Action::Help;
            break;
        case OptionId::Version:
            invocation.action = Invocation::Action::Version;
            break;
    }
}

Invocation ParseOptimize(const std::vector<std::string>& words) {
    Invocation invocation;
    bool haveInput = false;
    bool optionsEnded = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // After "--" every word is input, so a file whose name starts with '-' can still be given.
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            SetInput(invocation, haveInput, word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        // Only long options carry a value after '=': "--max-size=512" gives name "--max-size" and
        // value "512", while "-o=x" is looked up whole and refused as unknown.
        const size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
        const std::string name = word.substr(0, equals);
        const Option* option = FindOption(name);
        if (!option) Refuse("unknown option '" + name + "'");
        std::string value;
        if (equals != std::string::npos) {
            if (!option->takesValue) Refuse(name + " takes no value");
            value = word.substr(equals + 1);
        } else if (option->takesValue) {
            // The next word is taken even when it starts with '-': "-o --csv" names the output
            // "--csv".
            if (i + 1 >= words.size()) Refuse(name + " needs a value");
            value = words[++i];
        }
        // Options apply in order: a repeated field option overwrites the earlier value, while
        // --set, --hotspots and --csv append overrides.
        Apply(invocation, option->id, value);
        // Help and the version are all such a line asks for.
        if (invocation.action != Invocation::Action::Optimize) return invocation;
    }
    // Checked only after the loop, so options may come before or after the input.
    if (!haveInput) Refuse("no input file given");
    if (invocation.fields.output.empty())
        invocation.fields.output = DefaultOutputName(StripQuotes(invocation.fields.input));
    return invocation;
}

constexpr std::string_view kDebugVerbs[] = {"status", "on", "off", "erase"};

Invocation ParseDebug(const std::vector<std::string>& words) {
    Invocation invocation;
    invocation.action = Invocation::Action::Debug;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "-h" || word == "--help") {
            invocation.action = Invocation::Action::Help;
            return invocation;
        }
        // "--jde-ini" is 9 bytes, so a longer word is the "--jde-ini=" form whose value starts at
        // byte 10; "--jde-ini=" alone yields an empty value, refused below.
        if (word == "--jde-ini" || word.rfind("--jde-ini=", 0) == 0) {
            if (word.size() > 9) {
                invocation.jdeIni = word.substr(10);
            } else if (i + 1 < words.size()) {
                invocation.jdeIni = words[++i];
            } else {
                Refuse("--jde-ini needs a value");
            }
            if (invocation.jdeIni->empty()) Refuse("--jde-ini needs a file's name");
            continue;
        }
        // Any other word starting with '-' is refused, but a lone "-" falls through to the verb
        // check.
        if (word.size() > 1 && word[0] == '-') Refuse("unknown option of debug '" + word + "'");
        // Only one verb is taken; a second one is refused.
        if (!invocation.debugVerb.empty()) Refuse("debug takes one of status, on, off, erase: '" + word + "'");
        bool known = false;
        for (const std::string_view verb : kDebugVerbs) known = known || word == verb;
        if (!known) Refuse("unknown debug command '" + word + "': it is one of status, on, off, erase");
        invocation.debugVerb = word;
    }
    if (invocation.debugVerb.empty()) Refuse("debug needs one of status, on, off, erase");
    return invocation;
}

}  // namespace

Invocation ParseArguments(const std::vector<std::string>& words) {
    if (words.empty()) Refuse("no command given");
    const std::string& command = words[0];
    if (command == "help") {
        Invocation invocation;
        invocation.action = Invocation::Action::Help;
        return invocation;
    }
    // The words after the command are copied into a new vector for the sub-parser.
    if (command == "optimize") return ParseOptimize({words.begin() + 1, words.end()});
    if (command == "debug") return ParseDebug({words.begin() + 1, words.end()});
    // A valueless option given as the command, such as --version or -h, is applied with an empty
    // value and must be the only word.
    if (const Option* option = FindOption(command); option && !option->takesValue) {
        if (words.size() > 1) Refuse(command + " takes nothing after it");
        Invocation invocation;
        Apply(invocation, option->id, {});
        return invocation;
    }
    // Any other dash word is either unknown or a known option placed before the command, and the
    // message says which.
    if (command.size() > 1 && command[0] == '-') {
        const std::string name = command.substr(0, command.find('='));
        if (!FindOption(name)) Refuse("unknown option '" + name + "'");
        Refuse(name + " goes after the command: sifteron optimize INPUT " + name + " ...");
    }
    // A first word that names an existing file is treated as a forgotten optimize, and the message
    // suggests that command.
    if (FileExists(command)) Refuse("unknown command '" + command + "'; to optimize it: sifteron optimize " + command);
    Refuse("unknown command '" + command + "'; the commands are optimize and debug: sifteron optimize INPUT");
}

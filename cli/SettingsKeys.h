// The settings keys a run reads (the sections OPTIMIZE and EXTRA of
// Sifteron.ini), as the command line explains and checks them: their order,
// sections and defaults come from the settings tables, their meanings from
// here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which result a key shapes.
enum class KeyShapes {
    OptimizedLog,     // the optimized log alone; the analyses see every line
    ReferenceFile,
    FunctionsReport,
    SqlReport,
    HotSpotsPage,
};

struct RunKey {
    std::string_view section;  // "OPTIMIZE" or "EXTRA"
    std::string_view name;
    bool onOff;                // a boolean key; otherwise a text
    std::string defaultText;   // as the settings file would hold it: "1", "0", "_funcs"
    KeyShapes shapes;
    std::string_view meaning;
};

// Every key of OPTIMIZE and then of EXTRA, in the order of the settings file,
// HotSpotsReport last.
const std::vector<RunKey>& RunKeys();

// The key of that name, letter case aside.
const RunKey* FindRunKey(std::string_view name);

// The key whose name is nearest to a misspelt one, when one is near enough
// to be the one meant.
std::optional<std::string_view> NearestRunKey(std::string_view name);

// True when the settings file would read `value` as the number the user
// plainly means for an on/off key: decimal, or hexadecimal after 0x or $.
bool IsOnOffValue(std::string_view value);

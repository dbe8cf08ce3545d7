// The enabling rules of the Additional Settings dialog.
#pragma once

#include <string_view>

struct AdditionalSettingsStates {
    bool okEnabled = true;
    // The three rows indented under "Export (summary):": callers, called
    // functions, only slow functions.
    bool summaryDetailsEnabled = true;
};

// OK needs a functions file-name text that is more than blanks and control
// characters (the SQL text may be empty: the run then uses its default).
// The summary's details can be changed only while the summary is exported;
// disabling them keeps their ticks.
AdditionalSettingsStates AdditionalSettingsControlStates(std::string_view funcAddText, bool exportSummaryChecked);

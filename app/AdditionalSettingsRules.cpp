/*
 * Both enabled states follow directly from the functions text and the summary tick.
 */
#include "app/AdditionalSettingsRules.h"

#include "base/Text.h"

AdditionalSettingsStates AdditionalSettingsControlStates(std::string_view funcAddText, bool exportSummaryChecked) {
    return {!TrimBlanks(funcAddText).empty(), exportSummaryChecked};
}

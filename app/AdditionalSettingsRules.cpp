#include "app/AdditionalSettingsRules.h"

AdditionalSettingsStates AdditionalSettingsControlStates(std::string_view funcAddText, bool exportSummaryChecked) {
    return {!IsBlankText(funcAddText), exportSummaryChecked};
}

bool IsBlankText(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) > ' ') return false;
    }
    return true;
}

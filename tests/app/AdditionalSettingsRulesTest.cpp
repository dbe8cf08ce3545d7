#include "app/AdditionalSettingsRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AdditionalSettingsControlStates, OkNeedsAFunctionsTextAndTheSummaryEnablesItsDetails) {
    const struct {
        std::string funcText;
        bool summary;
        bool okEnabled;
        bool detailsEnabled;
    } cases[] = {
        {"_funcs", true, true, true},
        {"_funcs", false, true, false},
        {"", true, false, true},
        {"   ", true, false, true},
        {" \t\r\n\x01", false, false, false},     // control characters count as blanks
        {" _f ", true, true, true},               // blanks around a text are no reason to refuse it
        {"\xA0", true, true, true},               // a byte above 0x7F is a letter of the code page
    };
    for (const auto& c : cases) {
        const AdditionalSettingsStates states = AdditionalSettingsControlStates(c.funcText, c.summary);
        EXPECT_EQ(states.okEnabled, c.okEnabled) << "'" << c.funcText << "'";
        EXPECT_EQ(states.summaryDetailsEnabled, c.detailsEnabled) << "'" << c.funcText << "'";
    }
}

}  // namespace

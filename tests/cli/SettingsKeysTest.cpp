/*
 * Checks the keys a command-line run may set against the settings tables and the help text. It
 * also checks the on/off values accepted and the suggestions offered for a mistyped key.
 */
#include "cli/SettingsKeys.h"

#include <gtest/gtest.h>

#include "app/SettingsTables.h"
#include "cli/HelpText.h"
#include "optimize/RunSetup.h"

namespace {

// A key added to the settings tables must reach the help with a meaning.
TEST(RunKeys, EveryKeyARunReadsIsExplained) {
    size_t count = 0;
    for (const RunKey& key : RunKeys()) {
        ++count;
        EXPECT_TRUE(IsRunSettingKey(std::string(key.name))) << key.name;
        EXPECT_FALSE(key.meaning.empty()) << key.name << " has no meaning in the help";
        // Two leading blanks and one blank after the name make the match a whole help entry, not
        // part of a longer key.
        EXPECT_NE(SettingsKeyTable().find("  " + std::string(key.name) + " "), std::string::npos) << key.name;
    }
    EXPECT_EQ(count, OptimizeKeys().size() + ExtraKeys().size() - 1 + 1);  // all but TRAYBAR's, and HotSpotsReport
}

TEST(RunKeys, OnOffValuesAreThoseTheSettingsFileReads) {
    // Decimal, negative, 0x and $ forms are accepted, with or without surrounding blanks or
    // quotes. Words, empty text, a decimal point and a bare 0x are refused.
    for (const char* value : {"0", "1", "7", "-1", "0x1", "$1", " 1 ", "\"1\""}) EXPECT_TRUE(IsOnOffValue(value)) << value;
    for (const char* value : {"yes", "true", "on", "off", "no", "", "1.0", "0x"}) EXPECT_FALSE(IsOnOffValue(value)) << value;
}

TEST(RunKeys, NearNamesAreSuggested) {
    EXPECT_EQ(NearestRunKey("ExcludTime"), "ExcludeTime");
    EXPECT_EQ(NearestRunKey("sql_showcallfunclist"), "SQL_ShowCallFuncsList");
    EXPECT_EQ(NearestRunKey("Verbose"), std::nullopt);
}

}  // namespace

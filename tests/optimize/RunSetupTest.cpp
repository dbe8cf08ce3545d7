/*
 * Checks how a run is prepared from saved settings and the window's fields. RunSettings reads an
 * ini file and lays named overrides over it, and IsRunSettingKey tells which names those overrides
 * may use. RunFieldsFromWindow turns the window's texts into RunFields, and PlanRun joins fields
 * and settings into a run's options and pattern-file list.
 */
#include "optimize/RunSetup.h"

#include <gtest/gtest.h>

#include "tests/TestSupport.h"

namespace {

TEST(RunSettings, OverridesAreReadAsTheFileWouldReadThem) {
    TempDir dir;
    const std::string file = dir.Path("my.ini");
    // The file sets ExcludeTime and SQLList in [OPTIMIZE] and FuncAddText in [EXTRA], so each
    // override below is checked against these starting values.
    WriteFileBytes(file, "[OPTIMIZE]\r\nExcludeTime=1\r\nSQLList=0\r\n[EXTRA]\r\nFuncAddText=_file\r\n");
    const std::vector<SettingOverride> overrides = {
        {"excludetime", "0"},            // names match without regard to case
        {"SQLList", "yes"},              // not a number: the file's value stays
        {"FuncAddText", " \"_mine\" "},  // blanks and one pair of quotes go
        {"ExportAllFuncCalls", "1"},
        {"ExportAllFuncCalls", "0x0"},   // the last one of a key wins
        {"hotspotsreport", "1"},
    };
    const Settings settings = RunSettings(file, overrides);
    EXPECT_FALSE(settings.Optimize.ExcludeTime);
    // SQLList stays false because the file's 0 survives the override "yes", which is not read as a
    // number.
    EXPECT_FALSE(settings.Optimize.SQLList);
    EXPECT_EQ(settings.Extra.FuncAddText, "_mine");
    // Both ExportAllFuncCalls overrides are applied in order, and the later "0x0" leaves it false.
    EXPECT_FALSE(settings.Extra.ExportAllFuncCalls);
    EXPECT_TRUE(settings.Optimize.ExcludeModule) << "a key the file lacks takes its default";
    EXPECT_TRUE(settings.HotSpotsReport);
}

TEST(RunSettings, KnownKeysAreThoseOfOptimizeAndExtra) {
    // A name must match an accepted spelling exactly, apart from case: sqllist and ExcludeNonsence
    // pass. ExcludeNonsense, window keys such as ShowEnvironment and SourcePath, and the empty
    // name fail.
    for (const char* key : {"ExcludeNonsence", "sqllist", "FuncAddText", "SQL_ShowNumOfRecs", "HotSpotsReport"})
        EXPECT_TRUE(IsRunSettingKey(key)) << key;
    for (const char* key : {"ShowEnvironment", "SourcePath", "X", "ExcludeNonsense", ""})
        EXPECT_FALSE(IsRunSettingKey(key)) << key;
}

TEST(PlanRun, FieldsAndSettingsMakeTheOptions) {
    RunFields fields;
    fields.input = "\"C:\\traces\\jde debug.log\"";
    fields.output = "C:\\out\\res.log";
    fields.maxSizeKB = 12;
    fields.textFrom = "Start";
    Settings settings;
    settings.Optimize.ExcludeTime = true;
    settings.Extra.SQLsAddText = "";
    settings.Extra.SQL_DetailStatements = true;
    settings.HotSpotsReport = true;
    fields.hotSpotsCsv = true;

    RunPlan plan = PlanRun(fields, settings);
    EXPECT_EQ(plan.options.inputAsTyped, fields.input);
    EXPECT_EQ(plan.options.inputPath, "C:\\traces\\jde debug.log");
    EXPECT_EQ(plan.options.outputPath, fields.output);
    EXPECT_EQ(plan.options.maxSizeKB, 12);
    // No time was put in the fields, yet the plan starts at 00:00:00.
    EXPECT_EQ(plan.options.timeFrom, "00:00:00");
    EXPECT_EQ(plan.options.textFrom, "Start");
    EXPECT_TRUE(plan.options.ExcludeTime);
    EXPECT_EQ(plan.options.SQLsAddText, "");
    EXPECT_TRUE(plan.options.SQL_DetailStatements);
    EXPECT_TRUE(plan.options.HotSpotsReport);
    EXPECT_TRUE(plan.options.HotSpotsCsv);
    ASSERT_EQ(plan.environment.patternFiles.size(), 2u);
    // With no patterns file in the fields, the plan lists two pattern files, and naming one
    // replaces both.
    EXPECT_EQ(plan.environment.patternFiles[0], IrrelevantFilePath()) << "the user's list first";

    fields.patternsFile = "mine.txt";
    plan = PlanRun(fields, settings);
    EXPECT_EQ(plan.environment.patternFiles, std::vector<std::string>{"mine.txt"});
}

TEST(RunFieldsFromWindow, TheFieldsAsTypedAndTheSizeTruncated) {
    const RunFields fields =
        RunFieldsFromWindow({"\"C:\\my logs\\jdedebug.log\"", "\"C:\\my out\\res.log\"", "250", "10:00:00", "Start"});
    EXPECT_EQ(fields.input, "\"C:\\my logs\\jdedebug.log\"") << "PlanRun takes the quotes off";
    EXPECT_EQ(fields.output, "C:\\my out\\res.log") << "a picked name with a blank names that file";
    EXPECT_EQ(fields.maxSizeKB, 250);
    EXPECT_EQ(fields.timeFrom, "10:00:00");
    EXPECT_EQ(fields.textFrom, "Start");
    EXPECT_FALSE(fields.patternsFile) << "the user's list, else the installed one";

    const struct {
        const char* text;
        int32_t kB;
    } sizes[] = {
        {"", 0}, {"0", 0}, {"999999", 999999}, {"12.7", 12}, {"12,9", 12}, {" 42", 42},
        {"-5", -5}, {"abc", 0}, {"7kB", 7}, {"99999999999", 0},
    };
    // Only a leading whole number counts: a blank before it and a minus sign are accepted, and a
    // fraction is cut at '.' or ','. Trailing text such as kB is ignored. Empty text, letters or a
    // value beyond int32_t give 0.
    for (const auto& c : sizes) EXPECT_EQ(MaxSizeFromField(c.text), c.kB) << "'" << c.text << "'";
}

}  // namespace

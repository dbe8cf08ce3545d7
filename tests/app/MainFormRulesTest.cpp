/*
 * Tests the main form's pure rules: whether to offer an output name on exit and how it is made,
 * how the browse dialog's text goes into and out of the field, where browsing starts, which inputs
 * are accepted, the version marker in the product line, and help page addresses. Every file check
 * goes through a FileTest callback, so the cases need no real disk. Existing builds such a
 * callback from a fixed set of names.
 */
#include "app/MainFormRules.h"

#include <gtest/gtest.h>

#include <set>

#include "app/UnitFunctions.h"

namespace {

// A file system of a few names, so that the cases read as the user sees them.
FileTest Existing(std::set<std::string> names) {
    // A path counts as existing only if it matches a name in the set exactly, with no case folding
    // or trimming. "D:\\logs\\" with its backslash is a different name from "D:\\logs".
    return [names = std::move(names)](const std::string& path) { return names.count(path) > 0; };
}

// An offer needs an output field that is the empty string, so even a lone blank counts as text. It
// also needs an input that exists as written; a quoted name is not unquoted here, so it is not
// found.
TEST(OffersOutputNameOnExit, OnlyAnExistingFileTakenLiterallyAndAnEmptyOutput) {
    const FileTest exists = Existing({"D:\\logs\\jdedebug.log", "D:\\my logs\\jdedebug.log"});
    const struct {
        const char* input;
        const char* output;
        bool offers;
    } cases[] = {
        {"D:\\logs\\jdedebug.log", "", true},
        {"D:\\logs\\missing.log", "", false},
        {"D:\\logs\\jdedebug.log", "D:\\out.log", false},
        {"D:\\logs\\jdedebug.log", " ", false},                // any text in the output field
        {"\"D:\\my logs\\jdedebug.log\"", "", false},          // quoted, as the browse dialog puts it
        {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OffersOutputNameOnExit(c.input, c.output, exists), c.offers) << c.input << " / " << c.output;
}

// "res_" is put after the last backslash or colon. "D:jdedebug.log" becomes "D:res_jdedebug.log";
// a name with neither character gets the prefix at its start.
TEST(DefaultOutputName, FolderPartThenResThenFilePart) {
    const struct {
        const char* input;
        const char* offered;
    } cases[] = {
        {"D:\\logs\\jdedebug.log", "D:\\logs\\res_jdedebug.log"},
        {"D:jdedebug.log", "D:res_jdedebug.log"},              // the colon ends the folder part too
        {"jdedebug.log", "res_jdedebug.log"},
        {"D:\\my logs\\a b.log", "D:\\my logs\\res_a b.log"},
        {"\\\\server\\share\\trace", "\\\\server\\share\\res_trace"},
    };
    for (const auto& c : cases) EXPECT_EQ(DefaultOutputName(c.input), c.offered) << c.input;
}

// A picked file always wins. On Cancel the field comes back with its surrounding quotes removed,
// and an empty field stays empty.
TEST(NameAfterBrowse, ThePickedFileOrTheFieldWithoutItsQuotes) {
    EXPECT_EQ(NameAfterBrowse(std::string("C:\\t\\x.log"), "\"D:\\my logs\\y.log\""), "C:\\t\\x.log");
    EXPECT_EQ(NameAfterBrowse(std::nullopt, "\"D:\\my logs\\y.log\""), "D:\\my logs\\y.log") << "Cancel";
    EXPECT_EQ(NameAfterBrowse(std::nullopt, "D:\\y.log"), "D:\\y.log");
    EXPECT_EQ(NameAfterBrowse(std::nullopt, ""), "") << "Cancel on an empty field still asks, with no name";
}

// Quotes are added only when the path holds a blank.
TEST(FieldTextForFile, QuotedOnlyWithABlank) {
    EXPECT_EQ(FieldTextForFile("C:\\logs\\jdedebug.log"), "C:\\logs\\jdedebug.log");
    EXPECT_EQ(FieldTextForFile("C:\\my logs\\jdedebug.log"), "\"C:\\my logs\\jdedebug.log\"");
}

// The field is unquoted, and its text up to and including the last backslash must exist as a
// folder. If it does not, or the field names no folder, the last folder, "C:\\last\\", is used.
TEST(BrowseStartFolder, TheFieldsFolderWhenItExistsElseTheLastOne) {
    const FileTest folders = Existing({"D:\\logs\\", "D:\\my logs\\"});
    const struct {
        const char* field;
        const char* opensIn;
    } cases[] = {
        {"D:\\logs\\jdedebug.log", "D:\\logs\\"},
        {"\"D:\\my logs\\jdedebug.log\"", "D:\\my logs\\"},  // a picked name with a blank
        {"D:\\logs\\not there yet.log", "D:\\logs\\"},       // the file need not exist, its folder must
        {"E:\\gone\\jdedebug.log", "C:\\last\\"},
        {"jdedebug.log", "C:\\last\\"},                       // no folder named
        {"", "C:\\last\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(BrowseStartFolder(c.field, "C:\\last\\", folders), c.opensIn) << c.field;
}

// Only names the FileTest knows pass, so a folder path or an empty name is refused.
TEST(AcceptsAsInput, ExistingFilesOnly) {
    const FileTest files = Existing({"C:\\t\\jdedebug.log"});
    EXPECT_TRUE(AcceptsAsInput("C:\\t\\jdedebug.log", files));
    EXPECT_FALSE(AcceptsAsInput("C:\\t", files)) << "a folder";
    EXPECT_FALSE(AcceptsAsInput("", files));
}

// Only the first "XX" is replaced, so "vXX and XX" keeps its second marker. "X X" is not a marker.
TEST(ProductLineWithVersion, TheFirstXXBecomesTheVersion) {
    const struct {
        const char* line;
        const char* shown;
    } cases[] = {
        {"Sifteron XX - trace optimizer", "Sifteron 1.3 - trace optimizer"},
        {"XX", "1.3"},
        {"vXX and XX", "v1.3 and XX"},
        {"no marker", "no marker"},
        {"X X", "X X"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProductLineWithVersion(c.line, "1.3"), c.shown) << c.line;
}

TEST(HelpPageAddress, AFileAddressWithItsSpecialBytesEscaped) {
    const struct {
        const char* folder;
        const char* anchor;
        const char* address;
    } cases[] = {
        {"C:\\Program Files\\Sifteron\\", "", "file:///C:/Program%20Files/Sifteron/help.html"},
        {"C:\\Tools\\", "AdditionalExport", "file:///C:/Tools/help.html#AdditionalExport"},
        {"C:\\100%\\#1\\", "", "file:///C:/100%25/%231/help.html"},
        {"C:\\Caf\xE9\\", "", "file:///C:/Caf\xE9/help.html"},  // the code page's letters stay
        {"\\\\server\\share\\", "", "file://server/share/help.html"},
        {"/opt/sifteron/", "", "file:///opt/sifteron/help.html"},
    };
    for (const auto& c : cases) EXPECT_EQ(HelpPageAddress(c.folder, c.anchor), c.address) << c.folder;
    // FileAddress escapes a full file path the same way, with no help.html appended.
    EXPECT_EQ(FileAddress("D:\\My Traces\\res_hotspots.html"), "file:///D:/My%20Traces/res_hotspots.html");
}

}  // namespace

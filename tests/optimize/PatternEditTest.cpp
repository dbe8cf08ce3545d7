#include <gtest/gtest.h>

#include "optimize/Patterns.h"
#include "tests/TestSupport.h"

namespace {

TEST(PatternFileToEdit, CopiesTheInstalledListOnceAndNeverOverTheUsersOwn) {
    TempDir dir;
    const std::string user = dir.Path("irrelevant.txt");
    const std::string installed = dir.Path("installed.txt");

    // Nothing anywhere: the installed name is handed on, nothing is created.
    EXPECT_EQ(PatternFileToEdit(user, installed), installed);
    EXPECT_FALSE(PathExists(user));

    WriteFileBytes(installed, "Entering JDB_\r\n");
    EXPECT_EQ(PatternFileToEdit(user, installed), user);
    EXPECT_EQ(ReadFileBytes(user), "Entering JDB_\r\n");

    // The user edits the copy; the second press opens it without copying again.
    WriteFileBytes(user, "mine\r\n");
    EXPECT_EQ(PatternFileToEdit(user, installed), user);
    EXPECT_EQ(ReadFileBytes(user), "mine\r\n");
}

TEST(PatternFileToEdit, AUserPlaceThatTakesNoFileOpensTheInstalledList) {
    TempDir dir;
    const std::string installed = dir.Path("installed.txt");
    WriteFileBytes(installed, "x\r\n");
    const std::string user = dir.Path("no such folder") + "/irrelevant.txt";
    EXPECT_EQ(PatternFileToEdit(user, installed), installed);
}

}  // namespace

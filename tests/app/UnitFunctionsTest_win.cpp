// The shared routines that meet Windows: the version resource and the size
// of a file another program holds.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/UnitFunctions.h"
#include "tests/TestSupport.h"

namespace {

TEST(VersionText, IsTheResourcesFileVersionShortened) {
    // tests/app/sifteron_tests.rc: FileVersion "1.23.0.0", numeric version 9.8.7.6.
    EXPECT_EQ(VersionText(), "1.23");
}

TEST(FileSizeOf, FileHeldOpenByAnotherWriter) {
    TempDir dir;
    const std::string path = dir.Path("jdedebug.log");
    WriteFileBytes(path, std::string(4096, 'x'));
    // The client keeps its trace open for writing and shares nothing.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(FileSizeOf(path), 4096);
    CloseHandle(held);
}

}  // namespace

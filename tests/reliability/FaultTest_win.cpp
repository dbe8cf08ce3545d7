// Faults that Windows stages: a file that another program holds open without
// sharing it (a running client keeps its jde.ini so at times), and files
// marked read-only, which even the administrator may not write.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/IniFile.h"
#include "app/SettingsStore.h"
#include "optimize/OptimizationRun.h"
#include "tests/TraceFolder.h"
#include "tests/reliability/FaultSupport.h"

namespace {

using reliability::EveryWriterOn;
using reliability::SmallTrace;

// Earlier content with a comment line, two sections and CRLF line ends; each byte check compares
// the file with it, so any rewrite, even one that only reorders keys or changes line ends, would
// fail the test.
const std::string kEarlier = "; kept as it is\r\n[DEBUG]\r\nOutput=NONE\r\n[OPTIMIZE]\r\nExcludeTime=1\r\n";

// Another program's handle on a file that shares nothing with anyone.
class Lock {
public:
    // Share mode 0 makes every other open of the file fail while this handle lives; OPEN_ALWAYS
    // creates the file if it is missing, and a failed open leaves INVALID_HANDLE_VALUE, which Held
    // reports.
    explicit Lock(const std::string& path)
        : handle_(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~Lock() { Release(); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Resetting the handle lets the destructor run after an explicit Release without closing it
    // twice.
    void Release() {
        if (Held()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

// Nobody else has the file open: it can be opened without sharing.
bool Closed(const std::string& path) {
    // An open without sharing succeeds only while no other handle is open on the file; the probe
    // closes again at the end of this function.
    Lock probe(path);
    return probe.Held();
}

// Counts every entry but "." and "..", and gives 0 when the folder cannot be searched.
size_t EntriesIn(const std::string& folder) {
    size_t count = 0;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
        if (std::string(entry.cFileName) != "." && std::string(entry.cFileName) != "..") ++count;
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    return count;
}


// Either write must throw IniWriteError with exactly this message; reaching ADD_FAILURE means
// nothing was thrown, and an exception of another type leaves the test.
void ExpectUnableToWrite(IniFile& file, bool wholeSave) {
    try {
        if (wholeSave) {
            SaveSettings(DefaultWindowSettings(), file);
        } else {
            file.WriteString("DEBUG", "Output", "FILE");
        }
        ADD_FAILURE() << "the write went through";
    } catch (const IniWriteError& error) {
        EXPECT_EQ(std::string(error.what()), "Unable to write to " + file.Path());
    }
}

TEST(ProfileFileFaultWindows, LockedOrReadOnlyFileKeepsItsBytes) {
    // Both faults are staged for a whole save and for the one-key write, each in a fresh folder.
    for (const bool wholeSave : {true, false}) {
        SCOPED_TRACE(wholeSave ? "saving Sifteron.ini" : "switching jde.ini");
        TempDir dir;
        const std::string path = dir.Path(wholeSave ? "Sifteron.ini" : "jde.ini");
        WriteFileBytes(path, kEarlier);
        // The same IniFile object meets the lock and then the read-only attribute.
        IniFile file(path);
        {
            Lock lock(path);
            ASSERT_TRUE(lock.Held());
            ExpectUnableToWrite(file, wholeSave);
            // A file that cannot be read reads as missing.
            EXPECT_EQ(file.ReadString("DEBUG", "Output", "missing"), "missing");
        }
        // The lock has been released at the end of the block, so this read succeeds and shows the
        // bytes untouched.
        EXPECT_EQ(ReadFileBytes(path), kEarlier);

        // Unlike the lock, read-only leaves the file readable, so the read below finds NONE.
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
        ExpectUnableToWrite(file, wholeSave);
        EXPECT_EQ(file.ReadString("DEBUG", "Output", "missing"), "NONE");
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(ReadFileBytes(path), kEarlier);
        // Only the ini itself may remain; a temporary file left behind by a failed save would
        // raise the count.
        EXPECT_EQ(EntriesIn(dir.Path("")), 1u) << "a stray file was left beside it";
    }
}

// A trace folder with a small trace that reaches every writer of a run.
class LockedRun : public TraceFolderTest {
protected:
    void SetUp() override {
        WriteFileBytes(input, SmallTrace(20));
        options = EveryWriterOn(input, dir.Path("out.log"));
    }

    // Only files that exist are probed, because the probe's OPEN_ALWAYS would create a missing
    // one.
    void ExpectAllClosed() {
        for (const char* name : {"jdedebug.log", "out.log", "out_funcs.log", "out_SQLs.log", "out.lor"}) {
            const std::string path = dir.Path(name);
            if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
                EXPECT_TRUE(Closed(path)) << name;
            }
        }
    }
};

// Holding the input or the optimized log stops the run before any report is created, so
// out_funcs.log never appears.
TEST_F(LockedRun, InputOrOutputHeldByAnotherProgram) {
    struct Case {
        const char* what;
        const char* held;
        RunStatus status;
        const char* message;
    };
    const Case cases[] = {
        {"the input is held", "jdedebug.log", RunStatus::InputNotOpened, "Cannot open input file"},
        {"the optimized log is held", "out.log", RunStatus::OutputNotCreated, "Cannot open output file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunOutcome outcome;
        {
            Lock lock(dir.Path(c.held));
            ASSERT_TRUE(lock.Held());
            // The lock ends before the checks, so ExpectAllClosed does not meet the test's own
            // handle.
            outcome = Run();
        }
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.error.text, c.message);
        EXPECT_FALSE(PathExists(dir.Path("out_funcs.log")));
        ExpectAllClosed();
        // Removes out.log, whether the run or the lock created it, so the next case starts without
        // it.
        DeleteFileA(dir.Path("out.log").c_str());
    }
}

// A held SQL report does not fail the run: it completes, reports one problem, and no out.lor is
// made.
TEST_F(LockedRun, ReportHeldByAnotherProgram) {
    {
        Lock lock(dir.Path("out_SQLs.log"));
        ASSERT_TRUE(lock.Held());
        EXPECT_EQ(Run().status, RunStatus::Completed);
    }
    EXPECT_EQ(problems, std::vector<std::string>{"Cannot create a file"});
    EXPECT_FALSE(PathExists(dir.Path("out.lor")));
    ExpectAllClosed();
}

TEST_F(LockedRun, ReadOnlyOptimizedLogKeepsItsBytes) {
    WriteFileBytes(dir.Path("out.log"), "an earlier result");
    ASSERT_TRUE(SetFileAttributesA(dir.Path("out.log").c_str(), FILE_ATTRIBUTE_READONLY));
    const RunOutcome outcome = Run();
    // Attributes are restored right after the run, before any check reads the file.
    SetFileAttributesA(dir.Path("out.log").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(outcome.status, RunStatus::OutputNotCreated);
    EXPECT_EQ(outcome.error.text, "Cannot open output file");
    EXPECT_EQ(ReadFileBytes(dir.Path("out.log")), "an earlier result");
    ExpectAllClosed();
}

}  // namespace

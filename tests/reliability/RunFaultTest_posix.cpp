// Faults of real files that only a POSIX system stages: a folder without
// write permission, a disk that fills up (the file-size limit, which holds
// for the administrator too), an input that is deleted while it is read.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "optimize/OptimizationRun.h"
#include "tests/FileSizeLimit_posix.h"
#include "tests/TraceFolder.h"
#include "tests/reliability/FaultSupport.h"

namespace {

using reliability::EveryWriterOn;
using reliability::OpenFileCount;
using reliability::SmallTrace;

// A trace folder with a trace larger than the write buffers hold, reaching
// every writer of a run.
class PosixRun : public TraceFolderTest {
protected:
    void SetUp() override {
        trace = SmallTrace(2000);  // about 2.4 MB
        WriteFileBytes(input, trace);
        options = EveryWriterOn(input, dir.Path("out.log"));
        openBefore = OpenFileCount();
    }

    void TearDown() override { EXPECT_EQ(OpenFileCount(), openBefore) << "a file was left open"; }

    std::string trace;
    int openBefore = -1;
};

TEST_F(PosixRun, ReadOnlyOutputFolder) {
    if (geteuid() == 0) GTEST_SKIP() << "the administrator writes into read-only folders";
    const std::string folder = dir.Path("results");
    std::filesystem::create_directory(folder);
    chmod(folder.c_str(), 0555);
    options.outputPath = folder + "/out.log";
    const RunOutcome outcome = Run();
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(outcome.status, RunStatus::OutputNotCreated);
    EXPECT_EQ(outcome.error.text, "Cannot open output file");
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(PosixRun, FullDisk) {
    struct Case {
        const char* what;
        bool dropEverything;  // every line is irrelevant: only the call log grows
        std::string fullFile;
    };
    const Case cases[] = {
        {"the optimized log fills the disk", false, "out.log"},
        {"the call log fills the disk", true, "out_funcs.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        options.ExcludeNonsence = c.dropEverything;
        if (c.dropEverything) WriteFileBytes(patterns, "Dec\r\n*\r\n \r\n");
        RunOutcome outcome;
        {
            FileSizeLimit limit(512 * 1024);
            outcome = Run();
        }
        EXPECT_EQ(outcome.status, RunStatus::Failed);
        EXPECT_EQ(outcome.error.text, "Cannot write to");
    EXPECT_EQ(outcome.error.path, dir.Path(c.fullFile));
        EXPECT_EQ(ReadFileBytes(input), trace);
    }
}

// A real "no space left on the device", as opposed to the size limit above.
TEST_F(PosixRun, OutputOnADeviceThatIsAlwaysFull) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    options.outputPath = "/dev/full";
    options.FunctionHierarchy = options.SQLList = options.BuildRefFile = false;  // no files beside it in /dev
    const RunOutcome outcome = Run();
    EXPECT_EQ(outcome.status, RunStatus::Failed);
    EXPECT_EQ(outcome.error.text, "Cannot write to");
    EXPECT_EQ(outcome.error.path, "/dev/full");
}

// The open input stays readable to the end, so the run completes with the
// whole trace; the results are those of an undisturbed run.
TEST_F(PosixRun, InputDeletedDuringThePass) {
    ASSERT_EQ(Run().status, RunStatus::Completed);
    const std::string undisturbed = ReadFileBytes(dir.Path("out.log"));
    environment.windowSize = 4096;
    bool deleted = false;
    observer.Progress = [this, &deleted](int, const std::string&) {
        if (!deleted) deleted = std::filesystem::remove(input);
    };
    const RunOutcome outcome = Run();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(outcome.status, RunStatus::Completed);
    EXPECT_EQ(ReadFileBytes(dir.Path("out.log")), undisturbed);
}

}  // namespace

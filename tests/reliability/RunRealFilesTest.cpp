// The same faults staged with real files, in ways that fail for every user,
// the administrator included: a name taken by a folder, a folder that is a
// file, an input cut short by another program while the pass reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "app/FileSystem.h"
#include "app/TemporaryFiles.h"
#include "app/WriteLock.h"
#include "optimize/OptimizationRun.h"
#include "tests/TraceFolder.h"
#include "tests/reliability/FaultSupport.h"

namespace {

using reliability::EveryWriterOn;
using reliability::OpenFileCount;
using reliability::SmallTrace;

// A trace folder with a small trace that reaches every writer of a run.
class RealFilesRun : public TraceFolderTest {
protected:
    void SetUp() override {
        trace = SmallTrace(200);
        WriteFileBytes(input, trace);
        options = EveryWriterOn(input, dir.Path("out.log"));
        openBefore = OpenFileCount();
    }

    void TearDown() override {
        EXPECT_EQ(OpenFileCount(), openBefore) << "a file was left open";
        EXPECT_EQ(ReadFileBytes(input), trace) << "the input was changed";
    }

    std::set<std::string> FolderEntries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path("")))
            names.insert(entry.path().filename().string());
        return names;
    }

    std::string trace;
    int openBefore = -1;
};

TEST_F(RealFilesRun, OutputFolderThatIsAFile) {
    WriteFileBytes(dir.Path("results"), "not a folder");
    options.outputPath = dir.Path("results") + "/out.log";
    const RunOutcome outcome = Run();
    EXPECT_EQ(outcome.status, RunStatus::OutputNotCreated);
    EXPECT_EQ(outcome.error.text, "Cannot open output file");
    EXPECT_EQ(FolderEntries(), (std::set<std::string>{"irrelevant.txt", "jdedebug.log", "results"}));
    EXPECT_EQ(ReadFileBytes(dir.Path("results")), "not a folder");
}

TEST_F(RealFilesRun, ReportFileThatCannotBeCreated) {
    std::filesystem::create_directory(dir.Path("out_funcs.log"));
    const RunOutcome outcome = Run();
    EXPECT_EQ(outcome.status, RunStatus::Completed);
    EXPECT_EQ(problems, std::vector<std::string>{"Cannot create a file"});
    EXPECT_EQ(outcome.results.funcsFile, "");
    EXPECT_EQ(outcome.results.sqlsFile, "");
    EXPECT_EQ(outcome.referenceFile, "");
    EXPECT_EQ(FolderEntries(), (std::set<std::string>{"irrelevant.txt", "jdedebug.log", "out.log", "out_funcs.log"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path("out_funcs.log")));
    EXPECT_EQ(outcome.linesWritten, outcome.linesCut);
}

// Another program cuts the trace short while the pass reads it (the client
// starts a new one).
TEST_F(RealFilesRun, InputCutShortDuringThePass) {
    environment.windowSize = 1024;
    bool cut = false;
    observer.Progress = [this, &cut](int, const std::string&) {
        if (cut) return;
        std::filesystem::resize_file(input, 0);
        cut = true;
    };
    const RunOutcome outcome = Run();
    ASSERT_TRUE(cut);
    EXPECT_EQ(outcome.status, RunStatus::Failed);
    EXPECT_EQ(outcome.error.text, "Cannot read input file");
    EXPECT_EQ(outcome.error.reason, "it got shorter while it was read");
    for (const char* report : {"out_funcs.log", "out_SQLs.log"}) {
        EXPECT_EQ(ReadFileBytes(dir.Path(report)).find("Total processing time"), std::string::npos) << report;
    }
    WriteFileBytes(input, trace);  // for the check after the test
}

// A run that fails or runs out of memory leaves the earlier results byte for
// byte, and no file of its own behind.
TEST_F(RealFilesRun, FailedRunKeepsTheEarlierResults) {
    const struct {
        const char* what;
        std::function<void()> fault;  // done at the first progress report
        std::string message;
    } cases[] = {
        {"the input is cut short", [this] { std::filesystem::resize_file(input, 0); },
         "Cannot read input file '" + input + "': it got shorter while it was read"},
        {"memory runs out", [] { throw std::bad_alloc(); },
         "Not enough memory '" + input + "': the analyses held 1 distinct business functions and 1 distinct "
                                         "statements"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"out.log", "out_funcs.log", "out_SQLs.log", "out.lor"})
            WriteFileBytes(dir.Path(name), std::string("earlier ") + name);
        const std::map<std::string, std::string> before = FolderContents(dir.Path(""));
        environment.windowSize = 1024;
        bool struck = false;
        observer.Progress = [&](int, const std::string&) {
            if (struck) return;
            struck = true;
            c.fault();
        };
        const RunOutcome outcome = Run();
        EXPECT_EQ(outcome.status, RunStatus::Failed);
        EXPECT_EQ(MessageLine(outcome.error), c.message);
        WriteFileBytes(input, trace);
        EXPECT_EQ(FolderContents(dir.Path("")), before);
    }
}

// What makes a run impossible is found when it opens its files, before it
// reads a line: an earlier optimized log that is read-only stays as it is.
TEST_F(RealFilesRun, ReadOnlyEarlierResult) {
    const std::string earlier = dir.Path("out.log");
    WriteFileBytes(earlier, "earlier out.log");
    std::filesystem::permissions(earlier, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                              std::filesystem::perms::others_read);
    const std::map<std::string, std::string> before = FolderContents(dir.Path(""));
    const RunOutcome outcome = Run();
    std::filesystem::permissions(earlier, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    EXPECT_EQ(outcome.status, RunStatus::OutputNotCreated);
    EXPECT_EQ(MessageLine(outcome.error), "Cannot open output file '" + earlier + "': it is read-only");
    EXPECT_EQ(outcome.linesCut, 0);
    EXPECT_EQ(FolderContents(dir.Path("")), before);
}

// A second run on results that another run is writing is refused at once:
// their bytes would mix.
TEST_F(RealFilesRun, ResultsAnotherRunIsWriting) {
    WriteFileBytes(dir.Path("out.log"), "earlier out.log");
    {
        const std::unique_ptr<WriteLock> other = ClaimForWriting(dir.Path("out.log"));
        ASSERT_TRUE(other);
        EXPECT_FALSE(ClaimForWriting(dir.Path("./out.log"))) << "any spelling of the name counts";
        const RunOutcome outcome = Run();
        EXPECT_EQ(outcome.status, RunStatus::OutputNotCreated);
        EXPECT_EQ(MessageLine(outcome.error),
                  "Cannot open output file '" + dir.Path("out.log") + "': another run of Sifteron is writing it");
        EXPECT_EQ(ReadFileBytes(dir.Path("out.log")), "earlier out.log");
    }
    {
        const std::unique_ptr<WriteLock> other = ClaimForWriting(dir.Path("out_SQLs.log"));
        EXPECT_EQ(Run().status, RunStatus::Completed);
        EXPECT_EQ(problems, std::vector<std::string>{"Cannot create a file"});
        EXPECT_FALSE(PathExists(dir.Path("out_SQLs.log")));
    }
    EXPECT_TRUE(ClaimForWriting(dir.Path("out.log"))) << "a run's claims end with it";
}

// An interruption removes the results under way; those in place stay.
TEST_F(RealFilesRun, InterruptionRemovesTheResultsUnderWay) {
    std::string temporary;
    std::FILE* file = CreateReplacement(dir.Path("out.log"), temporary);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(PathExists(temporary));
    RemoveNotedTemporaryFiles();
    std::fclose(file);
    EXPECT_FALSE(PathExists(temporary));
    EXPECT_EQ(FolderContents(dir.Path("")).count("out.log"), 0u);
}

// The trace grows while it is read, past its size at the start, and is then
// emptied and begun anew (the client restarted): the next read sees the file
// shorter than what was read of it, and the input says so instead of going
// on into the new trace.
TEST_F(RealFilesRun, InputEmptiedAfterItGrew) {
    const std::unique_ptr<InputStream> in = RealFileSystem().OpenInput(input);
    ASSERT_TRUE(in);
    std::vector<char> buffer(trace.size());
    size_t count = 0;
    ASSERT_TRUE(in->Read(buffer.data(), buffer.size(), count));
    EXPECT_EQ(count, trace.size());
    WriteFileBytes(input, trace + trace);  // it grew
    ASSERT_TRUE(in->Read(buffer.data(), 100, count));
    EXPECT_EQ(count, 100u);
    WriteFileBytes(input, "Dec 12 11:00:00.000\tnew\t- a new trace\r\n");
    EXPECT_FALSE(in->Read(buffer.data(), buffer.size(), count));
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(in->Shrank());
    WriteFileBytes(input, trace);  // for the check after the test
}

}  // namespace

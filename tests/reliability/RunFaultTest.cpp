// A run meets a full disk, a flush that fails, a file that cannot be created,
// an input that disappears or shrinks: it ends with the message the user
// needs, closes every file, and never finishes the reports of a failed run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "optimize/OptimizationRun.h"
#include "tests/reliability/FaultSupport.h"
#include "tests/TestSupport.h"

namespace {

using reliability::EveryWriterOn;
using reliability::FaultyFiles;
using reliability::SmallTrace;

const std::string kInput = "jdedebug.log";
const std::string kOutput = "out.log";
const std::string kFuncs = "out_funcs.log";
const std::string kSqls = "out_SQLs.log";
const std::string kReference = "out.lor";
const std::string kClosingText = "Total processing time: ";

class FaultyRun : public ::testing::Test {
protected:
    void SetUp() override {
        files.input = SmallTrace(40);
        environment.files = &files;
        environment.today = kToday;
        environment.windowSize = 256;
    }

    RunOutcome Run() {
        RunObserver observer;
        observer.Problem = [this](const RunMessage& message) { problems.push_back(message.text); };
        ExtraSettings extra;
        extra.ExportAllFuncCalls = true;
        return RunOptimization(options, extra, environment, observer);
    }

    // A failed run closed everything; a pass that failed finished no report.
    void ExpectFailedAndClosed(const RunOutcome& outcome, const std::string& message, bool duringPass = true) {
        EXPECT_EQ(outcome.status, RunStatus::Failed);
        EXPECT_EQ(MessageLine(outcome.error), message);
        EXPECT_EQ(outcome.error.caption, "Error");
        EXPECT_EQ(files.OpenStreams(), 0) << "a file was left open";
        if (!duringPass) return;
        for (const auto& [name, bytes] : files.Written()) {
            EXPECT_EQ(bytes.find(kClosingText), std::string::npos) << name << " was finished as if all went well";
        }
    }

    FaultyFiles files;
    OptimizeOptions options = EveryWriterOn(kInput, kOutput);
    RunEnvironment environment;
    std::vector<std::string> problems;
};

TEST_F(FaultyRun, FullDiskOrFailedFlushOfAnyFile) {
    struct Case {
        const char* what;
        std::string file;
        size_t room;  // SIZE_MAX: the disk holds it all, but the flush at closing fails
        bool duringPass;
        bool callLog = true;
    };
    const Case cases[] = {
        {"optimized log, during the pass", kOutput, 500, true},
        {"call log, during the pass", kFuncs, 500, true},
        {"reference header", kReference, 999, true},
        {"reference records", kReference, 1000 + 8 * 3, true},
        {"functions report, at its closing text", kFuncs, 100, false, false},
        {"SQL report, at its closing text", kSqls, 10, false},
        {"optimized log, at closing", kOutput, SIZE_MAX, false},
        {"functions report, at closing", kFuncs, SIZE_MAX, false},
        {"SQL report, at closing", kSqls, SIZE_MAX, false},
        {"reference file, at closing", kReference, SIZE_MAX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files.room.clear();
        files.failingClose.clear();
        if (c.room == SIZE_MAX) {
            files.failingClose.insert(c.file);
        } else {
            files.room[c.file] = c.room;
        }
        options.ExportAllFuncCalls = c.callLog;
        problems.clear();
        ExpectFailedAndClosed(Run(), "Cannot write to '" + c.file + "'", c.duringPass);
        EXPECT_TRUE(problems.empty());
    }
}

TEST_F(FaultyRun, InputThatDisappearsOrShrinks) {
    struct Case {
        const char* what;
        size_t readable;
        int64_t claimedExtra;
        std::string message;
        bool emptied = false;
    };
    const Case cases[] = {
        {"gone in the middle of the pass", 2000, 0, "Cannot read input file 'jdedebug.log'"},
        {"gone before the first read", 0, 0, "Cannot read input file 'jdedebug.log'"},
        {"shorter in the middle of the pass", SIZE_MAX, 5000,
         "Cannot read input file 'jdedebug.log': it got shorter while it was read"},
        {"emptied and begun anew in the middle of the pass", 2000, 0,
         "Cannot read input file 'jdedebug.log': it got shorter while it was read", true},
    };
    const std::string trace = files.input;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files.readableBytes = c.readable;
        files.emptiedThen = c.emptied;
        files.claimedSize = static_cast<int64_t>(trace.size()) + c.claimedExtra;
        ExpectFailedAndClosed(Run(), c.message);
    }
}

TEST_F(FaultyRun, FilesThatCannotBeCreated) {
    // Without any fault, for comparison.
    ASSERT_EQ(Run().status, RunStatus::Completed);
    const std::string fullLog = files.Written().at(kOutput);

    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> created;  // in the order of creation
    };
    const Case cases[] = {
        {"functions report", kFuncs, {kOutput}},
        {"SQL report", kSqls, {kOutput, kFuncs}},
        {"reference file", kReference, {kOutput, kFuncs, kSqls}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FaultyFiles faulty;
        faulty.input = files.input;
        faulty.notCreatable = {c.file};
        environment.files = &faulty;
        problems.clear();
        const RunOutcome outcome = Run();
        // The run goes on with what it has; the files after the one that
        // failed are not attempted.
        EXPECT_EQ(outcome.status, RunStatus::Completed);
        EXPECT_EQ(problems, std::vector<std::string>{"Cannot create a file"});
        EXPECT_EQ(faulty.Created(), c.created);
        EXPECT_EQ(faulty.Written().at(kOutput), fullLog);
        EXPECT_EQ(faulty.OpenStreams(), 0);
    }

    FaultyFiles noOutput;
    noOutput.input = files.input;
    noOutput.notCreatable = {kOutput};
    environment.files = &noOutput;
    problems.clear();
    const RunOutcome outcome = Run();
    EXPECT_EQ(outcome.status, RunStatus::OutputNotCreated);
    EXPECT_EQ(outcome.error.text, "Cannot open output file");
    EXPECT_EQ(outcome.error.caption, "Errior");
    EXPECT_TRUE(noOutput.Created().empty());
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(noOutput.OpenStreams(), 0);
}

// Both faults end in an input with nothing left to read; neither may pass
// for an empty input, which ends quietly as done.
TEST_F(FaultyRun, EmptyInputAfterAFaultIsNoSuccess) {
    files.input.clear();
    files.room[kReference] = 10;
    ExpectFailedAndClosed(Run(), "Cannot write to '" + kReference + "'");

    files.room.clear();
    files.claimedSize = 5000;
    ExpectFailedAndClosed(Run(), "Cannot read input file '" + kInput + "': it got shorter while it was read");
}

// Past 2 GiB of input the reference file ends early (its records hold 32-bit
// offsets). Closing it then is the last write it gets, and a disk that is
// full at that moment must not go unnoticed.
TEST_F(FaultyRun, ReferenceFileEndedEarlyThatCannotBeFlushed) {
    files.input = "Dec 12 10:00:00.010 first line\r\nDec 12 10:00:00.020 beyond 2 GiB\r\n";
    files.blankBytes = size_t{1} << 31;  // a run of line ends: no memory, few lines
    files.failingClose = {kReference};
    environment.windowSize = 0;
    options.FunctionHierarchy = options.SQLList = false;
    const RunOutcome outcome = Run();
    ASSERT_EQ(outcome.notices.size(), 1u);
    ExpectFailedAndClosed(outcome, "Cannot write to '" + kReference + "'", false);
}

}  // namespace

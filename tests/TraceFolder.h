// What the tests of a whole run start from: a scratch folder for a trace
// (jdedebug.log), the optimized log's name beside it (res_jdedebug.log) and a
// small pattern list, with the options and the environment of a run over
// them, on a fixed date.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "optimize/OptimizationRun.h"
#include "tests/TestSupport.h"

class TraceFolderTest : public ::testing::Test {
protected:
    TraceFolderTest();

    // Writes the trace into the folder and runs the pass over it.
    RunOutcome Run(const std::string& trace);
    // Runs the pass over the trace the folder holds.
    RunOutcome Run();

    std::string Output() const { return ReadFileBytes(output); }

    TempDir dir;
    const std::string input = dir.Path("jdedebug.log");
    const std::string output = dir.Path("res_jdedebug.log");
    const std::string patterns = dir.Path("irrelevant.txt");  // drops the JDB_ bookkeeping lines
    OptimizeOptions options;  // the input and the output; the rest as a new record has it
    ExtraSettings extra;
    RunEnvironment environment;  // the pattern list and kToday
    RunObserver observer;        // notes every progress text and every problem below
    std::vector<std::string> progress;
    std::vector<std::string> problems;
};

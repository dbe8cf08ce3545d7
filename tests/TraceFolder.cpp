/*
 * Sets up each whole-run test: the constructor writes the two-line pattern list before any Run and
 * points the options and the environment at the fixture's paths. The observer records every
 * progress text and every problem text, so a test can inspect them after a Run.
 */
#include "tests/TraceFolder.h"

TraceFolderTest::TraceFolderTest() {
    WriteFileBytes(patterns, "Entering JDB_\r\nExiting JDB_\r\n");
    options.inputAsTyped = input;
    options.inputPath = input;
    options.outputPath = output;
    environment.patternFiles = {patterns};
    environment.today = kToday;
    observer.Progress = [this](int, const std::string& text) { progress.push_back(text); };
    observer.Problem = [this](const RunMessage& message) { problems.push_back(message.text); };
}

RunOutcome TraceFolderTest::Run(const std::string& trace) {
    WriteFileBytes(input, trace);
    return Run();
}

// The same options, extra settings, environment and observer are used on each call, so a test can
// change any of them between Runs.
RunOutcome TraceFolderTest::Run() { return RunOptimization(options, extra, environment, observer); }

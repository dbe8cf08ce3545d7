// The rows the results chooser offers after a run: the optimized log, the
// functions report and the SQL report, each with its size, and which of them
// are opened when the chooser closes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ChooserRow {
    std::string file;  // empty when the run did not write it
    std::string sizeText;
    bool enabled = false;
    bool checked = false;
};

// In row order: optimized log, functions report, SQL report.
using ChooserFiles = std::array<std::string, 3>;
using ChooserRows = std::array<ChooserRow, 3>;
using ChooserChecks = std::array<bool, 3>;

// A file the run wrote is offered enabled and checked with its size; one it
// did not write is disabled and unchecked with the size text of 0. A file
// that has vanished since shows the size text of 0 and stays offered.
ChooserRows ResultsChooserRows(const ChooserFiles& files,
                               const std::function<int64_t(const std::string&)>& sizeOf);

// The files to open, in row order: the checked rows that name a file when
// the chooser closed with OK, none when it closed any other way.
std::vector<std::string> FilesToOpen(const ChooserRows& rows, const ChooserChecks& checked, bool closedWithOk);

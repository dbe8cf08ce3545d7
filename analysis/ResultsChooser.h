// The rows the results chooser offers after a run: the optimized log, the
// functions report and the SQL report, each with its size, then the hot-spot
// page when the run wrote one; and which of them are opened when the chooser
// closes.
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
    bool shown = true;       // the hot-spot page's row shows only when the run wrote the page
    bool inBrowser = false;  // the page opens in the browser; the text files with their programs
};

// In row order: optimized log, functions report, SQL report, hot-spot page.
inline constexpr size_t kHotSpotsRow = 3;
using ChooserFiles = std::array<std::string, 4>;
using ChooserRows = std::array<ChooserRow, 4>;
using ChooserChecks = std::array<bool, 4>;

// A file the run wrote is offered enabled and checked with its size; one it
// did not write is disabled and unchecked with the size text of 0. A file
// that has vanished since shows the size text of 0 and stays offered. The
// first three rows always show; without a hot-spot page the chooser is as
// it always was.
ChooserRows ResultsChooserRows(const ChooserFiles& files,
                               const std::function<int64_t(const std::string&)>& sizeOf);

// How many rows show: 3, or 4 with the hot-spot page.
size_t ShownRowCount(const ChooserRows& rows);

struct FileToOpen {
    std::string file;
    bool inBrowser = false;
    bool operator==(const FileToOpen&) const = default;
};

// The files to open, in row order: the checked rows that name a file when
// the chooser closed with OK, none when it closed any other way.
std::vector<FileToOpen> FilesToOpen(const ChooserRows& rows, const ChooserChecks& checked, bool closedWithOk);

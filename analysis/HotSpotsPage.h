// The hot-spot page and its tables as CSV files, built from a HotSpotReport.
//
// The page is one self-contained HTML file: its style and script are inside
// it, it loads nothing, and it reads the trace's 8-bit text as Windows-1252.
// Every text that comes from the trace is escaped, so a name holding markup
// or quotes shows as text and runs nothing. The CSV files follow RFC 4180
// (CR LF line ends, fields with a comma, quote or line break in double
// quotes) and give times in whole milliseconds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/HotSpots.h"

// What the page says about the trace itself.
struct HotSpotTrace {
    std::string path;  // as the user named it
    int64_t bytes = 0;  // read
    int64_t lines = 0;  // read
    std::string program;  // the program and version that wrote the page
};

// Receives the text piece by piece; returns false to stop.
using HotSpotSink = std::function<bool(std::string_view piece)>;

// The tables of the page show at most this many rows each; the CSV files
// hold them all.
inline constexpr size_t kPageTableRows = 1000;

bool WriteHotSpotsPage(const HotSpotReport& report, const HotSpotTrace& trace, const HotSpotSink& put);
bool WriteHotSpotFunctionsCsv(const HotSpotReport& report, const HotSpotSink& put);
bool WriteHotSpotStatementsCsv(const HotSpotReport& report, const HotSpotSink& put);

// Text as HTML character data or attribute value: & < > " ' as references,
// control characters as the replacement character.
std::string HtmlText(std::string_view text);

// One CSV field: in double quotes (and its quotes doubled) when it holds a
// comma, a quote or a line break or begins or ends with a blank. A text that
// a spreadsheet would take for a formula (it begins with = + - @) gets a
// leading apostrophe first.
std::string CsvField(std::string_view text);

// The first rows of the two main tables, for a front end to show.
struct HotSpotLeader {
    std::string name;
    int64_t ms = 0;     // self time of a function, total time of a statement
    int64_t count = 0;  // its calls or executions
};
struct HotSpotLeaders {
    int64_t functionsMs = 0;   // the time spent in business functions
    int64_t statementsMs = 0;  // and in statements
    std::vector<HotSpotLeader> functions;   // by self time
    std::vector<HotSpotLeader> statements;  // by total time
};
HotSpotLeaders LeadersOf(const HotSpotReport& report, size_t count = 5);

// The style sheet and the script the page carries inside it.
extern const std::string_view kHotSpotsStyle;
extern const std::string_view kHotSpotsScript;

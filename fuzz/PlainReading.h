// A plain reading of a trace, byte by byte, from the README's description of
// the line cutting, the start time and the time and module removal alone:
// none of the pass's code, so that the fuzz target can hold the pass to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A byte that ends a line: 0 to 8 and 10 to 13 (TAB is ordinary text).
bool IsLineEndByte(char c);

// The text of the input line that starts at `offset`.
std::string InputLineAt(std::string_view input, size_t offset);

struct CutLine {
    size_t offset = 0;
    int64_t number = 0;
    std::string text;  // empty for a line that starts with a skipped control byte
};

// Every line of an input, blank lines swallowed by the line end before them.
std::vector<CutLine> CutLines(std::string_view input);

// Whether a line meets the start time: a stamped line whose time of day is at
// or after it and less than 12 hours later; texts that are no clock time
// must be equal.
bool MeetsStartTime(std::string_view line, std::string_view timeFrom);

// A line as the optimized log shows it with the time and module options.
std::string Shown(const std::string& line, bool excludeTime, bool excludeModule);

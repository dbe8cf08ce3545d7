// Number formats of the reports: fixed-point with a full stop whatever the
// locale, right-aligned with leading blanks to a minimum width, never cut.
// Every figure comes from exact whole milliseconds and is rounded exactly,
// a tie going away from zero, so that the reports are the same on every
// platform and compiler.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// numerator / denominator (denominator above 0) with `decimals` decimals.
// A value that rounds to zero is written without a minus sign.
std::string FixedRatio(int64_t numerator, int64_t denominator, int width, int decimals);

// Milliseconds as seconds with `decimals` (0 to 3) decimals.
std::string FixedMs(int64_t ms, int width, int decimals);

// Seconds per call, 3 decimals in 8 characters.
std::string SecondsPerCall(int64_t ms, int64_t calls);

// "    " + the share of the trace in percent with 1 decimal in 4 characters
// + "%"; empty when the trace has no span.
std::string ShareOfTrace(int64_t ms, double totalTraceSeconds);

// The text with blanks appended up to `width` characters; a longer text whole.
std::string PadRight(std::string_view text, int width);

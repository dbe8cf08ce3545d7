// Number formats of the reports: fixed-point with a full stop whatever the
// locale, right-aligned with leading blanks to a minimum width, never cut.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Milliseconds as seconds with `decimals` (0 to 3) decimals. The exact value
// is rounded, a tie going away from zero.
std::string FixedMs(int64_t ms, int width, int decimals);

// A floating-point value (averages, shares) with `decimals` decimals.
std::string Fixed(double value, int width, int decimals);

// The text with blanks appended up to `width` characters; a longer text whole.
std::string PadRight(std::string_view text, int width);

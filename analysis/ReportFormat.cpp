/*
 * FixedRatio does all rounding in whole integers and writes the digits backwards into a buffer.
 * The other formats only choose its numerator, denominator and width, and both pad helpers only
 * ever lengthen text.
 */
#include "analysis/ReportFormat.h"

#include <cmath>

namespace {

std::string AlignRight(std::string text, int width) {
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    return text;
}

}  // namespace

std::string FixedRatio(int64_t numerator, int64_t denominator, int width, int decimals) {
    const bool negative = numerator < 0;
    int64_t scaled = negative ? -numerator : numerator;
    for (int i = 0; i < decimals; ++i) scaled *= 10;
    int64_t units = scaled / denominator;
    // Twice the remainder is compared with the divisor: 7/2 at 0 decimals is 3 remainder 1, and 2
    // >= 2 gives 4.
    if (2 * (scaled % denominator) >= denominator) ++units;  // ties away from zero
    // -0.4 at 0 decimals rounds to units 0, so it prints "0", not "-0".
    const bool showMinus = negative && units != 0;

    // Digits from the right: the decimals, the point, the whole part.
    char buffer[40];
    char* at = buffer + sizeof buffer;
    for (int i = 0; i < decimals; ++i) {
        *--at = static_cast<char>('0' + units % 10);
        units /= 10;
    }
    if (decimals > 0) *--at = '.';
    // do-while writes at least one whole digit: 50 ms at 3 decimals is units 50, which prints
    // "0.050".
    do {
        *--at = static_cast<char>('0' + units % 10);
        units /= 10;
    } while (units != 0);
    if (showMinus) *--at = '-';
    return AlignRight(std::string(at, buffer + sizeof buffer), width);
}

std::string FixedMs(int64_t ms, int width, int decimals) { return FixedRatio(ms, 1000, width, decimals); }

// 1500 ms over 2 calls is 1500000/2000 = 750 units, printed as "0.750".
std::string SecondsPerCall(int64_t ms, int64_t calls) { return FixedRatio(ms, 1000 * calls, 8, 3); }

std::string ShareOfTrace(int64_t ms, double totalTraceSeconds) {
    // The span is a whole number of milliseconds divided by 1000.
    const int64_t totalMs = std::llround(totalTraceSeconds * 1000.0);
    // The negated test also rejects NaN, and a span under 0.5 ms rounds to 0 and gives empty.
    if (!(totalTraceSeconds > 0.0) || totalMs <= 0) return {};
    // 250 ms of a 1.0 s trace is 25000/1000 at 1 decimal, which gives "25.0".
    return "    " + FixedRatio(ms * 100, totalMs, 4, 1) + "%";
}

std::string PadRight(std::string_view text, int width) {
    std::string padded(text);
    if (static_cast<int>(padded.size()) < width) padded.append(static_cast<size_t>(width) - padded.size(), ' ');
    return padded;
}

#include "analysis/ReportFormat.h"

#include <cmath>
#include <cstdio>

namespace {

std::string AlignRight(std::string text, int width) {
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    return text;
}

// A value that rounds to zero is written without a sign.
std::string DropNegativeZero(std::string text) {
    if (!text.empty() && text[0] == '-' && text.find_first_of("123456789") == std::string::npos) text.erase(0, 1);
    return text;
}

}  // namespace

std::string FixedMs(int64_t ms, int width, int decimals) {
    int64_t scale = 1;
    for (int i = decimals; i < 3; ++i) scale *= 10;
    const bool negative = ms < 0;
    const int64_t magnitude = negative ? -ms : ms;
    int64_t units = magnitude / scale;
    if (2 * (magnitude % scale) >= scale) ++units;  // ties away from zero
    const bool showMinus = negative && units != 0;  // no minus before a zero
    // Digits from the right: the decimals, the point, the whole part.
    char buffer[32];
    char* at = buffer + sizeof buffer;
    for (int i = 0; i < decimals; ++i) {
        *--at = static_cast<char>('0' + units % 10);
        units /= 10;
    }
    if (decimals > 0) *--at = '.';
    do {
        *--at = static_cast<char>('0' + units % 10);
        units /= 10;
    } while (units != 0);
    if (showMinus) *--at = '-';
    return AlignRight(std::string(at, buffer + sizeof buffer), width);
}

std::string Fixed(double value, int width, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return AlignRight(DropNegativeZero(buffer), width);
}

std::string PadRight(std::string_view text, int width) {
    std::string padded(text);
    if (static_cast<int>(padded.size()) < width) padded.append(static_cast<size_t>(width) - padded.size(), ' ');
    return padded;
}

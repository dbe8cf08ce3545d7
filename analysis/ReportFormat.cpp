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
    int64_t divisor = 1;
    for (int i = 0; i < decimals; ++i) divisor *= 10;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%lld", negative && units != 0 ? "-" : "",
                  static_cast<long long>(units / divisor));
    std::string text = buffer;
    if (decimals > 0) {
        std::snprintf(buffer, sizeof buffer, ".%0*lld", decimals & 3, static_cast<long long>(units % divisor));
        text += buffer;
    }
    return AlignRight(std::move(text), width);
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

#include "fuzz/PlainReading.h"

#include <algorithm>

bool IsLineEndByte(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 14 && b != '\t';
}

std::string InputLineAt(std::string_view input, size_t offset) {
    std::string line;
    size_t i = offset;
    if (i < input.size() && input[i] == '\0') {
        line = " ";
        ++i;
    }
    while (i < input.size() && !IsLineEndByte(input[i])) line.push_back(input[i++]);
    return line;
}

// A NUL that starts a line becomes a blank of it; a control byte 1-8, 11 or
// 12 that starts one is skipped and leaves the line without text.
std::vector<CutLine> CutLines(std::string_view input) {
    std::vector<CutLine> lines;
    size_t i = 0;
    while (i < input.size()) {
        CutLine line{i, static_cast<int64_t>(lines.size()), {}};
        const auto first = static_cast<unsigned char>(input[i]);
        const bool skipped = (first >= 1 && first <= 8) || first == 11 || first == 12;
        if (first == 0) line.text = " ";
        if (first == 0 || skipped) ++i;
        while (i < input.size() && !IsLineEndByte(input[i])) line.text.push_back(input[i++]);
        while (i < input.size() && (input[i] == '\r' || input[i] == '\n')) ++i;
        if (skipped) line.text.clear();
        lines.push_back(std::move(line));
    }
    return lines;
}

namespace {

bool IsStamped(std::string_view line) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return line.size() >= 10 && line[3] == ' ' && digit(line[4]) && line[6] == ' ' && line[9] == ':';
}

// Seconds since midnight of an "hh:mm:ss" text, or nothing.
std::optional<int> ClockTime(std::string_view text) {
    const auto two = [&text](size_t at) {
        const char a = text[at], b = text[at + 1];
        return a >= '0' && a <= '9' && b >= '0' && b <= '9' ? (a - '0') * 10 + (b - '0') : -1;
    };
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
    const int h = two(0), m = two(3), s = two(6);
    if (h < 0 || m < 0 || s < 0 || h > 23 || m > 59 || s > 59) return std::nullopt;
    return h * 3600 + m * 60 + s;
}

}  // namespace

bool MeetsStartTime(std::string_view line, std::string_view timeFrom) {
    if (!IsStamped(line)) return false;
    const std::string_view text = line.substr(7, 8);
    const std::optional<int> at = ClockTime(text), from = ClockTime(timeFrom);
    if (!at || !from) return text == timeFrom;
    return ((*at - *from) % 86400 + 86400) % 86400 < 43200;
}

// The time and module fields end at the first and second TAB, except that a
// first TAB beyond index 26 with the line's first dash at index 20 makes that
// dash the first separator and the TAB the second. A rewrite that needs a
// separator the line lacks leaves it alone; a stamped line that keeps its
// time loses its first 7 characters (month and day).
std::string Shown(const std::string& line, bool excludeTime, bool excludeModule) {
    if (!IsStamped(line)) return line;
    const size_t tab = line.find('\t');
    size_t first = tab, second = tab == std::string::npos ? tab : line.find('\t', tab + 1);
    if (tab != std::string::npos && tab > 26 && line.find('-') == 20) {
        first = 20;
        second = tab;
    }
    const bool bothFound = second != std::string::npos;
    std::string text = line;
    if (excludeTime && excludeModule) {
        if (bothFound) text = line.substr(std::min(line.size(), second + 3));
    } else if (excludeTime) {
        if (first != std::string::npos) text = line.substr(first + 1);
    } else if (excludeModule) {
        if (bothFound) text = line.substr(0, first) + line.substr(second);
    }
    if (!excludeTime) text.erase(0, 7);
    return text;
}

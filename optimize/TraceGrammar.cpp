/*
 * Reads the fixed layout of a trace line and does the arithmetic on its time stamps.
 * ParseTraceTime reads hours, minutes, seconds and milliseconds at fixed offsets and places them
 * on a day number from DayNumber. TraceTimeMillis turns any stamp or duration back into whole
 * milliseconds, and DurationMs, TraceTimeDiff and FormatTraceDuration all work through those
 * milliseconds, with WrapMidnight correcting a difference that crossed midnight. The call and
 * return helpers find the marker texts with FindText, read the level digits through
 * LevelAfterMarker, and get the function name by cutting the text at " for ", "." or " from ".
 */
#include "optimize/TraceGrammar.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "base/Text.h"

namespace {

constexpr int64_t kMsPerDay = 86'400'000;
// The cut-off WrapMidnight uses: only a difference more negative than minus 12 hours counts as
// having crossed midnight.
constexpr int64_t kHalfDayMs = kMsPerDay / 2;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Two or three decimal digits at `pos`, or -1.
int ReadDigits(std::string_view line, size_t pos, size_t count) {
    // Checked before the loop so that a field past the end of a short line gives -1 instead of an
    // index beyond the text.
    if (pos + count > line.size()) return -1;
    int value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (!IsDigit(line[i])) return -1;
        value = value * 10 + (line[i] - '0');
    }
    return value;
}

// Days from 1899-12-30 to the given civil date (proleptic Gregorian).
int64_t DayNumber(int year, unsigned month, unsigned day) {
    // Howard Hinnant's days_from_civil, shifted from 1970-01-01.
    year -= month <= 2;
    // year now counts March-based years, so a leap day falls at the end of its year. era is the
    // floor of year / 400, and for a negative year 399 is subtracted first so the division rounds
    // down, not toward zero.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    // The day of a year that starts on March 1: March gives month index 0 and February gives 11,
    // and (153 * index + 2) / 5 is the day on which that month starts.
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // era * 146097 counts the days of the whole 400-year cycles; the two constants then move the
    // origin to the one named above.
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + 25569;
}

std::optional<int> LevelAfterMarker(std::string_view text) {
    const size_t at = FindText(text, kLevelMarker);
    if (at == std::string_view::npos) return std::nullopt;
    // The + 1 skips the single character right after "BSFNLevel =", so the digits must start one
    // place later; "BSFNLevel = 7" gives 7.
    size_t pos = at + kLevelMarker.size() + 1;
    int64_t value = 0;
    size_t digits = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        value = value * 10 + (text[pos] - '0');
        // The value is checked after each digit, so it never goes above INT32_MAX before the next
        // * 10, and the int64_t cannot overflow however many digits follow.
        if (value > INT32_MAX) return std::nullopt;
        ++pos;
        ++digits;
    }
    // A marker followed by a non-digit, or a level such as 51, gives no level.
    if (digits == 0 || value > kMaxTrackedLevel) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

Separators FindSeparators(std::string_view line) {
    const size_t firstTab = line.find('\t');
    if (firstTab == std::string_view::npos) return {};
    const size_t secondTab = line.find('\t', firstTab + 1);
    return SeparatorsFromTabs(line, static_cast<int64_t>(firstTab),
                              secondTab == std::string_view::npos ? -1 : static_cast<int64_t>(secondTab));
}

Separators SeparatorsFromTabs(std::string_view line, int64_t firstTab, int64_t secondTab) {
    if (firstTab < 0) return {};
    // The dash counts only when it is the line's first dash and stands at
    // index 20, with the first TAB beyond 26.
    if (firstTab > 26 && line[20] == '-' && std::memchr(line.data(), '-', 20) == nullptr) return {20, firstTab};
    return {firstTab, secondTab};
}

bool IsTimedLine(std::string_view line) {
    return line.size() >= 10 && line[3] == ' ' && IsDigit(line[4]) && line[6] == ' ' &&
           line[9] == ':';
}

std::string_view TimeOfDayText(std::string_view line) {
    // A line of 7 characters or fewer has no time field; a longer line shorter than 15 gives the
    // shorter remainder.
    if (line.size() <= 7) return {};
    return line.substr(7, 8);
}

std::optional<int> ClockSeconds(std::string_view t) {
    if (t.size() != 8 || t[2] != ':' || t[5] != ':') return std::nullopt;
    const int h = ReadDigits(t, 0, 2), m = ReadDigits(t, 3, 2), s = ReadDigits(t, 6, 2);
    // Example: "10:00:01" gives 36001; "24:00:00" gives nothing.
    if (h < 0 || m < 0 || s < 0 || h >= 24 || m >= 60 || s >= 60) return std::nullopt;
    return h * 3600 + m * 60 + s;
}

double TodayDayNumber() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // tm_year counts from 1900 and tm_mon from 0, hence the + 1900 and + 1.
    return static_cast<double>(DayNumber(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                         static_cast<unsigned>(local.tm_mday)));
}

TraceTime ParseTraceTime(std::string_view line, double today) {
    TraceTime t;
    // The colons and the dot between the fields are not checked; only the digits at 7, 10, 13 and
    // 16 are read. "Dec 12 10:00:01.500" gives h 10, m 0, s 1 and ms 500.
    const int h = ReadDigits(line, 7, 2), m = ReadDigits(line, 10, 2), s = ReadDigits(line, 13, 2);
    if (h < 0 || m < 0 || s < 0 || h >= 24 || m >= 60 || s >= 60) return t;
    // Only whole seconds go into dayTime; the milliseconds stay in msec, so TraceTimeMillis can
    // rebuild the stamp exactly.
    t.dayTime = today + (h * 3600 + m * 60 + s) / 86400.0;
    const int ms = ReadDigits(line, 16, 3);
    if (ms >= 0) t.msec = ms;
    return t;
}

TraceTime ParseTraceTime(std::string_view line) { return ParseTraceTime(line, TodayDayNumber()); }

namespace {

// std::llround for the seconds of a trace time, inline: the 32-bit Windows
// runtime's llround is a slow library call, and every call and statement
// takes a few. Below 2^52 the fraction x - trunc(x) is exact, so halves
// round away from zero as llround does; anything else goes to llround.
int64_t RoundSeconds(double x) {
    constexpr double kExact = 4503599627370496.0;  // 2^52
    // The negated test also sends NaN to llround.
    if (!(x > -kExact && x < kExact)) return std::llround(x);
    // The cast truncates toward zero, so the fraction has the sign of x: 2.5 gives 2 and 0.5, so
    // 3; -2.5 gives -2 and -0.5, so -3.
    auto whole = static_cast<int64_t>(x);
    const double fraction = x - static_cast<double>(whole);
    if (fraction >= 0.5) {
        ++whole;
    } else if (fraction <= -0.5) {
        --whole;
    }
    return whole;
}

}  // namespace

int64_t TraceTimeMillis(TraceTime t) {
    // The 32-bit x87 build would keep the product in 80 bits; the library
    // call took it as a double, and so must the rounding, or a stamp could
    // round otherwise on Windows than on Linux.
    const volatile double seconds = t.dayTime * 86400.0;
    // A stamp's dayTime holds whole seconds as a fraction of a day, so rounding removes the error
    // of the division; the milliseconds are then added back.
    return RoundSeconds(seconds) * 1000 + t.msec;
}

TraceTime TraceTimeFromMillis(int64_t ms) {
    int64_t seconds = ms / 1000;
    int64_t rest = ms % 1000;
    if (rest < 0) {  // keep msec in 0..999 by borrowing a second
        rest += 1000;
        seconds -= 1;
    }
    // Example: -400 ms gives seconds -1 and rest 600, stored as -1/86400 days and msec 600;
    // TraceTimeMillis then gives -1000 + 600 = -400 again.
    return {static_cast<double>(seconds) / 86400.0, static_cast<int32_t>(rest)};
}

// Example: from 23:59:59.000 to 00:00:01.000 the raw difference is -86398000, which is below
// -43200000, so it becomes 2000. A small negative such as -400 is kept.
int64_t WrapMidnight(int64_t ms) { return ms < -kHalfDayMs ? ms + kMsPerDay : ms; }

int64_t DurationMs(TraceTime from, TraceTime to) {
    return WrapMidnight(TraceTimeMillis(to) - TraceTimeMillis(from));
}

TraceTime TraceTimeDiff(TraceTime a, TraceTime b) { return TraceTimeFromMillis(DurationMs(b, a)); }

std::string FormatTraceDuration(TraceTime duration) {
    const int64_t signedMs = TraceTimeMillis(duration);
    // The sign is written on its own and the magnitude is taken modulo one day, so -400 ms gives
    // "-00:00:00.400" and 25 hours gives "01:00:00.000".
    const int64_t ms = (signedMs < 0 ? -signedMs : signedMs) % kMsPerDay;
    const int64_t seconds = ms / 1000;
    std::string text;
    text.reserve(13);
    if (signedMs < 0) text.push_back('-');
    text.append(ZeroPad(seconds / 3600, 2)).append(":").append(ZeroPad(seconds / 60 % 60, 2));
    text.append(":").append(ZeroPad(seconds % 60, 2)).append(".").append(ZeroPad(ms % 1000, 3));
    return text;
}

std::string ZeroPad(long long value, int width) {
    std::string digits = std::to_string(value);
    // The value is only padded; a value longer than width is returned in full.
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    return digits;
}

std::string Spaces(int count) { return count > 0 ? std::string(static_cast<size_t>(count), ' ') : std::string(); }

std::optional<int> CallLineLevel(std::string_view line) {
    const size_t at = FindText(line, kCallMarker);
    if (at == std::string_view::npos) return LevelAfterMarker(line);
    return CallLineLevelAt(line, at);
}

std::optional<int> CallLineLevelAt(std::string_view line, size_t markerAt) {
    // The marker's removal may join a level marker; the joined text is read.
    const std::string_view before = line.substr(0, markerAt);
    const std::string_view after = line.substr(markerAt + kCallMarker.size());
    // The text with the call marker cut out is assembled on the stack when it fits the 512-byte
    // buffer; only longer lines need a heap string. Both paths give LevelAfterMarker the same
    // text.
    char joined[512];
    if (line.size() <= sizeof joined) {
        std::memcpy(joined, before.data(), before.size());
        std::memcpy(joined + before.size(), after.data(), after.size());
        return LevelAfterMarker({joined, before.size() + after.size()});
    }
    std::string rest;
    rest.reserve(line.size() - kCallMarker.size());
    rest.append(before).append(after);
    return LevelAfterMarker(rest);
}

std::optional<int> ReturnLineLevel(std::string_view line) { return LevelAfterMarker(line); }

std::string CallLineName(std::string_view line) {
    const size_t at = FindText(line, kCallMarker);
    if (at == std::string_view::npos) return {};
    return std::string(CallLineNameAt(line, at));
}

std::string_view CallLineNameAt(std::string_view line, size_t markerAt) {
    // At most 100 characters after the marker are searched. Example: " GetPrice from ProcessOrder
    // for USER." is cut at " for " to " GetPrice from ProcessOrder", then at " from " to "
    // GetPrice", then trimmed to "GetPrice".
    const std::string_view text = line.substr(markerAt + kCallMarker.size(), 100);
    std::string_view name = text;
    const size_t forAt = FindText(text, " for ");
    if (forAt != std::string_view::npos) {
        name = text.substr(0, forAt);
    } else {
        // Without " for ", the name ends at the first dot; without a dot, find returns npos and
        // substr keeps the whole text.
        name = text.substr(0, text.find('.'));
    }
    name = name.substr(0, FindText(name, " from "));
    return TrimBlanks(name);
}

std::string ReturnLineName(std::string_view line) {
    std::string storage;
    return std::string(ReturnLineName(line, storage));
}

std::string_view ReturnLineName(std::string_view line, std::string& storage) {
    const size_t forAt = FindText(line, " for ");
    if (forAt != std::string_view::npos) {
        // At most 100 characters: all of them after a dot go.
        const std::string_view name = TrimBlanks(line.substr(forAt + 5, 100));
        // The returned view points into `line`, so it stays valid only as long as the line's text
        // does.
        return name.substr(0, name.find('.'));
    }
    // Without " for ", the view returned points into `storage`, which must outlive it. The erase
    // removes the first dot and at most the 99 characters after it.
    storage.assign(line);
    const size_t dot = storage.find('.');
    if (dot != std::string::npos) storage.erase(dot, 100);
    return storage;
}

// The grammar of a jdedebug.log line: where its time stamp, module field and
// message lie, how a stamp is read and subtracted, and the marker texts of
// business-function calls, returns and data-structure dumps.
//
// Every marker search is a plain, case-sensitive search for the first
// occurrence. Text is 8-bit: a character is a byte. Indices count from 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kCallMarker = "Calling Business function";
inline constexpr std::string_view kReturnMarker = "Return value is";
inline constexpr std::string_view kLevelMarker = "BSFNLevel =";
// A frame line of a dump holds a row of exactly 82 asterisks (longer rows hold it too).
inline constexpr std::string_view kDumpFrameMarker =
    "**********************************************************************************";
inline constexpr std::string_view kDumpStartMarker =
    "*** Start dumping data structure for business function";
inline constexpr std::string_view kDumpStartWord = "*** Start";
inline constexpr std::string_view kDumpSuppressedWord = "*** Suppressed";

// The deepest business-function level the call tracking keeps tables for.
inline constexpr int kMaxTrackedLevel = 50;

// The time of a trace line: a date-time in days (today's local date plus the
// line's hours, minutes and seconds, no milliseconds) and the milliseconds.
// All zero means "no time"; a stamp counts as set when dayTime is not 0.
// A difference of two stamps is held in the same form.
struct TraceTime {
    double dayTime = 0.0;
    int32_t msec = 0;

    bool IsSet() const { return dayTime != 0.0; }
};

// firstSep / secondSep split a line into time, module and message fields;
// -1 when absent. See FindSeparators.
struct Separators {
    int64_t firstSep = -1;
    int64_t secondSep = -1;
};

// The first and second TAB; except that a first TAB beyond index 26 together
// with the first dash at index 20 makes the dash the first separator and that
// TAB the second.
Separators FindSeparators(std::string_view line);
// The same from the line's first two TABs (-1 when absent), found already.
Separators SeparatorsFromTabs(std::string_view line, int64_t firstTab, int64_t secondTab);

// True when index 3 is a blank, 4 a digit, 6 a blank and 9 a colon.
bool IsTimedLine(std::string_view line);

// The 8 characters from index 7 (hh:mm:ss), fewer on a short line.
std::string_view TimeOfDayText(std::string_view line);

// Seconds since midnight of an "hh:mm:ss" text, or nothing when the text is
// not exactly that form with hours below 24 and minutes and seconds below 60.
std::optional<int> ClockSeconds(std::string_view hhmmss);

// Today's local date as a day number (days since 1899-12-30).
double TodayDayNumber();

// Reads the stamp at indices 7-18 of a line. A field that cannot be read ends
// the reading silently and keeps what was read before it: a bad hour, minute
// or second gives the all-zero value, bad milliseconds give msec 0.
// The first form places the time on `today` (a day number); the second reads
// the local date from the clock.
TraceTime ParseTraceTime(std::string_view line, double today);
TraceTime ParseTraceTime(std::string_view line);

// A stamp or a duration as whole milliseconds. Stamps hold whole seconds and
// milliseconds, so this is exact; every duration is computed through it.
int64_t TraceTimeMillis(TraceTime t);
TraceTime TraceTimeFromMillis(int64_t ms);

// Stamps carry no date: a difference below -12 hours is taken to have crossed
// midnight and gets 24 hours added.
int64_t WrapMidnight(int64_t ms);

// Milliseconds from `from` to `to`, exact, midnight-wrapped.
int64_t DurationMs(TraceTime from, TraceTime to);

// a minus b as a duration (msec kept in 0..999 by borrowing a second),
// midnight-wrapped.
TraceTime TraceTimeDiff(TraceTime a, TraceTime b);

// HH:MM:SS.mmm of a duration; a whole day or more wraps; a negative duration
// is a minus sign followed by its magnitude.
std::string FormatTraceDuration(TraceTime duration);

// Decimal text of value with leading zeros up to width characters.
std::string ZeroPad(long long value, int width);

// count blanks; empty for 0 or less.
std::string Spaces(int count);

// The level of a call line (read after the call marker is removed) or a
// return line: the digits that start 12 characters after "BSFNLevel =".
// No digits, no marker, a value above 50 or one that does not fit a signed
// 32-bit integer all give no level.
std::optional<int> CallLineLevel(std::string_view line);
std::optional<int> ReturnLineLevel(std::string_view line);

// The function named by a call line (which contains kCallMarker). Current
// clients write "<name> from <caller> for <user>." and "<name>. Application
// ..." as well as the plain "<name> for <user>."; all give the bare name.
std::string CallLineName(std::string_view line);

// The same two for a line whose call marker starts at `markerAt`; the name is
// a part of the line.
std::optional<int> CallLineLevelAt(std::string_view line, size_t markerAt);
std::string_view CallLineNameAt(std::string_view line, size_t markerAt);

// The function named by a return line: the text after " for ", trimmed and
// cut before its first ".".
std::string ReturnLineName(std::string_view line);
// The same as a part of the line, or of `storage` where the name is no
// part of it.
std::string_view ReturnLineName(std::string_view line, std::string& storage);

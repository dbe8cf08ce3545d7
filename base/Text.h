// Text routines shared by every layer. Text is 8-bit: a character is a byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/Bytes.h"

// Every line Sifteron writes ends so, on every platform.
inline constexpr std::string_view kCrLf = "\r\n";

// A-Z as a-z; every other byte as it is.
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether two texts are equal when the case of ASCII letters is ignored.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b);

// Byte order after AsciiLower, a shorter text first where one is the start
// of the other: negative, zero or positive.
int CompareIgnoringAsciiCase(std::string_view a, std::string_view b);

// The text with AsciiLower applied to every byte.
std::string AsciiLowerText(std::string_view text);

// The first place of `needle` in `text` at or after `from`; npos when none
// (an empty needle is found at `from`). It steps through the text on the
// needle's first byte that is no blank, so that " FROM " does not stop at
// every word. Inline: most needles are markers known when compiling, and
// the search is then made for each.
inline size_t FindText(std::string_view text, std::string_view needle, size_t from = 0) {
    if (from > text.size() || needle.size() > text.size() - from) return std::string_view::npos;
    if (needle.empty()) return from;
    size_t key = 0;
    while (key + 1 < needle.size() && needle[key] == ' ') ++key;
    const char* const data = text.data();
    const char* const last = data + text.size() - needle.size();  // the last possible start
    for (const char* start = data + from; start <= last;) {
        const char* hit = FindByte(start + key, static_cast<size_t>(last - start) + 1, needle[key]);
        if (hit == nullptr) break;
        start = hit - key;
        if (SameBytes(start, needle.data(), needle.size())) return static_cast<size_t>(start - data);
        ++start;
    }
    return std::string_view::npos;
}

// Removes blanks and control characters (bytes up to 32) at both ends.
std::string_view TrimBlanks(std::string_view text);

// Removes one leading double quote and then one trailing one from a text of
// more than 2 characters: a file name as a file-name field shows one with a
// blank.
std::string StripQuotes(std::string_view fileName);

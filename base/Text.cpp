/*
 * Implements the byte-wise text helpers declared in Text.h: case-insensitive equality and
 * ordering, lowering, trimming and quote stripping, where only the ASCII letters A-Z ever change
 * case.
 */
#include "base/Text.h"


bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

int CompareIgnoringAsciiCase(std::string_view a, std::string_view b) {
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
        // Bytes are compared as unsigned, so any byte above 127 sorts after every ASCII byte.
        const auto x = static_cast<unsigned char>(AsciiLower(a[i]));
        const auto y = static_cast<unsigned char>(AsciiLower(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // Equal over the shorter length, the shorter text comes first: "ab" against "ABC" gives -1.
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string AsciiLowerText(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = AsciiLower(c);
    return lower;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
}

std::string StripQuotes(std::string_view fileName) {
    // Two characters or fewer come back unchanged, so a name of just two quotes is kept as it is;
    // "\"a\"" becomes "a".
    if (fileName.size() <= 2) return std::string(fileName);
    if (fileName.front() == '"') fileName.remove_prefix(1);
    if (!fileName.empty() && fileName.back() == '"') fileName.remove_suffix(1);
    return std::string(fileName);
}

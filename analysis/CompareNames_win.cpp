// Case-insensitive comparison of names on Windows: the user's locale, as
// CompareStringA with NORM_IGNORECASE on LOCALE_USER_DEFAULT compares them.
#include "analysis/AnalyzerClasses.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <climits>

namespace {

// Names come from trace lines of at most 10,000 characters; a longer text is
// compared on its first INT_MAX bytes.
int Length(std::string_view text) {
    return text.size() > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(text.size());
}

// The fallback when the locale call fails: byte order after an ASCII fold.
int CompareAscii(std::string_view a, std::string_view b) {
    auto fold = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
    };
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
        const unsigned char x = fold(a[i]), y = fold(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

int CompareNamesIgnoringCase(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? -1 : 1);
    const int result = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), Length(a), b.data(), Length(b));
    if (result == 0) return CompareAscii(a, b);
    return result - CSTR_EQUAL;
}

// The locale's sort key with the same flag: two names compare equal above
// exactly when their sort keys are equal.
std::string NameCaseKey(std::string_view name) {
    if (name.empty()) return {};
    const int size = LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, name.data(), Length(name),
                                  nullptr, 0);
    if (size > 0) {
        std::string key(static_cast<size_t>(size), '\0');
        if (LCMapStringA(LOCALE_USER_DEFAULT, LCMAP_SORTKEY | NORM_IGNORECASE, name.data(), Length(name), key.data(),
                         size) == size) {
            key.insert(0, 1, 'K');  // keeps sort keys apart from the fallback below
            return key;
        }
    }
    std::string key = "A";
    for (char c : name) key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    return key;
}

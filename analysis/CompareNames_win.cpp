// Case-insensitive comparison of names on Windows: the user's locale, as
// CompareStringA with NORM_IGNORECASE on LOCALE_USER_DEFAULT compares them.
#include "analysis/AnalyzerClasses.h"
#include "base/Text.h"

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

}  // namespace

int CompareNamesIgnoringCase(std::string_view a, std::string_view b) {
    if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? -1 : 1);
    const int result = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), Length(a), b.data(), Length(b));
    if (result == 0) return CompareIgnoringAsciiCase(a, b);  // the locale call failed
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
    std::string key = AsciiLowerText(name);
    key.insert(key.begin(), 'A');
    return key;
}

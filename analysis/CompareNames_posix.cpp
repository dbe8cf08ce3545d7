// Case-insensitive comparison of names off Windows: a plain ASCII case fold.
// Bytes outside A-Z and a-z compare by their unsigned value.
#include "analysis/AnalyzerClasses.h"
#include "base/Text.h"

int CompareNamesIgnoringCase(std::string_view a, std::string_view b) { return CompareIgnoringAsciiCase(a, b); }

std::string NameCaseKey(std::string_view name) { return AsciiLowerText(name); }

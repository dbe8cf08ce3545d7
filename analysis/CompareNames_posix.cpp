// Case-insensitive comparison of names off Windows: a plain ASCII case fold.
// Bytes outside A-Z and a-z compare by their unsigned value.
#include "analysis/AnalyzerClasses.h"

namespace {

unsigned char Fold(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

}  // namespace

int CompareNamesIgnoringCase(std::string_view a, std::string_view b) {
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
        const unsigned char x = Fold(a[i]), y = Fold(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string NameCaseKey(std::string_view name) {
    std::string key(name);
    for (char& c : key) c = static_cast<char>(Fold(c));
    return key;
}

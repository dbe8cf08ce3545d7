// The profile reader and writer on arbitrary file texts: a value written to a
// key reads back as the profile calls return it, every other key reads as
// before, and no byte outside the key's one line changes.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/IniFile.h"
#include "fuzz/FuzzSupport.h"

namespace {

// The names the program writes are plain words. A name with "=" or a line
// break, or a key that opens with "[", cannot be written so that it reads
// back, on Windows either; such names are left out.
std::string DrawName(FuzzedDataProvider& provider, std::string_view text) {
    std::string name = provider.ConsumeBool() ? SliceOf(provider, text, 12)
                                              : provider.ConsumeBytesAsString(provider.ConsumeIntegralInRange(0, 8));
    std::erase_if(name, [](char c) { return c == '=' || c == '\r' || c == '\n' || c == '\0' || c == '[' || c == ']'; });
    return name;
}

// The shortest stretch of the old text that differs from the new one lies
// within one line: everything before and after it is kept byte for byte.
void RequireOneLineChanged(std::string_view before, std::string_view after) {
    const size_t limit = std::min(before.size(), after.size());
    size_t prefix = 0;
    while (prefix < limit && before[prefix] == after[prefix]) ++prefix;
    size_t suffix = 0;
    while (suffix < limit - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) ++suffix;
    const std::string_view replaced = before.substr(prefix, before.size() - prefix - suffix);
    Require(replaced.find_first_of("\r\n") == std::string_view::npos, "a write changes one line only",
            std::string(replaced));
}

// Names compare without the blanks around them: tab to CR, ^Z and the blank.
std::string_view TrimName(std::string_view name) {
    const auto blank = [](char c) { return (c >= '\t' && c <= '\r') || c == '\x1a' || c == ' '; };
    while (!name.empty() && blank(name.front())) name.remove_prefix(1);
    while (!name.empty() && blank(name.back())) name.remove_suffix(1);
    return name;
}

std::string WrittenValueReadBack(std::string_view value) {
    return IniValueText(value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3))));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    const size_t textSize = provider.remaining_bytes() > 48 ? provider.remaining_bytes() - 48 : 0;
    const std::string text = provider.ConsumeBytesAsString(textSize);
    const std::string section = DrawName(provider, text);
    const std::string key = DrawName(provider, text);
    const std::string value = provider.ConsumeBool() ? SliceOf(provider, text, 40)
                                                     : provider.ConsumeBytesAsString(provider.ConsumeIntegralInRange(0, 12));
    const std::string otherSection = DrawName(provider, text);
    const std::string otherKey = DrawName(provider, text);
    const int number = provider.ConsumeIntegral<int>();

    std::string written;
    try {
        written = WithIniValue(text, section, key, value);
    } catch (const std::invalid_argument&) {
        return 0;  // a blank section or key name
    }
    const std::optional<std::string> readBack = FindIniValue(written, section, key);
    Require(readBack.has_value() && *readBack == WrittenValueReadBack(value), "what is written reads back",
            readBack.value_or("(missing)"));
    RequireOneLineChanged(text, written);
    if (!(SameIniName(TrimName(otherSection), TrimName(section)) && SameIniName(TrimName(otherKey), TrimName(key)))) {
        Require(FindIniValue(text, otherSection, otherKey) == FindIniValue(written, otherSection, otherKey),
                "every other key reads as before");
    }

    int parsed = 0;
    Require(ParseIniInteger(IniValueText(std::to_string(number)), parsed) && parsed == number,
            "a written integer reads back");
    Require(IniValueText(value).size() <= IniFile::kMaxValueLength, "values are read up to 1023 characters");
    return 0;
}

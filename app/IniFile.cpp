#include "app/IniFile.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "app/FileSystem.h"

namespace {

std::optional<std::string> ReadFileText(const std::string& path) {
    std::FILE* file = OpenSharedForReading(path);
    if (!file) return std::nullopt;
    std::string text;
    char buffer[16384];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
    std::fclose(file);
    return text;
}

std::string_view TrimIni(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The value of key in section, as the profile calls return it.
std::optional<std::string> FindValue(std::string_view text, std::string_view section,
                                     std::string_view key) {
    bool inSection = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = TrimIni(text.substr(pos, end - pos));
        pos = end + 1;
        if (!line.empty() && line.front() == '[') {
            const size_t close = line.find(']');
            const std::string_view name = TrimIni(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            inSection = EqualNoCase(name, section);
            continue;
        }
        if (!inSection) continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || !EqualNoCase(TrimIni(line.substr(0, equals)), key)) continue;
        return IniValueText(line.substr(equals + 1));
    }
    return std::nullopt;
}

}  // namespace

std::string IniValueText(std::string_view raw) {
    std::string_view value = TrimIni(raw);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value.substr(0, IniFile::kMaxValueLength));
}

bool ParseIniInteger(std::string_view text, int& value) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 1 && text[0] == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return false;
    long long result = 0;
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        result = result * base + digit;
        if (result > 0xFFFFFFFFLL) return false;
    }
    // Hexadecimal text covers the full 32 bits, as the platform reads it.
    if (base == 10 && result > (negative ? 2147483648LL : 2147483647LL)) return false;
    value = static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(negative ? -result : result)));
    return true;
}

std::optional<std::string> IniFile::ReadValue(std::string_view section, std::string_view key) const {
    const std::optional<std::string> text = ReadFileText(path_);
    if (!text) return std::nullopt;
    return FindValue(*text, section, key);
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    if (std::optional<std::string> value = ReadValue(section, key)) return *value;
    return std::string(defaultValue.substr(0, kMaxValueLength));
}

int IniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const {
    const std::string text = ReadString(section, key, "");
    int value = 0;
    return ParseIniInteger(text, value) ? value : defaultValue;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

// INI profile files (Sifteron.ini, the client's jde.ini), read and written one
// key at a time with the observable behaviour of the platform's profile calls:
// section and key names match without regard to case, blanks around names and
// values are dropped, one pair of matching quotes around a value is dropped,
// values are read up to 1023 characters, and a missing file, section or key
// gives the caller's default.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class IniFile {
public:
    static constexpr size_t kMaxValueLength = 1023;

    explicit IniFile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    // The key's value, or nothing when the file, section or key is missing.
    std::optional<std::string> ReadValue(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // Decimal, or hexadecimal after "0x", "0X" or "$"; anything else gives the default.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    // An integer with default 1 or 0; any non-zero number is true.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

private:
    std::string path_;
};

// A value text as the profile calls return it: blanks at both ends and one
// pair of matching surrounding quotes dropped, cut to 1023 characters.
std::string IniValueText(std::string_view raw);

// The integer reading of ReadInteger on a value text.
bool ParseIniInteger(std::string_view text, int& value);

// INI profile files (Sifteron.ini, the client's jde.ini), read and written one
// key at a time with the observable behaviour of the platform's profile calls:
// section and key names match without regard to case, blanks around names and
// values are dropped, one pair of matching quotes around a value is dropped,
// values are read up to 1023 characters, and a missing file, section or key
// gives the caller's default. Only the first section of a name counts, and in
// it only the first line of a key name, as the platform reads them.
//
// A write changes the one line of the key (or adds it, or adds its section at
// the end, or creates the file) and leaves every other byte as it was. The new
// content goes to a fresh file in the same folder which then replaces the old
// one, so a failed write never leaves a half-written file: a client whose
// jde.ini is cut short no longer starts.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// A key that could not be written; the file is as it was before the write.
class IniWriteError : public std::runtime_error {
public:
    explicit IniWriteError(const std::string& path)
        : std::runtime_error("Unable to write to " + path), path_(path) {}

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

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

    // Each throws IniWriteError when the file cannot be written; the file then
    // keeps its earlier content byte for byte.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    // "1" or "0".
    void WriteBool(std::string_view section, std::string_view key, bool value);

private:
    std::string path_;
};

// The value of key in section of a profile file's text, as the profile calls
// return it; nothing when the section or key is missing or the key's line has
// no equals sign.
std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key);

// The text of a profile file after writing value to key in section. A value is
// one line: it ends at its first line break or zero byte.
std::string WithIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value);

// A value text as the profile calls return it: blanks at both ends and one
// pair of matching surrounding quotes dropped, cut to 1023 characters.
std::string IniValueText(std::string_view raw);

// The integer reading of ReadInteger on a value text.
bool ParseIniInteger(std::string_view text, int& value);

// Section and key names compare without regard to the case of ASCII letters.
bool SameIniName(std::string_view a, std::string_view b);

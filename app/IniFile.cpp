#include "app/IniFile.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "app/FileSystem.h"
#include "base/Text.h"

namespace {

// The platform takes tab, the other control characters up to CR, ^Z (an old
// DOS end-of-file mark) and the blank as the blanks around names and values.
bool IsIniBlank(char c) { return (c >= '\t' && c <= '\r') || c == '\x1a' || c == ' '; }

std::string_view TrimIni(std::string_view s) {
    while (!s.empty() && IsIniBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsIniBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Files saved by Notepad as UTF-8 start with this mark; the platform skips it.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

struct IniLine {
    size_t start = 0;          // offset of the line's first byte in the text
    std::string_view content;  // the line without its line break
    size_t breakLength = 0;    // 2 for CR LF, 1 for a lone CR or LF, 0 at the end of the text

    size_t End() const { return start + content.size() + breakLength; }
};

// A line ends at CR LF, at a lone CR or at a lone LF, as the platform splits them.
std::vector<IniLine> SplitIniLines(std::string_view text) {
    std::vector<IniLine> lines;
    size_t pos = text.starts_with(kUtf8Mark) ? kUtf8Mark.size() : 0;
    while (pos < text.size()) {
        IniLine line;
        line.start = pos;
        const size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            line.content = text.substr(pos);
            lines.push_back(line);
            break;
        }
        line.content = text.substr(pos, end - pos);
        line.breakLength = text.substr(end, 2) == "\r\n" ? 2 : 1;
        lines.push_back(line);
        pos = line.End();
    }
    return lines;
}

// A section line starts with '['; its name runs to the last ']' of the line.
// A '[' without any ']' makes an ordinary line, as on the platform.
std::optional<std::string_view> SectionNameOf(std::string_view content) {
    const std::string_view line = TrimIni(content);
    if (line.empty() || line.front() != '[') return std::nullopt;
    const size_t close = line.rfind(']');
    if (close == std::string_view::npos) return std::nullopt;
    return TrimIni(line.substr(1, close - 1));
}

// Any other non-blank line is a key: the name before the first '=' and the
// value after it. A line without '=' is a key without a value, which reads as
// missing; comment lines are keys whose names nobody asks for.
struct IniEntry {
    std::string_view name;
    std::optional<std::string_view> value;
};

IniEntry EntryOf(std::string_view content) {
    const std::string_view line = TrimIni(content);
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return {line, std::nullopt};
    return {TrimIni(line.substr(0, equals)), TrimIni(line.substr(equals + 1))};
}

// Where a key is or would go. Only the first section of a name is looked at
// and, in it, only the first line with the key's name, as the platform does.
struct IniPlace {
    bool sectionFound = false;
    std::optional<size_t> keyLine;
    size_t lastLineOfSection = 0;  // its last non-blank line, or its header when it has none
};

IniPlace Locate(const std::vector<IniLine>& lines, std::string_view section, std::string_view key) {
    IniPlace place;
    // Lines above the first section line belong to a section without a name.
    bool inSection = section.empty();
    place.sectionFound = inSection;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (const std::optional<std::string_view> name = SectionNameOf(lines[i].content)) {
            if (inSection) break;
            if (SameIniName(*name, section)) {
                inSection = place.sectionFound = true;
                place.lastLineOfSection = i;
            }
            continue;
        }
        if (!inSection || TrimIni(lines[i].content).empty()) continue;
        place.lastLineOfSection = i;
        if (!place.keyLine && SameIniName(EntryOf(lines[i].content).name, key)) place.keyLine = i;
    }
    return place;
}

// The start of a key's line up to where its value begins: the name as the
// file spells it, the '=' and the blanks after it stay as they are.
std::string KeptStartOfEntry(std::string_view content) {
    const size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
        while (!content.empty() && IsIniBlank(content.back())) content.remove_suffix(1);
        return std::string(content) + "=";
    }
    size_t valueStart = equals + 1;
    while (valueStart < content.size() && IsIniBlank(content[valueStart])) ++valueStart;
    return std::string(content.substr(0, valueStart));
}

bool EndsWithLineBreak(std::string_view text) {
    return text.empty() || text == kUtf8Mark || text.back() == '\n' || text.back() == '\r';
}


}  // namespace

std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key) {
    key = TrimIni(key);
    if (key.empty()) return std::nullopt;
    const std::vector<IniLine> lines = SplitIniLines(text);
    const IniPlace place = Locate(lines, TrimIni(section), key);
    if (!place.keyLine) return std::nullopt;
    const IniEntry entry = EntryOf(lines[*place.keyLine].content);
    if (!entry.value) return std::nullopt;
    return IniValueText(*entry.value);
}

std::string WithIniValue(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value) {
    section = TrimIni(section);
    key = TrimIni(key);
    if (section.empty() || key.empty()) throw std::invalid_argument("a profile key needs a section and a name");
    // A line break in the value would make lines of its own.
    value = value.substr(0, value.find_first_of(std::string_view("\r\n\0", 3)));

    const std::vector<IniLine> lines = SplitIniLines(text);
    const IniPlace place = Locate(lines, section, key);
    const std::string entry = std::string(key) + "=" + std::string(value);
    std::string result(text);
    if (place.keyLine) {
        const IniLine& line = lines[*place.keyLine];
        result.replace(line.start, line.content.size(), KeptStartOfEntry(line.content) + std::string(value));
    } else if (place.sectionFound) {
        const IniLine& last = lines[place.lastLineOfSection];
        std::string added = last.breakLength == 0 ? "\r\n" : "";
        added.append(entry).append("\r\n");
        result.insert(last.End(), added);
    } else {
        if (!EndsWithLineBreak(text)) result.append("\r\n");
        result.append("[").append(section).append("]\r\n").append(entry).append("\r\n");
    }
    return result;
}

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

bool SameIniName(std::string_view a, std::string_view b) { return SameIgnoringAsciiCase(a, b); }

std::optional<std::string> IniFile::ReadValue(std::string_view section, std::string_view key) const {
    const std::optional<std::string> text = ReadWholeFile(path_);
    if (!text) return std::nullopt;
    return FindIniValue(*text, section, key);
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

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    std::string text;
    if (FileExists(path_)) {
        // An existing file that cannot be read must not be replaced by one
        // that holds only this key.
        std::optional<std::string> current = ReadWholeFile(path_);
        if (!current) throw IniWriteError(path_);
        text = std::move(*current);
    }
    if (!ReplaceFileContents(path_, WithIniValue(text, section, key, value))) throw IniWriteError(path_);
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

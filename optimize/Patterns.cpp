/*
 * Turns the text of a pattern file into the list of irrelevant-line patterns, reads the first
 * existing file among the candidates, and picks the file the edit button opens, copying the
 * installed list to the user's place when the user has none.
 */
#include "optimize/Patterns.h"

#include <cstdio>

#include "app/FileSystem.h"

PatternList ParsePatternList(std::string_view text) {
    // Everything from the first zero byte on is dropped before splitting.
    text = text.substr(0, text.find('\0'));
    PatternList patterns;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        patterns.emplace_back(text.substr(pos, end - pos));
        // A CR followed directly by LF is one line end: "a\r\nb" gives two patterns, "a\n\nb"
        // gives three with an empty one between, and a final line end adds no empty pattern
        // because the loop stops at the end of the text.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        pos = end + 1;
    }
    return patterns;
}

std::optional<PatternList> LoadPatternList(const std::vector<std::string>& candidates,
                                           std::string* loadedFrom) {
    for (const std::string& path : candidates) {
        if (!FileExists(path)) continue;
        std::optional<std::string> text = ReadWholeFile(path);
        // An existing file that cannot be read ends the search; later candidates are not tried.
        if (!text) return std::nullopt;
        if (loadedFrom) *loadedFrom = path;
        return ParsePatternList(*text);
    }
    return std::nullopt;
}

std::string PatternFileToEdit(const std::string& userFile, const std::string& installedFile) {
    if (!FileExists(userFile)) CopyFileIfAbsent(installedFile, userFile);
    return FileExists(userFile) ? userFile : installedFile;
}

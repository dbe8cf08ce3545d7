// The irrelevant-line patterns: literal texts, one per line of irrelevant.txt.
// A line is irrelevant when any pattern occurs in it (exact, case-sensitive,
// anywhere; the pass looks for them with its LiteralScanner). Empty patterns
// never match.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

using PatternList = std::vector<std::string>;

// Splits the text of a pattern file: a pattern ends at CR, LF or CR LF, and
// a zero byte ends the list. Blanks at either end belong to the pattern.
PatternList ParsePatternList(std::string_view fileText);

// Reads the first of the files that exists; nothing when none can be read.
// `loadedFrom` receives the name of the file used.
std::optional<PatternList> LoadPatternList(const std::vector<std::string>& candidates,
                                           std::string* loadedFrom = nullptr);

// The pattern list the edit button opens. When the user has no list yet, the
// installed one is copied to the user's place first (a file there is never
// overwritten); when the user's file still does not exist after that, the
// installed list itself is opened.
std::string PatternFileToEdit(const std::string& userFile, const std::string& installedFile);

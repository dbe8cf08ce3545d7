// Profile-file cases shared by the native tests (our reader and writer
// against the expected answers) and the Windows tests (the platform's
// GetPrivateProfileStringA / WritePrivateProfileStringA against the same
// answers), so every expectation here is one the platform agrees with.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ini_cases {

// One lookup: the whole file text, the section and key asked for, and the answer. The name labels
// the case in failure messages.
struct ReadCase {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    std::optional<std::string> expected;  // nothing: the caller's default
};

// The vector is built once, on the first call, and returned by reference, so the native and the
// Windows tests loop over the same cases. The cases fix these rules: names match without regard to
// case, outer blanks are trimmed, one matching pair of outer quotes is dropped, the first matching
// section and key win, a key line without '=' ends the search, and values are cut to 1023
// characters, so 1500 'y' reads as 1023.
inline const std::vector<ReadCase>& ReadCases() {
    static const std::vector<ReadCase> cases = {
        {"plain", "[A]\r\nk=v\r\n", "A", "k", "v"},
        {"names ignore case", "[General]\r\nSourcePath=x\r\n", "GENERAL", "sourcepath", "x"},
        {"blanks around names and values", "  [ A ]  \r\n  k  =  v w  \r\n", "A", "k", "v w"},
        {"tabs and ^Z are blanks", "[A]\r\n\tk\t=\tv\t\x1a\r\n", "A", "k", "v"},
        {"blanks in the asked names", "[A]\r\nk=v\r\n", " A ", " k ", "v"},
        {"double quotes dropped, inner blanks kept", "[A]\r\nk=\"  v \"\r\n", "A", "k", "  v "},
        {"single quotes dropped", "[A]\r\nk='v'\r\n", "A", "k", "v"},
        {"mismatched quotes kept", "[A]\r\nk=\"v'\r\n", "A", "k", "\"v'"},
        {"a lone quote kept", "[A]\r\nk=\"\r\n", "A", "k", "\""},
        {"empty quotes", "[A]\r\nk=\"\"\r\n", "A", "k", ""},
        {"quotes inside kept", "[A]\r\nk=a\"b\"c\r\n", "A", "k", "a\"b\"c"},
        {"empty value is not missing", "[A]\r\nk=\r\n", "A", "k", ""},
        {"equals sign in the value", "[A]\r\nk=a=b\r\n", "A", "k", "a=b"},
        {"key without equals sign reads as missing", "[A]\r\nk\r\n", "A", "k", std::nullopt},
        {"key without equals sign hides a later one", "[A]\r\nk\r\nk=v\r\n", "A", "k", std::nullopt},
        {"first of two keys", "[A]\r\nk=1\r\nK=2\r\n", "A", "k", "1"},
        {"only the first of two sections", "[A]\r\nx=1\r\n[B]\r\n[a]\r\nk=2\r\n", "A", "k", std::nullopt},
        {"first of two sections wins", "[A]\r\nk=1\r\n[A]\r\nk=2\r\n", "A", "k", "1"},
        {"comment line does not hide the key", "[A]\r\n;k=1\r\nk=2\r\n", "A", "k", "2"},
        {"key of another section", "[B]\r\nk=1\r\n[A]\r\nx=2\r\n", "A", "k", std::nullopt},
        {"missing section", "[B]\r\nk=1\r\n", "A", "k", std::nullopt},
        {"lines above the first section", "k=1\r\n[A]\r\n", "A", "k", std::nullopt},
        {"text after the closing bracket", "[A] ; note\r\nk=v\r\n", "A", "k", "v"},
        {"bracket without its pair is a key line", "[A]\r\n[B\r\nk=v\r\n", "A", "k", "v"},
        {"LF line ends", "[A]\nx=1\nk=v\n", "A", "k", "v"},
        {"lone CR line ends", "[A]\rx=1\rk=v\r", "A", "k", "v"},
        {"blank lines and no final line end", "\r\n[A]\r\n\r\n\r\nk=v", "A", "k", "v"},
        {"UTF-8 mark before the first section", "\xEF\xBB\xBF[A]\r\nk=v\r\n", "A", "k", "v"},
        {"8-bit characters as they are", "[A]\r\nk=C:\\Dokumente und Einstellungen\\J\xF6rg\r\n", "A", "k",
         "C:\\Dokumente und Einstellungen\\J\xF6rg"},
        {"1023 characters", "[A]\r\nk=" + std::string(1023, 'x') + "\r\n", "A", "k", std::string(1023, 'x')},
        {"longer values cut to 1023", "[A]\r\nk=" + std::string(1500, 'y') + "\r\n", "A", "k",
         std::string(1023, 'y')},
        {"empty file", "", "A", "k", std::nullopt},
    };
    // The reference stays valid until the program ends, because the vector is a function-local
    // static.
    return cases;
}

// One write: the file bytes before it, the section, key and value passed to the writer, and the
// exact bytes expected after it.
struct WriteCase {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

// The cases fix these rules. Only the value part of the first matching key line changes; its
// spelling and blanks before the value stay. A new key goes after the section's last non-blank
// line, so "x=1\r\n\r\n" becomes "x=1\r\nk=v\r\n\r\n". A missing section is added at the end. An
// unfinished last line is ended first. Added lines always end in CRLF, even in an LF file. A value
// is cut at its first line break, so "v\r\n[X]\r\nz=1" stores only "v".
inline const std::vector<WriteCase>& WriteCases() {
    static const std::vector<WriteCase> cases = {
        {"creates the file", "", "A", "k", "v", "[A]\r\nk=v\r\n"},
        {"replaces in place", "; top\r\n[A]\r\nx=1\r\nk=old\r\ny=2\r\n", "A", "k", "v",
         "; top\r\n[A]\r\nx=1\r\nk=v\r\ny=2\r\n"},
        {"keeps the spelling and blanks before the value", "[a]\r\n  K =  old  \r\n", "A", "k", "new",
         "[a]\r\n  K =  new\r\n"},
        {"appends after the section's last line", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "A", "k", "v",
         "[A]\r\nx=1\r\nk=v\r\n\r\n[B]\r\ny=2\r\n"},
        {"appends to an empty section", "[A]\r\n[B]\r\n", "A", "k", "v", "[A]\r\nk=v\r\n[B]\r\n"},
        {"appends a section at the end", "[B]\r\ny=2\r\n", "A", "k", "v", "[B]\r\ny=2\r\n[A]\r\nk=v\r\n"},
        {"ends an unfinished last line first", "[B]\r\ny=2", "A", "k", "v", "[B]\r\ny=2\r\n[A]\r\nk=v\r\n"},
        {"appends after an unfinished last line", "[A]\r\nx=1", "A", "k", "v", "[A]\r\nx=1\r\nk=v\r\n"},
        {"leaves LF lines as they are", "[A]\nx=1\n[B]\n", "A", "k", "v", "[A]\nx=1\nk=v\r\n[B]\n"},
        {"gives a key without equals sign its value", "[A]\r\nk\r\n", "A", "k", "v", "[A]\r\nk=v\r\n"},
        {"writes into the first of two sections", "[A]\r\nx=1\r\n[B]\r\n[A]\r\nk=old\r\n", "A", "k", "v",
         "[A]\r\nx=1\r\nk=v\r\n[B]\r\n[A]\r\nk=old\r\n"},
        {"leaves comments and odd lines alone", "; c\r\n  # odd  \r\n[A]\r\n\tx = 1\t\r\n", "A", "k", "v",
         "; c\r\n  # odd  \r\n[A]\r\n\tx = 1\t\r\nk=v\r\n"},
        {"keeps the UTF-8 mark", "\xEF\xBB\xBF[A]\r\nx=1\r\n", "A", "k", "v", "\xEF\xBB\xBF[A]\r\nx=1\r\nk=v\r\n"},
        {"names ignore case", "[general]\r\nsourcepath=C:\\\r\n", "GENERAL", "SourcePath", "D:\\logs\\",
         "[general]\r\nsourcepath=D:\\logs\\\r\n"},
        {"stores quotes as given", "[A]\r\n", "A", "k", "\"a b\"", "[A]\r\nk=\"a b\"\r\n"},
        {"empty value", "[A]\r\nk=1\r\n", "A", "k", "", "[A]\r\nk=\r\n"},
        {"a value is one line", "[A]\r\n", "A", "k", "v\r\n[X]\r\nz=1", "[A]\r\nk=v\r\n"},
    };
    // Returned by reference, like ReadCases.
    return cases;
}

// Names looked up in the files of the write cases to show that the other
// keys read as before.
struct Probe {
    // Section and key are passed as written to each reader; the test compares what the two readers
    // answer, so the spelling here does not decide the result.
    const char* section;
    const char* key;
};

// Covers every key the write cases touch. {"X", "z"} shows that a value with line breaks added no
// section X. {"GENERAL", "SourcePath"} reads a file written with lower-case names.
inline const std::vector<Probe>& WriteProbes() {
    static const std::vector<Probe> probes = {
        {"A", "k"}, {"A", "x"}, {"A", "y"}, {"B", "y"}, {"B", "k"}, {"X", "z"},
        {"GENERAL", "SourcePath"},
    };
    // Shared by reference, like the case tables.
    return probes;
}

}  // namespace ini_cases

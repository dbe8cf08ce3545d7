/*
 * Small text and file helpers: formatting of sizes and versions, splitting of file names, recovery
 * of stored texts and splitting of a registered command line. Only FileSizeOf reaches the file
 * system, through FileSizeOnDisk.
 */
#include "app/UnitFunctions.h"

#include "app/FileSystem.h"
#include "base/Arithmetic.h"

std::string SizeText(int64_t bytes) {
    constexpr int64_t kMiB = 1024 * 1024;
    // The boundary is inclusive: 3145728 bytes gives "3072 kB", one byte more gives "3 MB". A tie
    // rounds to even, so 1536 bytes gives "2 kB" and 2560 bytes also gives "2 kB".
    if (bytes <= 3 * kMiB) return std::to_string(DivideRoundingToEven(bytes, 1024)) + " kB";
    return std::to_string(DivideRoundingToEven(bytes, kMiB)) + " MB";
}

std::string FolderOfFile(const std::string& path) {
    const size_t cut = path.find_last_of("\\/:");
    // "C:log.txt" gives "C:", and "a/b\\c.txt" gives "a/b\\".
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string DefaultOutputName(const std::string& inputName) {
    const std::string folder = FolderOfFile(inputName);
    // "C:\\in\\log.txt" gives "C:\\in\\res_log.txt", and a bare "log.txt" gives "res_log.txt".
    return folder + "res_" + inputName.substr(folder.size());
}

int64_t FileSizeOf(const std::string& path) { return FileSizeOnDisk(path).value_or(0); }

std::string ShortVersionText(std::string_view fullVersion) {
    if (fullVersion.size() < 3) return std::string(fullVersion);
    size_t stop = 2;
    while (stop + 1 < fullVersion.size() && fullVersion[stop] != '.') ++stop;
    return std::string(fullVersion.substr(0, stop));
}

std::string Unscramble(std::string_view stored) {
    constexpr unsigned char kKey = 0xB7;
    std::string plain;
    // Groups start every three bytes. A group is taken only while at least two of its bytes exist:
    // five stored bytes make two characters, four make one.
    for (size_t i = 0; i + 1 < stored.size(); i += 3) {
        const auto byte = [&stored](size_t at) {
            return at < stored.size() ? static_cast<unsigned char>(stored[at]) : 0u;
        };
        plain += static_cast<char>(byte(i) ^ byte(i + 1) ^ byte(i + 2) ^ kKey);
    }
    return plain;
}

const char* UnscrambleToBuffer(std::string_view stored) {
    // Room for the longest stored text.
    static char buffer[256];
    const std::string plain = Unscramble(stored);
    // Text longer than 255 characters is cut, leaving room for the terminator written next.
    const size_t length = plain.copy(buffer, sizeof buffer - 1);
    buffer[length] = '\0';
    return buffer;
}

CommandParts SplitBrowserCommand(std::string_view registered) {
    CommandParts parts;
    if (!registered.empty() && registered.front() == '"') {
        registered.remove_prefix(1);
        const size_t quote = registered.find('"');
        parts.program = std::string(registered.substr(0, quote));
        // With `"C:\b.exe" -x "%1"` the program is C:\b.exe and the parameters are -x %1. With no
        // closing quote, the rest of the text becomes the program and there are no parameters.
        if (quote == std::string_view::npos || quote + 2 > registered.size()) return parts;
        for (const char c : registered.substr(quote + 2))
            if (c != '"') parts.parameters += c;
        return parts;
    }
    const size_t blank = registered.find(' ');
    parts.program = std::string(registered.substr(0, blank));
    if (blank != std::string_view::npos) parts.parameters = std::string(registered.substr(blank + 1));
    return parts;
}

#include "app/MainFormRules.h"

#include "app/UnitFunctions.h"
#include "base/Text.h"

bool OffersOutputNameOnExit(const std::string& inputText, const std::string& outputText,
                            const FileTest& fileExists) {
    return !inputText.empty() && outputText.empty() && fileExists(inputText);
}

std::string NameAfterBrowse(const std::optional<std::string>& picked, const std::string& fieldText) {
    return picked ? *picked : StripQuotes(fieldText);
}

std::string FieldTextForFile(const std::string& path) {
    return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

std::string BrowseStartFolder(const std::string& fieldText, const std::string& lastFolder,
                              const FileTest& folderExists) {
    const std::string folder = FolderOfFile(StripQuotes(fieldText));
    return !folder.empty() && folderExists(folder) ? folder : lastFolder;
}

bool AcceptsAsInput(const std::string& path, const FileTest& fileExists) {
    return !path.empty() && fileExists(path);
}

std::string ProductLineWithVersion(std::string_view line, std::string_view version) {
    std::string text(line);
    const size_t at = text.find("XX");
    if (at != std::string::npos) text.replace(at, 2, version);
    return text;
}

namespace {

// Bytes a browser would read as part of the address's syntax, or could not
// take on a command line, are written as %XX. Other bytes above 0x7F stay
// as they are: the browser reads the command line in the system's code page.
bool NeedsEscape(unsigned char c) {
    if (c <= 0x20 || c == 0x7F) return true;
    for (const char special : std::string_view("\"#%<>?`{}|^[]")) {
        if (c == static_cast<unsigned char>(special)) return true;
    }
    return false;
}

}  // namespace

std::string FileAddress(const std::string& path, std::string_view anchor) {
    std::string escaped;
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\') {
            escaped += '/';
        } else if (NeedsEscape(c)) {
            constexpr char kHex[] = "0123456789ABCDEF";
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 0x0F];
        } else {
            escaped += ch;
        }
    }
    // A drive path gets the empty host of "file:///"; a share path
    // (//server/share) and an absolute POSIX path bring their own slashes.
    std::string address = escaped.starts_with("//") ? "file:" : escaped.starts_with("/") ? "file://" : "file:///";
    address += escaped;
    if (!anchor.empty()) {
        address += '#';
        address += anchor;
    }
    return address;
}

std::string HelpPageAddress(const std::string& programFolder, std::string_view anchor) {
    return FileAddress(programFolder + "help.html", anchor);
}

bool HidesTaskbarButton(bool trayIconShown) { return trayIconShown; }

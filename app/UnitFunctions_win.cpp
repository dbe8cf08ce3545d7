// The shared routines that meet the platform, for Windows.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "app/UnitFunctions.h"
#include "Version.h"

namespace {

std::string ExecutablePath() {
    char buffer[MAX_PATH + 1];
    // n counts the characters copied, without the terminator; on failure it is 0 and the path is
    // empty, which makes the version lookup fall back.
    const DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    return std::string(buffer, n);
}

// The "FileVersion" string of the resource's first language, or of U.S.
// English in the two usual code pages when it lists none.
std::string FileVersionString(const std::vector<char>& resource) {
    std::vector<std::string> blocks;
    void* found = nullptr;
    UINT length = 0;
    // Translation holds pairs of WORDs (language, code page); at least 4 bytes means one whole
    // pair. Only the first pair is used, formatted as eight hex digits, such as 0x0409 and 0x04B0
    // giving "040904b0".
    if (VerQueryValueA(resource.data(), "\\VarFileInfo\\Translation", &found, &length) && length >= 4) {
        const WORD* pair = static_cast<const WORD*>(found);
        char block[9];
        std::snprintf(block, sizeof block, "%04x%04x", pair[0], pair[1]);
        blocks.emplace_back(block);
    }
    blocks.emplace_back("040904E4");
    blocks.emplace_back("040904B0");
    // Blocks are tried in order and the first non-empty FileVersion wins, so the listed language
    // comes before both fixed blocks.
    for (const std::string& block : blocks) {
        const std::string name = "\\StringFileInfo\\" + block + "\\FileVersion";
        if (VerQueryValueA(resource.data(), name.c_str(), &found, &length) && length > 0)
            return std::string(static_cast<const char*>(found));
    }
    return {};
}

// The numeric file version as "%d.%d.%d.%d"; empty when there is none.
std::string FixedFileVersion(const std::vector<char>& resource) {
    void* found = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(resource.data(), "\\", &found, &length) || length < sizeof(VS_FIXEDFILEINFO))
        return {};
    const VS_FIXEDFILEINFO* info = static_cast<const VS_FIXEDFILEINFO*>(found);
    // The structure is read only when its signature matches the value the version API documents
    // for VS_FIXEDFILEINFO.
    if (info->dwSignature != 0xFEEF04BD) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                  HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
    return text;
}

std::string ResourceFileVersion(const std::string& file) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(file.c_str(), &ignored);
    if (size == 0) return {};
    std::vector<char> resource(size);
    if (!GetFileVersionInfoA(file.c_str(), 0, size, resource.data())) return {};
    std::string version = FileVersionString(resource);
    // The FileVersion string is preferred, and the numeric version is used only when no block gave
    // one.
    return version.empty() ? FixedFileVersion(resource) : version;
}

}  // namespace

std::string VersionText() {
    std::string version = ResourceFileVersion(ExecutablePath());
    // The built-in version applies when the executable has no version resource or none of it could
    // be read.
    if (version.empty()) version = SIFTERON_VERSION;
    return ShortVersionText(version);
}


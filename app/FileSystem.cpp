// The portable part of app/FileSystem.h.
#include "app/FileSystem.h"

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
    const Replacement replaced = ReplaceWithNewFile(path, bytes);
    // Only NoNewFile falls through to the in-place rewrite; Done and Refused are final.
    if (replaced != Replacement::NoNewFile) return replaced == Replacement::Done;
    // A missing file has nothing to rewrite in place.
    if (!FileExists(path)) return false;
    const std::optional<std::string> earlier = ReadWholeFile(path);
    // The earlier content is read first so that RewriteInPlace can put it back.
    return earlier && RewriteInPlace(path, bytes, *earlier);
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::FILE* file = OpenSharedForReading(path);
    if (!file) return std::nullopt;
    std::string text;
    char buffer[65536];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    // A read error partway through gives nothing, never a truncated text.
    if (failed) return std::nullopt;
    return text;
}

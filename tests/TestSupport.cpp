/*
 * Filesystem helpers for the tests. TempDir makes a fresh folder under the system temporary
 * directory, named with two draws from std::random_device, and its destructor deletes the whole
 * tree. Errors from that deletion are ignored so that the destructor does not throw. The other
 * helpers write or read whole files in binary mode, so CRLF line ends reach the disk unchanged.
 */
#include "tests/TestSupport.h"

#include <fstream>
#include <random>
#include <sstream>

TempDir::TempDir() {
    std::random_device random;
    root_ = std::filesystem::temp_directory_path() /
            ("sifteron-test-" + std::to_string(random()) + "-" + std::to_string(random()));
    std::filesystem::create_directories(root_);
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

std::string TempDir::Path(const std::string& name) const { return (root_ / name).string(); }

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    // trunc replaces any earlier contents, so a test can write the same path twice.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::map<std::string, std::string> FolderContents(const std::string& folder) {
    std::map<std::string, std::string> contents;
    // The map orders files by name; only regular files are read, and subfolders are skipped.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) contents[entry.path().filename().string()] = ReadFileBytes(entry.path().string());
    }
    return contents;
}

bool PathExists(const std::string& path) { return std::filesystem::exists(path); }

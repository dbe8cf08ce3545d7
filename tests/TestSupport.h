// Small helpers shared by the tests: a scratch folder and whole-file reads.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "optimize/LineEnds.h"
#include "optimize/RunFiles.h"

// The date the tests' stamps are put on (a day number).
inline constexpr double kToday = 46000.0;

// Every width of block the searches can pick; each test of a search runs its
// cases with each (a processor without a width falls back to a narrower one).
inline constexpr BlockWidth kAllBlockWidths[] = {BlockWidth::None, BlockWidth::Narrow, BlockWidth::Wide};

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The path of a file in the folder, as the program would be given it.
    std::string Path(const std::string& name) const;

private:
    std::filesystem::path root_;
};

void WriteFileBytes(const std::string& path, const std::string& bytes);
// Every file of a folder (not its subfolders) by name, with its bytes.
std::map<std::string, std::string> FolderContents(const std::string& folder);
std::string ReadFileBytes(const std::string& path);
bool PathExists(const std::string& path);

// Input held in memory, handed out in reads of at most `chunk` bytes.
class MemoryInput final : public InputStream {
public:
    explicit MemoryInput(std::string bytes, size_t chunk = 1 << 20)
        : bytes_(std::move(bytes)), chunk_(chunk) {}

    int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }

    bool Read(char* buffer, size_t capacity, size_t& count) override {
        count = std::min({capacity, chunk_, bytes_.size() - position_});
        bytes_.copy(buffer, count, position_);
        position_ += count;
        return true;
    }

private:
    std::string bytes_;
    size_t chunk_;
    size_t position_ = 0;
};

#include "fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

// tools/fuzz.sh names a folder that it removes at the end, since libFuzzer
// may end the process without running destructors.
std::filesystem::path ScratchFolder() {
    if (const char* folder = std::getenv("SIFTERON_FUZZ_SCRATCH"); folder && *folder) return folder;
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

}  // namespace

ScratchFile::ScratchFile(const char* name)
    : path_((ScratchFolder() / ("sifteron-fuzz-" + std::to_string(getpid()) + "-" + name)).string()) {}

ScratchFile::~ScratchFile() { std::remove(path_.c_str()); }

void ScratchFile::Write(std::string_view bytes) const {
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    Require(file != nullptr, "the scratch file can be created", path_);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    Require(std::fclose(file) == 0 && written, "the scratch file can be written", path_);
}

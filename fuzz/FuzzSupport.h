// Shared by the fuzz targets: a broken promise ends the program, which
// libFuzzer records as a crash together with the input that caused it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

inline void Require(bool holds, const char* promise, std::string_view detail = {}) {
    if (holds) return;
    std::fprintf(stderr, "broken promise: %s\n%.*s\n", promise, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// A piece of `text` chosen by the fuzzer, so that start texts, patterns and
// names are often ones the input really contains.
inline std::string SliceOf(FuzzedDataProvider& provider, std::string_view text, size_t maxLength) {
    if (text.empty()) return {};
    const size_t from = provider.ConsumeIntegralInRange<size_t>(0, text.size() - 1);
    const size_t length = provider.ConsumeIntegralInRange<size_t>(0, maxLength);
    return std::string(text.substr(from, length));
}

// One real file per fuzzer process, in memory-backed storage where there is
// some: the pattern loader reads real files only. Removed at a normal exit.
class ScratchFile {
public:
    explicit ScratchFile(const char* name);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const std::string& Path() const { return path_; }
    void Write(std::string_view bytes) const;

private:
    std::string path_;
};

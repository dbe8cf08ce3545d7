// Byte searches, compares and copies for the hot paths of the pass. The C
// runtime the Windows build links against searches and compares a byte at a
// time and starts even small copies with string instructions; these use SSE2
// blocks there where the processor has it, and the runtime's own functions
// elsewhere.
#pragma once

#include <cstddef>
#include <string_view>

// The first `byte` in [data, data + size), or nullptr. Reads nothing outside
// the range.
const char* FindByte(const char* data, size_t size, char byte);

// Whether the `size` bytes at `a` and at `b` are equal. Reads nothing outside
// the two ranges.
bool SameBytes(const char* a, const char* b, size_t size);

// Whether two texts are equal, by SameBytes.
inline bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && SameBytes(a.data(), b.data(), a.size());
}

// Copies `size` bytes from `from` to `to` (the ranges do not overlap).
void CopyBytes(char* to, const char* from, size_t size);

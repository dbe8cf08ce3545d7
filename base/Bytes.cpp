#include "base/Bytes.h"

#include <cstring>

#include "base/Compiler.h"

// The C runtime of the Windows build searches and compares a byte at a time;
// there the SSE2 blocks of Bytes_x86.cpp are used where the processor has
// them. Elsewhere the runtime's own functions are the fast ones.
#if defined(_WIN32) && defined(SIFTERON_X86)
namespace bytes_x86 {
const char* FindByteBlocks(const char* data, size_t size, char byte);
bool SameBlocks(const char* a, const char* b, size_t size);
void CopyBlocks(char* to, const char* from, size_t size);
}  // namespace bytes_x86

namespace {

const bool kSse2 = CpuHas(CpuFeature::Sse2);

}  // namespace

const char* FindByte(const char* data, size_t size, char byte) {
    if (size >= 16 && kSse2) return bytes_x86::FindByteBlocks(data, size, byte);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == byte) return data + i;
    }
    return nullptr;
}

bool SameBytes(const char* a, const char* b, size_t size) {
    if (size >= 16 && kSse2) return bytes_x86::SameBlocks(a, b, size);
    for (size_t i = 0; i < size; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
}

void CopyBytes(char* to, const char* from, size_t size) {
    if (size >= 16 && kSse2) {
        bytes_x86::CopyBlocks(to, from, size);
        return;
    }
    for (size_t i = 0; i < size; ++i) to[i] = from[i];
}
#else
const char* FindByte(const char* data, size_t size, char byte) {
    return size == 0 ? nullptr : static_cast<const char*>(std::memchr(data, byte, size));
}

bool SameBytes(const char* a, const char* b, size_t size) { return size == 0 || std::memcmp(a, b, size) == 0; }

void CopyBytes(char* to, const char* from, size_t size) {
    if (size != 0) std::memcpy(to, from, size);
}
#endif

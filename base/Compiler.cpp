#include "base/Compiler.h"

bool CpuHas([[maybe_unused]] CpuFeature feature) {
#ifdef SIFTERON_X86
    __builtin_cpu_init();
    switch (feature) {
        case CpuFeature::Sse: return __builtin_cpu_supports("sse") != 0;
        case CpuFeature::Sse2: return __builtin_cpu_supports("sse2") != 0;
        case CpuFeature::Ssse3: return __builtin_cpu_supports("ssse3") != 0;
        case CpuFeature::Avx2: return __builtin_cpu_supports("avx2") != 0;
    }
#endif
    return false;
}

#if defined(__i386__) && !defined(__SSE__)
namespace {

const bool kSse = CpuHas(CpuFeature::Sse);

}  // namespace

// Written out: the compiler drops its own prefetch for a build without SSE
// even in a function compiled for SSE.
void PrefetchLine(const void* address) {
    if (kSse) asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
}
#endif

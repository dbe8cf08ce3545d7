// What differs between compilers and processors, in one place: the rest of
// the code uses these names and never a compiler's own extensions.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
// Inlined even where the compiler would rather call: the block scans keep
// their tables in registers across a candidate instead of saving them.
#define SIFTERON_ALWAYS_INLINE __attribute__((always_inline)) inline
// A function compiled for processor features beyond the build's baseline; it
// may only be called where CpuHas says the processor has them.
#define SIFTERON_TARGET(features) __attribute__((target(features)))
// Called, never inlined: a rare path kept out of a hot function, which then
// need not save registers for it every time.
#define SIFTERON_NEVER_INLINE __attribute__((noinline))
#else
#define SIFTERON_ALWAYS_INLINE inline
#define SIFTERON_TARGET(features)
#define SIFTERON_NEVER_INLINE
#endif

// The x86 block code (SSE2, SSSE3, AVX2 intrinsics) is built where both the
// processor family and the compiler's target attributes allow it.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define SIFTERON_X86 1
#endif

enum class CpuFeature { Sse, Sse2, Ssse3, Avx2 };

// Whether the processor running the program has the feature; false where the
// build cannot ask.
bool CpuHas(CpuFeature feature);

// Asks the processor to fetch the cache line at `address` ahead of its use.
// The 32-bit Windows build also runs on processors without SSE, for which the
// compiler's own prefetch compiles to nothing: there the processor is asked
// once whether it has SSE's prefetch.
#if defined(__i386__) && !defined(__SSE__)
void PrefetchLine(const void* address);
#elif defined(__GNUC__) || defined(__clang__)
inline void PrefetchLine(const void* address) { __builtin_prefetch(address); }
#else
inline void PrefetchLine(const void*) {}
#endif

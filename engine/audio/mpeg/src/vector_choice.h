// Hot loops are built twice, for AVX2 processors and for any x86-64, and the
// first call looks the processor up once and keeps to the version it chose:
// a plain test, never an ifunc, so every build (ThreadSanitizer's too) runs
// the same code. Both versions do the same operations in the same order and
// neither fuses a multiply with an add, so their output is identical.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define KMPEG_AVX2_BUILDS 1
#define KMPEG_AVX2 __attribute__((target("avx2")))

#include <atomic>

namespace kmpeg {

inline bool processorHasAvx2() {
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
}

// Cleared by kmpegUseAvx2Loops(false), for tests.
inline std::atomic<bool> g_avx2Allowed{true};

inline bool hasAvx2() { return processorHasAvx2() && g_avx2Allowed.load(std::memory_order_relaxed); }

}  // namespace kmpeg
#endif

// Normal builds inline a loop's body into both versions. Sanitizer builds keep
// such bodies separate: inlined all together, their scratch arrays make the
// instrumented files take minutes to compile.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KMPEG_LANES_INLINE __attribute__((noinline))
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KMPEG_LANES_INLINE __attribute__((noinline))
#endif
#endif
#if !defined(KMPEG_LANES_INLINE)
#define KMPEG_LANES_INLINE __attribute__((always_inline)) inline
#endif

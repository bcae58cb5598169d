// The portable set of the mixer's loops (frame by frame) and the choice of the
// set in use: the widest the processor has, looked up at the first mix. The
// choice is a plain function pointer read per block, never an ifunc, so every
// build (ThreadSanitizer's too) runs the same code.
#include <atomic>
#include <cstring>

#include "kplat/testing.h"
#include "mixer_kernels.h"
#include "sound_internal.h"

namespace kplat {

namespace {

void sameRatePortable1(const int16_t* s, uint32_t frames, MixGains& g, float* acc) {
    for (uint32_t i = 0; i < frames; ++i) mixOneFrame(s + i, 1, g, acc + 2 * i);
}

void sameRatePortable2(const int16_t* s, uint32_t frames, MixGains& g, float* acc) {
    for (uint32_t i = 0; i < frames; ++i) mixOneFrame(s + 2 * i, 2, g, acc + 2 * i);
}

void toOutputPortable(const float* acc, int16_t* out, uint32_t samples) {
    for (uint32_t i = 0; i < samples; ++i) out[i] = soundOutputSample(acc[i]);
}

const MixKernels* best() {
#if defined(KPLAT_MIXER_AVX2)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return &mixKernelsAvx2();
#endif
#if defined(__SSE2__)
    return &mixKernelsSse2();
#else
    return &mixKernelsPortable();
#endif
}

std::atomic<const MixKernels*>& inUse() {
    static std::atomic<const MixKernels*> chosen{best()};
    return chosen;
}

}  // namespace

const MixKernels& mixKernelsPortable() {
    static const MixKernels set{"portable",      0, nullptr, {sameRatePortable1, sameRatePortable2}, {nullptr, nullptr},
                                toOutputPortable};
    return set;
}

const MixKernels& mixKernels() { return *inUse().load(std::memory_order_relaxed); }

const char* soundMixerLoops() { return mixKernels().name; }

bool soundUseMixerLoops(const char* name) {
    std::atomic<const MixKernels*>& chosen = inUse();  // the processor's features are known from here on
    const MixKernels* sets[] = {
        &mixKernelsPortable(),
#if defined(__SSE2__)
        &mixKernelsSse2(),
#endif
#if defined(KPLAT_MIXER_AVX2)
        __builtin_cpu_supports("avx2") ? &mixKernelsAvx2() : nullptr,
#endif
    };
    for (const MixKernels* set : sets)
        if (set && name && std::strcmp(set->name, name) == 0) {
            chosen.store(set, std::memory_order_relaxed);
            return true;
        }
    if (!name) chosen.store(best(), std::memory_order_relaxed);
    return !name;
}

}  // namespace kplat

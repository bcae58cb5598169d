// mixer_kernels.h - the mixer's inner loops, in one set per instruction set
// (SSE2 on every x86-64, AVX2 where the processor has it, chosen at the first
// mix). Every set does each frame's operations in the order of the one-frame
// code in mixer.cpp, lane by lane and without fused multiply-adds, so that all
// of them give the same samples bit for bit.
#pragma once

#include <cstdint>

namespace kplat {

constexpr uint32_t MIX_FRAC_BITS = 32;  // voice positions are 32.32 fixed point

// A voice's gains across a block. Steady gains scale every frame alike;
// ramping ones come from `ramp`, a (left, right) pair per frame in frame order
// (mixer.cpp steps them one frame after the other), and whatever mixes frames
// moves it on by as many pairs.
struct MixGains {
    float left;
    float right;
    const float* ramp;  // null: steady

    // The gains of the next frame.
    void next(float& l, float& r) {
        if (ramp) {
            l = ramp[0];
            r = ramp[1];
            ramp += 2;
        } else {
            l = left;
            r = right;
        }
    }
};

struct MixKernels {
    const char* name;
    // Frames per group of groupsInside; the frames of a block that do not fill
    // a group go to `narrower` (when there is one) and then frame by frame.
    uint32_t width;
    const MixKernels* narrower;
    // `frames` whole frames of a voice at the device's rate, from `samples` on,
    // added into acc (stereo float). Index: channels - 1.
    void (*sameRate[2])(const int16_t* samples, uint32_t frames, MixGains& gains, float* acc);
    // `groups` times `width` frames of a resampled voice whose positions all lie
    // inside its data (a frame before and two after each): cubic interpolation,
    // then the gains, added into acc. Null where the set has no such loop.
    void (*groupsInside[2])(const int16_t* data, uint64_t position, uint64_t step, uint32_t groups, MixGains& gains,
                            float* acc);
    // The mix to 16-bit samples through the limiter (soundOutputSample).
    void (*toOutput)(const float* acc, int16_t* out, uint32_t samples);
};

// Catmull-Rom through four neighbours at t in [0, 1): the one formula every set
// reproduces.
inline float mixCubic(float sm1, float s0, float s1, float s2, float t) {
    return s0 +
           0.5f * t * (s1 - sm1 + t * (2.0f * sm1 - 5.0f * s0 + 4.0f * s1 - s2 + t * (3.0f * (s0 - s1) + s2 - sm1)));
}

// One frame of a voice at the device's rate, as every set finishes a run.
inline void mixOneFrame(const int16_t* s, uint32_t channels, MixGains& g, float* acc) {
    const float left = s[0];
    const float right = channels == 1 ? left : static_cast<float>(s[1]);
    float l, r;
    g.next(l, r);
    acc[0] += left * l;
    acc[1] += right * r;
}

const MixKernels& mixKernelsPortable();
#if defined(__SSE2__)
const MixKernels& mixKernelsSse2();
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#define KPLAT_MIXER_AVX2 1
const MixKernels& mixKernelsAvx2();
#endif

// The set in use: the widest the processor has, unless a test chose another.
const MixKernels& mixKernels();

}  // namespace kplat

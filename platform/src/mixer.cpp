// The software mixer: every playing voice is resampled to the device rate
// with 4-point cubic (Catmull-Rom) interpolation, scaled by gains that ramp
// across the block from their last values to the new targets (volume, pan,
// 3D), summed in float and passed through a soft limiter into 16 bits. Runs
// under the device mutex on the output's thread; it never allocates.
#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sound_internal.h"

namespace kplat {

namespace {

constexpr uint32_t FRAC_BITS = 32;
constexpr double FRAC_ONE = 4294967296.0;

struct Targets {
    float left;
    float right;
    float pitch;
};

Targets targetsOf(const SoundBuffer& voice, const SoundListenerParams& listener) {
    float gain = soundGainOf(voice.volume);
    float left = gain;
    float right = gain;
    float pitch = 1.0f;
    if (voice.buffer3d && voice.buffer3d->state.active.mode != SOUND_3D_DISABLE) {
        Sound3DResult r =
            soundCompute3D(voice.buffer3d->state.active, listener, (voice.flags & SOUND_CAPS_MUTE_3D_AT_MAX) != 0);
        left *= r.left;
        right *= r.right;
        pitch = r.pitch;
    } else if (voice.pan < 0) {
        right *= soundGainOf(voice.pan);
    } else if (voice.pan > 0) {
        left *= soundGainOf(-voice.pan);
    }
    return {left, right, pitch};
}

inline float cubic(float sm1, float s0, float s1, float s2, float t) {
    return s0 +
           0.5f * t * (s1 - sm1 + t * (2.0f * sm1 - 5.0f * s0 + 4.0f * s1 - s2 + t * (3.0f * (s0 - s1) + s2 - sm1)));
}

#if defined(__SSE2__)
// The cubic of cubic() in four lanes, with the same operations in the same order,
// so each lane is bit for bit what cubic() gives.
inline __m128 cubic4(__m128 sm1, __m128 s0, __m128 s1, __m128 s2, __m128 t) {
    const __m128 inner = _mm_sub_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(3.0f), _mm_sub_ps(s0, s1)), s2), sm1);
    const __m128 middle = _mm_add_ps(
        _mm_sub_ps(_mm_add_ps(_mm_sub_ps(_mm_mul_ps(_mm_set1_ps(2.0f), sm1), _mm_mul_ps(_mm_set1_ps(5.0f), s0)),
                              _mm_mul_ps(_mm_set1_ps(4.0f), s1)),
                   s2),
        _mm_mul_ps(t, inner));
    const __m128 outer = _mm_add_ps(_mm_sub_ps(s1, sm1), _mm_mul_ps(t, middle));
    return _mm_add_ps(s0, _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.5f), t), outer));
}

// Sign-extends the low and the high four 16-bit lanes to floats.
inline __m128 lowToFloat(__m128i v) { return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16)); }
inline __m128 highToFloat(__m128i v) { return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16)); }

// The low and the high 16 bits of each 32-bit lane (left and right samples of
// stereo frames) as floats.
inline __m128 leftToFloat(__m128i v) { return _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(v, 16), 16)); }
inline __m128 rightToFloat(__m128i v) { return _mm_cvtepi32_ps(_mm_srai_epi32(v, 16)); }

// Converts four unsigned 32-bit lanes to float exactly as a scalar conversion
// rounds them: both 16-bit halves convert exactly, the high half scales by a
// power of two exactly, and the one rounding happens in the sum.
inline __m128 unsignedToFloat(__m128i v) {
    const __m128 high = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(v, 16)), _mm_set1_ps(65536.0f));
    const __m128 low = _mm_cvtepi32_ps(_mm_and_si128(v, _mm_set1_epi32(0xffff)));
    return _mm_add_ps(high, low);
}

// `groups` times four output frames of a voice whose positions all lie inside
// its data (a frame before and two after each): interpolated in four lanes,
// then scaled by the ramping gains and summed as the one-frame path does. The
// fractions step in 32-bit lanes, which wrap exactly as the low half of the
// 64-bit position does. One copy per channel count keeps the taps in registers.
template <uint32_t channels>
void mixGroupsInside(const int16_t* data, uint64_t pos, uint64_t step, uint32_t groups, float& gl, float& gr, float dl,
                     float dr, float* acc) {
    const uint32_t stepFrac = static_cast<uint32_t>(step);
    __m128i frac = _mm_add_epi32(
        _mm_set1_epi32(static_cast<int>(static_cast<uint32_t>(pos))),
        _mm_setr_epi32(0, static_cast<int>(stepFrac), static_cast<int>(2 * stepFrac), static_cast<int>(3 * stepFrac)));
    const __m128i fracStep = _mm_set1_epi32(static_cast<int>(4 * stepFrac));
    for (uint32_t g = 0; g < groups; ++g, acc += 8) {
        // The four taps of four frames, transposed as 16-bit integers so that
        // tap vector j holds tap j of frames 0 to 3 in its lanes.
        const int16_t* at[4];
        for (int k = 0; k < 4; ++k, pos += step)
            at[k] = data + (static_cast<int64_t>(pos >> FRAC_BITS) - 1) * static_cast<int64_t>(channels);
        const __m128 tv = _mm_mul_ps(unsignedToFloat(frac), _mm_set1_ps(1.0f / 4294967296.0f));
        frac = _mm_add_epi32(frac, fracStep);
        __m128 left, right;
        if constexpr (channels == 1) {
            const __m128i t01 = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at[0])),
                                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at[1])));
            const __m128i t23 = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at[2])),
                                                   _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at[3])));
            const __m128i first = _mm_unpacklo_epi32(t01, t23);
            const __m128i second = _mm_unpackhi_epi32(t01, t23);
            left = right = cubic4(lowToFloat(first), highToFloat(first), lowToFloat(second), highToFloat(second), tv);
        } else {
            // Each 32-bit lane is one frame's left and right sample.
            const __m128i f0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at[0]));
            const __m128i f1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at[1]));
            const __m128i f2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at[2]));
            const __m128i f3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at[3]));
            const __m128i lo01 = _mm_unpacklo_epi32(f0, f1), hi01 = _mm_unpackhi_epi32(f0, f1);
            const __m128i lo23 = _mm_unpacklo_epi32(f2, f3), hi23 = _mm_unpackhi_epi32(f2, f3);
            const __m128i tap0 = _mm_unpacklo_epi64(lo01, lo23), tap1 = _mm_unpackhi_epi64(lo01, lo23);
            const __m128i tap2 = _mm_unpacklo_epi64(hi01, hi23), tap3 = _mm_unpackhi_epi64(hi01, hi23);
            left = cubic4(leftToFloat(tap0), leftToFloat(tap1), leftToFloat(tap2), leftToFloat(tap3), tv);
            right = cubic4(rightToFloat(tap0), rightToFloat(tap1), rightToFloat(tap2), rightToFloat(tap3), tv);
        }
        const float gl1 = gl + dl, gr1 = gr + dr;
        const float gl2 = gl1 + dl, gr2 = gr1 + dr;
        const float gl3 = gl2 + dl, gr3 = gr2 + dr;
        gl = gl3 + dl;
        gr = gr3 + dr;
        const __m128 low = _mm_mul_ps(_mm_unpacklo_ps(left, right), _mm_setr_ps(gl1, gr1, gl2, gr2));
        const __m128 high = _mm_mul_ps(_mm_unpackhi_ps(left, right), _mm_setr_ps(gl3, gr3, gl, gr));
        _mm_storeu_ps(acc, _mm_add_ps(_mm_loadu_ps(acc), low));
        _mm_storeu_ps(acc + 4, _mm_add_ps(_mm_loadu_ps(acc + 4), high));
    }
}
#endif

// Sample `frame` of channel `ch`, wrapping for a looping voice and silent
// outside the data otherwise.
inline float sampleAt(const int16_t* data, int64_t frame, uint32_t frames, uint32_t channels, uint32_t ch,
                      bool looping) {
    if (frame < 0 || frame >= frames) {
        if (!looping) return 0.0f;
        frame %= static_cast<int64_t>(frames);
        if (frame < 0) frame += frames;
    }
    return data[static_cast<size_t>(frame) * channels + ch];
}

// Mixes one voice into acc (stereo float); returns false when it reached its end.
bool mixVoice(SoundBuffer& voice, const Targets& target, uint32_t deviceRate, float* acc, uint32_t frames) {
    const int16_t* data = voice.samples->data.data();
    const uint32_t count = voice.frames;
    const uint32_t channels = voice.channels;
    const bool looping = voice.looping;
    double ratio = static_cast<double>(voice.rate) / deviceRate * target.pitch;
    uint64_t step = static_cast<uint64_t>(ratio * FRAC_ONE);
    if (step == 0) step = 1;

    if (!voice.gainsValid) {
        voice.gainLeft = target.left;
        voice.gainRight = target.right;
        voice.gainsValid = true;
    }
    float gl = voice.gainLeft;
    float gr = voice.gainRight;
    const float dl = (target.left - gl) / frames;
    const float dr = (target.right - gr) / frames;

    uint64_t pos = voice.position;
    const uint64_t end = static_cast<uint64_t>(count) << FRAC_BITS;
    bool alive = true;
    const bool wholeFrames = step == (uint64_t{1} << FRAC_BITS) && static_cast<uint32_t>(pos) == 0 && count > 0;
    if (wholeFrames) {
        // The voice plays at the device's own rate from a whole frame: the cubic
        // through a whole-frame position is the sample itself, so each frame is
        // read as it is, with the same gains, the same loop and end handling, and
        // the same sums as below.
        uint32_t index = static_cast<uint32_t>(pos >> FRAC_BITS);
        for (uint32_t i = 0; i < frames; ++i) {
            if (index >= count) {
                if (!looping) {
                    alive = false;
                    break;
                }
                index = 0;
            }
            const int16_t* s = data + static_cast<size_t>(index) * channels;
            const float left = s[0];
            const float right = channels == 1 ? left : static_cast<float>(s[1]);
            if (index == count - 1) {
                for (uint32_t ch = 0; ch < channels; ++ch) voice.tail[ch] = s[ch];
                voice.tailValid = looping;
            }
            gl += dl;
            gr += dr;
            acc[2 * i] += left * gl;
            acc[2 * i + 1] += right * gr;
            ++index;
        }
        pos = static_cast<uint64_t>(index) << FRAC_BITS;
    }
    for (uint32_t i = 0; i < frames && !wholeFrames; ++i) {
        if (pos >= end) {
            if (!looping) {
                alive = false;
                break;
            }
            pos %= end;
        }
        int64_t index = static_cast<int64_t>(pos >> FRAC_BITS);
#if defined(__SSE2__)
        // Four frames at a time for as long as every position of the block
        // reads inside the data: positions below `inside` have two frames
        // after them.
        if (i + 4 <= frames && index >= 1 && channels <= 2 && count > 2) {
            const uint64_t inside = static_cast<uint64_t>(count - 2) << FRAC_BITS;
            if (pos < inside) {
                const uint64_t framesInside = (inside - pos - 1) / step + 1;
                const uint32_t groups = static_cast<uint32_t>(std::min<uint64_t>(framesInside, frames - i) / 4);
                if (groups > 0) {
                    if (channels == 1)
                        mixGroupsInside<1>(data, pos, step, groups, gl, gr, dl, dr, acc + 2 * i);
                    else
                        mixGroupsInside<2>(data, pos, step, groups, gl, gr, dl, dr, acc + 2 * i);
                    pos += uint64_t{4} * groups * step;
                    i += 4 * groups - 1;
                    continue;
                }
            }
        }
#endif
        float t = static_cast<float>(static_cast<uint32_t>(pos)) * (1.0f / 4294967296.0f);
        float left, right;
        if (index >= 1 && index + 2 < count) {
            const int16_t* s = data + static_cast<size_t>(index - 1) * channels;
            if (channels == 1) {
                left = right = cubic(s[0], s[1], s[2], s[3], t);
            } else {
                left = cubic(s[0], s[2], s[4], s[6], t);
                right = cubic(s[1], s[3], s[5], s[7], t);
            }
        } else {
            float side[2] = {0.0f, 0.0f};
            for (uint32_t ch = 0; ch < channels; ++ch) {
                float s0 = sampleAt(data, index, count, channels, ch, looping);
                // The frame before the first of a loop is its last, as the
                // mixer read it on the previous lap: never read behind the
                // cursor again, where the owner may already be writing.
                float sm1 = index > 0 ? sampleAt(data, index - 1, count, channels, ch, looping)
                                      : (voice.tailValid ? voice.tail[ch] : s0);
                if (index == count - 1) voice.tail[ch] = static_cast<int16_t>(s0);
                side[ch] = cubic(sm1, s0, sampleAt(data, index + 1, count, channels, ch, looping),
                                 sampleAt(data, index + 2, count, channels, ch, looping), t);
            }
            if (index == count - 1) voice.tailValid = looping;
            left = side[0];
            right = channels == 1 ? side[0] : side[1];
        }
        gl += dl;
        gr += dr;
        acc[2 * i] += left * gl;
        acc[2 * i + 1] += right * gr;
        pos += step;
    }
    voice.gainLeft = target.left;
    voice.gainRight = target.right;
    if (pos >= end && !looping) alive = false;
    if (!alive) {
        voice.playing = false;
        voice.looping = false;
        voice.position = 0;
        return false;
    }
    voice.position = pos % end;
    return true;
}

}  // namespace

float softLimit(float sample) {
    const float magnitude = std::fabs(sample);
    if (magnitude <= SOUND_LIMITER_THRESHOLD) return sample;
    // Above the threshold the excess is bent by tanh towards the ceiling: the
    // curve meets the straight line with the same slope, so quiet parts stay
    // exact and loud peaks are rounded off instead of clipped.
    constexpr float room = SOUND_LIMITER_CEILING - SOUND_LIMITER_THRESHOLD;
    const float limited = SOUND_LIMITER_THRESHOLD + room * std::tanh((magnitude - SOUND_LIMITER_THRESHOLD) / room);
    return sample < 0.0f ? -limited : limited;
}

int16_t soundOutputSample(float mixed) { return static_cast<int16_t>(std::lrint(softLimit(mixed))); }

void soundMix(SoundDevice* device, int16_t* out, uint32_t frames) {
    std::lock_guard lock(device->mutex);
    float* acc = device->mixAccumulator.data();
    while (frames > 0) {
        uint32_t block = std::min(frames, SOUND_MIX_BLOCK);
        std::fill(acc, acc + 2 * block, 0.0f);
        for (uint32_t v = 0; v < device->voiceCount; ++v) {
            SoundBuffer& voice = *device->voices[v];
            if (!voice.playing || voice.primary || voice.lost) continue;
            mixVoice(voice, targetsOf(voice, device->listener.active), device->rate, acc, block);
        }
        for (uint32_t i = 0; i < 2 * block; ++i) {
            out[i] = soundOutputSample(acc[i]);
        }
        out += 2 * block;
        frames -= block;
    }
}

}  // namespace kplat

// The software mixer: every playing voice is resampled to the device rate
// with 4-point cubic (Catmull-Rom) interpolation, scaled by gains that ramp
// across the block from their last values to the new targets (volume, pan,
// 3D), summed in float and passed through a soft limiter into 16 bits. Runs
// under the device mutex on the output's thread; it never allocates.
#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "mixer_kernels.h"
#include "sound_internal.h"

namespace kplat {

namespace {

constexpr uint32_t FRAC_BITS = MIX_FRAC_BITS;
constexpr double FRAC_ONE = 4294967296.0;

struct Targets {
    float left;
    float right;
    float pitch;
};

Targets targetsOf(SoundBuffer& voice, const SoundListenerParams& listener) {
    if (voice.buffer3d && voice.buffer3d->state.active.mode != SOUND_3D_DISABLE) {
        const float gain = soundGainOf(voice.volume);
        Sound3DResult r =
            soundCompute3D(voice.buffer3d->state.active, listener, (voice.flags & SOUND_CAPS_MUTE_3D_AT_MAX) != 0);
        return {gain * r.left, gain * r.right, r.pitch};
    }
    // Volume and pan change seldom: their gains are kept until they do.
    if (!voice.panGainsValid || voice.panGainsVolume != voice.volume || voice.panGainsPan != voice.pan) {
        const float gain = soundGainOf(voice.volume);
        float left = gain;
        float right = gain;
        if (voice.pan < 0) {
            right *= soundGainOf(voice.pan);
        } else if (voice.pan > 0) {
            left *= soundGainOf(-voice.pan);
        }
        voice.panGainsVolume = voice.volume;
        voice.panGainsPan = voice.pan;
        voice.panGains[0] = left;
        voice.panGains[1] = right;
        voice.panGainsValid = true;
    }
    return {voice.panGains[0], voice.panGains[1], 1.0f};
}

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

// Mixes one voice into acc (stereo float) with its gains for the block;
// returns false when it reached its end.
bool mixVoice(SoundBuffer& voice, const Targets& target, uint32_t deviceRate, const MixKernels& kernels, MixGains gains,
              float* acc, uint32_t frames) {
    const int16_t* data = voice.samples->data.data();
    const uint32_t count = voice.frames;
    const uint32_t channels = voice.channels;
    const bool looping = voice.looping;
    double ratio = static_cast<double>(voice.rate) / deviceRate * target.pitch;
    uint64_t step = static_cast<uint64_t>(ratio * FRAC_ONE);
    if (step == 0) step = 1;

    uint64_t pos = voice.position;
    const uint64_t end = static_cast<uint64_t>(count) << FRAC_BITS;
    bool alive = true;
    const bool wholeFrames = step == (uint64_t{1} << FRAC_BITS) && static_cast<uint32_t>(pos) == 0 && count > 0;
    if (wholeFrames) {
        // The voice plays at the device's own rate from a whole frame: the cubic
        // through a whole-frame position is the sample itself, so each frame is
        // read as it is, with the same gains, the same loop and end handling, and
        // the same sums as below, in runs up to the end of the data.
        uint32_t index = static_cast<uint32_t>(pos >> FRAC_BITS);
        for (uint32_t i = 0; i < frames;) {
            if (index >= count) {
                if (!looping) {
                    alive = false;
                    break;
                }
                index = 0;
            }
            const uint32_t run = std::min(frames - i, count - index);
            kernels.sameRate[channels - 1](data + static_cast<size_t>(index) * channels, run, gains, acc + 2 * i);
            index += run;
            i += run;
            if (index == count) {
                for (uint32_t ch = 0; ch < channels; ++ch)
                    voice.tail[ch] = data[static_cast<size_t>(count - 1) * channels + ch];
                voice.tailValid = looping;
            }
        }
        pos = static_cast<uint64_t>(index) << FRAC_BITS;
    }
    for (uint32_t i = 0; i < frames && !wholeFrames;) {
        if (pos >= end) {
            if (!looping) {
                alive = false;
                break;
            }
            pos %= end;
        }
        int64_t index = static_cast<int64_t>(pos >> FRAC_BITS);
        // Whole groups of frames for as long as every position of the group
        // reads inside the data (positions below `inside` have two frames
        // after them): the widest groups first, the rest in narrower ones.
        if (index >= 1 && channels <= 2 && count > 2) {
            const uint64_t inside = static_cast<uint64_t>(count - 2) << FRAC_BITS;
            if (pos < inside) {
                const uint64_t framesInside = std::min<uint64_t>((inside - pos - 1) / step + 1, frames - i);
                const MixKernels* set = &kernels;
                while (set && set->groupsInside[0] && framesInside < set->width) set = set->narrower;
                if (set && set->groupsInside[0]) {
                    const uint32_t groups = static_cast<uint32_t>(framesInside / set->width);
                    set->groupsInside[channels - 1](data, pos, step, groups, gains, acc + 2 * i);
                    pos += uint64_t{set->width} * groups * step;
                    i += set->width * groups;
                    continue;
                }
            }
        }
        float t = static_cast<float>(static_cast<uint32_t>(pos)) * (1.0f / 4294967296.0f);
        float left, right;
        if (index >= 1 && index + 2 < count) {
            const int16_t* s = data + static_cast<size_t>(index - 1) * channels;
            if (channels == 1) {
                left = right = mixCubic(s[0], s[1], s[2], s[3], t);
            } else {
                left = mixCubic(s[0], s[2], s[4], s[6], t);
                right = mixCubic(s[1], s[3], s[5], s[7], t);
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
                side[ch] = mixCubic(sm1, s0, sampleAt(data, index + 1, count, channels, ch, looping),
                                    sampleAt(data, index + 2, count, channels, ch, looping), t);
            }
            if (index == count - 1) voice.tailValid = looping;
            left = side[0];
            right = channels == 1 ? side[0] : side[1];
        }
        float gl, gr;
        gains.next(gl, gr);
        acc[2 * i] += left * gl;
        acc[2 * i + 1] += right * gr;
        pos += step;
        ++i;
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

bool mixable(const SoundBuffer& voice) { return voice.playing && !voice.primary && !voice.lost; }

// The ramps of up to SOUND_MIX_RAMP_VOICES voices over `frames` frames: lane
// v's gains step from start[2v], start[2v + 1] by step[2v], step[2v + 1] before
// each frame, one frame after the other as a voice's own loop would, into
// ramps + 2 * frames * v as (left, right) pairs. The voices' chains of sums
// run side by side instead of one after the other.
void fillRamps(const float* start, const float* step, uint32_t frames, float* ramps) {
    static_assert(SOUND_MIX_RAMP_VOICES == 4, "two vectors of two voices");
    float* rows[4];
    for (uint32_t v = 0; v < 4; ++v) rows[v] = ramps + 2 * frames * v;
#if defined(__SSE2__)
    __m128 g01 = _mm_loadu_ps(start), g23 = _mm_loadu_ps(start + 4);
    const __m128 d01 = _mm_loadu_ps(step), d23 = _mm_loadu_ps(step + 4);
    for (uint32_t k = 0; k < frames; ++k) {
        g01 = _mm_add_ps(g01, d01);
        g23 = _mm_add_ps(g23, d23);
        _mm_storel_pi(reinterpret_cast<__m64*>(rows[0] + 2 * k), g01);
        _mm_storeh_pi(reinterpret_cast<__m64*>(rows[1] + 2 * k), g01);
        _mm_storel_pi(reinterpret_cast<__m64*>(rows[2] + 2 * k), g23);
        _mm_storeh_pi(reinterpret_cast<__m64*>(rows[3] + 2 * k), g23);
    }
#else
    float g[8];
    for (uint32_t lane = 0; lane < 8; ++lane) g[lane] = start[lane];
    for (uint32_t k = 0; k < frames; ++k)
        for (uint32_t lane = 0; lane < 8; ++lane) {
            g[lane] += step[lane];
            rows[lane / 2][2 * k + lane % 2] = g[lane];
        }
#endif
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
    const MixKernels& kernels = mixKernels();
    while (frames > 0) {
        uint32_t block = std::min(frames, SOUND_MIX_BLOCK);
        std::fill(acc, acc + 2 * block, 0.0f);
        // A few voices at a time: their targets first, the ramps of those whose
        // gains move, then each voice in its turn (the sums keep their order).
        for (uint32_t first = 0; first < device->voiceCount; first += SOUND_MIX_RAMP_VOICES) {
            const uint32_t count = std::min(device->voiceCount - first, SOUND_MIX_RAMP_VOICES);
            Targets targets[SOUND_MIX_RAMP_VOICES];
            MixGains gains[SOUND_MIX_RAMP_VOICES];
            float start[2 * SOUND_MIX_RAMP_VOICES] = {}, step[2 * SOUND_MIX_RAMP_VOICES] = {};
            bool ramps = false;
            for (uint32_t k = 0; k < count; ++k) {
                SoundBuffer& voice = *device->voices[first + k];
                if (!mixable(voice)) continue;
                const Targets& t = targets[k] = targetsOf(voice, device->listener.active);
                if (!voice.gainsValid) {
                    voice.gainLeft = t.left;
                    voice.gainRight = t.right;
                    voice.gainsValid = true;
                }
                gains[k] = {voice.gainLeft, voice.gainRight, nullptr};
                const float stepLeft = (t.left - voice.gainLeft) / block;
                const float stepRight = (t.right - voice.gainRight) / block;
                if (stepLeft != 0.0f || stepRight != 0.0f) {
                    start[2 * k] = voice.gainLeft;
                    start[2 * k + 1] = voice.gainRight;
                    step[2 * k] = stepLeft;
                    step[2 * k + 1] = stepRight;
                    gains[k].ramp = device->mixRamps.data() + 2 * block * k;
                    ramps = true;
                }
            }
            if (ramps) fillRamps(start, step, block, device->mixRamps.data());
            for (uint32_t k = 0; k < count; ++k) {
                SoundBuffer& voice = *device->voices[first + k];
                if (mixable(voice)) mixVoice(voice, targets[k], device->rate, kernels, gains[k], acc, block);
            }
        }
        kernels.toOutput(acc, out, 2 * block);
        out += 2 * block;
        frames -= block;
    }
}

}  // namespace kplat

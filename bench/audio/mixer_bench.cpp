// The mixer's cost: 32 voices at 44.1 kHz, with and without resampling and 3D,
// on kplat's manual output. The plain case (same rate, no 3D) is the baseline
// of the others in the same process. voice_ms_per_cpu_ms is the audio mixed,
// in voice-milliseconds, per millisecond of CPU.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "kplat/sound.h"

using namespace kplat;

namespace {

constexpr int VOICES = 32;
constexpr uint32_t BLOCK = 512;

struct Scene {
    SoundDevice* device = nullptr;
    SoundListener* listener = nullptr;
    std::vector<SoundBuffer*> voices;

    Scene(bool resample, bool with3D) {
        setenv("KPLAT_AUDIO_OUTPUT", "manual", 1);
        soundCreateDevice(&device);
        soundSetCooperativeLevel(device, nullptr, SOUND_LEVEL_PRIORITY);
        SoundBuffer* primary = nullptr;
        soundCreateBuffer(device, SoundBufferDesc{SOUND_CAPS_PRIMARY | SOUND_CAPS_CTRL_3D, 0, 0, 0, 16}, &primary);
        soundGetListener(primary, &listener);
        soundReleaseBuffer(primary);
        const uint32_t rates[] = {22050, 32000, 48000, 11025};
        for (int v = 0; v < VOICES; ++v) {
            uint32_t rate = resample ? rates[v % 4] : 44100;
            uint32_t frames = rate;  // one second
            SoundBufferDesc desc{SOUND_CAPS_CTRL_VOLUME | (with3D ? SOUND_CAPS_CTRL_3D : SOUND_CAPS_CTRL_PAN),
                                 frames * 2, rate, 1, 16};
            SoundBuffer* b = nullptr;
            soundCreateBuffer(device, desc, &b);
            void* p;
            uint32_t n;
            soundLock(b, 0, 0, &p, &n, nullptr, nullptr, SOUND_LOCK_ENTIRE_BUFFER);
            auto* s = static_cast<int16_t*>(p);
            for (uint32_t i = 0; i < frames; ++i) s[i] = static_cast<int16_t>(3000 * std::sin(i * 0.05 * (v + 1)));
            soundUnlock(b, p, n, nullptr, 0);
            if (with3D) {
                Sound3DBuffer* b3d = nullptr;
                soundGet3DBuffer(b, &b3d);
                Sound3DParams p3;
                p3.position = {float(v % 8) - 4.0f, 0.0f, float(v / 8) + 2.0f};
                p3.velocity = {1.0f, 0.0f, -2.0f};
                p3.insideConeAngle = 90;
                p3.outsideConeAngle = 240;
                p3.coneOutsideVolume = -1500;
                sound3DSet(b3d, p3, SOUND_3D_ALL, SOUND_3D_IMMEDIATE);
            } else {
                soundSetPan(b, (v % 5 - 2) * 1000);
            }
            soundPlay(b, SOUND_PLAY_LOOPING);
            voices.push_back(b);
        }
    }
    ~Scene() { soundReleaseDevice(device); }
};

void mix(benchmark::State& state, bool resample, bool with3D) {
    Scene scene(resample, with3D);
    std::vector<int16_t> out(BLOCK * 2);
    for (auto _ : state) {
        soundRender(scene.device, out.data(), BLOCK);
        benchmark::DoNotOptimize(out.data());
    }
    double audioMs = 1000.0 * BLOCK / 44100.0;
    state.counters["voice_ms_per_cpu_ms"] =
        benchmark::Counter(VOICES * audioMs / 1000.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Mix32Plain(benchmark::State& state) { mix(state, false, false); }
void BM_Mix32Resampled(benchmark::State& state) { mix(state, true, false); }
void BM_Mix32Resampled3D(benchmark::State& state) { mix(state, true, true); }

BENCHMARK(BM_Mix32Plain);
BENCHMARK(BM_Mix32Resampled);
BENCHMARK(BM_Mix32Resampled3D);

}  // namespace

BENCHMARK_MAIN();

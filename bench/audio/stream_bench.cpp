// A music stream thread's CPU while it plays: the process's CPU over a few
// seconds of a stream playing on the null output, against the same time with
// the device running and nothing playing (the baseline, same process). The
// stream thread sleeps between blocks, so this must be a small share of one
// core: about what decoding the file takes, nothing spent waiting.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "kaudio.h"
#include "kplat/modules.h"

namespace {

constexpr double SECONDS = 3.0;

struct Audio {
    KA_FN_kaInitAudio init = nullptr;
    KA_FN_kaRelease release = nullptr;
    KA_FN_kaCreateStream create = nullptr;
    KA_FN_kaExecuteStream execute = nullptr;
    KA_FN_kaStopStream stop = nullptr;

    Audio() {
        kplat::Module* m = kplat::loadModule(BULWARK_ENGINE_DIR "/kaudio.dll");
        if (!m) return;
        init = reinterpret_cast<KA_FN_kaInitAudio>(kplat::findSymbol(m, "kaInitAudio"));
        release = reinterpret_cast<KA_FN_kaRelease>(kplat::findSymbol(m, "kaRelease"));
        create = reinterpret_cast<KA_FN_kaCreateStream>(kplat::findSymbol(m, "kaCreateStream"));
        execute = reinterpret_cast<KA_FN_kaExecuteStream>(kplat::findSymbol(m, "kaExecuteStream"));
        stop = reinterpret_cast<KA_FN_kaStopStream>(kplat::findSymbol(m, "kaStopStream"));
    }
};

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// CPU share of one core over SECONDS of wall time, with or without a stream.
double cpuShare(Audio& audio, const char* file) {
    if (file && (!audio.create(0, file) || !audio.execute(0, 1))) return -1.0;
    double cpu0 = processCpuSeconds();
    auto wall0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(SECONDS));
    double cpu = processCpuSeconds() - cpu0;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    if (file) audio.stop(0);
    return cpu / wall;
}

void streamCpu(benchmark::State& state, const char* name) {
    Audio audio;
    setenv("KPLAT_AUDIO_OUTPUT", "null", 1);
    if (!audio.init || !audio.init(0, nullptr)) {
        state.SkipWithError("kaudio could not start");
        return;
    }
    std::string file = std::string(BULWARK_TESTDATA) + "/mp3/generated/" + name;
    double idle = 0, playing = 0;
    for (auto _ : state) {
        idle = cpuShare(audio, nullptr);
        playing = cpuShare(audio, file.c_str());
    }
    audio.release();
    if (playing < 0) {
        state.SkipWithError("the stream could not be played");
        return;
    }
    state.counters["idle_cpu_percent"] = 100.0 * idle;
    state.counters["stream_cpu_percent"] = 100.0 * (playing - idle);
}

void BM_StreamThread44kStereo(benchmark::State& state) { streamCpu(state, "music_44k_stereo_128k_js.mp3"); }
void BM_StreamThread22kMono(benchmark::State& state) { streamCpu(state, "music_22k_mono_64k.mp3"); }

BENCHMARK(BM_StreamThread44kStereo)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamThread22kMono)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

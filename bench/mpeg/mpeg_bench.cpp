// Decode speed of the engine's Layer III decoder against libmpg123 (frame by
// frame to 16-bit) on the two five-minute test files, in the same process.
//
// Counters: x_realtime = seconds of audio decoded per second of decoding;
// vs_mpg123 = our speed / libmpg123's speed on the same file (1.0 = equal).
// Both are taken from the thread's CPU time, so that other work on a shared
// machine disturbs them less than it does the wall-clock columns.
#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <kmpeg/kmpegdecoder.h>

namespace {

const char* const kFiles[2] = {"music_44k_stereo_128k_js.mp3", "music_22k_mono_64k.mp3"};

const std::vector<uint8_t>& file(int index) {
    static std::map<int, std::vector<uint8_t>> cache;
    auto it = cache.find(index);
    if (it == cache.end()) {
        std::ifstream in(std::string(BULWARK_TESTDATA) + "/mp3/generated/" + kFiles[index], std::ios::binary);
        it = cache
                 .emplace(index,
                          std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()))
                 .first;
    }
    return it->second;
}

// Decodes the whole file; returns seconds of audio (0 on failure).
double decodeOurs(const std::vector<uint8_t>& bytes) {
    KMpegDecoder d;
    if (!d.openMemory(bytes.data(), bytes.size())) return 0;
    uint64_t samples = 0;
    const uint8_t* pcm;
    int n;
    const int perSample = 2 * d.outputChannels();
    while ((n = d.decodeNext(&pcm)) >= 0) {
        benchmark::DoNotOptimize(pcm);
        samples += uint64_t(n / perSample);
    }
    return double(samples) / d.frequency();
}

double decodeMpg123(const std::vector<uint8_t>& bytes) {
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    if (!h) return 0;
    mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_format_none(h);
    for (long rate : {22050L, 44100L}) mpg123_format(h, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    uint64_t samples = 0;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_open_feed(h) == MPG123_OK && mpg123_feed(h, bytes.data(), bytes.size()) == MPG123_OK) {
        for (;;) {
            off_t num;
            unsigned char* audio;
            size_t size;
            const int err = mpg123_decode_frame(h, &num, &audio, &size);
            if (err == MPG123_NEW_FORMAT) {
                mpg123_getformat(h, &rate, &channels, &encoding);
                continue;
            }
            if (err != MPG123_OK) break;
            benchmark::DoNotOptimize(audio);
            samples += size / (2 * size_t(channels));
        }
    }
    mpg123_delete(h);
    return rate ? double(samples) / double(rate) : 0;
}

double cpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + 1e-9 * double(ts.tv_nsec);
}

// Our best time over libmpg123's best, the two decoders taking turns, so that
// a change of load on the machine hits both alike.
double ratio(const std::vector<uint8_t>& bytes) {
    double ours = 1e30, theirs = 1e30;
    for (int round = 0; round < 5; ++round) {
        double t0 = cpuSeconds();
        decodeMpg123(bytes);
        const double a = cpuSeconds() - t0;
        t0 = cpuSeconds();
        decodeOurs(bytes);
        const double b = cpuSeconds() - t0;
        if (a < theirs) theirs = a;
        if (b < ours) ours = b;
    }
    return theirs / ours;
}

void run(benchmark::State& state, bool ours) {
    const int index = int(state.range(0));
    const std::vector<uint8_t>& bytes = file(index);
    if (bytes.empty()) {
        state.SkipWithError("test file missing");
        return;
    }
    double audio = 0, elapsed = 0;
    for (auto _ : state) {
        const double t0 = cpuSeconds();
        audio = ours ? decodeOurs(bytes) : decodeMpg123(bytes);
        elapsed += cpuSeconds() - t0;
    }
    const double perRun = elapsed / double(state.iterations());
    state.counters["x_realtime"] = audio / perRun;
    if (ours) state.counters["vs_mpg123"] = ratio(bytes);
    state.SetLabel(kFiles[index]);
}

void BM_KmpegDecode(benchmark::State& state) { run(state, true); }
void BM_Mpg123Decode(benchmark::State& state) { run(state, false); }

}  // namespace

BENCHMARK(BM_Mpg123Decode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_KmpegDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    mpg123_init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

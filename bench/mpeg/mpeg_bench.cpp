// Decode speed of the engine's Layer III decoder against libmpg123 (frame by
// frame to 16-bit) on the two five-minute test files, in the same process.
//
// Counters: x_realtime = seconds of audio decoded per second of decoding;
// vs_mpg123 = our speed / libmpg123's speed on the same file (1.0 = equal).
#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <chrono>
#include <cstdio>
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
        it = cache.emplace(index, std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                                       std::istreambuf_iterator<char>())).first;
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

template <typename F>
double secondsPerRun(F decode, const std::vector<uint8_t>& bytes, int runs) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        decode(bytes);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (s < best) best = s;
    }
    return best;
}

// libmpg123's best time per run on a file, measured once per process.
double baseline(int index) {
    static std::map<int, double> seconds;
    auto it = seconds.find(index);
    if (it == seconds.end()) it = seconds.emplace(index, secondsPerRun(decodeMpg123, file(index), 3)).first;
    return it->second;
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
        auto t0 = std::chrono::steady_clock::now();
        audio = ours ? decodeOurs(bytes) : decodeMpg123(bytes);
        elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double perRun = elapsed / double(state.iterations());
    state.counters["x_realtime"] = audio / perRun;
    if (ours) state.counters["vs_mpg123"] = baseline(index) / perRun;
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

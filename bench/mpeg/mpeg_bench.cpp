// The Layer III decoder beside libmpg123 and, where it is installed
// (scripts/bench.sh installs it), libavcodec, one row per stream and peer (see bench/support/side_by_side.h). Every
// decoder decodes the whole file from memory to 16-bit samples. The streams: the two files of the test corpus, and the
// same music encoded by lame at low bit rates when lame is there (the rates where decoders differ most).
#include <mpg123.h>

#if KMPEG_BENCH_AVCODEC
extern "C" {
#include <libavcodec/avcodec.h>
}
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <kmpeg/kmpegdecoder.h>

#include "side_by_side.h"

namespace {

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void ours(const std::vector<uint8_t>& bytes) {
    KMpegDecoder d;
    if (!d.openMemory(bytes.data(), bytes.size())) return;
    const uint8_t* pcm;
    while (d.decodeNext(&pcm) >= 0) {}
}

void mpg123(const std::vector<uint8_t>& bytes) {
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    if (!h) return;
    mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_format_none(h);
    for (long rate : {16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(h, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(h) == MPG123_OK && mpg123_feed(h, bytes.data(), bytes.size()) == MPG123_OK) {
        for (;;) {
            off_t num;
            unsigned char* audio;
            size_t size;
            const int err = mpg123_decode_frame(h, &num, &audio, &size);
            if (err == MPG123_NEW_FORMAT) continue;
            if (err != MPG123_OK) break;
        }
    }
    mpg123_delete(h);
}

#if KMPEG_BENCH_AVCODEC
// libavcodec's MP3 decoder (planar float out of the decoder, as it gives it)
// through its parser, converted to interleaved 16-bit samples as ours gives them.
void avcodec(const std::vector<uint8_t>& bytes) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MP3);
    AVCodecParserContext* parser = codec ? av_parser_init(codec->id) : nullptr;
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::vector<int16_t> out;
    auto drain = [&] {
        while (avcodec_receive_frame(context, frame) == 0) {
            const int channels = frame->ch_layout.nb_channels;
            out.resize(size_t(frame->nb_samples) * channels);
            for (int c = 0; c < channels; ++c) {
                const float* in = reinterpret_cast<const float*>(frame->extended_data[c]);
                for (int i = 0; i < frame->nb_samples; ++i) {
                    const float v = in[i] * 32768.0f;
                    out[size_t(i) * channels + c] = int16_t(v > 32767.0f ? 32767 : v < -32768.0f ? -32768 : v);
                }
            }
        }
    };
    if (parser && context && packet && frame && avcodec_open2(context, codec, nullptr) == 0) {
        const uint8_t* data = bytes.data();
        size_t left = bytes.size();
        while (left > 0) {
            const int used = av_parser_parse2(parser, context, &packet->data, &packet->size, data, int(left),
                                              AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (used < 0) break;
            data += used;
            left -= size_t(used);
            if (packet->size && avcodec_send_packet(context, packet) == 0) drain();
        }
        avcodec_send_packet(context, nullptr);
        drain();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    if (parser) av_parser_close(parser);
}

#endif

void compareFile(const std::string& label, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) {
        std::fprintf(stderr, "%s: no stream\n", label.c_str());
        return;
    }
    auto run = [&bytes](void (*fn)(const std::vector<uint8_t>&)) { return [&bytes, fn] { fn(bytes); }; };
    bench::compare("Layer III " + label, run(ours), "libmpg123", run(mpg123), 5, 200);
#if KMPEG_BENCH_AVCODEC
    bench::compare("Layer III " + label, run(ours), "libavcodec", run(avcodec), 5, 200);
#endif
}

}  // namespace

int main() {
    mpg123_init();
    const std::string corpus = std::string(BULWARK_TESTDATA) + "/mp3/generated/";
    compareFile("44.1 kHz stereo 128k", readFile(corpus + "music_44k_stereo_128k_js.mp3"));
    compareFile("22 kHz mono 64k", readFile(corpus + "music_22k_mono_64k.mp3"));
    // Low bit rates of the same music, made here when lame is installed.
    const std::string wav = std::string(BENCH_WORK_DIR) + "/music.wav";
    const std::string decode = "lame --quiet --decode '" + corpus + "music_44k_stereo_128k_js.mp3' '" + wav + "'";
    if (std::system(decode.c_str()) == 0) {
        for (int rate : {32, 48, 64, 96}) {
            const std::string mp3 = std::string(BENCH_WORK_DIR) + "/music_" + std::to_string(rate) + "k.mp3";
            const std::string encode =
                "lame --quiet -b " + std::to_string(rate) + " -m j --resample 44.1 '" + wav + "' '" + mp3 + "'";
            if (std::system(encode.c_str()) == 0)
                compareFile("44.1 kHz stereo " + std::to_string(rate) + "k", readFile(mp3));
        }
    }
    mpg123_exit();
    return 0;
}

// kmdec: decodes a .km or .mp3 file (MPEG-1/2 Layer III) through the engine's
// own decoder into a 16-bit PCM WAVE file.
//
//   kmdec [--channels both|left|right|downmix] IN OUT.wav
//
// Exit code 0 on success; otherwise one line on standard error and 1 (2 for a
// wrong command line).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <kmpeg/kmpegdecoder.h>

namespace {

// Turns the command line into a channel selection and two paths, pulls PCM block by block from
// KMpegDecoder and writes it behind a 44-byte WAVE header. The header goes out twice through
// writeHeader: first with a data size of zero to hold its place, then again once the loop in main
// knows the byte count. The decoder is opened before the output is created, so an input it rejects
// leaves an existing output file untouched. A failed write removes the output, while a stream the
// decoder reports as failed keeps its samples and still exits with 0.
int usage() {
    std::fprintf(stderr, "usage: kmdec [--channels both|left|right|downmix] IN OUT.wav\n");
    return 2;
}

// Low byte first, as WAVE fields require, whatever the host's byte order: 44100 (0xAC44) becomes
// 44 AC 00 00.
void put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = (unsigned char)(v >> (8 * i));
}

bool writeHeader(std::FILE* f, int rate, int channels, uint32_t dataBytes) {
    unsigned char h[44] = {'R', 'I', 'F', 'F', 0,  0, 0,   0,   'W', 'A', 'V', 'E', 'f', 'm', 't',
                           ' ', 16,  0,   0,   0,  1, 0,   0,   0,   0,   0,   0,   0,   0,   0,
                           0,   0,   0,   0,   16, 0, 'd', 'a', 't', 'a', 0,   0,   0,   0};
    // The RIFF size leaves out its own first 8 bytes: 36 more header bytes plus the samples.
    put32(h + 4, 36 + dataBytes);
    h[22] = (unsigned char)channels;
    put32(h + 24, uint32_t(rate));
    put32(h + 28, uint32_t(rate * channels * 2));
    h[32] = (unsigned char)(channels * 2);
    put32(h + 40, dataBytes);
    // The seek lets the second call overwrite the first header; after the first call the position
    // is 44, where the samples begin.
    return std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(h, 1, 44, f) == 44;
}

}  // namespace

int main(int argc, char** argv) {
    int selection = KMPEG_CHANNELS_BOTH;
    int arg = 1;
    if (arg < argc && std::strcmp(argv[arg], "--channels") == 0) {
        if (arg + 1 >= argc) return usage();
        const std::string v = argv[arg + 1];
        if (v == "both")
            selection = KMPEG_CHANNELS_BOTH;
        else if (v == "left")
            selection = KMPEG_CHANNELS_LEFT;
        else if (v == "right")
            selection = KMPEG_CHANNELS_RIGHT;
        else if (v == "downmix")
            selection = KMPEG_CHANNELS_DOWNMIX;
        else
            return usage();
        arg += 2;
    }
    if (argc - arg != 2) return usage();
    const char* in = argv[arg];
    const char* out = argv[arg + 1];

    KMpegDecoder decoder;
    if (!decoder.open(in, selection)) {
        // open only tells that it failed, so a plain fopen separates a file that cannot be read,
        // with its errno, from one without a usable frame.
        std::FILE* probe = std::fopen(in, "rb");
        if (!probe) {
            std::fprintf(stderr, "kmdec: cannot open %s: %s\n", in, std::strerror(errno));
        } else {
            std::fclose(probe);
            std::fprintf(
                stderr, "kmdec: %s: no MPEG-1/2 Layer III frame found (Layer I/II and free format are not supported)\n",
                in);
        }
        return 1;
    }
    std::FILE* f = std::fopen(out, "wb");
    if (!f) {
        std::fprintf(stderr, "kmdec: cannot create %s: %s\n", out, std::strerror(errno));
        return 1;
    }
    const int channels = decoder.outputChannels();
    const int rate = decoder.frequency();
    bool ok = writeHeader(f, rate, channels, 0);
    uint64_t bytes = 0;
    const uint8_t* pcm = nullptr;
    int n;
    while (ok && (n = decoder.decodeNext(&pcm)) >= 0) {
        if (n == 0) continue;
        // Leaving before the write keeps ok true, so what fits is kept and 36 + dataBytes cannot
        // wrap in the header.
        if (bytes + uint64_t(n) > 0xFFFFFFFFull - 36) break;  // a WAVE file holds at most 4 GB
        ok = std::fwrite(pcm, 1, size_t(n), f) == size_t(n);
        bytes += uint64_t(n);
    }
    ok = ok && writeHeader(f, rate, channels, uint32_t(bytes));
    // fclose stands first so that it runs even after a failure; its result counts because buffered
    // samples may reach the disk only here.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        std::fprintf(stderr, "kmdec: cannot write %s\n", out);
        std::remove(out);
        return 1;
    }
    if (decoder.stream().failed())
        std::fprintf(stderr, "kmdec: %s: the last frame is cut short; decoded up to it\n", in);
    return 0;
}

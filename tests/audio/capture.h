// capture.h - helpers for tests that listen to what kaudio played: the
// capture output's WAVE file, tone levels measured in it, and MPEG files
// encoded with LAME for the decoder to read back.
#pragma once

#include <lame/lame.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

struct Capture {
    uint32_t rate = 0;
    std::vector<int16_t> left, right;
};

inline Capture readCapture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Capture c;
    if (bytes.size() < 44) return c;
    c.rate = bytes[24] | bytes[25] << 8 | bytes[26] << 16 | uint32_t(bytes[27]) << 24;
    for (size_t i = 44; i + 3 < bytes.size(); i += 4) {
        c.left.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
        c.right.push_back(static_cast<int16_t>(bytes[i + 2] | bytes[i + 3] << 8));
    }
    return c;
}

// Amplitude of the tone of `hz` in samples [from, from + n), Hann-windowed so
// that a much louder tone elsewhere does not leak into it.
inline double toneAmplitude(const std::vector<int16_t>& s, size_t from, size_t n, double hz, double rate) {
    const double pi = 3.14159265358979323846;
    double re = 0, im = 0, windowSum = 0;
    for (size_t i = 0; i < n && from + i < s.size(); ++i) {
        double w = 0.5 - 0.5 * std::cos(2 * pi * i / (n - 1));
        double phase = 2 * pi * hz * i / rate;
        re += w * s[from + i] * std::cos(phase);
        im += w * s[from + i] * std::sin(phase);
        windowSum += w;
    }
    return 2 * std::sqrt(re * re + im * im) / windowSum;
}

inline double decibels(double ratio) { return 20 * std::log10(ratio); }

// First index whose sample magnitude exceeds `level`, or size().
inline size_t firstLoud(const std::vector<int16_t>& s, int level) {
    for (size_t i = 0; i < s.size(); ++i)
        if (std::abs(s[i]) > level) return i;
    return s.size();
}

// Waits up to `seconds` for the condition; true when it held.
inline bool waitFor(const std::function<bool()>& condition, double seconds = 20.0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Encodes interleaved 16-bit PCM as CBR MPEG audio without a tag frame, so
// the file is nothing but frames from its first byte.
inline bool encodeMpeg(const std::string& path, const std::vector<int16_t>& pcm, int channels, int rate,
                       int kbps = 128) {
    lame_t gf = lame_init();
    if (!gf) return false;
    lame_set_in_samplerate(gf, rate);
    lame_set_out_samplerate(gf, rate);
    lame_set_num_channels(gf, channels);
    lame_set_mode(gf, channels == 1 ? MONO : STEREO);
    lame_set_brate(gf, kbps);
    lame_set_bWriteVbrTag(gf, 0);
    lame_set_quality(gf, 7);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return false;
    }
    int frames = static_cast<int>(pcm.size() / channels);
    std::vector<unsigned char> out(static_cast<size_t>(1.25 * frames + 7200) + 16384);
    int n;
    std::vector<int16_t> copy(pcm);
    if (channels == 1)
        n = lame_encode_buffer(gf, copy.data(), copy.data(), frames, out.data(), int(out.size()));
    else
        n = lame_encode_buffer_interleaved(gf, copy.data(), frames, out.data(), int(out.size()));
    if (n < 0) {
        lame_close(gf);
        return false;
    }
    int m = lame_encode_flush(gf, out.data() + n, int(out.size()) - n);
    lame_close(gf);
    if (m < 0) return false;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), n + m);
    return true;
}

// Encodes as variable bit rate (quality 2); with `tag` the first frame is the
// encoder's information frame with the frame count. Returns the number of
// audio frames written (the information frame not counted), or -1.
inline int encodeMpegVbr(const std::string& path, const std::vector<int16_t>& pcm, int channels, int rate, bool tag) {
    lame_t gf = lame_init();
    if (!gf) return -1;
    lame_set_in_samplerate(gf, rate);
    lame_set_out_samplerate(gf, rate);
    lame_set_num_channels(gf, channels);
    lame_set_mode(gf, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_VBR(gf, vbr_default);
    lame_set_VBR_quality(gf, 2.0f);
    lame_set_bWriteVbrTag(gf, tag ? 1 : 0);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        return -1;
    }
    int frames = static_cast<int>(pcm.size() / channels);
    std::vector<unsigned char> out(static_cast<size_t>(1.25 * frames + 7200) + 16384);
    std::vector<int16_t> copy(pcm);
    int n = channels == 1 ? lame_encode_buffer(gf, copy.data(), copy.data(), frames, out.data(), int(out.size()))
                          : lame_encode_buffer_interleaved(gf, copy.data(), frames, out.data(), int(out.size()));
    int m = n < 0 ? -1 : lame_encode_flush(gf, out.data() + n, int(out.size()) - n);
    // The information frame is written last, over the place kept for it.
    if (m >= 0 && tag) lame_get_lametag_frame(gf, out.data(), out.size());
    int count = lame_get_frameNum(gf);
    lame_close(gf);
    if (m < 0) return -1;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), n + m);
    return count;
}

inline std::vector<int16_t> sineWave(size_t frames, int channels, double hz, double rate, double amplitude) {
    std::vector<int16_t> s(frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s[i * channels + c] =
                static_cast<int16_t>(std::lrint(amplitude * std::sin(2 * 3.14159265358979323846 * hz * i / rate)));
    return s;
}

/*
 * Converts samples to 16 bits, encodes them in memory with LAME and writes the result only when
 * encoding has succeeded. The encoder is configured, fed in chunks and flushed, in that order;
 * each failure sets error and returns false, and the smart pointer closes the encoder on every
 * path.
 */
#include "audio/mp3_file.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "audio/synth.h"

namespace synth {
namespace {

struct LameDeleter {
    void operator()(lame_global_flags* g) const { lame_close(g); }
};

// Clamping first keeps the cast in range: 1.2 becomes 32767 and -1.0 becomes -32767.
short toPcm16(double s) {
    double v = std::clamp(s, -1.0, 1.0) * 32767.0;
    return static_cast<short>(std::lrint(v));
}

}  // namespace

bool writeMp3(const std::string& path, const std::vector<double>& samples, const Mp3Settings& settings,
              std::string& error) {
    std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
    if (!lame) {
        error = "lame_init failed";
        return false;
    }
    lame_set_in_samplerate(lame.get(), RATE);
    lame_set_out_samplerate(lame.get(), RATE);
    lame_set_num_channels(lame.get(), settings.channels);
    lame_set_mode(lame.get(), settings.channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame.get(), settings.kbps);
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_quality(lame.get(), settings.quality);
    // LAME turns both of these on by default.
    lame_set_bWriteVbrTag(lame.get(), 0);
    lame_set_write_id3tag_automatic(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0) {
        error = "lame_init_params rejected the settings";
        return false;
    }

    // Channels is a divisor here, so it must not be zero; an incomplete last frame is dropped.
    size_t frames = samples.size() / static_cast<size_t>(settings.channels);
    std::vector<short> left(frames), right(frames);
    for (size_t i = 0; i < frames; ++i) {
        left[i] = toPcm16(samples[i * static_cast<size_t>(settings.channels)]);
        right[i] = settings.channels == 2 ? toPcm16(samples[i * 2 + 1]) : left[i];
    }
    std::vector<unsigned char> out;
    const size_t chunk = 8192;
    // LAME's worst case of 1.25 bytes a sample plus 7200, here 17440 bytes.
    std::vector<unsigned char> buffer(chunk * 5 / 4 + 7200);
    for (size_t at = 0; at < frames; at += chunk) {
        int n = static_cast<int>(std::min(chunk, frames - at));
        int written = lame_encode_buffer(lame.get(), left.data() + at, right.data() + at, n, buffer.data(),
                                         static_cast<int>(buffer.size()));
        // Zero is no error: LAME holds samples back until it can emit a frame.
        if (written < 0) {
            error = "lame_encode_buffer failed";
            return false;
        }
        out.insert(out.end(), buffer.begin(), buffer.begin() + written);
    }
    // Without the flush the held samples, the end of the sound, would be lost.
    int written = lame_encode_flush(lame.get(), buffer.data(), static_cast<int>(buffer.size()));
    if (written < 0) {
        error = "lame_encode_flush failed";
        return false;
    }
    out.insert(out.end(), buffer.begin(), buffer.begin() + written);

    std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = "cannot write " + temp;
        return false;
    }
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Closing comes first in the condition so that it happens even after a short write.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace synth

// Outputs without a sound card: a thread that mixes at the pace of a real
// device (10 ms periods on the steady clock) and drops the result (null) or
// appends it to a 16-bit stereo WAVE file (capture) whose header is completed
// when the output stops.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <system_error>
#include <thread>

#include "kplat/paths.h"
#include "sound_internal.h"

namespace kplat {

namespace {

void putLe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

void putLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void waveHeader(uint8_t* h, uint32_t rate, uint32_t dataBytes) {
    std::copy_n("RIFF", 4, h);
    putLe32(h + 4, 36 + dataBytes);
    std::copy_n("WAVEfmt ", 8, h + 8);
    putLe32(h + 16, 16);
    putLe16(h + 20, 1);
    putLe16(h + 22, 2);
    putLe32(h + 24, rate);
    putLe32(h + 28, rate * 4);
    putLe16(h + 32, 4);
    putLe16(h + 34, 16);
    std::copy_n("data", 4, h + 36);
    putLe32(h + 40, dataBytes);
}

class PacedOutput final : public SoundOutput {
public:
    explicit PacedOutput(std::string path) : path_(std::move(path)) {}
    ~PacedOutput() override { stop(); }

    const char* name() const override { return path_.empty() ? "null" : "capture"; }

    bool start(SoundDevice* device, uint32_t rate) override {
        stop();
        rate_ = rate;
        if (!path_.empty()) {
            file_ = openFile(path_, "wb");
            if (!file_) return false;
            uint8_t header[44];
            waveHeader(header, rate, 0);
            std::fwrite(header, 1, sizeof header, file_);
            dataBytes_ = 0;
        }
        running_.store(true);
        try {
            thread_ = std::thread([this, device, rate] { run(device, rate); });
        } catch (const std::system_error&) {
            running_.store(false);
            return false;
        }
        return true;
    }

    void stop() override {
        if (thread_.joinable()) {
            running_.store(false);
            thread_.join();
        }
        if (file_) {
            uint8_t header[44];
            waveHeader(header, rate_, dataBytes_);
            std::fseek(file_, 0, SEEK_SET);
            std::fwrite(header, 1, sizeof header, file_);
            std::fclose(file_);
            file_ = nullptr;
        }
    }

private:
    void run(SoundDevice* device, uint32_t rate) {
        const uint32_t period = rate / 100;
        int16_t block[2 * 2048];
        auto next = std::chrono::steady_clock::now();
        while (running_.load()) {
            soundMix(device, block, period);
            if (file_ && std::fwrite(block, 4, period, file_) == period) dataBytes_ += period * 4;
            next += std::chrono::milliseconds(10);
            auto now = std::chrono::steady_clock::now();
            // After a long stall (a debugger, a loaded machine) catch up at
            // most one period rather than mixing a burst.
            if (next < now - std::chrono::milliseconds(10)) next = now;
            std::this_thread::sleep_until(next);
        }
    }

    std::string path_;
    std::thread thread_;
    std::atomic<bool> running_{false};
    std::FILE* file_ = nullptr;
    uint32_t dataBytes_ = 0;
    uint32_t rate_ = 44100;
};

}  // namespace

std::unique_ptr<SoundOutput> makeNullOutput() { return std::make_unique<PacedOutput>(std::string()); }

std::unique_ptr<SoundOutput> makeCaptureOutput(const char* path) { return std::make_unique<PacedOutput>(path); }

}  // namespace kplat

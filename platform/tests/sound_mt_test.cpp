// The sound service on its threaded outputs: the mixer runs on the output's
// thread while the test writes and reads the buffers from its own threads.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "kplat/sound.h"

using namespace kplat;
using namespace std::chrono_literals;

namespace {

SoundBuffer* makeLooping(SoundDevice* device, uint32_t frames, int16_t value) {
    SoundBufferDesc desc{SOUND_CAPS_GET_CURRENT_POSITION2 | SOUND_CAPS_CTRL_VOLUME, frames * 4, 44100, 2, 16};
    SoundBuffer* buffer = nullptr;
    EXPECT_EQ(soundCreateBuffer(device, desc, &buffer), SOUND_OK);
    void* p1;
    uint32_t n1;
    soundLock(buffer, 0, 0, &p1, &n1, nullptr, nullptr, SOUND_LOCK_ENTIRE_BUFFER);
    std::fill(static_cast<int16_t*>(p1), static_cast<int16_t*>(p1) + n1 / 2, value);
    soundUnlock(buffer, p1, n1, nullptr, 0);
    return buffer;
}

// Waits (generously) until the play cursor has wrapped `laps` times.
bool waitForLaps(SoundBuffer* buffer, int laps) {
    uint32_t last = 0;
    int seen = 0;
    auto deadline = std::chrono::steady_clock::now() + 60s;
    while (seen < laps && std::chrono::steady_clock::now() < deadline) {
        uint32_t play = 0;
        soundGetCurrentPosition(buffer, &play, nullptr);
        if (play < last) ++seen;
        last = play;
        std::this_thread::sleep_for(5ms);
    }
    return seen >= laps;
}

TEST(SoundOutputs, NullOutputPlaysAtTheDevicePace) {
    setenv("KPLAT_AUDIO_OUTPUT", "null", 1);
    SoundDevice* device = nullptr;
    ASSERT_EQ(soundCreateDevice(&device), SOUND_OK);
    EXPECT_STREQ(soundOutputName(device), "null");
    SoundBuffer* buffer = makeLooping(device, 4410, 1000);  // 0.1 s
    ASSERT_EQ(soundPlay(buffer, SOUND_PLAY_LOOPING), SOUND_OK);
    EXPECT_TRUE(waitForLaps(buffer, 2));
    soundReleaseDevice(device);  // frees the buffer it still holds
}

TEST(SoundOutputs, SdlOutputPullsFromTheMixer) {
    setenv("KPLAT_AUDIO_OUTPUT", "sdl", 1);  // SDL's dummy driver in the tests
    SoundDevice* device = nullptr;
    ASSERT_EQ(soundCreateDevice(&device), SOUND_OK);
    EXPECT_STREQ(soundOutputName(device), "sdl");
    SoundBuffer* primary = nullptr;
    ASSERT_EQ(soundSetCooperativeLevel(device, nullptr, SOUND_LEVEL_PRIORITY), SOUND_OK);
    ASSERT_EQ(soundCreateBuffer(device, SoundBufferDesc{SOUND_CAPS_PRIMARY, 0, 0, 0, 16}, &primary), SOUND_OK);
    ASSERT_EQ(soundSetFormat(primary, 22050, 2, 16), SOUND_OK);  // reopens the device at the new rate
    SoundBuffer* buffer = makeLooping(device, 4410, 1000);
    ASSERT_EQ(soundPlay(buffer, SOUND_PLAY_LOOPING), SOUND_OK);
    EXPECT_TRUE(waitForLaps(buffer, 2));
    soundReleaseDevice(device);
}

TEST(SoundOutputs, CaptureWritesWhatWasMixedWhileAnotherThreadWrites) {
    std::string path = testing::TempDir() + "sound_capture_mt_" + std::to_string(getpid()) + ".wav";
    setenv("KPLAT_AUDIO_OUTPUT", ("capture:" + path).c_str(), 1);
    SoundDevice* device = nullptr;
    ASSERT_EQ(soundCreateDevice(&device), SOUND_OK);
    const uint32_t half = 11025;  // a quarter of a second
    SoundBuffer* buffer = makeLooping(device, 2 * half, 0);
    ASSERT_EQ(soundPlay(buffer, SOUND_PLAY_LOOPING), SOUND_OK);
    // A writer fills the half that is not playing with 4000, as a stream
    // would, while the cursor is early in the other half. On a loaded machine
    // the writer may lag so that the mixer reaches the half being written:
    // the locked copy is published whole at the unlock, so that is no race,
    // and once both halves were written everything mixed is 4000.
    bool written[2] = {false, false};
    std::thread writer([&] {
        auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!(written[0] && written[1]) && std::chrono::steady_clock::now() < deadline) {
            uint32_t play = 0;
            soundGetCurrentPosition(buffer, &play, nullptr);
            uint32_t frame = play / 4;
            uint32_t playing = frame / half;
            if (frame % half < half * 4 / 10) {
                uint32_t other = 1 - playing;
                void *p1, *p2;
                uint32_t n1, n2;
                if (soundLock(buffer, other * half * 4, half * 4, &p1, &n1, &p2, &n2, 0) == SOUND_OK) {
                    std::fill(static_cast<int16_t*>(p1), static_cast<int16_t*>(p1) + n1 / 2, int16_t{4000});
                    soundUnlock(buffer, p1, n1, p2, n2);
                    written[other] = true;
                }
            }
            std::this_thread::sleep_for(10ms);
        }
    });
    writer.join();
    ASSERT_TRUE(written[0] && written[1]);
    // Two wraps after the last write: at least a whole lap was mixed from
    // what the writer left, whatever the machine's pace.
    EXPECT_TRUE(waitForLaps(buffer, 2));
    soundReleaseDevice(device);

    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    ASSERT_GT(bytes.size(), 44u);
    uint32_t dataBytes = bytes[40] | bytes[41] << 8 | bytes[42] << 16 | uint32_t(bytes[43]) << 24;
    EXPECT_EQ(dataBytes, bytes.size() - 44);
    EXPECT_EQ(bytes[22], 2);  // stereo
    const int16_t* samples = reinterpret_cast<const int16_t*>(bytes.data() + 44);
    size_t count = dataBytes / 2;
    // The last lap played nothing but what the writer wrote.
    ASSERT_GT(count, 4 * half);
    for (size_t i = count - 2 * half; i < count; ++i) ASSERT_EQ(samples[i], 4000) << i;
    std::remove(path.c_str());
}

}  // namespace

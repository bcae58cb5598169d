// Music streams on their threads, heard through the capture output: status
// through their life, play-out of a short file, a gapless loop, switches that
// wait for their file, seeks, and a prompt stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "capture.h"
#include "kaudio_binding.h"
#include "kmpeg/kmpegdecoder.h"
#include "kplat/sound.h"
#include "kplat/testing.h"

namespace {

constexpr double HZ = 1000.0;

class KaudioStreams : public ::testing::Test {
protected:
    KaBinding& ka = KaBinding::get();
    std::string capture_;

    void SetUp() override {
        ASSERT_EQ(ka.bound, 42);
        capture_ = ka.folder + "/stream.wav";
        setenv("KPLAT_AUDIO_OUTPUT", ("capture:" + capture_).c_str(), 1);
        ASSERT_EQ(ka.kaInitAudio(0, nullptr), 1);
    }
    void TearDown() override { ka.kaRelease(); }

    // A 1 kHz tone of `frames` MPEG frames (1152 samples each).
    // Written under another name and renamed into place, so that a stream thread
    // waiting for the file never opens it half written.
    std::string toneFile(const std::string& name, int frames, int rate = 44100, int kbps = 128) {
        std::string path = ka.folder + "/" + name;
        const std::string part = path + ".part";
        EXPECT_TRUE(encodeMpeg(part, sineWave(size_t(frames) * 1152, 2, HZ, rate, 10000), 2, rate, kbps));
        EXPECT_EQ(std::rename(part.c_str(), path.c_str()), 0);
        return path;
    }

    // A tone whose amplitude grows by 200 every frame, so the level heard
    // tells which frame is playing.
    std::string rampFile(const std::string& name, int frames, int rate) {
        std::vector<int16_t> pcm(size_t(frames) * 1152);
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] = static_cast<int16_t>(
                std::lrint(200.0 * double(i) / 1152.0 * std::sin(2 * 3.14159265358979 * HZ * double(i) / rate)));
        std::string path = ka.folder + "/" + name;
        EXPECT_TRUE(encodeMpeg(path, pcm, 1, rate));
        return path;
    }

    uint32_t currentFrame(uint32_t slot = 0) {
        uint32_t current = 0;
        ka.kaGetStreamPos(slot, &current, nullptr);
        return current;
    }

    Capture finish() {
        ka.kaRelease();
        return readCapture(capture_);
    }
};

TEST_F(KaudioStreams, StatusFollowsCreateExecuteStopAndRelease) {
    std::string path = toneFile("status.km", 40);
    EXPECT_EQ(ka.kaExecuteStream(1, 1), 0);  // never created
    EXPECT_EQ(ka.kaCreateStream(4, path.c_str()), 0);
    EXPECT_EQ(ka.kaGetStreamStatus(7, nullptr), 0);
    EXPECT_EQ(ka.kaCreateStream(1, (path + ".missing").c_str()), 0);
    EXPECT_EQ(ka.kaGetStreamStatus(1, nullptr), 0);

    ka.clearLog();
    ASSERT_EQ(ka.kaCreateStream(1, path.c_str()), 1);
    EXPECT_EQ(ka.logLines(), std::vector<std::string>{"CreateStream 1 : " + path + " : 128 kbps : 44 kHz : stereo"});
    KaSoundInfo info{};
    EXPECT_EQ(ka.kaGetStreamStatus(1, &info), 2);
    EXPECT_EQ(info.rate, 44100u);
    EXPECT_EQ(info.bitRate, 128000u);
    EXPECT_EQ(info.channels, 2u);
    EXPECT_EQ(info.bytesPerFrame, 4608u);
    EXPECT_NEAR(info.frames, 40.0, 2.0);
    EXPECT_NEAR(info.length, 40 * 26.12, 60.0);
    uint32_t current = 99, read = 99;
    ka.kaGetStreamPos(1, &current, &read);
    EXPECT_EQ(current, 0u);
    EXPECT_EQ(read, 1u);

    EXPECT_EQ(ka.kaExecuteStream(1, 1), 1);
    EXPECT_EQ(ka.kaGetStreamStatus(1, nullptr), 1);
    ka.kaStopStream(1);
    EXPECT_EQ(ka.kaGetStreamStatus(1, nullptr), 6);  // the loop flag stays
    EXPECT_EQ(ka.kaExecuteStream(1, 0), 1);
    ka.kaRestartStream(1);
    EXPECT_EQ(ka.kaGetStreamStatus(1, nullptr), 1);
    // Creating again stops the old stream; the new one is loaded, not playing.
    ASSERT_EQ(ka.kaCreateStream(1, path.c_str()), 1);
    EXPECT_EQ(ka.kaGetStreamStatus(1, nullptr), 2);
    // A create that fails, even on a name too long to use, leaves the slot empty.
    EXPECT_EQ(ka.kaCreateStream(1, std::string(300, 'a').c_str()), 0);
    EXPECT_EQ(ka.kaGetStreamStatus(1, nullptr), 0);
    ASSERT_EQ(ka.kaCreateStream(1, path.c_str()), 1);
    ka.kaReleaseStream(1);
    EXPECT_EQ(ka.kaGetStreamStatus(1, nullptr), 0);
    EXPECT_EQ(ka.kaSetStreamPos(1, 3), 0);
    EXPECT_EQ(ka.kaSwitchStream(1, path.c_str()), 0);

    // An MPEG-2 stream reports the bytes of an MPEG-1 frame, as callers expect.
    ASSERT_EQ(ka.kaCreateStream(1, toneFile("lsf.km", 40, 22050, 64).c_str()), 1);
    EXPECT_EQ(ka.kaGetStreamStatus(1, &info), 2);
    EXPECT_EQ(info.rate, 22050u);
    EXPECT_EQ(info.bytesPerFrame, 4608u);
}

TEST_F(KaudioStreams, SwitchQueuedWhileLoadedHappensInTheFirstPass) {
    ASSERT_EQ(ka.kaCreateStream(0, toneFile("before.km", 45).c_str()), 1);
    ASSERT_EQ(ka.kaSwitchStream(0, toneFile("after.km", 45, 44100, 96).c_str()), 1);
    KaSoundInfo info{};
    ka.kaGetStreamStatus(0, &info);
    EXPECT_EQ(info.bitRate, 128000u);  // nothing happens before a thread runs
    ASSERT_EQ(ka.kaExecuteStream(0, 1), 1);
    EXPECT_TRUE(waitFor([&] {
        ka.kaGetStreamStatus(0, &info);
        return info.bitRate == 96000u;
    }));
}

TEST_F(KaudioStreams, ShortFileWithoutLoopPlaysOutAndEndsLoaded) {
    ASSERT_EQ(ka.kaCreateStream(0, toneFile("short.km", 10).c_str()), 1);
    ASSERT_EQ(ka.kaExecuteStream(0, 0), 1);
    ASSERT_TRUE(waitFor([&] { return ka.kaGetStreamStatus(0, nullptr) == 2; }));
    Capture c = finish();
    // Ten frames of tone are 11520 samples; the encoder's delay and padding
    // soften the edges, and nothing is cut.
    size_t loud = std::count_if(c.left.begin(), c.left.end(), [](int16_t s) { return std::abs(s) > 5000; });
    EXPECT_GT(loud, 0.5 * 11520 * 0.6);  // over 60 % of a sine's samples lie above half its peak
    size_t first = firstLoud(c.left, 5000);
    size_t last = c.left.size() - firstLoud(std::vector<int16_t>(c.left.rbegin(), c.left.rend()), 5000);
    EXPECT_GT(last - first, 10000u);
    EXPECT_LT(last - first, 12000u);
}

TEST_F(KaudioStreams, LoopingStreamContinuesWithoutAGap) {
    ASSERT_EQ(ka.kaCreateStream(0, toneFile("loop.km", 45).c_str()), 1);
    ASSERT_EQ(ka.kaExecuteStream(0, 1), 1);
    // Until the capture holds well over two passes (it grows as it is mixed).
    const uintmax_t enough = 44 + 4 * uintmax_t(2.3 * 45 * 1152);
    ASSERT_TRUE(waitFor([&] {
        std::error_code error;
        uintmax_t size = std::filesystem::file_size(capture_, error);
        return !error && size >= enough;
    }));
    Capture c = finish();
    size_t start = firstLoud(c.left, 5000);
    size_t end = c.left.size() - firstLoud(std::vector<int16_t>(c.left.rbegin(), c.left.rend()), 5000);
    ASSERT_GT(end - start, size_t(45 * 1152 * 1.5));  // the seam is in what was heard
    // The longest stretch without tone: at the seam only the encoder's own
    // delay and padding (under two frames); a lost block would be thousands.
    size_t quiet = 0, longest = 0;
    for (size_t i = start; i < end; ++i) {
        quiet = std::abs(c.left[i]) < 2000 ? quiet + 1 : 0;
        longest = std::max(longest, quiet);
    }
    EXPECT_LT(longest, 2 * 1152u);
}

TEST_F(KaudioStreams, SwitchToAMissingFileKeepsPlayingAndRetries) {
    ASSERT_EQ(ka.kaCreateStream(0, toneFile("first.km", 45).c_str()), 1);
    std::string later = ka.folder + "/later.km";
    ASSERT_EQ(ka.kaSwitchStream(0, later.c_str()), 1);  // queued while loaded
    ASSERT_EQ(ka.kaExecuteStream(0, 1), 1);
    uint32_t before = currentFrame();
    ASSERT_TRUE(waitFor([&] { return currentFrame() > before + 31; }));  // the old file goes on
    KaSoundInfo info{};
    EXPECT_EQ(ka.kaGetStreamStatus(0, &info), 1);
    EXPECT_EQ(info.bitRate, 128000u);
    toneFile("later.km", 45, 44100, 96);  // now it exists
    EXPECT_TRUE(waitFor([&] {
        ka.kaGetStreamStatus(0, &info);
        return info.bitRate == 96000u;
    }));
    EXPECT_EQ(ka.kaGetStreamStatus(0, nullptr), 1);
}

class KaudioSeek : public KaudioStreams, public ::testing::WithParamInterface<int> {};

TEST_P(KaudioSeek, LandsOnTheAskedFrame) {
    int rate = GetParam();
    ASSERT_EQ(ka.kaCreateStream(0, rampFile("ramp" + std::to_string(rate) + ".km", 130, rate).c_str()), 1);
    ASSERT_EQ(ka.kaSetStreamPos(0, 100), 1);  // performed by the thread's first pass
    ASSERT_EQ(ka.kaExecuteStream(0, 0), 1);
    ASSERT_TRUE(waitFor([&] { return ka.kaGetStreamStatus(0, nullptr) == 2; }));
    Capture c = finish();
    size_t onset = firstLoud(c.left, 4000);
    // Captured at 44.1 kHz: one frame of the file lasts 1152 x 44100 / rate samples.
    double frameSamples = 1152.0 * 44100.0 / rate;
    ASSERT_LT(onset + 8 * frameSamples, c.left.size());
    auto level = [&](int k) {
        return toneAmplitude(c.left, onset + size_t(k * frameSamples), size_t(frameSamples), HZ, 44100);
    };
    // The encoder keeps the ramp's slope only roughly: measure it, and read
    // the frame two frames after the onset off the ramp.
    double slope = (level(7) - level(2)) / 5.0;
    ASSERT_GT(slope, 100.0);
    EXPECT_NEAR(level(2) / slope, 102.5, 3.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, KaudioSeek, ::testing::Values(44100, 48000));

TEST_F(KaudioStreams, SeekWhilePlayingDecodesAsIfStartedThere) {
    // Noise makes the encoder lean on the bit reservoir, and no stretch of it
    // repeats, so where the seek landed can be found in the capture.
    std::vector<int16_t> noise(size_t(120) * 1152 * 2);
    uint32_t state = 12345;
    for (int16_t& sample : noise) {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<int16_t>(int32_t(state >> 16) % 16000 - 8000);
    }
    std::string path = ka.folder + "/seekmid.km";
    ASSERT_TRUE(encodeMpeg(path, noise, 2, 44100));
    constexpr uint32_t TARGET = 80;
    ASSERT_EQ(ka.kaCreateStream(0, path.c_str()), 1);
    ASSERT_EQ(ka.kaExecuteStream(0, 0), 1);
    ASSERT_TRUE(waitFor([&] { return currentFrame() >= 40; }));
    ASSERT_EQ(ka.kaSetStreamPos(0, TARGET), 1);
    ASSERT_TRUE(waitFor([&] { return ka.kaGetStreamStatus(0, nullptr) == 2; }));
    Capture c = finish();

    // A decoder of its own started at that frame: the left channel of all it yields.
    KMpegDecoder fresh;
    ASSERT_TRUE(fresh.open(path.c_str()));
    ASSERT_TRUE(fresh.seek(int32_t(TARGET)));
    std::vector<int16_t> expected;
    const uint8_t* pcm = nullptr;
    for (int bytes; (bytes = fresh.decodeNext(&pcm)) >= 0;)
        for (int i = 0; i + 3 < bytes; i += 4) expected.push_back(static_cast<int16_t>(pcm[i] | pcm[i + 1] << 8));
    ASSERT_GT(expected.size(), size_t(30) * 1152);

    // Four frames in, any decoder has forgotten what it played before: find
    // that stretch in the capture, then everything from the seek on must match.
    // The thread may already have decoded past the asked frame, so frames can
    // be heard twice: the stretch after the seek is the last one.
    const size_t probe = 4 * 1152, length = 1152;
    auto matchesAt = [&](size_t at, size_t from, size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (std::abs(int(c.left[at + i]) - int(expected[from + i])) > 1) return false;
        return true;
    };
    ASSERT_GT(c.left.size(), probe + length);
    size_t found = c.left.size();
    for (size_t at = c.left.size() - length; at >= probe && found == c.left.size(); --at)
        if (matchesAt(at, probe, length)) found = at;
    ASSERT_LT(found, c.left.size()) << "the frames after the seek are not in the capture";
    const size_t start = found - probe;
    const size_t n = std::min(expected.size(), c.left.size() - start);
    size_t firstDifference = n;
    for (size_t i = 0; i < n && firstDifference == n; ++i)
        if (std::abs(int(c.left[start + i]) - int(expected[i])) > 1) firstDifference = i;
    EXPECT_EQ(firstDifference, n) << "the capture departs from a fresh decode " << firstDifference
                                  << " samples after the seek";
}

TEST_F(KaudioStreams, SeekBeyondTheEndEndsTheStream) {
    ASSERT_EQ(ka.kaCreateStream(0, toneFile("seekend.km", 20).c_str()), 1);
    ASSERT_EQ(ka.kaExecuteStream(0, 0), 1);
    ASSERT_EQ(ka.kaSetStreamPos(0, 5000), 1);
    EXPECT_TRUE(waitFor([&] { return ka.kaGetStreamStatus(0, nullptr) == 2; }));
}

TEST_F(KaudioStreams, SeekBeyondTheEndOfALoopingStreamGoesOnFromTheStart) {
    ASSERT_EQ(ka.kaCreateStream(0, toneFile("seekloop.km", 300).c_str()), 1);
    ASSERT_EQ(ka.kaExecuteStream(0, 1), 1);
    uint32_t readBefore = 0;
    ASSERT_TRUE(waitFor([&] {
        ka.kaGetStreamPos(0, nullptr, &readBefore);
        return readBefore >= 40;  // well into the file, far from its end
    }));
    ASSERT_EQ(ka.kaSetStreamPos(0, 5000), 1);
    // The seek fails, and the stream loops to its first frame: the frames read
    // start counting again, and it plays on.
    EXPECT_TRUE(waitFor([&] {
        uint32_t read = 0;
        ka.kaGetStreamPos(0, nullptr, &read);
        return read < readBefore;
    }));
    EXPECT_EQ(ka.kaGetStreamStatus(0, nullptr), 1);
}

TEST_F(KaudioStreams, AConformanceStreamWithModeChangesAndFalseSyncsPlaysAllItsFrames) {
    // he_mode switches between one and two channels and holds a false sync
    // inside a frame; on the manual output the test moves the cursor itself.
    ka.kaRelease();
    setenv("KPLAT_AUDIO_OUTPUT", "manual", 1);
    ASSERT_EQ(ka.kaInitAudio(0, nullptr), 1);
    const std::string path = std::string(BULWARK_TESTDATA) + "/mp3/iso11172-4/he_mode.bit";
    ASSERT_EQ(ka.kaCreateStream(0, path.c_str()), 1);
    ASSERT_EQ(ka.kaExecuteStream(0, 0), 1);
    auto* device = reinterpret_cast<kplat::SoundDevice*>(ka.kaGetValue(0));
    std::vector<int16_t> out(2 * 4410);
    EXPECT_TRUE(waitFor([&] {
        kplat::soundRender(device, out.data(), 4410);
        return ka.kaGetStreamStatus(0, nullptr) == 2;
    }));
    uint32_t read = 0;
    ka.kaGetStreamPos(0, nullptr, &read);
    EXPECT_EQ(read, 128u);
}

TEST_F(KaudioStreams, ASwitchToAFileOfAnotherRateIsDroppedAndTheOldFilePlaysOn) {
    // The platform buffer plays 44.1 kHz: a 48 kHz file would sound too low.
    ASSERT_EQ(ka.kaCreateStream(0, toneFile("rate44.km", 200).c_str()), 1);
    const std::string other = toneFile("rate48.km", 45, 48000, 96);
    ASSERT_EQ(ka.kaSwitchStream(0, other.c_str()), 1);
    ASSERT_EQ(ka.kaExecuteStream(0, 1), 1);
    uint32_t read = 0;
    ASSERT_TRUE(waitFor([&] {
        ka.kaGetStreamPos(0, nullptr, &read);
        return read > 45;  // past the whole of the other file
    }));
    KaSoundInfo info{};
    EXPECT_EQ(ka.kaGetStreamStatus(0, &info), 1);
    EXPECT_EQ(info.rate, 44100u);
    EXPECT_EQ(info.bitRate, 128000u);
}

TEST_F(KaudioStreams, StopWhileWaitingForTheCursorReturnsPromptly) {
    std::string path = toneFile("stop.km", 200);
    std::vector<double> waits;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(ka.kaCreateStream(2, path.c_str()), 1);
        ASSERT_EQ(ka.kaExecuteStream(2, 1), 1);
        // Two blocks written: the thread now waits for the cursor.
        ASSERT_TRUE(waitFor([&] { return currentFrame(2) >= 60; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        auto t0 = std::chrono::steady_clock::now();
        ka.kaStopStream(2);
        waits.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        EXPECT_EQ(ka.kaGetStreamStatus(2, nullptr), 6);
    }
    std::sort(waits.begin(), waits.end());
    // The stop arrives about 30 ms into a 200 ms sleep: waking only when the
    // sleep ends would take some 170 ms. Half the sleep leaves a loaded
    // machine room for scheduling the join.
    EXPECT_LT(waits[2], 100.0);
}

TEST_F(KaudioStreams, LostBufferIsRestoredAndTheStreamGoesOn) {
    ASSERT_EQ(ka.kaCreateStream(0, toneFile("lost.km", 200).c_str()), 1);
    ASSERT_EQ(ka.kaExecuteStream(0, 1), 1);
    ASSERT_TRUE(waitFor([&] { return currentFrame() >= 60; }));  // waiting for the cursor
    kplat::soundLoseBuffers(reinterpret_cast<kplat::SoundDevice*>(ka.kaGetValue(0)));
    // Restored, refilled block by block and playing again: the thread reads on.
    EXPECT_TRUE(waitFor([&] { return currentFrame() >= 120; }));
    EXPECT_EQ(ka.kaGetStreamStatus(0, nullptr), 1);
    ka.kaStopStream(0);
    EXPECT_EQ(ka.kaGetStreamStatus(0, nullptr), 6);
}

TEST_F(KaudioStreams, VolumeFarOutOfRangeIsRefusedNotOverflowed) {
    ASSERT_EQ(ka.kaCreateStream(3, toneFile("wild.km", 40).c_str()), 1);
    ASSERT_EQ(ka.kaExecuteStream(3, 1), 1);
    // Unclamped, these reach the platform as attenuations it refuses.
    for (float volume : {1.0e30f, -1.0e30f, std::numeric_limits<float>::quiet_NaN(), 2.0f})
        ka.kaSetStreamVolume(3, volume);
    EXPECT_EQ(ka.kaGetStreamStatus(3, nullptr), 1);
    ka.kaSetStreamVolume(3, 1.0f);
    ka.kaStopStream(3);
}

TEST_F(KaudioStreams, VolumeSetBeforeCreateIsApplied) {
    ka.kaSetStreamVolume(3, 0.8f);  // -20 dB
    ASSERT_EQ(ka.kaCreateStream(3, toneFile("quiet.km", 12).c_str()), 1);
    ASSERT_EQ(ka.kaExecuteStream(3, 0), 1);
    ASSERT_TRUE(waitFor([&] { return ka.kaGetStreamStatus(3, nullptr) == 2; }));
    Capture c = finish();
    size_t onset = firstLoud(c.left, 300);
    ASSERT_LT(onset + 6000, c.left.size());
    EXPECT_NEAR(toneAmplitude(c.left, onset + 2000, 4410, HZ, 44100), 1000.0, 60.0);
    ka.kaSetStreamVolume(3, 1.0f);
}

}  // namespace

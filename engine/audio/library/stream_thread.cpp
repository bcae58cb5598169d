// The stream thread: decode frame by frame into the 30-frame block, write
// each full block into the half of the looping platform buffer that is not
// playing, follow seek and switch requests, loop or play out at the end.
// Every wait (the play cursor, a lost buffer) wakes at once on a stop request.
#include <chrono>
#include <cstring>

#include "kstream.h"

using namespace kplat;
using namespace std::chrono_literals;

namespace {

constexpr auto CURSOR_WAIT = 200ms;
constexpr auto LOST_WAIT = 100ms;

class StreamThread {
public:
    explicit StreamThread(KStream& s) : s_(s), out_(*s.output) {}

    void run() {
        bool ended = false;
        while (!stopping()) {
            handleSeek();
            handleSwitch();
            if (stopping()) break;
            KMpegDecoder& mpeg = *s_.mpeg;
            if (mpeg.loaded()) {
                mpeg.decodeLoaded();
                if (mpeg.block().framesCompleted() == KPcmBuffer::KMPEG_BLOCK_FRAMES) writeBlock();
                if (stopping()) break;
            }
            // A seek beyond the end leaves nothing loaded: it ends the stream
            // or loops it, as the end of the file does.
            bool next = mpeg.loaded() && mpeg.readNext();
            if (!next && s_.loop.load()) next = mpeg.continueAtStart();
            kaPublishStreamFrames(s_);
            if (!next) {
                ended = true;
                break;
            }
        }
        if (ended) playOut();
        s_.prepared.store(false, std::memory_order_release);
        s_.playing.store(false, std::memory_order_release);
    }

private:
    bool stopping() const { return s_.stopRequested.load(std::memory_order_acquire); }

    // Sleeps up to `d`, or less when a stop is requested; true when stopping.
    bool pause(std::chrono::milliseconds d) {
        if (stopping()) return true;
        if (s_.wake.try_acquire_for(d)) s_.wake.release();  // keep it for later waits
        return stopping();
    }

    // How long one half plays at the file's rate.
    std::chrono::milliseconds blockDuration() const {
        uint32_t frames = out_.halfSize / (2u * static_cast<uint32_t>(s_.mpeg->outputChannels()));
        uint32_t rate = static_cast<uint32_t>(s_.mpeg->frequency());
        return std::chrono::milliseconds(rate ? uint64_t(frames) * 1000u / rate : 0u);
    }

    bool cursorIn(int half) {
        uint32_t play = 0;
        soundGetCurrentPosition(out_.buffer, &play, nullptr);
        return (play >= out_.halfSize) == (half == 1);
    }

    bool lost() {
        uint32_t status = 0;
        soundGetStatus(out_.buffer, &status);
        return (status & SOUND_STATUS_BUFFER_LOST) != 0;
    }

    // Waits until the cursor is in `half` (or the buffer is lost); false on stop.
    bool waitForCursorIn(int half) {
        while (!cursorIn(half) && !lost())
            if (pause(CURSOR_WAIT)) return false;
        return true;
    }

    // Locks one half, restoring a lost buffer as long as it stays lost.
    bool lockHalf(int half, void** region, uint32_t* bytes) {
        for (;;) {
            SoundResult hr =
                soundLock(out_.buffer, half * out_.halfSize, out_.halfSize, region, bytes, nullptr, nullptr, 0);
            if (hr == SOUND_OK) return true;
            if (hr != SOUND_ERR_BUFFER_LOST) return false;
            if (pause(LOST_WAIT)) return false;
            if (soundRestore(out_.buffer) == SOUND_OK) out_.playing = false;  // a lost buffer has stopped
        }
    }

    void startPlaying() {
        for (;;) {
            SoundResult hr = soundPlay(out_.buffer, SOUND_PLAY_LOOPING);
            if (hr == SOUND_OK) {
                out_.playing = true;
                return;
            }
            if (hr != SOUND_ERR_BUFFER_LOST || pause(LOST_WAIT)) return;
            soundRestore(out_.buffer);
        }
    }

    void writeBlock() {
        KPcmBuffer& pcm = s_.mpeg->block();
        int frames = pcm.framesCompleted();
        if (frames < KPcmBuffer::KMPEG_BLOCK_FRAMES)
            std::memset(pcm.data() + frames * pcm.frameBytes(), 0,
                        static_cast<size_t>(pcm.blockBytes() - frames * pcm.frameBytes()));
        if (!out_.buffer) {
            // Silent without a platform buffer, but still at the pace of
            // playing: a looping stream would otherwise decode flat out for ever.
            if (pause(blockDuration())) return;
        } else {
            if (out_.playing && !waitForCursorIn(1 - out_.nextHalf)) return;
            void* region = nullptr;
            uint32_t bytes = 0;
            if (lockHalf(out_.nextHalf, &region, &bytes)) {
                std::memcpy(region, pcm.data(), std::min<size_t>(bytes, static_cast<size_t>(pcm.blockBytes())));
                soundUnlock(out_.buffer, region, bytes, nullptr, 0);
            } else if (stopping()) {
                return;
            }
        }
        lastHalf_ = out_.nextHalf;
        out_.nextHalf = 1 - out_.nextHalf;
        pcm.empty();
        if (out_.buffer && !out_.playing) startPlaying();
    }

    // The end of a stream that does not loop: the frames still in the block
    // are written, and everything written is heard before the buffer stops.
    void playOut() {
        if (s_.mpeg->block().framesCompleted() > 0) writeBlock();
        if (!out_.buffer || !out_.playing || lastHalf_ < 0) return;
        if (!waitForCursorIn(lastHalf_)) return;
        // Past the last half the buffer would play the previous block again.
        void* region = nullptr;
        uint32_t bytes = 0;
        int other = 1 - lastHalf_;
        if (lockHalf(other, &region, &bytes)) {
            std::memset(region, 0, bytes);
            soundUnlock(out_.buffer, region, bytes, nullptr, 0);
        }
        if (!waitForCursorIn(other)) return;
        soundStop(out_.buffer);
        soundSetCurrentPosition(out_.buffer, 0);
        out_.playing = false;
    }

    void handleSeek() {
        uint32_t serial = s_.seekSerial.load(std::memory_order_acquire);
        if (serial == s_.seekHandled) return;
        uint32_t frame = s_.seekFrame.load(std::memory_order_relaxed);
        s_.seekHandled = serial;
        s_.mpeg->seek(static_cast<int32_t>(frame));
        kaPublishStreamFrames(s_);
    }

    void handleSwitch() {
        uint32_t serial = s_.switchSerial.load(std::memory_order_acquire);
        if (serial == s_.switchHandled) return;
        char name[KA_MAX_PATH + 1];
        for (size_t i = 0; i <= KA_MAX_PATH; ++i) {
            name[i] = s_.switchFile[i].load(std::memory_order_relaxed);
            if (!name[i]) break;
        }
        name[KA_MAX_PATH] = '\0';
        // A newer request while the name was read: take it in the next pass.
        if (s_.switchSerial.load(std::memory_order_acquire) != serial) return;
        std::unique_ptr<KMpegDecoder> mpeg;
        try {
            mpeg = kaOpenStreamFile(name);
        } catch (const std::bad_alloc&) {
            return;  // the old file plays on; tried again next pass
        }
        if (!mpeg) return;  // tried again next pass
        // The platform buffer was made for the old file's rate and channels: a
        // file of another format would play at the wrong pitch or speed, now and
        // at every later try, so the request is dropped and the old file plays on.
        if (mpeg->frequency() != s_.mpeg->frequency() || !mpeg->takeBlock(*s_.mpeg)) {
            s_.switchHandled = serial;
            return;
        }
        // Everything is made and the frames of the old file already in the block
        // are taken over: only now does the old file go.
        s_.mpeg = std::move(mpeg);
        kaPublishStreamInfo(s_);
        kaPublishStreamFrames(s_);
        s_.switchHandled = serial;
    }

    KStream& s_;
    KStreamOutput& out_;
    int lastHalf_ = -1;
};

}  // namespace

void KStream::run() { StreamThread(*this).run(); }

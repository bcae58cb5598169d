// The exported stream functions and the slot's life on the caller's thread:
// create, prepare, restart, stop, release, and the requests.
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

#include "kplat/paths.h"
#include "kstream.h"

using namespace kplat;

namespace {

// The slots are made while the library loads, before its unload hook, so they
// outlive it: the hook releases them (joining any thread still running), then
// they are destroyed.
struct StreamSlots {
    StreamSlots() {
        for (uint32_t i = 0; i < 4; ++i) slots[i].slot = i;
    }
    KStream slots[4];
};

KStream* streams() {
    static StreamSlots all;
    return all.slots;
}

// A slot number above 3 gives null, so the exported functions reject it. kaStream wraps it
// instead.
KStream* slotOf(uint32_t slot) { return slot < 4 ? &streams()[slot] : nullptr; }

const char* modeText(int mode) {
    switch (mode) {
        case KMpegHeader::KMPEG_STEREO: return "stereo";
        case KMpegHeader::KMPEG_JOINT_STEREO: return "joint stereo";
        case KMpegHeader::KMPEG_DUAL_CHANNEL: return "dual channel";
        default: return "mono";
    }
}

// The volume is kept in the slot, so without a platform buffer nothing is lost: prepare applies it
// to the next one.
void applyVolume(KStream& s) {
    if (s.output && s.output->buffer) soundSetVolume(s.output->buffer, kaAttenuation(s.volume));
}

// Joins a thread that has ended by itself (the end of a stream that does not
// loop) and frees what it left; nothing when no such thread exists.
void reap(KStream& s) {
    // The thread clears playing as its last step, so this join does not wait for playback. A
    // thread object must be joined before a new thread is assigned to it, or the program
    // terminates.
    if (s.thread.joinable() && !s.playing.load(std::memory_order_acquire)) s.thread.join();
    if (!s.thread.joinable() && !s.prepared.load(std::memory_order_acquire) && s.output) {
        soundReleaseBuffer(s.output->buffer);
        s.output.reset();
    }
}

// Must not run while the stream thread does, since that thread holds a reference to the output.
void freeOutput(KStream& s) {
    if (s.output) soundReleaseBuffer(s.output->buffer);
    s.output.reset();
    s.prepared.store(false, std::memory_order_release);
}

// Builds a fresh output for the loaded decoder. It does not move the position in the file; restart
// rewinds beforehand.
void prepare(KStream& s) {
    freeOutput(s);
    KMpegDecoder& mpeg = *s.mpeg;
    const int channels = mpeg.outputChannels();
    auto output = std::make_unique<KStreamOutput>();
    mpeg.block().empty();
    // Each half holds one full block. For 44.1 kHz MPEG-1 stereo, 30 frames of 4608 bytes make
    // 138240 bytes, about 783 ms, and the whole buffer is 276480 bytes.
    output->halfSize = static_cast<uint32_t>(mpeg.block().blockBytes());
    SoundBufferDesc desc;
    desc.flags = SOUND_CAPS_GET_CURRENT_POSITION2 | SOUND_CAPS_GLOBAL_FOCUS | SOUND_CAPS_CTRL_VOLUME;
    desc.bytes = 2 * output->halfSize;
    desc.rate = static_cast<uint32_t>(mpeg.frequency());
    desc.channels = static_cast<uint16_t>(channels);
    // Failure is not fatal: with a null buffer the thread still decodes, silently and at playing
    // speed.
    if (soundCreateBuffer(kaState().g_lpDS, desc, &output->buffer) != SOUND_OK) output->buffer = nullptr;
    s.output = std::move(output);
    // Decoding starts afresh at the loaded frame.
    mpeg.resetDecoding();
    applyVolume(s);
    s.prepared.store(true, std::memory_order_release);
}

// Afterwards no thread runs and the output is gone, but the decoder keeps its position. The stop
// flag is set before the semaphore is released, so a woken thread finds it, and the join precedes
// any change to the output the thread was using.
void stopStream(KStream& s) {
    if (s.thread.joinable()) {
        s.stopRequested.store(true, std::memory_order_release);
        s.wake.release();
        s.thread.join();
    }
    if (!s.output && !s.prepared.load()) {
        s.started = false;
        return;
    }
    if (s.output && s.output->buffer) {
        soundStop(s.output->buffer);
        soundSetCurrentPosition(s.output->buffer, 0);
    }
    freeOutput(s);
    s.started = false;
}

// The thread must have ended before the decoder is rewound, because both use it.
void restart(KStream& s) {
    stopStream(s);
    s.mpeg->rewind();
    kaPublishStreamFrames(s);
    prepare(s);
    s.started = true;
}

bool startThread(KStream& s) {
    s.stopRequested.store(false);
    // A waiting thread puts the wake token back, so an earlier stop can leave one behind. Left
    // there, it would end the new thread's waits at once.
    while (s.wake.try_acquire()) {}
    // Set before the thread exists. Set afterwards, it could overwrite the false of a thread that
    // had already finished, and reap would never join it.
    s.playing.store(true, std::memory_order_release);
    try {
        s.thread = std::thread([&s] { s.run(); });
    } catch (const std::system_error&) {
        s.playing.store(false);
        return false;
    }
    return true;
}

// Stopping first joins the thread, so the decoder can be freed. The volume is not reset and
// carries over to the slot's next stream.
void releaseStream(KStream& s) {
    stopStream(s);
    s.mpeg.reset();
    s.loaded.store(false, std::memory_order_release);
    s.loop.store(false);
    s.started = false;
    // Marks pending seek and switch requests as handled, so that one meant for the old file is not
    // carried out on the next.
    s.seekHandled = s.seekSerial.load();
    s.switchHandled = s.switchSerial.load();
    s.currentFrame.store(-1);
    s.highestFrame.store(-1);
}

}  // namespace

// Wraps the number into 0..3, so 5 means slot 1 and the reference is valid for any argument.
KStream& kaStream(uint32_t slot) { return streams()[slot & 3]; }

void kaReleaseAllStreams() {
    for (uint32_t i = 0; i < 4; ++i) releaseStream(streams()[i]);
}

// Used by kaCreateStream and by the stream thread for a switch. A file that cannot be opened gives
// null; running out of memory throws, and both callers catch it.
std::unique_ptr<KMpegDecoder> kaOpenStreamFile(const char* path) {
    auto mpeg = std::make_unique<KMpegDecoder>();
    std::string native = kplat::resolvePath(path);
    if (native.empty() || !mpeg->open(native.c_str(), KMPEG_CHANNELS_BOTH)) return nullptr;
    return mpeg;
}

// The order of the fields must match KaSoundInfo, because kaGetStreamStatus fills that struct by
// position. They are atomic because the thread publishes again after a switch.
void kaPublishStreamInfo(KStream& s) {
    const KMpegDecoder& mpeg = *s.mpeg;
    const auto channels = static_cast<uint32_t>(mpeg.outputChannels());
    // Bytes per frame as for an MPEG-1 file, also for MPEG-2 files (whose
    // frames yield half of that): the value callers have always been given.
    uint32_t fields[6] = {static_cast<uint32_t>(mpeg.frequency()),
                          static_cast<uint32_t>(mpeg.bitRate()),
                          static_cast<uint32_t>(mpeg.lengthMs()),
                          static_cast<uint32_t>(mpeg.frameCount()),
                          channels * 2304u,
                          channels};
    for (int i = 0; i < 6; ++i) s.info[i].store(fields[i], std::memory_order_relaxed);
}

void kaPublishStreamFrames(KStream& s) {
    s.currentFrame.store(s.mpeg->stream().currentFrame(), std::memory_order_relaxed);
    s.highestFrame.store(s.mpeg->stream().highestFrame(), std::memory_order_relaxed);
}

extern "C" {

// A bad slot number or a missing sound device returns before anything is released, so a stream
// already in the slot stays.
KA_API int32_t kaCreateStream(uint32_t slot, const char* fileName) {
    KStream* s = slotOf(slot);
    if (!s || !kaState().g_lpDS) return 0;
    // A failed create leaves the slot empty, whatever made it fail.
    releaseStream(*s);
    std::string path;
    if (!fileName || !kaResolvePath(fileName, path)) return 0;
    try {
        s->mpeg = kaOpenStreamFile(path.c_str());
        if (!s->mpeg) return 0;
    } catch (const std::bad_alloc&) {
        releaseStream(*s);
        return 0;
    }
    kaPublishStreamInfo(*s);
    kaPublishStreamFrames(*s);
    // Set last, with release order, so a reader that sees loaded also sees the details published
    // above.
    s->loaded.store(true, std::memory_order_release);
    char line[KA_MAX_PATH + 96];
    std::snprintf(line, sizeof line, "CreateStream %d : %s : %d kbps : %d kHz : %s", static_cast<int>(slot),
                  path.c_str(), s->mpeg->bitRate() / 1000, s->mpeg->frequency() / 1000,
                  modeText(s->mpeg->header().mode()));
    kaState().log.write(line);
    return 1;
}

KA_API void kaReleaseStream(uint32_t slot) {
    if (KStream* s = slotOf(slot)) releaseStream(*s);
}

// The first run plays from where the decoder stands. A stream still playing or played to its end
// has started set and is rewound, while one halted by kaStopStream has it cleared and continues
// from the decoder's position.
KA_API int32_t kaExecuteStream(uint32_t slot, int32_t loop) {
    KStream* s = slotOf(slot);
    if (!s || !s->loaded.load()) return 0;
    reap(*s);
    s->loop.store(loop != 0);
    try {
        if (!s->started) {
            prepare(*s);
            s->started = true;
        } else {
            restart(*s);
        }
    } catch (const std::bad_alloc&) {
        freeOutput(*s);
        s->started = false;
        return 0;
    }
    return startThread(*s) ? 1 : 0;
}

// A stream that has already played out is only reaped. Its started flag stays set, so the next
// kaExecuteStream rewinds it.
KA_API void kaStopStream(uint32_t slot) {
    KStream* s = slotOf(slot);
    if (!s) return;
    reap(*s);
    if (s->prepared.load() || s->thread.joinable()) stopStream(*s);
}

// Works on any loaded stream, even one not yet executed, and keeps the loop setting as it is.
KA_API void kaRestartStream(uint32_t slot) {
    KStream* s = slotOf(slot);
    if (!s || !s->loaded.load()) return;
    reap(*s);
    try {
        restart(*s);
    } catch (const std::bad_alloc&) {
        freeOutput(*s);
        s->started = false;
        return;
    }
    startThread(*s);
}

KA_API int32_t kaGetStreamStatus(uint32_t slot, KaSoundInfo* info) {
    KStream* s = slotOf(slot);
    if (!s || !s->loaded.load(std::memory_order_acquire)) return 0;
    if (info) {
        uint32_t f[6];
        for (int i = 0; i < 6; ++i) f[i] = s->info[i].load(std::memory_order_relaxed);
        *info = {f[0], f[1], f[2], f[3], f[4], f[5]};
    }
    // 1 means an output is prepared. Otherwise the loop setting decides between 6 and 2, and an
    // empty slot has already returned 0.
    if (s->prepared.load(std::memory_order_acquire)) return 1;
    return s->loop.load() ? 6 : 2;
}

KA_API void kaGetStreamPos(uint32_t slot, uint32_t* currentFrame, uint32_t* framesRead) {
    KStream* s = slotOf(slot);
    if (!s || !s->loaded.load()) return;
    if (currentFrame) *currentFrame = static_cast<uint32_t>(s->currentFrame.load(std::memory_order_relaxed));
    // Frame numbers start at 0, so a highest frame of 99 means 100 frames read, and -1 means none.
    if (framesRead) *framesRead = static_cast<uint32_t>(s->highestFrame.load(std::memory_order_relaxed) + 1);
}

KA_API int32_t kaSetStreamPos(uint32_t slot, uint32_t frame) {
    KStream* s = slotOf(slot);
    if (!s || !s->loaded.load()) return 0;
    // The frame is stored before the serial is raised with release order, so a thread that sees
    // the new serial also sees the frame. If two requests come before it looks, the later one
    // wins. With no thread running, the request waits for the next one.
    s->seekFrame.store(frame, std::memory_order_relaxed);
    s->seekSerial.fetch_add(1, std::memory_order_release);
    return 1;
}

KA_API void kaSetStreamVolume(uint32_t slot, float volume) {
    KStream* s = slotOf(slot);
    if (!s) return;
    // Frees the output of a finished stream first, so the volume goes only to a buffer still in
    // use.
    reap(*s);
    s->volume = volume;
    applyVolume(*s);
}

KA_API int32_t kaSwitchStream(uint32_t slot, const char* fileName) {
    KStream* s = slotOf(slot);
    if (!s || !s->loaded.load() || !fileName) return 0;
    size_t length = std::strlen(fileName);
    if (length > KA_MAX_PATH) return 0;
    // Copies the terminating zero too, hence the <=. The thread may be reading the name meanwhile,
    // so each character is atomic and the serial is raised last. A result of 1 means the request
    // was posted, not that the file could be opened.
    for (size_t i = 0; i <= length; ++i) s->switchFile[i].store(fileName[i], std::memory_order_relaxed);
    s->switchSerial.fetch_add(1, std::memory_order_release);
    return 1;
}

}  // extern "C"

// kstream.h - a music stream slot: an MPEG audio file decoded frame by frame
// on a thread of its own into the two halves of a looping platform buffer.
//
// The file is read and decoded through one KMpegDecoder, which owns the
// bitstream, the header, the filters, the decoder and the 30-frame block.
//
// Sharing between the caller's thread and the stream thread: the decoder
// belongs to the thread while it runs; the caller touches it only when no
// thread runs (after joining it). Requests (seek, switch, stop) pass through atomics with
// release/acquire ordering and a serial number, so a request that arrives
// while the thread is acting on the previous one is never lost. What the
// caller reads while the thread runs (status, positions) is published in
// atomics. Only the caller frees the output: a stream that ends by itself
// stops its buffer and says so, and the caller's next call on the slot joins
// the thread and frees it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <semaphore>
#include <thread>

#include "kaudio_state.h"
#include "kmpeg/kmpegdecoder.h"

// The platform side of a prepared stream; the block it is filled from is the
// decoder's.
struct KStreamOutput {
    kplat::SoundBuffer* buffer = nullptr;  // null when the platform refused it
    uint32_t halfSize = 0;
    bool playing = false;
    int nextHalf = 0;
};

struct KStream {
    uint32_t slot = 0;

    // Used by the thread while it runs, by the caller otherwise.
    std::unique_ptr<KMpegDecoder> mpeg;  // the open file: the slot is loaded
    std::unique_ptr<KStreamOutput> output;
    bool started = false;  // caller only

    float volume = 1.0f;  // caller only
    std::atomic<bool> loop{false};

    std::thread thread;
    std::atomic<bool> stopRequested{false};
    std::counting_semaphore<> wake{0};  // released once per stop request
    std::atomic<bool> playing{false};   // the thread is running its passes

    // Requests: the caller writes the value, then bumps the serial (release).
    std::atomic<uint32_t> seekFrame{0};
    std::atomic<uint32_t> seekSerial{0};
    uint32_t seekHandled = 0;
    std::atomic<char> switchFile[KA_MAX_PATH + 1] = {};
    std::atomic<uint32_t> switchSerial{0};
    uint32_t switchHandled = 0;

    // Published for the caller.
    std::atomic<bool> loaded{false};
    std::atomic<bool> prepared{false};
    std::atomic<uint32_t> info[6] = {};  // KaSoundInfo, field by field
    std::atomic<int32_t> currentFrame{-1};
    std::atomic<int32_t> highestFrame{-1};

    void run();  // the stream thread
};

// Opens `path` and reads its first header, channels as a stream plays them
// (both, or the one of a single-channel file); null when either fails.
std::unique_ptr<KMpegDecoder> kaOpenStreamFile(const char* path);
// Publishes the status fields and the frame indices of the stream's file.
void kaPublishStreamInfo(KStream& s);
void kaPublishStreamFrames(KStream& s);

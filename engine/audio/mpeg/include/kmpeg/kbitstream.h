// KBitstream: the frame reader of one MPEG audio file or memory buffer.
//
// It finds each frame by its header, keeps the bytes of the current frame (after
// the 4-byte header) as big-endian 32-bit words and reads bits from them. The
// header itself is decoded by KMpegHeader, which drives this reader.
//
// One thread at a time. Nothing is allocated after open().
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class KBitstream {
public:
    // Largest frame, in bytes after the header (a Layer II frame at 384 kbit/s and
    // 32 kHz with padding needs 1725).
    static constexpr int KMPEG_FRAME_WORDS = 433;
    static constexpr int KMPEG_FRAME_BYTES = KMPEG_FRAME_WORDS * 4;

    KBitstream();
    ~KBitstream();
    KBitstream(const KBitstream&) = delete;
    KBitstream& operator=(const KBitstream&) = delete;

    // Opens an existing file for reading. False when it cannot be opened or its
    // size cannot be read. Reopening closes what was open.
    bool open(const char* path);
    // Reads from memory that the caller keeps alive and unchanged while it is open.
    bool openMemory(const void* data, size_t size);
    void close();
    bool isOpen() const { return m_file != nullptr || m_memory != nullptr; }

    // Set by a short read, a failed seek or an unreadable file size.
    bool failed() const { return m_failed; }
    // Size of the file or buffer in bytes.
    int64_t fileSize() const { return m_size; }
    // Byte offset of the next read.
    int64_t position() const { return m_position; }

    // Back to byte 0: bit reader reset, current and highest frame -1. The first
    // frame's sync pattern and channel test stay.
    bool rewind();

    // Index of the last frame found, and the highest found so far (-1 after open
    // or rewind). Both count frames from 0.
    int32_t currentFrame() const { return m_currentFrame; }
    int32_t highestFrame() const { return m_highestFrame; }

    // By default every frame must be single channel exactly when the first one
    // is; others are passed over by the search. Conformance tools that decode
    // streams which switch between mono and stereo turn that test off.
    void setAcceptChannelChanges(bool accept) { m_acceptChannelChanges = accept; }

    // ---- bit reader over the current frame (used by the header and decoder) ----
    // Reads n bits (0 to 32), most significant first. Past the frame's end it
    // yields zero bits; it never reads outside the frame buffer.
    uint32_t readBits(int n);
    // Bytes of the current frame after its header, and one of them by index.
    int frameBytes() const { return m_frameBytes; }
    uint8_t frameByte(int index) const;
    // Copies count frame bytes from offset into out; returns how many there were.
    int copyFrameBytes(int offset, int count, uint8_t* out) const;
    // Byte offset of the bit reader in the frame (rounded down).
    int bitPosition() const { return m_wordPointer * 32 + m_bitIndex; }

    // ---- used by KMpegHeader ----
    // Finds the next frame start (see the search rules in kbitstream.cpp) and
    // returns its header as a big-endian value; counts the frame.
    bool findFrame(uint32_t& header);
    // Reads n bytes of frame data into the frame buffer; false (and failed) when
    // fewer could be read or n does not fit.
    bool readFrame(int n);
    // Sets the file position; false (and failed) when it lies outside the file.
    bool seekTo(int64_t position);
    void setCurrentFrame(int32_t index) { m_currentFrame = index; }

    bool hasSyncPattern() const { return m_haveSync; }
    // Remembers the first frame's sync, version, sampling frequency and channel
    // test (header ANDed with 0xFFF80CC0).
    void setSyncPattern(uint32_t header);

private:
    bool readRaw(uint8_t* out, int n);
    void skipId3v2Tag();

    std::FILE* m_file = nullptr;
    const uint8_t* m_memory = nullptr;
    int64_t m_size = 0;
    int64_t m_position = 0;
    bool m_failed = false;

    uint32_t m_frame[KMPEG_FRAME_WORDS + 1] = {};
    int m_frameBytes = 0;
    int m_wordPointer = 0;
    int m_bitIndex = 0;

    bool m_haveSync = false;
    uint8_t m_syncBytes[3] = {};  // bytes 0..2 of the first header, masked
    bool m_singleChannel = false;
    bool m_acceptChannelChanges = false;
    int32_t m_currentFrame = -1;
    int32_t m_highestFrame = -1;
};

// The frame reader: frame search, frame bytes as big-endian words, bit reads.
#include "kmpeg/kbitstream.h"

#include "kplat/paths.h"

#include <cstring>

namespace {

constexpr uint32_t kMask[33] = {0x0u,       0x1u,        0x3u,        0x7u,        0xFu,       0x1Fu,      0x3Fu,
                                0x7Fu,      0xFFu,       0x1FFu,      0x3FFu,      0x7FFu,     0xFFFu,     0x1FFFu,
                                0x3FFFu,    0x7FFFu,     0xFFFFu,     0x1FFFFu,    0x3FFFFu,   0x7FFFFu,   0xFFFFFu,
                                0x1FFFFFu,  0x3FFFFFu,   0x7FFFFFu,   0xFFFFFFu,   0x1FFFFFFu, 0x3FFFFFFu, 0x7FFFFFFu,
                                0xFFFFFFFu, 0x1FFFFFFFu, 0x3FFFFFFFu, 0x7FFFFFFFu, 0xFFFFFFFFu};

}  // namespace

KBitstream::KBitstream() = default;

KBitstream::~KBitstream() { close(); }

void KBitstream::close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    m_memory = nullptr;
    m_size = 0;
    m_position = 0;
    m_failed = false;
    m_haveSync = false;
    m_frameBytes = 0;
    m_wordPointer = m_bitIndex = 0;
    m_currentFrame = m_highestFrame = -1;
}

bool KBitstream::open(const char* path) {
    close();
    if (!path) return false;
    // Only a regular file: a FIFO or device in place of the music would block
    // the stream's thread or never end.
    m_file = kplat::openFile(path, "rb");
    if (!m_file) return false;
    if (fseeko(m_file, 0, SEEK_END) != 0) {
        close();
        return false;
    }
    m_size = ftello(m_file);
    if (m_size < 0 || fseeko(m_file, 0, SEEK_SET) != 0) {
        close();
        return false;
    }
    return true;
}

bool KBitstream::openMemory(const void* data, size_t size) {
    close();
    static const uint8_t kEmpty = 0;
    m_memory = data ? static_cast<const uint8_t*>(data) : &kEmpty;
    m_size = data ? int64_t(size) : 0;
    return true;
}

bool KBitstream::readRaw(uint8_t* out, int n) {
    if (!isOpen() || n < 0) return false;
    if (m_memory) {
        if (m_position + n > m_size) {
            int64_t have = m_size - m_position;
            if (have > 0) std::memcpy(out, m_memory + m_position, size_t(have));
            m_position = m_size;
            return false;
        }
        std::memcpy(out, m_memory + m_position, size_t(n));
        m_position += n;
        return true;
    }
    size_t got = std::fread(out, 1, size_t(n), m_file);
    m_position += int64_t(got);
    return got == size_t(n);
}

bool KBitstream::seekTo(int64_t position) {
    if (!isOpen() || position < 0 || position > m_size) {
        m_failed = true;
        return false;
    }
    if (m_file && fseeko(m_file, position, SEEK_SET) != 0) {
        m_failed = true;
        return false;
    }
    m_position = position;
    return true;
}

bool KBitstream::rewind() {
    if (!seekTo(0)) return false;
    m_failed = false;
    m_frameBytes = 0;
    m_wordPointer = m_bitIndex = 0;
    m_currentFrame = m_highestFrame = -1;
    return true;
}

void KBitstream::setSyncPattern(uint32_t header) {
    uint32_t pattern = header & 0xFFF80CC0u;
    m_syncBytes[0] = uint8_t(pattern >> 24);
    m_syncBytes[1] = uint8_t(pattern >> 16);
    m_syncBytes[2] = uint8_t(pattern >> 8);
    m_singleChannel = (header & 0xC0u) == 0xC0u;
    m_haveSync = true;
}

// An ID3v2 tag at the start of a file is skipped by its declared size: its text
// is often UTF-16, whose byte-order mark FF FE reads as a (Layer I) frame header
// and would make the file look undecodable.
void KBitstream::skipId3v2Tag() {
    uint8_t tag[10];
    if (!readRaw(tag, 10) || tag[0] != 'I' || tag[1] != 'D' || tag[2] != '3' || tag[3] == 0xFF || tag[4] == 0xFF ||
        ((tag[6] | tag[7] | tag[8] | tag[9]) & 0x80)) {
        seekTo(0);
        return;
    }
    int64_t size = (int64_t(tag[6]) << 21) | (int64_t(tag[7]) << 14) | (int64_t(tag[8]) << 7) | tag[9];
    size += 10 + ((tag[5] & 0x10) ? 10 : 0);
    if (size > m_size || !seekTo(size)) seekTo(0);
    m_failed = false;
}

bool KBitstream::findFrame(uint32_t& header) {
    if (!m_haveSync && m_position == 0) skipId3v2Tag();
    uint8_t b[4];
    if (!readRaw(b, 4)) return false;
    for (;;) {
        bool start;
        if (b[0] == 0xFF && b[1] == 0xFF) {
            start = false;  // never a frame start, whatever the first frame was
        } else if (!m_haveSync) {
            start = b[0] == 0xFF && (b[1] & 0xF0) == 0xF0;
        } else {
            // The first frame was Layer III with a bit rate (anything else is
            // refused when the file is opened), so a later header that is not
            // Layer III (layer bits 01) or has bit-rate index 0 or 15 is a false
            // sync in the frame data, not a frame: the search goes on past it.
            const int rateIndex = b[2] >> 4;
            start = b[0] == m_syncBytes[0] && (b[1] & 0xF8) == (m_syncBytes[1] & 0xF8) && (b[1] & 0x06) == 0x02 &&
                    rateIndex != 0 && rateIndex != 15 && (b[2] & 0x0C) == (m_syncBytes[2] & 0x0C) &&
                    (m_acceptChannelChanges || ((b[3] & 0xC0) == 0xC0) == m_singleChannel);
        }
        if (start) break;
        // Slide one byte: the same as stepping back 3 bytes and reading 4 again.
        b[0] = b[1];
        b[1] = b[2];
        b[2] = b[3];
        if (!readRaw(b + 3, 1)) return false;
    }
    header = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
    ++m_currentFrame;
    if (m_currentFrame > m_highestFrame) m_highestFrame = m_currentFrame;
    return true;
}

bool KBitstream::readFrame(int n) {
    m_wordPointer = m_bitIndex = 0;
    m_frameBytes = 0;
    std::memset(m_frame, 0, sizeof m_frame);
    if (n < 0 || n > KMPEG_FRAME_BYTES) {
        m_failed = true;
        return false;
    }
    uint8_t bytes[KMPEG_FRAME_BYTES + 4] = {};
    if (!readRaw(bytes, n)) {
        m_failed = true;
        return false;
    }
    int words = (n + 3) / 4;
    for (int i = 0; i < words; ++i) {
        const uint8_t* p = bytes + 4 * i;
        m_frame[i] = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
    }
    m_frameBytes = n;
    return true;
}

uint32_t KBitstream::readBits(int n) {
    if (n <= 0) return 0;
    if (n > 32) n = 32;
    if (m_wordPointer >= KMPEG_FRAME_WORDS) return 0;
    // The word after the last is always zero, so two words can be taken.
    uint64_t two = (uint64_t(m_frame[m_wordPointer]) << 32) | m_frame[m_wordPointer + 1];
    uint32_t value = uint32_t(two >> (64 - m_bitIndex - n)) & kMask[n];
    m_bitIndex += n;
    if (m_bitIndex >= 32) {
        m_bitIndex -= 32;
        ++m_wordPointer;
    }
    return value;
}

uint8_t KBitstream::frameByte(int index) const {
    if (index < 0 || index >= m_frameBytes) return 0;
    return uint8_t(m_frame[index >> 2] >> (24 - 8 * (index & 3)));
}

int KBitstream::copyFrameBytes(int offset, int count, uint8_t* out) const {
    if (offset < 0 || count <= 0 || offset >= m_frameBytes) return 0;
    if (count > m_frameBytes - offset) count = m_frameBytes - offset;
    for (int i = 0; i < count; ++i) {
        const int index = offset + i;
        out[i] = uint8_t(m_frame[index >> 2] >> (24 - 8 * (index & 3)));
    }
    return count;
}

// KBitReservoir: the circular 4096-byte buffer of Layer III main data, with a
// read position counted in bits.
#pragma once

#include <cstdint>
#include <cstring>

class KBitReservoir {
public:
    static constexpr int KMPEG_RESERVOIR_BYTES = 4096;

    void clear() {
        std::memset(m_buf, 0, sizeof m_buf);
        m_write = 0;
        m_bitCount = 0;
    }

    // Appends one byte at the write index (modulo 4096).
    void put(uint8_t byte) {
        m_buf[m_write] = byte;
        if (m_write < 8) m_buf[KMPEG_RESERVOIR_BYTES + m_write] = byte;  // mirror for wide reads
        m_write = (m_write + 1) & (KMPEG_RESERVOIR_BYTES - 1);
    }

    // Appends n bytes (n at most 4096).
    void append(const uint8_t* bytes, int n) {
        while (n > 0) {
            int run = KMPEG_RESERVOIR_BYTES - m_write;
            if (run > n) run = n;
            std::memcpy(m_buf + m_write, bytes, size_t(run));
            if (m_write < 8)
                std::memcpy(m_buf + KMPEG_RESERVOIR_BYTES + m_write, bytes,
                            size_t(8 - m_write < run ? 8 - m_write : run));
            m_write = (m_write + run) & (KMPEG_RESERVOIR_BYTES - 1);
            bytes += run;
            n -= run;
        }
    }

    // Bits read so far; the read position is this count modulo 4096 x 8.
    int bitCount() const { return m_bitCount; }
    void setBitCount(int bits) { m_bitCount = bits; }
    void skipBits(int bits) { m_bitCount += bits; }

    // The next 32 bits without moving (never reads outside the buffer).
    uint32_t peek32() const { return peek32At(m_bitCount); }
    // The 32 bits at a bit position (any value; taken modulo the buffer).
    uint32_t peek32At(int bitPosition) const {
        uint64_t v;
        std::memcpy(&v, m_buf + ((bitPosition >> 3) & (KMPEG_RESERVOIR_BYTES - 1)), 8);
        v = __builtin_bswap64(v);  // big-endian; the 8 mirrored bytes keep this inside
        return uint32_t((v << (bitPosition & 7)) >> 32);
    }
    // The big-endian 32-bit word at a byte index (any value; modulo the buffer).
    uint32_t word32At(int byteIndex) const {
        uint32_t v;
        std::memcpy(&v, m_buf + (byteIndex & (KMPEG_RESERVOIR_BYTES - 1)), 4);
        return __builtin_bswap32(v);
    }
    // Reads n bits, 0 to 32.
    uint32_t read(int n) {
        if (n <= 0) return 0;
        uint32_t v = peek32() >> (32 - n);
        m_bitCount += n;
        return v;
    }

private:
    uint8_t m_buf[KMPEG_RESERVOIR_BYTES + 8] = {};
    int m_write = 0;
    int m_bitCount = 0;
};

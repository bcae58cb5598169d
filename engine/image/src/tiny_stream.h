// TTinyBufferStream: a bounded reader over bytes in memory. Every reader of the
// library parses through it, so no read can pass the end of the data: a read
// that doesn't fit fails and leaves the position where it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kimage {

class TTinyBufferStream {
public:
    TTinyBufferStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t position() const { return pos_; }
    size_t size() const { return size_; }
    size_t remaining() const { return size_ - pos_; }
    const uint8_t* current() const { return data_ + pos_; }
    const uint8_t* data() const { return data_; }

    bool read(void* out, size_t n) {
        if (n > remaining()) return false;
        std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    bool seek(size_t position) {
        if (position > size_) return false;
        pos_ = position;
        return true;
    }
    bool skip(size_t n) {
        if (n > remaining()) return false;
        pos_ += n;
        return true;
    }
    bool readU8(uint8_t& v) { return read(&v, 1); }
    bool readU16(uint16_t& v) {
        uint8_t b[2];
        if (!read(b, 2)) return false;
        v = uint16_t(b[0] | (b[1] << 8));
        return true;
    }
    bool readU32(uint32_t& v) {
        uint8_t b[4];
        if (!read(b, 4)) return false;
        v = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

inline uint16_t loadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t loadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace kimage

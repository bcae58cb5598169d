// fnv_hash.h - the 64-bit FNV-1a hash, for map checksums and world state hashes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bulwark {

class Fnv64 {
public:
    void addBytes(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 1099511628211ull;
    }
    // The value's object bytes in memory order (little-endian on every target we build).
    template <typename T>
    void add(const T& value) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        addBytes(bytes, sizeof(T));
    }
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 1469598103934665603ull;
};

}  // namespace bulwark

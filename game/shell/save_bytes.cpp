/*
 * Converts the campaign flags to and from bytes by shifting, so the layout does not depend on the
 * machine's byte order.
 */
#include "save_bytes.h"

#include <cstring>

namespace bulwark {

void saveBytesOf(const int32_t (&completed)[CAMPAIGN_COUNT], uint8_t (&bytes)[PLAYER_SAVE_SIZE]) {
    for (int32_t i = 0; i < CAMPAIGN_COUNT; ++i) {
        const auto flag = static_cast<uint32_t>(completed[i]);
        for (int32_t b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<uint8_t>(flag >> (8 * b));
    }
}

bool applySaveBytes(const uint8_t* bytes, std::size_t size, int32_t (&completed)[CAMPAIGN_COUNT]) {
    uint8_t merged[PLAYER_SAVE_SIZE];
    // Starting from the current flags keeps whatever a short save does not reach: with size 6,
    // flag 0 and the low two bytes of flag 1 are replaced.
    saveBytesOf(completed, merged);
    if (bytes != nullptr) std::memcpy(merged, bytes, size < PLAYER_SAVE_SIZE ? size : PLAYER_SAVE_SIZE);
    for (int32_t i = 0; i < CAMPAIGN_COUNT; ++i) {
        const uint8_t* b = merged + i * 4;
        completed[i] = static_cast<int32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
    }
    return size == PLAYER_SAVE_SIZE;
}

}  // namespace bulwark

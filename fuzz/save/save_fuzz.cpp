// Fuzz target of player.sav's bytes: any bytes lay over the flags without a
// read past them, only a 20-byte file counts as a save, and the flags written
// back are the save's bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "save_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int32_t completed[bulwark::CAMPAIGN_COUNT] = {7, 7, 7, 7, 7};
    const bool exact = bulwark::applySaveBytes(data, size, completed);
    if (exact != (size == bulwark::PLAYER_SAVE_SIZE)) std::abort();
    uint8_t bytes[bulwark::PLAYER_SAVE_SIZE];
    bulwark::saveBytesOf(completed, bytes);
    const std::size_t laid = size < sizeof bytes ? size : sizeof bytes;
    if (std::memcmp(bytes, data, laid) != 0) std::abort();
    for (std::size_t i = laid; i < sizeof bytes; ++i) {
        if (bytes[i] != (i % 4 == 0 ? 7 : 0)) std::abort();  // the flags it had no bytes for
    }
    return 0;
}

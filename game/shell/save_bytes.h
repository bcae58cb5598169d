// save_bytes.h - player.sav's bytes: five little-endian 32-bit flags, one per
// campaign in the menu's order (1: won).
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell_state.h"

namespace bulwark {

inline constexpr std::size_t PLAYER_SAVE_SIZE = CAMPAIGN_COUNT * 4;

// The five flags as the save's bytes.
void saveBytesOf(const int32_t (&completed)[CAMPAIGN_COUNT], uint8_t (&bytes)[PLAYER_SAVE_SIZE]);

// Lays size bytes of a save over the flags' bytes: the first bytes of a short
// file replace the first bytes of the flags and leave the rest as they are;
// bytes past PLAYER_SAVE_SIZE are ignored. True when size is exactly a save's.
bool applySaveBytes(const uint8_t* bytes, std::size_t size, int32_t (&completed)[CAMPAIGN_COUNT]);

}  // namespace bulwark

// The binary map file the game loads ("SPMA", little-endian counts, 5-byte records).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "mapc/map_data.h"

namespace mapc {

// Serialises the map. Fails (false, message in error) when a name or list does not
// fit the format: tileset name over 31 bytes, more than 65535 records in a list.
// The format's own limits (8 start points, 144 records) are the lints' business.
bool encodeMap(const MapData& map, std::vector<uint8_t>& out, std::string& error);

// Parses a whole file. Strict, unlike the game's loader: a wrong magic, a file that
// ends inside a block or record list, an unterminated tileset name or bytes after
// the last list are reported as errors, so a damaged file is never passed on.
bool decodeMap(std::span<const uint8_t> bytes, MapData& map, std::string& error);

}  // namespace mapc

// The binary map file the game loads ("SPMA", little-endian counts, 5-byte records).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "map_data.h"

namespace bulwark::mapdata {

// Serialises the map. Fails (false, message in error) when a name or list does not
// fit the format: tileset name over 31 bytes, more than 65535 records in a list.
// The format's own limits (8 start points, 144 records) are the lints' business.
bool encodeMap(const MapData& map, std::vector<uint8_t>& out, std::string& error);

// How much of a file decodeMap holds against it.
enum class DecodeRules {
    // The map compiler and the editor: a file that ends inside a block or record
    // list, an unterminated tileset name, bytes after the name in its field or
    // after the last list are errors, so a damaged file is never passed on and
    // every accepted file decompiles (and saves again) exactly.
    Strict,
    // The game's loader, as it has always read maps: a record count cut off by
    // the end of the file reads as 0 for the bytes that are missing, the tileset
    // name ends at its first NUL or after 31 characters (what follows in the
    // field is ignored), and bytes after the last list are ignored. A wrong magic
    // or a block or record cut short is still an error.
    Game,
};

// Parses a whole file; on failure map is left unchanged and error says why.
bool decodeMap(std::span<const uint8_t> bytes, MapData& map, std::string& error,
               DecodeRules rules = DecodeRules::Strict);

}  // namespace bulwark::mapdata

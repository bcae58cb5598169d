// Fuzz entry of the map compiler: hostile bytes as a binary map and as a level
// source. Whatever parses must round-trip exactly and lint without trouble.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "map_binary.h"
#include "map_lint.h"
#include "map_text.h"

namespace mapdata = bulwark::mapdata;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mapdata::MapData map;
    std::string error;
    if (mapdata::decodeMap({data, size}, map, error)) {
        std::vector<uint8_t> again;
        if (!mapdata::encodeMap(map, again, error) || again != std::vector<uint8_t>(data, data + size)) std::abort();
        mapdata::lintMap(map);
        mapdata::MapData back;
        std::vector<mapdata::Diagnostic> diagnostics;
        if (!mapdata::parseMapText(mapdata::writeMapText(map), back, diagnostics) || !(back == map)) std::abort();
    }
    std::vector<mapdata::Diagnostic> diagnostics;
    mapdata::MapData source;
    if (mapdata::parseMapText(std::string(reinterpret_cast<const char*>(data), size), source, diagnostics)) {
        mapdata::lintMap(source);
        std::vector<uint8_t> bytes;
        if (mapdata::encodeMap(source, bytes, error)) {
            mapdata::MapData decoded;
            if (!mapdata::decodeMap(bytes, decoded, error) || !(decoded == source)) std::abort();
        }
    }
    return 0;
}

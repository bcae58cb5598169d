// Fuzz entry of the map compiler: hostile bytes as a binary map and as a level
// source. Whatever parses must round-trip exactly and lint without trouble.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "mapc/map_binary.h"
#include "mapc/map_lint.h"
#include "mapc/map_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mapc::MapData map;
    std::string error;
    if (mapc::decodeMap({data, size}, map, error)) {
        std::vector<uint8_t> again;
        if (!mapc::encodeMap(map, again, error) || again != std::vector<uint8_t>(data, data + size)) std::abort();
        mapc::lintMap(map);
        mapc::MapData back;
        std::vector<mapc::Diagnostic> diagnostics;
        if (!mapc::parseMapText(mapc::writeMapText(map), back, diagnostics) || !(back == map)) std::abort();
    }
    std::vector<mapc::Diagnostic> diagnostics;
    mapc::MapData source;
    if (mapc::parseMapText(std::string(reinterpret_cast<const char*>(data), size), source, diagnostics)) {
        mapc::lintMap(source);
        std::vector<uint8_t> bytes;
        if (mapc::encodeMap(source, bytes, error)) {
            mapc::MapData decoded;
            if (!mapc::decodeMap(bytes, decoded, error) || !(decoded == source)) std::abort();
        }
    }
    return 0;
}

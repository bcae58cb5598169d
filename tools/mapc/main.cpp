// mapc: compiles level sources to the game's map files, decompiles map files back
// to text and lints either.
//
//   mapc compile SOURCE OUTPUT [--tilesets a,b,c]   fails on a lint error
//   mapc decompile MAP [OUTPUT]                     text to OUTPUT or stdout
//   mapc lint FILE... [--tilesets a,b,c]            .map files or sources
//
// --tiles DIR (compile and lint): the folder holding the tilesets'
// pictures (DIR/<tileset>/floor_800.bmp ...); tile variants past a picture's
// width are then warned about.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "map_binary.h"
#include "map_lint.h"
#include "map_text.h"

namespace mapdata = bulwark::mapdata;

namespace {

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Written beside the target and renamed, so a failed run never leaves half a file.
bool writeFile(const std::string& path, const void* data, size_t size) {
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Loads a map from a .map file or a source; prints what went wrong.
bool loadAny(const std::string& path, mapdata::MapData& map) {
    std::string bytes;
    if (!readFile(path, bytes)) {
        std::cerr << path << ": cannot read\n";
        return false;
    }
    if (endsWith(path, ".map")) {
        std::string error;
        std::span<const uint8_t> span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        if (!mapdata::decodeMap(span, map, error)) {
            std::cerr << path << ": " << error << "\n";
            return false;
        }
        return true;
    }
    std::vector<mapdata::Diagnostic> errors;
    if (!mapdata::parseMapText(bytes, map, errors)) {
        for (const auto& e : errors) std::cerr << path << ":" << e.line << ": " << e.message << "\n";
        return false;
    }
    return true;
}

bool lint(const std::string& path, const mapdata::MapData& map, const mapdata::LintOptions& options) {
    bool ok = true;
    for (const auto& issue : mapdata::lintMap(map, options)) {
        std::cerr << path << ": " << (issue.error ? "error: " : "warning: ") << issue.message << "\n";
        ok = ok && !issue.error;
    }
    return ok;
}

std::vector<std::string> splitList(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty()) out.push_back(part);
    return out;
}

// The width in pixels of a BMP file, from its header; -1 when it is not one.
int bmpWidth(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[26] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h) || h[0] != 'B' || h[1] != 'M') return -1;
    const uint32_t core = h[14] | h[15] << 8 | h[16] << 16 | uint32_t(h[17]) << 24;
    if (core == 12) return h[18] | h[19] << 8;  // the old core header: 16-bit sizes
    const int32_t width = int32_t(h[18] | h[19] << 8 | h[20] << 16 | uint32_t(h[21]) << 24);
    return width < 0 ? -1 : width;
}

// Reads how many tile pictures the tileset's three images hold; false when any
// of them cannot be read (that tileset's variants then go unchecked).
bool readTilesetVariants(const std::string& tilesDir, const std::string& tileset, std::array<int, 3>& out) {
    static const char* const kFiles[3] = {"floor_800.bmp", "wall_800.bmp", "object_800.bmp"};
    for (size_t i = 0; i < 3; ++i) {
        const int width = bmpWidth(tilesDir + "/" + tileset + "/" + kFiles[i]);
        if (width < 0) return false;
        out[i] = width / mapdata::TILE_PICTURE_SIZE;
    }
    return true;
}

int usage() {
    std::cerr << "usage: mapc compile SOURCE OUTPUT [--tilesets a,b] [--tiles DIR]\n"
                 "       mapc decompile MAP [OUTPUT]\n"
                 "       mapc lint FILE... [--tilesets a,b] [--tiles DIR]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    mapdata::LintOptions options;
    std::string tilesDir;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--tilesets" && i + 1 < argc)
            options.tilesets = splitList(argv[++i]);
        else if (a == "--tiles" && i + 1 < argc)
            tilesDir = argv[++i];
        else
            args.push_back(a);
    }
    // The tilesets named by --tilesets, or every folder in DIR.
    if (!tilesDir.empty()) {
        std::vector<std::string> names = options.tilesets;
        std::error_code error;
        if (names.empty())
            for (const auto& entry : std::filesystem::directory_iterator(tilesDir, error))
                if (entry.is_directory(error)) names.push_back(entry.path().filename().string());
        for (const auto& name : names) {
            std::array<int, 3> counts{};
            if (readTilesetVariants(tilesDir, name, counts)) options.variants[name] = counts;
        }
    }
    if (args.empty()) return usage();
    const std::string& command = args[0];

    if (command == "compile" && args.size() == 3) {
        mapdata::MapData map;
        if (!loadAny(args[1], map) || !lint(args[1], map, options)) return 1;
        std::vector<uint8_t> bytes;
        std::string error;
        if (!mapdata::encodeMap(map, bytes, error)) {
            std::cerr << args[1] << ": " << error << "\n";
            return 1;
        }
        if (!writeFile(args[2], bytes.data(), bytes.size())) {
            std::cerr << args[2] << ": cannot write\n";
            return 1;
        }
        return 0;
    }
    if (command == "decompile" && (args.size() == 2 || args.size() == 3)) {
        mapdata::MapData map;
        if (!loadAny(args[1], map)) return 1;
        std::string text = "# decompiled from " + args[1] + "\n" + mapdata::writeMapText(map);
        if (args.size() == 2) {
            std::cout << text;
            return std::cout ? 0 : 1;
        }
        if (!writeFile(args[2], text.data(), text.size())) {
            std::cerr << args[2] << ": cannot write\n";
            return 1;
        }
        return 0;
    }
    if (command == "lint" && args.size() >= 2) {
        bool ok = true;
        for (size_t i = 1; i < args.size(); ++i) {
            mapdata::MapData map;
            ok = loadAny(args[i], map) && lint(args[i], map, options) && ok;
        }
        return ok ? 0 : 1;
    }
    return usage();
}

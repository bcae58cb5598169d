// mapc: compiles level sources to the game's map files, decompiles map files back
// to text and lints either.
//
//   mapc compile SOURCE OUTPUT [--tilesets a,b,c]   fails on a lint error
//   mapc decompile MAP [OUTPUT]                     text to OUTPUT or stdout
//   mapc lint FILE... [--tilesets a,b,c]            .map files or sources
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "mapc/map_binary.h"
#include "mapc/map_lint.h"
#include "mapc/map_text.h"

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
        // The inner block closes the stream, and so flushes it, before the rename below gives the
        // file its final name.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The size check must come first: for a path shorter than the tail the subtraction would wrap
    // around and compare would throw.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Loads a map from a .map file or a source; prints what went wrong.
bool loadAny(const std::string& path, mapc::MapData& map) {
    std::string bytes;
    if (!readFile(path, bytes)) {
        std::cerr << path << ": cannot read\n";
        return false;
    }
    // The suffix alone decides, and case matters: level.MAP is parsed as text.
    if (endsWith(path, ".map")) {
        std::string error;
        // The span only borrows the string's memory, so bytes has to outlive the decodeMap call.
        std::span<const uint8_t> span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        if (!mapc::decodeMap(span, map, error)) {
            std::cerr << path << ": " << error << "\n";
            return false;
        }
        return true;
    }
    // The text parser can report several errors, each with its line, where the binary decoder
    // gives one message.
    std::vector<mapc::Diagnostic> errors;
    if (!mapc::parseMapText(bytes, map, errors)) {
        for (const auto& e : errors) std::cerr << path << ":" << e.line << ": " << e.message << "\n";
        return false;
    }
    return true;
}

// Prints every issue instead of stopping at the first. Warnings leave the result true, so a map
// with nothing worse still compiles.
bool lint(const std::string& path, const mapc::MapData& map, const mapc::LintOptions& options) {
    bool ok = true;
    for (const auto& issue : mapc::lintMap(map, options)) {
        std::cerr << path << ": " << (issue.error ? "error: " : "warning: ") << issue.message << "\n";
        ok = ok && !issue.error;
    }
    return ok;
}

// Empty parts are dropped: "a,,b" gives a and b, and an empty string gives an empty list.
std::vector<std::string> splitList(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string part; std::getline(in, part, ',');)
        if (!part.empty()) out.push_back(part);
    return out;
}

int usage() {
    std::cerr << "usage: mapc compile SOURCE OUTPUT [--tilesets a,b]\n"
                 "       mapc decompile MAP [OUTPUT]\n"
                 "       mapc lint FILE... [--tilesets a,b]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    mapc::LintOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // The option may stand anywhere, even before the command. As the last argument it has no
        // value to take and is kept as a positional word.
        if (a == "--tilesets" && i + 1 < argc)
            options.tilesets = splitList(argv[++i]);
        else
            args.push_back(a);
    }
    if (args.empty()) return usage();
    const std::string& command = args[0];

    if (command == "compile" && args.size() == 3) {
        mapc::MapData map;
        // Loading must come before linting, and either failure returns before the output path is
        // touched, so an earlier output file stays as it was.
        if (!loadAny(args[1], map) || !lint(args[1], map, options)) return 1;
        std::vector<uint8_t> bytes;
        std::string error;
        if (!mapc::encodeMap(map, bytes, error)) {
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
        mapc::MapData map;
        if (!loadAny(args[1], map)) return 1;
        std::string text = "# decompiled from " + args[1] + "\n" + mapc::writeMapText(map);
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
            mapc::MapData map;
            // ok stands last because && stops at the first false: placed first, it would skip
            // loading and linting of the files after a failed one.
            ok = loadAny(args[i], map) && lint(args[i], map, options) && ok;
        }
        return ok ? 0 : 1;
    }
    // Reached by an unknown command and also by a known one with the wrong number of arguments.
    return usage();
}

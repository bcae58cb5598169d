// kaudio_binding.h - the tests' binding of the audio library: a private copy
// of kaudio.so in a folder of the test's own (so that its log file,
// kestrel_log.txt beside it, belongs to this test process), loaded by name and
// bound function by function as the game binds it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kaudio.h"
#include "kplat/modules.h"

struct KaBinding {
#define KA_FUNCTION(result, name, ...) KA_FN_##name name = nullptr;
#include "kaudio_functions.h"
    int bound = 0;
    kplat::Module* module = nullptr;
    std::string folder;  // where the library copy and its log live

    static KaBinding& get() {
        static KaBinding* binding = load();
        return *binding;
    }

    std::string logPath() const { return folder + "/kestrel_log.txt"; }

    std::vector<std::string> logLines() const {
        std::vector<std::string> lines;
        std::ifstream in(logPath());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    void clearLog() const { std::remove(logPath().c_str()); }

private:
    static KaBinding* load() {
        auto* b = new KaBinding();
        b->folder = testing::TempDir() + "kaudio_" + std::to_string(getpid());
        std::filesystem::create_directories(b->folder);
        std::filesystem::copy_file(BULWARK_ENGINE_DIR "/kaudio.so", b->folder + "/kaudio.so",
                                   std::filesystem::copy_options::overwrite_existing);
        b->module = kplat::loadModule(b->folder + "/kaudio.dll");
        if (!b->module) return b;
#define KA_FUNCTION(result, name, ...)                                             \
    b->name = reinterpret_cast<KA_FN_##name>(kplat::findSymbol(b->module, #name)); \
    if (b->name) ++b->bound;
#include "kaudio_functions.h"
        return b;
    }
};

// Bytes of a RIFF WAVE file: a "fmt " chunk (16 bytes, or more when extra is
// given) and a "data" chunk whose declared size may differ from the bytes.
inline std::string waveFile(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data,
                            uint32_t declaredData = 0xFFFFFFFFu) {
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    std::string fmt = le16(tag) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
    uint32_t dataSize = declaredData == 0xFFFFFFFFu ? static_cast<uint32_t>(data.size()) : declaredData;
    std::string body = "WAVE" + std::string("fmt ") + le32(16) + fmt + "LIST" + le32(3) + "abc" + std::string(1, '\0') +
                       "data" + le32(dataSize) + data;
    return "RIFF" + le32(static_cast<uint32_t>(body.size())) + body;
}

inline std::string samples16(const std::vector<int16_t>& s) {
    std::string out;
    for (int16_t v : s) {
        out.push_back(char(v & 0xFF));
        out.push_back(char((v >> 8) & 0xFF));
    }
    return out;
}

inline std::string writeTemp(const std::string& name, const std::string& bytes) {
    std::string path = KaBinding::get().folder + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

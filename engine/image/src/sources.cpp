#include "sources.h"

#include <cstdio>
#include <memory>
#include <new>

namespace kimage {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::FILE* openFile(const char* path, const char* mode) {
    std::FILE* f = std::fopen(path, mode);
    if (f != nullptr) return f;
    std::string native(path);
    bool changed = false;
    for (char& c : native)
        if (c == '\\') c = '/', changed = true;
    return changed ? std::fopen(native.c_str(), mode) : nullptr;
}

}  // namespace

bool readWholeFile(const char* path, std::vector<uint8_t>& out) {
    if (path == nullptr) return false;
    std::unique_ptr<std::FILE, FileCloser> f(openFile(path, "rb"));
    if (!f) return false;
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return false;
    long length = std::ftell(f.get());
    if (length < 0 || std::fseek(f.get(), 0, SEEK_SET) != 0) return false;
    try {
        out.resize(size_t(length));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return std::fread(out.data(), 1, out.size(), f.get()) == out.size();
}

bool writeWholeFile(const char* path, const std::vector<uint8_t>& bytes) {
    if (path == nullptr) return false;
    // Never create a file whose name holds the caller's folder separators.
    std::string native(path);
    for (char& c : native)
        if (c == '\\') c = '/';
    std::FILE* f = std::fopen(native.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

bool findResourceBytes(void* module, const char* name, const char* type, ResourceBytes& out) {
    // Connected to the platform's resource registry once it exists.
    (void)module;
    (void)name;
    (void)type;
    out = ResourceBytes{};
    return false;
}

}  // namespace kimage

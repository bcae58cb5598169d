#include "sources.h"

#include <cstdio>
#include <memory>
#include <new>

#include "kplat/paths.h"
#include "kplat/resources.h"

namespace kimage {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool readWholeFile(const char* path, std::vector<uint8_t>& out) {
    if (path == nullptr) return false;
    // The platform maps the game's backslashes and letter case onto the disk.
    std::unique_ptr<std::FILE, FileCloser> f(kplat::openFile(path, "rb"));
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
    // Written beside and renamed over: a failed save leaves the old file whole.
    return path != nullptr && kplat::replaceFileAtomically(path, bytes.data(), bytes.size());
}

bool findResourceBytes(void* module, const char* name, const char* type, ResourceBytes& out) {
    out = ResourceBytes{};
    if (name == nullptr || type == nullptr) return false;
    kplat::ResourceData r = kplat::findResource(static_cast<kplat::Module*>(module), name, type);
    if (r.bytes == nullptr) return false;
    out.data = r.bytes;
    out.size = r.size;
    return true;
}

}  // namespace kimage

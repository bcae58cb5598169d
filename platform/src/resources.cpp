// Registered resources of modules, and the BMP layout of bitmap resources.
#include "kplat/resources.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "kplat/modules.h"

namespace kplat {

namespace {

// "#<decimal>", built by appending: GCC 12 at -O3 warns falsely (-Wrestrict)
// on "literal" + std::string temporaries.
std::string numberKey(unsigned long number) {
    std::string key = "#";
    key += std::to_string(number);
    return key;
}

// A name or type as a comparable text: numbers as "#<decimal>", texts upper
// case; "" for unusable ones.
std::string keyOf(ResourceName name) {
    if (name == nullptr) return {};
    // A numbered name carries its number in the pointer value itself, so this test must come
    // before anything reads the pointer as text.
    if (isResourceNumber(name)) return numberKey(reinterpret_cast<std::uintptr_t>(name));
    std::string text(name);
    // Six characters hold '#' and five digits, enough for "#65535", and keep stoul from
    // overflowing. "#007" becomes "#7", the same key as the number 7, while "#70000" is too large
    // and stays a text.
    if (text.size() > 1 && text[0] == '#' && text.size() <= 6 &&
        text.find_first_not_of("0123456789", 1) == std::string::npos) {
        unsigned long number = std::stoul(text.substr(1));
        if (number < 0x10000) return numberKey(number);
    }
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

using Key = std::tuple<Module*, std::string, std::string>;

// Entries are keyed by module, name and type, and the lock guards the map. Map nodes do not move,
// so adding other entries leaves the bytes handed out by findResource in place.
struct Registry {
    std::mutex lock;
    std::map<Key, std::vector<std::uint8_t>> resources;
};

Registry& registry() {
    static Registry* instance = new Registry;  // lives until the process ends
    return *instance;
}

// Null stands for the program, so resources registered with null and with programModule() share
// the same keys.
Module* owner(Module* module) { return module ? module : programModule(); }

std::uint32_t read32(const std::uint8_t* p) {
    // Reads little-endian bytes at any alignment. The top byte is widened to unsigned first, since
    // shifting a value of 128 or more by 24 would not fit an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
void write32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Bytes of info header, colour masks and colour table at the start of a
// bitmap resource (where its pixels begin); 0 when the header is not valid
// or does not fit.
std::size_t pixelOffset(const std::uint8_t* dib, std::size_t size) {
    if (size < 12) return 0;
    std::uint32_t headerSize = read32(dib);
    std::uint64_t entries = 0;
    std::uint64_t entrySize = 4;
    std::uint64_t masks = 0;
    if (headerSize == 12) {
        // This short header keeps its bit count at offset 10 and uses 3-byte colours: 8 bits give
        // 12 + 256 * 3 = 780.
        std::uint16_t bits = read16(dib + 10);
        entries = bits <= 8 ? (1u << bits) : 0;
        entrySize = 3;
    } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 || headerSize == 124) {
        if (size < headerSize) return 0;
        std::uint16_t bits = read16(dib + 14);
        std::uint32_t compression = read32(dib + 16);
        std::uint32_t used = read32(dib + 32);
        // A count of zero means the full table for 8 bits or fewer and no table above that. A
        // 40-byte header with 8 bits gives 40 + 256 * 4 = 1064.
        entries = used != 0 ? used : (bits <= 8 ? (1u << bits) : 0);
        // Masks follow the header only in the 40-byte form; the longer headers already include
        // them in their own size.
        if (headerSize == 40 && compression == 3) masks = 12;  // BI_BITFIELDS
        if (headerSize == 40 && compression == 6) masks = 16;  // BI_ALPHABITFIELDS
    } else {
        return 0;
    }
    // Summed in 64 bits, so a huge colour count cannot wrap round and pass the size check.
    std::uint64_t offset = headerSize + masks + entries * entrySize;
    return offset <= size ? static_cast<std::size_t>(offset) : 0;
}

}  // namespace

bool registerResource(Module* module, ResourceName name, ResourceName type, const void* bytes, std::size_t size) {
    std::string nameKey = keyOf(name);
    std::string typeKey = keyOf(type);
    if (nameKey.empty() || typeKey.empty() || (bytes == nullptr && size != 0)) return false;
    const auto* first = static_cast<const std::uint8_t*>(bytes);
    // The registry keeps its own copy, so the caller may free its bytes afterwards. Copying before
    // taking the lock keeps the locked part short.
    std::vector<std::uint8_t> copy(first, first + size);
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    // Registering the same key again replaces the bytes, which ends the validity of pointers
    // findResource gave out for it.
    r.resources[Key(owner(module), nameKey, typeKey)] = std::move(copy);
    return true;
}

bool registerBmpFileAsBitmap(Module* module, ResourceName name, const void* file, std::size_t size) {
    const auto* bmp = static_cast<const std::uint8_t*>(file);
    if (bmp == nullptr || size < BMP_FILE_HEADER_SIZE || bmp[0] != 'B' || bmp[1] != 'M') return false;
    const std::uint8_t* dib = bmp + BMP_FILE_HEADER_SIZE;
    std::size_t dibSize = size - BMP_FILE_HEADER_SIZE;
    std::size_t headers = pixelOffset(dib, dibSize);
    std::uint32_t pixelsAt = read32(bmp + 10);
    // The pixels must start after the headers and inside the file. An offset equal to the size
    // passes and gives a resource without pixels.
    if (headers == 0 || pixelsAt < BMP_FILE_HEADER_SIZE + headers || pixelsAt > size) return false;
    // The resource form has the pixels right after the colour table; a file may
    // leave a gap before them, which is dropped here.
    std::vector<std::uint8_t> resource(dib, dib + headers);
    resource.insert(resource.end(), bmp + pixelsAt, bmp + size);
    return registerResource(module, name, resourceNumber(RESOURCE_BITMAP), resource.data(), resource.size());
}

ResourceData findResource(Module* module, ResourceName name, ResourceName type) {
    std::string nameKey = keyOf(name);
    std::string typeKey = keyOf(type);
    if (nameKey.empty() || typeKey.empty()) return {};
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto found = r.resources.find(Key(owner(module), nameKey, typeKey));
    if (found == r.resources.end()) return {};
    // Points into the registry's own storage without a copy; valid until the same key is
    // registered again or its module's resources are removed.
    return {found->second.data(), found->second.size()};
}

void removeResources(Module* module) {
    Module* which = owner(module);
    Registry& r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    for (auto it = r.resources.begin(); it != r.resources.end();) {
        // erase returns the following entry, since the iterator to the removed one can no longer
        // be advanced.
        it = std::get<0>(it->first) == which ? r.resources.erase(it) : std::next(it);
    }
}

std::vector<std::uint8_t> bitmapResourceAsBmpFile(Module* module, ResourceName name) {
    ResourceData dib = findResource(module, name, resourceNumber(RESOURCE_BITMAP));
    if (dib.bytes == nullptr) return {};
    std::size_t headers = pixelOffset(dib.bytes, dib.size);
    // The file header stores the total size in 32 bits, so the resource plus that header must fit.
    if (headers == 0 || dib.size > 0xFFFFFFFFu - BMP_FILE_HEADER_SIZE) return {};
    // The vector starts zeroed, which leaves the reserved bytes 6 to 9 of the file header at 0.
    std::vector<std::uint8_t> file(BMP_FILE_HEADER_SIZE + dib.size);
    file[0] = 'B';
    file[1] = 'M';
    write32(&file[2], static_cast<std::uint32_t>(file.size()));
    // For the 8-bit example with 1064 bytes of headers, the pixels start at 14 + 1064 = 1078.
    write32(&file[10], static_cast<std::uint32_t>(BMP_FILE_HEADER_SIZE + headers));
    std::memcpy(&file[BMP_FILE_HEADER_SIZE], dib.bytes, dib.size);
    return file;
}

}  // namespace kplat

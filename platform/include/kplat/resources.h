// kplat/resources.h - named resources that a module carries.
//
// A program (or a library) registers its resources at start; any module then
// finds them by owning module, name and type. Two kinds matter:
//   - bitmap resources (type RESOURCE_BITMAP): a BMP file without its 14-byte
//     file header, that is the info header, the colour table and the pixels;
//   - raw data (type RESOURCE_RCDATA, or a type named by a text such as
//     "JPEG"): bytes as they are.
//
// Names and types are ResourceName values in the Windows manner: either a
// text or a number below 65536 carried in the pointer (resourceNumber(121));
// a text "#121" also means the number 121. Texts compare ignoring ASCII case.
// A null module means the program (programModule() of kplat/modules.h).
// Every function may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kplat/api.h"

namespace kplat {

struct Module;

using ResourceName = const char*;

inline constexpr std::uint16_t RESOURCE_BITMAP = 2;
inline constexpr std::uint16_t RESOURCE_RCDATA = 10;

// Size of the file header that bitmap resources leave out, in bytes.
inline constexpr std::size_t BMP_FILE_HEADER_SIZE = 14;

// A number as a resource name or type.
inline ResourceName resourceNumber(std::uint16_t number) {
    return reinterpret_cast<ResourceName>(static_cast<std::uintptr_t>(number));
}

// True when name carries a number rather than pointing at a text.
inline bool isResourceNumber(ResourceName name) { return reinterpret_cast<std::uintptr_t>(name) < 0x10000; }

// Bytes of a found resource, owned by kplat; valid until the resource is
// registered again or its module's resources are removed.
struct ResourceData {
    const std::uint8_t* bytes = nullptr;  // null when not found
    std::size_t size = 0;                 // in bytes
};

// Registers a copy of size bytes under (name, type) for module, replacing a
// resource registered there before. False for a null name or type, an empty
// text, or a null bytes with a nonzero size.
KPLAT_API bool registerResource(Module* module, ResourceName name, ResourceName type, const void* bytes,
                                std::size_t size);

// Registers a bitmap resource from a whole BMP file: checks the file header
// and keeps what follows it. False when it is not a BMP file.
KPLAT_API bool registerBmpFileAsBitmap(Module* module, ResourceName name, const void* file, std::size_t size);

// The resource, or {null, 0} when module has none of that name and type.
KPLAT_API ResourceData findResource(Module* module, ResourceName name, ResourceName type);

// Removes every resource of module (a library does this before it unloads).
KPLAT_API void removeResources(Module* module);

// A bitmap resource as a whole BMP file: the 14-byte file header rebuilt in
// front of it. Empty when there is no such resource or its info header is
// not one of the BMP header forms or does not fit in the resource.
KPLAT_API std::vector<std::uint8_t> bitmapResourceAsBmpFile(Module* module, ResourceName name);

}  // namespace kplat

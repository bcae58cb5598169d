// Where picture bytes come from: files (read whole) and the program's
// registered resources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kimage {

// Reads a whole file; false when it can't be opened or read. Paths may use
// backslashes and any letter case.
bool readWholeFile(const char* path, std::vector<uint8_t>& out);
// Replaces a whole file; false unless every byte reached it (the old file
// stays as it was then).
bool writeWholeFile(const char* path, const std::vector<uint8_t>& bytes);

// Resource types by number, as the program registers them.
constexpr uintptr_t RESOURCE_BITMAP = 2;
constexpr uintptr_t RESOURCE_RAWDATA = 10;

struct ResourceBytes {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Finds a resource of `module` (NULL: the program) by name and type (a name
// or a small number passed as a pointer). False when there is none.
bool findResourceBytes(void* module, const char* name, const char* type, ResourceBytes& out);

}  // namespace kimage

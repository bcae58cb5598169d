// A library for the modules test; built twice, with the values 1 and 2.
#include <string>

#include "kplat/modules.h"

#define TESTMOD_EXPORT extern "C" __attribute__((visibility("default")))

TESTMOD_EXPORT int kplatTestValue() { return KPLAT_TESTMOD_VALUE; }

// The library's own file, found from the address of one of its functions.
TESTMOD_EXPORT const char* kplatTestOwnFile() {
    static std::string file;
    file = kplat::moduleFileName(kplat::moduleContaining(reinterpret_cast<const void*>(&kplatTestOwnFile)));
    return file.c_str();
}

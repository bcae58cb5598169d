// graphics_binding.h - the game's record of the graphics library's entry points.
//
// Every part of the game draws through this record, never through the library's
// symbols directly, so that either backend (or a test double) can stand behind it.
// The shell fills it by looking the names of GRAPHICS_ENTRY_NAMES up in the loaded
// module; fields and names come from the one list of k2dlib_functions.h, so they
// follow the same order.
#pragma once

#include <cstddef>

#include "k2dlib.h"

namespace bulwark {

struct GraphicsBinding {
    void* module = nullptr;  // the loaded library; null while nothing is bound
#define KL_SOFTWARE_FUNCTION(result, name, ...)
#define KL_FUNCTION(result, name, ...) KL_FN_##name name = nullptr;
#include "k2dlib_functions.h"
};

// The entry points the game binds: those both backends export, in the
// interface's order (the order of the record's fields).
inline constexpr const char* GRAPHICS_ENTRY_NAMES[] = {
#define KL_SOFTWARE_FUNCTION(result, name, ...)
#define KL_FUNCTION(result, name, ...) #name,
#include "k2dlib_functions.h"
};

inline constexpr std::size_t GRAPHICS_ENTRY_COUNT = sizeof GRAPHICS_ENTRY_NAMES / sizeof GRAPHICS_ENTRY_NAMES[0];

}  // namespace bulwark

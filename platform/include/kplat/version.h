// kplat/version.h - version text of the platform layer.
#pragma once

#include "kplat/api.h"

namespace kplat {

// A short constant text such as "kplat 1.0"; never null.
KPLAT_API const char* version();

}  // namespace kplat

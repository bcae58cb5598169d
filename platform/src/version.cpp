// The platform layer's own version, so that a module can tell which kplat it runs on.
#include "kplat/version.h"

namespace kplat {

const char* version() { return "kplat 1.0"; }

}  // namespace kplat

/*
 * Probes the environment and GL so that a test can decide between skipping and failing.
 */
#include "gl_display.h"

#include <cstdlib>
#include <cstring>

#include "kplat/gl_context.h"

namespace bulwark_test {

std::string glDisplayMissing() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') return "no X display";
    // Must overwrite, as main() has already set a default driver here.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (!kplat::chooseGlFormat(kplat::GlFormatRequest{16, 8, 32})) return "the display offers no GL";
    return "";
}

bool runningInCi() {
    const char* ci = std::getenv("CI");
    // CI=1 or CI=TRUE gives false.
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

}  // namespace bulwark_test

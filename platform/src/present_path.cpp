/*
 * Settles how frames reach the window by trying an environment setting first, then SDL's current
 * video driver, then a probe for a GPU that is remembered after its first run.
 */
#include "present_path.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace kplat {

namespace {

// A GPU's driver offers a render node; without one, Mesa draws OpenGL in software.
bool hasGpuRenderNode() {
    // With an error code, a missing /dev/dri gives an empty loop instead of an exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    }
    return false;
}

bool openGlIsSoftwareOnly() {
    const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    // An empty value or "0" counts as not forced.
    if (forced != nullptr && *forced != '\0' && std::strcmp(forced, "0") != 0) return true;
    static const bool noGpu = !hasGpuRenderNode();
    return noGpu;
}

}  // namespace

PresentPath choosePresentPath() {
    const char* asked = std::getenv("KPLAT_PRESENT");
    if (asked != nullptr && std::strcmp(asked, "surface") == 0) return PresentPath::WindowSurface;
    if (asked != nullptr && std::strcmp(asked, "texture") == 0) return PresentPath::Texture;
    const char* driver = SDL_GetCurrentVideoDriver();
    // SDL returns null while no video driver is initialised.
    if (driver == nullptr || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)
        return PresentPath::WindowSurface;
    return openGlIsSoftwareOnly() ? PresentPath::WindowSurface : PresentPath::Texture;
}

}  // namespace kplat

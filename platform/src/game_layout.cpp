// The game's folders, found from the program's own folder.
#include "kplat/game_layout.h"

#include <filesystem>

#include "kplat/modules.h"
#include "kplat/paths.h"

// The installed folders relative to the program's folder, set by the build from
// its install directories; the defaults are those of a /usr/local prefix.
#ifndef KPLAT_INSTALLED_ENGINE_DIR
#define KPLAT_INSTALLED_ENGINE_DIR "../lib/bulwark"
#endif
#ifndef KPLAT_INSTALLED_ROOT_DIR
#define KPLAT_INSTALLED_ROOT_DIR "../share/bulwark"
#endif

namespace kplat {

namespace {

std::string below(const std::string& folder, const char* relative) {
    return (std::filesystem::path(folder) / relative).lexically_normal().string();
}

GameLayout findLayout() {
    GameLayout layout;
    const std::string program = programFolder();
    layout.root = program;
    layout.engine = program + "/Engine";
    if (program.empty() || directoryExists(layout.engine)) return layout;
    const std::string engine = below(program, KPLAT_INSTALLED_ENGINE_DIR);
    const std::string root = below(program, KPLAT_INSTALLED_ROOT_DIR);
    if (directoryExists(engine) && directoryExists(root + "/Data")) {
        layout.root = root;
        layout.engine = engine;
        layout.installed = true;
    }
    return layout;
}

}  // namespace

const GameLayout& gameLayout() {
    static const GameLayout layout = findLayout();
    return layout;
}

}  // namespace kplat

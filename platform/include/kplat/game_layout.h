// kplat/game_layout.h - where the game's own, read-only files are.
//
// Two layouts are known:
//   - the portable game folder (the build's dist/ folder, or a copy of it): the
//     program at its root, the libraries in Engine/, the data in Data/;
//   - an installed game: the program in <prefix>/bin, the libraries in
//     <prefix>/lib/bulwark and the data in <prefix>/share/bulwark/Data (the
//     folders as the build was configured), found relative to the program.
// A program folder with an Engine folder is portable; one without it, from which
// both installed folders exist, is installed; anything else is taken as
// portable (test programs, tools).
#pragma once

#include <string>

#include "kplat/api.h"

namespace kplat {

struct GameLayout {
    std::string root;    // the project directory: the folder that holds Data/
    std::string engine;  // the folder of the engine libraries ("Engine" names)
    bool installed = false;
};

// The layout of the running program, found once at first use (thread-safe).
KPLAT_API const GameLayout& gameLayout();

}  // namespace kplat

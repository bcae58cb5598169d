// command_line.h - the program's command-line options.
#pragma once

#include <optional>
#include <string>

namespace bulwark {

struct CommandLine {
    bool help = false;
    bool version = false;
    bool noDialog = false;           // start with the settings of config.ini
    std::optional<bool> fullscreen;  // --fullscreen / --window
    std::optional<bool> openGl;      // --opengl / --software
    std::string replayPath;          // --replay FILE: play that replay and exit
    std::string editPath;            // --edit FILE: open that map in the level editor
    std::string error;               // set when an argument is not understood
};

CommandLine parseCommandLine(int argc, const char* const* argv);

// The text of --help.
const char* commandLineHelp();

// True when there is no display at all: no SDL video driver chosen and neither an
// X11 nor a Wayland display to open. (The dummy and offscreen drivers count as a
// display: they are how the game runs headless.)
bool noDisplayAvailable();

}  // namespace bulwark

/*
 * Reads the program's options into a CommandLine, supplies the help text and checks the
 * environment for a display. The parser only records what was asked and does not act on it; the
 * caller has to look at error, since the fields set before a bad argument keep their values. The
 * three functions share no state.
 */
#include "command_line.h"

#include <cstdlib>
#include <cstring>

namespace bulwark {

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    // argv[0] is the program's name and is skipped; the first error ends the loop, so later
    // arguments are not read.
    for (int i = 1; i < argc && line.error.empty(); ++i) {
        const char* arg = argv[i] ? argv[i] : "";
        if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            line.help = true;
        } else if (!std::strcmp(arg, "--version")) {
            line.version = true;
        } else if (!std::strcmp(arg, "--window")) {
            // The last of --window and --fullscreen wins; with neither, the optional stays empty
            // and the caller can tell that nothing was chosen.
            line.fullscreen = false;
        } else if (!std::strcmp(arg, "--fullscreen")) {
            line.fullscreen = true;
        } else if (!std::strcmp(arg, "--opengl")) {
            line.openGl = true;
        } else if (!std::strcmp(arg, "--software")) {
            line.openGl = false;
        } else if (!std::strcmp(arg, "--no-dialog")) {
            line.noDialog = true;
        } else if (!std::strcmp(arg, "--replay")) {
            // The next argument is taken as the file whatever it looks like: after "--replay
            // --edit" the path is "--edit".
            if (i + 1 >= argc || !argv[i + 1] || !*argv[i + 1]) {
                line.error = "--replay needs a replay file";
            } else {
                line.replayPath = argv[++i];
            }
        } else if (!std::strcmp(arg, "--edit")) {
            if (i + 1 >= argc || !argv[i + 1] || !*argv[i + 1]) {
                line.error = "--edit needs a map file";
            } else {
                line.editPath = argv[++i];
            }
        } else {
            line.error = std::string("unknown option '") + arg + "'";
        }
    }
    return line;
}

const char* commandLineHelp() {
    return "Usage: bulwark [options]\n"
           "\n"
           "Options:\n"
           "  --window        play in an 800 x 600 window\n"
           "  --fullscreen    play fullscreen\n"
           "  --opengl        draw with the OpenGL library (k2dlibgl)\n"
           "  --software      draw with the software library (k2dlib)\n"
           "  --no-dialog     start at once with the settings of Engine/config.ini\n"
           "  --replay FILE   play a replay (skips the dialog) and exit: code 0 when it\n"
           "                  ends as recorded, 3 when it does not, 4 when it cannot be played\n"
           "  --edit FILE     open a map file (.map) in the level editor; it is saved\n"
           "                  into a new campaign of your own\n"
           "  --version       print the version and exit\n"
           "  -h, --help      print this help and exit\n"
           "\n"
           "--window, --fullscreen, --opengl and --software preset the start-up dialog\n"
           "(and count for this start only when the dialog is skipped).\n";
}

bool noDisplayAvailable() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // A variable set to an empty string counts as unset, here and for the two below.
    if (driver && *driver) return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x11 && *x11) && !(wayland && *wayland);
}

}  // namespace bulwark

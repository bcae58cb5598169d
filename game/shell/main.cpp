// main.cpp - the entry point of the game program.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bulwark_resources.h"
#include "command_line.h"
#include "kplat/message_box.h"
#include "kplat/user_files.h"
#include "kplat/version.h"
#include "kplat/window.h"
#include "startup.h"

int main(int argc, char** argv) {
    const bulwark::CommandLine commandLine = bulwark::parseCommandLine(argc, argv);
    if (!commandLine.error.empty()) {
        std::fprintf(stderr, "bulwark: %s (try --help)\n", commandLine.error.c_str());
        return 2;
    }
    if (commandLine.help) {
        std::fputs(bulwark::commandLineHelp(), stdout);
        return 0;
    }
    if (commandLine.version) {
        std::printf("Bulwark 1.0 (%s)\n", kplat::version());
        return 0;
    }
    if (bulwark::noDisplayAvailable()) {
        std::fprintf(stderr,
                     "bulwark: no display found: set DISPLAY or WAYLAND_DISPLAY "
                     "(or SDL_VIDEODRIVER=dummy to run headless)\n");
        return 1;
    }
    // A display named but not answering: video either fails or falls back to a
    // driver without a screen, where the game would run unseen.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const bool headlessAsked = driver && *driver;
    if (!kplat::videoAvailable() || (!headlessAsked && kplat::isHeadless())) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const char* named = display && *display ? display : wayland && *wayland ? wayland : "";
        const char* why = kplat::videoStartError();
        std::fprintf(stderr, "bulwark: cannot open the display %s: %s\n", named,
                     why && *why ? why : "no X or Wayland server answers there");
        return 1;
    }
    // One copy at a time writes the player's settings, save and logs.
    std::string why;
    if (!kplat::lockUserFiles(&why)) {
        kplat::showMessageBox("Bulwark", why.c_str(), kplat::MessageBoxIcon::Warning);
        return 1;
    }
    bulwark::registerProgramResources();
    return bulwark::runGame(commandLine);
}

// startup_dialog.h - the display options: read from config.ini, chosen in the
// start-up dialog, written back on "Play".
#pragma once

#include <cstdint>

namespace bulwark {

class IniFile;

// Control ids of the start-up dialog.
enum StartupControl : int32_t {
    STARTUP_PLAY = 1,
    STARTUP_EXIT = 2,
    STARTUP_USE32BIT = 1000,
    STARTUP_WINDOWED = 1001,
    STARTUP_VSYNC = 1002,
    STARTUP_NO_HARDWARE = 1003,
    STARTUP_OPENGL = 1004,
};

inline constexpr int32_t STARTUP_BANNER_RESOURCE = 121;

struct DisplayOptions {
    bool use32Bit = true;
    bool fullscreen = true;
    bool vsync = false;
    bool disableHardware = false;
    bool openGl = false;
};

// The five Display keys of config.ini, with their defaults where absent.
DisplayOptions readDisplayOptions(IniFile& config);

// Writes the five keys in the order Use32Bit, Fullscreen, EnableVSync,
// DisableHardware, EnableOpenGL ("True" / "False").
void writeDisplayOptions(const IniFile& config, const DisplayOptions& options);

// Shows the dialog with options ticked as given; "Play" writes the ticked options
// to config and returns STARTUP_PLAY with options updated, "Exit" (or cancel)
// returns STARTUP_EXIT.
int32_t runStartupDialog(const IniFile& config, DisplayOptions& options);

}  // namespace bulwark

// shell_globals.h - the program's global objects.
//
// The objects with set-up and clean-up (the two bindings, the config.ini file, the
// main menu and the campaign) are defined in one translation unit in that order,
// after the constant campaign area table, so that they are constructed in that
// order before the entry routine runs: globals.cpp in the program, and stand-ins
// of the same objects in the tests (without binding at load). The plain data is in
// shell_data.cpp.
#pragma once

#include "audio_binding.h"
#include "game_settings.h"
#include "graphics_binding.h"
#include "resource_catalogue.h"
#include "shell_state.h"

namespace bulwark {

class IniFile;
class MainMenu;
class Campaign;

extern AudioBinding gAudio;
extern GraphicsBinding gGraphics;
extern IniFile gConfig;
extern MainMenu gMainMenu;
extern Campaign gCampaign;

extern GameSettings gSettings;
extern ResourceCatalogue gCatalogue;
extern ShellVariables gShell;
extern KaSoundHandle gClickSound;  // the menu's click, made from the `button` buffer

}  // namespace bulwark

// Stand-ins of the program's global objects (globals.cpp), in the same order,
// without binding the audio library at load: the tests bind their doubles.
#include "campaign.h"
#include "ini_file.h"
#include "main_menu.h"
#include "shell_globals.h"

namespace bulwark {

AudioBinding gAudio;
GraphicsBinding gGraphics;
IniFile gConfig;
MainMenu gMainMenu;
Campaign gCampaign;

}  // namespace bulwark

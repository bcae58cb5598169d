// globals.cpp - the program's global objects, constructed in this order before the
// entry routine runs and cleaned up in the reverse order at process exit.
#include "campaign.h"
#include "ini_file.h"
#include "library_binding.h"
#include "main_menu.h"
#include "shell_globals.h"

namespace bulwark {

// First the campaign area table, CAMPAIGN_AREAS of shell_state.h: constant data,
// in place before anything runs.

AudioBinding gAudio;
namespace {
AudioBindingAtLoad gAudioAtLoad(gAudio);
}  // namespace

GraphicsBinding gGraphics;
namespace {
GraphicsExitRelease gGraphicsAtExit{gGraphics};
}  // namespace

IniFile gConfig;
MainMenu gMainMenu;
Campaign gCampaign;

}  // namespace bulwark

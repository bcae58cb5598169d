/*
 * Defines the shell's plain data, which playGame fills in during start-up.
 */
#include "shell_globals.h"

namespace bulwark {

GameSettings gSettings;
ResourceCatalogue gCatalogue;
ShellVariables gShell;
KaSoundHandle gClickSound = 0;

}  // namespace bulwark

// program_resources.h - the program's own bitmap resources: the publisher logo
// LOGO_ARVEN, the mouse cursor BMP_CURSOR and the start-up dialog's banner (121).
#pragma once

namespace bulwark {

// Registers the three bitmaps with kplat for the program's module; true when all
// were registered.
bool registerProgramResources();

}  // namespace bulwark

// focus_pause.h - the game while its window does not have the focus.
//
// The display library's frame loop stops calling the frame callback while the
// application is inactive, so a running mission takes no game step until the
// player comes back, and the next step follows the last one (the mission steps
// once per frame, never to catch up): its clock does not jump. Here the
// mission's picture gets a "Paused" panel over it when the focus goes, and,
// with [Audio] MuteWhenInactive=True in config.ini, sound and music fall silent
// until the focus returns.
#pragma once

namespace bulwark {

// Called with the window's activation messages.
void onFocusChange(bool active);

}  // namespace bulwark

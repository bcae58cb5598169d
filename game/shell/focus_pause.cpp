/*
 * Reacts to the window losing or regaining the focus. On a loss during a mission it redraws the
 * mission's still picture, puts a panel over it and shows the buffer itself, since no frame
 * follows to do so. Muting is separate: it applies in every shell state and is remembered in
 * gMuted.
 */
#include "focus_pause.h"

#include "active_mission.h"
#include "campaign.h"
#include "editor_test_play.h"
#include "ini_file.h"
#include "menu_widgets.h"
#include "shell_globals.h"

namespace bulwark {

namespace {

constexpr int32_t PANEL_X = 250, PANEL_Y = 260, PANEL_W = 300, PANEL_H = 60;

bool gMuted = false;

void showPausePanel() {
    const GraphicsBinding& g = gGraphics;
    // The mission on the screen: the editor's test play, or the campaign's.
    const ActiveMission* mission = gTestPlay.mission() ? gTestPlay.mission() : gCampaign.game;
    if (!g.klShowBuffer || !mission) return;
    mission->drawStill();
    drawMenuPanel(PANEL_X, PANEL_Y, PANEL_W, PANEL_H, "Paused", true);
    g.klDrawTextGDI(PANEL_X + 52, PANEL_Y + PANEL_H + 8, "Return to the window to go on", MENU_PANEL_TEXT, nullptr);
    g.klShowBuffer();
}

void setSilent(bool silent) {
    if (silent == gMuted) return;
    gMuted = silent;
    // The gains are worked out from the current settings, so a volume changed while silent takes
    // effect on return.
    const float sound = silent || gSettings.soundVolume == 0 ? 0.0f : volumeGain(gSettings.soundVolume);
    const float music = silent ? 0.0f : volumeGain(gSettings.musicVolume);
    gAudio.call(&AudioBinding::kaSetGlobalVolume, sound);
    gAudio.call(&AudioBinding::kaSetStreamVolume, 0u, music);
}

}  // namespace

void onFocusChange(bool active) {
    if (!active && gShell.state == ShellState::Mission) showPausePanel();
    if (!active && gConfig.ReadBool("Audio", "MuteWhenInactive", false)) setSilent(true);
    // Not tied to the config entry, so sound returns even if that entry changed meanwhile.
    if (active) setSilent(false);
}

}  // namespace bulwark

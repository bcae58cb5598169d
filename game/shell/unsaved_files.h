// unsaved_files.h - the player's files the game could not write or must not replace.
//
// Every refused or failed write of config.ini or player.sav gets a log line
// naming the file and the reason; the first one also becomes the menu's notice
// "Progress cannot be saved: <reason>", shown from then on, so the player
// learns it once and before quitting rather than never.
#pragma once

#include <cstddef>

namespace bulwark {

inline constexpr std::size_t UNSAVED_NOTICE_SIZE = 160;
// Where the menu draws the notice: above the campaign map, left-aligned with it
// (the only strip of the menu background without a picture or text of its own).
inline constexpr int UNSAVED_NOTICE_Y = 6;

// The reason in words for a failed write of the file named fileName (its
// name as the player knows it, "player.sav"), from the errno of the failure.
void describeUnsaved(char (&reason)[UNSAVED_NOTICE_SIZE], const char* fileName, int error);

// Logs that fileName was not written because of error and, on the first call
// of the run, sets the menu's notice. A null or empty name counts as "a file".
void reportUnsaved(const char* fileName, int error);

// The menu's notice, "" while every write worked.
const char* unsavedNotice();

// Forgets the notice (a new run, or a test).
void clearUnsavedNotice();

}  // namespace bulwark

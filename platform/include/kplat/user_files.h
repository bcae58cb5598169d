// kplat/user_files.h - where the player's own files go: settings, saves, logs.
//
// A portable game folder that can be written keeps them as it always has:
// settings and logs in Engine/, saves in Data/. An installed game, or a game
// folder that cannot be written, puts them in the XDG folders of the user,
// each in a "bulwark" folder created on first use:
//   settings  $XDG_CONFIG_HOME (default ~/.config)
//   saves     $XDG_DATA_HOME   (default ~/.local/share): the save, replays,
//             screenshots and any other file the player makes by playing
//   logs      $XDG_STATE_HOME  (default ~/.local/state)
// A relative XDG value is ignored, as the XDG rules ask. KPLAT_USER_FILES=xdg
// makes a portable game use the XDG folders too.
//
// Every function may be called from any thread; nothing is cached, so a change
// of the environment counts from the next call.
#pragma once

#include <string>
#include <string_view>

#include "kplat/api.h"

namespace kplat {

enum class UserFiles { Settings, Saves, Logs };

// True when the player's files stay in the portable game folder.
KPLAT_API bool portableUserFiles();

// The folder for files of that kind, created (with its parents) when missing;
// empty when there is none and it cannot be made.
KPLAT_API std::string userFolder(UserFiles kind);

// The path of name in userFolder(kind): name is a file name, or a relative
// path ("Replays/level_1.rpl") whose folders are created. Empty when the
// folder cannot be made or name is empty, absolute or leaves the folder
// ("..").
KPLAT_API std::string userFilePath(UserFiles kind, std::string_view name);

// Where a library writes its log file name: in its own folder (beside) in a
// portable game, as it always has, else in the logs folder. Empty when the
// logs folder cannot be made (the library then writes no log).
KPLAT_API std::string libraryLogPath(const std::string& beside, std::string_view name);

// Takes the lock of the player's files for this process (a lock file in the
// settings folder, held until the process ends). False when another running
// copy of the game holds it; then why says so in a sentence for the player.
// True, without a lock, when no lock file can be made at all (a game that
// cannot write has nothing to corrupt).
KPLAT_API bool lockUserFiles(std::string* why);

}  // namespace kplat

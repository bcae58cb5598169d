// kplat/input_script.h - timed key and mouse events for headless runs.
//
// KPLAT_INPUT_SCRIPT=<file> loads a script when the process creates its first
// window. Each line is "frame N <action>", "time MS <action>" or "mark NAME
// <action>"; the events go into the message queue and the key state as if the
// player had made them. Lines are played in file order: a line waits until the
// lines before it have been played and its own moment has come. "frame N" is
// due once the frame loop has gone round N times since the script was loaded
// (an empty peekMessage is one round); "time MS" once MS milliseconds of
// tickCount() have passed since then; "frame +N" and "time +MS" count from the
// moment the line before was played instead. "mark NAME" is due once the
// program has passed its mark NAME (inputScriptMark) since the last "mark"
// line was played (or the script was loaded), so a script can follow the
// program's screens however long they take, and a mark passed while the lines
// before were still playing is not missed.
// Actions (key names as keyFromName reads them, mouse positions in back-buffer
// pixels):
//   keydown K | keyup K | key K (down and up)
//   mousemove X Y | mousedown X Y | mouseup X Y | click X Y (move, down, up)
//   rmousedown X Y | rmouseup X Y | rclick X Y
//   activate 1|0 | close | quit [CODE]
//   paddown P | padup P | pad P (down and up) | padaxis leftx|lefty VALUE
//   capture NAME (the next presented frame is also written as NAME.bmp into
//   the frame capture's folder, kplat/frame_capture.h)
// (pad inputs and axes as kplat/gamepad.h names them, played as pad 0; mark
// and capture names are letters, digits, '_' and '-')
// Blank lines and lines starting with '#' are skipped; a bad line is reported
// on stderr with its number and skipped. While the application is inactive
// the frame loop waits instead of going round, so frame numbers stand still;
// on the virtual clock a waiting loop jumps ahead to the next "time" line.
// Key repeats are not made up: a "keydown" of a held key is one repeat.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kplat/api.h"

namespace kplat {

// Replaces any script by the one in the file; frames and time count from now.
// False (and a line on stderr) when the file cannot be read.
KPLAT_API bool loadInputScript(const char* path);

// The same from a text in memory (tests). Returns the number of bad lines.
KPLAT_API int loadInputScriptText(const char* text, const char* name = "script");

// Forgets the script.
KPLAT_API void clearInputScript();

// Events of the script not yet played.
KPLAT_API size_t inputScriptPending();

// Frame-loop rounds counted since the script was loaded.
KPLAT_API uint32_t inputScriptFrame();

// The program has reached its point called name (a screen appeared, say):
// "mark NAME" lines waiting for it become due. Cheap, and nothing without a
// script waiting.
KPLAT_API void inputScriptMark(const char* name);

}  // namespace kplat

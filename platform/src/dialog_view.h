// dialog_view.h - draws a dialog model in a window of its own and feeds it the
// player's input (internal).
#pragma once

#include <string>

#include "dialog_model.h"

namespace kplat {

// Shows the dialog and runs it until the model ends; returns its result, or
// DIALOG_RUNNING when no window could be made (reason on stderr).
int32_t showDialogWindow(DialogModel& model, const std::string& title);

// Draws the dialog into pixels (0x00RRGGBB, model.width() x model.height()).
void drawDialog(const DialogModel& model, std::vector<uint32_t>& pixels);

}  // namespace kplat

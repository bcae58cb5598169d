// dialog_answer.h - answering dialogs from KPLAT_DIALOG_ANSWER (internal).
//
// The switch holds one answer per dialog, separated by '|', for the dialogs in
// the order the process shows them. An answer is a list of steps separated by
// ';', played in order as the player would:
//   check:ID=V[,ID=V...]       set a check box or radio button to V, 0 or 1 (a click
//                              on it when it changes)
//   select:ID=ROW              choose a row of a list
//   keys:K[ K...]              press keys (names as keyFromName reads them,
//                              prefixed SHIFT+ or ALT+ when held)
//   click:ID                   click the middle of a control
//   press:ID                   press a push button (ID 2 also cancels when
//                              there is no such button)
// Example: "check:1001=1,1004=0;press:1".
#pragma once

#include <string>

#include "dialog_model.h"

namespace kplat {

// The answer for the next dialog, when the switch has one for it.
bool nextDialogAnswer(std::string* answer);

// Plays the answer on the model; problems go to stderr naming title.
void playDialogAnswer(DialogModel& model, const std::string& answer, const std::string& title);

}  // namespace kplat

// Modal dialogs: the public entry points over the model, the answer switch and
// the view.
#include "kplat/dialog.h"

#include <cstdio>
#include <string>

#include "dialog_answer.h"
#include "dialog_model.h"
#include "dialog_view.h"
#include "kplat/system_font.h"
#include "kplat/window.h"

namespace kplat {

// Runs a modal dialog to its end and returns the result that ended it. runDialog builds the model
// from the template, lets the init callback change or even end it, and then takes input from a
// scripted answer or, when there is none, from a window. Callbacks receive a Dialog pointer, and
// the functions that take one pass straight through to the model inside. The Dialog lives on
// runDialog's stack, so that pointer is good only until runDialog returns.
struct Dialog {
    explicit Dialog(const DialogTemplate& t) : model(t, systemFontAverageCharWidth(), systemFontHeight()) {}
    DialogModel model;
};

int32_t runDialog(const DialogTemplate& t, const DialogCallbacks* callbacks) {
    const std::string title = t.title ? t.title : "";
    if (!t.controls || t.controlCount <= 0 || t.width < 1 || t.height < 1) {
        std::fprintf(stderr, "kplat: dialog \"%s\" has no controls or no size; cancelled\n", title.c_str());
        return DIALOG_CANCEL;
    }
    Dialog dialog(t);
    DialogCallbacks cb = callbacks ? *callbacks : DialogCallbacks{};
    // The lambda captures dialog and cb by reference, which holds because both live until
    // runDialog returns and the model goes with them.
    dialog.model.onChanged = [&](int32_t id) {
        if (cb.changed) cb.changed(&dialog, id, cb.user);
    };
    if (cb.init) cb.init(&dialog, cb.user);
    // Init may call endDialog; then no scripted answer is used up and no window opens.
    if (dialog.model.ended()) return dialog.model.result();
    dialog.model.focusFirst();

    std::string answer;
    if (nextDialogAnswer(&answer)) {
        playDialogAnswer(dialog.model, answer, title);
        if (dialog.model.ended()) return dialog.model.result();
        std::fprintf(stderr, "kplat: dialog answer for \"%s\" pressed no button; cancelled\n", title.c_str());
        return DIALOG_CANCEL;
    }
    if (isHeadless()) {
        std::fprintf(stderr, "kplat: no display for the dialog \"%s\" and no KPLAT_DIALOG_ANSWER; cancelled\n",
                     title.c_str());
        return DIALOG_CANCEL;
    }
    int32_t result = showDialogWindow(dialog.model, title);
    // DIALOG_RUNNING comes back when no window could be opened, so it is turned into a cancel
    // here.
    return result == DIALOG_RUNNING ? DIALOG_CANCEL : result;
}

int32_t dialogControlState(Dialog* dialog, int32_t id) { return dialog ? dialog->model.state(id) : -1; }

bool setDialogControlState(Dialog* dialog, int32_t id, int32_t state) {
    return dialog && dialog->model.setState(id, state);
}

bool enableDialogControl(Dialog* dialog, int32_t id, bool enabled) {
    return dialog && dialog->model.enable(id, enabled);
}

bool isDialogControlEnabled(Dialog* dialog, int32_t id) { return dialog && dialog->model.isEnabled(id); }

void endDialog(Dialog* dialog, int32_t result) {
    if (dialog) dialog->model.end(result);
}

}  // namespace kplat

// KPLAT_DIALOG_ANSWER: dialogs answered without a display.
#include "dialog_answer.h"

#include <strings.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kplat/dialog.h"
#include "kplat/keys.h"
#include "kplat/testing.h"

namespace kplat {
namespace {

// Plays scripted answers on a dialog model in place of a player. nextDialogAnswer hands out one
// answer per call from the environment variable, and the two variables here remember how far it
// has come. playDialogAnswer cuts an answer into steps and gives each to the function for its
// verb, which finds controls by id and drives the model's input methods, so the change callback
// fires as for real input. A bad step is reported on stderr and the steps after it still run.
std::string g_seenValue;  // the switch's value the counter belongs to
size_t g_answered = 0;    // dialogs answered from it so far

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// Keeps empty parts, so "a||b" gives three parts and an empty string gives one empty part. An
// empty answer between two bars therefore still counts for its dialog and does not shift the later
// ones.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = s.find(sep, start);
        parts.push_back(trim(s.substr(start, at == std::string::npos ? std::string::npos : at - start)));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

bool toInt(const std::string& s, int32_t* out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // *end is nonzero when characters are left over, as in "12x". The range test matters where
    // long is wider than 32 bits. On failure the output is left as it was.
    if (errno || *end || v < INT32_MIN || v > INT32_MAX) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

void complain(const std::string& title, const std::string& what) {
    std::fprintf(stderr, "kplat: dialog answer for \"%s\": %s\n", title.c_str(), what.c_str());
}

// A control the player can reach: present and enabled.
int reachable(DialogModel& model, int32_t id, const std::string& title) {
    int i = model.find(id);
    if (i < 0) {
        complain(title, "no control " + std::to_string(id));
        return -1;
    }
    if (!model.items()[i].enabled) {
        complain(title, "control " + std::to_string(id) + " is disabled");
        return -1;
    }
    return i;
}

void playCheck(DialogModel& model, const std::string& args, const std::string& title) {
    for (const std::string& pair : split(args, ',')) {
        size_t eq = pair.find('=');
        int32_t id = 0, value = 0;
        if (eq == std::string::npos || !toInt(trim(pair.substr(0, eq)), &id) ||
            !toInt(trim(pair.substr(eq + 1)), &value) || (value != 0 && value != 1)) {
            complain(title, "\"" + pair + "\" is not ID=0 or ID=1");
            // Pairs stand alone: a bad one is reported and the next is still played.
            continue;
        }
        int i = reachable(model, id, title);
        if (i < 0) continue;
        const DialogItem& item = model.items()[i];
        if (item.kind == ControlKind::CheckBox) {
            // Activating a check box toggles it, so this happens only when the state differs.
            // Asking for 1 on a box already at 1 does nothing and fires no callback.
            if (item.state != value) model.activate(i);
        } else if (item.kind == ControlKind::RadioButton) {
            if (value == 1 && item.state != 1) model.activate(i);
            if (value == 0 && item.state == 1) complain(title, "a radio button clears by setting another");
        } else {
            complain(title, "control " + std::to_string(id) + " is not a check box or radio button");
        }
    }
}

void playSelect(DialogModel& model, const std::string& args, const std::string& title) {
    size_t eq = args.find('=');
    int32_t id = 0, row = 0;
    if (eq == std::string::npos || !toInt(trim(args.substr(0, eq)), &id) || !toInt(trim(args.substr(eq + 1)), &row)) {
        complain(title, "\"" + args + "\" is not ID=ROW");
        return;
    }
    int i = reachable(model, id, title);
    if (i < 0) return;
    const DialogItem& item = model.items()[i];
    // The row is tested here because selectListItem clamps it: row 9 of a three-row list would
    // quietly choose row 2.
    if (item.kind != ControlKind::ListBox || row < 0 || row >= static_cast<int32_t>(item.items.size())) {
        complain(title, "control " + std::to_string(id) + " has no row " + std::to_string(row));
        return;
    }
    model.selectListItem(i, row);
}

void playKeys(DialogModel& model, const std::string& args, const std::string& title) {
    // Commas count as spaces, so "TAB,SPACE" and "TAB SPACE" play the same keys. Runs of
    // separators leave empty words, which the loop skips.
    std::string spaced = args;
    for (char& c : spaced)
        if (c == ',') c = ' ';
    for (const std::string& word : split(spaced, ' ')) {
        if (word.empty()) continue;
        bool shift = false, alt = false;
        std::string key = word;
        // Takes prefixes off one by one, in either order and ignoring case, until none is left:
        // "shift+ALT+X" sets both flags and leaves "X" for the key lookup.
        for (;;) {
            if (strncasecmp(key.c_str(), "SHIFT+", 6) == 0) {
                shift = true;
                key = key.substr(6);
            } else if (strncasecmp(key.c_str(), "ALT+", 4) == 0) {
                alt = true;
                key = key.substr(4);
            } else {
                break;
            }
        }
        int vk = keyFromName(key.c_str());
        if (!vk) {
            complain(title, "unknown key \"" + word + "\"");
            continue;
        }
        model.keyDown(vk, shift, alt);
        // A key may press a button or cancel; the words after it have no dialog left to act on.
        if (model.ended()) return;
    }
}

void playClick(DialogModel& model, const std::string& args, const std::string& title) {
    int32_t id = 0;
    if (!toInt(args, &id)) {
        complain(title, "\"" + args + "\" is not a control id");
        return;
    }
    int i = model.find(id);
    if (i < 0) {
        complain(title, "no control " + std::to_string(id));
        return;
    }
    const PixelRect& r = model.items()[i].rect;
    // The click goes by position, not by id, so an interactive control lying on top at that point
    // takes it instead, and a disabled one swallows it. A control at x 10 with width 50 is clicked
    // at x 35.
    model.mouseDown(r.x + r.w / 2, r.y + r.h / 2);
    model.mouseUp(r.x + r.w / 2, r.y + r.h / 2);
}

void playPress(DialogModel& model, const std::string& args, const std::string& title) {
    int32_t id = 0;
    if (!toInt(args, &id)) {
        complain(title, "\"" + args + "\" is not a button id");
        return;
    }
    // Looked up before reachable is called, so that cancelling a dialog without a cancel button is
    // not reported as a missing control. When a control does have that id, it must be an enabled
    // push button like any other.
    int i = model.find(id);
    if (i < 0 && id == DIALOG_CANCEL) {
        model.cancel();
        return;
    }
    i = reachable(model, id, title);
    if (i < 0) return;
    ControlKind k = model.items()[i].kind;
    if (k != ControlKind::PushButton && k != ControlKind::DefaultPushButton) {
        complain(title, "control " + std::to_string(id) + " is not a push button");
        return;
    }
    model.activate(i);
}

}  // namespace

// Makes the next dialog take the first answer again even though the variable has not changed.
void restartDialogAnswers() {
    g_seenValue.clear();
    g_answered = 0;
}

bool nextDialogAnswer(std::string* answer) {
    const char* value = std::getenv("KPLAT_DIALOG_ANSWER");
    if (!value || !*value) return false;
    // A changed value starts a new sequence at its first answer; while the text stays the same,
    // the count goes on.
    if (g_seenValue != value) {
        g_seenValue = value;
        g_answered = 0;
    }
    std::vector<std::string> answers = split(g_seenValue, '|');
    // With "press:1|press:2" the third dialog gets false, and runDialog goes on to its headless
    // test and the window.
    if (g_answered >= answers.size()) return false;
    *answer = answers[g_answered++];
    return true;
}

void playDialogAnswer(DialogModel& model, const std::string& answer, const std::string& title) {
    for (const std::string& step : split(answer, ';')) {
        if (model.ended()) {
            complain(title, "the dialog had ended before \"" + step + "\"");
            return;
        }
        if (step.empty()) continue;
        size_t colon = step.find(':');
        // Without a colon, npos as the length makes substr take the whole step, and the verb runs
        // with empty arguments. Verbs must be in lower case.
        std::string verb = trim(step.substr(0, colon));
        std::string args = colon == std::string::npos ? "" : trim(step.substr(colon + 1));
        if (verb == "check")
            playCheck(model, args, title);
        else if (verb == "select")
            playSelect(model, args, title);
        else if (verb == "keys")
            playKeys(model, args, title);
        else if (verb == "click")
            playClick(model, args, title);
        else if (verb == "press")
            playPress(model, args, title);
        else
            complain(title, "unknown step \"" + step + "\"");
    }
}

}  // namespace kplat

// Message boxes: SDL's box, standard error without a display, and test hooks.
#include "kplat/message_box.h"

#include <SDL.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "kplat/paths.h"
#include "kplat/testing.h"

namespace kplat {

namespace {

// Answers a message box request from the first source available: an installed hook, SDL's box, or
// a default answer after printing to standard error. showMessageBox logs the call and copies the
// hook under g_hookLock, then lets that lock go before anything that may block. g_boxLock is taken
// only when no hook answers, and is held until the box is closed or the text is printed.
std::mutex g_hookLock;  // the hook and the log file
std::function<int(const MessageBoxCall&)> g_hook;
std::mutex g_boxLock;  // one box on the screen at a time

bool hasDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    // Tested before the display variables, because a headless SDL driver can be chosen on a
    // machine where DISPLAY is still set.
    if (driver && (strcasecmp(driver, "dummy") == 0 || strcasecmp(driver, "offscreen") == 0)) return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Writes one line per box, so line feeds in the text become a backslash and an n, and carriage
// returns are dropped. The caller holds g_hookLock, which keeps lines from different threads
// apart.
void appendToLog(const MessageBoxCall& call) {
    const char* log = std::getenv("KPLAT_MESSAGE_LOG");
    if (log == nullptr || *log == '\0') return;
    std::string line = call.caption + "|";
    for (char c : call.text) {
        if (c == '\n') {
            line += "\\n";
        } else if (c != '\r') {
            line += c;
        }
    }
    line += '\n';
    if (std::FILE* file = openFile(log, "a")) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fclose(file);
    }
}

// The answer given when no box can be shown: Yes for YesNo, OK for the other sets.
int firstButton(MessageBoxButtons buttons) {
    return buttons == MessageBoxButtons::YesNo ? MESSAGE_BOX_YES : MESSAGE_BOX_OK;
}

Uint32 sdlFlags(MessageBoxIcon icon) {
    switch (icon) {
        case MessageBoxIcon::Error: return SDL_MESSAGEBOX_ERROR;
        case MessageBoxIcon::Warning: return SDL_MESSAGEBOX_WARNING;
        case MessageBoxIcon::Information: break;
    }
    return SDL_MESSAGEBOX_INFORMATION;
}

// SDL's box; false when SDL cannot show one.
bool showWithSdl(const MessageBoxCall& call, int& result) {
    // Two is the most buttons a set adds below; a larger set needs a larger array.
    SDL_MessageBoxButtonData buttons[2];
    int count = 0;
    int closed = MESSAGE_BOX_OK;
    auto add = [&](int id, const char* label, Uint32 flags) { buttons[count++] = {flags, id, label}; };
    switch (call.buttons) {
        case MessageBoxButtons::Ok:
            add(MESSAGE_BOX_OK, "OK",
                SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
            break;
        case MessageBoxButtons::OkCancel:
            add(MESSAGE_BOX_OK, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
            add(MESSAGE_BOX_CANCEL, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
            closed = MESSAGE_BOX_CANCEL;
            break;
        case MessageBoxButtons::YesNo:
            add(MESSAGE_BOX_YES, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
            add(MESSAGE_BOX_NO, "No", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
            closed = MESSAGE_BOX_NO;
            break;
    }
    SDL_MessageBoxData data{};
    data.flags = sdlFlags(call.icon);
    data.title = call.caption.c_str();
    data.message = call.text.c_str();
    data.numbuttons = count;
    data.buttons = buttons;
    int pressed = -1;
    // On failure result stays untouched and the caller falls back to standard error.
    if (SDL_ShowMessageBox(&data, &pressed) != 0) return false;
    // SDL leaves a negative id when the box was closed without a button, which then counts as
    // Cancel, No or the lone OK.
    result = pressed < 0 ? closed : pressed;
    return true;
}

}  // namespace

int showMessageBox(const char* caption, const char* text, MessageBoxIcon icon, MessageBoxButtons buttons) {
    MessageBoxCall call{caption ? caption : "", text ? text : "", icon, buttons};
    std::function<int(const MessageBoxCall&)> hook;
    {
        std::lock_guard<std::mutex> guard(g_hookLock);
        appendToLog(call);
        // A copy, so setMessageBoxHook can replace the hook while this one is still running.
        hook = g_hook;
    }
    if (hook) return hook(call);  // outside the locks: a hook may show a box itself
    std::lock_guard<std::mutex> guard(g_boxLock);
    int result = 0;
    // hasDisplay comes first, so SDL is not asked for a box when there is nowhere to show it.
    if (hasDisplay() && showWithSdl(call, result)) return result;
    std::fprintf(stderr, "%s: %s\n", call.caption.c_str(), call.text.c_str());
    std::fflush(stderr);
    return firstButton(buttons);
}

// An empty function removes the hook, and boxes go to SDL or standard error again.
void setMessageBoxHook(std::function<int(const MessageBoxCall&)> hook) {
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_hook = std::move(hook);
}

}  // namespace kplat

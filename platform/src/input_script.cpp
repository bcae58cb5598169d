// The input script: timed key and mouse events read from a text file and
// played into the message queue and key state, for headless runs and tests.
#include "kplat/input_script.h"
#include "kplat/paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gamepad_internal.h"
#include "kplat/clock.h"
#include "kplat/keys.h"
#include "kplat/messages.h"
#include "window_internal.h"

namespace kplat {
namespace {

// Parses timed input lines into one global script and replays them into the window, pad and
// message-queue functions as they fall due. Loading builds a fresh Script on the side and then
// moves it over g_script, which restarts both of its time bases. playDueScriptEvents walks the
// events from the next index, asking due() about the front one and handing it to play().
// countScriptFrame drives the frame-based events, and nextScriptTimeDue tells a waiting caller how
// long the front event still needs. g_script has no lock, so these calls have to come from one
// thread.
enum class Action {
    KeyDown,
    KeyUp,
    Key,
    Move,
    Down,
    Up,
    Click,
    RDown,
    RUp,
    RClick,
    Activate,
    Close,
    Quit,
    PadDown,
    PadUp,
    Pad,
    PadAxis
};

struct Event {
    bool byTime;
    uint32_t at;  // frame number or milliseconds
    Action action;
    int a = 0, b = 0;          // key, or x and y, or the activation flag / exit code
    int32_t pad = SCRIPT_PAD;  // the pad of a pad action
};

// Events stay in file order and are not erased once played: next is the index of the first
// unplayed one and never passes events.size(). startTick and frames are the zero points for "time"
// and "frame" lines.
struct Script {
    std::vector<Event> events;
    size_t next = 0;
    uint32_t startTick = 0;
    uint32_t frames = 0;
};

Script g_script;
// Set by the first environment load and not reset by clearInputScript, so the variable is
// consulted once per process.
bool g_environmentTried = false;

struct ActionName {
    const char* name;
    Action action;
    int args;                  // 0: none, 1: key, 2: x y, 3: flag, 4: optional code, 5: pad input, 6: axis value
    int32_t pad = SCRIPT_PAD;  // pad actions: the script's first or second pad
};

// The args number picks the case in parseLine that checks the words after the action. Rows without
// a fourth value get SCRIPT_PAD, which is how "pad" and "pad2" share one Action and differ only in
// the pad they address.
constexpr ActionName ACTIONS[] = {
    {"keydown", Action::KeyDown, 1},
    {"keyup", Action::KeyUp, 1},
    {"key", Action::Key, 1},
    {"mousemove", Action::Move, 2},
    {"mousedown", Action::Down, 2},
    {"mouseup", Action::Up, 2},
    {"click", Action::Click, 2},
    {"rmousedown", Action::RDown, 2},
    {"rmouseup", Action::RUp, 2},
    {"rclick", Action::RClick, 2},
    {"activate", Action::Activate, 3},
    {"close", Action::Close, 0},
    {"quit", Action::Quit, 4},
    {"paddown", Action::PadDown, 5},
    {"padup", Action::PadUp, 5},
    {"pad", Action::Pad, 5},
    {"padaxis", Action::PadAxis, 6},
    {"pad2down", Action::PadDown, 5, SCRIPT_SECOND_PAD},
    {"pad2up", Action::PadUp, 5, SCRIPT_SECOND_PAD},
    {"pad2", Action::Pad, 5, SCRIPT_SECOND_PAD},
    {"pad2axis", Action::PadAxis, 6, SCRIPT_SECOND_PAD},
};

bool parseUnsigned(const std::string& token, uint32_t max, uint32_t* out) {
    // strtoul would skip leading blanks and accept a sign, turning "-1" into a huge value, so the
    // first character must be a digit.
    if (token.empty() || token[0] < '0' || token[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long v = std::strtoul(token.c_str(), &end, 10);
    // errno catches overflow of unsigned long, *end catches trailing text as in "12x", and max is
    // the caller's own limit. *out is written only on success.
    if (errno != 0 || *end != '\0' || v > max) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

bool parseInt(const std::string& token, int* out) {
    // Without this test an empty token would pass as 0, because strtol would leave end on the
    // terminator.
    if (token.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(token.c_str(), &end, 10);
    // long may be wider than 32 bits, so the range is checked before narrowing. Signs are accepted
    // here, unlike in parseUnsigned.
    if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    *out = static_cast<int>(v);
    return true;
}

// Parses one line into *event; returns "" or what is wrong with it.
std::string parseLine(const std::string& line, Event* event) {
    std::istringstream in(line);
    std::vector<std::string> t;
    for (std::string word; in >> word;) t.push_back(word);
    // Three words are the minimum, so t[0] to t[2] can be read below without further checks.
    if (t.size() < 3) return "expected \"frame N <action>\" or \"time MS <action>\"";
    if (t[0] == "frame")
        event->byTime = false;
    else if (t[0] == "time")
        event->byTime = true;
    else
        return "a line starts with \"frame\" or \"time\", not \"" + t[0] + "\"";
    if (!parseUnsigned(t[1], 0xFFFFFFFFu, &event->at)) return "\"" + t[1] + "\" is not a whole number";
    const ActionName* action = nullptr;
    for (const ActionName& a : ACTIONS)
        if (t[2] == a.name) action = &a;
    if (!action) return "unknown action \"" + t[2] + "\"";
    event->action = action->action;
    event->pad = action->pad;
    // Words after the action: "frame 10 click 5 6" has five words, which leaves 2.
    const size_t args = t.size() - 3;
    switch (action->args) {
        case 0:
            if (args != 0) return t[2] + " takes nothing after it";
            break;
        case 1:
            if (args != 1) return t[2] + " takes one key name";
            event->a = keyFromName(t[3].c_str());
            // 0 is keyFromName's answer for an unknown name, so it cannot stand for a key.
            if (!event->a) return "unknown key \"" + t[3] + "\"";
            break;
        case 2: {
            uint32_t x, y;
            // The || chain stops at the first failure: t[3] and t[4] are touched only when the
            // count is right, and x and y are read below only after both were set.
            if (args != 2 || !parseUnsigned(t[3], 0xFFFF, &x) || !parseUnsigned(t[4], 0xFFFF, &y))
                return t[2] + " takes a position X Y in pixels (0 to 65535)";
            event->a = static_cast<int>(x);
            event->b = static_cast<int>(y);
            break;
        }
        case 3:
            if (args != 1 || (t[3] != "0" && t[3] != "1")) return "activate takes 1 or 0";
            event->a = t[3] == "1";
            break;
        case 4:
            event->a = 0;
            if (args > 1 || (args == 1 && !parseInt(t[3], &event->a))) return "quit takes an optional exit code";
            break;
        case 5: {
            PadInput input;
            if (args != 1 || !padInputFromName(t[3].c_str(), &input))
                return t[2] +
                       " takes one pad input (a, b, x, y, back, start, leftshoulder, rightshoulder, dpup, "
                       "dpdown, dpleft, dpright, stickup, stickdown, stickleft, stickright)";
            event->a = static_cast<int>(input);
            break;
        }
        case 6: {
            kplat::PadAxis axis;
            int value = 0;
            if (args != 2 || !padAxisFromName(t[3].c_str(), &axis) || !parseInt(t[4], &value) || value < -32768 ||
                value > 32767)
                return "padaxis takes leftx or lefty and a value from -32768 to 32767";
            event->a = static_cast<int>(axis);
            event->b = value;
            break;
        }
    }
    return "";
}

bool due(const Event& e) {
    // The time base is the moment the script was loaded, not the start of the process.
    if (e.byTime) return tickCount() - g_script.startTick >= e.at;
    // frames starts at 0, so a "frame 0" event is due at the first playDueScriptEvents call, and
    // "frame 3" after three countScriptFrame calls.
    return g_script.frames >= e.at;
}

void play(const Event& e) {
    // Looked up for each event, so input goes to whichever window is primary at play time, not at
    // load time.
    Window* w = primaryWindow();
    switch (e.action) {
        case Action::KeyDown: deliverKey(w, e.a, true, false); break;
        case Action::KeyUp: deliverKey(w, e.a, false, false); break;
        // Press and release happen within one call. A script that needs the key held across frames
        // uses keydown and a later keyup; the same goes for click, rclick and pad.
        case Action::Key:
            deliverKey(w, e.a, true, false);
            deliverKey(w, e.a, false, false);
            break;
        case Action::Move: deliverMouseMove(w, e.a, e.b); break;
        case Action::Down: deliverMouseButton(w, VK_LBUTTON, true, e.a, e.b); break;
        case Action::Up: deliverMouseButton(w, VK_LBUTTON, false, e.a, e.b); break;
        case Action::Click:
            deliverMouseMove(w, e.a, e.b);
            deliverMouseButton(w, VK_LBUTTON, true, e.a, e.b);
            deliverMouseButton(w, VK_LBUTTON, false, e.a, e.b);
            break;
        case Action::RDown: deliverMouseButton(w, VK_RBUTTON, true, e.a, e.b); break;
        case Action::RUp: deliverMouseButton(w, VK_RBUTTON, false, e.a, e.b); break;
        case Action::RClick:
            deliverMouseMove(w, e.a, e.b);
            deliverMouseButton(w, VK_RBUTTON, true, e.a, e.b);
            deliverMouseButton(w, VK_RBUTTON, false, e.a, e.b);
            break;
        case Action::Activate: setApplicationActive(e.a != 0); break;
        case Action::Close: queueMessage(w, MSG_CLOSE, 0, 0); break;
        case Action::Quit: postQuitMessage(e.a); break;
        // parseLine stored the PadInput as an int in a, so this cast restores the value it came
        // from.
        case Action::PadDown: deliverPadInput(e.pad, static_cast<PadInput>(e.a), true); break;
        case Action::PadUp: deliverPadInput(e.pad, static_cast<PadInput>(e.a), false); break;
        case Action::Pad:
            deliverPadInput(e.pad, static_cast<PadInput>(e.a), true);
            deliverPadInput(e.pad, static_cast<PadInput>(e.a), false);
            break;
        case Action::PadAxis: deliverPadAxis(e.pad, static_cast<kplat::PadAxis>(e.a), e.b); break;
    }
}

}  // namespace

// Returns the number of bad lines. They are reported and skipped while the good ones still load,
// and the previous script is replaced in any case; null text loads an empty script.
int loadInputScriptText(const char* text, const char* name) {
    Script script;
    int bad = 0;
    std::istringstream in(text ? text : "");
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Counted before blank and comment lines are skipped, so the number in a report matches
        // the line in the text.
        ++number;
        // '\r' is in the set so that an empty line with a CRLF ending counts as blank. On other
        // lines the word splitting in parseLine drops it as whitespace.
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        Event e{};
        std::string problem = parseLine(line, &e);
        if (!problem.empty()) {
            std::fprintf(stderr, "kplat: input script %s:%d: %s; line skipped\n", name ? name : "script", number,
                         problem.c_str());
            ++bad;
            continue;
        }
        script.events.push_back(e);
    }
    // Taken after parsing, so the time spent reading the text does not count against "time"
    // events.
    script.startTick = tickCount();
    g_script = std::move(script);
    return bad;
}

bool loadInputScript(const char* path) {
    // A script is a few lines per event; anything larger, or no regular file,
    // is refused rather than read without end.
    constexpr std::size_t MAX_SCRIPT_BYTES = 16 * 1024 * 1024;
    std::string text;
    // A failed read also drops the script loaded before. True means only that the text was read:
    // lines may still have been skipped.
    if (path == nullptr || !readFile(path, text, MAX_SCRIPT_BYTES)) {
        std::fprintf(stderr, "kplat: cannot read the input script %s\n", path ? path : "(null)");
        clearInputScript();
        return false;
    }
    loadInputScriptText(text.c_str(), path);
    return true;
}

void clearInputScript() { g_script = Script{}; }

size_t inputScriptPending() { return g_script.events.size() - g_script.next; }

uint32_t inputScriptFrame() { return g_script.frames; }

void loadInputScriptFromEnvironment() {
    if (g_environmentTried) return;
    g_environmentTried = true;
    const char* path = std::getenv("KPLAT_INPUT_SCRIPT");
    // An unset or empty variable leaves the current script as it is.
    if (path && *path) loadInputScript(path);
}

void playDueScriptEvents() {
    // The loop stops at the first event that is not due, so file order wins over times: "frame 10"
    // followed by "frame 5" plays both at frame 10. The index moves on before play() runs, so the
    // event being played no longer counts as pending.
    while (g_script.next < g_script.events.size() && due(g_script.events[g_script.next]))
        play(g_script.events[g_script.next++]);
}

void countScriptFrame() { ++g_script.frames; }

// False when no event is left or the front one waits for a frame, since no length of sleep can be
// given for that; *msUntil is then untouched.
bool nextScriptTimeDue(uint32_t* msUntil) {
    if (g_script.next >= g_script.events.size()) return false;
    const Event& e = g_script.events[g_script.next];
    if (!e.byTime) return false;
    // Unsigned subtraction survives a wrap of the tick counter: from 0xFFFFFFF0 to 0x10 is 32 ms.
    // The next line clamps to 0, as e.at - elapsed would wrap for an overdue event.
    uint32_t elapsed = tickCount() - g_script.startTick;
    *msUntil = elapsed >= e.at ? 0 : e.at - elapsed;
    return true;
}

}  // namespace kplat

// Game controllers through SDL's game-controller API, pressed as the game's keys.
#include <SDL.h>
#include <strings.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

#include "gamepad_internal.h"
#include "kplat/keys.h"
#include "kplat/paths.h"
#include "kplat/testing.h"
#include "kplat/user_files.h"
#include "window_internal.h"

namespace kplat {
namespace {

struct PadKeys {
    int mission;
    int menu;
};

// Indexed by PadInput.
constexpr PadKeys DEFAULT_PAD_KEYS[PAD_INPUT_COUNT] = {
    {VK_SPACE, VK_RETURN},   // A
    {0, VK_ESCAPE},          // B
    {0, VK_SPACE},           // X
    {0, VK_TAB},             // Y
    {VK_F1, 0},              // Back
    {VK_ESCAPE, VK_ESCAPE},  // Start
    {VK_PRIOR, 0},           // LeftShoulder
    {VK_NEXT, 0},            // RightShoulder
    {VK_UP, VK_UP},          // DpadUp
    {VK_DOWN, VK_DOWN},      // DpadDown
    {VK_LEFT, VK_LEFT},      // DpadLeft
    {VK_RIGHT, VK_RIGHT},    // DpadRight
    {VK_UP, VK_UP},          // StickUp
    {VK_DOWN, VK_DOWN},      // StickDown
    {VK_LEFT, VK_LEFT},      // StickLeft
    {VK_RIGHT, VK_RIGHT},    // StickRight
};

// The second player's pad in the mission, indexed by PadInput.
constexpr int SECOND_PLAYER_KEYS[PAD_INPUT_COUNT] = {
    VK_LCONTROL,  // A
    0,            // B
    0,            // X
    0,            // Y
    VK_F1,        // Back
    VK_ESCAPE,    // Start
    'Q',          // LeftShoulder
    'E',          // RightShoulder
    'W',          // DpadUp
    'S',          // DpadDown
    'A',          // DpadLeft
    'D',          // DpadRight
    'W',          // StickUp
    'S',          // StickDown
    'A',          // StickLeft
    'D',          // StickRight
};

struct InputName {
    const char* name;
    PadInput input;
};

constexpr InputName INPUT_NAMES[] = {
    {"a", PadInput::A},
    {"b", PadInput::B},
    {"x", PadInput::X},
    {"y", PadInput::Y},
    {"back", PadInput::Back},
    {"start", PadInput::Start},
    {"leftshoulder", PadInput::LeftShoulder},
    {"rightshoulder", PadInput::RightShoulder},
    {"dpup", PadInput::DpadUp},
    {"dpdown", PadInput::DpadDown},
    {"dpleft", PadInput::DpadLeft},
    {"dpright", PadInput::DpadRight},
    {"stickup", PadInput::StickUp},
    {"stickdown", PadInput::StickDown},
    {"stickleft", PadInput::StickLeft},
    {"stickright", PadInput::StickRight},
};

struct Pad {
    int32_t id = 0;
    SDL_GameController* controller = nullptr;        // null for the script's pad
    std::array<uint8_t, PAD_INPUT_COUNT> heldKey{};  // the key each held input pressed, 0 when up
    int axis[2] = {};                                // the stick where it was last seen, by PadAxis
};

// The table the presses use: the defaults until the game sets its bindings.
std::array<PadKeys, PAD_INPUT_COUNT> makeDefaultTable() {
    std::array<PadKeys, PAD_INPUT_COUNT> table{};
    for (int i = 0; i < PAD_INPUT_COUNT; ++i) table[static_cast<std::size_t>(i)] = DEFAULT_PAD_KEYS[i];
    return table;
}

// Touched on the window thread only (events and the script play there).
std::vector<Pad> g_pads;
std::atomic<PadMode> g_mode{PadMode::Menu};
std::atomic<int> g_players{1};
std::array<std::atomic<uint8_t>, 256> g_padHolds{};  // pad inputs holding each key
bool g_started = false;
std::array<PadKeys, PAD_INPUT_COUNT> g_padKeys = makeDefaultTable();
std::atomic<int> g_lastPress{-1};  // the PadInput of the last press not yet taken, -1 for none
StickFeel g_stickFeel;

Pad& padFor(int32_t id) {
    for (Pad& p : g_pads)
        if (p.id == id) return p;
    g_pads.push_back(Pad{});
    g_pads.back().id = id;
    return g_pads.back();
}

// Whether the pad is the second player's: the script's second pad, or the
// second pad plugged in (in the order they came), while two players play.
bool servesSecondPlayer(const Pad& pad) {
    if (g_players.load() != 2) return false;
    if (pad.id == SCRIPT_SECOND_PAD) return true;
    if (pad.controller == nullptr) return false;
    int order = 0;
    for (const Pad& p : g_pads) {
        if (p.controller == nullptr) continue;
        if (&p == &pad) return order == 1;
        ++order;
    }
    return false;
}

void press(Pad& pad, PadInput input, bool down) {
    uint8_t& held = pad.heldKey[static_cast<std::size_t>(input)];
    if (down && held == 0) {
        g_lastPress.store(static_cast<int>(input));
        const PadMode mode = g_mode.load();
        const int key = mode == PadMode::Mission && servesSecondPlayer(pad) ? gamepadSecondPlayerKey(input)
                                                                            : gamepadKey(mode, input);
        if (key == 0) return;
        held = static_cast<uint8_t>(key);
        if (g_padHolds[held].fetch_add(1) == 0) deliverKey(primaryWindow(), key, true, false);
    } else if (!down && held != 0) {
        const int key = held;
        held = 0;
        if (g_padHolds[static_cast<std::size_t>(key)].fetch_sub(1) == 1) deliverKey(primaryWindow(), key, false, false);
    }
}

void loadUserMappings() {
    const std::string folder = userFolder(UserFiles::Settings);
    if (folder.empty()) return;
    const std::string file = folder + "/gamecontrollerdb.txt";
    std::string text;
    if (!fileExists(file) || !readFile(file, text, 4u << 20)) return;
    SDL_RWops* ops = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
    if (ops == nullptr) return;
    const int added = SDL_GameControllerAddMappingsFromRW(ops, 1);
    if (added < 0) std::fprintf(stderr, "kplat: %s: %s\n", file.c_str(), SDL_GetError());
}

bool sdlButton(Uint8 button, PadInput* input) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: *input = PadInput::A; return true;
        case SDL_CONTROLLER_BUTTON_B: *input = PadInput::B; return true;
        case SDL_CONTROLLER_BUTTON_X: *input = PadInput::X; return true;
        case SDL_CONTROLLER_BUTTON_Y: *input = PadInput::Y; return true;
        case SDL_CONTROLLER_BUTTON_BACK: *input = PadInput::Back; return true;
        case SDL_CONTROLLER_BUTTON_START: *input = PadInput::Start; return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: *input = PadInput::LeftShoulder; return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: *input = PadInput::RightShoulder; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: *input = PadInput::DpadUp; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: *input = PadInput::DpadDown; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: *input = PadInput::DpadLeft; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: *input = PadInput::DpadRight; return true;
        default: return false;
    }
}

}  // namespace

void setGamepadMode(PadMode mode) { g_mode.store(mode); }

PadMode gamepadMode() { return g_mode.load(); }

int gamepadKey(PadMode mode, PadInput input) {
    const auto i = static_cast<std::size_t>(input);
    if (i >= static_cast<std::size_t>(PAD_INPUT_COUNT)) return 0;
    return mode == PadMode::Mission ? g_padKeys[i].mission : g_padKeys[i].menu;
}

int defaultGamepadKey(PadMode mode, PadInput input) {
    const auto i = static_cast<std::size_t>(input);
    if (i >= static_cast<std::size_t>(PAD_INPUT_COUNT)) return 0;
    return mode == PadMode::Mission ? DEFAULT_PAD_KEYS[i].mission : DEFAULT_PAD_KEYS[i].menu;
}

void setGamepadKey(PadMode mode, PadInput input, int vk) {
    const auto i = static_cast<std::size_t>(input);
    if (i >= static_cast<std::size_t>(PAD_INPUT_COUNT) || vk < 0 || vk > 255) return;
    (mode == PadMode::Mission ? g_padKeys[i].mission : g_padKeys[i].menu) = vk;
}

bool takeGamepadPress(PadInput* input) {
    const int last = g_lastPress.exchange(-1);
    if (last < 0) return false;
    if (input != nullptr) *input = static_cast<PadInput>(last);
    return true;
}

void setStickFeel(StickFeel feel) {
    feel.deadZone = feel.deadZone < 0 ? 0 : (feel.deadZone > 32767 ? 32767 : feel.deadZone);
    g_stickFeel = feel;
}

StickFeel stickFeel() { return g_stickFeel; }

const char* padInputName(PadInput input) {
    for (const InputName& n : INPUT_NAMES)
        if (n.input == input) return n.name;
    return "";
}

void setGamepadPlayers(int players) { g_players.store(players == 2 ? 2 : 1); }

int gamepadSecondPlayerKey(PadInput input) {
    const auto i = static_cast<std::size_t>(input);
    return i < static_cast<std::size_t>(PAD_INPUT_COUNT) ? SECOND_PLAYER_KEYS[i] : 0;
}

bool gamepadHoldsKey(int vk) { return vk > 0 && vk < 256 && g_padHolds[static_cast<std::size_t>(vk)].load() != 0; }

int connectedGamepads() {
    int n = 0;
    for (const Pad& p : g_pads)
        if (p.controller != nullptr) ++n;
    return n;
}

bool padInputFromName(const char* name, PadInput* input) {
    if (name == nullptr) return false;
    for (const InputName& n : INPUT_NAMES) {
        if (strcasecmp(n.name, name) == 0) {
            *input = n.input;
            return true;
        }
    }
    return false;
}

bool padAxisFromName(const char* name, PadAxis* axis) {
    if (name == nullptr) return false;
    if (strcasecmp(name, "leftx") == 0) {
        *axis = PadAxis::LeftX;
        return true;
    }
    if (strcasecmp(name, "lefty") == 0) {
        *axis = PadAxis::LeftY;
        return true;
    }
    return false;
}

void startGamepads() {
    if (g_started) return;
    g_started = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "kplat: game controllers do not start: %s\n", SDL_GetError());
        return;
    }
    loadUserMappings();
    // Pads plugged in before this arrive as device-added events.
}

void deliverPadInput(int32_t pad, PadInput input, bool down) { press(padFor(pad), input, down); }

namespace {

// Of the stick's four inputs (left, right, up, down), the ones it holds with
// the axes at x and y and the inputs in `held` now, under the stick feel.
void stickTargets(int x, int y, const bool held[4], bool out[4]) {
    const int pushed[4] = {-x, x, -y, y};
    const StickFeel feel = g_stickFeel;
    if (feel.deadZone == 0) {
        // Each axis on its own, with the press and release thresholds.
        for (int i = 0; i < 4; ++i) out[i] = held[i] ? pushed[i] >= PAD_STICK_RELEASE : pushed[i] > PAD_STICK_PRESS;
    } else {
        // Radial: past the dead zone (let go below three quarters of it), the
        // directions within 67.5 degrees of the stick's, with a little
        // hysteresis at the edges of the sectors.
        const double distance = std::hypot(static_cast<double>(x), static_cast<double>(y));
        const bool anyHeld = held[0] || held[1] || held[2] || held[3];
        const double edge = anyHeld ? feel.deadZone * 0.75 : feel.deadZone;
        const bool active = distance > edge && distance > 0.0;
        for (int i = 0; i < 4; ++i) {
            const double share = active ? pushed[i] / distance : 0.0;
            out[i] = active && (held[i] ? share >= 0.34 : share > 0.42);
        }
    }
    if (feel.snap && (out[0] || out[1]) && (out[2] || out[3])) {
        // The larger axis wins; on a tie the axis already held keeps it.
        const int ax = x < 0 ? -x : x, ay = y < 0 ? -y : y;
        const bool horizontal = ax != ay ? ax > ay : !(held[2] || held[3]);
        if (horizontal) {
            out[2] = out[3] = false;
        } else {
            out[0] = out[1] = false;
        }
    }
}

}  // namespace

void deliverPadAxis(int32_t pad, PadAxis axis, int value) {
    Pad& p = padFor(pad);
    p.axis[axis == PadAxis::LeftX ? 0 : 1] = value;
    const PadInput inputs[4] = {PadInput::StickLeft, PadInput::StickRight, PadInput::StickUp, PadInput::StickDown};
    bool held[4], target[4];
    for (int i = 0; i < 4; ++i) held[i] = p.heldKey[static_cast<std::size_t>(inputs[i])] != 0;
    stickTargets(p.axis[0], p.axis[1], held, target);
    // Let go first, so that a stick swinging round never holds three ways.
    for (int i = 0; i < 4; ++i)
        if (held[i] && !target[i]) press(p, inputs[i], false);
    for (int i = 0; i < 4; ++i)
        if (!held[i] && target[i]) press(p, inputs[i], true);
}

void pressPadInput(PadInput input, bool down) { deliverPadInput(SCRIPT_PAD, input, down); }

void movePadAxis(PadAxis axis, int value) { deliverPadAxis(SCRIPT_PAD, axis, value); }

void pressSecondPadInput(PadInput input, bool down) { deliverPadInput(SCRIPT_SECOND_PAD, input, down); }

void releasePad(int32_t pad) {
    for (Pad& p : g_pads) {
        if (p.id != pad) continue;
        for (int i = 0; i < PAD_INPUT_COUNT; ++i) press(p, static_cast<PadInput>(i), false);
        p.axis[0] = p.axis[1] = 0;
    }
}

void releaseAllPads() {
    // The stick counts as centred until it moves again (as a pad event would
    // say where it is).
    for (Pad& p : g_pads) {
        for (int i = 0; i < PAD_INPUT_COUNT; ++i) press(p, static_cast<PadInput>(i), false);
        p.axis[0] = p.axis[1] = 0;
    }
}

bool handleGamepadEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* controller = SDL_GameControllerOpen(e.cdevice.which);
            if (controller == nullptr) return true;
            const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            Pad& p = padFor(id);
            if (p.controller != nullptr) {
                SDL_GameControllerClose(controller);  // already open
            } else {
                p.controller = controller;
            }
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            const int32_t id = e.cdevice.which;
            releasePad(id);
            for (auto it = g_pads.begin(); it != g_pads.end(); ++it) {
                if (it->id != id) continue;
                if (it->controller != nullptr) SDL_GameControllerClose(it->controller);
                g_pads.erase(it);
                break;
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            PadInput input;
            if (sdlButton(e.cbutton.button, &input))
                deliverPadInput(e.cbutton.which, input, e.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) deliverPadAxis(e.caxis.which, PadAxis::LeftX, e.caxis.value);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) deliverPadAxis(e.caxis.which, PadAxis::LeftY, e.caxis.value);
            return true;
        default: return false;
    }
}

}  // namespace kplat

/*
 * Keeps a table from the key codes the mission reads to the keys the player chose, and answers key
 * queries through it. The table starts as the identity, so a code without an entry of its own
 * means itself. read and bind change only the slots of KEY_ACTIONS.
 */
#include "key_bindings.h"

#include <cstdio>

#include "game_services.h"
#include "ini_file.h"
#include "kplat/gamepad.h"
#include "kplat/keys.h"

namespace bulwark {

KeyBindings gKeyBindings;

void KeyBindings::reset() {
    for (std::size_t i = 0; i < keys_.size(); ++i) keys_[i] = static_cast<uint8_t>(i);
}

void KeyBindings::read(IniFile& config, void (*log)(const char* line)) {
    reset();
    for (const KeyAction& action : KEY_ACTIONS) {
        char value[INI_VALUE_SIZE];
        if (!config.ReadString("Keys", action.name, value, sizeof value)) continue;
        const int key = kplat::keyFromName(value);
        // Checked before the cast, since a slot holds one byte and 0 is not a key.
        if (key > 0 && key < 256) {
            keys_[static_cast<std::size_t>(action.gameKey)] = static_cast<uint8_t>(key);
            continue;
        }
        if (log) {
            char line[INI_VALUE_SIZE + 96];
            std::snprintf(line, sizeof line, "Keys : %s = '%s' is no key name, %s stays on %s", action.name, value,
                          action.name, action.defaultKey);
            log(line);
        }
    }
}

int32_t KeyBindings::keyFor(int32_t gameKey) const {
    if (gameKey < 0 || gameKey >= static_cast<int32_t>(keys_.size())) return gameKey;
    return keys_[static_cast<std::size_t>(gameKey)];
}

const KeyAction* keyActionOf(int32_t gameKey) {
    for (const KeyAction& action : KEY_ACTIONS)
        if (action.gameKey == gameKey) return &action;
    return nullptr;
}

int32_t KeyBindings::bind(int32_t gameKey, int32_t key) {
    if (!keyActionOf(gameKey) || key < 1 || key > 255) return -1;
    // From the defaults, binding Up to W finds Player2Up on W: that action receives Up's old arrow
    // key, Up gets W, and Player2Up's game key is returned.
    const uint8_t old = keys_[static_cast<std::size_t>(gameKey)];
    int32_t other = 0;
    for (const KeyAction& action : KEY_ACTIONS) {
        if (action.gameKey == gameKey || keys_[static_cast<std::size_t>(action.gameKey)] != key) continue;
        keys_[static_cast<std::size_t>(action.gameKey)] = old;
        other = action.gameKey;
        break;
    }
    keys_[static_cast<std::size_t>(gameKey)] = static_cast<uint8_t>(key);
    return other;
}

// A pad presses the game's own keys, so it drives whatever the keyboard's keys
// are. The key state it sets is its own press, not the keyboard's: with Fire
// bound to Up's arrow, the pad's Up must not also fire.
bool boundKeyDown(int32_t gameKey) {
    const int32_t key = gKeyBindings.keyFor(gameKey);
    return (platformKeyDown(key) && !kplat::gamepadHoldsKey(key)) || kplat::gamepadHoldsKey(gameKey);
}

bool screenshotKey(uint32_t key) {
    // With Screenshot moved to F12, F9 on the keyboard no longer matches, but an F9 message from a
    // pad button still does, as the pad then holds F9.
    const auto bound = static_cast<uint32_t>(gKeyBindings.keyFor(kplat::VK_F9));
    return (key == bound && !kplat::gamepadHoldsKey(static_cast<int>(bound))) ||
           (key == kplat::VK_F9 && kplat::gamepadHoldsKey(kplat::VK_F9));
}

}  // namespace bulwark

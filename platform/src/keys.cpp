// The process-wide key state: one byte per virtual key, set by the window's
// events and the input script, read by the game at any time.
#include "kplat/keys.h"

#include <strings.h>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kplat {
namespace {

// Holds the held flag of each virtual key and converts key codes to and from names. setKeyHeld
// writes a flag and, for a left or right modifier, recomputes the generic one from both sides;
// asyncKeyState and keyboardState turn the flags into 0x8000 and 0x80 bits. The flags are separate
// atomics, so threads can read while another writes, but keyboardState copies them one by one and
// not as a single snapshot.
std::array<std::atomic<uint8_t>, 256> g_held{};

// The generic modifier is held while either side is.
void updateGeneric(int generic, int left, int right) {
    g_held[generic].store(g_held[left].load() || g_held[right].load() ? 1 : 0);
}

struct NamedKey {
    const char* name;
    uint8_t vk;
};

// Order matters for keyName, which returns the first row with a matching code: VK_BACK comes out
// as "BACKSPACE", while keyFromName accepts "BACK" too.
constexpr NamedKey NAMED_KEYS[] = {
    {"LBUTTON", VK_LBUTTON},   {"RBUTTON", VK_RBUTTON}, {"MBUTTON", VK_MBUTTON},
    {"BACKSPACE", VK_BACK},    {"BACK", VK_BACK},       {"TAB", VK_TAB},
    {"RETURN", VK_RETURN},     {"ENTER", VK_RETURN},    {"SHIFT", VK_SHIFT},
    {"CONTROL", VK_CONTROL},   {"CTRL", VK_CONTROL},    {"ALT", VK_MENU},
    {"MENU", VK_MENU},         {"PAUSE", VK_PAUSE},     {"CAPSLOCK", VK_CAPITAL},
    {"ESCAPE", VK_ESCAPE},     {"ESC", VK_ESCAPE},      {"SPACE", VK_SPACE},
    {"PAGEUP", VK_PRIOR},      {"PRIOR", VK_PRIOR},     {"PAGEDOWN", VK_NEXT},
    {"NEXT", VK_NEXT},         {"END", VK_END},         {"HOME", VK_HOME},
    {"LEFT", VK_LEFT},         {"UP", VK_UP},           {"RIGHT", VK_RIGHT},
    {"DOWN", VK_DOWN},         {"INSERT", VK_INSERT},   {"DELETE", VK_DELETE},
    {"LSHIFT", VK_LSHIFT},     {"RSHIFT", VK_RSHIFT},   {"LCONTROL", VK_LCONTROL},
    {"RCONTROL", VK_RCONTROL}, {"LALT", VK_LMENU},      {"RALT", VK_RMENU},
};

}  // namespace

uint16_t asyncKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    return g_held[vk].load(std::memory_order_relaxed) ? 0x8000 : 0;
}

void keyboardState(uint8_t keys[256]) {
    if (!keys) return;
    for (int i = 0; i < 256; ++i) keys[i] = g_held[i].load(std::memory_order_relaxed) ? 0x80 : 0;
}

void setKeyHeld(int vk, bool down) {
    // Code 0 is refused as well, since keyFromName uses it for "no key".
    if (vk < 1 || vk > 255) return;
    g_held[vk].store(down ? 1 : 0);
    // With both Shift keys held, releasing the left one leaves VK_SHIFT held because the right
    // flag is still 1. Setting a generic code directly changes that flag alone.
    switch (vk) {
        case VK_LSHIFT:
        case VK_RSHIFT: updateGeneric(VK_SHIFT, VK_LSHIFT, VK_RSHIFT); break;
        case VK_LCONTROL:
        case VK_RCONTROL: updateGeneric(VK_CONTROL, VK_LCONTROL, VK_RCONTROL); break;
        case VK_LMENU:
        case VK_RMENU: updateGeneric(VK_MENU, VK_LMENU, VK_RMENU); break;
        default: break;
    }
}

void releaseAllKeys() {
    for (auto& k : g_held) k.store(0);
}

int keyFromName(const char* name) {
    if (!name || !*name) return 0;
    if (name[1] == '\0') {
        char c = name[0];
        // Letter codes are the upper-case characters: 'a' gives 97 - 97 + 65 = 65.
        if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
        return 0;
    }
    if ((name[0] == 'F' || name[0] == 'f') && name[1] >= '1' && name[1] <= '9') {
        char* end = nullptr;
        long n = std::strtol(name + 1, &end, 10);
        // "F5" gives VK_F1 + 4. "F13" and "F1x" fail here and return 0 without reaching the table.
        if (*end == '\0' && n >= 1 && n <= 12) return VK_F1 + static_cast<int>(n) - 1;
        return 0;
    }
    if (name[0] == '0' && (name[1] == 'x' || name[1] == 'X')) {
        char* end = nullptr;
        long n = std::strtol(name + 2, &end, 16);
        // The end != name + 2 test rejects a bare "0x", where strtol finds no digits. "0x41" gives
        // 65, the same code as "A".
        if (end != name + 2 && *end == '\0' && n >= 1 && n <= 255) return static_cast<int>(n);
        return 0;
    }
    for (const NamedKey& k : NAMED_KEYS)
        if (strcasecmp(k.name, name) == 0) return k.vk;
    return 0;
}

std::string keyName(int vk) {
    if (vk < 1 || vk > 255) return {};
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return std::string(1, static_cast<char>(vk));
    char text[8];
    // Formatted into a buffer: GCC 12 at -O3 warns of a string concatenation here (-Wrestrict).
    if (vk >= VK_F1 && vk <= VK_F12) {
        std::snprintf(text, sizeof text, "F%d", vk - VK_F1 + 1);
        return text;
    }
    for (const NamedKey& k : NAMED_KEYS)
        if (k.vk == vk) return k.name;
    // The fallback is a form keyFromName reads back, so a code without a name survives the round
    // trip. "0xFF" needs 5 of the 8 bytes.
    std::snprintf(text, sizeof text, "0x%02X", vk);
    return text;
}

}  // namespace kplat

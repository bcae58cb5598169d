// difficulty.h - the difficulty setting and the rules it changes.
//
// Normal is the game as designed. Easy helps the player where the game is
// unforgiving: a shot fired a few pixels off a lane flies on the lane, so it hits
// a tank in that lane, and the player's tank takes half damage. Hard gives no
// help and doubles the damage the player takes. Nothing else differs: the enemies,
// the maps and every other rule are the same on all three.
#pragma once

#include <cstdint>

namespace bulwark {

enum class Difficulty : int32_t { Easy = 0, Normal = 1, Hard = 2 };

inline constexpr int32_t DIFFICULTY_COUNT = 3;
// The names shown in the menu and stored in config.ini, in Difficulty order.
inline constexpr const char* DIFFICULTY_NAMES[DIFFICULTY_COUNT] = {"Easy", "Normal", "Hard"};

// How far off a lane's centre line (in pixels) a player's shot is moved onto it.
inline constexpr int32_t EASY_LANE_SNAP_PIXELS = 6;

inline const char* difficultyName(Difficulty d) {
    const auto i = static_cast<int32_t>(d);
    return DIFFICULTY_NAMES[i >= 0 && i < DIFFICULTY_COUNT ? i : 1];
}

// A stored name (any case); Normal for anything else.
inline Difficulty difficultyFromName(const char* name) {
    for (int32_t i = 0; name && i < DIFFICULTY_COUNT; ++i) {
        const char* a = name;
        const char* b = DIFFICULTY_NAMES[i];
        while (*a && *b && (*a | 0x20) == (*b | 0x20)) ++a, ++b;
        if (!*a && !*b) return static_cast<Difficulty>(i);
    }
    return Difficulty::Normal;
}

inline Difficulty difficultyFromIndex(int32_t index) {
    return index >= 0 && index < DIFFICULTY_COUNT ? static_cast<Difficulty>(index) : Difficulty::Normal;
}

// The damage the player's tank takes from a hit of `damage` points.
inline int32_t playerDamage(Difficulty d, int32_t damage) {
    switch (d) {
        case Difficulty::Easy: return damage / 2 > 0 ? damage / 2 : (damage > 0 ? 1 : 0);
        case Difficulty::Hard: return damage * 2;
        default: return damage;
    }
}

// The distance within which a player's shot snaps onto its lane: 0 for none.
inline int32_t laneSnapPixels(Difficulty d) { return d == Difficulty::Easy ? EASY_LANE_SNAP_PIXELS : 0; }

// A coordinate across a shot's path moved onto the nearest lane's centre line when
// it lies within `snap` pixels of it. Lanes are rows or columns of `tile` pixels
// whose centre lines are at tile * n + tile / 2.
inline int32_t snapToLane(int32_t across, int32_t tile, int32_t snap) {
    if (snap <= 0 || tile <= 0 || across < 0) return across;
    // The nearest centre line is the one of the lane the coordinate lies in.
    const int32_t centre = (across / tile) * tile + tile / 2;
    const int32_t off = across > centre ? across - centre : centre - across;
    return off <= snap ? centre : across;
}

}  // namespace bulwark

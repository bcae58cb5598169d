// resource_catalogue.h - every picture and sound effect the game loads at start.
//
// Slots are named after their file stems. A slot whose load failed holds a null
// handle; the libraries accept null handles and do nothing with them. The runs that
// the game addresses by number are arrays: the seven pickups by item kind 5 to 11,
// the player tanks by model, the enemy tanks by enemy kind, the weapon sounds by
// weapon. Filling the catalogue is the shell's job (at start-up, once).
#pragma once

#include <cstdint>

#include "k2dlib.h"
#include "kaudio.h"

namespace bulwark {

// Indices into ResourceCatalogue::pickup (item kind - 5).
enum PickupSlot : int32_t {
    PICKUP_CANNON = 0,
    PICKUP_MISSILE = 1,
    PICKUP_BLASTER = 2,
    PICKUP_DISRUPTOR = 3,
    PICKUP_SHIELD = 4,
    PICKUP_INFOCUBE = 5,
    PICKUP_CRYSTAL = 6,
    PICKUP_COUNT = 7,
};

// Indices into ResourceCatalogue::weaponSound.
enum WeaponSoundSlot : int32_t {
    WEAPON_SOUND_CANNON = 0,
    WEAPON_SOUND_MISSILE = 1,
    WEAPON_SOUND_BLASTER = 2,
    WEAPON_SOUND_DISRUPTOR = 3,
    WEAPON_SOUND_COUNT = 4,
};

inline constexpr int32_t PLAYER_TANK_BITMAPS = 5;
inline constexpr int32_t ENEMY_TANK_BITMAPS = 19;

struct ResourceCatalogue {
    // ---- bitmaps, in load order ----
    KlBitmap* cursor = nullptr;
    KlBitmap* pickup[PICKUP_COUNT] = {};  // cannon, missile, blaster, disruptor, shield, infocube, crystal
    KlBitmap* portal = nullptr;
    KlBitmap* expl01 = nullptr;
    KlBitmap* expl02 = nullptr;
    KlBitmap* expl03 = nullptr;
    KlBitmap* expl05 = nullptr;
    KlBitmap* missileSmoke = nullptr;
    KlBitmap* missileFlame = nullptr;
    KlBitmap* shieldFx = nullptr;
    KlBitmap* weaponFx = nullptr;
    KlBitmap* weaponFxDisruptor = nullptr;
    KlBitmap* weaponFxRipper = nullptr;
    KlBitmap* explParticle01 = nullptr;
    KlBitmap* explParticle02 = nullptr;
    KlBitmap* greenMarker = nullptr;
    KlBitmap* background = nullptr;
    KlBitmap* campaignSel = nullptr;
    KlBitmap* helpBk = nullptr;
    KlBitmap* panel = nullptr;
    KlBitmap* icons = nullptr;
    KlBitmap* panelTank = nullptr;
    KlBitmap* digits = nullptr;
    KlBitmap* playerTank[PLAYER_TANK_BITMAPS] = {};  // player_tank01 .. player_tank05
    KlBitmap* enemyBuilding01 = nullptr;
    KlBitmap* enemyTank[ENEMY_TANK_BITMAPS] = {};  // enemy_tank01 .. enemy_tank19
    KlBitmap* teleportFx = nullptr;
    // The second player's tanks, tinted apart (player2_tank01 .. player2_tank05);
    // a missing one is drawn with the first player's picture.
    KlBitmap* secondPlayerTank[PLAYER_TANK_BITMAPS] = {};

    // ---- sound buffers, in load order ----
    KaBufferHandle button = 0;
    KaBufferHandle weaponSound[WEAPON_SOUND_COUNT] = {};  // cannon, missile, blaster, disruptor
    KaBufferHandle tankExplosion = 0;
    KaBufferHandle item = 0;
};

}  // namespace bulwark

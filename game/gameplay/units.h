// units.h - tanks: the moving actors of a mission.
//
// Unit holds what every tank has and the operations the world, the shots and the
// mission call through virtual dispatch (slots after destroy and Release: fire, draw,
// update, die, probe, tryMove, occupies). PlayerTank is steered from the keyboard,
// EnemyTank by its own behaviour (think).
#pragma once

#include <cstdint>

#include "world.h"

namespace bulwark {

enum UnitState : int32_t { Idle = 0, Arrived = 1, Moving = 2, Dying = 6 };

inline constexpr int32_t UNIT_SOUND_SLOTS = 10;

class Unit : public ListNode {
public:
    Unit() = default;
    ~Unit() override;

    // Releases the unit's sound instances and unlinks it from its list.
    void Release() override;
    virtual void fire() = 0;
    virtual void draw() const = 0;
    // One game step; 0 once the unit has finished dying.
    virtual int32_t update() = 0;
    virtual void die() = 0;
    // What occupies the cell of pixel (px, py); nonzero results are remembered.
    virtual int32_t probe(int32_t px, int32_t py);
    // 1 when the unit turned or started a step.
    virtual int32_t tryMove(int32_t direction) = 0;
    // 1 when the unit covers cell (cx, cy).
    virtual int32_t occupies(int32_t cx, int32_t cy) const;

    // Creates the four weapon sound instances (nothing without audio).
    void createWeaponSounds();
    void releaseSounds();
    // Plays the firing unit's own instance for a shot type.
    void playWeaponSound(int32_t type) const;

    int32_t x = 0;
    int32_t y = 0;
    int32_t cellX = 0;
    int32_t cellY = 0;
    int32_t direction = 0;
    int32_t nextDirection = 0;
    int32_t state = Idle;
    int32_t stepCounter = 0;
    int32_t trackFrame = 0;
    int32_t reloadTimer = 0;
    int32_t hitPoints = 200;
    int32_t alerted = 0;
    int32_t unitId = 0;
    int32_t active = 0;
    int32_t lastProbeResult = 0;
    KaSoundHandle sounds[UNIT_SOUND_SLOTS] = {};
    World* world = nullptr;
};

class PlayerTank : public Unit {
public:
    void fire() override;
    void draw() const override;
    int32_t update() override;
    void die() override;
    int32_t tryMove(int32_t direction) override;
    int32_t occupies(int32_t cx, int32_t cy) const override;

    // One held arrow key, with corner assistance.
    int32_t steer(int32_t direction);
    // Takes the first item on a cell.
    void pickUp(int32_t cx, int32_t cy);
    // Applies the damage of a shot type, to the shield first.
    void takeHit(int32_t type);
    // The item's effect on ammunition, selection or shield.
    void applyItem(int32_t kind);
    int32_t maxHitPoints() const;
    // The difficulty of the mission the tank drives in.
    Difficulty difficulty() const;
    // Places the tank whole and new on a cell, facing direction, invisible (alpha
    // 0); it keeps its player, model and world.
    void placeNew(int32_t cx, int32_t cy, int32_t facing);

    int32_t model = 0;
    int32_t ammunition[PLAYER_WEAPON_COUNT] = {-1, 0, 0, 0, 0};
    int32_t selectedWeapon = 0;
    int32_t keyboardControl = 1;
    int32_t alpha = 31;
    int32_t shieldFrame = 0;
    int32_t shield = 0;
    int32_t assistCooldown = 0;
    bool weaponStepHeld = false;  // Page Down or Page Up was held the step before
    // Which player steers the tank: 0 the first, 1 the second (its keys,
    // PLAYER_CONTROLS).
    int32_t player = 0;
    // Two players: the cell the tank comes back to, and the game steps left until
    // it does (0 while it is not waiting).
    int32_t startCellX = 0;
    int32_t startCellY = 0;
    int32_t respawnCountdown = 0;

private:
    bool clearForSteering(int32_t cx, int32_t cy) const;
    void readKeyboard();
    // Drawn in place of a tank picture that did not load.
    void drawPlaceholder() const;
};

class EnemyTank : public Unit {
public:
    void fire() override;
    void draw() const override;
    // The behaviour of one game step (think).
    int32_t update() override { return think(); }
    void die() override;
    int32_t tryMove(int32_t direction) override;

    int32_t think();
    // The direction in which a player is seen from the tank's cell, or -1.
    int32_t look() const;
    // 1 when a player stands in the facing line with nothing in between.
    int32_t lineOfFire() const;
    int32_t weaponType() const { return ENEMY_WEAPON[kind - ENEMY_KIND_FIRST]; }

    int32_t kind = ENEMY_KIND_FIRST;
    int32_t stationary = 0;
    int32_t dormant = 0;
    int32_t marked = 0;
    int32_t blocksObstruct = 0;
    int32_t translucent = 0;
    int32_t stealth = 0;
    int32_t markerFrame = 0;
    int32_t maxAlpha = 31;
    int32_t alpha = 31;

private:
    enum class Sight { Clear, Seen, Blocked };
    Sight sightAt(int32_t cx, int32_t cy) const;
    bool sightBlockerAt(int32_t cx, int32_t cy) const;
};

}  // namespace bulwark

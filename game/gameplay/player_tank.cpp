// player_tank.cpp - the player's tank: keyboard control, pixel movement with corner
// assistance, pick-ups, shots, shield and death.
#include "active_mission.h"
#include "kplat/keys.h"
#include "player_controls.h"
#include "step_input.h"
#include "units.h"

namespace bulwark {

int32_t PlayerTank::maxHitPoints() const {
    return PLAYER_HIT_POINTS[model >= 0 && model < PLAYER_MODEL_COUNT ? model : 0];
}

int32_t PlayerTank::occupies(int32_t cx, int32_t cy) const {
    const bool row = cy == y / TILE_SIZE || cy == (y + 41) / TILE_SIZE;
    const bool column = cx == x / TILE_SIZE || cx == (x + 41) / TILE_SIZE;
    return row && column ? 1 : 0;
}

int32_t PlayerTank::tryMove(int32_t d) {
    if (state == Idle) {
        if (d != direction) {
            direction = d;
            return 1;
        }
        state = Arrived;
    }
    if (state != Arrived) return 0;
    direction = d;
    const int32_t nx = x + DIR_DX[d] * 6;
    const int32_t ny = y + DIR_DY[d] * 6;
    // Items (ItemHere, -1) do not stop the player: it drives over them to pick them up.
    if (probe(nx, ny) > 0 || probe(nx + 41, ny) > 0 || probe(nx, ny + 41) > 0 || probe(nx + 41, ny + 41) > 0) {
        return 0;
    }
    state = Moving;
    stepCounter = 0;
    cellX = nx / TILE_SIZE;
    cellY = ny / TILE_SIZE;
    return 1;
}

bool PlayerTank::clearForSteering(int32_t cx, int32_t cy) const {
    return World::insideGrid(cx, cy) && !world->wallAt(cx, cy) && !world->structureAt(cx, cy);
}

int32_t PlayerTank::steer(int32_t d) {
    nextDirection = d;
    if (tryMove(d) == 1) {
        assistCooldown = 10;
        return 1;
    }
    if (assistCooldown > 0) {
        --assistCooldown;
        if (assistCooldown > 0) return 0;
    }
    if (lastProbeResult != Wall && lastProbeResult != StructureHere) return 0;

    // Slide towards a free cell beside the blocked one when the tank is nearly
    // aligned with it (less than 32 pixels off).
    const int32_t fx = x + DIR_DX[d] * TILE_SIZE + 21;
    const int32_t fy = y + DIR_DY[d] * TILE_SIZE + 21;
    const int32_t c = (d + 1) % 4;
    const int32_t a = (d + 3) % 4;

    const int32_t acx = (fx + DIR_DX[c] * 20) / TILE_SIZE;
    const int32_t acy = (fy + DIR_DY[c] * 20) / TILE_SIZE;
    if (clearForSteering(acx, acy)) {
        const int32_t offset = DIR_DX[c] != 0 ? acx * TILE_SIZE - fx + 21 : acy * TILE_SIZE - fy + 21;
        if (offset > -32 && offset < 32) return tryMove(c);
    }

    const int32_t bcx = (fx + DIR_DX[a] * 20) / TILE_SIZE;
    const int32_t bcy = (fy + DIR_DY[a] * 20) / TILE_SIZE;
    if (!clearForSteering(bcx, bcy)) return 0;
    const int32_t offset = DIR_DX[a] != 0 ? bcx * TILE_SIZE - fx + 21 : bcy * TILE_SIZE - fy + 21;
    return offset > -32 && offset < 32 ? tryMove(a) : 0;
}

void PlayerTank::readKeyboard() {
    const GameServices& s = *world->services;
    if (!s.keyDown && !s.stepInput) return;
    const auto keyDown = [&s](int32_t vk) { return vk != 0 && missionKeyDown(s, vk); };
    const PlayerControls& keys = PLAYER_CONTROLS[player == 1 ? 1 : 0];
    if (keyDown(keys.left)) steer(3);
    if (keyDown(keys.right)) steer(1);
    if (keyDown(keys.up)) steer(0);
    if (keyDown(keys.down)) steer(2);
    for (int32_t w = 0; w < PLAYER_WEAPON_COUNT; ++w) {
        if (keyDown(keys.weapons[w]) && ammunition[w] != 0) selectedWeapon = w;
    }
    // Page Down and Page Up (a pad's shoulder buttons) step to the next or the
    // previous weapon with ammunition, once per press.
    const int32_t step = keyDown(keys.nextWeapon) ? 1 : keyDown(keys.previousWeapon) ? -1 : 0;
    if (step != 0 && !weaponStepHeld) {
        for (int32_t n = 1; n < PLAYER_WEAPON_COUNT; ++n) {
            const int32_t w = (selectedWeapon + step * n + PLAYER_WEAPON_COUNT) % PLAYER_WEAPON_COUNT;
            if (ammunition[w] != 0) {
                selectedWeapon = w;
                break;
            }
        }
    }
    weaponStepHeld = step != 0;
    // Space still held from closing a screen does not fire.
    const bool fireHeld = (keyDown(keys.fire) && !(world->mission && world->mission->swallowed(keys.fire))) ||
                          keyDown(keys.fireAlternative);
    if (fireHeld) fire();
}

void PlayerTank::placeNew(int32_t cx, int32_t cy, int32_t facing) {
    cellX = cx;
    cellY = cy;
    x = cx * TILE_SIZE;
    y = cy * TILE_SIZE;
    direction = nextDirection = facing & 3;
    state = Idle;
    stepCounter = 0;
    trackFrame = 0;
    reloadTimer = 0;
    hitPoints = maxHitPoints();
    lastProbeResult = 0;
    for (int32_t w = 0; w < PLAYER_WEAPON_COUNT; ++w) ammunition[w] = w == 0 ? -1 : 0;
    selectedWeapon = 0;
    alpha = 0;
    shieldFrame = 0;
    shield = 0;
    assistCooldown = 0;
    weaponStepHeld = false;
    respawnCountdown = 0;
    active = 1;
}

int32_t PlayerTank::update() {
    shieldFrame = (shieldFrame + 1) % 20;
    if (state == Moving) {
        x += DIR_DX[direction] * 2;
        y += DIR_DY[direction] * 2;
        pickUp(x / TILE_SIZE, y / TILE_SIZE);
        pickUp((x + 41) / TILE_SIZE, y / TILE_SIZE);
        pickUp(x / TILE_SIZE, (y + 41) / TILE_SIZE);
        pickUp((x + 41) / TILE_SIZE, (y + 41) / TILE_SIZE);
        if (++stepCounter == 3) {
            state = Arrived;
            direction = nextDirection;
            stepCounter = 0;
        }
        trackFrame = (trackFrame + 1) % 10;
    } else if (state == Dying) {
        if (--stepCounter > 0) return 1;
        active = 0;
        return 0;
    }
    if (keyboardControl) readKeyboard();
    if (state == Arrived) state = Idle;
    if (--reloadTimer < 0) reloadTimer = 0;
    return 1;
}

void PlayerTank::fire() {
    if (reloadTimer != 0) return;
    const int32_t w = selectedWeapon;
    if (Projectile* shot = world->freeProjectile()) {
        *shot = Projectile{
            w, x + 21 + DIR_DX[direction] * 21, y + 21 + DIR_DY[direction] * 21, direction, 0, unitId, 1, world};
        // A shot fired a few pixels off a lane may fly on the lane instead.
        const int32_t snap = laneSnapPixels(difficulty());
        if (DIR_DX[direction] != 0) shot->y = snapToLane(shot->y, TILE_SIZE, snap);
        if (DIR_DY[direction] != 0) shot->x = snapToLane(shot->x, TILE_SIZE, snap);
    }
    playWeaponSound(w);
    ammunition[w] -= 1;
    if (w == 0 || ammunition[w] > 0) {
        reloadTimer = PROJECTILE_RELOAD[w];
        return;
    }
    // The weapon is empty: fall back to the blaster, or the best weapon below it with
    // ammunition (the gun always has some).
    ammunition[w] = 0;
    selectedWeapon = 3;
    while (ammunition[selectedWeapon] == 0) --selectedWeapon;
    reloadTimer = PROJECTILE_RELOAD[selectedWeapon];
}

void PlayerTank::applyItem(int32_t kind) {
    switch (kind) {
        case ITEM_CANNON:
            ammunition[1] = 15;
            selectedWeapon = 1;
            break;
        case ITEM_MISSILE:
            ammunition[2] = 5;
            selectedWeapon = 2;
            break;
        case ITEM_BLASTER:
            ammunition[3] = 50;
            selectedWeapon = 3;
            break;
        case ITEM_DISRUPTOR:
            ammunition[4] = 3;
            selectedWeapon = 4;
            break;
        case ITEM_SHIELD: shield = SHIELD_MAX; break;
        default: break;  // infocubes and crystals only count for the objective
    }
}

void PlayerTank::pickUp(int32_t cx, int32_t cy) {
    Item* item = world->itemAt(cx, cy);
    if (!item) return;
    applyItem(item->kind);
    world->items.remove(item);
    world->playOneShot(world->catalogue().item);
}

Difficulty PlayerTank::difficulty() const {
    return world && world->mission ? world->mission->difficulty : Difficulty::Normal;
}

void PlayerTank::takeHit(int32_t type) {
    const int32_t damage = playerDamage(difficulty(), PROJECTILE_DAMAGE[type]);
    if (shield < 1) {
        if (hitPoints < 1) return;
        hitPoints -= damage;
        if (hitPoints > 0) return;
        die();
        world->spawnTankExplosion(x, y);
        return;
    }
    // The shield takes the whole hit, however little energy it had left.
    shield -= damage;
    if (shield < 0) shield = 0;
}

void PlayerTank::die() {
    hitPoints = 0;
    if (state == Dying) return;
    state = Dying;
    stepCounter = 10;
    world->playOneShot(world->catalogue().tankExplosion);
}

void PlayerTank::drawPlaceholder() const {
    // Without its picture the tank is still seen: a framed square with its gun
    // pointing the way it faces, once it has materialised halfway.
    if (alpha < KL_ALPHA_OPAQUE / 2) return;
    const GraphicsBinding& g = world->gfx();
    constexpr int32_t inset = 5;
    constexpr uint32_t frame = 0xFFFF40;
    constexpr uint32_t fill = 0x606020;
    g.klDrawRect(x + inset, y + inset, x + TILE_SIZE - inset, y + TILE_SIZE - inset, frame, nullptr);
    g.klDrawRect(x + inset + 2, y + inset + 2, x + TILE_SIZE - inset - 2, y + TILE_SIZE - inset - 2, fill, nullptr);
    const int32_t cx = x + TILE_SIZE / 2;
    const int32_t cy = y + TILE_SIZE / 2;
    const int32_t d = direction & 3;
    g.klDrawLine(cx, cy, cx + DIR_DX[d] * (TILE_SIZE / 2), cy + DIR_DY[d] * (TILE_SIZE / 2), frame, nullptr);
}

void PlayerTank::draw() const {
    const GraphicsBinding& g = world->gfx();
    const ResourceCatalogue& res = world->catalogue();
    const int32_t picture = model >= 0 && model < PLAYER_TANK_BITMAPS ? model : 0;
    KlBitmap* bitmap = res.playerTank[picture];
    if (player == 1 && res.secondPlayerTank[picture]) bitmap = res.secondPlayerTank[picture];
    if (!bitmap) {
        drawPlaceholder();
        return;
    }
    g.klDrawBitmap(x + 2, y + 2, bitmap, 462, direction * TILE_SIZE, TILE_SIZE, TILE_SIZE, alpha, 1, nullptr);
    g.klDrawBitmap(x, y, bitmap, trackFrame * TILE_SIZE, direction * TILE_SIZE, TILE_SIZE, TILE_SIZE, alpha, 1,
                   nullptr);
    // The additive shield cannot fade with the tank: it goes with the tank's
    // second half of a teleport, so none is left where the tank has gone.
    if (shield >= 1 && alpha >= KL_ALPHA_OPAQUE / 2) {
        g.klDrawBitmap(x, y, res.shieldFx, shieldFrame * TILE_SIZE, 0, TILE_SIZE, TILE_SIZE, KL_BLEND_ADD, 1, nullptr);
    }
}

}  // namespace bulwark

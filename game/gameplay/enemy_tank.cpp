// enemy_tank.cpp - enemy tanks: cell steps, shots, dying and drawing.
#include "game_random.h"
#include "units.h"

namespace bulwark {

// Returns 1 when a step begins, and also for a stationary tank, which stays put. During a step it
// only queues d in nextDirection, which think takes up on arrival.
int32_t EnemyTank::tryMove(int32_t d) {
    if (stationary) return 1;
    if (state == Moving) {
        nextDirection = d;
        return 0;
    }
    if (state != Idle || d < 0 || d > 3) return 0;
    // The tank turns even if the cell ahead then proves to be taken.
    direction = nextDirection = d;
    const int32_t tx = cellX + DIR_DX[d];
    const int32_t ty = cellY + DIR_DY[d];
    if (probe(tx * TILE_SIZE, ty * TILE_SIZE) != Free) return 0;
    // The new cell is claimed at once, while x and y follow by two pixels a game step in think.
    cellX = tx;
    cellY = ty;
    state = Moving;
    stepCounter = 0;
    return 1;
}

void EnemyTank::fire() {
    const int32_t type = weaponType();
    // Facing right, the shot starts at (x + 42, y + 21).
    int32_t sx = x + 21 + DIR_DX[direction & 3] * 21;
    int32_t sy = y + 21 + DIR_DY[direction & 3] * 21;
    if (kind == 18) {
        // This kind's shots scatter by up to a pixel in each axis.
        const int32_t r1 = gameRandom();
        const int32_t r2 = gameRandom();
        sy += r1 % 3 - 1;
        sx += r2 % 3 - 1;
    }
    if (Projectile* shot = world->freeProjectile()) {
        *shot = Projectile{type, sx, sy, direction & 3, 0, unitId, 1, world};
    }
    playWeaponSound(type);
}

void EnemyTank::die() {
    hitPoints = 0;
    // A repeated call must not restart the countdown that think runs down.
    if (state == Dying) return;
    state = Dying;
    stepCounter = 10;
    stationary = 0;
    // While dormant, think returns before its Dying case unless a player is in sight, which would
    // hold up the countdown.
    dormant = 0;
    active = 0;
    world->playOneShot(world->catalogue().tankExplosion);
}

void EnemyTank::draw() const {
    const GraphicsBinding& g = world->gfx();
    KlBitmap* bitmap = world->catalogue().enemyTank[kind - ENEMY_KIND_FIRST];
    const int32_t row = (direction & 3) * TILE_SIZE;
    g.klDrawBitmap(x + 2, y + 2, bitmap, kind < ENEMY_KIND_HOVER_FIRST ? 462 : 42, row, TILE_SIZE, TILE_SIZE, alpha, 1,
                   nullptr);
    g.klDrawBitmap(x, y, bitmap, trackFrame * TILE_SIZE, row, TILE_SIZE, TILE_SIZE, alpha, 1, nullptr);
}

}  // namespace bulwark

// enemy_behaviour.cpp - what an enemy tank does each game step: watch its row and
// column, drive, turn towards a seen player and fire along a clear line.
#include "active_mission.h"
#include "game_random.h"
#include "units.h"

namespace bulwark {

bool EnemyTank::sightBlockerAt(int32_t cx, int32_t cy) const {
    for (ListNode* n = world->structures.head; n; n = n->next) {
        auto* s = static_cast<const Structure*>(n);
        if (s->cellX != cx || s->cellY != cy) continue;
        if (s->kind >= STRUCTURE_BUILDING || (s->kind == STRUCTURE_BLOCK && blocksObstruct)) return true;
    }
    return false;
}

EnemyTank::Sight EnemyTank::sightAt(int32_t cx, int32_t cy) const {
    for (int32_t i = 0; i < 2; ++i) {
        PlayerTank* player = world->playerTank(i);
        if (player && player->occupies(cx, cy)) return Sight::Seen;
    }
    return sightBlockerAt(cx, cy) ? Sight::Blocked : Sight::Clear;
}

int32_t EnemyTank::look() const {
    // Rays in the order right, left, up, down. One tank is seen along one ray at
    // most (or along all of them from the tank's own cell, where the first ray
    // wins), so the first ray that sees a player gives its direction. With two
    // tanks in play the ray to the nearer one wins, equal distances in ray order.
    static constexpr int32_t rays[4] = {1, 3, 0, 2};
    const bool nearestOfTwo = world->playerTank(0) && world->playerTank(1);
    int32_t best = -1;
    int32_t bestDistance = 0;
    for (int32_t d : rays) {
        int32_t distance = 0;
        for (int32_t cx = cellX, cy = cellY; !world->wallAt(cx, cy); cx += DIR_DX[d], cy += DIR_DY[d], ++distance) {
            const Sight sight = sightAt(cx, cy);
            if (sight == Sight::Seen) {
                if (!nearestOfTwo) return d;
                if (best == -1 || distance < bestDistance) {
                    best = d;
                    bestDistance = distance;
                }
                break;
            }
            if (sight == Sight::Blocked) break;
        }
    }
    return best;
}

int32_t EnemyTank::lineOfFire() const {
    const int32_t d = direction & 3;
    for (int32_t cx = cellX, cy = cellY; World::insideGrid(cx, cy); cx += DIR_DX[d], cy += DIR_DY[d]) {
        if (world->wallAt(cx, cy)) return 0;
        for (int32_t i = 0; i < 2; ++i) {
            PlayerTank* player = world->playerTank(i);
            if (player && player->occupies(cx, cy)) return 1;
        }
        for (ListNode* n = world->enemies.head; n; n = n->next) {
            auto* other = static_cast<const EnemyTank*>(n);
            if (other->unitId != unitId && other->occupies(cx, cy)) return 0;
        }
        if (sightBlockerAt(cx, cy)) return 0;
    }
    return 0;
}

int32_t EnemyTank::think() {
    markerFrame = (markerFrame + 1) % 15;

    if (stealth) {
        if (alerted) {
            if (++alpha >= maxAlpha) alpha = maxAlpha;
        } else if (--alpha <= 1) {
            alpha = 1;
        }
    }

    if (dormant) {
        if (look() == -1) return 1;
        dormant = 0;
    }

    if (stationary || kind >= ENEMY_KIND_HOVER_FIRST) {
        const int32_t r = look();
        if (r != -1) {
            // A tank in the middle of a step keeps driving straight and turns when it
            // arrives; turning mid-step would carry it off its cell.
            if (state != Moving) direction = r;
            nextDirection = r;
            alerted = 1;
        } else {
            reloadTimer = gameRandom() % 6 + 10;
        }
    }

    switch (state) {
        case Idle: {
            const int32_t d = direction;
            const int32_t r = look();
            if (r != -1) {
                if (tryMove(r) == 0) alerted = 1;
            } else if (tryMove(gameRandom() & 3) == 0) {
                tryMove(d);
            }
            break;
        }
        case Moving: {
            x += DIR_DX[direction & 3] * 2;
            y += DIR_DY[direction & 3] * 2;
            stepCounter += 2;
            if (stepCounter >= TILE_SIZE) {
                state = Idle;
                stepCounter = 0;
                const int32_t r = look();
                if (r == -1) {
                    alerted = 0;
                } else {
                    nextDirection = r;
                    alerted = 1;
                    reloadTimer += gameRandom() % 6 + 10;
                }
                if (nextDirection == direction) {
                    tryMove(direction);
                } else if (nextDirection != -1) {
                    tryMove(nextDirection);
                }
            }
            trackFrame = (trackFrame + 1) % 10;
            break;
        }
        case Dying:
            alerted = 0;
            if (--stepCounter <= 0) return 0;
            break;
        default: break;
    }

    if (alerted == 1 && lineOfFire() == 1) {
        if (--reloadTimer <= 0) {
            int32_t reload = PROJECTILE_RELOAD[weaponType()];
            if (kind == 18) reload /= 2;
            reloadTimer = reload + gameRandom() % 6;
            fire();
        }
    }
    return 1;
}

}  // namespace bulwark

// projectiles.cpp - shots in flight: their step, what they hit, how they look.
#include "active_mission.h"
#include "game_random.h"
#include "units.h"
#include "world.h"

namespace bulwark {

namespace {

// The right and lower edges are excluded, so a point on the border of two adjoining squares
// belongs to only one of them.
bool squareContains(const Unit& tank, int32_t px, int32_t py) {
    return tank.x <= px && px < tank.x + TILE_SIZE && tank.y <= py && py < tank.y + TILE_SIZE;
}

}  // namespace

// Finds a slot but does not reserve it: the caller has to set active before the next search. Null
// means all slots are in flight; PlayerTank::fire then launches nothing, yet still spends the
// ammunition and reloads.
Projectile* World::freeProjectile() {
    for (Projectile& shot : projectiles) {
        if (!shot.active) return &shot;
    }
    return nullptr;
}

// Tests the point 6 pixels ahead against walls, enemies, players and structures in that order, and
// the first match ends the search, so one shot harms one target at most. The shot moves only if
// nothing was hit.
void World::stepProjectile(Projectile& shot) {
    const ResourceCatalogue& res = catalogue();
    const int32_t dx = DIR_DX[shot.direction & 3];
    const int32_t dy = DIR_DY[shot.direction & 3];
    const int32_t damage = PROJECTILE_DAMAGE[shot.type];
    const int32_t nx = shot.x + dx * 6;
    const int32_t ny = shot.y + dy * 6;
    const int32_t cx = nx / TILE_SIZE;
    const int32_t cy = ny / TILE_SIZE;

    // A wall hit needs no damage step; it just keeps the tests below from running.
    bool impact = wallAt(cx, cy);

    if (!impact) {
        for (ListNode* n = enemies.head; n; n = n->next) {
            auto* tank = static_cast<EnemyTank*>(n);
            // Only the tank that fired is exempt, so an enemy's shot does damage other enemies in
            // its way.
            if (tank->unitId == shot.ownerId || !squareContains(*tank, nx, ny)) continue;
            // Any hit wakes a dormant tank, even one that does little damage.
            tank->dormant = 0;
            tank->hitPoints -= damage;
            if (tank->hitPoints <= 0) {
                // A tank already dying is hit like any other and explodes again.
                tank->die();
                spawnTankExplosion(tank->x, tank->y);
                spawnDebris(tank->x + 21, tank->y + 21, res.explParticle01);
            }
            impact = true;
            break;
        }
    }

    // A player's shot flies through the other player's tank without harm.
    if (!impact && shot.ownerId >= ENEMY_UNIT_ID_FIRST) {
        for (int32_t i = 0; i < 2 && !impact; ++i) {
            // A slot without a player tank gives null and is passed over.
            PlayerTank* player = playerTank(i);
            if (!player || player->unitId == shot.ownerId || !squareContains(*player, nx, ny)) continue;
            // Takes the type and not the damage worked out above, because takeHit looks the damage
            // up itself and adjusts it to the difficulty.
            player->takeHit(shot.type);
            impact = true;
        }
    }

    if (!impact) {
        for (ListNode* n = structures.head; n; n = n->next) {
            auto* s = static_cast<Structure*>(n);
            // Structures are matched by cell, unlike tanks, which are matched by pixel. A
            // destroyed one may still be in the list while it fades, and shots pass through it.
            if (!s->intact || s->cellX != cx || s->cellY != cy) continue;
            s->hitPoints -= damage;
            if (s->hitPoints > 0) {
                spawnSparks(cx * TILE_SIZE + 21, cy * TILE_SIZE + 21, res.explParticle02);
            } else {
                if (s->kind == STRUCTURE_BLOCK) {
                    spawnSmallBlast(cx * TILE_SIZE, cy * TILE_SIZE);
                } else {
                    spawnTankExplosion(cx * TILE_SIZE, cy * TILE_SIZE);
                }
                spawnDebris(cx * TILE_SIZE + 21, cy * TILE_SIZE + 21, res.explParticle01);
                // Cleared at once, so the next shot already flies through while fadeTimer is still
                // set for the fading picture.
                s->intact = 0;
                s->fadeTimer = s->kind == STRUCTURE_BLOCK ? 6 : 12;
                playOneShot(res.tankExplosion);
            }
            impact = true;
            break;
        }
    }

    // Runs before the move and also on the step of an impact, so the smoke starts from the shot's
    // old position. The numbers come from the effect seed and not from gameRandom, which leaves
    // the game's own sequence untouched.
    if (shot.type == Missile || shot.type == HeavyMissile) {
        int32_t state = static_cast<int32_t>(nextEffectSeed());
        // Drawn into locals one after the other, since the order in which call arguments are
        // evaluated is not fixed and replays need the same values each time.
        const int32_t r1 = nextRandom(state);
        const int32_t r2 = nextRandom(state);
        const int32_t r3 = nextRandom(state);
        // The puff lies 15 pixels behind the shot, and a further 12 are taken off to centre it: a
        // missile at x = 100 flying right gives 100 - 15 - 12 = 73.
        spawnExplosion(res.missileSmoke, KL_ALPHA_OPAQUE, 14 + (r3 & 1), 24, shot.x - dx * 15 - 12,
                       shot.y - dy * 15 - 12, r1 % 6, r2 % 7);
    } else {
        // Cycles through 0 to 5; of the shots drawn below, only Disruptor and Ripper use it.
        shot.frame = (shot.frame + 1) % 6;
    }

    if (!impact) {
        shot.x = nx;
        shot.y = ny;
        return;
    }
    // Frees the slot for freeProjectile. The position stays as it was, so the effects below appear
    // where the shot last stood, up to 6 pixels short of the point that hit.
    shot.active = 0;
    if (shot.type == Blaster || shot.type == HeavyBlaster) {
        spawnBlasterFlash(shot.x, shot.y);
    } else if (shot.type == Disruptor) {
        spawnDisruptorBlast(shot.x, shot.y);
    } else {
        spawnSparks(shot.x, shot.y, res.explParticle02);
        spawnSmallBlast(shot.x, shot.y);
    }
}

void World::drawProjectiles() const {
    const GraphicsBinding& g = gfx();
    const ResourceCatalogue& res = catalogue();
    for (const Projectile& shot : projectiles) {
        if (!shot.active) continue;
        const int32_t d = shot.direction & 3;
        const int32_t px = shot.x;
        const int32_t py = shot.y;
        switch (shot.type) {
            case Gun:
            case Cannon:
            case LightCannon:
            case Missile:
            case HeavyMissile: {
                // The top edge of the shot's strip in weaponFx: 1 for the gun, 21 for both
                // cannons, 41 for both missiles. The flame test below relies on 41 meaning a
                // missile.
                const int32_t row = shot.type == Gun                                      ? 1
                                    : (shot.type == Missile || shot.type == HeavyMissile) ? 41
                                                                                          : 21;
                // The lower layer is drawn first, 2 pixels right and down of the shot, from
                // columns 80 further on. Direction 2 reads x = 121 for it and x = 41 for the shot
                // itself.
                g.klDrawBitmap(px - 7, py - 7, res.weaponFx, d * 20 + 81, row, 18, 18, KL_ALPHA_OPAQUE, 1, nullptr);
                g.klDrawBitmap(px - 9, py - 9, res.weaponFx, d * 20 + 1, row, 18, 18, KL_ALPHA_OPAQUE, 1, nullptr);
                if (row == 41) {
                    // The flame sits 12 pixels behind the missile, less 8 to centre its 16 x 16
                    // picture: at px = 200 flying right it is drawn at 180.
                    g.klDrawBitmap(px - DIR_DX[d] * 12 - 8, py - DIR_DY[d] * 12 - 8, res.missileFlame, 0, 0, 16, 16,
                                   KL_BLEND_ADD, 1, nullptr);
                }
                break;
            }
            case Blaster:
            case HeavyBlaster:
                g.klDrawBitmap(px - 9, py - 9, res.weaponFx, d * 20 + 1, 61, 18, 18, KL_BLEND_ADD, 1, nullptr);
                break;
            case Disruptor:
                // Looks the same in every direction, so the column comes from the frame and not
                // from d; frame 5 reads x = 160.
                g.klDrawBitmap(px - 16, py - 16, res.weaponFxDisruptor, shot.frame * 32, 0, 32, 32, KL_BLEND_ADD, 1,
                               nullptr);
                break;
            case Ripper:
                // Both layers use the same frame: the lower one from the second row, 2 pixels
                // right and down, then the upper one from the first row over it.
                g.klDrawBitmap(px - 8, py - 8, res.weaponFxRipper, shot.frame * 20, 20, 20, 20, KL_ALPHA_OPAQUE, 1,
                               nullptr);
                g.klDrawBitmap(px - 10, py - 10, res.weaponFxRipper, shot.frame * 20, 0, 20, 20, KL_ALPHA_OPAQUE, 1,
                               nullptr);
                break;
            default: break;
        }
    }
}

}  // namespace bulwark

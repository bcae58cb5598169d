/*
 * Feeds the mission's state into a 64-bit FNV hash one value after another. FNV depends on order,
 * so the sequence of fields and of list nodes is part of the result: adding, dropping or moving a
 * value changes the hash, and replays already saved would then no longer match.
 */
#include "state_hash.h"

#include <initializer_list>

#include "active_mission.h"
#include "fnv_hash.h"
#include "game_random.h"

namespace bulwark {

uint64_t missionStateHash(const ActiveMission& m) {
    const World* world = m.world();
    if (!world) return 0;
    Fnv64 h;
    h.add(m.status);
    h.add(m.teleportIn);
    h.add(m.teleportOut);
    h.add(gGameRandom);
    h.add(gEffectSeed);
    // Every player tank is hashed, whatever playerCount says.
    for (const PlayerTank& t : m.playerTanks) {
        for (int32_t v : {t.x, t.y, t.direction, t.state, t.hitPoints, t.shield, t.selectedWeapon, t.reloadTimer,
                          t.active, t.alpha, t.trackFrame, t.assistCooldown}) {
            h.add(v);
        }
        for (int32_t a : t.ammunition) h.add(a);
    }
    // What only two players have; a one-player hash stays what it always was.
    if (m.playerCount == 2) {
        h.add(m.playerCount);
        for (const PlayerTank& t : m.playerTanks) h.add(t.respawnCountdown);
    }
    const World& w = *world;
    // The walk follows list order, so the same enemies linked in a different order give a
    // different hash.
    for (ListNode* n = w.enemies.head; n; n = n->next) {
        auto* e = static_cast<const EnemyTank*>(n);
        for (int32_t v : {e->unitId, e->x, e->y, e->cellX, e->cellY, e->direction, e->state, e->hitPoints, e->alerted,
                          e->reloadTimer, e->alpha, e->markerFrame, e->dormant}) {
            h.add(v);
        }
    }
    for (ListNode* n = w.items.head; n; n = n->next) {
        auto* i = static_cast<const Item*>(n);
        for (int32_t v : {i->kind, i->cellX, i->cellY, i->frame}) h.add(v);
    }
    for (ListNode* n = w.structures.head; n; n = n->next) {
        auto* s = static_cast<const Structure*>(n);
        for (int32_t v : {s->kind, s->cellX, s->cellY, s->hitPoints, s->frame, s->fadeTimer, s->intact}) h.add(v);
    }
    // Slots are hashed whether active or not, so values left in an inactive projectile count too.
    for (const Projectile& p : w.projectiles) {
        for (int32_t v : {p.type, p.x, p.y, p.direction, p.frame, p.ownerId, p.active}) h.add(v);
    }
    // Passed one at a time, so each field reaches add in its declared type instead of being listed
    // as int32_t.
    for (const Particle& p : w.particles) {
        h.add(p.x);
        h.add(p.y);
        h.add(p.speed);
        h.add(p.life);
        h.add(p.angle);
    }
    for (const Explosion& e : w.explosions) {
        for (int32_t v : {e.x, e.y, e.frame, e.delay, e.active, e.frameCount}) h.add(v);
    }
    return h.value();
}

}  // namespace bulwark

// world.cpp - the world's grid, lists, step and drawing.
#include "world.h"

#include "active_mission.h"
#include "units.h"

namespace bulwark {

int32_t gWorldAnimationCounter = 0;

// Each pooled shot gets its back pointer here once, because reset() clears only its active mark.
// The bitmap handles start as null, so this first reset() has no picture to release.
World::World(ActiveMission* owner, const GameServices* gameServices) : mission(owner), services(gameServices) {
    for (Projectile& shot : projectiles) shot.world = this;
    reset();
}

World::~World() {
    // The lists' elements release their sounds through this world's services, so
    // they go while the world is still whole.
    reset();
}

void World::reset() {
    for (int32_t cy = 0; cy < GRID_SIZE; ++cy) {
        for (int32_t cx = 0; cx < GRID_SIZE; ++cx) {
            const bool border = cx == 0 || cy == 0 || cx == GRID_SIZE - 1 || cy == GRID_SIZE - 1;
            tile(cx, cy) = Tile{border ? TILE_WALL : TILE_FLOOR, 0};
        }
    }
    while (enemies.head) enemies.remove(enemies.head);
    while (items.head) items.remove(items.head);
    while (structures.head) structures.remove(structures.head);
    while (portals.head) portals.remove(portals.head);
    // Clearing active is enough to end a shot: update() skips inactive entries, and the other
    // fields stay as they were.
    for (Projectile& shot : projectiles) shot.active = 0;
    releaseBitmaps();
}

// Without graphics services the handles are left alone, as there is nothing to release them
// through. Otherwise each one becomes null after its release, so a later call, as when the
// destructor follows a reset(), does not release a picture twice.
void World::releaseBitmaps() {
    if (!services || !services->graphics) return;
    KlBitmap** handles[] = {&floorImage, &wallImage, &objectImage, &background};
    for (KlBitmap** handle : handles) {
        if (*handle) gfx().klReleaseBitmap(*handle);
        *handle = nullptr;
    }
}

// Searches only the structures list, so a portal kept in the portals list is not found here.
Structure* World::structureAt(int32_t cx, int32_t cy) const {
    for (ListNode* n = structures.head; n; n = n->next) {
        auto* s = static_cast<Structure*>(n);
        if (s->cellX == cx && s->cellY == cy) return s;
    }
    return nullptr;
}

Item* World::itemAt(int32_t cx, int32_t cy) const {
    for (ListNode* n = items.head; n; n = n->next) {
        auto* item = static_cast<Item*>(n);
        if (item->cellX == cx && item->cellY == cy) return item;
    }
    return nullptr;
}

PlayerTank* World::playerTank(int32_t index) const {
    // Any index but 0 and 1 gives null, and so does a tank that is inactive or in another world,
    // so callers must test the result.
    if (!mission || index < 0 || index > 1) return nullptr;
    PlayerTank& tank = mission->playerTanks[index];
    return tank.active && tank.world == this ? &tank : nullptr;
}

void World::playOneShot(KaBufferHandle buffer) const {
    if (!services || !services->audio) return;
    const AudioBinding& audio = *services->audio;
    const KaSoundHandle sound = audio.call(&AudioBinding::kaCreateSound, buffer, KA_SOUND_MANAGED + KA_SOUND_VOLUME);
    audio.call(&AudioBinding::kaPlaySound, sound, 0u, 0);
}

void World::update() {
    stepParticles();
    stepExplosions();

    // The next node is read before think() because the tank may leave the list in this pass; a
    // result of 0 is what removes it.
    for (ListNode* n = enemies.head; n;) {
        ListNode* next = n->next;
        auto* tank = static_cast<EnemyTank*>(n);
        if (tank->think() == 0) enemies.remove(tank);
        n = next;
    }

    // The count runs 1, 2, 3 and falls back to 0, so with a single world updating, animate() runs
    // on every third step. Worlds that update in turn advance the same count.
    if (++gWorldAnimationCounter >= 3) {
        gWorldAnimationCounter = 0;
        animate();
    }

    // Shots move last, so one that think() has just activated in this pool takes its first step in
    // the same update.
    for (Projectile& shot : projectiles) {
        if (shot.active) stepProjectile(shot);
    }
}

void World::animate() {
    for (ListNode* n = structures.head; n;) {
        ListNode* next = n->next;
        auto* s = static_cast<Structure*>(n);
        if (s->kind == STRUCTURE_PORTAL || s->kind >= STRUCTURE_BUILDING)
            s->frame = (s->frame + 1) % SPRITE_FRAME_COUNT;
        if (!s->intact) {
            // From the default of 15 the timer is down to 1 after seven passes and reaches -1 on
            // the eighth, which removes the structure.
            s->fadeTimer -= 2;
            if (s->fadeTimer < 1) structures.remove(s);
        }
        n = next;
    }
    for (ListNode* n = portals.head; n; n = n->next) {
        auto* s = static_cast<Structure*>(n);
        s->frame = (s->frame + 1) % 15;
    }
    for (ListNode* n = items.head; n; n = n->next) {
        auto* item = static_cast<Item*>(n);
        item->frame = (item->frame + 1) % 15;
    }
}

void World::drawSpriteWithShadow(KlBitmap* bitmap, int32_t frame, int32_t cx, int32_t cy, int32_t shadowDy) const {
    const GraphicsBinding& g = gfx();
    // The picture holds two rows of frames, the shadows one TILE_SIZE below the sprites. The
    // shadow is drawn first so that the sprite covers it.
    g.klDrawBitmap(cx * TILE_SIZE + 2, cy * TILE_SIZE + shadowDy, bitmap, frame * TILE_SIZE, TILE_SIZE, TILE_SIZE,
                   TILE_SIZE, KL_ALPHA_OPAQUE, 1, nullptr);
    g.klDrawBitmap(cx * TILE_SIZE, cy * TILE_SIZE, bitmap, frame * TILE_SIZE, 0, TILE_SIZE, TILE_SIZE, KL_ALPHA_OPAQUE,
                   1, nullptr);
}

void World::draw() const {
    const GraphicsBinding& g = gfx();
    const ResourceCatalogue& res = catalogue();
    // Drawing runs from back to front, so structures cover enemies, which cover items and portals.
    // Shots and effects are not part of this pass.
    g.klDrawBitmap(0, 0, background, 0, 0, KL_SIZE_FULL, KL_SIZE_FULL, KL_ALPHA_OPAQUE, 0, nullptr);

    for (ListNode* n = portals.head; n; n = n->next) {
        auto* s = static_cast<const Structure*>(n);
        g.klDrawBitmap(s->cellX * TILE_SIZE, s->cellY * TILE_SIZE, res.portal, s->frame * TILE_SIZE, 0, TILE_SIZE,
                       TILE_SIZE, KL_ALPHA_OPAQUE, 1, nullptr);
    }
    for (ListNode* n = items.head; n; n = n->next) {
        auto* item = static_cast<const Item*>(n);
        // Item kinds are checked at load, so the index lies within the pickups.
        drawSpriteWithShadow(res.pickup[item->kind - ITEM_KIND_FIRST], item->frame, item->cellX, item->cellY, 4);
    }
    for (ListNode* n = enemies.head; n; n = n->next) static_cast<const EnemyTank*>(n)->draw();
    for (ListNode* n = structures.head; n; n = n->next) {
        auto* s = static_cast<const Structure*>(n);
        if (s->kind == STRUCTURE_BLOCK) {
            // The object picture has an intact row and, one TILE_SIZE lower, a damaged one. A
            // block at the default 120 hit points changes rows once it has lost more than 20.
            g.klDrawBitmap(s->cellX * TILE_SIZE, s->cellY * TILE_SIZE, objectImage, s->imageColumn * TILE_SIZE,
                           s->hitPoints >= 100 ? 0 : TILE_SIZE, TILE_SIZE, TILE_SIZE, KL_ALPHA_OPAQUE, 1, nullptr);
        } else if (s->kind == STRUCTURE_BUILDING) {
            drawSpriteWithShadow(res.enemyBuilding01, s->frame, s->cellX, s->cellY, 2);
        }
        // Buildings above kind 33 have no picture of their own; other kinds are never drawn.
    }
}

}  // namespace bulwark

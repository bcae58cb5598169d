// unit.cpp - what every tank shares: probing cells, occupying cells, sounds.
#include "active_mission.h"
#include "units.h"

namespace bulwark {

Unit::~Unit() { releaseSounds(); }

// The sounds go first, while the unit is still linked. The destructor may repeat releaseSounds()
// without effect, since the handles are zero by then.
void Unit::Release() {
    releaseSounds();
    ListNode::Release();
}

// Reaches audio through the world, so a world that is set must still exist here. Handles are
// zeroed even without audio.
void Unit::releaseSounds() {
    const AudioBinding* audio = world && world->services ? world->services->audio : nullptr;
    for (KaSoundHandle& sound : sounds) {
        if (sound && audio) audio->call(&AudioBinding::kaReleaseSound, sound);
        sound = 0;
    }
}

void Unit::createWeaponSounds() {
    if (!world || !world->services || !world->services->audio) return;
    const AudioBinding& audio = *world->services->audio;
    if (!audio.available()) return;
    for (int32_t i = 0; i < WEAPON_SOUND_COUNT; ++i) {
        sounds[i] = audio.call(&AudioBinding::kaCreateSound, world->catalogue().weaponSound[i], KA_SOUND_VOLUME);
    }
}

// The type indexes PROJECTILE_SOUND unchecked and must be a valid shot type; the table gives the
// slot in sounds.
void Unit::playWeaponSound(int32_t type) const {
    if (!world || !world->services || !world->services->audio) return;
    world->services->audio->call(&AudioBinding::kaPlaySound, sounds[PROJECTILE_SOUND[type]], 0u, 0);
}

int32_t Unit::occupies(int32_t cx, int32_t cy) const {
    // During a step cellX and cellY already name the destination: a tank moving by +1 in x into
    // cell 5 also holds cell 4.
    if (cx == cellX && cy == cellY) return 1;
    // While moving, a tank also holds the cell it is leaving.
    return state == Moving && cx == cellX - DIR_DX[direction & 3] && cy == cellY - DIR_DY[direction & 3] ? 1 : 0;
}

// The first match wins, in the order wall, enemy, player, item, structure, so an item hides a
// structure on the same cell.
int32_t Unit::probe(int32_t px, int32_t py) {
    const int32_t cx = px / TILE_SIZE;
    const int32_t cy = py / TILE_SIZE;
    int32_t result = Free;
    if (world->wallAt(cx, cy)) {
        result = Wall;
    } else {
        // Enemies are not compared with the caller, so an enemy probing a cell it holds itself
        // gets EnemyHere.
        for (ListNode* n = world->enemies.head; n && result == Free; n = n->next) {
            if (static_cast<EnemyTank*>(n)->occupies(cx, cy)) result = EnemyHere;
        }
        for (int32_t i = 0; i < 2 && result == Free; ++i) {
            PlayerTank* player = world->playerTank(i);
            // A player's tank skips itself by unitId, but still finds the other player's.
            if (player && player->unitId != unitId && player->occupies(cx, cy)) result = PlayerHere;
        }
        if (result == Free && world->itemAt(cx, cy)) result = ItemHere;
        if (result == Free && world->structureAt(cx, cy)) result = StructureHere;
    }
    // A free cell leaves the earlier value, so lastProbeResult keeps the last thing met.
    if (result != Free) lastProbeResult = result;
    return result;
}

}  // namespace bulwark

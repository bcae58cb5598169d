/*
 * Fills the resource catalogue with pictures and sounds and gathers the names of pictures that did
 * not load. LoadBitmaps sends each picture file through one local loader, which enforces the
 * shared memory budget and reports failures to MissingPictures; the slots are reached through
 * member pointers in a table or by loops over the array slots. A picture that fails does not stop
 * the loading: its slot gets null and the next one follows. Budget use is summed in load order, so
 * the pictures loaded first have the first claim on it.
 */
#include "catalogue_loading.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace bulwark {

namespace {

constexpr uint32_t MAGENTA = 0xFF00FF;

// Pairs a catalogue member with its file and load arguments, so one loop can fill differently
// named slots; a further single picture needs only a line in the table.
struct BitmapSlot {
    KlBitmap* ResourceCatalogue::*single;  // null for the array slots
    const char* path;
    uint32_t colorKey;
    uint32_t flags;
};

// In load order, up to the player tanks.
constexpr BitmapSlot FIRST_BITMAPS[] = {
    {&ResourceCatalogue::portal, "\\portal.bmp", MAGENTA, 0},
    {&ResourceCatalogue::expl01, "\\expl01.jpg", 0, 0},
    {&ResourceCatalogue::expl02, "\\expl02.jpg", 0, 0},
    {&ResourceCatalogue::expl03, "\\expl03.jpg", 0, 0},
    {&ResourceCatalogue::expl05, "\\expl05.jpg", 0, 0},
    {&ResourceCatalogue::missileSmoke, "\\missile_smoke.bmp", 0, 1},
    {&ResourceCatalogue::missileFlame, "\\missile_flame.bmp", 0, 0},
    {&ResourceCatalogue::shieldFx, "\\shield_fx.bmp", 0, 0},
    {&ResourceCatalogue::weaponFx, "\\weapon_fx.bmp", MAGENTA, 1},
    {&ResourceCatalogue::weaponFxDisruptor, "\\weapon_fx_disruptor.bmp", 0, 0},
    {&ResourceCatalogue::weaponFxRipper, "\\weapon_fx_ripper.bmp", MAGENTA, 1},
    {&ResourceCatalogue::explParticle01, "\\expl_particle01.bmp", 0, 1},
    {&ResourceCatalogue::explParticle02, "\\expl_particle02.bmp", 0, 1},
    {&ResourceCatalogue::greenMarker, "\\green_marker.bmp", 0, 0},
    {&ResourceCatalogue::background, "\\UI\\Main\\background.jpg", 0, 1},
    {&ResourceCatalogue::campaignSel, "\\UI\\Main\\campaign_sel.jpg", 0, 0},
    {&ResourceCatalogue::helpBk, "\\UI\\help_bk.jpg", 0, 0},
    {&ResourceCatalogue::panel, "\\UI\\Panel\\panel.jpg", 0, 0},
    {&ResourceCatalogue::icons, "\\UI\\Panel\\icons.jpg", 0, 1},
    {&ResourceCatalogue::panelTank, "\\UI\\Panel\\panel_tank.bmp", MAGENTA, 1},
    {&ResourceCatalogue::digits, "\\UI\\Panel\\digits.jpg", 0, 1},
};

constexpr const char* PICKUP_PATHS[PICKUP_COUNT] = {
    "\\cannon.bmp", "\\missile.bmp",  "\\blaster.bmp", "\\disruptor.bmp",
    "\\shield.bmp", "\\infocube.bmp", "\\crystal.bmp",
};

}  // namespace

void MissingPictures::add(const char* path) {
    if (!path) return;
    while (*path == '\\') ++path;
    const std::size_t used = std::strlen(names);
    // Two extra characters for ", " before each name but the first. The strict < below keeps a
    // byte for the terminator: with 190 used, a 7-character name needs 9 and fits at 199, while an
    // 8-character one reaches 200 and does not.
    const std::size_t need = std::strlen(path) + (used ? 2 : 0);
    // A name that does not fit whole is only counted.
    if (count == listed && used + need < sizeof names) {
        char* end = names + used;
        if (used) end = std::copy_n(", ", 2, end);
        std::memcpy(end, path, std::strlen(path) + 1);
        ++listed;
    }
    // count and listed part at the first name left out, and from then on no later, shorter name is
    // taken, so the list stays an unbroken start of the sequence.
    ++count;
}

void MissingPictures::describe(char* out, std::size_t size) const {
    if (!out || size == 0) return;
    if (count == 0) {
        out[0] = '\0';
    } else if (count == listed) {
        std::snprintf(out, size, "%s", names);
    } else {
        // With 8 pictures noted and 5 listed this ends in "and 3 more".
        std::snprintf(out, size, "%s and %d more", names, count - listed);
    }
}

int32_t LoadBitmaps(ResourceCatalogue& catalogue, const GraphicsBinding* graphics, MissingPictures* missing) {
    if (!graphics || !graphics->klLoadBitmapFile || !graphics->klLoadBitmapRes) return 0;
    // What the pictures loaded so far take, at 4 bytes a pixel; a picture that
    // would take the catalogue past its budget is released again and its slot
    // stays empty, as for a picture that does not load.
    uint64_t used = 0;
    const auto load = [graphics, &used, missing](const char* path, uint32_t colorKey, uint32_t flags) {
        KlBitmap* bitmap = graphics->klLoadBitmapFile(path, 0, 0, colorKey, flags);
        if (!bitmap) {
            if (missing) missing->add(path);
            return bitmap;
        }
        // Widening before the multiplication keeps a large picture from overflowing 32 bits. A
        // 1024 x 1024 picture counts 4194304 bytes, so 256 of them fill the budget exactly.
        const uint64_t bytes = uint64_t(bitmap->width) * bitmap->height * 4;
        // used never exceeds the budget, so this subtraction cannot wrap below zero.
        if (bytes <= CATALOGUE_PICTURE_BUDGET - used) {
            used += bytes;
            return bitmap;
        }
        if (graphics->klReleaseBitmap) graphics->klReleaseBitmap(bitmap);
        if (missing) missing->add(path);
        char line[160];
        std::snprintf(line, sizeof line, "ERROR : LoadBitmaps('%s') : 'Over the pictures' memory budget.'", path);
        if (graphics->klWriteLog) graphics->klWriteLog(line);
        // The cast gives this return the same type as the others, which the lambda's deduced
        // return type requires.
        return static_cast<KlBitmap*>(nullptr);
    };
    catalogue.cursor = graphics->klLoadBitmapRes("BMP_CURSOR", 0, "bmp", 0, 0, MAGENTA, 0);
    for (int32_t i = 0; i < PICKUP_COUNT; ++i) catalogue.pickup[i] = load(PICKUP_PATHS[i], MAGENTA, 1);
    for (const BitmapSlot& slot : FIRST_BITMAPS) catalogue.*slot.single = load(slot.path, slot.colorKey, slot.flags);
    char path[40];
    for (int32_t i = 0; i < PLAYER_TANK_BITMAPS; ++i) {
        // Slots count from 0 and file names from 01, so playerTank[0] is player_tank01.bmp.
        std::snprintf(path, sizeof path, "\\player_tank%02d.bmp", i + 1);
        catalogue.playerTank[i] = load(path, MAGENTA, 0);
    }
    catalogue.enemyBuilding01 = load("\\enemy_building01.bmp", MAGENTA, 0);
    for (int32_t i = 0; i < ENEMY_TANK_BITMAPS; ++i) {
        std::snprintf(path, sizeof path, "\\enemy_tank%02d.bmp", i + 1);
        catalogue.enemyTank[i] = load(path, MAGENTA, 0);
    }
    catalogue.teleportFx = load("\\teleport_fx.jpg", 0, 0);
    for (int32_t i = 0; i < PLAYER_TANK_BITMAPS; ++i) {
        std::snprintf(path, sizeof path, "\\player2_tank%02d.bmp", i + 1);
        catalogue.secondPlayerTank[i] = load(path, MAGENTA, 0);
    }
    return 1;
}

int32_t LoadSounds(ResourceCatalogue& catalogue, const AudioBinding& audio, const GraphicsBinding&) {
    // Each result is stored unchecked, and LoadSounds returns 1 whatever was created.
    const auto load = [&audio](const char* path) { return audio.call(&AudioBinding::kaCreateSoundBuffer, path, 0); };
    catalogue.button = load("\\Sound\\button.km");
    catalogue.weaponSound[WEAPON_SOUND_CANNON] = load("\\Sound\\cannon.km");
    catalogue.weaponSound[WEAPON_SOUND_MISSILE] = load("\\Sound\\missile.km");
    catalogue.weaponSound[WEAPON_SOUND_BLASTER] = load("\\Sound\\blaster.km");
    catalogue.weaponSound[WEAPON_SOUND_DISRUPTOR] = load("\\Sound\\disruptor.km");
    catalogue.tankExplosion = load("\\Sound\\tank_explosion.km");
    catalogue.item = load("\\Sound\\item.km");
    return 1;
}

}  // namespace bulwark

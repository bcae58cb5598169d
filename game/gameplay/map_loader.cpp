// map_loader.cpp - building a mission's world from its map file.
#include <cstdio>
#include <memory>

#include "active_mission.h"
#include "fnv_hash.h"
#include "game_random.h"
#include "map_file.h"
#include "units.h"

namespace bulwark {

namespace {

// refuseLoad stores the pointer it is given and not a copy, so these have to stay strings that
// live as long as the program.
const char* const MSG_CANT_OPEN = "ERROR: Can't open map file";
const char* const MSG_INVALID = "ERROR: Invalid map file or unsupported version";
const char* const MSG_TILESET = "ERROR: Invalid map tileset";

}  // namespace

// All three pictures are tried even when an earlier one fails, and whatever did load stays in the
// world's fields. The result is 1 only when none of the three is null, because the draw code
// relies on each of them.
int32_t World::loadTileset(const char* name) {
    const GraphicsBinding& g = gfx();
    char path[260];
    std::snprintf(path, sizeof path, "\\Tiles\\%s\\floor_800.bmp", name);
    floorImage = g.klLoadBitmapFile(path, 0, 0, 0, 0);
    std::snprintf(path, sizeof path, "\\Tiles\\%s\\wall_800.bmp", name);
    wallImage = g.klLoadBitmapFile(path, 0, 0, 0, 0);
    std::snprintf(path, sizeof path, "\\Tiles\\%s\\object_800.bmp", name);
    objectImage = g.klLoadBitmapFile(path, 0, 0, 0xFF00FF, 1);
    return floorImage && wallImage && objectImage ? 1 : 0;
}

// Paints the parts of the map that do not move into one picture, so the tile kinds, the variants
// and the three tileset images must be in place before the call.
int32_t World::buildBackground() {
    const GraphicsBinding& g = gfx();
    // The old picture is released before its pointer is overwritten, so building again does not
    // leak it. If the creation then fails, background is left null and the result is 0.
    g.klReleaseBitmap(background);
    background = g.klCreateBitmap(800, 600, 1);
    if (!background) return 0;
    g.klDrawRect(0, 0, 800, 600, 0, background);
    for (int32_t cy = 0; cy < GRID_SIZE; ++cy) {
        for (int32_t cx = 0; cx < GRID_SIZE; ++cx) {
            const Tile& t = tile(cx, cy);
            // A kind that is neither wall nor object falls back to the floor picture. The variant
            // picks a column of that picture: variant 2 reads from x = 2 * TILE_SIZE.
            KlBitmap* image = t.kind == TILE_WALL ? wallImage : t.kind == TILE_OBJECT ? objectImage : floorImage;
            g.klDrawBitmap(cx * TILE_SIZE, cy * TILE_SIZE, image, t.variant * TILE_SIZE, 0, TILE_SIZE, TILE_SIZE,
                           KL_ALPHA_OPAQUE, 0, background);
        }
    }
    // Drawn after the tiles, so the panel covers whatever reached into its strip from x = 590 to
    // 799.
    g.klDrawBitmap(590, 0, catalogue().panel, 0, 0, 210, 600, KL_ALPHA_OPAQUE, 0, background);
    g.klBackupBitmap(background);
    return 1;
}

// Returns 0 so that a loader can log, remember the reason and fail in a single return statement.
int32_t ActiveMission::refuseLoad(const char* line) {
    services_.graphics->klWriteLog(line);
    loadError_ = line;
    return 0;
}

int32_t ActiveMission::loadMap(const char* path) {
    // loadMapData does this again, but a file that cannot be opened never gets that far: without
    // these two lines the old worlds and the old error would outlast the failed load.
    releaseWorlds();
    loadError_ = nullptr;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[MAP_FILE_LIMIT]);
    // A null path, a missing reader and a failed read all end as -1. An empty file gives 0, which
    // is no open error: it goes on to the parser.
    const int64_t size = path && services_.readFile ? services_.readFile(path, buffer.get(), MAP_FILE_LIMIT) : -1;
    if (size < 0) return refuseLoad(MSG_CANT_OPEN);
    return loadMapData(buffer.get(), static_cast<std::size_t>(size));
}

// Builds the world in a fixed order: parse, tileset, tiles, items, structures, enemies, start
// points, background. The gameRandom draws follow the order of the records, so moving a loop or
// adding a draw changes every later random value and with it the course of a replayed mission.
int32_t ActiveMission::loadMapData(const uint8_t* data, std::size_t size) {
    releaseWorlds();
    loadError_ = nullptr;
    Fnv64 checksum;
    checksum.addBytes(data, size);
    // Taken over the raw bytes before parsing, so refused data leaves its checksum here too.
    mapChecksum = checksum.value();
    auto map = std::make_unique<MapFile>();
    const MapParseResult parsed = parseMapFile(data, size, *map);
    if (parsed != MapParseResult::Ok) return refuseLoad(MSG_INVALID);
    objective = map->objective;
    exitRequired = map->exitRequired;
    tankModel = map->tankModel;

    auto* w = new World(this, &services_);
    // Registered before the tileset is tried: when that is refused, the world still belongs to
    // worlds[0], and the next load starts with releaseWorlds.
    worlds[0] = w;

    // The name becomes part of a path: it must name a folder inside Tiles and
    // nothing else.
    if (!tilesetNameIsSafe(map->tileset) || !w->loadTileset(map->tileset)) return refuseLoad(MSG_TILESET);

    // A variant past the width of its picture is loaded as it is: the graphics
    // library clips the source, so such a cell draws nothing.
    for (int32_t i = 0; i < TILE_COUNT; ++i) {
        // Kind and variant are packed into the same map value, and each helper takes out its own
        // part.
        w->tiles[i].kind = tileKindOf(map->tiles[i]);
        w->tiles[i].variant = tileVariantOf(map->tiles[i]);
    }

    for (int32_t i = 0; i < map->itemCount; ++i) {
        const MapItemRecord& r = map->items[i];
        auto* item = new Item;
        item->kind = r.kind;
        item->cellX = r.x;
        item->cellY = r.y;
        item->frame = gameRandom() % 15;
        w->items.append(item);
    }
    // Portals go to a list of their own. World::stepProjectile walks only the structures list, so
    // shots do not damage portals.
    for (int32_t i = 0; i < map->structureCount; ++i) {
        const MapStructureRecord& r = map->structures[i];
        auto* s = new Structure;
        s->kind = r.kind;
        s->cellX = r.x;
        s->cellY = r.y;
        s->imageColumn = r.imageColumn;
        s->world = w;
        // The test relies on the order of the kind values. Kinds below STRUCTURE_BUILDING keep the
        // hit points and frame a new Structure starts with, and they use up no random draw.
        if (r.kind >= STRUCTURE_BUILDING) {
            s->hitPoints = 300;
            s->frame = gameRandom() % 10;
        }
        (r.kind == STRUCTURE_PORTAL ? w->portals : w->structures).append(s);
    }
    for (int32_t i = 0; i < map->enemyCount; ++i) {
        const MapEnemyRecord& r = map->enemies[i];
        auto* tank = new EnemyTank;
        tank->world = w;
        tank->kind = r.kind;
        tank->cellX = r.x;
        tank->cellY = r.y;
        tank->x = r.x * TILE_SIZE;
        tank->y = r.y * TILE_SIZE;
        tank->stationary = (r.flags & ENEMY_STATIONARY) != 0;
        tank->dormant = (r.flags & ENEMY_DORMANT) != 0;
        tank->marked = (r.flags & ENEMY_MARKED) != 0;
        tank->blocksObstruct = (r.flags & ENEMY_BLOCKS_OBSTRUCT) != 0;
        tank->translucent = (r.flags & ENEMY_TRANSLUCENT) != 0;
        tank->stealth = (r.flags & ENEMY_STEALTH) != 0;
        // Ids run on from ENEMY_UNIT_ID_FIRST in file order. World::stepProjectile takes any owner
        // id from that value up as an enemy's, so player ids must stay below it.
        tank->unitId = ENEMY_UNIT_ID_FIRST + i;
        tank->active = 1;
        // The table starts at ENEMY_KIND_FIRST, so a smaller kind would index before it. A marked
        // tank gets twice the hit points of its kind, whatever the objective is.
        tank->hitPoints = ENEMY_HIT_POINTS[r.kind - ENEMY_KIND_FIRST] * (tank->marked ? 2 : 1);
        tank->direction = gameRandom() & 3;
        tank->markerFrame = gameRandom() % 10;
        tank->alpha = tank->maxAlpha = tank->translucent ? 13 : 31;
        // Only the current alpha drops to 1; maxAlpha keeps its 13 or 31.
        if (tank->stealth) tank->alpha = 1;
        w->enemies.append(tank);
    }

    w->startPointCount = map->startCount;
    for (int32_t i = 0; i < map->startCount; ++i) w->startPoints[i] = StartPoint{map->starts[i].x, map->starts[i].y};

    // Comes last because it reads the tiles and the tileset pictures set above.
    w->buildBackground();
    return 1;
}

}  // namespace bulwark

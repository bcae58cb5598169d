/*
 * Stands in for the display so that real missions run unseen: drawing calls do nothing or report
 * success, and only picture loads do real work. A load reads the size from the BMP header and
 * keeps the answer by path. The constructor points the services at these stubs, and callers copy
 * the services to add their own step input. The folder and the pictures are file-wide, since the
 * stubs are passed no object, so the newest HeadlessGame sets the folder for all.
 */
#include "headless_game.h"

#include <cstdio>
#include <map>

#include "kplat/paths.h"

namespace bulwark {

namespace {

std::string gDataFolder;
// The pictures asked for, by path (null when missing), and one picture for every
// bitmap the mission creates: nothing is drawn into them.
std::map<std::string, KlBitmap> gPictures;
KlBitmap gCreated{};

// Width and height of a BMP file from its header; 0 x 0 when it is no BMP.
KlBitmap bitmapOfFile(const std::string& path) {
    KlBitmap bitmap{};
    std::FILE* file = kplat::openFile(path, "rb");
    if (!file) return bitmap;
    // 26 bytes reach just past the height, which fills bytes 22 to 25.
    unsigned char header[26] = {};
    const std::size_t got = std::fread(header, 1, sizeof header, file);
    std::fclose(file);
    if (got < sizeof header || header[0] != 'B' || header[1] != 'M') return bitmap;
    const auto i32 = [&header](int at) {
        // Little-endian: bytes 80 02 00 00 (hex) give 128 + 512 = 640.
        return static_cast<int32_t>(header[at] | header[at + 1] << 8 | header[at + 2] << 16 |
                                    static_cast<uint32_t>(header[at + 3]) << 24);
    };
    // A negative height marks rows stored top to bottom; -480 counts as 480.
    const int32_t width = i32(18), height = i32(22) < 0 ? -i32(22) : i32(22);
    // The bitmap's fields have 16 bits: 65536 would be cut to 0.
    if (width <= 0 || width > 65535 || height > 65535) return bitmap;
    bitmap.width = static_cast<uint16_t>(width);
    bitmap.height = static_cast<uint16_t>(height);
    return bitmap;
}

KlBitmap* loadBitmapFile(const char* path, uint16_t, uint16_t, uint32_t, uint32_t) {
    if (!path) return nullptr;
    // A missing file is remembered too, so each path is opened once. Map nodes do not move, so the
    // pointers handed out hold until the pictures are cleared.
    auto [at, added] = gPictures.try_emplace(path);
    if (added) at->second = bitmapOfFile(gDataFolder + "/" + path);
    return at->second.width > 0 ? &at->second : nullptr;
}

KlBitmap* createBitmap(uint16_t, uint16_t, int32_t) { return &gCreated; }

// Must free nothing: bitmaps come from gPictures or are the shared gCreated.
void releaseBitmap(KlBitmap*) {}
int32_t drawBitmap(int32_t, int32_t, KlBitmap*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, KlBitmap*) {
    return 1;
}
void drawRect(int32_t, int32_t, int32_t, int32_t, uint32_t, KlBitmap*) {}
void drawText(int32_t, int32_t, const char*, uint32_t, KlBitmap*) {}
void drawLine(int32_t, int32_t, int32_t, int32_t, uint32_t, KlBitmap*) {}
int32_t prepareBuffer(int32_t, uint32_t) { return 1; }
int32_t showBuffer() { return 1; }
int32_t backupBitmap(KlBitmap*) { return 1; }
void writeLog(const char*) {}
void noSleep(uint32_t) {}
uint32_t noTime() { return 0; }

GraphicsBinding silentBinding() {
    GraphicsBinding b;
    b.klDrawBitmap = drawBitmap;
    b.klDrawRect = drawRect;
    b.klDrawTextGDI = drawText;
    b.klDrawLine = drawLine;
    b.klPrepareBuffer = prepareBuffer;
    b.klShowBuffer = showBuffer;
    b.klLoadBitmapFile = loadBitmapFile;
    b.klCreateBitmap = createBitmap;
    b.klReleaseBitmap = releaseBitmap;
    b.klBackupBitmap = backupBitmap;
    b.klWriteLog = writeLog;
    return b;
}

const GraphicsBinding SILENT_BINDING = silentBinding();

}  // namespace

HeadlessGame::HeadlessGame(std::string dataFolder) {
    gDataFolder = std::move(dataFolder);
    // The keys lack the folder, so sizes from an earlier folder would answer for this one.
    gPictures.clear();
    services_.graphics = &SILENT_BINDING;
    services_.catalogue = &catalogue_;
    services_.keyDown = nullptr;
    services_.sleep = noSleep;
    services_.multimediaTime = noTime;
}

HeadlessGame::~HeadlessGame() { gPictures.clear(); }

std::string HeadlessGame::mapPath(const std::string& campaign, int32_t levelIndex) const {
    char file[32];
    // Level index 3 gives "/Level03.map".
    std::snprintf(file, sizeof file, "/Level%.2d.map", levelIndex);
    return gDataFolder + "/Maps/" + campaign + file;
}

bool HeadlessGame::readMap(const std::string& campaign, int32_t levelIndex, std::vector<uint8_t>& bytes) const {
    std::string text;
    // On failure bytes keeps what it held.
    if (!kplat::readFile(mapPath(campaign, levelIndex), text, 1 << 20)) return false;
    bytes.assign(text.begin(), text.end());
    return true;
}

}  // namespace bulwark

/*
 * Replaces the graphics library with functions that append a DrawCall for drawing, loading, backup
 * and buffer calls instead of showing anything. They are plain function pointers, so they reach
 * the recorder through the static `current`, which the constructor sets; it must be alive while
 * the binding is used. Bitmaps come from makeBitmap and stay owned by the recorder even after
 * their release, so the pointers in recorded calls can still be compared and named. Creating,
 * releasing and logging leave no DrawCall.
 */
#include "recording_graphics.h"

namespace bulwark::test {

RecordingGraphics* RecordingGraphics::current = nullptr;

namespace {

RecordingGraphics& rec() { return *RecordingGraphics::current; }

int32_t drawBitmap(int32_t x, int32_t y, KlBitmap* source, int32_t srcX, int32_t srcY, int32_t width, int32_t height,
                   int32_t alpha, int32_t useColorKey, KlBitmap* dest) {
    DrawCall c;
    c.fn = "klDrawBitmap";
    c.x = x, c.y = y, c.bitmap = source, c.srcX = srcX, c.srcY = srcY, c.width = width, c.height = height;
    c.alpha = alpha, c.colorKey = useColorKey, c.dest = dest;
    rec().calls.push_back(c);
    // A null source is recorded all the same and then answered with 0, so a test can see the
    // attempt.
    return source ? 1 : 0;
}

void drawRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t color, KlBitmap* dest) {
    DrawCall c;
    c.fn = "klDrawRect";
    // The right and bottom edges are stored as they are, not as sizes: a rectangle from x 10 to 30
    // has width 30 here.
    c.x = left, c.y = top, c.width = right, c.height = bottom, c.color = color, c.dest = dest;
    rec().calls.push_back(c);
}

// A line from (x, y) to (width, height).
void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, KlBitmap* dest) {
    DrawCall c;
    c.fn = "klDrawLine";
    c.x = x1, c.y = y1, c.width = x2, c.height = y2, c.color = color, c.dest = dest;
    rec().calls.push_back(c);
}

void drawText(int32_t x, int32_t y, const char* text, uint32_t color, KlBitmap* dest) {
    DrawCall c;
    c.fn = "klDrawTextGDI";
    c.x = x, c.y = y, c.text = text ? text : "", c.color = color, c.dest = dest;
    rec().calls.push_back(c);
}

int32_t prepareBuffer(int32_t clear, uint32_t color) {
    DrawCall c;
    c.fn = "klPrepareBuffer";
    c.x = clear, c.color = color;
    rec().calls.push_back(c);
    return 1;
}

int32_t showBuffer() {
    DrawCall c;
    c.fn = "klShowBuffer";
    rec().calls.push_back(c);
    return 1;
}

KlBitmap* loadBitmapFile(const char* path, uint16_t, uint16_t, uint32_t colorKey, uint32_t flags) {
    RecordingGraphics& r = rec();
    const std::string p = path ? path : "";
    r.loadedPaths.push_back(p);
    DrawCall c;
    c.fn = "klLoadBitmapFile";
    // DrawCall has no field for load flags, so they travel in alpha, and the path in text.
    c.text = p, c.color = colorKey, c.alpha = static_cast<int32_t>(flags);
    r.calls.push_back(c);
    // Failing comes after the recording, so a refused load still appears in loadedPaths and calls.
    if (r.failingPaths.count(p)) return nullptr;
    uint16_t w = 64, h = 64;
    // rfind limited to position 0 is a prefix test: the path must begin with the folder, not just
    // contain it.
    if (p.rfind("\\Tiles\\", 0) == 0) w = 2688, h = 84;
    // A size registered for the exact path overrides both defaults.
    if (auto it = r.sizes.find(p); it != r.sizes.end()) w = it->second.first, h = it->second.second;
    return r.makeBitmap(p, w, h);
}

KlBitmap* createBitmap(uint16_t width, uint16_t height, int32_t) {
    RecordingGraphics& r = rec();
    if (r.failCreateBitmap) return nullptr;
    return r.makeBitmap("created", width, height);
}

void releaseBitmap(KlBitmap* bitmap) {
    if (bitmap) rec().released.push_back(bitmap);
}

int32_t backupBitmap(KlBitmap* bitmap) {
    DrawCall c;
    c.fn = "klBackupBitmap";
    c.bitmap = bitmap;
    rec().calls.push_back(c);
    return 1;
}

void writeLog(const char* text) { rec().log.push_back(text ? text : ""); }

}  // namespace

RecordingGraphics::RecordingGraphics() {
    current = this;
    binding_.module = this;
    binding_.klDrawBitmap = drawBitmap;
    binding_.klDrawRect = drawRect;
    binding_.klDrawLine = drawLine;
    binding_.klDrawTextGDI = drawText;
    binding_.klPrepareBuffer = prepareBuffer;
    binding_.klShowBuffer = showBuffer;
    binding_.klLoadBitmapFile = loadBitmapFile;
    binding_.klCreateBitmap = createBitmap;
    binding_.klReleaseBitmap = releaseBitmap;
    binding_.klBackupBitmap = backupBitmap;
    binding_.klWriteLog = writeLog;
}

RecordingGraphics::~RecordingGraphics() {
    // Leaves `current` alone when a newer recorder has replaced this one.
    if (current == this) current = nullptr;
}

KlBitmap* RecordingGraphics::makeBitmap(const std::string& name, uint16_t width, uint16_t height) {
    // A deque keeps its elements in place when it grows at the end, so header pointers handed out
    // earlier stay valid; a vector would move them.
    FakeBitmap& b = bitmaps_.emplace_back();
    b.header.width = width;
    b.header.height = height;
    b.path = name;
    return &b.header;
}

const std::string& RecordingGraphics::nameOf(const KlBitmap* bitmap) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none = "(null)";
    for (const FakeBitmap& b : bitmaps_) {
        if (&b.header == bitmap) return b.path;
    }
    return none;
}

std::vector<DrawCall> RecordingGraphics::callsOf(const std::string& fn) const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : calls) {
        if (c.fn == fn) out.push_back(c);
    }
    return out;
}

std::vector<DrawCall> RecordingGraphics::drawsOf(const KlBitmap* bitmap) const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : calls) {
        if (c.fn == "klDrawBitmap" && c.bitmap == bitmap) out.push_back(c);
    }
    return out;
}

}  // namespace bulwark::test

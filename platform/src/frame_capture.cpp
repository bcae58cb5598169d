// Frame capture: presented frames as 24-bit BMP files.
#include "kplat/frame_capture.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "frame_capture_internal.h"
#include "kplat/paths.h"
#include "kplat/testing.h"

namespace kplat {

namespace {

// Bounds the sizes computed below: a row of 16384 pixels takes 49152 bytes, and 16384 such rows
// take 805306368, so the file size still fits the 32-bit fields of the BMP header.
constexpr int MAX_FRAME_SIDE = 16384;

struct Settings {
    std::string folder;       // empty: capture off
    std::uint32_t every = 1;  // 0: only the named frames
};

std::mutex g_lock;  // guards the settings, the named frame and the writing of files
Settings g_settings;
std::string g_nextName;  // the file name of the next frame, "" for none
bool g_loaded = false;
// Frames counted so far while capture is on. It is advanced outside g_lock, and the first frame
// counted gets number 1.
std::atomic<std::uint32_t> g_frames{0};

Settings readEnvironment() {
    Settings s;
    const char* folder = std::getenv("KPLAT_CAPTURE_FRAMES");
    if (folder && *folder) s.folder = resolvePath(folder);
    const char* every = std::getenv("KPLAT_CAPTURE_EVERY");
    if (every && std::strcmp(every, "none") == 0) {
        s.every = 0;
    } else if (every && *every) {
        char* end = nullptr;
        unsigned long n = std::strtoul(every, &end, 10);
        // strtoul takes a minus sign and wraps the value round, hence the check of the first
        // character. "12x" stops at the x and "0" is below the range, so both are reported and
        // every keeps its default of 1.
        if (*end == '\0' && n >= 1 && n <= 0xFFFFFFFFul && every[0] != '-') {
            s.every = static_cast<std::uint32_t>(n);
        } else {
            std::fprintf(stderr,
                         "kplat: KPLAT_CAPTURE_EVERY=\"%s\" is neither a number of 1 or more nor \"none\"; "
                         "capturing every frame\n",
                         every);
        }
    }
    return s;
}

// Reads the environment on the first call and hands out a copy, so callers can use it without the
// lock. It takes g_lock itself, and the mutex is not recursive: never call it with the lock held.
Settings settings() {
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_loaded) {
        g_settings = readEnvironment();
        g_loaded = true;
    }
    return g_settings;
}

std::string fileFor(const std::string& folder, std::uint32_t frame) {
    char name[32];
    // Frame 7 becomes frame_000007.bmp. Numbers above 999999 just grow longer; ten digits still
    // fit the buffer.
    std::snprintf(name, sizeof name, "frame_%06u.bmp", frame);
    return folder + "/" + name;
}

// Stores the low byte first, the order BMP uses, whatever the byte order of the machine.
void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

// The frame as a whole 24-bit BMP file (rows bottom-up, padded to 4 bytes).
std::vector<std::uint8_t> encodeBmp(const std::uint8_t* pixels, int width, int height, int pitch, FrameFormat format) {
    // Rounds up to a multiple of 4: a width of 5 gives 15 bytes of pixels, and (15 + 3) & ~3 makes
    // 16.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
    const std::size_t headers = 14 + 40;
    // The zero fill also supplies the row padding and the header fields not set below, among them
    // the compression field, where 0 means uncompressed.
    std::vector<std::uint8_t> file(headers + rowBytes * height, 0);
    std::uint8_t* h = file.data();
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, static_cast<std::uint32_t>(file.size()));
    put32(h + 10, headers);
    put32(h + 14, 40);
    put32(h + 18, static_cast<std::uint32_t>(width));
    // A positive height declares the rows bottom-up, which the row order in the loop below has to
    // match.
    put32(h + 22, static_cast<std::uint32_t>(height));
    put16(h + 26, 1);
    put16(h + 28, 24);
    put32(h + 34, static_cast<std::uint32_t>(rowBytes * height));
    put32(h + 38, 2835);  // 72 dots per inch
    put32(h + 42, 2835);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = pixels + static_cast<std::size_t>(y) * pitch;
        std::uint8_t* dst = file.data() + headers + rowBytes * (height - 1 - y);
        for (int x = 0; x < width; ++x, dst += 3) {
            if (format == FrameFormat::XRGB8888) {
                dst[0] = src[4 * x];      // blue
                dst[1] = src[4 * x + 1];  // green
                dst[2] = src[4 * x + 2];  // red
            } else {
                // 5-6-5 pixels, low byte first. Each channel is widened by repeating its top bits
                // in the low ones, so that full intensity stays full: 31 becomes 248 | 7 = 255,
                // and 0 stays 0.
                unsigned v = src[2 * x] | (src[2 * x + 1] << 8);
                unsigned r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
                dst[0] = static_cast<std::uint8_t>((b << 3) | (b >> 2));
                dst[1] = static_cast<std::uint8_t>((g << 2) | (g >> 4));
                dst[2] = static_cast<std::uint8_t>((r << 3) | (r >> 2));
            }
        }
    }
    return file;
}

// Writes the file whole; false (and one line on stderr for the whole run) when
// it cannot. The caller holds g_lock.
bool writeCapturedFile(const std::string& folder, const std::string& path, const std::vector<std::uint8_t>& file) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // A plain write: frames are many and a torn one after a crash does no harm.
    std::FILE* out = openFile(path, "wb");
    bool written = out != nullptr && std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // The close comes first in the condition so that it also runs after a failed write. Buffered
    // bytes may reach the disk only here, so its failure counts too.
    if (out != nullptr) written = (std::fclose(out) == 0) && written;
    if (!written) {
        static bool warned = false;
        if (!warned) std::fprintf(stderr, "kplat: cannot write captured frames into %s\n", folder.c_str());
        warned = true;
    }
    return written;
}

}  // namespace

bool isCaptureEnabled() { return !settings().folder.empty(); }

// Only looks ahead: neither the count nor the name is used up. With every = 3 and 5 frames
// counted, the next is number 6 and is wanted. The caller then passes the frame to captureFrame()
// or to skipCapturedFrame(), not both, or the numbers drift.
bool captureWantsNextFrame() {
    const Settings s = settings();
    if (s.folder.empty()) return false;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (!g_nextName.empty()) return true;
    }
    return s.every != 0 && (g_frames.load() + 1) % s.every == 0;
}

// Leaves a requested name in place, so the name waits for the next captureFrame().
void skipCapturedFrame() {
    if (isCaptureEnabled()) g_frames.fetch_add(1);
}

void captureNextFrameAs(const std::string& name) {
    if (!isCaptureEnabled()) return;
    std::lock_guard<std::mutex> guard(g_lock);
    // A second call before the next frame replaces the first name, and an empty one cancels it.
    g_nextName = name;
}

bool captureFrame(const void* pixels, int width, int height, int pitch, FrameFormat format) {
    Settings s = settings();
    if (s.folder.empty()) return false;
    // The number and the name are taken before the picture is checked, so a frame refused below
    // still uses up both.
    std::uint32_t frame = g_frames.fetch_add(1) + 1;
    std::string name;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        name.swap(g_nextName);
    }
    const bool numbered = s.every != 0 && frame % s.every == 0;
    if (!numbered && name.empty()) return false;
    int bytesPerPixel = format == FrameFormat::XRGB8888 ? 4 : 2;
    // The side limits are tested before the pitch, which keeps width * bytesPerPixel from
    // overflowing.
    if (pixels == nullptr || width <= 0 || height <= 0 || width > MAX_FRAME_SIDE || height > MAX_FRAME_SIDE ||
        pitch < width * bytesPerPixel) {
        return false;
    }
    // Encoded before the lock is taken, so other threads wait only for the writing.
    std::vector<std::uint8_t> file = encodeBmp(static_cast<const std::uint8_t*>(pixels), width, height, pitch, format);
    std::lock_guard<std::mutex> guard(g_lock);
    bool written = true;
    if (!name.empty()) written = writeCapturedFile(s.folder, s.folder + "/" + name + ".bmp", file);
    // A frame can be both named and numbered and is then written twice. The write stands before
    // the && so that it is tried even when the named file failed.
    if (numbered) written = writeCapturedFile(s.folder, fileFor(s.folder, frame), file) && written;
    return written;
}

bool captureShownFrame(const uint32_t* pixels, int width, int height, int pitch, int outerW, int outerH,
                       const Letterbox& box) {
    const char* window = std::getenv("KPLAT_CAPTURE_WINDOW");
    const bool asShown = window != nullptr && std::strcmp(window, "1") == 0;
    if (!asShown || pixels == nullptr || outerW <= 0 || outerH <= 0 || outerW > MAX_FRAME_SIDE ||
        outerH > MAX_FRAME_SIDE || box.w <= 0 || box.h <= 0 || width <= 0 || height <= 0) {
        return captureFrame(pixels, width, height, pitch, FrameFormat::XRGB8888);
    }
    // Spares composing a picture that captureFrame() would turn down anyway.
    if (!isCaptureEnabled()) return false;
    // Test runs only: the composed picture is made for each captured frame.
    std::vector<uint32_t> shown(static_cast<std::size_t>(outerW) * outerH, 0);
    // The box may reach past the window, so only the overlap is walked, while the source position
    // still counts from the box's own edge. With box.y = -10, box.h = 100 and height = 50, window
    // row 0 shows source row 10 * 50 / 100 = 5. The offset stays below box.h, so the result stays
    // below height; the 64-bit product cannot overflow.
    for (int y = std::max(0, box.y); y < std::min(outerH, box.y + box.h); ++y) {
        const int sy = static_cast<int>(int64_t{y - box.y} * height / box.h);
        const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                            static_cast<std::size_t>(sy) * pitch);
        uint32_t* out = shown.data() + static_cast<std::size_t>(y) * outerW;
        for (int x = std::max(0, box.x); x < std::min(outerW, box.x + box.w); ++x)
            out[x] = row[static_cast<int>(int64_t{x - box.x} * width / box.w)];
    }
    return captureFrame(shown.data(), outerW, outerH, outerW * 4, FrameFormat::XRGB8888);
}

// Sets the state directly, as settings() would lock g_lock a second time. Numbering starts again
// at 1 and a pending name is dropped.
void resetCaptureFromEnvironment() {
    std::lock_guard<std::mutex> guard(g_lock);
    g_settings = readEnvironment();
    g_loaded = true;
    g_frames.store(0);
    g_nextName.clear();
}

// Only builds the path: the frame may not have been written, or may not be one that every selects.
// Empty when capture is off.
std::string capturedFrameFile(std::uint32_t frameNumber) {
    Settings s = settings();
    return s.folder.empty() ? std::string() : fileFor(s.folder, frameNumber);
}

}  // namespace kplat

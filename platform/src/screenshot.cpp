// Screenshots: a pending request filled by the next present, written with libpng.
#include <png.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

#include "kplat/paths.h"
#include "kplat/screenshot.h"
#include "screenshot_internal.h"

namespace kplat {

namespace {

// Bounds the RGB buffer in writePng at 16384 * 16384 * 3 bytes (768 MiB) and keeps width * 4 well
// within an int.
constexpr int MAX_SIDE = 16384;

std::mutex g_mutex;
std::string g_path;
// Atomic so that screenshotPending can test it without the mutex; changes are still made under the
// mutex, together with the path.
std::atomic<ScreenshotState> g_state{ScreenshotState::None};

}  // namespace

void requestScreenshot(const std::string& path) {
    std::lock_guard<std::mutex> guard(g_mutex);
    // A second request before the next frame replaces the first, whose path is then not written.
    g_path = path;
    g_state.store(ScreenshotState::Pending);
}

ScreenshotState screenshotState(std::string* path) {
    std::lock_guard<std::mutex> guard(g_mutex);
    if (path != nullptr) *path = g_path;
    return g_state.load();
}

bool screenshotPending() { return g_state.load() == ScreenshotState::Pending; }

void offerScreenshotFrame(const uint32_t* pixels, int width, int height, int pitch) {
    if (!screenshotPending()) return;
    std::string path;
    {
        std::lock_guard<std::mutex> guard(g_mutex);
        // The path is copied so that encoding and writing run without the mutex, and other threads
        // can ask for the state meanwhile.
        path = g_path;
    }
    const bool saved = writePng(path, pixels, width, height, pitch);
    std::lock_guard<std::mutex> guard(g_mutex);
    // If another path was requested during the write, the state stays Pending and the next frame
    // serves that request.
    if (g_path == path && g_state.load() == ScreenshotState::Pending)
        g_state.store(saved ? ScreenshotState::Saved : ScreenshotState::Failed);
}

bool writePng(const std::string& path, const uint32_t* pixels, int width, int height, int pitch) {
    if (path.empty() || pixels == nullptr || width <= 0 || height <= 0 || width > MAX_SIDE || height > MAX_SIDE ||
        pitch < width * 4) {
        return false;
    }
    std::vector<png_byte> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        // The pitch counts bytes and may exceed width * 4, so rows are stepped in bytes.
        const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                            static_cast<std::size_t>(y) * pitch);
        png_byte* out = rgb.data() + static_cast<std::size_t>(y) * width * 3;
        for (int x = 0; x < width; ++x, out += 3) {
            // The top byte is dropped: 0x00112233 is stored as 11, 22, 33 in hex.
            out[0] = static_cast<png_byte>(row[x] >> 16);
            out[1] = static_cast<png_byte>(row[x] >> 8);
            out[2] = static_cast<png_byte>(row[x]);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With no buffer, libpng only reports the size needed; the second call writes the file and
    // sets size to the bytes used.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr) || size == 0) return false;
    std::vector<png_byte> file(size);
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, rgb.data(), 0, nullptr)) return false;
    return replaceFileAtomically(path, file.data(), size);
}

}  // namespace kplat

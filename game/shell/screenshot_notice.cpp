/*
 * Requests a screenshot and reports its outcome as a timed line of text. takeScreenshot picks an
 * unused name and hands the request to kplat; drawScreenshotNotice then polls for the answer and
 * starts the notice's clock once it is known. The flags below carry the request from one to the
 * other, so a new request replaces the notice of the one before.
 */
#include "screenshot_notice.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "game_paths.h"
#include "kplat/clock.h"
#include "kplat/paths.h"
#include "kplat/screenshot.h"
#include "shell_globals.h"

namespace bulwark {

namespace {

bool gAsked = false;        // a request of this run is out or was answered
bool gNoticeTimed = false;  // its notice has started
uint32_t gNoticeStart = 0;
char gNotice[GAME_PATH_SIZE + 40] = {};

// A name for now that no file has yet: "bulwark_<date>_<time>.png", with "_2",
// "_3", ... for more in one second.
bool freshPath(char (&path)[GAME_PATH_SIZE]) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return false;
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
    // The first try has no suffix, then come _2 to _99; when all 99 names of this second are
    // taken, the function gives up.
    for (int n = 1; n < 100; ++n) {
        char name[96];
        if (n == 1)
            std::snprintf(name, sizeof name, "Screenshots\\bulwark_%s.png", stamp);
        else
            std::snprintf(name, sizeof name, "Screenshots\\bulwark_%s_%d.png", stamp, n);
        if (!playerFilePath(path, kplat::UserFiles::Saves, name)) return false;
        if (!kplat::fileExists(path)) return true;
    }
    return false;
}

}  // namespace

void takeScreenshot() {
    char path[GAME_PATH_SIZE];
    gAsked = true;
    gNoticeTimed = false;
    if (!freshPath(path)) {
        std::snprintf(gNotice, sizeof gNotice, "The screenshot could not be saved");
        // No request goes out on this path, so the notice is timed here and drawScreenshotNotice
        // does not poll for an answer.
        gNoticeTimed = true;
        gNoticeStart = kplat::tickCount();
        return;
    }
    kplat::requestScreenshot(kplat::nativePath(path));
}

void drawScreenshotNotice() {
    if (!gAsked || !gGraphics.klDrawTextGDI) return;
    if (!gNoticeTimed) {
        std::string path;
        // On failure the same string is shown as the reason instead of a path.
        const kplat::ScreenshotState state = kplat::screenshotState(&path);
        if (state == kplat::ScreenshotState::Pending || state == kplat::ScreenshotState::None) return;
        if (state == kplat::ScreenshotState::Saved)
            std::snprintf(gNotice, sizeof gNotice, "Screenshot saved: Screenshots/%s", kplat::fileNameOf(path).c_str());
        else
            std::snprintf(gNotice, sizeof gNotice, "The screenshot could not be saved: %s", path.c_str());
        gNoticeTimed = true;
        gNoticeStart = kplat::tickCount();
    }
    // At exactly 2500 ms the line is still drawn; after that gAsked is cleared and later calls
    // return at once until the next request.
    if (kplat::tickCount() - gNoticeStart > SCREENSHOT_NOTICE_MS) {
        gAsked = false;
        return;
    }
    // A dark strip along the top keeps the line readable over any picture.
    if (gGraphics.klDrawRect) gGraphics.klDrawRect(0, 0, 800, 18, 0x101418, nullptr);
    gGraphics.klDrawTextGDI(6, 2, gNotice, 0xFFE6A0, nullptr);
}

}  // namespace bulwark

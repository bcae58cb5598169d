/*
 * Replaces the graphics and audio libraries inside the test process with functions that log their
 * calls in one shared Recorder and answer from values the test sets there. The bind functions put
 * these doubles into the game's binding structs, and the game's calls then land here. Opening the
 * display stores the game's callbacks, and the main loop later feeds them messages and frames.
 * ShellFixture puts the shell's globals back to a known state around a test and gives it a project
 * folder of its own, so anything a test wants in the Recorder has to be set after SetUp.
 */
#include "recording_doubles.h"

#include <unistd.h>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>

#include "campaign.h"
#include "ini_file.h"
#include "kplat/clock.h"
#include "kplat/keys.h"
#include "kplat/messages.h"
#include "kplat/modules.h"
#include "kplat/testing.h"
#include "kplat/window.h"
#include "main_menu.h"
#include "shell_globals.h"
#include "unsaved_files.h"

namespace bulwark::test {

namespace {

Recorder gRecorder;
// A deque keeps references to its elements valid when more are appended, so a handle given out
// earlier survives later loads. Nothing here removes elements, not even SetUp.
std::deque<KlBitmap> gBitmaps;
// Keyed by the path given to picture(), so resources appear with their "res:" prefix. Loading a
// path again overwrites its entry with the newer bitmap.
std::map<std::string, const KlBitmap*> gHandles;
// Copied from the latest display opening that passed callbacks; windowProc and beginMainLoop call
// through it, testing each pointer for null first.
KlCallbacks gCallbacks{};

// A function of the binding's type that does nothing and answers 0 (or null):
// what the graphics double does for the calls it neither records nor answers.
template <typename Fn>
struct Quiet;
// Matching a function pointer type splits it into result and arguments, so call gets exactly the
// signature the binding field expects. Result() is zero for numbers and null for pointers, and is
// also legal for void.
template <typename Result, typename... Args>
struct Quiet<Result (*)(Args...)> {
    static Result call(Args...) { return Result(); }
};

// A gain of -1 marks a call without a volume. Null text is stored as an empty string, so the log
// does not tell the two apart.
void record(const char* name, std::vector<int64_t> args = {}, const char* text = nullptr, const void* handle = nullptr,
            float gain = -1.0f) {
    gRecorder.calls.push_back({name, std::move(args), text ? text : "", handle, gain});
}

// ---- graphics ----
int32_t getVersion(KlVersionInfo*) { return 512; }
// The callbacks are stored even when displayOpens makes the call answer failure. A null pointer
// keeps the earlier ones.
int32_t initFullscreen(uint16_t w, uint16_t h, int32_t use32, const KlCallbacks* c) {
    if (c) gCallbacks = *c;
    record("klInitFullscreenMode", {w, h, use32});
    return gRecorder.displayOpens;
}
int32_t initWindow(int32_t x, int32_t y, int32_t w, int32_t h, int32_t resizable, const KlCallbacks* c) {
    if (c) gCallbacks = *c;
    record("klInitWindowMode", {x, y, w, h, resizable});
    return gRecorder.displayOpens;
}
int32_t release() {
    record("klRelease");
    return 1;
}

// Reached through dispatchMessage in beginMainLoop. Key messages pass on the key code from wParam;
// mouse messages also get x and y unpacked from lParam.
intptr_t windowProc(kplat::Window*, uint32_t message, uintptr_t wParam, intptr_t lParam, void*) {
    switch (message) {
        case kplat::MSG_KEYDOWN:
        case kplat::MSG_KEYUP:
            if (gCallbacks.onKey) gCallbacks.onKey(message, static_cast<uint32_t>(wParam));
            return 0;
        case kplat::MSG_MOUSEMOVE:
        case kplat::MSG_LBUTTONDOWN:
        case kplat::MSG_LBUTTONUP:
        case kplat::MSG_RBUTTONDOWN:
        case kplat::MSG_RBUTTONUP:
            if (gCallbacks.onMouse)
                gCallbacks.onMouse(message, static_cast<uint32_t>(wParam), kplat::pointX(lParam),
                                   kplat::pointY(lParam));
            return 0;
        // Closing does not end the loop directly: it queues a quit message with code 0, which
        // beginMainLoop takes out later and returns as its result.
        case kplat::MSG_CLOSE: kplat::postQuitMessage(0); return 0;
        default: return 0;
    }
}

// The library's loop as the game relies on it: messages to the window procedure,
// the frame callback whenever the queue is empty, until the quit message.
int32_t beginMainLoop() {
    record("klBeginMainLoop");
    kplat::Window* window = kplat::createWindow(0, 0, 800, 600, false, "test");
    kplat::setWindowProc(window, windowProc, nullptr);
    kplat::showWindow(window);
    // Stays -1 when the frame limit ends the loop, which tells a game that never quit from one
    // that quit with code 0.
    int32_t result = -1;
    // The count grows only when the queue is empty, so handling messages does not use up frames.
    // With a frameLimit of 3, the frame callback can run three times at most.
    for (int frames = 0; frames < gRecorder.frameLimit;) {
        kplat::Message m{};
        if (kplat::peekMessage(&m)) {
            kplat::takeMessage(&m);
            if (m.message == kplat::MSG_QUIT) {
                result = static_cast<int32_t>(m.wParam);
                break;
            }
            kplat::dispatchMessage(m);
        } else {
            ++frames;
            if (gCallbacks.onFrame) gCallbacks.onFrame(kplat::tickCount());
        }
    }
    kplat::destroyWindow(window);
    // Leftover messages and held keys are dropped so that a second run in the same test does not
    // start with input from the first.
    kplat::clearMessages();
    kplat::releaseAllKeys();
    return result;
}

// Packs as 0xRRGGBB: 255, 128, 0 gives 0xFF8000. Components are not masked, so a value above 255
// would spill into its neighbour.
uint32_t color(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }
int32_t prepareBuffer(int32_t clear, uint32_t c) {
    record("klPrepareBuffer", {clear, c});
    return 1;
}
int32_t showBuffer() {
    record("klShowBuffer");
    return 1;
}
KlBitmap* createBitmap(uint16_t w, uint16_t h, int32_t) {
    gBitmaps.push_back({w, h});
    return &gBitmaps.back();
}
int32_t setColorKey(KlBitmap*, uint32_t) { return 1; }

// An entry in pictures wins over defaultPicture, and a width of 0 means the load fails. So an
// entry of {0, 0} makes one path fail while the default lets others load.
KlBitmap* picture(const std::string& path) {
    const auto found = gRecorder.pictures.find(path);
    std::pair<int, int> size = gRecorder.defaultPicture;
    if (found != gRecorder.pictures.end()) size = found->second;
    if (size.first == 0) return nullptr;
    gBitmaps.push_back({static_cast<uint16_t>(size.first), static_cast<uint16_t>(size.second)});
    gHandles[path] = &gBitmaps.back();
    return &gBitmaps.back();
}
KlBitmap* loadFile(const char* path, uint16_t w, uint16_t h, uint32_t key, uint32_t flags) {
    record("klLoadBitmapFile", {w, h, key, flags}, path);
    return path ? picture(path) : nullptr;
}
KlBitmap* loadRes(const char* name, int32_t raw, const char* type, uint16_t w, uint16_t h, uint32_t key,
                  uint32_t flags) {
    record("klLoadBitmapRes", {raw, w, h, key, flags}, name);
    (void)type;
    // The prefix keeps resource names apart from file paths: "LOGO_ARVEN" is looked up as
    // "res:LOGO_ARVEN", in pictures and in pictureHandle alike. The recorded text has no prefix.
    return name ? picture(std::string("res:") + name) : nullptr;
}
// Only records. The bitmap stays in gBitmaps, so a test can still compare the handle after its
// release.
void releaseBitmap(KlBitmap* b) { record("klReleaseBitmap", {}, nullptr, b); }
int32_t drawBitmapAlpha(int32_t, int32_t, KlBitmap*, KlBitmap*, int32_t, int32_t, int32_t, int32_t, KlBitmap*) {
    return 1;
}
int32_t drawBitmap(int32_t x, int32_t y, KlBitmap* b, int32_t sx, int32_t sy, int32_t w, int32_t h, int32_t alpha,
                   int32_t key, KlBitmap*) {
    record("klDrawBitmap", {x, y, sx, sy, w, h, alpha, key}, nullptr, b);
    return 1;
}
void drawTextGdi(int32_t x, int32_t y, const char* text, uint32_t c, KlBitmap*) {
    record("klDrawTextGDI", {x, y, c}, text);
}
int32_t getDisplayMode(KlDisplayMode* mode) {
    if (mode) *mode = KlDisplayMode{};
    return 1;
}
int32_t getProjectDir(char* buffer, uint32_t size) {
    const std::string& dir = gRecorder.projectDir;
    // The terminating zero needs room too: a folder name of 10 characters needs a size of at least
    // 11. Otherwise the answer is 0 and the buffer is left untouched.
    if (!buffer || dir.empty() || size < dir.size() + 1) return 0;
    std::memcpy(buffer, dir.c_str(), dir.size() + 1);
    return 1;
}
void writeLog(const char* text) { record("klWriteLog", {}, text); }
int32_t setCaption(const char* text) {
    record("klSetWindowCaption", {}, text);
    return 1;
}
int32_t updateWindow() { return 1; }
int32_t setGamma(int32_t r, int32_t g, int32_t b) {
    record("klSetGamma", {r, g, b});
    return 1;
}
int32_t getState() { return 1; }
int32_t backupBitmap(KlBitmap*) { return 1; }

// ---- audio ----
int32_t aInit(uint32_t flags, void*) {
    record("kaInitAudio", {flags});
    return 1;
}
void aRelease() { record("kaRelease"); }
int32_t aCreateStream(uint32_t slot, const char* file) {
    record("kaCreateStream", {slot}, file);
    return 1;
}
int32_t aExecuteStream(uint32_t slot, int32_t loop) {
    record("kaExecuteStream", {slot, loop});
    return 1;
}
void aStopStream(uint32_t slot) { record("kaStopStream", {slot}); }
int32_t aGetStreamStatus(uint32_t slot, KaSoundInfo* info) {
    // The second argument records whether the caller passed an info struct; the struct itself is
    // not filled in.
    record("kaGetStreamStatus", {slot, info ? 1 : 0});
    return gRecorder.streamStatus;
}
void aSetStreamVolume(uint32_t slot, float volume) { record("kaSetStreamVolume", {slot}, nullptr, nullptr, volume); }
int32_t aSwitchStream(uint32_t slot, const char* file) {
    record("kaSwitchStream", {slot}, file);
    return 1;
}
KaBufferHandle aCreateSoundBuffer(const char* file, int32_t mono) {
    record("kaCreateSoundBuffer", {mono}, file);
    // The call is recorded before it is counted, so the first buffer is 0x1001 and the second
    // 0x1002. Clearing the calls restarts the numbering.
    return 0x1000 + gRecorder.count("kaCreateSoundBuffer");
}
KaSoundHandle aCreateSound(KaBufferHandle buffer, uint32_t flags) {
    record("kaCreateSound", {static_cast<int64_t>(buffer), flags});
    // Sounds share this one handle, so tests tell them apart by the buffer recorded at creation.
    return 0x2000;
}
void aReleaseAllSounds() { record("kaReleaseAllSounds"); }
int32_t aPlaySound(KaSoundHandle sound, uint32_t position, int32_t loop) {
    record("kaPlaySound", {static_cast<int64_t>(sound), position, loop});
    return 1;
}
void aSetGlobalVolume(float volume) { record("kaSetGlobalVolume", {}, nullptr, nullptr, volume); }

}  // namespace

// Returns copies in call order, which stay usable after the log is cleared.
std::vector<Call> Recorder::named(const std::string& name) const {
    std::vector<Call> out;
    for (const Call& c : calls)
        if (c.name == name) out.push_back(c);
    return out;
}

Recorder& recorder() { return gRecorder; }

const void* pictureHandle(const std::string& path) {
    const auto found = gHandles.find(path);
    return found == gHandles.end() ? nullptr : found->second;
}

void bindRecordingGraphics(GraphicsBinding& g) {
    g = GraphicsBinding{};
    g.module = kplat::programModule();  // unloading it is a no-op
// The list header is expanded with these macros: KL_FUNCTION entries get a Quiet function of their
// own type, while KL_SOFTWARE_FUNCTION entries expand to nothing and keep what GraphicsBinding{}
// gave them. The assignments of recording functions must come after the include, or Quiet would
// overwrite them.
#define KL_SOFTWARE_FUNCTION(result, name, ...)
#define KL_FUNCTION(result, name, ...) g.name = Quiet<KL_FN_##name>::call;
#include "k2dlib_functions.h"
    g.klGetVersion = getVersion;
    g.klInitFullscreenMode = initFullscreen;
    g.klInitWindowMode = initWindow;
    g.klRelease = release;
    g.klBeginMainLoop = beginMainLoop;
    g.klColor = color;
    g.klPrepareBuffer = prepareBuffer;
    g.klShowBuffer = showBuffer;
    g.klCreateBitmap = createBitmap;
    g.klSetBitmapColorKey = setColorKey;
    g.klLoadBitmapFile = loadFile;
    g.klLoadBitmapRes = loadRes;
    g.klReleaseBitmap = releaseBitmap;
    g.klDrawBitmap = drawBitmap;
    g.klDrawTextGDI = drawTextGdi;
    g.klGetDisplayMode = getDisplayMode;
    g.klGetProjectDir = getProjectDir;
    g.klSetWindowCaption = setCaption;
    g.klUpdateWindow = updateWindow;
    g.klDrawBitmapAlpha = drawBitmapAlpha;
    g.klSetGamma = setGamma;
    g.klWriteLog = writeLog;
    g.klGetState = getState;
    g.klBackupBitmap = backupBitmap;
}

// There is no Quiet pass here: a function added to AudioBinding keeps its default value until it
// is assigned below.
void bindRecordingAudio(AudioBinding& a) {
    a = AudioBinding{};
    a.module = kplat::programModule();
    a.kaInitAudio = aInit;
    a.kaRelease = aRelease;
    a.kaCreateStream = aCreateStream;
    a.kaExecuteStream = aExecuteStream;
    a.kaStopStream = aStopStream;
    a.kaGetStreamStatus = aGetStreamStatus;
    a.kaSetStreamVolume = aSetStreamVolume;
    a.kaSwitchStream = aSwitchStream;
    a.kaCreateSoundBuffer = aCreateSoundBuffer;
    a.kaCreateSound = aCreateSound;
    a.kaReleaseAllSounds = aReleaseAllSounds;
    a.kaPlaySound = aPlaySound;
    a.kaSetGlobalVolume = aSetGlobalVolume;
}

void ShellFixture::SetUp() {
    kplat::clearMessages();
    kplat::releaseAllKeys();
    gCampaign.Close();
    gMainMenu.widgets.Release();
    gMainMenu.selected = -1;
    gMainMenu.selectedCampaign = 0;
    gMainMenu.markerFrame = 0;
    for (int32_t& flag : gMainMenu.completed) flag = 0;
    gMainMenu.resumable = 0;
    gMainMenu.campaignError[0] = '\0';
    gMainMenu.progressLocked = false;
    gMainMenu.progressProblem[0] = '\0';
    clearUnsavedNotice();
    gShell = ShellVariables{};
    gSettings = GameSettings{};
    gCatalogue = ResourceCatalogue{};
    gClickSound = 0;
    // Replaces the whole Recorder, including pictures, limits and answers, so it must come before
    // projectDir is filled in further down.
    gRecorder = Recorder{};
    gHandles.clear();

    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps runs of the suite in other builds (or by other users of
    // the machine) from sharing a folder.
    project = std::filesystem::temp_directory_path() /
              ("bulwark_shell_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    // Process ids get reused, so a folder left by an earlier run that ended before TearDown could
    // have the same name.
    std::filesystem::remove_all(project);
    std::filesystem::create_directories(project / "Engine");
    std::filesystem::create_directories(project / "Data");
    gRecorder.projectDir = project.string();
    bindRecordingGraphics(gGraphics);
    // withAudio is read here, so a test that wants no audio has to change it before SetUp runs,
    // for instance in the fixture's constructor.
    if (withAudio) {
        bindRecordingAudio(gAudio);
    } else {
        gAudio = AudioBinding{};
    }
    gConfig.SetPath((project.string() + "\\Engine\\config.ini").c_str());
}

// Clears only the list of calls. Pictures, projectDir, the answers and the known handles carry
// over, as do the project folder and its files, so a second run finds what the first one saved.
void ShellFixture::rebind() {
    gRecorder.clear();
    gMainMenu.widgets.Release();
    bindRecordingGraphics(gGraphics);
    if (withAudio) bindRecordingAudio(gAudio);
}

void ShellFixture::TearDown() {
    gCampaign.Close();
    gCampaign.progress = CampaignProgress{};
    gMainMenu.widgets.Release();
    gConfig.Release();
    gGraphics = GraphicsBinding{};
    gAudio = AudioBinding{};
    kplat::clearMessages();
    kplat::releaseAllKeys();
    std::error_code ignored;
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // fail the test.
    std::filesystem::remove_all(project, ignored);
}

// A missing source file reads as empty: nothing is written and the empty result tells the caller,
// which can assert on it.
std::string ShellFixture::installFirstShippedMap() const {
    std::ifstream in(std::string(BULWARK_DIST_DIR) + "/Data/Maps/Campaign_01/Level00.map", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!bytes.str().empty()) writeFile("Data/Maps/Campaign_01/Level00.map", bytes.str());
    return bytes.str();
}

void ShellFixture::writeFile(const std::string& relative, const std::string& bytes) const {
    const std::filesystem::path path = project / relative;
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps the bytes unchanged, and an existing file is replaced. The temporary
    // stream closes at the end of the statement, so the contents can be read back at once.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A missing file and an empty one both give an empty string.
std::string ShellFixture::readFile(const std::string& relative) const {
    std::ifstream in(project / relative, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace bulwark::test

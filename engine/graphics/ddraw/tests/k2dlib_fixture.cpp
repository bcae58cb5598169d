/*
 * Gives each test a folder of its own and a newly bound set of drawing functions, and reads or
 * writes single surface pixels for the checks. SetUp makes the folder and loads both modules;
 * loading fills the table k, which the tests call through. A test that sets delayLoad_ before
 * SetUp runs must call loadLibrary itself before it uses k. TearDown unloads the modules first and
 * then deletes the folder.
 */
#include "k2dlib_fixture.h"

#include <unistd.h>

namespace fs = std::filesystem;

void K2DTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("k2dlib_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    fs::remove_all(dir_);
    // A parameterised test has slashes in its suite and test names, so dir_ can be several folders
    // deep; create_directories makes the whole chain.
    fs::create_directories(dir_);
    if (!delayLoad_) loadLibrary();
}

void K2DTest::loadLibrary() {
    // The image library is loaded first from the test's folder; the backend's
    // own load of "kbitmap.dll" then finds it by its name.
    fs::copy_file(KBITMAP_DOUBLE, dir_ / "kbitmap.so", fs::copy_options::overwrite_existing);
    imageLibrary_ = kplat::loadModule((dir_ / "kbitmap.so").string());
    ASSERT_NE(imageLibrary_, nullptr) << kplat::lastModuleError();
    library_ = kplat::loadModule(BULWARK_ENGINE_DIR "/k2dlib.dll");
    ASSERT_NE(library_, nullptr) << kplat::lastModuleError();
// Expanded once per entry of the function list, so a function added there is bound here too, and a
// failed lookup reports its name.
#define KL_FUNCTION(result, name, ...)                                           \
    k.name = reinterpret_cast<KL_FN_##name>(kplat::findSymbol(library_, #name)); \
    ASSERT_NE(k.name, nullptr) << #name;
#include "k2dlib_functions.h"
}

// Unloads in the reverse of the loading order. Handles may be null after a failed load or an
// earlier call, so a test may unload early and TearDown can still run.
void K2DTest::unloadLibrary() {
    if (library_ != nullptr) kplat::unloadModule(library_);
    if (imageLibrary_ != nullptr) kplat::unloadModule(imageLibrary_);
    library_ = imageLibrary_ = nullptr;
    // The old pointers lead into unloaded code, so they go back to null.
    k = K2DApi{};
}

void K2DTest::TearDown() {
    unloadLibrary();
    std::error_code ignored;
    // The error_code overload keeps a failed delete from throwing out of TearDown.
    fs::remove_all(dir_, ignored);
}

std::string K2DTest::logText() const { return readFileText((dir_ / "kestrel_log.txt").string()); }

uint32_t rawPixel(kplat::Surface* surface, int x, int y) {
    uint8_t* p = nullptr;
    int pitch = 0;
    // The lock covers one pixel, so p is used directly as that pixel's address and the pitch is
    // not needed.
    const kplat::SurfaceRect r{x, y, x + 1, y + 1};
    if (kplat::lockSurface(surface, &r, &p, &pitch) != kplat::SURFACE_OK) {
        ADD_FAILURE() << "cannot lock for (" << x << ", " << y << ")";
        return 0xDEADBEEF;
    }
    const uint32_t v = kplat::surfaceFormat(surface).bitsPerPixel == 32 ? *reinterpret_cast<uint32_t*>(p)
                                                                        : *reinterpret_cast<uint16_t*>(p);
    kplat::unlockSurface(surface);
    return v;
}

void setRawPixel(kplat::Surface* surface, int x, int y, uint32_t value) {
    uint8_t* p = nullptr;
    int pitch = 0;
    const kplat::SurfaceRect r{x, y, x + 1, y + 1};
    ASSERT_EQ(kplat::lockSurface(surface, &r, &p, &pitch), kplat::SURFACE_OK);
    if (kplat::surfaceFormat(surface).bitsPerPixel == 32)
        *reinterpret_cast<uint32_t*>(p) = value;
    else
        *reinterpret_cast<uint16_t*>(p) = static_cast<uint16_t>(value);
    kplat::unlockSurface(surface);
}

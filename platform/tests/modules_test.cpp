/*
 * Loads shared libraries by Windows-style names and checks which file each name reaches. The two
 * test libraries return 1 and 2 from the same function, so a call through the loaded handle tells
 * them apart. Relative names are looked for in the program's folder and then in the current one,
 * and a bare name can also come from the system's search. A failed load gives null and leaves a
 * text in lastModuleError. Loads are counted, so each test pairs them with unloads.
 */
#include "kplat/modules.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "kplat/paths.h"
#include "temp_folder.h"

namespace {

using ValueFn = int (*)();
using FileFn = const char* (*)();

// The test libraries: kplat_testmod_a.so beside this program, and
// Plugins/kplat_testmod_b.so below it.
std::string besideProgram(const std::string& relative) { return kplat::programFolder() + "/" + relative; }

int valueOf(kplat::Module* module) {
    auto fn = reinterpret_cast<ValueFn>(kplat::findSymbol(module, "kplatTestValue"));
    // -1 marks a missing function and can't be confused with the libraries' own values, 1 and 2.
    return fn ? fn() : -1;
}

bool stillLoaded(const std::string& file) {
    // RTLD_NOLOAD finds the library only if it is already loaded, but a hit still adds a
    // reference. Without the dlclose below, asking would itself keep the library loaded.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

TEST(Modules, ProgramFile) {
    std::string file = kplat::programFileName();
    EXPECT_EQ(kplat::fileNameOf(file), "kplat_modules_test");
    EXPECT_EQ(file.front(), '/');
    EXPECT_EQ(kplat::programFolder(), kplat::directoryOf(file));
    EXPECT_EQ(kplat::moduleFileName(kplat::programModule()), file);
    // A null module stands for the program itself.
    EXPECT_EQ(kplat::moduleFileName(nullptr), file);
    EXPECT_EQ(kplat::moduleContaining(reinterpret_cast<const void*>(&besideProgram)), kplat::programModule());
    kplat::unloadModule(kplat::programModule());  // ignored
}

TEST(Modules, LoadsByTheGamesNames) {
    // A .dll ending finds the .so file, backslashes separate folders, and case is ignored in
    // folders and file names alike: plugins/Kplat_TestMod_B.Dll reaches Plugins/kplat_testmod_b.so
    // and gives 2.
    struct Case {
        std::string name;
        int value;
    } cases[] = {
        {"kplat_testmod_a.dll", 1},
        {"KPLAT_TESTMOD_A.DLL", 1},
        {"kplat_testmod_a.so", 1},
        {"Plugins\\kplat_testmod_b.dll", 2},
        {"plugins/Kplat_TestMod_B.Dll", 2},
        {besideProgram("kplat_testmod_a.dll"), 1},
        {besideProgram("PLUGINS\\kplat_testmod_b.DLL"), 2},
    };
    for (const Case& c : cases) {
        kplat::Module* module = kplat::loadModule(c.name);
        ASSERT_NE(module, nullptr) << c.name << ": " << kplat::lastModuleError();
        EXPECT_EQ(kplat::lastModuleError(), "");
        EXPECT_EQ(valueOf(module), c.value) << c.name;
        // Balances the load, so the next spelling starts with the library unloaded.
        kplat::unloadModule(module);
    }
}

TEST(Modules, ModuleFileNamesAndOwnAddress) {
    kplat::Module* a = kplat::loadModule("kplat_testmod_a.dll");
    kplat::Module* b = kplat::loadModule("plugins\\kplat_testmod_b.dll");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::string fileA = besideProgram("kplat_testmod_a.so");
    std::string fileB = besideProgram("Plugins/kplat_testmod_b.so");
    EXPECT_EQ(kplat::moduleFileName(a), fileA);
    EXPECT_EQ(kplat::moduleFileName(b), fileB);
    auto ownFile = reinterpret_cast<FileFn>(kplat::findSymbol(b, "kplatTestOwnFile"));
    ASSERT_NE(ownFile, nullptr);
    // Asked from inside the library, the file name must agree with the one seen from outside, with
    // Plugins spelled as on disk and not as in the name given.
    EXPECT_STREQ(ownFile(), fileB.c_str());
    void* symbol = kplat::findSymbol(a, "kplatTestValue");
    EXPECT_EQ(kplat::moduleContaining(symbol), a);
    EXPECT_EQ(kplat::findSymbol(a, "noSuchFunction"), nullptr);
    EXPECT_EQ(kplat::findSymbol(nullptr, "kplatTestValue"), nullptr);
    EXPECT_EQ(kplat::findSymbol(a, nullptr), nullptr);
    EXPECT_EQ(kplat::findSymbol(kplat::programModule(), "kplatTestValue"), nullptr)
        << "a library's names stay out of the program's scope";
    kplat::unloadModule(a);
    kplat::unloadModule(b);
}

TEST(Modules, UnloadCountsLoads) {
    std::string file = besideProgram("kplat_testmod_a.so");
    kplat::Module* first = kplat::loadModule("kplat_testmod_a.dll");
    // Another spelling of the same file has to yield the same handle and raise its count to 2. The
    // first unload lowers it to 1, which keeps the library, and the second to 0, which drops it.
    kplat::Module* second = kplat::loadModule("Kplat_testmod_A.dll");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second) << "one library, one handle";
    kplat::unloadModule(first);
    EXPECT_TRUE(stillLoaded(file));
    kplat::unloadModule(second);
    EXPECT_FALSE(stillLoaded(file));
    kplat::unloadModule(nullptr);
}

TEST(Modules, RelativeNameFallsBackToCurrentFolder) {
    TempFolder dir;
    std::filesystem::create_directories(dir / "Extra");
    // The program's folder has no Extra, so only the current folder can satisfy this name.
    std::filesystem::copy_file(besideProgram("Plugins/kplat_testmod_b.so"), dir / "Extra/kplat_testmod_b.so");
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    kplat::Module* module = kplat::loadModule("extra\\kplat_testmod_b.dll");
    // The current folder belongs to the whole process. It is put back before the first ASSERT,
    // which could return from the test and leave later tests in the temporary folder.
    std::filesystem::current_path(previous);
    ASSERT_NE(module, nullptr) << kplat::lastModuleError();
    EXPECT_EQ(valueOf(module), 2);
    EXPECT_EQ(kplat::moduleFileName(module), dir / "Extra/kplat_testmod_b.so") << "an absolute name";
    kplat::unloadModule(module);
}

TEST(Modules, ProgramFolderComesBeforeCurrentFolder) {
    // The current folder holds another library under the same relative name.
    TempFolder dir;
    std::filesystem::create_directories(dir / "Plugins");
    // Library a is stored under b's name, so the value shows which folder won: 2 for the
    // program's, 1 for the current one.
    std::filesystem::copy_file(besideProgram("kplat_testmod_a.so"), dir / "Plugins/kplat_testmod_b.so");
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    kplat::Module* module = kplat::loadModule("Plugins/kplat_testmod_b.dll");
    std::filesystem::current_path(previous);
    ASSERT_NE(module, nullptr) << kplat::lastModuleError();
    EXPECT_EQ(valueOf(module), 2);
    kplat::unloadModule(module);
}

TEST(Modules, BareNameUsesTheSystemSearch) {
    kplat::Module* libm = kplat::loadModule("libm.so.6");
    ASSERT_NE(libm, nullptr) << kplat::lastModuleError();
    EXPECT_NE(kplat::findSymbol(libm, "cos"), nullptr);
    // The name was given without a folder, yet the reported file is absolute.
    EXPECT_EQ(kplat::moduleFileName(libm).front(), '/');
    kplat::unloadModule(libm);
}

TEST(Modules, MissingOrUnusableNamesFail) {
    TempFolder dir;
    dir.write("broken.so", "not a library");
    // broken.dll does lead to an existing file, broken.so, but its content is no library. The last
    // name has 21 characters, with a zero byte after the 19 of kplat_testmod_a.dll; cut at that
    // byte it would load, so the whole string has to be examined. The long one exceeds the limit
    // by a single character.
    const std::string names[] = {
        "",
        "nothing.dll",
        "Plugins/nothing.dll",
        "kplat_testmod_b.dll",  // lives in Plugins/, not beside the program
        "/nonexistent/kplat_testmod_a.dll",
        dir / "broken.dll",
        std::string(kplat::MAX_PATH_LENGTH + 1, 'x'),
        std::string("kplat_testmod_a.dll\0x", 21),
    };
    for (const std::string& name : names) {
        EXPECT_EQ(kplat::loadModule(name), nullptr) << name;
        EXPECT_NE(kplat::lastModuleError(), "") << name;
    }
}

}  // namespace

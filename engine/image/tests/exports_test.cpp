// Each library exports exactly its functions, and every one binds by name.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "image_api.h"

namespace {

// Compares the symbols that nm reports for each built library with the names in its function list
// header. The header is included with a macro that turns each entry into a string in a set, so the
// same list that declares the pointers in image_api.h also gives the expected names. Each test
// then loads the library to see that every name binds.
std::set<std::string> definedDynamicSymbols(const std::string& library) {
    std::set<std::string> names;
    std::string command = "nm -D --defined-only '" + library + "'";
    std::FILE* pipe = popen(command.c_str(), "r");
    // The empty set then differs from the expected names, so a failure to start the command fails
    // the test.
    if (pipe == nullptr) return names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char address[64], type[8], name[400];
        // Each width is one less than its array, leaving room for the terminating zero. Lines
        // without three fields are skipped.
        if (std::sscanf(line, "%63s %7s %399s", address, type, name) != 3) continue;
        // The linker marks the ends of a library's data; they are no exports.
        std::string n(name);
        if (n == "__bss_start" || n == "_edata" || n == "_end") continue;
        names.insert(n);
    }
    pclose(pipe);
    return names;
}

}  // namespace

TEST(ImageExports, KbitmapglExportsExactlyItsFortyFunctions) {
    std::set<std::string> expected;
#define KB_FUNCTION(result, name, ...) expected.insert(#name);
#include "kbitmapgl_functions.h"
    // A set drops duplicates, so a name listed twice would show up here as a lower count.
    ASSERT_EQ(expected.size(), 40u);
    // Set equality catches a missing export as well as an extra one.
    EXPECT_EQ(definedDynamicSymbols(BULWARK_ENGINE_DIR "/kbitmapgl.so"), expected);
    ImageLibrary kb;
    EXPECT_TRUE(kb.load());
}

TEST(ImageExports, KbitmapExportsExactlyItsSixFunctions) {
    std::set<std::string> expected;
#define KBM_FUNCTION(result, name, ...) expected.insert(#name);
#include "kbitmap_functions.h"
    EXPECT_EQ(definedDynamicSymbols(BULWARK_ENGINE_DIR "/kbitmap.so"), expected);
    SmallImageLibrary kbm;
    EXPECT_TRUE(kbm.load());
}

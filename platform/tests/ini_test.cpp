/*
 * Checks reading and writing of ini files by comparing exact bytes in a temporary folder. The read
 * tests run tables of lookups through readKey, which also watches the end of the buffer, while the
 * write tests compare the complete file afterwards, so a stray change to a neighbouring line fails
 * too. Refused writes must leave the file as it was. The last test feeds random bytes to the
 * reader and the writer and works out the expected file itself.
 */
#include "kplat/ini.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "temp_folder.h"

namespace {

// The rows of LookupRules lean on the oddities in this text: the doubled key, the second [display]
// that differs in case, the header without its bracket and the last line without a break. Tidying
// one of them would take the meaning from its row.
const char* const CONFIG =
    "; settings of the game\n"
    "[Display]\n"
    "Use32Bit=True\n"
    "  fullscreen  =  False  \n"
    "\tGammaLevel\t=\t-12\t\n"
    "Empty=\n"
    "NoEquals\n"
    ";Commented=yes\n"
    "Caption=a = b\n"
    "Use32Bit=second one is ignored\n"
    "[ Audio ]\n"
    "SoundVol=80\r\n"
    "MusicVol=50\n"
    "[display]\n"
    "EnableOpenGL=True\n"
    "[Broken\n"
    "Key=in broken";

// One lookup with its result. A null section or key asks for nothing that can be found, so the
// default is expected; a null default stands for an empty one.
struct ReadCase {
    const char* section;
    const char* key;
    const char* defaultValue;
    // The size told to the reader, terminator included. It must stay below the 80 bytes readKey
    // really has, because readKey looks at the byte at this index.
    std::size_t size;
    const char* expected;
};

// Runs one lookup and checks the terminator and the first byte past the stated size. For size 3
// and the value True the buffer holds T, r and a NUL, and buffer[3] must still be '#'.
std::string readKey(const std::string& path, const ReadCase& c, std::size_t* count = nullptr) {
    char buffer[80];  // sizes up to 64 leave room to see a write past the end
    std::memset(buffer, '#', sizeof buffer);
    std::size_t copied = kplat::readIniString(path, c.section, c.key, c.defaultValue, buffer, c.size);
    if (count) *count = copied;
    // The returned count leaves out the terminator, so it is also the terminator's index.
    EXPECT_EQ(buffer[copied], '\0');
    EXPECT_EQ(buffer[c.size], '#') << "nothing written past the buffer";
    return buffer;
}

TEST(IniRead, LookupRules) {
    TempFolder dir;
    dir.write("Engine/config.ini", CONFIG);
    // Differs from the written path in case and in the kind of slash, so finding the file at all
    // is part of the test.
    const std::string path = dir / "engine\\CONFIG.INI";
    const ReadCase cases[] = {
        {"Display", "Use32Bit", "def", 64, "True"},
        {"DISPLAY", "use32bit", "def", 64, "True"},         // names ignore case
        {"Display", "Fullscreen", "def", 64, "False"},      // blanks around names and values
        {" Display ", " Fullscreen ", "def", 64, "False"},  // ... also in the caller's names
        {"Display", "GammaLevel", "def", 64, "-12"},        // tabs are blanks too
        {"Display", "Empty", "def", 64, ""},                // present and empty is not missing
        {"Display", "Caption", "def", 64, "a = b"},         // the first '=' splits
        {"Display", "NoEquals", "def", 64, "def"},
        {"Display", ";Commented", "def", 64, "def"},
        {"Display", "Commented", "def", 64, "def"},
        {"Audio", "SoundVol", "def", 64, "80"},  // CR LF line endings
        {"Audio", "MusicVol", "def", 64, "50"},
        {"Display", "EnableOpenGL", "def", 64, "def"},  // only the first [Display] counts
        {"Broken", "Key", "def", 64, "in broken"},      // unclosed header, no final line break
        {"Display", "Missing", "def_template", 64, "def_template"},
        {"Missing", "Use32Bit", "def", 64, "def"},
        {"Audio", "Use32Bit", "def", 64, "def"},  // keys belong to their section
        {"Display", "Use32Bit", nullptr, 64, "True"},
        {"Display", "Missing", nullptr, 64, ""},
        {"Display", "Missing", "spaced  ", 64, "spaced"},  // a default's trailing blanks go
        {nullptr, "Use32Bit", "def", 64, "def"},
        {"Display", nullptr, "def", 64, "def"},
        {"Display", "Use32Bit", "def", 3, "Tr"},  // cut to size - 1
        {"Display", "Use32Bit", "def", 1, ""},
        {"Display", "Missing", "def_template", 5, "def_"},
    };
    for (const ReadCase& c : cases) {
        std::size_t count = 0;
        // A null section or key can be streamed here, since gtest prints a null pointer as (null).
        EXPECT_EQ(readKey(path, c, &count), c.expected) << c.section << "/" << c.key;
        // The count is that of the text delivered, not of the full value: def_template cut to size
        // 5 gives def_ and 4.
        EXPECT_EQ(count, std::strlen(c.expected)) << c.section << "/" << c.key;
    }
}

// Four ways to have no file: a name that isn't there, a folder, an empty path and a name of 5000
// characters. Writing Sub/x is what makes Sub a folder.
TEST(IniRead, MissingOrUnreadableFileGivesTheDefault) {
    TempFolder dir;
    dir.write("Sub/x", "");
    for (const std::string& path : {dir / "none.ini", dir / "Sub", std::string(), std::string(5000, 'a')}) {
        EXPECT_EQ(readKey(path, {"Display", "Use32Bit", "fallback", 64, nullptr}), "fallback") << path;
    }
}

// Size 0 leaves no room even for a terminator, so the first byte must stay untouched; a null
// buffer gives 0 whatever size is claimed.
TEST(IniRead, NoBufferNoWrite) {
    TempFolder dir;
    dir.write("a.ini", "[S]\nk=v\n");
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(kplat::readIniString(dir / "a.ini", "S", "k", "d", buffer, 0), 0u);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(kplat::readIniString(dir / "a.ini", "S", "k", "d", nullptr, 4), 0u);
}

TEST(IniRead, ValueEndsAtAnEmbeddedNul) {
    TempFolder dir;
    // The length is passed because a string built from the bare literal would end at the NUL and
    // the test would lose its point.
    dir.write("a.ini", std::string("[S]\nk=ab\0cd\n", 13));
    char buffer[16];
    EXPECT_EQ(kplat::readIniString(dir / "a.ini", "S", "k", "d", buffer, sizeof buffer), 2u);
    EXPECT_STREQ(buffer, "ab");
}

// One write, with the file's whole text before and after it.
struct WriteCase {
    const char* before;  // nullptr: no file
    const char* section;
    const char* key;
    const char* value;
    const char* after;
};

// An updated line is written anew as key=value in the caller's spelling: USE32BIT replaces
// Use32Bit, and blanks around the old key and value go. The section header keeps its own spelling.
// A last line without a break gets one before anything is added, as in the rows that start from
// A=1.
TEST(IniWrite, UpdateRules) {
    const WriteCase cases[] = {
        {nullptr, "Display", "Use32Bit", "True", "[Display]\nUse32Bit=True\n"},
        {"", "Display", "Use32Bit", "True", "[Display]\nUse32Bit=True\n"},
        // replace in place, keep every other line and comment
        {"; c\n[Display]\nUse32Bit=False\n; keep\nFullscreen=True\n", "display", "USE32BIT", "True",
         "; c\n[Display]\nUSE32BIT=True\n; keep\nFullscreen=True\n"},
        {"[Display]\n  Use32Bit =  False  \n", "Display", "Use32Bit", "True", "[Display]\nUse32Bit=True\n"},
        // a new key goes at the end of its section, before the blank lines
        {"[Display]\nA=1\n\n[Audio]\nSoundVol=80\n", "Display", "B", "2",
         "[Display]\nA=1\nB=2\n\n[Audio]\nSoundVol=80\n"},
        {"[Display]\n[Audio]\n", "Display", "B", "2", "[Display]\nB=2\n[Audio]\n"},
        {"[Display]\nA=1", "Display", "B", "2", "[Display]\nA=1\nB=2\n"},
        // a new section goes at the end
        {"[Display]\nA=1", "Audio", "MusicVol", "50", "[Display]\nA=1\n[Audio]\nMusicVol=50\n"},
        // the first of two same sections, and of two same keys, is updated
        {"[S]\nk=1\nk=2\n[s]\nk=3\n", "S", "K", "9", "[S]\nK=9\nk=2\n[s]\nk=3\n"},
        // CR LF files stay CR LF
        {"[Audio]\r\nSoundVol=80\r\n", "Audio", "MusicVol", "50", "[Audio]\r\nSoundVol=80\r\nMusicVol=50\r\n"},
        {"[Audio]\r\nSoundVol=80\r\n", "Audio", "SoundVol", "0", "[Audio]\r\nSoundVol=0\r\n"},
        {"[Audio]\nk=v\n", "Audio", "k", "", "[Audio]\nk=\n"},
    };
    for (const WriteCase& c : cases) {
        // A fresh folder per row, so the row without a file really starts with none.
        TempFolder dir;
        if (c.before) dir.write("config.ini", c.before);
        // an existing file is found whatever the case; a new one is named as given
        std::string path = dir / (c.before ? "CONFIG.ini" : "config.ini");
        EXPECT_TRUE(kplat::writeIniString(path, c.section, c.key, c.value)) << (c.before ? c.before : "(no file)");
        EXPECT_EQ(dir.read("config.ini"), c.after) << (c.before ? c.before : "(no file)");
    }
}

// Refuses what could not be read back as written. A line break in a value would start a new line,
// so v\n[Evil] would open a section, and the key k=x would read back as k with the value x=v.
// Missing or blank names are refused as well.
TEST(IniWrite, RefusedWritesLeaveTheFileAlone) {
    const char* const before = "[Display]\nUse32Bit=True\n";
    const WriteCase cases[] = {
        {before, nullptr, "k", "v", before}, {before, "S", nullptr, "v", before},
        {before, "S", "k", nullptr, before}, {before, "", "k", "v", before},
        {before, "S", "  ", "v", before},    {before, "S", "k", "v\n[Evil]", before},
        {before, "S", "k", "v\rx", before},  {before, "S]x", "k", "v", before},
        {before, "S", "k=x", "v", before},   {before, "S\n", "k", "v", before},
    };
    for (const WriteCase& c : cases) {
        TempFolder dir;
        dir.write("config.ini", c.before);
        EXPECT_FALSE(kplat::writeIniString(dir / "config.ini", c.section, c.key, c.value));
        EXPECT_EQ(dir.read("config.ini"), c.after);
    }
    TempFolder dir;
    // The writer does not create a missing folder; it reports failure.
    EXPECT_FALSE(kplat::writeIniString(dir / "NoFolder/config.ini", "S", "k", "v"));
}

TEST(IniWrite, WrittenKeysReadBack) {
    TempFolder dir;
    const std::string path = dir / "campaign.ini";
    ASSERT_TRUE(kplat::writeIniString(path, "Display", "GammaLevel", "-50"));
    ASSERT_TRUE(kplat::writeIniString(path, "Audio", "SoundVol", "100"));
    // The second write to GammaLevel replaces the first in place, although another section now
    // follows it. The final comparison would show a duplicate line or a changed order.
    ASSERT_TRUE(kplat::writeIniString(path, "Display", "GammaLevel", "7"));
    char buffer[16];
    EXPECT_EQ(kplat::readIniString(path, "display", "gammalevel", "x", buffer, sizeof buffer), 1u);
    EXPECT_STREQ(buffer, "7");
    EXPECT_EQ(kplat::readIniString(path, "AUDIO", "SoundVol", "x", buffer, sizeof buffer), 3u);
    EXPECT_STREQ(buffer, "100");
    EXPECT_EQ(dir.read("campaign.ini"), "[Display]\nGammaLevel=7\n[Audio]\nSoundVol=100\n");
}

// Entries apply in order, later ones seeing the earlier: the first Fire adds a line, the second
// changes that line to LCONTROL. The entry up takes over the existing Up=W where it stands.
TEST(IniWrite, SeveralKeysAreWrittenTogetherOrNotAtAll) {
    TempFolder dir;
    dir.write("config.ini", "[Keys]\r\nUp=W\r\n[Audio]\r\nSoundVol=80\r\n");
    const kplat::IniEntry keys[] = {{"Fire", "SPACE"}, {"up", "UP"}, {"Fire", "LCONTROL"}};
    ASSERT_TRUE(kplat::writeIniStrings(dir / "config.ini", "Keys", keys, 3));
    EXPECT_EQ(dir.read("config.ini"), "[Keys]\r\nup=UP\r\nFire=LCONTROL\r\n[Audio]\r\nSoundVol=80\r\n");
    const kplat::IniEntry bad[] = {{"Down", "S"}, {"Left", "A\n[Evil]"}};
    EXPECT_FALSE(kplat::writeIniStrings(dir / "config.ini", "Keys", bad, 2));
    EXPECT_EQ(dir.read("config.ini"), "[Keys]\r\nup=UP\r\nFire=LCONTROL\r\n[Audio]\r\nSoundVol=80\r\n")
        << "the good entry before the bad one is not written either";
    EXPECT_FALSE(kplat::writeIniStrings(dir / "config.ini", "Keys", nullptr, 1));
}

TEST(IniHostile, GarbageFilesAreReadSafelyAndKeptWhole) {
    TempFolder dir;
    const std::string path = dir / "garbage.ini";
    // A fixed seed gives the same files on every run, so the round number in a failure is enough
    // to find the file again.
    std::mt19937 random(2024);
    const char alphabet[] = {'[', ']', '=', ';', '\r', '\n', ' ', '\t', '\0', 'a', 'B', '#', '\xFF'};
    for (int round = 0; round < 50; ++round) {
        std::string garbage(random() % 300, ' ');
        // The array is built from single characters, so sizeof counts just those and adds no
        // hidden terminator; the NUL among them is deliberate input.
        for (char& c : garbage) c = alphabet[random() % sizeof alphabet];
        dir.write("garbage.ini", garbage);
        char value[8];
        for (const char* section : {"", "a", "B", "[", "a]"}) {
            std::size_t n = kplat::readIniString(path, section, "a", "d", value, sizeof value);
            EXPECT_LT(n, sizeof value);
            EXPECT_EQ(value[n], '\0');
        }
        // The random alphabet has no Z, so this section can't exist yet and the write must append
        // it.
        ASSERT_TRUE(kplat::writeIniString(path, "Zq9Section", "Key", "v"));
        // One CR LF anywhere makes the added lines CR LF. For example a\r\nB first gets its
        // missing \r\n, then the header and the key with the same ending; an empty file gets no
        // leading break.
        std::string ending = garbage.find("\r\n") != std::string::npos ? "\r\n" : "\n";
        std::string expected = garbage;
        if (!expected.empty() && expected.back() != '\n') expected += ending;
        expected += "[Zq9Section]" + ending + "Key=v" + ending;
        EXPECT_EQ(dir.read("garbage.ini"), expected) << "round " << round;
    }
}

}  // namespace

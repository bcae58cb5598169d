/*
 * Checks the project folder's derivation, its copy into a caller's buffer and the data paths built
 * on it. The cases sit right at the size limits, where a forgotten NUL would show.
 */
#include "project_dir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ProjectDir, FromTheImageLibrarysFolder) {
    EXPECT_EQ(projectDirFromModule("C:\\Game\\kbitmap.dll", false), "C:\\Game");
    EXPECT_EQ(projectDirFromModule("C:\\Game\\Engine\\kbitmap.dll", true), "C:\\Game");
    EXPECT_EQ(projectDirFromModule("/opt/game/Engine/kbitmap.so", true), "/opt/game");
    // Without the flag a folder named Engine is kept: the name itself is not looked at.
    EXPECT_EQ(projectDirFromModule("/opt/game/Engine/kbitmap.so", false), "/opt/game/Engine");
    EXPECT_EQ(folderOf("kbitmap.so"), "");
}

TEST(ProjectDir, CopyNeedsRoomForTheNul) {
    const std::string dir = "C:\\Game";  // 7 characters
    char buffer[16];
    // The fill makes any write by a refused copy visible.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(copyProjectDir(dir, buffer, 7), 0);
    EXPECT_EQ(buffer[0], 'x');  // unchanged
    EXPECT_EQ(copyProjectDir(dir, nullptr, 100), 0);
    EXPECT_EQ(copyProjectDir(dir, buffer, 8), 1);
    EXPECT_STREQ(buffer, "C:\\Game");
}

TEST(ProjectDir, DataPaths) {
    std::string out = "untouched";
    ASSERT_TRUE(resolveDataPath("C:\\Game", "\\Sprites\\a.bmp", &out));
    EXPECT_EQ(out, "C:\\Game\\Data\\Sprites\\a.bmp");
    ASSERT_TRUE(resolveDataPath("C:\\Game", "C:\\a.bmp", &out));
    EXPECT_EQ(out, "C:\\a.bmp");
    out = "untouched";
    EXPECT_FALSE(resolveDataPath("C:\\Game", nullptr, &out));
    // 259 characters fit the 260-character buffer, 260 don't.
    const std::string dir(259 - 13 - 5, 'd');  // + "\Data" + 13 characters
    // The folder has 241 characters; "\Data" adds 5 and the path 13, which makes 259. One more
    // letter below makes 260 and is refused.
    ASSERT_TRUE(resolveDataPath(dir, "\\abcdefghijkl", &out));
    EXPECT_EQ(out.size(), 259u);
    EXPECT_FALSE(resolveDataPath(dir, "\\abcdefghijklm", &out));
    // The limit also holds for a path that is kept as it is.
    EXPECT_FALSE(resolveDataPath(dir, std::string(300, 'p').c_str(), &out));
}

}  // namespace

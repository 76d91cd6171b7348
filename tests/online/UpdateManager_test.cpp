#include "online/UpdateManager.h"

#include <gtest/gtest.h>

#include "TempDir.h"

namespace {

TEST(RemovalList, AppendsOneLinePerPathKeepingWhatWasThere) {
    TempDir dir;
    const std::string list = dir.write("data/remList.txt", "/old/entry\n");
    EXPECT_TRUE(appendToRemovalList(list, "/app/data/Packages/a.ini"));
    EXPECT_TRUE(appendToRemovalList(list, "/home/u/.Vantora/ChartData/b c.sci"));
    EXPECT_EQ(TempDir::read(list), "/old/entry\n/app/data/Packages/a.ini\n/home/u/.Vantora/ChartData/b c.sci\n");
}

TEST(RemovalList, CreatesTheListWhenMissing) {
    TempDir dir;
    dir.write("data/.keep", "");
    EXPECT_TRUE(appendToRemovalList(dir / "data/remList.txt", "/x"));
    EXPECT_EQ(TempDir::read(dir / "data/remList.txt"), "/x\n");
}

TEST(RemovalList, RefusesPathsThatWouldNotBeOneLine) {
    TempDir dir;
    const std::string list = dir.write("data/remList.txt", "");
    EXPECT_FALSE(appendToRemovalList(list, ""));
    EXPECT_FALSE(appendToRemovalList(list, "/a\n/etc/passwd"));
    EXPECT_EQ(TempDir::read(list), "");
}

TEST(RemovalList, AnUnwritableListIsReported) {
    TempDir dir;
    EXPECT_FALSE(appendToRemovalList(dir / "missing-folder/remList.txt", "/x"));
}

}  // namespace

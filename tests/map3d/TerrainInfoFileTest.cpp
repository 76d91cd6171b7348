// "common.ti": the bytes the writer leaves and what the reader makes of them, including the
// forms the reader meets only in files it did not write.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "TempDir.h"
#include "common/FileReplace.h"
#include "map3d/TerrainInfoFile.h"

namespace terrain_info_file_test {

TEST(TerrainInfoFile, WrittenBytesReadBack) {
    TempDir dir;
    struct Case {
        std::list<int> ids;
        std::string text, tail, bytes;
    };
    const Case cases[] = {
        {{7, -12}, "N/A", "N/A", "0\nN/A\n7\n-12\nN/A"},
        {{}, "N/A", "N/A", "0\nN/A\nN/A"},
        {{0, 2147483647}, "text", "", "0\ntext\n0\n2147483647\n"},
    };
    for (const Case& c : cases) {
        const std::string path = dir / "common.ti";
        ASSERT_TRUE(writeTIFile(path, c.text, c.ids, c.tail));
        std::string bytes;
        ASSERT_TRUE(files::readWholeFile(path, bytes));
        EXPECT_EQ(bytes, c.bytes);
        std::string text = "old", tail = "old";
        EXPECT_EQ(parseTIFile(path, &text, &tail), c.ids);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(tail, c.tail);
    }
}

// Files the writer does not make: what each line becomes.
TEST(TerrainInfoFile, ForeignForms) {
    struct Case {
        const char* bytes;
        std::list<int> ids;
        std::string text, tail;
    };
    const Case cases[] = {
        // An empty text value is not read back: the next line takes its place.
        {"0\n\nvalue\n5\nend", {5}, "value", "end"},
        // A tail with line ends: its lines are ids (a line without a number is 0).
        {"0\nN/A\n3\nab\ncd\nlast", {3, 0, 0}, "N/A", "last"},
        // Leading blanks, digits up to the first non-digit, out of range to the nearest int.
        {"0\nN/A\n  42x\n-7 8\n99999999999\n", {42, -7, 2147483647}, "N/A", ""},
        // No line end at all: only the tail.
        {"0", {}, "", "0"},
    };
    for (const Case& c : cases) {
        std::list<int> ids;
        std::string text, tail;
        ASSERT_TRUE(parseTIText(c.bytes, ids, text, tail)) << c.bytes;
        EXPECT_EQ(ids, c.ids) << c.bytes;
        EXPECT_EQ(text, c.text) << c.bytes;
        EXPECT_EQ(tail, c.tail) << c.bytes;
    }
}

TEST(TerrainInfoFile, WrongVersionAndMissingFile) {
    TempDir dir;
    const std::string path = dir.write("common.ti", "1\nN/A\n5\nN/A");
    std::string text = "kept", tail = "kept";
    testing::internal::CaptureStdout();
    EXPECT_TRUE(parseTIFile(path, &text, &tail).empty());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Wrong format.\n");
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(tail, "kept");
    EXPECT_TRUE(parseTIFile(dir / "missing.ti", &text, &tail).empty());
    EXPECT_EQ(text, "");
    EXPECT_EQ(tail, "");
    EXPECT_TRUE(parseTIFile(path, nullptr, nullptr).empty());
    // A folder in the file's place cannot be written: reported, nothing else happens.
    dir.write("blocked/common.ti/x", "");
    EXPECT_FALSE(writeTIFile(dir / "blocked/common.ti", "N/A", {1}, "N/A"));
}

}  // namespace terrain_info_file_test

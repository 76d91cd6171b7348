// Background list files: the exact bytes written, what the reader makes of odd files, merging,
// image names and vendor names.
#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <string>
#include <vector>

#include "TempDir.h"
#include "chart/area/BackgroundList.h"

namespace {

TEST(BackgroundList, WritesTheExactLinesAndReadsThemBack) {
    TempDir dir;
    const std::string path = dir / "x.bg";
    // The indices are given out of order on purpose: the writer keeps the order 5, 3 and does not
    // sort. The last line has no line feed.
    ASSERT_TRUE(writeBgFile(path, "X", IArea::IFRH, false, {5, 3}));
    EXPECT_EQ(TempDir::read(path), "X\nPlaceholder\nifrh\n0\n5\n3\nPlaceholder");

    std::string vendor, second, trailer;
    // type and common start with values other than those in the file, so the checks below fail if
    // the parser leaves them alone.
    IArea::BgType type = IArea::VFR;
    bool common = true;
    EXPECT_EQ(parseBgFile(path, &vendor, &second, &type, &common, &trailer), (std::list<int>{5, 3}));
    EXPECT_EQ(vendor, "X");
    EXPECT_EQ(second, "Placeholder");
    EXPECT_EQ(trailer, "Placeholder");
    EXPECT_EQ(type, IArea::IFRH);
    EXPECT_FALSE(common);

    // Kinds 0 and 1 and the common flag; any other kind value is written as "ifrh".
    ASSERT_TRUE(writeBgFile(path, "V", IArea::VFR, true, {}));
    EXPECT_EQ(TempDir::read(path), "V\nPlaceholder\nvfr\n1\nPlaceholder");
    ASSERT_TRUE(writeBgFile(path, "V", IArea::IFR, true, {}));
    EXPECT_EQ(TempDir::read(path), "V\nPlaceholder\nifr\n1\nPlaceholder");
    // 7 is none of the named kinds; the writer falls back to "ifrh" and does not fail.
    ASSERT_TRUE(writeBgFile(path, "V", static_cast<IArea::BgType>(7), true, {}));
    EXPECT_EQ(TempDir::read(path), "V\nPlaceholder\nifrh\n1\nPlaceholder");
}

TEST(BackgroundList, ReadsOddFilesAsTheFormatSays) {
    struct Case {
        const char* name;
        std::string text;
        std::string vendor;
        int type;
        bool common;
        std::list<int> indices;
        std::string trailer;
    };
    // The kind is matched exactly, so "VFR" and "vfr\r" both read as 2, like "ifrh". A file that
    // ends before the kind and flag gives 5 and true. 4294967296 is 2 to the power of 32, whose
    // low 32 bits are 0, so the flag is false; "  -3x" reads as -3 and is true. The first line
    // that is not a number ends the list, and everything from there on is the trailer, even a
    // later valid index such as 9.
    const std::vector<Case> cases = {
        {"upper-case kind", "V\nP\nVFR\n0\n1\nPlaceholder", "V", 2, false, {1}, "Placeholder"},
        {"ifrh kind", "V\nP\nifrh\n0\nPlaceholder", "V", 2, false, {}, "Placeholder"},
        {"ifr kind", "V\nP\nifr\n0\nPlaceholder", "V", 1, false, {}, "Placeholder"},
        {"vendor line only", "V\n", "V", 5, true, {}, ""},
        {"one line without line feed", "V", "", 5, true, {}, "V"},
        {"empty lines before the vendor", "\n\nV\nP\nvfr\n1\n4\nT", "V", 0, true, {4}, "T"},
        {"empty index line reads 0", "V\nP\nvfr\n0\n7\n\n9\nT", "V", 0, false, {7, 0, 9}, "T"},
        {"index beyond 32 bits reads the largest", "V\nP\nvfr\n0\n99999999999\n2\nT", "V", 0, false, {2147483647, 2}, "T"},
        {"letter ends the list", "V\nP\nvfr\n0\n7\n8a\n9\nT", "V", 0, false, {7}, "8a\n9\nT"},
        {"flag as strtol reads it", "V\nP\nvfr\n  -3x\nT", "V", 0, true, {}, "T"},
        {"flag 0 as a 32-bit value", "V\nP\nvfr\n4294967296\nT", "V", 0, false, {}, "T"},
        {"carriage returns kept", "V\r\nP\r\nvfr\r\n0\r\n7\r\n8\r\nT", "V\r", 2, false, {}, "7\r\n8\r\nT"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write("c.bg", c.text);
        std::string vendor, trailer;
        // Neither variable has a starting value, so the parser must set both, even for a file that
        // stops after the vendor.
        IArea::BgType type;
        bool common;
        EXPECT_EQ(parseBgFile(path, &vendor, nullptr, &type, &common, &trailer), c.indices);
        EXPECT_EQ(vendor, c.vendor);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(common, c.common);
        EXPECT_EQ(trailer, c.trailer);
    }

    IArea::BgType type;
    // Starts as false so that the true expected below can only come from the parser, which sets
    // its defaults for a missing file too.
    bool common = false;
    EXPECT_TRUE(parseBgFile(dir / "missing.bg", nullptr, nullptr, &type, &common, nullptr).empty());
    EXPECT_EQ(type, bglist::kNoKind);
    EXPECT_TRUE(common);
}

TEST(BackgroundList, MergeUnitesWithTheFileOrWritesTheListAsGiven) {
    TempDir dir;
    const std::string path = dir / "m.bg";
    ASSERT_TRUE(writeBgFile(path, "Old", IArea::IFR, true, {7, 3}));
    // The indices of both lists are united, sorted and freed of duplicates: {7, 3} with {5, 3}
    // gives 3, 5, 7. Vendor, kind and flag come from the call, not from the old file.
    ASSERT_TRUE(mergeBgFile(path, "New", IArea::VFR, false, {5, 3}));
    EXPECT_EQ(TempDir::read(path), "New\nPlaceholder\nvfr\n0\n3\n5\n7\nPlaceholder");

    const std::string fresh = dir / "fresh.bg";
    // With no file to unite with, the list is written untouched, including its order and the
    // second 5.
    ASSERT_TRUE(mergeBgFile(fresh, "N", IArea::VFR, false, {5, 3, 5}));
    EXPECT_EQ(parseBgFile(fresh, nullptr, nullptr, nullptr, nullptr, nullptr), (std::list<int>{5, 3, 5}));
}

TEST(BackgroundList, AFailedWriteKeepsTheOldListAndLeavesNoTemporaryFile) {
    TempDir dir;
    // A folder where the list goes cannot be replaced by the rename.
    std::filesystem::create_directory(dir / "taken.bg");
    EXPECT_FALSE(writeBgFile(dir / "taken.bg", "V", IArea::VFR, false, {1}));
    // The folder does not exist, and the writer does not create it.
    EXPECT_FALSE(writeBgFile(dir / "nofolder/x.bg", "V", IArea::VFR, false, {1}));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
    // Only the folder made above may remain; a temporary file left by either failed write would be
    // listed here.
    EXPECT_EQ(names, std::vector<std::string>{"taken.bg"});
}

TEST(BackgroundList, ImageNamesAndPaths) {
    IArea::BgType type = IArea::NONE;
    int index = -1;
    EXPECT_TRUE(parseBgFileName("ifrh_17.png", type, index));
    EXPECT_EQ(type, IArea::IFRH);
    EXPECT_EQ(index, 17);
    // Text after ".png" is accepted, and the index still comes from the digits before it.
    EXPECT_TRUE(parseBgFileName("vfr_431575.png.old", type, index));
    EXPECT_EQ(type, IArea::VFR);
    EXPECT_EQ(index, 431575);
    EXPECT_TRUE(parseBgFileName("ifr_3.png", type, index));
    EXPECT_EQ(type, IArea::IFR);
    // Rejected are a missing number, a letter after the digits, an incomplete or different
    // extension and an upper-case prefix.
    for (const char* bad : {"vfr_.png", "vfr_1.pn", "vfr_12.jpg", "VFR_12.png", "ifrh_1x.png", "vfr_1.pn", "x"})
        EXPECT_FALSE(parseBgFileName(bad, type, index)) << bad;

    EXPECT_EQ(bgImagePath(bgVendorFolder("/f/", "Me"), IArea::IFRH, 42), "/f/Me_Backgrounds/ifrh_42.png");
    EXPECT_EQ(bgImagePrefix(IArea::VFR), "vfr_");
    // An unknown kind gets the "ifrh_" prefix, the same fallback the list writer uses.
    EXPECT_EQ(bgImagePrefix(static_cast<IArea::BgType>(bglist::kNoKind)), "ifrh_");
}

TEST(BackgroundList, VendorNamesStayOnePathComponentOnOneLine) {
    for (const char* good : {"Me", "icao", "ICAO2", "my charts", "..x"}) EXPECT_TRUE(isValidBgVendorName(good)) << good;
    // The name with a zero byte needs its length given; built from the literal alone it would end
    // at the zero and become "a", a valid name. Line breaks are refused because the vendor is one
    // line of the list file, and slashes because it is part of a folder name.
    for (const std::string& bad : std::vector<std::string>{"", ".", "..", "a/b", "a\\b", "a\nb", "a\rb", std::string("a\0b", 3)})
        EXPECT_FALSE(isValidBgVendorName(bad)) << bad;
}

}  // namespace

// Static area data: calculated and stored at the first load, read back later, recalculated when
// the flag, the version or the caller asks for it; the file replaced only by a complete write;
// damaged files read without harm.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TempDir.h"
#include "chart/area/AreaLog.h"
#include "chart/area/AreaStaticData.h"
#include "chart/area/AreaTree.h"
#include "common/IniFile.h"

namespace {

// captureLog is a free function with no object of its own, so the lines land here at namespace
// scope, and SetUp empties them before each test.
std::vector<std::string> loggedLines;
void captureLog(const std::string& line) {
    loggedLines.push_back(line);
}

// Element k of the sub-chart has the static bytes (4, k, k + 1); the missing ones cannot be built.
class FakeSubChart : public IStaticDataSource {
public:
    // built counts refused calls as well as answered ones, so a test that expects 0 proves that
    // the source was not asked at all.
    bool getStaticData(int localIndex, unsigned char out[3]) override {
        ++built;
        // Only the presence of the key counts, not the bool stored with it. out stays untouched on
        // refusal, so the marker bytes a test finds afterwards come from the caller.
        if (missing.count(localIndex)) return false;
        out[0] = 4;
        out[1] = static_cast<unsigned char>(localIndex);
        out[2] = static_cast<unsigned char>(localIndex + 1);
        return true;
    }
    void onCalculationStart() override { ++starts; }
    void onAreaVisited(int visited) override { lastVisited = visited; }
    std::map<int, bool> missing;
    int built = 0;
    int starts = 0;
    int lastVisited = 0;
};

// Four bytes, lowest first: 18171 is 0x46FB and becomes FB 46 00 00. The cast to unsigned makes
// the shift work on the bit pattern, which the negative counts in the damaged files need.
std::string le32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

// All tests share one tree, built once for the suite. Ids and bytes put into its leaves outlive
// the test that put them there, so TearDown has to clear them.
class AreaStaticDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { tree = new AreaTree(); }
    static void TearDownTestSuite() {
        delete tree;
        tree = nullptr;
    }
    void SetUp() override {
        loggedLines.clear();
        setAreaLogSink(captureLog);
        dataPath = dir / "AreaLeafesAcc.dat";
    }
    void TearDown() override {
        setAreaLogSink(nullptr);
        clearLeaves();
    }
    static AreaLeaf* leaf(int index) { return static_cast<AreaLeaf*>(tree->get(index)); }
    static void clearLeaves() {
        // These are the leaves cleared between tests. A test that fills another leaf must add it
        // here, or its contents reach the next test through the shared tree.
        for (int i : {7, 8, 18170, 18171, 431575}) {
            leaf(i)->elementIds.clear();
            leaf(i)->staticData.clear();
        }
    }
    // The sub-chart 2 ids: leaf 18171 gets locals 1, 2, leaf 7 local 3, leaf 431575 local 1.
    static void mergeIds() {
        // The sub-chart number sits above the low 23 bits, so local 1 of sub-chart 2 is 16777216 |
        // 1 = 16777217. Four ids are entered in all, which is the number of builds a full
        // calculation makes.
        const int s = 2 << 23;
        leaf(18171)->elementIds = {s | 1, s | 2};
        leaf(7)->elementIds = {s | 3};
        leaf(431575)->elementIds = {s | 1};
    }
    std::string flag() { return IniFile(dataPath + ".dirty").get("", "dirty"); }
    std::string expectedFile() {
        // Depth-first order of the leaves: 7, 18171, 431575.
        return le32(2) + le32(7) + le32(1) + "\x04\x03\x04" + le32(18171) + le32(2) + "\x04\x01\x02\x04\x02\x03" +
               le32(431575) + le32(1) + "\x04\x01\x02";
    }

    static AreaTree* tree;
    TempDir dir;
    std::string dataPath;
    FakeSubChart sub;
};
AreaTree* AreaStaticDataTest::tree = nullptr;

TEST_F(AreaStaticDataTest, FirstLoadCalculatesAndStoresLaterLoadsRead) {
    mergeIds();
    leaf(8)->elementIds = {5};  // an earlier sub-chart's id, bytes already there
    // One id with three bytes is already complete, so the merge has nothing to calculate for this
    // leaf.
    leaf(8)->staticData = {9, 9, 9};
    EXPECT_EQ(mergeAreaStaticData(dataPath, "Area", tree->areas(), sub, false), StaticDataOutcome::Calculated);
    EXPECT_EQ(sub.starts, 1);
    EXPECT_EQ(sub.lastVisited, areatree::kAreaCount);
    EXPECT_EQ(TempDir::read(dataPath), expectedFile());  // leaf 8 got nothing new: no record
    EXPECT_EQ(flag(), "0");
    EXPECT_FALSE(std::filesystem::exists(dataPath + ".tmp"));
    EXPECT_EQ(leaf(18171)->staticData, (std::vector<uint8_t>{4, 1, 2, 4, 2, 3}));
    EXPECT_TRUE(checkStaticDataSanity(tree->areas(), 0));

    clearLeaves();
    // The ids have to be back before the sanity check below, because it compares the number of
    // bytes with the number of ids.
    mergeIds();
    // A fresh source starts its counters at 0, so built and starts show that the bytes came from
    // the file alone.
    FakeSubChart later;
    EXPECT_EQ(mergeAreaStaticData(dataPath, "Area", tree->areas(), later, false), StaticDataOutcome::Read);
    EXPECT_EQ(later.built, 0);
    EXPECT_EQ(later.starts, 0);
    EXPECT_EQ(leaf(18171)->staticData, (std::vector<uint8_t>{4, 1, 2, 4, 2, 3}));
    EXPECT_EQ(leaf(431575)->staticData, (std::vector<uint8_t>{4, 1, 2}));
    EXPECT_TRUE(checkStaticDataSanity(tree->areas(), 0));
    EXPECT_TRUE(loggedLines.empty());
}

TEST_F(AreaStaticDataTest, FlagVersionAndForceRecalculate) {
    struct Case {
        const char* what;
        std::string file;
        const char* flagText;
        bool force;
    };
    // The first three cases each change one thing in an otherwise current state: the flag, the
    // first four bytes or the force argument. The last has a single byte where the version needs
    // four, beside an empty flag file.
    const Case cases[] = {
        {"flag left at 1", expectedFile(), "dirty = 1\n", false},
        {"version 1", le32(1) + expectedFile().substr(4), "dirty = 0\n", false},
        {"forced", expectedFile(), "dirty = 0\n", true},
        {"file too short for a version", "\x02", "", false},
    };
    for (const Case& c : cases) {
        clearLeaves();
        mergeIds();
        dir.write("AreaLeafesAcc.dat", c.file);
        dir.write("AreaLeafesAcc.dat.dirty", c.flagText);
        FakeSubChart s;
        EXPECT_EQ(mergeAreaStaticData(dataPath, "Area", tree->areas(), s, c.force), StaticDataOutcome::Calculated)
            << c.what;
        // Leaves 7, 18171 and 431575 hold 1 + 2 + 1 elements, and each is built once.
        EXPECT_EQ(s.built, 4) << c.what;
        EXPECT_EQ(flag(), "0") << c.what;
        EXPECT_EQ(TempDir::read(dataPath), expectedFile()) << c.what;
    }
}

TEST_F(AreaStaticDataTest, UnbuildableElementGetsTheMarker) {
    mergeIds();
    sub.missing[2] = true;
    mergeAreaStaticData(dataPath, "Area", tree->areas(), sub, false);
    // The refused element still takes up three bytes, so triple k goes on belonging to id k.
    EXPECT_EQ(leaf(18171)->staticData, (std::vector<uint8_t>{4, 1, 2, 255, 255, 255}));
    EXPECT_NE(TempDir::read(dataPath).find("\x04\x01\x02\xFF\xFF\xFF"), std::string::npos);
}

TEST_F(AreaStaticDataTest, FailedWriteKeepsTheOldFileAndTheFlag) {
    mergeIds();
    dir.write("AreaLeafesAcc.dat", "old");
    // The temporary file cannot be made: a folder has its name.
    std::filesystem::create_directories(dataPath + ".tmp");
    EXPECT_EQ(mergeAreaStaticData(dataPath, "Area", tree->areas(), sub, true), StaticDataOutcome::CalculatedUnsaved);
    EXPECT_EQ(TempDir::read(dataPath), "old");
    // The test writes no flag file, so this 1 was set by the call itself and stayed because the
    // write failed.
    EXPECT_EQ(flag(), "1");  // calculated again next time
    EXPECT_EQ(loggedLines.size(), 1u);
    // The leaves have their bytes anyway.
    EXPECT_TRUE(checkStaticDataSanity(tree->areas(), 0));
}

TEST_F(AreaStaticDataTest, SanityCheck) {
    leaf(18171)->elementIds = {1, 2, 3, 4};
    // Four ids need 4 * 3 = 12 bytes; the 9 bytes tried next are one element short.
    leaf(18171)->staticData.assign(12, 0);
    EXPECT_TRUE(checkStaticDataSanity(tree->areas(), 0));
    leaf(18171)->staticData.assign(9, 0);
    EXPECT_FALSE(checkStaticDataSanity(tree->areas(), 0));
    // The last argument is the area where the check starts: 0 covers the whole tree, 18171 only
    // the faulty leaf, and 7 an empty leaf where no ids match no bytes.
    EXPECT_FALSE(checkStaticDataSanity(tree->areas(), 18171));
    EXPECT_TRUE(checkStaticDataSanity(tree->areas(), 7));
}

// Damaged files: what the reader takes is whole records only, a count that does not fit ends
// the reading with one log line, and the sanity check then asks for a recalculation.
TEST_F(AreaStaticDataTest, DamagedFilesAreReadWithoutHarm) {
    const std::string good = expectedFile();
    // Cuts start at 4 because a file without a whole version is recalculated, not read. Cuts at 4,
    // 15 and 29 fall exactly between records; there the sanity check fails because the later
    // leaves have ids but no bytes.
    for (std::size_t cut = 4; cut < good.size(); ++cut) {
        clearLeaves();
        mergeIds();
        dir.write("AreaLeafesAcc.dat", good.substr(0, cut));
        dir.write("AreaLeafesAcc.dat.dirty", "dirty = 0\n");
        EXPECT_EQ(mergeAreaStaticData(dataPath, "Area", tree->areas(), sub, false), StaticDataOutcome::Read) << cut;
        for (int i : {7, 18171, 431575}) EXPECT_EQ(leaf(i)->staticData.size() % 3, 0u) << cut;
        EXPECT_FALSE(checkStaticDataSanity(tree->areas(), 0)) << cut;
    }
    struct Case {
        const char* what;
        std::string file;
        std::vector<uint8_t> leaf7;
        std::size_t logLines;
    };
    // A count that is zero, negative or too large ends the reading, so the valid leaf 7 record
    // after the zero count is not taken. Area 6 is an inner one: its three bytes are passed over
    // and the next record is still found. Index 431576 is one past the last area and stops the
    // reading without a log line.
    const Case cases[] = {
        {"huge count", le32(2) + le32(7) + le32(0x7FFFFFFF) + "\x01\x02\x03", {}, 1},
        {"zero count", le32(2) + le32(7) + le32(0) + le32(7) + le32(1) + "\x01\x02\x03", {}, 1},
        {"negative count", le32(2) + le32(7) + le32(-1) + "\x01\x02\x03", {}, 1},
        {"inner area skipped", le32(2) + le32(6) + le32(1) + "\x09\x09\x09" + le32(7) + le32(1) + "\x01\x02\x03", {1, 2, 3}, 0},
        {"leaf index out of range stops", le32(2) + le32(431576) + le32(1) + "\x09\x09\x09" + le32(7) + le32(1) + "\x01\x02\x03",
         {}, 0},
    };
    for (const Case& c : cases) {
        clearLeaves();
        loggedLines.clear();
        // The flag file still says 0 from the loop above, so these files are read and not
        // recalculated. No ids are entered, which shows that reading does not depend on them.
        dir.write("AreaLeafesAcc.dat", c.file);
        EXPECT_EQ(mergeAreaStaticData(dataPath, "Area", tree->areas(), sub, false), StaticDataOutcome::Read) << c.what;
        EXPECT_EQ(leaf(7)->staticData, c.leaf7) << c.what;
        EXPECT_EQ(loggedLines.size(), c.logLines) << c.what;
    }
}

}  // namespace

// The name trie: its search, removal and key lists; Names.dat written and read back, merged
// through windows of any size, and refused without harm when it is damaged.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TestPaths.h"
#include "chart/area/AreaLog.h"
#include "chart/area/IIndexCorrectionCallback.h"
#include "chart/area/Trie.h"

namespace trie_test {

namespace {

std::vector<std::string> loggedLines;
void captureLog(const std::string& line) {
    loggedLines.push_back(line);
}

class TrieTest : public ::testing::Test {
protected:
    void SetUp() override {
        loggedLines.clear();
        setAreaLogSink(captureLog);
    }
    void TearDown() override { setAreaLogSink(nullptr); }
    TempDir dir;
};

// Local index l of sub-chart 3 becomes (3 << 23) | l; negative numbers pass unchanged.
class SubChartThree : public IIndexCorrectionCallback {
public:
    void OnIndexCorrect(int& id, int local) override { id = local < 0 ? local : ((local & 0x7FFFFF) | (3 << 23)); }
    IChartElement* getChartElementWhileLoading(int) override { return nullptr; }
};

std::string bytesOf(Trie& t) {
    std::ostringstream out;
    t.save(out);
    return out.str();
}

void exampleTrie(Trie& t) {
    t.insert("EDDM", 5);
    t.insert("EDDMX", 7);
    t.insert("EDDN", 9);
}

TEST_F(TrieTest, MatchingTable) {
    Trie t;
    exampleTrie(t);
    EXPECT_EQ(t.getSubtreeCount(), 3);
    struct Case {
        const char* key;
        int limit;
        std::list<int> expected;
    };
    const Case cases[] = {
        {"EDD", 10, {5, 7, 9}}, {"EDD", 2, {}},   {"EDDM", 1, {5}},   {"EDDM", 2, {5, 7}},
        {"EDDQ", 10, {}},       {"eddm", 10, {}}, {"", 3, {5, 7, 9}}, {"EDDMXY", 10, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(t.getMatching(std::string(c.key), c.limit), c.expected) << c.key << " " << c.limit;
    EXPECT_EQ(t.createIdentifierList(""), (std::list<std::string>{"EDDM", "EDDMX", "EDDN"}));
    EXPECT_EQ(t.createIdentifierList("x"), (std::list<std::string>{"xEDDM", "xEDDMX", "xEDDN"}));
    // The list forms consume their key.
    std::list<char> key = StringToList("EDDM");
    EXPECT_TRUE(t.isElement(&key));
    EXPECT_TRUE(key.empty());
}

TEST_F(TrieTest, RemovalPrunesButKeepsCounts) {
    Trie t;
    exampleTrie(t);
    EXPECT_FALSE(t.isElement(std::string("EDD")));
    EXPECT_TRUE(t.isElement(std::string("EDDM")));
    EXPECT_FALSE(t.removeElement(5));
    EXPECT_FALSE(t.isElement(std::string("EDDM")));
    ASSERT_NE(t.getChild('E')->getChild('D')->getChild('D')->getChild('M'), nullptr);  // kept for EDDMX
    EXPECT_EQ(t.getSubtreeCount(), 3);
    t.removeElement(7);
    EXPECT_EQ(t.getChild('E')->getChild('D')->getChild('D')->getChild('M'), nullptr);
    EXPECT_EQ(t.getAllElements(), std::list<int>{9});
    EXPECT_TRUE(t.removeElement(9));
}

TEST_F(TrieTest, DuplicatesAndSignedByteOrder) {
    Trie t;
    t.insert("A", 1);
    t.insert("A", 1);
    t.insert(std::string("\xC3\x84"), 2);
    EXPECT_EQ(t.getAllElements(), (std::list<int>{2, 1, 1}));
    EXPECT_EQ(t.createIdentifierList(""), (std::list<std::string>{"\xC3\x84", "A"}));
    EXPECT_EQ(bytesOf(t).substr(0, 5), std::string("\x02\x00\x00\x00\xC3", 5));
}

TEST_F(TrieTest, NamesFileBytes) {
    Trie t;
    t.insert("A", 5);
    // c=1, 'A', child {c=0, count=1, n=1, 5}, count=1, n=0
    const std::string expected("\x01\x00\x00\x00"
                               "A"
                               "\x00\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x05\x00\x00\x00"
                               "\x01\x00\x00\x00\x00\x00\x00\x00",
                               29);
    EXPECT_EQ(bytesOf(t), expected);
}

// The same trie written by Python's struct (names_reference.py).
TEST_F(TrieTest, WriterMatchesTheIndependentEncoder) {
    Trie t;
    exampleTrie(t);
    EXPECT_TRUE(bytesOf(t) == TempDir::read(testpaths::sourceDir() + "/fuzz/corpus/names/eddm_eddmx_eddn.dat"));
}

TEST_F(TrieTest, SaveLoadAndMergeTwice) {
    Trie t;
    exampleTrie(t);
    t.insert("", -4);  // a user-made id under the empty key
    const std::string path = dir / "Names.dat";
    ASSERT_TRUE(SaveTrie(&t, path));
    Trie* loaded = LoadTrie(path);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(bytesOf(*loaded), bytesOf(t));
    delete loaded;
    EXPECT_EQ(LoadTrie(dir / "missing.dat"), nullptr);

    Trie merged;
    SubChartThree sub;
    merged.mergeLoad(path, &sub);
    merged.mergeLoad(path, &sub);
    EXPECT_EQ(merged.getSubtreeCount(), 8);
    const int s = 3 << 23;
    EXPECT_EQ(merged.getMatching(std::string("EDDM"), 100), (std::list<int>{s | 5, s | 5, s | 7, s | 7}));
    EXPECT_EQ(merged.getIds(), (std::vector<int32_t>{-4, -4}));
    EXPECT_TRUE(loggedLines.empty());
}

// Many names, and one name with many ids, read through windows far smaller than the file.
TEST_F(TrieTest, SmallWindowsReadTheSameAsAWholeLoad) {
    Trie t;
    for (int i = 0; i < 3000; ++i) t.insert("N" + std::to_string(i * 7919 % 10007), i);
    for (int i = 0; i < 500; ++i) t.insert("MANY", 100000 + i);
    const std::string path = dir / "Names.dat";
    ASSERT_TRUE(SaveTrie(&t, path));
    // The fuzz target's 13 bytes in steps of 3 among them: no node is lost where it straddles the
    // window's end.
    const std::pair<unsigned, unsigned long> windows[] = {{13, 3}, {16, 4}, {17, 4}, {64, 16}, {1000, 250}, {100000, 25000}};
    for (const auto& [window, threshold] : windows) {
        PartialFile file(path, window, threshold);
        ASSERT_TRUE(file.good());
        Trie merged;
        EXPECT_TRUE(merged.mergeLoad(file, nullptr)) << window;
        EXPECT_TRUE(bytesOf(merged) == bytesOf(t)) << window;
    }
}

std::string le32(int32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return s;
}

// Damaged files: every cut of a good file, and counts that do not fit. Each gives one log line and
// leaves the program running; the loader gives no trie.
TEST_F(TrieTest, DamagedFilesStopTheirMerge) {
    Trie t;
    exampleTrie(t);
    const std::string good = bytesOf(t);
    std::vector<std::pair<std::string, std::string>> corpus;
    for (std::size_t cut = 0; cut < good.size(); ++cut) corpus.emplace_back("cut at " + std::to_string(cut), good.substr(0, cut));
    corpus.emplace_back("negative child count", le32(-1) + le32(0) + le32(0));
    corpus.emplace_back("huge child count", le32(0x7FFFFFFF) + std::string(64, '\0'));
    corpus.emplace_back("negative id count", le32(0) + le32(1) + le32(-5));
    corpus.emplace_back("huge id count", le32(0) + le32(1) + le32(0x40000000) + le32(1));
    std::string deep;
    for (int i = 0; i < Trie::kMaxDepth + 5; ++i) deep += le32(1) + "A";
    deep += le32(0) + le32(0) + le32(0);
    for (int i = 0; i < Trie::kMaxDepth + 5; ++i) deep += le32(0) + le32(0);
    corpus.emplace_back("nesting too deep", deep);
    // Found by fuzzing: a root with no children, subtree count -134217728 and six ids, then 21
    // stray bytes. The merge refused it while the whole read took it.
    corpus.emplace_back("negative subtree count",
                        TempDir::read(testpaths::sourceDir() + "/fuzz/corpus/names/names-negative-subtree-count.bin"));
    for (const auto& c : corpus) {
        loggedLines.clear();
        const std::string path = dir.write("Names.dat", c.second);
        Trie merged;
        merged.mergeLoad(path, nullptr);
        EXPECT_EQ(loggedLines.size(), 1u) << c.first;
        Trie* loaded = LoadTrie(path);
        EXPECT_EQ(loaded, nullptr) << c.first;
        delete loaded;
    }
    // Missing: nothing merged, nothing logged.
    loggedLines.clear();
    Trie merged;
    merged.mergeLoad(dir / "missing.dat", nullptr);
    EXPECT_TRUE(loggedLines.empty());
    EXPECT_EQ(merged.getSubtreeCount(), 0);
}

// Subtree counts that cannot be true: the merge refuses the file (one log line) instead of adding
// them up past int32, and what was merged before it stays.
TEST_F(TrieTest, ImpossibleSubtreeCountsRefuseTheMerge) {
    const std::string overflow = le32(2) + "A" + le32(0) + le32(0x7FFFFFFF) + le32(0) + "A" + le32(0) + le32(1) +
                                 le32(0) + le32(2) + le32(0);
    const std::pair<const char*, std::string> cases[] = {
        {"two counts that overflow on one merged node", overflow},
        {"a negative count", le32(0) + le32(-795803648) + le32(0)},
    };
    for (const auto& c : cases) {
        loggedLines.clear();
        Trie merged;
        merged.insert("EDDM", 7);
        merged.mergeLoad(dir.write("Names.dat", c.second), nullptr);
        EXPECT_EQ(loggedLines.size(), 1u) << c.first;
        EXPECT_EQ(merged.getSubtreeCount(), 1) << c.first;
        EXPECT_EQ(merged.getMatching("EDDM", 10).size(), 1u) << c.first;
    }
}

}  // namespace

}  // namespace trie_test

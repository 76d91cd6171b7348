/*
 * Checks a raw recording in both directions: RawLogger writes the blocks to a data file and one
 * index entry per block, and RawPlayer hands them back paced by their time stamps. Some tests
 * record with the logger, while others forge the index bytes by hand to give the player cut or
 * impossible entries. Playback is polled, and each poll yields a block or nothing. The player
 * counts its first interval from its construction or from the last jump, so the manual clock must
 * be in place before whichever of the two starts the timing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sensors/RawLogger.h"
#include "sensors/RawPlayer.h"
#include "TempDir.h"
#include "common/timing.h"

namespace {
// Three 32-bit values, lowest byte first, whatever the byte order of the host. For example,
// entry(5, 1100, 7) gives 05 00 00 00, 4C 04 00 00, 07 00 00 00. A length of -1 becomes four FF
// bytes.
std::string entry(uint32_t offset, uint32_t timeStamp, int32_t length) {
    std::string out;
    for (uint32_t v : {offset, timeStamp, static_cast<uint32_t>(length)})
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return out;
}

// The block read() hands out now, or "<none>" when nothing is due.
std::string next(RawPlayer& player) {
    int length = -1;
    const char* bytes = player.read(length);
    if (!bytes) return length == 0 ? "<none>" : "<none, length " + std::to_string(length) + ">";
    return std::string(bytes, static_cast<size_t>(length));
}

// Logs one block per (text, time stamp) pair.
void writeLog(const TempDir& dir, const std::vector<std::pair<std::string, unsigned>>& blocks) {
    testing::internal::CaptureStdout();
    // The logger ends with this function, so the callers open the files only after it is gone.
    RawLogger logger(dir / "raw.dat", dir / "raw.idx");
    for (const auto& b : blocks) logger.log(b.first.data(), static_cast<int>(b.first.size()), b.second);
    testing::internal::GetCapturedStdout();
}
}  // namespace

TEST(RawStreamLog, LoggerWritesBlocksAndTwelveByteEntries) {
    TempDir dir;
    testing::internal::CaptureStdout();
    {
        RawLogger logger(dir / "raw.dat", dir / "raw.idx");
        logger.log("ABCDE", 5, 1000);
        logger.log("fghijkl", 7, 1100);
        logger.log(nullptr, 4, 1200);  // nothing to write: ignored
        logger.log("x", -1, 1300);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Logging Raw Data: " + (dir / "raw.dat") + " " + (dir / "raw.idx") + "\n");
    EXPECT_EQ(TempDir::read(dir / "raw.dat"), "ABCDEfghijkl");
    // The second offset, 5, is the length of the first block. The two ignored calls leave neither
    // data nor an entry.
    EXPECT_EQ(TempDir::read(dir / "raw.idx"), entry(0, 1000, 5) + entry(5, 1100, 7));
}

TEST(RawStreamLog, LoggerReplacesAnOldRecording) {
    TempDir dir;
    dir.write("raw.dat", "old old old");
    dir.write("raw.idx", entry(0, 1, 11));
    writeLog(dir, {{"new", 5}});
    EXPECT_EQ(TempDir::read(dir / "raw.dat"), "new");
    // Offset 0, not 11: the old data is replaced and not appended to.
    EXPECT_EQ(TempDir::read(dir / "raw.idx"), entry(0, 5, 3));
}

TEST(RawStreamLog, PlayerPacesBlocksByTheirTimeStampsAndLoops) {
    // The second start puts the wrap of the 32-bit millisecond clock between two blocks.
    for (uint64_t startMs : {uint64_t(5000), (uint64_t(1) << 32) - 150}) {
        SCOPED_TRACE(startMs);
        TempDir dir;
        // The clock takes microseconds. With the second start the 32-bit count wraps 150 ms in,
        // after "one" at 100 ms and before "two" at 205 ms.
        ManualClock clock(startMs * 1000);
        ScopedClock scoped(clock);
        writeLog(dir, {{"zero", 0}, {"one", 100}, {"two", 200}});
        RawPlayer player(dir / "raw.dat", dir / "raw.idx");
        ASSERT_EQ(player.getEntryCount(), 3u);
        // Entry 0 only marks the start of the timing. The first block handed out is entry 1, due
        // 100 - 0 = 100 ms after construction.
        EXPECT_EQ(next(player), "<none>");
        clock.advanceMilliSecs(99);
        EXPECT_EQ(next(player), "<none>");
        clock.advanceMilliSecs(1);
        EXPECT_EQ(next(player), "one");
        clock.advanceMilliSecs(60);
        EXPECT_EQ(next(player), "<none>");
        // 60 + 45 = 105 ms since "one", which is 5 ms late.
        clock.advanceMilliSecs(45);  // late: delivered, and the next interval counts from now
        EXPECT_EQ(next(player), "two");
        EXPECT_EQ(next(player), "zero");  // wraps at once
        clock.advanceMilliSecs(99);
        EXPECT_EQ(next(player), "<none>");
        clock.advanceMilliSecs(1);
        EXPECT_EQ(next(player), "one");
    }
}

TEST(RawStreamLog, PlayerReadsWholeEntriesOnly) {
    TempDir dir;
    dir.write("raw.dat", "aaaabbb");
    // 30 bytes: two entries and a cut third one.
    dir.write("raw.idx", entry(0, 0, 4) + entry(4, 0, 3) + entry(7, 0, 9).substr(0, 6));
    RawPlayer player(dir / "raw.dat", dir / "raw.idx");
    EXPECT_EQ(player.getEntryCount(), 2u);
    // Playback begins with entry 1, and equal time stamps mean no wait, so both blocks come
    // without moving a clock.
    EXPECT_EQ(next(player), "bbb");
    EXPECT_EQ(next(player), "aaaa");
}

TEST(RawStreamLog, PlayerSkipsEntriesOutsideTheDataFile) {
    TempDir dir;
    dir.write("raw.dat", "0123456789");
    // The data holds 10 bytes. 8 + 3 = 11 reaches past the end, -1 is no length, and the fourth
    // offset lies far outside. 8 + 2 = 10 just fits, and so does an empty block at 10.
    dir.write("raw.idx", entry(0, 0, 2) + entry(8, 0, 3) + entry(4, 0, -1) + entry(0xFFFFFFF0u, 0, 0x7FFFFFFF) +
                             entry(8, 0, 2) + entry(10, 0, 0));
    testing::internal::CaptureStdout();
    RawPlayer player(dir / "raw.dat", dir / "raw.idx");
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(player.getEntryCount(), 3u);  // (0,2), (8,2) and the empty block at the end
    int length = -1;
    EXPECT_EQ(next(player), "89");
    const char* empty = player.read(length);
    // An empty block is a non-null pointer with length 0, while null means that nothing is due.
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(next(player), "01");
}

TEST(RawStreamLog, SetPlayPosition) {
    TempDir dir;
    ManualClock clock;
    ScopedClock scoped(clock);
    writeLog(dir, {{"0", 0}, {"1", 10}, {"2", 20}, {"3", 30}, {"4", 40}});
    RawPlayer player(dir / "raw.dat", dir / "raw.idx");
    struct Case {
        float fraction;
        size_t index;
    };
    // The index is the fraction times the last index, 4, rounded to the nearest: 0.37 gives 1.48
    // and so 1, 0.38 gives 1.52 and so 2. Fractions outside 0 to 1 are clamped, and NaN counts as
    // 0.
    const std::vector<Case> cases = {{0.5f, 2},  {1.0f, 4}, {0.0f, 0},  {0.37f, 1},
                                     {0.38f, 2}, {1.5f, 4}, {-0.2f, 0}, {std::nanf(""), 0}};
    for (const Case& c : cases) {
        player.setPlayPosition(c.fraction);
        EXPECT_EQ(player.getCurrentIndex(), c.index) << c.fraction;
    }
    // The jump restarts the timing: entry 3 comes 10 ms after it.
    player.setPlayPosition(0.5f);
    clock.advanceMilliSecs(9);
    EXPECT_EQ(next(player), "<none>");
    clock.advanceMilliSecs(1);
    EXPECT_EQ(next(player), "3");
}

TEST(RawStreamLog, PlayerWithoutRecordingPlaysNothing) {
    TempDir dir;
    // Five bytes are less than one 12-byte entry, so this index counts as empty.
    dir.write("empty.idx", "short");
    for (const std::string& index : {dir / "missing.idx", dir / "empty.idx"}) {
        RawPlayer player(dir / "missing.dat", index);
        EXPECT_EQ(player.getEntryCount(), 0u);
        player.setPlayPosition(0.5f);
        player.readCurrentIndex();
        int length = -1;
        EXPECT_EQ(player.read(length), nullptr);
        EXPECT_EQ(length, 0);
    }
}

TEST(RawStreamLog, RecordedBinaryBlocksComeBackByteForByte) {
    TempDir dir;
    std::string binary;
    // 7 is odd, so the products run through all 256 byte values, zero and line ends among them.
    for (int i = 0; i < 600; ++i) binary.push_back(static_cast<char>(i * 7));
    // The explicit length is needed because the literal would otherwise end at its first zero
    // byte.
    writeLog(dir, {{binary, 1}, {std::string("\0\1\0", 3), 2}, {binary.substr(100, 300), 3}});
    RawPlayer player(dir / "raw.dat", dir / "raw.idx");
    // Time stamps only 1 ms apart: polling after each ms returns them in order.
    ManualClock clock;
    ScopedClock scoped(clock);
    // The player was built before the manual clock was installed, so the jump to entry 0 restarts
    // its timing on that clock.
    player.setPlayPosition(0.0f);
    clock.advanceMilliSecs(1);
    EXPECT_EQ(next(player), std::string("\0\1\0", 3));
    clock.advanceMilliSecs(1);
    EXPECT_EQ(next(player), binary.substr(100, 300));
    EXPECT_EQ(next(player), binary);
}

/*
 * Tests three helpers: a hex dump to a stream, a walk over the files of a folder, and an estimate
 * of remaining time from progress updates. The small functions dump and visit turn output and
 * callbacks into values that can be compared. The time tests feed progress and time by hand, so no
 * clock is involved and the order of the updates decides the result.
 */
#include "common/misc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <vector>

#include "common/RemainingTimeCalculator.h"
#include "TempDir.h"

namespace {

std::string dump(const std::string& bytes, bool withText) {
    std::ostringstream out;
    hex_dump(out, bytes.data(), bytes.size(), withText);
    return out.str();
}

TEST(HexDump, Lines) {
    // The length is given because the zero byte would otherwise end the string after one
    // character.
    const std::string three("\x41\x00\xFF", 3);
    // A line holds eight bytes of three columns each. Three bytes leave five free places, hence 15
    // blanks to keep the text column aligned.
    EXPECT_EQ(dump(three, true), "41 00 ff " + std::string(15, ' ') + " | A..\n");
    EXPECT_EQ(dump(three, false), "41 00 ff \n");
    EXPECT_EQ(dump("01234567", true), "30 31 32 33 34 35 36 37  | 01234567\n");
    EXPECT_EQ(dump("012345678", false), "30 31 32 33 34 35 36 37 \n38 \n");
    EXPECT_EQ(dump("", true), "");
    EXPECT_EQ(dump("\t~ \x7F", true), "09 7e 20 7f " + std::string(12, ' ') + " | .~ .\n");

    std::ostringstream none;
    hex_dump(none, nullptr, 5, true);
    EXPECT_EQ(none.str(), "");
}

TEST(HexDump, LeavesTheStreamFormatAsFound) {
    std::ostringstream out;
    out << std::setfill('*');
    // If hex mode or a '0' fill were left behind, 255 would not print as "*255". The chained
    // output also relies on hex_dump returning its stream.
    hex_dump(out, "\x0a", 1, false) << std::setw(4) << 255;
    EXPECT_EQ(out.str(), "0a \n*255");
}

std::vector<std::string> visit(const std::string& folder, bool recursive) {
    std::vector<std::string> seen;
    runForAllFiles(
        folder, [&](const std::string& p) { seen.push_back(p); }, recursive);
    // Directory order is not specified, so the paths are sorted before they are compared.
    std::sort(seen.begin(), seen.end());
    return seen;
}

TEST(RunForAllFiles, VisitsFilesNotFoldersAndNeverFollowsLinks) {
    TempDir dir;
    dir.write("a/x", "1");
    dir.write("a/sub/y", "2");
    dir.write("a/sub/deeper/z", "3");
    // The link points to a folder. It is reported as an entry itself, but no path below "a/link"
    // may appear, even in a recursive walk.
    ASSERT_EQ(::symlink((dir / "a/sub").c_str(), (dir / "a/link").c_str()), 0);
    const std::string a = dir / "a";

    EXPECT_EQ(visit(a, false), (std::vector<std::string>{a + "/link", a + "/x"}));
    EXPECT_EQ(visit(a, true), (std::vector<std::string>{a + "/link", a + "/sub/deeper/z", a + "/sub/y", a + "/x"}));
    EXPECT_EQ(visit(a + "/", true), visit(a, true));
    EXPECT_TRUE(visit(dir / "missing", true).empty());
    EXPECT_TRUE(visit(dir / "a/x", true).empty());  // a file is not a folder
}

TEST(RemainingTime, FirstRateAndIgnoredUpdates) {
    RemainingTimeCalculator estimate(0.0, 0.0, 0.5);
    EXPECT_FALSE(estimate.hasRemainingTime());
    // Only 0.3 has passed and the limit is 0.5, so the sample is dropped. The next one is measured
    // from the start: rate 0.1 / 1.0, and the remaining 0.9 / 0.1 gives 9.
    estimate.update(0.2, 0.3);  // interval too short
    EXPECT_EQ(estimate.getRemainingTime(), 0.0);
    estimate.update(0.1, 1.0);
    EXPECT_NEAR(estimate.getRemainingTime(), 9.0, 1e-12);
    EXPECT_TRUE(estimate.hasRemainingTime());
    estimate.update(0.1, 2.0);      // progress did not move
    estimate.update(0.05, 3.0);     // went backwards
    estimate.update(0.10009, 4.0);  // within the dead band
    EXPECT_NEAR(estimate.getRemainingTime(), 9.0, 1e-12);
}

TEST(RemainingTime, OlderRatesFadeToOneTenthInTenSeconds) {
    RemainingTimeCalculator estimate(0.0, 0.0, 0.5);
    estimate.update(0.1, 1.0);  // rate 0.1 at t = 0.5
    // The ignored step above keeps its start: the next rate is measured from t = 1.
    estimate.update(0.3, 20.0);  // rate 0.2/19 at t = 10.5, ten seconds later
    const double rate = 0.2 / 19.0;
    // Ten seconds between the midpoints leave the old rate a weight of 0.1: 0.01053 * 0.9 + 0.01
    // is about 0.01947, so the remaining 0.7 takes about 35.9 s.
    const double smoothed = rate * 0.9 + 0.1 * 0.1;
    EXPECT_NEAR(estimate.getRemainingTime(), 0.7 / smoothed, 1e-9);

    // A short step weighs in by how far its midpoint moved: here 0.6 s.
    RemainingTimeCalculator close(0.0, 0.0, 0.1);
    close.update(0.1, 1.0);  // rate 0.1 at 0.5
    close.update(0.2, 1.2);  // rate 0.5 at 1.1
    // The factor is ln(10) / 10, which makes the weight 0.1 after ten seconds. For 0.6 s it is
    // about 0.871, so s is about 0.152 and the estimate about 5.28 s.
    const double w = std::exp(-0.6 * 0.23025850929940456);
    const double s = 0.5 * (1 - w) + 0.1 * w;
    EXPECT_NEAR(close.getRemainingTime(), 0.8 / s, 1e-9);
}

}  // namespace

// The committed runway arrow of the procedure previews: its generator writes the same bytes, and
// the engine loads it as an upright arrow on the picture's centre line whose tip reaches the top
// edge (the drawer adds the fifth of the height up to the threshold).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "SourcePicture.h"
#include "TempDir.h"
#include "TestPaths.h"

namespace run_arrow_test {

TEST(RunArrow, CommittedPictureIsWhatTheGeneratorWrites) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not available";
    TempDir dir;
    const std::string fresh = dir / "runArrow.png";
    const std::string command = "python3 '" + testpaths::sourceDir() + "/tools/gen/runarrow/runarrow.py' '" + fresh + "'";
    ASSERT_EQ(0, std::system(command.c_str())) << command;
    EXPECT_TRUE(TempDir::read(fresh) == TempDir::read(testpaths::sourceDir() + "/media/runArrow.png"))
        << "regenerate: python3 tools/gen/runarrow/runarrow.py";
}

using RunArrowPicture = NullDeviceSuite;

TEST_F(RunArrowPicture, UprightOnTheCentreLine) {
    SourcePicture arrow(device_, "media/runArrow.png");
    ASSERT_NE(nullptr, arrow.image);
    EXPECT_EQ(64u, arrow.w());
    EXPECT_EQ(128u, arrow.h());
    // The tip at the top of the centre line, the shaft down to the bottom; clear beside the shaft.
    EXPECT_GT(arrow.alpha(32, 2), 128u);
    EXPECT_GT(arrow.alpha(32, 120), 128u);
    EXPECT_EQ(0u, arrow.alpha(2, 2));
    EXPECT_EQ(0u, arrow.alpha(61, 2));
    EXPECT_EQ(0u, arrow.alpha(4, 100));
    EXPECT_EQ(0u, arrow.alpha(59, 100));
    // The head is wider than the shaft, and the picture is symmetric about the centre line.
    EXPECT_GT(arrow.alpha(8, 50), 128u);
    for (irr::u32 y = 0; y < 128; y += 9)
        for (irr::u32 x = 0; x < 32; x += 3) EXPECT_EQ(arrow.alpha(x, y), arrow.alpha(63 - x, y)) << x << "," << y;
}

}  // namespace run_arrow_test

// The information panels' pictures in media/ are what their committed generator draws: a changed
// generator without new pictures, or a hand-edited picture, shows here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TempDir.h"
#include "TestPaths.h"

namespace panel_media_test {

TEST(PanelMedia, CommittedPicturesAreWhatTheGeneratorDraws) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not available";
    TempDir dir;
    const std::string command =
        "python3 '" + testpaths::sourceDir() + "/tools/gen/panelmedia/panelmedia.py' '" + dir.path() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const char* name : {"onesegment.png", "checkPreview.png", "glider_preview.png", "plane_side.png", "sidePanel.png",
                             "detailsPreview.png"}) {
        const std::string fresh = TempDir::read(dir / name);
        EXPECT_FALSE(fresh.empty()) << name;
        EXPECT_TRUE(fresh == TempDir::read(testpaths::sourceDir() + "/media/" + name))
            << name << ": regenerate with python3 tools/gen/panelmedia/panelmedia.py";
    }
}

}  // namespace panel_media_test

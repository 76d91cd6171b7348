// The committed pictures of the 2D map, as the engine loads them on the null device: every file
// the map names decodes with its size; tinted art is neutral so that the map's colour shows;
// the compass needles turn about the dial's centre; the nose ticks lie across the nose; the
// course lines repeat along u; the plain tiles are opaque and uniform.
#include <IImage.h>
#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "SourcePicture.h"
#include "TestPaths.h"

namespace mapmediatest {
namespace {

using irr::u32;
using irr::video::IImage;
using irr::video::SColor;

using MapMedia = NullDeviceSuite;

// A picture of media/; at() takes shares of its width and height.
struct Picture : SourcePicture {
    Picture(irr::IrrlichtDevice* device, const std::string& name) : SourcePicture(device, "media/" + name) {}
    SColor at(double fx, double fy) const { return atShare(fx, fy); }
};

enum class Art { Drawn, Tinted };

struct Asset {
    const char* name;
    u32 w, h;
    Art art;
};

// Every picture the map loads (the ones other generators make are checked with them).
const Asset kAssets[] = {
    {"plane.png", 128, 128, Art::Tinted},
    {"cross.png", 128, 128, Art::Tinted},
    {"crossGreen.png", 128, 128, Art::Drawn},
    {"terrainGradient.png", 256, 8, Art::Drawn},
    {"course.png", 64, 32, Art::Drawn},
    {"entry.png", 64, 32, Art::Drawn},
    {"proceeding.png", 64, 32, Art::Drawn},
    {"traffic.png", 64, 64, Art::Tinted},
    {"compass_bg.png", 128, 128, Art::Drawn},
    {"compass_needle.png", 128, 128, Art::Drawn},
    {"compass_needle2.png", 128, 128, Art::Drawn},
    {"compass_bg_modern.png", 128, 128, Art::Drawn},
    {"compass_needle_modern.png", 128, 128, Art::Drawn},
    {"compass_needle2_modern.png", 128, 128, Art::Drawn},
    {"zoomwidget.png", 64, 512, Art::Tinted},
    {"zoomwidgetpressed.png", 64, 512, Art::Tinted},
    {"lockbutton_closed.png", 128, 128, Art::Drawn},
    {"lockbutton_open.png", 128, 128, Art::Drawn},
    {"lockbutton_closed_flat.png", 128, 128, Art::Drawn},
    {"lockbutton_open_flat.png", 128, 128, Art::Drawn},
    {"garbage.png", 128, 128, Art::Tinted},
    {"procnob.png", 64, 64, Art::Drawn},
    {"drag.png", 128, 128, Art::Tinted},
    {"label.png", 128, 64, Art::Tinted},
    {"osmLand.png", 256, 256, Art::Drawn},
    {"osmWater.png", 256, 256, Art::Drawn},
    {"osmIce.png", 256, 256, Art::Drawn},
    {"nose.png", 48, 44, Art::Tinted},
    {"nose_segment.png", 4, 12, Art::Tinted},
    {"nose_segment_big.png", 6, 20, Art::Tinted},
    {"map_preview.png", 512, 384, Art::Drawn},
};

TEST_F(MapMedia, EveryPictureLoadsWithItsSizeAndTintedArtIsNeutral) {
    for (const Asset& a : kAssets) {
        SCOPED_TRACE(a.name);
        const Picture p(device_, a.name);
        ASSERT_NE(p.image, nullptr);
        EXPECT_EQ(p.w(), a.w);
        EXPECT_EQ(p.h(), a.h);
        if (a.art != Art::Tinted) continue;
        for (u32 y = 0; y < p.h(); ++y) {
            for (u32 x = 0; x < p.w(); ++x) {
                const SColor c = p.image->getPixel(x, y);
                if (c.getAlpha() == 0) continue;
                ASSERT_LE(std::abs(int(c.getRed()) - int(c.getGreen())), 2) << x << "," << y;
                ASSERT_LE(std::abs(int(c.getRed()) - int(c.getBlue())), 2) << x << "," << y;
            }
        }
    }
    // The other pictures the map loads come from the chart and skin generators.
    for (const char* other : {"white.png", "line.png", "airspaceLine.png", "onedir.png", "centerbutton.png"}) {
        const Picture p(device_, other);
        EXPECT_NE(p.image, nullptr) << other;
    }
}

// The map draws a needle with the dial's size and its pivot at (f, f): 61/128 for the classic
// dial (its shadow lies to the lower right), the middle for the modern one. The needle's hub sits
// there and its north end straight above it.
TEST_F(MapMedia, CompassNeedlesTurnAboutTheDialCentre) {
    struct Case {
        const char* dial;
        const char* needle;
        double f;
    } cases[] = {
        {"compass_bg.png", "compass_needle.png", 61.0 / 128},
        {"compass_bg.png", "compass_needle2.png", 61.0 / 128},
        {"compass_bg_modern.png", "compass_needle_modern.png", 0.5},
        {"compass_bg_modern.png", "compass_needle2_modern.png", 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needle);
        const Picture dial(device_, c.dial), needle(device_, c.needle);
        ASSERT_NE(dial.image, nullptr);
        ASSERT_NE(needle.image, nullptr);
        const double pivot = c.f * 128;
        // The dial is a disc about the pivot: its solid part (not the soft shadow) reaches equally
        // far to both sides along the pivot's row and column.
        const u32 row = u32(pivot);
        u32 left = 128, right = 0, top = 128, bottom = 0;
        for (u32 i = 0; i < 128; ++i) {
            if (dial.image->getPixel(i, row).getAlpha() > 128) left = std::min(left, i), right = std::max(right, i);
            if (dial.image->getPixel(row, i).getAlpha() > 128) top = std::min(top, i), bottom = std::max(bottom, i);
        }
        EXPECT_NEAR((left + right + 1) / 2.0, pivot, 1.0);
        EXPECT_NEAR((top + bottom + 1) / 2.0, pivot, 1.0);
        // The needle is symmetric about the pivot's column, its north end straight above.
        double sum = 0, weight = 0;
        for (u32 y = 0; y < 128; ++y) {
            for (u32 x = 0; x < 128; ++x) {
                const double a = needle.image->getPixel(x, y).getAlpha();
                sum += a * (x + 0.5), weight += a;
            }
        }
        ASSERT_GT(weight, 0);
        EXPECT_NEAR(sum / weight, pivot, 1.0);
        EXPECT_GT(needle.at(c.f, c.f - 0.3).getAlpha(), 200u);
        EXPECT_EQ(needle.at(c.f - 0.3, c.f + 0.3).getAlpha(), 0u);
    }
}

// Nose ticks are drawn turned like the nose line, so their long side must be the height.
TEST_F(MapMedia, NoseTicksLieAcrossTheNose) {
    const Picture nose(device_, "nose.png"), tick(device_, "nose_segment.png"), big(device_, "nose_segment_big.png");
    ASSERT_TRUE(nose.image && tick.image && big.image);
    EXPECT_GT(nose.w(), nose.h());
    EXPECT_GT(tick.h(), tick.w());
    EXPECT_GT(big.h(), tick.h());
    EXPECT_GT(big.w(), tick.w());
}

// Course lines are stretched along the path and repeat along u: the first and last columns meet.
TEST_F(MapMedia, CourseLinesRepeatAlongTheirLength) {
    for (const char* name : {"course.png", "entry.png", "proceeding.png"}) {
        SCOPED_TRACE(name);
        const Picture p(device_, name);
        ASSERT_NE(p.image, nullptr);
        bool visible = false;
        for (u32 y = 0; y < p.h(); ++y) {
            const SColor a = p.image->getPixel(0, y), b = p.image->getPixel(p.w() - 1, y);
            EXPECT_LE(std::abs(int(a.getAlpha()) - int(b.getAlpha())), 8) << y;
            visible = visible || p.image->getPixel(p.w() / 2, y).getAlpha() > 150;
        }
        EXPECT_TRUE(visible);
    }
}

TEST_F(MapMedia, PlainTilesAreOpaqueAndUniform) {
    for (const char* name : {"osmLand.png", "osmWater.png", "osmIce.png", "terrainGradient.png"}) {
        SCOPED_TRACE(name);
        const Picture p(device_, name);
        ASSERT_NE(p.image, nullptr);
        for (u32 y = 0; y < p.h(); ++y)
            for (u32 x = 0; x < p.w(); ++x) ASSERT_EQ(p.image->getPixel(x, y).getAlpha(), 255u) << x << "," << y;
        if (std::string(name) == "terrainGradient.png") continue;
        EXPECT_EQ(p.at(0, 0).color, p.at(0.99, 0.99).color);
    }
    // Water reads as water: bluer than the land.
    const Picture land(device_, "osmLand.png"), water(device_, "osmWater.png");
    EXPECT_GT(int(water.at(0.5, 0.5).getBlue()) - int(water.at(0.5, 0.5).getRed()),
              int(land.at(0.5, 0.5).getBlue()) - int(land.at(0.5, 0.5).getRed()));
}

}  // namespace
}  // namespace mapmediatest

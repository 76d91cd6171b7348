// The sky drawn from vertex colours: the knots reproduce the sky image's filtered lookups within
// the tolerance at every row, and only images that are a plain gradient are taken. (The picture
// against the engine's textured sky box: tests/panels/page_shortcuts_test.cpp.)
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "map3d/SkyGradient.h"

namespace sky_gradient_test {

// The bilinear lookup with clamped edges, in levels, written out apart from the code under test.
float levelAt(const std::vector<irr::video::SColor>& rows, float v, int channel) {
    auto level = [&](std::size_t r) {
        const irr::video::SColor c = rows[r];
        return static_cast<float>(channel == 0 ? c.getRed() : channel == 1 ? c.getGreen() : c.getBlue());
    };
    const float p = std::clamp(v * static_cast<float>(rows.size()) - 0.5f, 0.f, static_cast<float>(rows.size() - 1));
    const std::size_t i = std::min(static_cast<std::size_t>(p), rows.size() - 2);
    return level(i) + (level(i + 1) - level(i)) * (p - static_cast<float>(i));
}

// Worst distance, in levels, between the knots' interpolation and the lookup at every row centre
// and at both ends.
float worstOff(const std::vector<irr::video::SColor>& rows, const std::vector<skygradient::Knot>& knots) {
    float worst = 0.f;
    std::vector<float> vs{knots.front().v, knots.back().v};
    for (std::size_t r = 0; r < rows.size(); ++r) vs.push_back((static_cast<float>(r) + 0.5f) / static_cast<float>(rows.size()));
    for (float v : vs) {
        if (v < knots.front().v || v > knots.back().v) continue;
        std::size_t k = 0;
        while (k + 2 < knots.size() && knots[k + 1].v < v) ++k;
        const float f = (v - knots[k].v) / (knots[k + 1].v - knots[k].v);
        for (int c = 0; c < 3; ++c) {
            const float a = c == 0 ? knots[k].colour.r : c == 1 ? knots[k].colour.g : knots[k].colour.b;
            const float b = c == 0 ? knots[k + 1].colour.r : c == 1 ? knots[k + 1].colour.g : knots[k + 1].colour.b;
            worst = std::max(worst, std::fabs((a + (b - a) * f) * 255.f - levelAt(rows, v, c)));
        }
    }
    return worst;
}

struct SkyGradientImages : ::testing::Test {
    SkyGradientImages() : device(irr::createDevice(irr::video::EDT_NULL)) {}
    ~SkyGradientImages() override {
        if (device != nullptr) device->drop();
    }
    irr::video::IImage* image(const std::string& name) {
        return device->getVideoDriver()->createImageFromFile((testpaths::sourceDir() + "/media/" + name).c_str());
    }
    irr::IrrlichtDevice* device;
};

TEST(SkyGradientKnots, AStraightGradientNeedsItsTwoEndsOnly) {
    std::vector<irr::video::SColor> rows;
    for (irr::u32 r = 0; r < 64; ++r) rows.emplace_back(255, 2 * r, 100 + r, 200 - r);
    const float inset = 1.f / 96.f;
    const std::vector<skygradient::Knot> knots = skygradient::columnKnots(rows, inset, 1.f);
    ASSERT_EQ(knots.size(), 2u);
    EXPECT_FLOAT_EQ(knots.front().v, inset);
    EXPECT_FLOAT_EQ(knots.back().v, 1.f - inset);
    EXPECT_LE(worstOff(rows, knots), 0.01f);
}

TEST_F(SkyGradientImages, TheSkyImageIsFollowedWithinTheToleranceWithFewKnots) {
    ASSERT_NE(device, nullptr);
    irr::video::IImage* side = image("sky_front.png");
    ASSERT_NE(side, nullptr);
    std::vector<irr::video::SColor> rows;
    for (irr::u32 y = 0; y < side->getDimension().Height; ++y) rows.push_back(side->getPixel(0, y));
    const float inset = 1.f / (static_cast<float>(side->getDimension().Width) * 1.5f);
    for (float tolerance : {0.5f, 1.f, 2.f}) {
        SCOPED_TRACE(tolerance);
        const std::vector<skygradient::Knot> knots = skygradient::columnKnots(rows, inset, tolerance);
        ASSERT_GE(knots.size(), 2u);
        EXPECT_LE(worstOff(rows, knots), tolerance + 1e-3f);
        // At the view's tolerance the bands are few (each drawn band costs the rasteriser its
        // blocks of pixels along its edges).
        if (tolerance == 1.f) EXPECT_LE(knots.size(), 24u) << "the gradient's straight stretches are merged";
    }
    side->drop();
}

TEST_F(SkyGradientImages, OnlyAPlainGradientWithOneColouredTopAndBottomIsTaken) {
    ASSERT_NE(device, nullptr);
    irr::video::IImage* side = image("sky_front.png");
    irr::video::IImage* top = image("sky_top.png");
    irr::video::IImage* bottom = image("sky_bottom.png");
    ASSERT_TRUE(side != nullptr && top != nullptr && bottom != nullptr);
    const auto sky = SkyGradient::fromImages(side, top, bottom);
    ASSERT_NE(sky, nullptr);
    EXPECT_GT(sky->triangleCount(), 4u * 2u + 2u * 2u) << "the sides in bands, top and bottom one quad each";
    EXPECT_LT(sky->triangleCount(), 200u);
    EXPECT_EQ(SkyGradient::fromImages(side, side, bottom), nullptr) << "a top of several colours";
    EXPECT_EQ(SkyGradient::fromImages(side, top, nullptr), nullptr);
    // One pixel of another colour in a row of the side.
    side->setPixel(7, 100, irr::video::SColor(255, 1, 2, 3));
    EXPECT_EQ(SkyGradient::fromImages(side, top, bottom), nullptr);
    for (irr::video::IImage* i : {side, top, bottom}) i->drop();
}

}  // namespace sky_gradient_test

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
    // The program's sky images, dropped with this.
    struct SkyImages {
        explicit SkyImages(SkyGradientImages& fixture)
            : side(fixture.image("sky_front.png")), top(fixture.image("sky_top.png")),
              bottom(fixture.image("sky_bottom.png")) {}
        ~SkyImages() {
            for (irr::video::IImage* i : {side, top, bottom})
                if (i != nullptr) i->drop();
        }
        SkyImages(const SkyImages&) = delete;
        SkyImages& operator=(const SkyImages&) = delete;
        bool loaded() const { return side != nullptr && top != nullptr && bottom != nullptr; }
        irr::video::IImage *side, *top, *bottom;
    };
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
    const SkyImages images(*this);
    ASSERT_TRUE(images.loaded());
    irr::video::IImage *side = images.side, *top = images.top, *bottom = images.bottom;
    const auto sky = SkyGradient::fromImages(side, top, bottom);
    ASSERT_NE(sky, nullptr);
    EXPECT_GT(sky->triangleCount(), 4u * 2u + 2u * 2u) << "the sides in bands, top and bottom one quad each";
    EXPECT_LT(sky->triangleCount(), 200u);
    EXPECT_EQ(SkyGradient::fromImages(side, side, bottom), nullptr) << "a top of several colours";
    EXPECT_EQ(SkyGradient::fromImages(side, top, nullptr), nullptr);
    // One pixel of another colour in a row of the side.
    side->setPixel(7, 100, irr::video::SColor(255, 1, 2, 3));
    EXPECT_EQ(SkyGradient::fromImages(side, top, bottom), nullptr);
}

// Where a ray from the box's middle meets the triangles (Moller-Trumbore), its colour interpolated
// there in levels; false where it meets none.
bool colourAlong(const std::vector<irr::video::S3DVertex>& v, const std::vector<irr::u16>& indices,
                 const irr::core::vector3df& direction, float rgb[3]) {
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const irr::video::S3DVertex &a = v[indices[t]], &b = v[indices[t + 1]], &c = v[indices[t + 2]];
        const irr::core::vector3df e1 = b.Pos - a.Pos, e2 = c.Pos - a.Pos, p = direction.crossProduct(e2);
        const float det = e1.dotProduct(p);
        if (std::fabs(det) < 1e-9f) continue;
        const irr::core::vector3df s = -a.Pos, q = s.crossProduct(e1);
        const float u = s.dotProduct(p) / det, w = direction.dotProduct(q) / det, along = e2.dotProduct(q) / det;
        if (u < -1e-5f || w < -1e-5f || u + w > 1.f + 1e-5f || along <= 0.f) continue;
        const irr::video::SColor* k[3] = {&a.Color, &b.Color, &c.Color};
        const float share[3] = {1.f - u - w, u, w};
        for (int ch = 0; ch < 3; ++ch) {
            rgb[ch] = 0.f;
            for (int i = 0; i < 3; ++i)
                rgb[ch] += share[i] * static_cast<float>(ch == 0 ? k[i]->getRed() : ch == 1 ? k[i]->getGreen() : k[i]->getBlue());
        }
        return true;
    }
    return false;
}

// Cut below a depression, the box still holds every direction above it, in the colour the whole
// box shows there (within a level: the colours at the cut are rounded), and leaves out most of
// what lies below; a cut that would reach the bottom leaves the box whole.
TEST_F(SkyGradientImages, TheCutBoxKeepsEveryDirectionAboveTheDepression) {
    ASSERT_NE(device, nullptr);
    const SkyImages images(*this);
    ASSERT_TRUE(images.loaded());
    const auto sky = SkyGradient::fromImages(images.side, images.top, images.bottom);
    ASSERT_NE(sky, nullptr);
    std::vector<irr::video::S3DVertex> whole, cut;
    std::vector<irr::u16> wholeIndices, cutIndices;
    sky->cutBelow(2.f, whole, wholeIndices);
    ASSERT_EQ(wholeIndices.size(), 3 * sky->triangleCount()) << "a cut beyond the bottom leaves the box whole";
    for (const float t : {0.02f, 0.085f, 0.3f, 0.7f}) {
        SCOPED_TRACE(t);
        sky->cutBelow(t, cut, cutIndices);
        ASSERT_LT(cutIndices.size(), wholeIndices.size());
        for (const irr::video::S3DVertex& v : cut) EXPECT_GE(v.Pos.Y, -t * std::sqrt(2.f) - 1e-6f);
        for (int azimuth = 0; azimuth < 360; azimuth += 7)
            for (const float rise : {3.f, 1.f, 0.2f, 0.01f, 0.f, -0.5f * t, -0.99f * t}) {
                const float a = static_cast<float>(azimuth) * irr::core::DEGTORAD;
                const irr::core::vector3df direction(std::sin(a), rise, std::cos(a));
                float expected[3], got[3];
                ASSERT_TRUE(colourAlong(whole, wholeIndices, direction, expected));
                ASSERT_TRUE(colourAlong(cut, cutIndices, direction, got)) << "azimuth " << azimuth << ", rise " << rise;
                for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(got[ch], expected[ch], 1.f);
            }
        // Straight down, and far below the depression, nothing is left.
        float rgb[3];
        EXPECT_FALSE(colourAlong(cut, cutIndices, irr::core::vector3df(0.f, -1.f, 0.f), rgb));
        EXPECT_FALSE(colourAlong(cut, cutIndices, irr::core::vector3df(0.3f, -1.5f * std::sqrt(2.f) * t, 1.f), rgb));
    }
}

}  // namespace sky_gradient_test

// The 3D view's arithmetic without an engine: element window, eye altitude, tape readouts and
// colours, track-tape curves, deviation bars, the label queue, traffic texts and the gates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "map3d/Map3DMath.h"

namespace map3dmathtest {

using namespace map3dmath;

TEST(Map3DMath, ElementWindowAcrossTheDateLineAndNearThePoles) {
    const Window w = elementWindow({179.9, 10.0}, 25000.0);
    EXPECT_GT(w.west, w.east) << "the window crosses 180";
    EXPECT_NEAR(w.latSpan, 50000.0 / metresPerDegree, 1e-12);
    EXPECT_NEAR(w.lonSpan, 50000.0 / std::cos(10.0 * M_PI / 180.0) / metresPerDegree, 1e-12);
    EXPECT_TRUE(insideWindow(w, {-179.9, 10.0})) << "east of the date line";
    EXPECT_TRUE(insideWindow(w, {179.8, 10.1})) << "west of it";
    EXPECT_FALSE(insideWindow(w, {-179.0, 10.0}));
    EXPECT_FALSE(insideWindow(w, {179.9, 11.0}));
    const Window polar = elementWindow({0.0, 89.95}, 25000.0);
    EXPECT_NEAR(polar.lonSpan, 50000.0 / polarCosine / metresPerDegree, 1e-9);
    EXPECT_NEAR(polar.north, 89.95 + 25000.0 / metresPerDegree, 1e-12) << "latitudes not folded";
    const Window edge = elementWindow({0.0, 89.9}, 25000.0);
    EXPECT_NEAR(edge.lonSpan, 50000.0 / std::cos(89.9 * M_PI / 180.0) / metresPerDegree, 1e-6);
}

// A 90-degree view, 200 x 200 pixels at (20, 10), looking along +z from the origin.
TEST(Map3DMath, ScreenAreaOfABox) {
    irr::core::matrix4 projection, view;
    projection.buildProjectionMatrixPerspectiveFovLH(irr::core::HALF_PI, 1.f, 0.5f, 1000.f);
    view.buildCameraLookAtMatrixLH({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}, {0.f, 1.f, 0.f});
    const irr::core::matrix4 vp = projection * view;
    const irr::core::rect<int> viewport(20, 10, 220, 210);
    irr::core::rect<int> area;
    // A 2 m cube 10 m ahead: its near face at 9 m spans 1/9 of the half-width each side of the
    // middle (120, 110): 108.9 .. 131.1 across, 98.9 .. 121.1 down, a pixel added all round.
    ASSERT_TRUE(screenArea({-1.f, -1.f, 9.f, 1.f, 1.f, 11.f}, vp, viewport, area));
    EXPECT_EQ(area, irr::core::rect<int>(107, 97, 133, 123));
    // Above and to the right of the middle: up on the screen is a smaller y.
    ASSERT_TRUE(screenArea({3.f, 3.f, 9.f, 5.f, 5.f, 11.f}, vp, viewport, area));
    EXPECT_GT(area.UpperLeftCorner.X, 120);
    EXPECT_LT(area.LowerRightCorner.Y, 110);
    // Partly off the view: clipped to it.
    ASSERT_TRUE(screenArea({5.f, -1.f, 9.f, 20.f, 1.f, 11.f}, vp, viewport, area));
    EXPECT_EQ(area.LowerRightCorner.X, 220);
    // Wholly beside the view: nothing to cover.
    ASSERT_TRUE(screenArea({50.f, -1.f, 9.f, 52.f, 1.f, 11.f}, vp, viewport, area));
    EXPECT_EQ(area.getArea(), 0);
    // A corner at or behind the eye: the box may cover any pixel.
    EXPECT_FALSE(screenArea({-1.f, -1.f, -1.f, 1.f, 1.f, 11.f}, vp, viewport, area));
    EXPECT_FALSE(screenArea({-1.f, -1.f, 0.f, 1.f, 1.f, 11.f}, vp, viewport, area));
}

TEST(Map3DMath, EyeAltitudeOverTerrain) {
    // Terrain at 10 m: the eye keeps 2 m above it only near the ground.
    EXPECT_FLOAT_EQ(eyeAltitude(11.0, 10.0), 12.f);
    EXPECT_FLOAT_EQ(eyeAltitude(15.0, 10.0), 15.f);
    EXPECT_FLOAT_EQ(eyeAltitude(-20.0, 10.0), -20.f);
    EXPECT_FLOAT_EQ(eyeAltitude(0.0, 0.0), 2.f) << "unknown terrain reads 0";
}

TEST(Map3DMath, TapeReadoutsAndColours) {
    struct Readout {
        double feet;
        const char *head, *tail;
    };
    for (const Readout& r : {Readout{12345, "123", "50"}, Readout{950, "950", ""}, Readout{-120, "-120", ""},
                             Readout{-1234, "-1230", ""}, Readout{994, "990", ""}, Readout{996, "10", "00"}}) {
        std::string head, tail;
        altitudeReadout(r.feet, head, tail);
        EXPECT_EQ(head, r.head) << r.feet;
        EXPECT_EQ(tail, r.tail) << r.feet;
    }
    EXPECT_EQ(shownAirspeed(12.0), 0.0);
    EXPECT_EQ(shownAirspeed(15.0), 15.0);
    EXPECT_EQ(verticalSpeedOffset(400, 1000), 100) << "a quarter of the scale height";
    EXPECT_EQ(verticalSpeedOffset(400, -3000), -300) << "not limited";
    struct Clearance {
        double feet;
        irr::u32 colour;
    };
    for (const Clearance& c : {Clearance{0, 0xFFFF0000}, Clearance{-50, 0xFFFF0000}, Clearance{200, 0xFFFFFF00},
                               Clearance{400, 0xFF00FF00}, Clearance{1000, 0xFF00FF00}})
        EXPECT_EQ(clearanceColour(c.feet * 0.3048).color, c.colour) << c.feet;
    EXPECT_EQ(usableRange(0, 40), 40);
    EXPECT_EQ(usableRange(-5, 400), 400);
    EXPECT_EQ(usableRange(60, 40), 60);
    EXPECT_DOUBLE_EQ(usableRatio(0.0), 0.3);
    EXPECT_DOUBLE_EQ(usableRatio(NAN), 0.3);
    EXPECT_DOUBLE_EQ(usableRatio(INFINITY), 0.3);
    EXPECT_DOUBLE_EQ(usableRatio(0.5), 0.5);
}

TEST(Map3DMath, TrackTapeCurvesAndTexts) {
    EXPECT_NEAR(turnRateOffset(3.0, 400) / 400.0, 0.25, 0.002) << "3 deg/s a quarter right";
    EXPECT_EQ(turnRateOffset(-3.0, 400), -turnRateOffset(3.0, 400));
    EXPECT_EQ(slipOffset(0.0, 100), 0);
    EXPECT_LT(slipOffset(-0.2, 100), 0);
    EXPECT_EQ(eteText(3569), "00:59h");
    EXPECT_EQ(eteText(3631), "01:01h");
    EXPECT_EQ(eteText(3599), "01:00h") << "59:59 rounds up to the hour";
    EXPECT_EQ(eteText(-1), "");
    EXPECT_EQ(eteText(604800), "") << "a week or more";
    // A bearing 30 degrees left of the track on a 40-degree tape lies off the left end.
    EXPECT_LT(bearingPosition(100.0, 70.0, 400, 40), 0.0);
    EXPECT_DOUBLE_EQ(bearingPosition(100.0, 100.0, 400, 40), 200.0);
    EXPECT_DOUBLE_EQ(bearingPosition(355.0, 5.0, 400, 40), 300.0) << "across north";
    EXPECT_DOUBLE_EQ(deviationShare(1.24, 1.0), 0.5) << "a90 = 1.24 a150 centres the bar";
    EXPECT_LT(deviationShare(0.0, 0.0), 0.0) << "no signal";
}

TEST(Map3DMath, LabelKeyFadeAndBoxColour) {
    EXPECT_EQ(labelKey(1000.0), -3281);
    EXPECT_EQ(labelKey(1000.1), -3281);

    EXPECT_NEAR(labelFade(19000.0, 20000.0), 0.5, 1e-12) << "95 % of the range";
    EXPECT_EQ(labelFade(20000.0, 20000.0), 0.0);
    EXPECT_EQ(labelFade(10000.0, 20000.0), 1.0);
    irr::video::SColor text, box;
    const irr::video::SColor white(0xFFFFFFFF);
    labelColours(&white, nullptr, white, 0.5, text, box);
    EXPECT_EQ(text, irr::video::SColor(128, 255, 255, 255));
    EXPECT_EQ(box, irr::video::SColor(64, 0, 0, 0)) << "inverse RGB, alpha faded twice";
    const irr::video::SColor grey(0xFF808080);
    labelColours(nullptr, &grey, white, 0.5, text, box);
    EXPECT_EQ(box, irr::video::SColor(128, 128, 128, 128)) << "a given box colour is faded once";
}

TEST(Map3DMath, TrafficTextAndGates) {
    EXPECT_EQ(trafficText(0.0), "+0");
    EXPECT_EQ(trafficText(1234.0), "+1230");
    EXPECT_EQ(trafficText(-456.0), "-460");
    EXPECT_EQ(trafficText(-4.0), "+0") << "rounds to level";
    const GateSize off = gateSize(false, 100.0, false, 50.0);
    EXPECT_FLOAT_EQ(off.x, 33.f);
    EXPECT_FLOAT_EQ(off.y, 33.f);
    EXPECT_FLOAT_EQ(off.z, 66.f);
    const GateSize on = gateSize(true, 100.0, true, 50.0);
    EXPECT_FLOAT_EQ(on.x, 200.f);
    EXPECT_FLOAT_EQ(on.y, 100.f);
    // The short way round: 350 to 10 passes north, not south.
    EXPECT_FLOAT_EQ(blendYaw(350.0, 10.0, 0.5), 360.f);
    EXPECT_FLOAT_EQ(blendYaw(10.0, 350.0, 0.5), 0.f);
    EXPECT_FLOAT_EQ(blendYaw(90.0, 180.0, 0.25), 112.5f);
}

// A hilly field, 20 km square (heights 50 to 350 m), seen from a camera off its middle: every ray at
// or beyond the returned depression, marched across the field in 5 m steps, sinks under the
// surface before the field's edge, farther than the near and nearer than the far plane.
TEST(Map3DMath, RaysBeyondTheCoveredDepressionMeetTheField) {
    auto height = [](double x, double z) { return 200.0 + 150.0 * std::sin(x / 700.0) * std::cos(z / 900.0); };
    const irr::core::vector3df camera(1500.f, 900.f, -2000.f);
    const double nearPlane = 1.0, farPlane = 50000.0;
    const double t = coveredDepressionTangent(camera, -10000, 10000, -10000, 10000, 50.0, 350.0, nearPlane, farPlane);
    ASSERT_GT(t, 0.0);
    EXPECT_NEAR(t, 850.0 / (8000.0 - 100.0), 1e-9) << "the drop to the lowest point over the nearest edge's distance";
    for (double k : {1.0, 1.3, 4.0, 40.0})
        for (int azimuth = 0; azimuth < 360; azimuth += 5) {
            const double a = azimuth * M_PI / 180.0, dx = std::sin(a), dz = std::cos(a), slope = k * t;
            bool met = false;
            double s = 0.0;
            for (; !met && std::fabs(camera.X + s * dx) <= 10000.0 && std::fabs(camera.Z + s * dz) <= 10000.0; s += 5.0)
                met = camera.Y - s * slope < height(camera.X + s * dx, camera.Z + s * dz);
            ASSERT_TRUE(met) << "azimuth " << azimuth << ", " << k << " times the depression";
            const double distance = std::hypot(s, s * slope);
            EXPECT_GT(distance, nearPlane);
            EXPECT_LT(distance, farPlane);
        }
}

TEST(Map3DMath, NothingIsSureCoveredOffTheFieldOrTooLow) {
    struct Case {
        const char* what;
        irr::core::vector3df camera;
        double highestNearby, nearPlane, farPlane;
    };
    const Case cases[] = {
        {"off the field", {12000.f, 900.f, 0.f}, 350.0, 1.0, 50000.0},
        {"within 2 km of its edge", {8500.f, 900.f, 0.f}, 350.0, 1.0, 50000.0},
        {"under the surface nearby", {0.f, 300.f, 0.f}, 350.0, 1.0, 50000.0},
        {"over it by less than the near plane", {0.f, 355.f, 0.f}, 350.0, 10.0, 50000.0},
        {"the near plane a kilometre out", {0.f, 5000.f, 0.f}, 350.0, 1000.0, 50000.0},
        {"the far plane inside the field", {0.f, 900.f, 0.f}, 350.0, 1.0, 5000.0},
        {"no height known nearby", {0.f, 900.f, 0.f}, -HUGE_VAL, 1.0, 50000.0},
        {"a camera without a place", {NAN, 900.f, 0.f}, 350.0, 1.0, 50000.0},
    };
    for (const Case& c : cases)
        EXPECT_LT(coveredDepressionTangent(c.camera, -10000, 10000, -10000, 10000, 50.0, c.highestNearby, c.nearPlane,
                                           c.farPlane),
                  0.0)
            << c.what;
}

}  // namespace map3dmathtest

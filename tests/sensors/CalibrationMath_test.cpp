#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "sensors/ASensorWithFullCalibration.h"
#include "common/Matrix3x3.h"

using irr::core::vector3d;
using Cal = ASensorWithFullCalibration;

namespace {

void expectVector(const vector3d<double>& got, const vector3d<double>& want, double tolerance,
                  const std::string& what) {
    EXPECT_NEAR(got.X, want.X, tolerance) << what;
    EXPECT_NEAR(got.Y, want.Y, tolerance) << what;
    EXPECT_NEAR(got.Z, want.Z, tolerance) << what;
}

// Hand values: yaw turns forward (+z) towards +x, pitch lowers forward, roll raises the right
// axis (+x) towards up (+y); the product applies roll first, then pitch, then yaw. The factor is
// 180 / 3.141592654, not 180 / pi: 90 degrees are 2e-10 short of a right angle, so whole angles
// are compared to 1e-9 and one factor's worth of degrees to a radian exactly.
TEST(InstallationMatrix, IsYawTimesPitchTimesRollInDegrees) {
    const double s30 = 0.5, c30 = std::sqrt(3.0) / 2;
    const struct {
        double pitch, yaw, roll;
        vector3d<double> axis, image;
        double tolerance = 1e-9;
    } cases[] = {
        {0, 0, 0, {0, 0, 1}, {0, 0, 1}},
        {0, 90, 0, {0, 0, 1}, {1, 0, 0}},
        {90, 0, 0, {0, 0, 1}, {0, -1, 0}},
        {0, 0, 90, {1, 0, 0}, {0, 1, 0}},
        {0, 30, 0, {0, 0, 1}, {s30, 0, c30}},
        {30, 0, 0, {0, 0, 1}, {0, -s30, c30}},
        // Roll before pitch: right -> up -> forward; the other order would give up.
        {90, 0, 90, {1, 0, 0}, {0, 0, 1}},
        // Pitch before yaw: forward -> down, which yaw leaves alone.
        {90, 90, 0, {0, 0, 1}, {0, -1, 0}},
        {90, 90, 0, {1, 0, 0}, {0, 0, -1}},
        {0, 90, 90, {0, 1, 0}, {0, 0, 1}},
        // One radian exactly: the degree factor is 57.29577950560105.
        {0, 57.29577950560105, 0, {0, 0, 1}, {std::sin(1.0), 0, std::cos(1.0)}, 1e-15},
        {-57.29577950560105, 0, 0, {0, 0, 1}, {0, std::sin(1.0), std::cos(1.0)}, 1e-15},
        {0, 0, 2 * 57.29577950560105, {1, 0, 0}, {std::cos(2.0), std::sin(2.0), 0}, 1e-15},
    };
    for (const auto& c : cases) {
        const Matrix3x3 m = Cal::makeInstallationMatrix(c.pitch, c.yaw, c.roll);
        expectVector(
            m * c.axis, c.image, c.tolerance,
            "pitch " + std::to_string(c.pitch) + " yaw " + std::to_string(c.yaw) + " roll " + std::to_string(c.roll));
    }
    EXPECT_EQ(Cal::kDegreesFactor, 57.29577950560105);
}

TEST(AccelerometerAttitude, PitchRollAndRestTestFromTheAveragedAcceleration) {
    const double g = 9.81;
    const double d = 1.0 / 57.29577950560105;
    const struct {
        const char* what;
        vector3d<double> average;
        double pitch, roll;
        bool atRest;
    } cases[] = {
        {"lying still", {0, -g, 0}, 0, 0, true},
        {"no acceleration at all", {0, 0, 0}, 0, 180, false},
        {"nose up 30", {0, -g * std::cos(30 * d), g * std::sin(30 * d)}, 30, 0, true},
        {"rolled", {g * std::sin(20 * d), -g * std::cos(20 * d), 0}, 0, -20, true},
        {"upside down", {0, g, 0}, 0, 180, true},
        {"on its edge", {g, 0, 0}, 0, -90, false},
        {"length 7.9", {0, -7.9, 0}, 0, 0, false},
        {"length 8.0", {0, -8.0, 0}, 0, 0, true},
        {"length 11.0", {0, -11.0, 0}, 0, 0, true},
        {"length 11.1", {0, -11.1, 0}, 0, 0, false},
    };
    for (const auto& c : cases) {
        const Cal::AccelerometerAttitude r = Cal::attitudeFromAcceleration(c.average);
        // Radians become degrees with the same factor, a few 1e-9 off for whole angles.
        EXPECT_NEAR(r.pitch, c.pitch, 1e-7) << c.what;
        EXPECT_NEAR(r.roll, c.roll, 1e-7) << c.what;
        EXPECT_NEAR(r.length, c.average.getLength(), 1e-12) << c.what;
        EXPECT_EQ(Cal::isAtRest(r), c.atRest) << c.what;
    }
    // The up component counts from 1e-8 on.
    Cal::AccelerometerAttitude r;
    r.length = 9.81;
    r.absUp = 1e-8;
    EXPECT_TRUE(Cal::isAtRest(r));
    r.absUp = 0.99e-8;
    EXPECT_FALSE(Cal::isAtRest(r));
}

TEST(CalibrationTexts, AccelerometerLineAndAngleBoxes) {
    EXPECT_EQ(Cal::makeAccelerometerText(2.5, -0.3), L"Acc.: Pitch:2.5\u00b0 Roll:-0.3\u00b0");
    EXPECT_EQ(Cal::makeAccelerometerText(0.0, 180.0), L"Acc.: Pitch:0.0\u00b0 Roll:180.0\u00b0");
    EXPECT_EQ(Cal::makeAccelerometerText(12.345, 7.0), L"Acc.: Pitch:12.3\u00b0 Roll:7.0\u00b0");

    const struct {
        double value;
        const wchar_t* text;
    } written[] = {{2.5, L"2.5"}, {1.234567, L"1.23457"},       {0.0000001, L"1e-07"}, {-1.0, L"-1"},
                   {0.0, L"0"},   {123456789.0, L"1.23457e+08"}};
    for (const auto& w : written) EXPECT_EQ(Cal::formatAngle(w.value), w.text) << w.value;

    const struct {
        const wchar_t* text;
        double value;
    } read[] = {{L"2.5", 2.5}, {L"-3.25", -3.25}, {L"abc", 0.0}, {L"", 0.0}, {L"12abc", 12.0}, {L" 7", 7.0}};
    for (const auto& r : read) EXPECT_EQ(Cal::parseAngle(r.text), r.value);
    EXPECT_EQ(Cal::parseAngle(nullptr), 0.0);
}

// The photo covers the preview area, centred; the overhang is cut off, never letter-boxed.
TEST(CockpitPhotoPlacement, CoversTheAreaCentred) {
    using irr::core::dimension2du;
    using irr::core::rect;
    const struct {
        dimension2du image;
        rect<int> area, expected;
    } cases[] = {
        {{1000, 500}, {0, 0, 400, 400}, {-200, 0, 600, 400}},       // wider: cut left and right
        {{500, 1000}, {100, 50, 500, 250}, {100, -250, 500, 550}},  // taller: cut top and bottom
        {{1024, 640}, {0, 0, 512, 320}, {0, 0, 512, 320}},          // same shape
        {{3, 3}, {0, 0, 11, 11}, {0, 0, 10, 10}},                   // integer centre, truncated
        {{0, 0}, {5, 6, 7, 8}, {5, 6, 7, 8}},                       // no picture size
    };
    for (const auto& c : cases) {
        const rect<int> got = Cal::makeCoveringRect(c.image, c.area);
        EXPECT_EQ(got, c.expected) << c.image.Width << "x" << c.image.Height;
        if (c.image.Width == 0) continue;
        EXPECT_LE(got.UpperLeftCorner.X, c.area.UpperLeftCorner.X);
        EXPECT_LE(got.UpperLeftCorner.Y, c.area.UpperLeftCorner.Y);
        EXPECT_GE(got.LowerRightCorner.X, c.area.LowerRightCorner.X - 1);
        EXPECT_GE(got.LowerRightCorner.Y, c.area.LowerRightCorner.Y - 1);
    }
}

}  // namespace

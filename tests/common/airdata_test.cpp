#include <gtest/gtest.h>

#include <cmath>

#include "common/flightMath.h"

using irr::core::vector3df;

namespace {
constexpr double kDegPerRad = 57.29577950560105;
}

// Rows of the ICAO standard atmosphere table (hPa). The program's 44330 m / 5.255 fit of the
// barometric formula is good to a fraction of a hPa, a few metres, up to the tropopause.
TEST(AirData, StandardAtmosphereAgainstIcaoTable) {
    struct Row {
        double metres, hPa;
    } rows[] = {{0, 1013.25}, {1000, 898.76}, {2000, 795.01}, {5000, 540.48}, {11000, 226.32}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.metres);
        EXPECT_NEAR(calcPressureFromAltitude(r.metres, 1013.25), r.hPa, 0.3);
        EXPECT_NEAR(calcAltitudeFromPressure(r.hPa, 1013.25), r.metres, 5.0);
        // Reduced to sea level again from the standard pressure at that height.
        EXPECT_NEAR(calcSeaLevelPressure(r.metres, r.hPa), 1013.25, 0.8);
    }
}

TEST(AirData, AltimetryIdentities) {
    for (double p0 : {950.0, 1013.25, 1040.0}) {
        EXPECT_EQ(calcAltitudeFromPressure(p0, p0), 0.0);
        EXPECT_EQ(calcPressureFromAltitude(0, p0), p0);
        for (double h : {-300.0, 0.0, 1500.0, 9000.0}) {
            EXPECT_NEAR(calcSeaLevelPressure(h, calcPressureFromAltitude(h, p0)), p0, 1e-9);
            EXPECT_NEAR(calcAltitudeFromPressure(calcPressureFromAltitude(h, p0), p0), h, 1e-6);
        }
    }
    for (double h : {-300.0, 0.0, 1500.0, 9000.0}) EXPECT_NEAR(convertPressureAltitude2MSL(h, 1013.25), h, 1e-6);
    // A QNH 1 hPa above standard puts the same pressure level about 8 m (27 ft) higher.
    EXPECT_NEAR(convertPressureAltitude2MSL(0, 1014.25), 8.3, 0.2);
    EXPECT_NEAR(convertPressureAltitude2MSL(1000, 1003.25) - 1000, -84.0, 3.0);
}

TEST(AirData, Airspeeds) {
    EXPECT_NEAR(calcIndicatedAirspeed(1014.25, 1013.25), 12.7775, 1e-4);
    EXPECT_EQ(calcIndicatedAirspeed(1013.25, 1013.25), 0.0);
    EXPECT_EQ(calcIndicatedAirspeed(1000.0, 1013.25), 0.0);
    EXPECT_EQ(calcTrueAirspeedFromPressure(1013.25, 1013.25, 15), 0.0);
    EXPECT_EQ(calcTrueAirspeedFromPressure(900.0, 1013.25, 15), 0.0);

    // In the standard sea-level atmosphere (15 C, density 1.225) true equals indicated.
    EXPECT_NEAR(calcTrueAirspeedFromPressure(1014.25, 1013.25, 15), calcIndicatedAirspeed(1014.25, 1013.25), 1e-3);
    EXPECT_NEAR(calcTrueAirspeedFromIndicated(50, 1013.25, 15), 50, 1e-3);
    // At 3000 m standard (701.1 hPa, -4.5 C, density 0.909) TAS is IAS * sqrt(1.225 / 0.909).
    EXPECT_NEAR(calcTrueAirspeedFromIndicated(100, 701.1, -4.5), 116.08, 0.05);
    EXPECT_NEAR(calcTrueAirspeedFromPressure(710.0, 701.1, -4.5),
                calcTrueAirspeedFromIndicated(calcIndicatedAirspeed(710.0, 701.1), 701.1, -4.5), 1e-9);
}

namespace {
// Body axes of an attitude given as heading, pitch and bank (right wing down positive).
void attitudeAxes(double heading, double pitch, double bank, vector3df& forward, vector3df& up) {
    const double h = heading / kDegPerRad, p = pitch / kDegPerRad, b = bank / kDegPerRad;
    const double fx = std::cos(p) * std::sin(h), fy = std::sin(p), fz = std::cos(p) * std::cos(h);
    const double rx = std::cos(h), ry = 0, rz = -std::sin(h);  // level right wing
    // up before banking = forward x right
    const double ux = fy * rz - fz * ry, uy = fz * rx - fx * rz, uz = fx * ry - fy * rx;
    forward.set(float(fx), float(fy), float(fz));
    up.set(float(std::cos(b) * ux + std::sin(b) * rx), float(std::cos(b) * uy + std::sin(b) * ry),
           float(std::cos(b) * uz + std::sin(b) * rz));
}
}  // namespace

TEST(Attitude, AnglesForDisplayFromBodyAxes) {
    struct Case {
        double heading, pitch, bank;
        double wantPitch, wantRoll;
    } cases[] = {
        {0, 0, 0, 0, 0},           {90, 10, 20, 10, 20},   {225, -30, -45, -30, -45},
        {359, 80, 60, 80, 60},     {45, 0, 150, 180, 150},  // inverted: pitch reads 180 - pitch
        {300, 20, -150, 160, 210},                          // bank beyond -90 reads 360 + bank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heading << " " << c.pitch << " " << c.bank);
        vector3df forward, up;
        attitudeAxes(c.heading, c.pitch, c.bank, forward, up);
        EXPECT_NEAR(CalcIndicatedPitch(forward, up), c.wantPitch, 1e-3);
        EXPECT_NEAR(CalcIndicatedRoll(forward, up), c.wantRoll, 1e-3);
        EXPECT_NEAR(CalcHeading(forward, up), c.heading, 1e-3);
        // Lengths do not matter.
        EXPECT_NEAR(CalcIndicatedPitch(forward * 3.0f, up * 0.5f), c.wantPitch, 1e-3);
        EXPECT_NEAR(CalcIndicatedRoll(forward * 3.0f, up * 0.5f), c.wantRoll, 1e-3);
    }
}

TEST(Attitude, DegenerateAxes) {
    EXPECT_NEAR(CalcIndicatedPitch(vector3df(0, 1, 0), vector3df(0, 0, -1)), 90.0, 1e-6);
    EXPECT_NEAR(CalcIndicatedPitch(vector3df(0, 0, 1), vector3df(0, -1, 0)), 180.0, 1e-6);
    EXPECT_NEAR(CalcHeading(vector3df(1, 0, 0), vector3df()), 90.0, 1e-6);
    EXPECT_NEAR(CalcHeading(vector3df(-1, 0, 0), vector3df()), 270.0, 1e-6);
    EXPECT_NEAR(CalcHeading(vector3df(0, 0, -2), vector3df()), 180.0, 1e-6);
    // Nothing left after dropping the vertical: acos(0).
    EXPECT_NEAR(CalcHeading(vector3df(0, 1, 0), vector3df()), 90.0, 1e-6);
    // Zero vectors give finite angles, not NaN.
    EXPECT_FALSE(std::isnan(CalcIndicatedRoll(vector3df(), vector3df())));
    EXPECT_FALSE(std::isnan(CalcIndicatedPitch(vector3df(), vector3df())));
}

TEST(Attitude, MatrixConversionsKeepTheRotation) {
    const Matrix3x3 m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    const irr::core::matrix4 e = Matrix3x32Matrix4x4(m);
    const float want[16] = {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(e[i], want[i]) << i;
    const Matrix3x3 back = Matrix4x42Matrix3x3(e);
    const double got[9] = {back.m00, back.m01, back.m02, back.m10, back.m11, back.m12, back.m20, back.m21, back.m22};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(got[i], double(i + 1)) << i;

    // The engine turns vectors with its matrix as the rotation matrix does with its own.
    irr::core::matrix4 engine;
    engine.setRotationDegrees(irr::core::vector3df(20, 35, -50));
    const Matrix3x3 r = Matrix4x42Matrix3x3(engine);
    const irr::core::vector3df v(0.3f, -1.2f, 2.0f);
    irr::core::vector3df turned = v;
    engine.rotateVect(turned);
    EXPECT_NEAR(r.m00 * v.X + r.m01 * v.Y + r.m02 * v.Z, turned.X, 1e-5);
    EXPECT_NEAR(r.m10 * v.X + r.m11 * v.Y + r.m12 * v.Z, turned.Y, 1e-5);
    EXPECT_NEAR(r.m20 * v.X + r.m21 * v.Y + r.m22 * v.Z, turned.Z, 1e-5);
    irr::core::vector3df again = v;
    Matrix3x32Matrix4x4(r).rotateVect(again);
    EXPECT_NEAR(again.X, turned.X, 1e-6);
    EXPECT_NEAR(again.Y, turned.Y, 1e-6);
    EXPECT_NEAR(again.Z, turned.Z, 1e-6);
}

TEST(Wind, TriangleTable) {
    struct Case {
        double heading, airspeed, track, groundSpeed;
        double direction, speed;
    } cases[] = {
        {0, 100, 0, 80, 0, 20},                                         // headwind from the north
        {0, 100, 0, 120, 180, 20},                                      // tailwind
        {90, 100, 80, 100, 175, 2 * 100 * std::sin(5 / kDegPerRad)},    // drift to the left: wind from the right front
        {270, 90, 270, 90, 180, 0},                                     // calm: atan2(0, 0) + 180
        {350, 100, 10, 100, 270, 2 * 100 * std::sin(10 / kDegPerRad)},  // drifted right: wind from the west
    };
    for (const Case& c : cases) {
        double direction = -1, speed = -1;
        calcWind(direction, speed, c.heading, c.airspeed, c.track, c.groundSpeed);
        SCOPED_TRACE(testing::Message() << c.heading << " " << c.track);
        EXPECT_GE(direction, 0.0);
        EXPECT_LT(direction, 360.0);
        // Within the rounding of the program's degree factor, on the circle (0 may read 359.99999998).
        EXPECT_NEAR(std::remainder(direction - c.direction, 360.0), 0.0, 1e-6);
        EXPECT_NEAR(speed, c.speed, 1e-6);
    }
}

TEST(Wind, Gauss) {
    EXPECT_EQ(gauss(0, 2), 1.0);
    EXPECT_DOUBLE_EQ(gauss(2, 2), std::exp(-0.5));
    EXPECT_DOUBLE_EQ(gauss(-1, 0.5), std::exp(-2.0));
}

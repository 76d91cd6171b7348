// The geoid undulation table and its interpolation.
#include "common/Geoid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/GeoidTable.h"

namespace {

// Decoded table value at a grid point given in half degrees.
double tableValue(int row, int column) {
    return undulations[row * geoidColumns + column] / 64.0 - 500.0;
}

double atGrid(double longitude, double latitude) {
    return tableValue(static_cast<int>((90.0 - latitude) * 2.0), static_cast<int>(longitude * 2.0));
}

}  // namespace

// Published EGM84 undulations at grid points. The table is built from EGM96 on the same grid
// (the EGM84 grid is not available here), and the two models differ by up to about a metre and
// a half at these points, hence the tolerance.
TEST(Geoid, CloseToTheEgm84ReferenceValues) {
    const struct {
        double lat, lon, egm84;
    } refs[] = {
        {90, 0, 13.09375},      {0, 0, 18.328125},     {0, 180, 21.703125},  {47, 10, 49.46875},
        {47, 10.5, 49.828125},  {47.5, 10, 48.046875}, {47.5, 10.5, 48.125}, {5, 79, -107.234375},
        {-4.5, 149, 81.328125}, {-90, 0, -29.71875},
    };
    for (const auto& r : refs) {
        SCOPED_TRACE(testing::Message() << r.lat << " " << r.lon);
        EXPECT_NEAR(getInterpolatedUndulation(r.lon, r.lat), r.egm84, 2.0);
    }
    EXPECT_NEAR(getInterpolatedUndulation(10.25, 47.25), 48.8671875, 2.0);
    EXPECT_NEAR(calcMSLFromWGS84Ellipsoid(1000, 10.25, 47.25), 951.1328125, 2.0);
    EXPECT_NEAR(calcWGS84EllipsoidFromMSL(1000, 10.25, 47.25), 1048.8671875, 2.0);
}

TEST(Geoid, TableLayout) {
    // The extremes of the grid lie near Sri Lanka and New Guinea.
    double lo = 1e9, hi = -1e9;
    for (int i = 0; i < geoidRows * geoidColumns; ++i) {
        lo = std::fmin(lo, undulations[i] / 64.0 - 500.0);
        hi = std::fmax(hi, undulations[i] / 64.0 - 500.0);
    }
    EXPECT_NEAR(lo, -107.0, 1.0);
    EXPECT_NEAR(hi, 85.0, 1.5);
    for (int row = 0; row < geoidRows; ++row)
        ASSERT_EQ(undulations[row * geoidColumns], undulations[row * geoidColumns + 720]) << row;
    for (int column = 1; column < geoidColumns; ++column) {
        ASSERT_EQ(undulations[column], undulations[0]);
        ASSERT_EQ(undulations[360 * geoidColumns + column], undulations[360 * geoidColumns]);
    }
}

// Every grid point, the poles and the 360-degree column included, answers its own value.
TEST(Geoid, GridPointsReturnTheirOwnValue) {
    for (int row = 0; row < geoidRows; ++row)
        for (int column = 0; column < geoidColumns; ++column) {
            const double lat = 90.0 - row / 2.0;
            const double lon = column / 2.0;
            ASSERT_EQ(getInterpolatedUndulation(lon, lat), tableValue(row, column)) << lat << " " << lon;
        }
}

TEST(Geoid, BilinearInsideACell) {
    const double sw = atGrid(10, 47), se = atGrid(10.5, 47), nw = atGrid(10, 47.5), ne = atGrid(10.5, 47.5);
    EXPECT_DOUBLE_EQ(getInterpolatedUndulation(10.25, 47.25), (sw + se + nw + ne) / 4.0);
    // A quarter of the way east and three quarters north.
    EXPECT_DOUBLE_EQ(getInterpolatedUndulation(10.125, 47.375),
                     0.75 * (0.25 * ne + 0.75 * nw) + 0.25 * (0.25 * se + 0.75 * sw));
    // Continuous across cell edges.
    for (const auto& p : {std::make_pair(10.5, 47.2), std::make_pair(10.3, 47.5), std::make_pair(0.0, 12.3)}) {
        EXPECT_NEAR(getInterpolatedUndulation(p.first - 1e-9, p.second),
                    getInterpolatedUndulation(p.first + 1e-9, p.second), 1e-6);
        EXPECT_NEAR(getInterpolatedUndulation(p.first, p.second - 1e-9),
                    getInterpolatedUndulation(p.first, p.second + 1e-9), 1e-6);
    }
}

TEST(Geoid, LongitudesWrapAndLatitudesFoldAtThePoles) {
    const struct {
        double lonA, latA, lonB, latB;
    } same[] = {
        {-0.25, 0.25, 359.75, 0.25},     // west of the prime meridian
        {-1e-15, 33.2, 0.0, 33.2},       // wraps to exactly 360
        {-1e-15, -90.0, 0.0, -90.0},     // ... in the last row, where a column past 720 is off the table
        {359.9999999, 33.2, 0.0, 33.2},  // the last cell uses column 720 as its east corners
        {-180.0, -12.7, 180.0, -12.7},   // the date line from both sides
        {540.25, 40.1, 180.25, 40.1},   {10.0, 95.0, 10.0, 85.0},  // beyond the north pole
        {10.0, -95.0, 10.0, -85.0},
    };
    for (const auto& s : same) {
        SCOPED_TRACE(testing::Message() << s.lonA << " " << s.latA);
        EXPECT_NEAR(getInterpolatedUndulation(s.lonA, s.latA), getInterpolatedUndulation(s.lonB, s.latB), 1e-5);
    }
    for (double lon : {0.0, 0.3, 123.4, -77.7, 359.9}) {
        EXPECT_EQ(getInterpolatedUndulation(lon, 90.0), tableValue(0, 0));
        EXPECT_EQ(getInterpolatedUndulation(lon, -90.0), tableValue(360, 0));
    }
    // Just below the north pole the cell between rows 0 and 1 is used.
    EXPECT_NEAR(getInterpolatedUndulation(0.0, 89.75), (tableValue(0, 0) + tableValue(1, 0)) / 2.0, 1e-12);
}

TEST(Geoid, HeightConversions) {
    const double n = getInterpolatedUndulation(10.25, 47.25);
    EXPECT_DOUBLE_EQ(calcMSLFromWGS84Ellipsoid(1000, 10.25, 47.25), 1000 - n);
    EXPECT_DOUBLE_EQ(calcWGS84EllipsoidFromMSL(1000, 10.25, 47.25), 1000 + n);
    EXPECT_DOUBLE_EQ(calcMSLFromWGS84Ellipsoid(calcWGS84EllipsoidFromMSL(523.5, -71.3, -33.4), -71.3, -33.4), 523.5);
}

TEST(Geoid, NonFinitePositionsGiveNotANumber) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(getInterpolatedUndulation(nan, 10)));
    EXPECT_TRUE(std::isnan(getInterpolatedUndulation(10, nan)));
    EXPECT_TRUE(std::isnan(getInterpolatedUndulation(inf, 10)));
    EXPECT_TRUE(std::isnan(getInterpolatedUndulation(10, -inf)));
    EXPECT_TRUE(std::isnan(calcWGS84EllipsoidFromMSL(100, nan, 10)));
}

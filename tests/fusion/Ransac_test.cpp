// The magnetometer fit: the grid store of readings, the four-point sphere against numpy, the
// consensus search on noisy readings and the ellipsoid refinement.
#include "fusion/Ransac.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "TestPaths.h"
#include "common/timing.h"
#include "tools/flighttrace/FlightTrace.h"

namespace ransac_test {

using vec = irr::core::vector3d<double>;

TEST(Ransac, CellsReplaceAndOrderTheirReadings) {
    Ransac r(10.0, 100);
    // The cell around zero spans -size .. +size on each axis.
    EXPECT_EQ(r.calcId(vec(0.5, 0.5, 0.5)), r.calcId(vec(-0.5, -0.5, -0.5)));
    EXPECT_EQ(r.calcId(vec(0, 0, 0)), (1023u << 20) | (1023u << 10) | 1023u);
    const double size = 10.0 / std::sqrt(3.0);
    EXPECT_EQ(r.calcId(vec(size * 1.5, 0, -size * 2.5)), (0u << 20) | (1023u << 10) | 1021u);
    EXPECT_EQ(r.calcId(vec(1e300, 0, 0)) >> 30, 0u);  // always within 30 bits

    r.addSample(vec(39, 0, 0));
    r.addSample(vec(-40, 0, 0));
    r.addSample(vec(0, 40, 0));
    r.addSample(vec(38.5, 0.2, 0));  // the first one's cell: replaced, count unchanged
    r.addSample(vec(std::nan(""), 0, 0));
    EXPECT_EQ(r.getSampleCount(), 3);
    const auto m = r.getMeasurements();
    ASSERT_EQ(m.size(), 3u);
    for (std::size_t i = 1; i < m.size(); ++i) EXPECT_LT(r.calcId(m[i - 1]), r.calcId(m[i]));
    EXPECT_THAT(m, ::testing::Contains(vec(38.5, 0.2, 0)));

    // The neighbours: the 5 x 5 x 5 block less the cell itself, by dx, dy, dz, wrapping at 1024.
    r.calcNeighborGridIds((0u << 20) | (5u << 10) | 1023u);
    const uint32_t* n = r.getNeighborGridIds();
    EXPECT_EQ(n[0], (1022u << 20) | (3u << 10) | 1021u);
    EXPECT_EQ(n[4], (1022u << 20) | (3u << 10) | 1u);
    EXPECT_EQ(n[61], (0u << 20) | (5u << 10) | 1022u);
    EXPECT_EQ(n[62], (0u << 20) | (5u << 10) | 0u);
    EXPECT_EQ(n[123], (2u << 20) | (7u << 10) | 1u);
}

TEST(Ransac, AFullStoreEvictsTheClosestNeighbourElseTheOldest) {
    Ransac r(10.0, 3);
    r.addSample(vec(100, 0, 0));  // oldest
    r.addSample(vec(0, 100, 0));
    r.addSample(vec(0, 0, 100));
    r.addSample(vec(0, 9, 100));  // a new cell 9 away from the third: that one goes
    auto m = r.getMeasurements();
    EXPECT_EQ(r.getSampleCount(), 3);
    EXPECT_THAT(m, ::testing::UnorderedElementsAre(vec(100, 0, 0), vec(0, 100, 0), vec(0, 9, 100)));
    r.addSample(vec(-100, 0, 0));  // nothing near: the oldest goes
    m = r.getMeasurements();
    EXPECT_THAT(m, ::testing::UnorderedElementsAre(vec(0, 100, 0), vec(0, 9, 100), vec(-100, 0, 0)));
    // A replacement in its own cell makes a reading the newest: the next eviction takes another.
    r.addSample(vec(0.5, 100, 0));
    r.addSample(vec(0, -100, 0));
    m = r.getMeasurements();
    EXPECT_THAT(m, ::testing::UnorderedElementsAre(vec(0.5, 100, 0), vec(-100, 0, 0), vec(0, -100, 0)));
}

std::vector<std::vector<double>> readTable(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::vector<double>> rows;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<double> row;
        std::stringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) row.push_back(std::stod(cell));
        rows.push_back(row);
    }
    return rows;
}

TEST(SphereModel, FourPointsGiveTheSphereNumpySolves) {
    const auto table = readTable(testpaths::testDataDir() + "/fusion/sphere_fits.csv");
    ASSERT_EQ(table.size(), 24u);
    for (const auto& row : table) {
        std::vector<vec> points;
        for (int i = 0; i < 4; ++i) points.emplace_back(row[3 * i], row[3 * i + 1], row[3 * i + 2]);
        SphereModel s;
        ASSERT_TRUE(s.calculateParameters(&points));
        const double scale = 1e-7 * (1 + row[15]);
        EXPECT_NEAR(s.centerX, row[12], scale);
        EXPECT_NEAR(s.centerY, row[13], scale);
        EXPECT_NEAR(s.centerZ, row[14], scale);
        EXPECT_NEAR(s.radius, row[15], scale);
    }
}

TEST(SphereModel, DegenerateCandidatesFailAndKeepTheFit) {
    const std::vector<vec> good{vec(60, 0, 0), vec(0, 50, 0), vec(0, 0, 50), vec(-40, 0, 0)};
    const struct {
        const char* what;
        std::vector<vec> points;
    } cases[] = {
        {"P0 P1 P2 collinear", {vec(1, 1, 1), vec(2, 2, 2), vec(3, 3, 3), vec(0, 40, 7)}},
        {"P1 P2 P3 collinear", {vec(0, 40, 7), vec(1, 1, 1), vec(2, 2, 2), vec(3, 3, 3)}},
        {"a repeated point", {vec(10, 0, 0), vec(10, 0, 0), vec(0, 10, 0), vec(0, 0, 10)}},
        {"four points in one plane", {vec(50, 3, 0), vec(0, 3, 50), vec(-50, 3, 0), vec(0, 3, -50)}},
        {"nearly in one plane", {vec(50, 3, 0), vec(0, 3, 50), vec(-50, 3, 0), vec(0, 3 + 1e-9, -50)}},
        {"not finite", {vec(50, 3, 0), vec(0, 3, 50), vec(-50, 3, 0), vec(0, INFINITY, -50)}},
        {"too few", {vec(50, 3, 0), vec(0, 3, 50), vec(-50, 3, 0)}},
    };
    for (const auto& c : cases) {
        SphereModel s;
        std::vector<vec> first = good;
        ASSERT_TRUE(s.calculateParameters(&first));
        const SphereModel before = s;
        std::vector<vec> points = c.points;
        EXPECT_FALSE(s.calculateParameters(&points)) << c.what;
        EXPECT_EQ(s.centerX, before.centerX) << c.what;
        EXPECT_EQ(s.radius, before.radius) << c.what;
    }
    EXPECT_FALSE(SphereModel().calculateParameters(nullptr));
    // The consensus test is strict at the threshold.
    SphereModel s;
    std::vector<vec> unit{vec(1, 0, 0), vec(0, 1, 0), vec(0, 0, 1), vec(-1, 0, 0)};
    ASSERT_TRUE(s.calculateParameters(&unit));
    EXPECT_NEAR(s.radius, 1.0, 1e-12);
    EXPECT_TRUE(s.isInsideConsensusSet(vec(1.5, 0, 0), 0.75));
    EXPECT_FALSE(s.isInsideConsensusSet(vec(1.5, 0, 0), 0.5));
}

TEST(SphereModel, TooSmallValuesIsPrintedOnceASecond) {
    ManualClock clock(7000000000ull);
    ScopedClock scoped(clock);
    SphereModel s;
    const std::vector<vec> line{vec(1, 1, 1), vec(2, 2, 2), vec(3, 3, 3), vec(4, 4, 4)};
    auto fail = [&](int times) {
        for (int i = 0; i < times; ++i) {
            std::vector<vec> p = line;
            s.calculateParameters(&p);
        }
    };
    // Whatever an earlier test left, a line two seconds on is printed and starts the count afresh.
    fail(1);
    clock.advanceSecs(2.0);
    fail(1);
    clock.advanceSecs(2.0);
    ::testing::internal::CaptureStdout();
    fail(100);
    clock.advanceSecs(0.5);
    fail(10);
    clock.advanceSecs(0.6);
    fail(1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << out;
    EXPECT_THAT(out, ::testing::StartsWith("Too small values: m0: "));
    EXPECT_THAT(out, ::testing::HasSubstr("(109 more \"Too small values\" lines left out)\nToo small values:"));
}

// Readings of a magnetometer turned every way: the field of 50 µT around a hard-iron offset.
std::vector<vec> readings(int count, const vec& centre, double radius, double noise, uint64_t seed) {
    flighttrace::NormalSource n(seed);
    std::vector<vec> out;
    for (int i = 0; i < count; ++i) {
        vec d(n.next(), n.next(), n.next());
        d.normalize();
        out.push_back(centre + d * radius + vec(n.next(), n.next(), n.next()) * noise);
    }
    return out;
}

TEST(Ransac, FindsTheHardIronCentreOfNoisyReadings) {
    ManualClock clock(1000000, 1766000000);  // the search's seed comes from this clock
    ScopedClock scoped(clock);
    const vec centre(6, -4, 3);
    for (uint64_t seed : {1u, 2u, 3u}) {
        const std::vector<vec> all = readings(200, centre, 50.0, 0.3, seed);
        Ransac r(10.0, 100);
        for (const vec& v : all) r.addSample(v);
        EXPECT_EQ(r.getSampleCount(), 100);
        SphereModel s;
        const auto best = r.detectModel(&s, 1.0, 100);
        ASSERT_EQ(best.size(), 4u);
        // Seeded from the program clock's calendar time: on the test clock a search repeats.
        Ransac again(10.0, 100);
        for (const vec& v : all) again.addSample(v);
        SphereModel s2;
        EXPECT_EQ(again.detectModel(&s2, 1.0, 100), best);
        clock.setEpochSeconds(1766000000 + static_cast<int64_t>(seed));  // another second, another search
        Ransac later(10.0, 100);
        for (const vec& v : all) later.addSample(v);
        EXPECT_NE(later.detectModel(&s2, 1.0, 100), best);
        clock.setEpochSeconds(1766000000);
        EXPECT_LT((vec(s.centerX, s.centerY, s.centerZ) - centre).getLength(), 1.0) << seed;
        EXPECT_NEAR(s.radius, 50.0, 1.0);
        // The ellipsoid refinement starts from the sphere; no steps leave it a sphere.
        const EllipsoidModel e0(s, r.getMeasurements(), 0, 0.1);
        EXPECT_EQ(e0.centerX, s.centerX);
        EXPECT_EQ(e0.radiusX, s.radius);
        EXPECT_EQ(e0.radiusZ, s.radius);
        const EllipsoidModel e(s, r.getMeasurements(), 20, 0.1);
        EXPECT_TRUE(std::isfinite(e.centerX + e.centerY + e.centerZ + e.radiusX + e.radiusY + e.radiusZ));
    }
}

TEST(Ransac, ReadingsOnOneLevelCircleLeaveTheFitAsItWas) {
    ManualClock clock(1000000);
    ScopedClock scoped(clock);
    Ransac r(10.0, 100);
    SphereModel s;
    // Fewer readings than a candidate needs: nothing happens.
    r.addSample(vec(50, 20, 0));
    r.addSample(vec(0, 20, 50));
    r.addSample(vec(-50, 20, 0));
    EXPECT_TRUE(r.detectModel(&s, 1.0, 100).empty());
    EXPECT_EQ(s.radius, 0.0);
    s.centerX = 1;
    s.radius = 40;
    for (int i = 0; i < 72; ++i) {
        const double a = i * 5.0 / 57.29577950560105;
        r.addSample(vec(50 * std::sin(a), 20, 50 * std::cos(a)));
    }
    ::testing::internal::CaptureStdout();
    const auto best = r.detectModel(&s, 1.0, 100);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(best, std::vector<vec>(4, vec(0, 0, 0)));
    EXPECT_EQ(s.centerX, 1.0);
    EXPECT_EQ(s.radius, 40.0);
    EXPECT_TRUE(r.detectModel(nullptr, 1.0, 100).empty());
}

}  // namespace ransac_test

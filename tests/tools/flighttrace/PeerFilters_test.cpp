// The outside reference for the trace conventions: Madgwick and Mahony of the npm package ahrs
// ran on two clean traces (tools/flighttrace/peer/run.js, outputs committed). If the committed
// inputs still come out of the generator, filters that are not ours found the truth in them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "common/Quaternion.h"
#include "tools/flighttrace/FlightTrace.h"

using namespace flighttrace;

namespace peerfilters_test {

// Compares the attitudes that two outside filters computed from stored sensor readings with the
// truth of a freshly generated trace. The test first requires the stored readings to match the
// generator's samples, since otherwise the stored filter results would say nothing about today's
// conventions. It then turns each filter attitude from magnetic to true north and limits its tilt
// and heading error. This runs once per scenario given at the end.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// A missing or empty file gives no rows, which the callers' size checks report; a cell that is not
// a number makes std::stod throw.
std::vector<std::vector<double>> readCsv(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::vector<double>> rows;
    std::string line;
    if (!std::getline(in, line)) return rows;  // the header
    while (std::getline(in, line)) {
        std::vector<double> row;
        std::stringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ',')) row.push_back(std::stod(cell));
        rows.push_back(row);
    }
    return rows;
}

// The row must hold nine cells from first on; output rows have the time, then Madgwick's matrix
// from 1 and Mahony's from 10.
Matrix3x3 matrixAt(const std::vector<double>& row, std::size_t first) {
    return Matrix3x3(row[first], row[first + 1], row[first + 2], row[first + 3], row[first + 4], row[first + 5],
                     row[first + 6], row[first + 7], row[first + 8]);
}

class PeerFilters : public ::testing::TestWithParam<Scenario> {};

TEST_P(PeerFilters, TrackTheTruthOfTheCommittedTraces) {
    const std::string name = scenarioName(GetParam());
    const std::string folder = testpaths::sourceDir() + "/tools/flighttrace/peer/";
    const auto input = readCsv(folder + name + ".input.csv");
    const auto output = readCsv(folder + name + ".output.csv");
    ASSERT_EQ(input.size(), 1800u) << "90 s at 20 Hz in " << name << ".input.csv";
    ASSERT_EQ(output.size(), 180u);

    Options o;
    o.scenario = GetParam();
    o.rate = 20;
    o.errors = false;
    // The last output row is at 90 s, index 1800, just past the 1800 input rows, so the trace has
    // to run longer.
    o.duration = 91;
    const Trace trace = generate(o);
    ASSERT_GE(trace.samples.size(), input.size() + 10);
    // The peers ran on what the generator still writes.
    for (std::size_t k = 0; k < input.size(); ++k) {
        const Sample& s = trace.samples[k];
        const double ours[] = {s.time,   s.acceleration.X, s.acceleration.Y, s.acceleration.Z, s.gyro.X,
                               s.gyro.Y, s.gyro.Z,         s.magnetic.X,     s.magnetic.Y,     s.magnetic.Z};
        ASSERT_EQ(input[k].size(), 10u);
        // The tolerance grows with the value: 1e-8 near zero, 5.1e-7 for a reading of 50.
        for (int c = 0; c < 10; ++c)
            ASSERT_NEAR(input[k][c], ours[c], 1e-8 * (1 + std::fabs(ours[c]))) << "row " << k << " column " << c;
    }
    // Their earth frame is magnetic: turned by the variation it is ours.
    const Matrix3x3 toTrue = attitudeFromAngles(trace.magneticVariation, 0, 0);
    int checked = 0;
    for (const auto& row : output) {
        // The first 30 s are left to the filters to settle.
        if (row[0] < 30.0) continue;
        // Rounded, because a product just below a whole number would be cut to the sample before.
        const auto k = static_cast<std::size_t>(std::lround(row[0] * 20));
        const Truth& truth = trace.truth[k];
        for (std::size_t first : {1u, 10u}) {
            SCOPED_TRACE(first == 1 ? "Madgwick" : "Mahony");
            const Matrix3x3 peer = toTrue * matrixAt(row, first);
            // Rounding can lift the dot product slightly above 1, where acos gives NaN. The angle
            // between the up axes ignores heading, which is checked separately.
            const double tilt = std::acos(std::min(1.0, peer.getUpVector().dotProduct(truth.attitude.getUpVector())));
            EXPECT_LT(tilt / kDeg, 1.0) << row[0];
            double heading, pitch, roll;
            anglesFromAttitude(peer, heading, pitch, roll);
            const double error = std::fabs(std::fmod(heading - truth.heading + 540.0, 360.0) - 180.0);
            EXPECT_LT(error, 2.0) << row[0];
            ++checked;
        }
    }
    // Rows every 0.5 s from 30 to 90 s are 121, each with two filters; this also proves the loop
    // checked something.
    EXPECT_EQ(checked, 2 * 121);
}

INSTANTIATE_TEST_SUITE_P(Traces, PeerFilters, ::testing::Values(Scenario::Static, Scenario::LevelRotation),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                             // Test names may not contain a hyphen, so scenarioName's
                             // "level-rotation" cannot be used.
                             return std::string(info.param == Scenario::Static ? "Static" : "LevelRotation");
                         });

}  // namespace peerfilters_test

// The seeded calibration file of the simulated unit against the readings the unit hands over.
#include "tools/flighttrace/SimulatedImuSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TempDir.h"
#include "common/IniFile.h"

using namespace flighttrace;
using vec = irr::core::vector3d<double>;

namespace {

vec seeded(const IniFile& file, int i) {
    const std::string key = "mag[" + std::to_string(i) + "].";
    return vec(std::stod(file.get("", key + "X")), std::stod(file.get("", key + "Y")),
               std::stod(file.get("", key + "Z")));
}

}  // namespace

// The engine fits a sphere to the seeded readings and takes its centre as the hard iron; a sphere
// about any other point than the one the unit's readings lie on turns every heading by up to
// tens of degrees (12° in the static scenario for a centre at the origin).
TEST(SimulatedImuSource, SeededCalibrationLiesOnTheSphereOfTheUnitsReadings) {
    for (const bool errors : {false, true}) {
        Options options;
        options.scenario = Scenario::LevelRotation;
        options.rate = 2.0;
        options.errors = errors;
        const Trace trace = generate(options);
        ASSERT_FALSE(trace.samples.empty());
        TempDir dir;
        const std::string path = dir.path() + "/calibration.ini";
        ASSERT_TRUE(writeSeededCalibration(trace, path));
        const IniFile file(path);
        ASSERT_EQ(file.get("", "magCount"), "100");
        vec centre(0, 0, 0);
        for (int i = 0; i < 100; ++i) centre += seeded(file, i) / 100.0;
        const double radius = (seeded(file, 0) - centre).getLength();
        EXPECT_NEAR(radius, trace.fieldStrength, 1.0);
        // Every reading of a full level turn lies on the seeded sphere, within the noise.
        const double tolerance = errors ? 1.5 : 0.7;
        for (const Sample& s : trace.samples)
            ASSERT_NEAR((s.magnetic - centre).getLength(), radius, tolerance) << "errors " << errors << " t " << s.time;
    }
}

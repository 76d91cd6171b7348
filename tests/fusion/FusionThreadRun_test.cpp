// The real fusion thread over the simulated unit, with the owner working beside it. Built also
// into the ThreadSanitizer program (tests/tsan), where it is the fusion thread's race check.
#include <gtest/gtest.h>

#include "TempDir.h"
#include "common/IniFile.h"
#include "common/timing.h"
#include "fusion/InternalSensorFusion.h"
#include "fusion/Attitude_Data.h"
#include "fusion/estimators/RotationEstimationTable.h"
#include "tools/flighttrace/FlightTrace.h"
#include "tools/flighttrace/SimulatedImuSource.h"

namespace fusionthreadrun_test {

using namespace flighttrace;

// On the real clock: the owner's Update every 5 ms for 2 s with calibration events and fallback
// speed changes between, then the destruction joins the thread.
TEST(FusionThreadOverSimulatedUnit, UpdatesAndCalibrationEventsWhileTheThreadRuns) {
    TempDir dir;
    Options options;
    options.scenario = Scenario::Turn15;
    options.duration = 10.0;
    const Trace trace = generate(options);
    static const auto factories = makeRotationEstimationFactories();
    RotationEstimationSlots slots = {};
    fillRotationEstimationSlots(factories, slots);
    SimulatedImuSource source(trace, getSecs(), true);
    const std::string file = dir.path() + "/calibration.ini";
    {
        InternalSensorFusion engine(nullptr, &source, nullptr, slots, file, FusionSettings(), nullptr);
        std::string message;
        int duration = 0;
        bool warning = false;
        int published = 0;
        const double start = getSecs();
        int step = 0;
        while (getSecs() - start < 2.0) {
            if (engine.Update(message, duration, warning)) ++published;
            double angles[3] = {1.0 + step % 3, 0.5, -1.0};
            if (step == 100) engine.OnCalibrationEvent(ISensorFusion::SET_INSTALLATION, angles, 3);
            if (step == 150) engine.OnCalibrationEvent(ISensorFusion::REVERT_INSTALLATION, nullptr, 0);
            if (step == 200) engine.OnCalibrationEvent(ISensorFusion::SAVE_INSTALLATION, nullptr, 0);
            if (step % 50 == 0) engine.setFallbackSpeed(60.0 + step % 7);
            (void)engine.getSensorDetails();
            delay(5);
            ++step;
        }
        EXPECT_GT(published, 50);
        EXPECT_GT(source.getSampleIndex(), 100);
        const Matrix3x3& m = static_cast<Attitude_Data*>(engine.getData(ISensorData::ATTITUDE))->orientation;
        const Matrix3x3 p = m * m.getTranspose();
        EXPECT_NEAR(p.m00, 1.0, 1e-6);
        EXPECT_NEAR(p.m11, 1.0, 1e-6);
        EXPECT_NEAR(p.m01, 0.0, 1e-6);
    }
    EXPECT_FALSE(IniFile(file).get("", "Pitch").empty());
}

}  // namespace fusionthreadrun_test

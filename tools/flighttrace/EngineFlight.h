#pragma once
// A synthetic flight flown through the whole fusion engine: twelve real estimators in automatic
// mode over the simulated unit, stepped cycle by cycle on a manual clock, with the errors of the
// published attitude measured against the trace's truth. The accuracy tests and the accuracy
// benchmark fly with it.
#include <functional>
#include <string>
#include <vector>

#include "common/Matrix3x3.h"
#include "fusion/InternalSensorFusion.h"
#include "tools/flighttrace/FlightTrace.h"

namespace flighttrace {

// Errors of an attitude against the truth, degrees: bank, pitch, heading.
struct AttitudeErrors {
    double rms[3] = {0, 0, 0};
    double max[3] = {0, 0, 0};
    long count = 0;
};

// Collects the errors of the samples from a start time on.
class ErrorSum {
public:
    explicit ErrorSum(double from) : from(from) {}
    // The attitude at the sample time, against the truth of that sample.
    void add(double time, const Matrix3x3& attitude, const Truth& truth);
    AttitudeErrors result() const;

private:
    double from;
    double sums[3] = {0, 0, 0};
    AttitudeErrors errors;
};

// The settings a new sensor starts with (its setup screen's defaults). The engine's own defaults
// are the USB unit's built-in values: a fallback speed of 61.7 kt and rest thresholds ten times
// as wide.
FusionSettings sensorDefaultSettings();

// Flies the trace through an engine with the given settings and the seeded calibration file
// (written to calibrationPath). The gyro starts uncalibrated, or with gyroCalibrated as a gyro
// calibration on the ground would leave it: the trace's bias taken off. Errors from 30 s on. The
// caller must not have a manual clock of its own installed. False in ok when the file could not
// be written. With published, the attitude the engine published after each sample is appended
// to it, one per sample. With afterCycle, it is called after each cycle's records are published,
// with the engine and the index of the newest sample taken (-1 before the first).
AttitudeErrors flyEngine(const Trace& trace, const FusionSettings& settings, const std::string& calibrationPath,
                         bool* ok = nullptr, bool gyroCalibrated = false, std::vector<Matrix3x3>* published = nullptr,
                         const std::function<void(InternalSensorFusion& engine, long sample)>& afterCycle = nullptr);

}  // namespace flighttrace

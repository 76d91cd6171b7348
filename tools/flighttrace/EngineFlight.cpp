/*
 * Replays a trace through the fusion engine on a manual clock and sums up how far the published
 * attitude is from the truth. For each sample the clock is moved to the sample's due time, the
 * engine runs one cycle and publishes, and the result goes to the error sum. The sum keeps squares
 * and maxima and turns them into RMS values at the end.
 */
#include "tools/flighttrace/EngineFlight.h"

#include <algorithm>
#include <cmath>

#include "common/timing.h"
#include "fusion/Attitude_Data.h"
#include "fusion/FusionThread.h"
#include "fusion/estimators/RotationEstimationTable.h"
#include "tools/flighttrace/SimulatedImuSource.h"

namespace flighttrace {

namespace {

// Keeps a difference of angles on the short way round: heading 359 against a truth of 1 gives 358,
// which becomes -2.
double wrap180(double a) {
    while (a > 180.0) a -= 360.0;
    while (a < -180.0) a += 360.0;
    return a;
}

}  // namespace

void ErrorSum::add(double time, const Matrix3x3& attitude, const Truth& truth) {
    if (time < from) return;
    double heading = 0, pitch = 0, roll = 0;
    anglesFromAttitude(attitude, heading, pitch, roll);
    const double e[3] = {wrap180(roll - truth.roll), pitch - truth.pitch, wrap180(heading - truth.heading)};
    for (int k = 0; k < 3; ++k) {
        sums[k] += e[k] * e[k];
        errors.max[k] = std::max(errors.max[k], std::fabs(e[k]));
    }
    ++errors.count;
}

AttitudeErrors ErrorSum::result() const {
    AttitudeErrors out = errors;
    // With no samples counted the RMS is a huge value, so an empty run cannot pass for an accurate
    // one.
    for (int k = 0; k < 3; ++k) out.rms[k] = out.count > 0 ? std::sqrt(sums[k] / out.count) : 1e9;
    return out;
}

FusionSettings sensorDefaultSettings() {
    FusionSettings settings;
    settings.fallbackSpeed = 120.0;
    settings.restAccThreshhold = 0.1;
    settings.restGyrThreshhold = 0.24;
    return settings;
}

AttitudeErrors flyEngine(const Trace& trace, const FusionSettings& settings, const std::string& calibrationPath,
                         bool* ok, bool gyroCalibrated, std::vector<Matrix3x3>* published,
                         const std::function<void(InternalSensorFusion& engine, long sample)>& afterCycle) {
    // The clock's date is the flight's, as in the aircraft: the engine takes the magnetic
    // variation for the date it reads from the clock, the trace made its field for its own date.
    constexpr uint64_t kClockStart = 50;  // s
    ManualClock clock(kClockStart * 1000000, trace.startEpoch - static_cast<int64_t>(kClockStart));
    ScopedClock scoped(clock);
    // The file must exist before loadCalibration below. A failed write is reported through ok, but
    // the flight still goes on.
    const bool written = writeSeededCalibration(trace, calibrationPath);
    if (ok != nullptr) *ok = written;

    static const auto factories = makeRotationEstimationFactories();
    RotationEstimationSlots slots = {};
    fillRotationEstimationSlots(factories, slots);
    const double start = getSecs() + 0.002;
    SimulatedImuSource source(trace, start, false);
    InternalSensorFusion engine(nullptr, &source, nullptr, slots, calibrationPath, settings, nullptr);
    engine.loadCalibration();
    engine.setCalibration(Matrix3x3());
    // The engine adds its bias to the rates it reads.
    const irr::core::vector3d<double> bias = gyroCalibrated ? trace.gyroBias * -1.0 : irr::core::vector3d<double>();
    engine.setCalibrationBias(bias.X, bias.Y, bias.Z, 0, -36000, -36000);
    FusionThread thread(&engine);
    thread.start();

    ErrorSum errors(30.0);
    for (const Sample& sample : trace.samples) {
        const double due = start + sample.time;
        const double now = getSecs();
        // The conversion to whole microseconds cuts off the fraction; the added one makes sure the
        // clock reaches the due time.
        if (due > now) clock.advanceMicroSecs(static_cast<uint64_t>((due - now) * 1e6) + 1);
        thread.cycle();
        engine.publishWorking();
        const auto* attitude = static_cast<Attitude_Data*>(engine.getData(ISensorData::ATTITUDE));
        if (published != nullptr) published->push_back(attitude->orientation);
        const long index = source.getSampleIndex();
        if (afterCycle) afterCycle(engine, index);
        // Before the first sample there is no truth to compare with. The published list and
        // afterCycle come before this check, so they also get these cycles.
        if (index < 0) continue;
        const auto i = static_cast<std::size_t>(index);
        // The comparison uses the sample the source reports as its newest, not the one this loop
        // is at.
        errors.add(trace.samples[i].time, attitude->orientation, trace.truth[i]);
    }
    engine.requestExit();
    thread.cycle();
    thread.finish();
    return errors.result();
}

}  // namespace flighttrace

/*
 * Plays a trace back against the program clock. A pass starts with receiveAndLockData, which takes
 * the mutex and feeds the samples now due through take; the getters then read the state take left
 * behind, and unLock ends the pass. Values given to the calibration setters affect the samples
 * taken afterwards, while the hard-iron offset is added only when the field is read. A late pass
 * works through several samples at once, and their rotations multiply up in the delta.
 */
#include "tools/flighttrace/SimulatedImuSource.h"

#include <cmath>

#include "common/IniFile.h"
#include "common/timing.h"

namespace flighttrace {

SimulatedImuSource::SimulatedImuSource(const Trace& trace, double startTime, bool waitForSamples)
    : trace(trace), start(startTime), wait(waitForSamples), deltaT0(startTime), deltaT1(startTime) {}

// Samples must come in trace order, once each, because every rotation is multiplied onto the
// product of those before it.
void SimulatedImuSource::take(const Sample& sample, double dt) {
    // The unit's own processing: bias and installation applied before integration.
    gyro = installation * (sample.gyro + bias);
    rawAcc = sample.acceleration;
    acc = installation * sample.acceleration;
    const double length = acc.getLength();
    // Scales along the vector's own direction: with accLenBias 0.05 a reading of 9.81 becomes
    // 9.86. A zero vector is left alone, as its length would be the divisor.
    if (length > 0.0) acc *= (length + accLenBias) / length;
    rawMag = installation * sample.magnetic;
    const Matrix3x3 step = rotationFromVector(gyro * dt);
    // The step is expressed in the sensor frame, so it belongs on the right of the attitude.
    integrated = integrated * step;
    delta = delta * step;
    deltaT1 = start + sample.time;
    // Points into the trace instead of copying, so the sample vector must not change while the
    // source is in use.
    latest = &sample;
    if (sample.hasFix) {
        fix = sample.fix;
        hasFix = true;
    }
    taken = true;
}

void SimulatedImuSource::receiveAndLockData(ThreadInfo*, unsigned int) {
    // The lock must outlast this method, so no scope guard holds it; the caller owes an unLock
    // even after the early return at the end of the trace.
    mutex.lock();
    const std::vector<Sample>& samples = trace.samples;
    if (next >= samples.size()) return;
    if (wait) {
        const double due = start + samples[next].time;
        const double now = getSecs();
        // The cast drops the fraction of a microsecond; the extra one keeps the requested sleep
        // from falling short of the due time.
        if (now < due) delayMicroseconds(static_cast<unsigned>((due - now) * 1e6) + 1);
    }
    const double now = getSecs();
    const double period = trace.options.rate > 0 ? 1.0 / trace.options.rate : 0.01;
    // At 100 Hz, a first pass 0.035 s after the start takes samples 0 to 3.
    while (next < samples.size() && start + samples[next].time <= now) {
        take(samples[next], period);
        ++next;
    }
}

bool SimulatedImuSource::getAcc(irr::core::vector3d<double>& v) {
    v = acc;
    return taken;
}

bool SimulatedImuSource::getGyro(irr::core::vector3d<double>& v) {
    v = gyro;
    return taken;
}

bool SimulatedImuSource::getMag(irr::core::vector3d<double>& v) {
    v = rawMag + hardIron;
    return taken;
}

bool SimulatedImuSource::getUnCalibratedMag(irr::core::vector3d<double>& v) {
    v = rawMag;
    return taken;
}

bool SimulatedImuSource::getGPS(GPS_Data& gps) {
    // hasFix is never cleared, so the same fix is handed out again until a newer one replaces it.
    if (!hasFix) return false;
    gps = fix;
    return true;
}

bool SimulatedImuSource::getIntegratedMatrix(Matrix3x3& m) {
    m = integrated;
    return taken;
}

bool SimulatedImuSource::getStaticPressure(double& value) {
    if (latest == nullptr || latest->staticPressure <= -300.0) return false;
    value = latest->staticPressure;
    return true;
}

bool SimulatedImuSource::getTotalPressure(double& value) {
    if (latest == nullptr || latest->totalPressure <= -300.0) return false;
    value = latest->totalPressure;
    return true;
}

bool SimulatedImuSource::getOAT(double& value) {
    if (latest == nullptr || latest->outsideTemperature <= -300.0) return false;
    value = latest->outsideTemperature;
    return true;
}

bool SimulatedImuSource::getDeltaMatrix(Matrix3x3& d, double& t0, double& t1) {
    d = delta;
    t0 = deltaT0;
    t1 = deltaT1;
    // Reading restarts the accumulation: the next interval begins where this one ended, and a
    // second call in the same pass returns t0 equal to t1.
    delta = Matrix3x3();
    deltaT0 = deltaT1;
    return taken;
}

void SimulatedImuSource::setCalibrationBias(ThreadInfo*, double x, double y, double z, double accLengthBias) {
    bias = irr::core::vector3d<double>(x, y, z);
    accLenBias = accLengthBias;
}

bool SimulatedImuSource::receiveUnCorrectedAcc(ThreadInfo*, irr::core::vector3d<double>& v) {
    v = rawAcc;
    return taken;
}

bool writeSeededCalibration(const Trace& trace, const std::string& path) {
    // The unit reads the field plus its hard iron: the readings of a turn through every direction
    // lie on a sphere about the hard iron, which the engine's fit must find as its centre.
    const double strength = trace.fieldStrength > 0 ? trace.fieldStrength : 50.0;
    const irr::core::vector3d<double> centre = trace.hardIron;
    IniFile file;
    file.set("", "magCount", "100");
    // A Fibonacci sphere: 100 directions spread evenly.
    const double golden = 3.14159265358979323846 * (3.0 - std::sqrt(5.0));
    for (int i = 0; i < 100; ++i) {
        // The half step keeps y off the poles: i = 0 gives 0.99 and i = 99 gives -0.99, so r stays
        // above zero.
        const double y = 1.0 - (i + 0.5) * 2.0 / 100.0;
        const double r = std::sqrt(1.0 - y * y);
        const double a = golden * i;
        const std::string key = "mag[" + std::to_string(i) + "].";
        file.set("", key + "X", roundTripNumberText(centre.X + strength * r * std::cos(a)));
        file.set("", key + "Y", roundTripNumberText(centre.Y + strength * y));
        file.set("", key + "Z", roundTripNumberText(centre.Z + strength * r * std::sin(a)));
    }
    return file.save(path);
}

}  // namespace flighttrace

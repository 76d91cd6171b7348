// Inertial samples, pressures and GNSS fixes come from devices: whatever values arrive (NaN,
// infinities, huge numbers, frozen or jumping times), the fusion engine's cycles must leave the
// attitude it hands back to the source and the attitude it publishes finite and orthonormal, and
// the published records finite. The bytes become stepped cycles on the manual clock over a source
// that integrates its gyro as a unit does, with the twelve real estimators in their slots.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/timing.h"
#include "fusion/FusionThread.h"
#include "fusion/GPS_Data.h"
#include "fusion/IRawSource.h"
#include "fusion/estimators/RotationEstimationTable.h"

namespace {

using Vec = irr::core::vector3d<double>;

// Reads the input front to back through one shared position. Past the end byte() gives 0, so a
// draw that starts near the end still completes: number() then yields (0 - 128) / 8.0 = -16.
struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    double number() {
        // Every bit pattern, NaN and infinities included, now and then; small values mostly.
        const uint8_t kind = byte();
        // Kind 13 followed by byte 200 gives 72 / 8.0 + 0.03 = 9.03; this branch stays between -16
        // and about 15.97.
        if (kind < 200) return (static_cast<int>(byte()) - 128) / 8.0 + (kind % 10) * 0.01;
        double v = 0.0;
        uint8_t raw[8] = {};
        for (uint8_t& b : raw) b = byte();
        std::memcpy(&v, raw, sizeof v);
        return v;
    }
    Vec vector() {
        // Separate declarators are evaluated left to right. As constructor arguments the three
        // calls would have no fixed order, and one input could mean different vectors under
        // different compilers.
        const double x = number(), y = number(), z = number();
        return Vec(x, y, z);
    }
};

bool finite(const Matrix3x3& m) {
    const double v[] = {m.m00, m.m01, m.m02, m.m10, m.m11, m.m12, m.m20, m.m21, m.m22};
    for (double x : v) {
        if (!std::isfinite(x)) return false;
    }
    return true;
}

// Aborts unless m times its transpose is the identity to within 1e-6. The finite check has to come
// first, because a NaN compares false with the limit and would slip through the loop.
void requireRotation(const Matrix3x3& m) {
    if (!finite(m)) std::abort();
    const Matrix3x3 p = m * m.getTranspose();
    const double e[] = {p.m00 - 1, p.m01, p.m02, p.m10, p.m11 - 1, p.m12, p.m20, p.m21, p.m22 - 1};
    for (double x : e) {
        if (std::fabs(x) > 1e-6) std::abort();
    }
}

// The test loop writes the fields directly and the engine reads them through the getters. The
// attitude runs in a circle: integrate() turns it, the engine reads it, and
// setInterpolatedMatrix() puts the engine's result in its place for the next step.
class FuzzSource : public IRawSource {
public:
    void receiveAndLockData(ThreadInfo*, unsigned int) override {}
    void unLock() override {}
    bool getCompatibility() override { return true; }
    // The comma operator assigns first and then returns the switch, so the value is written even
    // when the sensor reports itself off. The getters below work the same way.
    bool getAcc(Vec& v) override { return v = acc, accOn; }
    bool getGyro(Vec& v) override { return v = gyro, gyroOn; }
    bool getMag(Vec& v) override { return v = mag, magOn; }
    bool getUnCalibratedMag(Vec& v) override { return v = mag, magOn; }
    bool getGPS(GPS_Data& g) override { return g = fix, fixOn; }
    bool getIntegratedMatrix(Matrix3x3& m) override { return m = integrated, gyroOn; }
    bool getStaticPressure(double& v) override { return v = staticP, airOn; }
    bool getTotalPressure(double& v) override { return v = totalP, airOn; }
    bool getPressure(double& v) override { return v = insideP, airOn; }
    bool getOAT(double& v) override { return v = oat, airOn; }
    bool getDeltaMatrix(Matrix3x3& d, double& t0, double& t1) override {
        d = delta;
        t0 = 0.0;
        t1 = 0.01;
        return true;
    }
    std::string getRawNMEA() override { return ""; }
    void setInterpolatedMatrix(ThreadInfo*, const Matrix3x3& m) override {
        requireRotation(m);
        integrated = m;
    }
    void setCalibrationBias(ThreadInfo*, double x, double y, double z, double len) override {
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !std::isfinite(len)) std::abort();
    }
    void setMagCalibration(ThreadInfo*, double, double, double) override {}
    void setCalibrationMatrix(ThreadInfo*, const Matrix3x3&) override {}
    bool receiveUnCorrectedAcc(ThreadInfo*, Vec&) override { return false; }
    bool getConnectivity() override { return true; }
    std::string getName() override { return "fuzz unit"; }

    // A unit integrates its gyro; like a unit's own check, rates beyond 100 rad/s or not finite
    // do not turn its attitude.
    void integrate(double dt) {
        const double rate = gyro.getLength();
        // The zero test guards the division by rate below. On this path the attitude stays as it
        // was and delta is reset, so the previous step's turn is not reported again.
        if (!gyroOn || !std::isfinite(rate) || rate > 100.0 || rate == 0.0) {
            delta = Matrix3x3();
            return;
        }
        const Vec axis = gyro / rate;
        // Axis-angle rotation by a = rate * dt: 2 rad/s over 0.1 s turns 0.2 rad. For a pure Z
        // axis the first three arguments below come to c, -s and 0.
        const double a = rate * dt, c = std::cos(a), s = std::sin(a), t = 1 - c;
        delta = Matrix3x3(t * axis.X * axis.X + c, t * axis.X * axis.Y - s * axis.Z, t * axis.X * axis.Z + s * axis.Y,
                          t * axis.X * axis.Y + s * axis.Z, t * axis.Y * axis.Y + c, t * axis.Y * axis.Z - s * axis.X,
                          t * axis.X * axis.Z - s * axis.Y, t * axis.Y * axis.Z + s * axis.X, t * axis.Z * axis.Z + c);
        integrated = integrated * delta;
    }

    Vec acc{0, -9.81, 0}, gyro{0, 0, 0}, mag{20, -40, 10};
    bool accOn = true, gyroOn = true, magOn = true, fixOn = true, airOn = false;
    double staticP = 1000, totalP = 1005, insideP = 1000, oat = 10;
    GPS_Data fix;
    Matrix3x3 integrated, delta;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Installed before the engine is built and, by reverse destruction, removed after it is gone,
    // so the engine lives entirely on manual time.
    ManualClock clock(50000000);
    ScopedClock scoped(clock);
    Bytes in{data, size};
    FusionSettings settings;
    const uint8_t setup = in.byte();
    // The remainder and the flag bits share one byte: 0x1B (27) gives mode 2, the GPS filter on
    // and attitude off.
    settings.estimatorMode = setup % 5;
    settings.useGPSFilter = (setup & 0x08) != 0;
    settings.attitudeEnabled = (setup & 0x10) == 0;
    settings.estimatorType = static_cast<IRotationEstimationFactory::Type>(in.byte() % 12);

    // Built once and kept for the whole process; the slots are filled from them anew for each
    // input.
    static const auto factories = makeRotationEstimationFactories();
    RotationEstimationSlots slots = {};
    fillRotationEstimationSlots(factories, slots);
    FuzzSource source;
    // A plausible fix to start from; its values stay until a cycle with bit 128 replaces them.
    source.fix.latitude = 52.0;
    source.fix.longitude = 10.0;
    source.fix.altitude = 300.0;
    source.fix.fixQuality = 1;
    source.fix.satellites = 8;
    source.fix.pdop = 1.2;
    source.fix.status = 1;
    source.fix.groundSpeed = 80.0;
    source.fix.groundTrack = 90.0;
    source.fix.positionAvail = source.fix.altitudeAvail = source.fix.speedAvail = source.fix.trackAvail = true;
    // Source and slots are declared before the engine, and the engine before the thread, so what
    // each one points to outlives it.
    InternalSensorFusion engine(nullptr, &source, nullptr, slots, "/nonexistent/calibration.ini", settings, nullptr);
    FusionThread thread(&engine);
    thread.start();
    for (int cycle = 0; cycle < 300 && in.more(); ++cycle) {
        const uint8_t what = in.byte();
        const unsigned ms = in.byte();
        // The low five bits switch sensors, the upper three choose which values are redrawn. 0x2B
        // turns on acceleration, gyro and fix, leaves magnetometer and air data off, and draws new
        // vectors.
        source.accOn = (what & 1) != 0;
        source.gyroOn = (what & 2) != 0;
        source.magOn = (what & 4) != 0;
        source.fixOn = (what & 8) != 0;
        source.airOn = (what & 16) != 0;
        if (what & 32) {
            source.acc = in.vector();
            source.gyro = in.vector();
            source.mag = in.vector();
        }
        if (what & 64) {
            source.staticP = in.number() * 100.0;
            source.totalP = in.number() * 100.0;
            source.oat = in.number();
        }
        if (what & 128) {
            source.fix.latitude = in.number();
            source.fix.longitude = in.number();
            source.fix.altitude = in.number() * 100.0;
            source.fix.groundSpeed = in.number() * 10.0;
            source.fix.groundTrack = in.number() * 30.0;
            source.fix.pdop = in.number();
            source.fix.satellites = in.byte() % 16;
            source.fix.fixQuality = in.byte() % 3;
        }
        // The fix time moves by 0 to 2550, independently of the clock's 0 to 255 ms; a zero byte
        // freezes it.
        source.fix.timeStamp += in.byte() * 10u;
        clock.advanceMilliSecs(ms);
        // Runs before the cycle so that the engine sees this step's turn. The extra millisecond
        // keeps dt above zero when the clock stands still.
        source.integrate(ms / 1000.0 + 0.001);
        if (!thread.cycle()) break;
        engine.publishWorking();
        auto* attitude = static_cast<Attitude_Data*>(engine.getData(ISensorData::ATTITUDE));
        // Checked after the cycle, when the engine may already have replaced the source's
        // attitude. With attitude disabled or a source matrix that is not finite, the published
        // one need only be finite.
        if (settings.attitudeEnabled && finite(source.integrated)) {
            requireRotation(attitude->orientation);
        } else if (!finite(attitude->orientation)) {
            std::abort();
        }
        const double values[] = {
            static_cast<Heading_Data*>(engine.getData(ISensorData::HEADING))->heading,
            static_cast<TurnRate_Data*>(engine.getData(ISensorData::TURN_RATE))->turnRate,
            static_cast<Acceleration_Data*>(engine.getData(ISensorData::ACCELERATION))->y,
            static_cast<VerticalSpeed_Data*>(engine.getData(ISensorData::VERTICAL_SPEED))->verticalSpeed,
        };
        for (double v : values) {
            if (!std::isfinite(v)) std::abort();
        }
    }
    // Reached after a full run and after an early break alike; one more cycle follows the exit
    // request before finish().
    engine.requestExit();
    thread.cycle();
    thread.finish();
    return 0;
}

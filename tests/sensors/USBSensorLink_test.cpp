// The USB unit link against a fake unit behind the fake USB device, the test playing the fusion
// thread's cycles on a manual clock: identification at start and after silence, the connection
// watch, the FLARM baud search and the getters' start values.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FakeUsbUnit.h"
#include "common/timing.h"
#include "fusion/GPS_Data.h"
#include "fusion/NMEA_Parser.h"
#include "sensors/USBSensorPrivate.h"

namespace usb_sensor_link_test {

using fakeusbunit::FakeUsbUnit;

struct Rig {
    ManualClock clock{1000000};
    ScopedClock scoped{clock};
    FakeUsbUnit unit;
    std::unique_ptr<USBSensorPrivate> link =
        std::make_unique<USBSensorPrivate>(nullptr, false, unit.device, fakeusbunit::noDongles());

    // The unit answers what came, then one fusion cycle takes in what the unit sent.
    void cycle() {
        unit.pump();
        link->receiveAndLockData(nullptr, 0);
        link->unLock();
    }
    std::vector<uint16_t> takeCalls() {
        unit.pump();
        std::vector<uint16_t> ids = unit.callIds();
        unit.calls.clear();
        return ids;
    }
};

TEST(USBSensorLink, StartValuesBeforeAnySample) {
    Rig r;
    EXPECT_TRUE(r.link->getConnectivity());
    irr::core::vector3d<double> v;
    r.link->getAcc(v);
    EXPECT_EQ(v, irr::core::vector3d<double>(0.0, -9.81, 0.0));
    r.link->getMag(v);
    EXPECT_EQ(v, irr::core::vector3d<double>(0.0, 0.0, 40.0));
    double value = 0.0;
    EXPECT_FALSE(r.link->getStaticPressure(value));
    EXPECT_DOUBLE_EQ(value, 1013.25);
    EXPECT_FALSE(r.link->getTotalPressure(value));
    EXPECT_DOUBLE_EQ(value, 1013.25);
    EXPECT_FALSE(r.link->getSamplePeriod(value));
    EXPECT_FALSE(r.link->getOAT(value));
    EXPECT_EQ(r.link->getName(), "DAR Idazoru / Mirvak 2");
    EXPECT_EQ(r.link->getRawNMEA(), "");
}

TEST(USBSensorLink, IdentifiesAtStartAndAgainWhenTheUnitReturns) {
    Rig r;
    EXPECT_EQ(r.takeCalls(), (std::vector<uint16_t>{27, 10, 11}));
    testing::internal::CaptureStdout();
    r.cycle();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Mirvak hardwareID: 305419896"), std::string::npos);
    EXPECT_EQ(r.link->getRpc()->pendingCalls(), 0u);

    // 1.4 s of silence is still connected; 1.6 s is not, and the gyro reads zero (and is not
    // delivered).
    r.clock.advanceSecs(1.4);
    r.cycle();
    EXPECT_TRUE(r.link->getConnectivity());
    r.clock.advanceSecs(0.2);
    r.cycle();
    EXPECT_FALSE(r.link->getConnectivity());
    irr::core::vector3d<double> gyro(1.0, 1.0, 1.0);
    EXPECT_FALSE(r.link->getGyro(gyro));
    EXPECT_EQ(gyro, irr::core::vector3d<double>(0.0, 0.0, 0.0));
    EXPECT_TRUE(r.takeCalls().empty());

    // The unit speaks again: one round of identification, not one per cycle.
    r.unit.keepAlive();
    r.cycle();
    EXPECT_TRUE(r.link->getConnectivity());
    EXPECT_EQ(r.takeCalls(), (std::vector<uint16_t>{27, 10, 11}));
    r.unit.keepAlive();
    r.cycle();
    r.unit.keepAlive();
    r.cycle();
    EXPECT_TRUE(r.takeCalls().empty());
}

TEST(USBSensorLink, UnconfiguredUnitIsSetUp) {
    Rig r;
    r.unit.configuration = {0, 0, 0, 0, 0};
    r.unit.pump();
    r.unit.calls.clear();
    r.cycle();
    r.unit.pump();
    ASSERT_EQ(r.unit.callIds(), (std::vector<uint16_t>{4, 28}));
    EXPECT_EQ(r.unit.calls[0].payload, fakeusbunit::text("#49-03\r"));
    EXPECT_EQ(r.unit.calls[1].payload, (fakeusbunit::Bytes{0, 1, 0, 0, 0}));
}

// The baud rates the unit was told to use, with the clock's seconds.
std::vector<std::pair<double, uint32_t>> runSearch(Rig& r, double seconds, const std::function<void(double)>& each) {
    std::vector<std::pair<double, uint32_t>> steps;
    const double start = getSecs();
    while (getSecs() - start < seconds) {
        r.clock.advanceMilliSecs(250);
        r.unit.keepAlive();
        if (each) each(getSecs() - start);
        r.cycle();
        r.unit.pump();
        for (const FakeUsbUnit::Call& c : r.unit.calls) {
            if (c.id != 0) continue;
            EXPECT_EQ(c.payload.size(), 4u);
            const uint32_t baud = c.payload[0] | c.payload[1] << 8 | c.payload[2] << 16 | c.payload[3] << 24;
            steps.emplace_back(getSecs() - start, baud);
        }
        r.unit.calls.clear();
    }
    return steps;
}

TEST(USBSensorLink, FlarmBaudSearchStepsEveryTenSecondsOfConnection) {
    Rig r;
    r.cycle();
    testing::internal::CaptureStdout();
    const auto steps = runSearch(r, 33.0, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].second, 9600u);
    EXPECT_EQ(steps[1].second, 57600u);
    EXPECT_EQ(steps[2].second, 9600u);
    EXPECT_NEAR(steps[0].first, 10.0, 0.6);
    EXPECT_NEAR(steps[1].first - steps[0].first, 10.0, 0.6);
    EXPECT_NE(out.find("Trying Flarm Baudrate: 9600\n"), std::string::npos);
    EXPECT_NE(out.find("Trying Flarm Baudrate: 57600\n"), std::string::npos);

    // Time without the unit does not count.
    r.clock.advanceSecs(60.0);
    r.cycle();
    EXPECT_FALSE(r.link->getConnectivity());
    r.takeCalls();
    testing::internal::CaptureStdout();
    const auto later = runSearch(r, 5.0, nullptr);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(later.empty());
}

TEST(USBSensorLink, GoodSentenceWhileObservingEndsTheSearch) {
    Rig r;
    r.cycle();
    bool sent = false;
    testing::internal::CaptureStdout();
    const auto steps = runSearch(r, 40.0, [&](double t) {
        if (t > 7.0 && !sent) {
            const std::string body = "GPZDA,201530.00,04,07,2002,00,00";
            char sum[4];
            std::snprintf(sum, sizeof sum, "%02X", calculateNMEAChecksum(body) & 0xFF);
            r.unit.call(1, fakeusbunit::text("$" + body + "*" + sum + "\r\n"));
            sent = true;
        }
    });
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(r.link->baudState, 2);
}

TEST(USBSensorLink, DeltaMatrixOfACycleWithoutSamplesIsTheIdentityOverTheCycle) {
    Rig r;
    r.cycle();
    const double first = getSecs();
    r.clock.advanceMilliSecs(20);
    r.cycle();
    Matrix3x3 delta(2, 0, 0, 0, 2, 0, 0, 0, 2);
    double t0 = 0.0, t1 = 0.0;
    EXPECT_TRUE(r.link->getDeltaMatrix(delta, t0, t1));
    EXPECT_DOUBLE_EQ(delta.m00, 1.0);
    EXPECT_DOUBLE_EQ(delta.m11, 1.0);
    EXPECT_DOUBLE_EQ(delta.m22, 1.0);
    EXPECT_DOUBLE_EQ(delta.m01, 0.0);
    EXPECT_DOUBLE_EQ(t0, first);
    EXPECT_DOUBLE_EQ(t1, first + 0.02);
}

TEST(USBSensorLink, InertialSamplesReachTheGetters) {
    Rig r;
    r.cycle();
    // a3 = -5461 counts: 9.806 m/s^2 along +y; 66 counts about r1: about 1 deg/s about z.
    r.unit.call(6, fakeusbunit::inertial(66, 0, 0, 0, 0, -5461, 1000));
    r.unit.call(6, fakeusbunit::inertial(66, 0, 0, 0, 0, -5461, 3000));
    r.cycle();
    irr::core::vector3d<double> acc, gyro;
    r.link->getAcc(acc);
    EXPECT_NEAR(acc.Y, 5461 * 0.0017956512451171875, 1e-9);
    EXPECT_NEAR(acc.X, 0.0, 1e-9);
    r.link->getGyro(gyro);
    EXPECT_NEAR(gyro.Z, 66 / 65.536 / 57.29577950560105, 1e-9);
    double period = 0.0;
    EXPECT_TRUE(r.link->getSamplePeriod(period));
    EXPECT_NEAR(period, 0.002, 1e-12);
    irr::core::vector3d<double> raw;
    EXPECT_TRUE(r.link->receiveUnCorrectedAcc(nullptr, raw));
    EXPECT_NEAR(raw.Y, acc.Y, 1e-12);
}

TEST(USBSensorLink, CalibrationSettersReachTheSamples) {
    Rig r;
    r.cycle();
    // The installation turns y into x.
    r.link->setCalibrationMatrix(nullptr, Matrix3x3(0, 1, 0, -1, 0, 0, 0, 0, 1));
    r.unit.call(6, fakeusbunit::inertial(0, 0, 0, 0, 0, -5461, 1000));
    r.cycle();
    irr::core::vector3d<double> acc, raw;
    r.link->getAcc(acc);
    r.link->receiveUnCorrectedAcc(nullptr, raw);
    EXPECT_NEAR(acc.X, raw.Y, 1e-9);
    EXPECT_NEAR(acc.Y, 0.0, 1e-9);
}

// The getters deliver (answer true) a kind of value only while a sample of it came within the
// link's silence time: not before the first sample, whose start values are no measurement, and
// not once that kind of sample stops while the unit still talks.
TEST(USBSensorLink, GettersDeliverOnlyWhatCameWithinTheSilence) {
    using fakeusbunit::Bytes;
    auto pressure = [](uint8_t channel) {
        Bytes b{channel};
        fakeusbunit::put32(b, 95000);
        fakeusbunit::put16(b, 0);
        fakeusbunit::put32(b, 1000);
        return b;
    };
    Bytes airQuality(32, 0);
    airQuality[0] = 0x18;  // 95000 Pa
    airQuality[1] = 0x73;
    airQuality[2] = 0x01;
    const std::string gga = "$GPGGA,120000.00,4715.0000,N,01121.0000,E,1,08,0.9,600.0,M,46.9,M,,*";
    char sum[8];
    std::snprintf(sum, sizeof sum, "%02X\r\n", calculateNMEAChecksum(gga.substr(1, gga.size() - 2)) & 0xFF);
    struct Getter {
        const char* name;
        std::function<bool(USBSensorPrivate&)> get;
        uint16_t function;
        Bytes payload;
    };
    const Getter getters[] = {
        {"acceleration", [](USBSensorPrivate& l) { irr::core::vector3d<double> v; return l.getAcc(v); }, 6,
         fakeusbunit::inertial(0, 0, 0, 0, 0, -5461, 1000)},
        {"rotation rate", [](USBSensorPrivate& l) { irr::core::vector3d<double> v; return l.getGyro(v); }, 6,
         fakeusbunit::inertial(0, 0, 0, 0, 0, -5461, 1000)},
        {"integrated rotation", [](USBSensorPrivate& l) { Matrix3x3 m; return l.getIntegratedMatrix(m); }, 6,
         fakeusbunit::inertial(0, 0, 0, 0, 0, -5461, 1000)},
        {"magnetic field", [](USBSensorPrivate& l) { irr::core::vector3d<double> v; return l.getMag(v); }, 7,
         fakeusbunit::magnetometer(128000, 128000, 128000, 1000)},
        {"uncalibrated field",
         [](USBSensorPrivate& l) { irr::core::vector3d<double> v; return l.getUnCalibratedMag(v); }, 7,
         fakeusbunit::magnetometer(128000, 128000, 128000, 1000)},
        {"inside pressure", [](USBSensorPrivate& l) { double v; return l.getPressure(v); }, 8, airQuality},
        {"inside temperature", [](USBSensorPrivate& l) { double v; return l.getTemperature(v); }, 8, airQuality},
        {"static pressure", [](USBSensorPrivate& l) { double v; return l.getStaticPressure(v); }, 12, pressure(0)},
        {"total pressure", [](USBSensorPrivate& l) { double v; return l.getTotalPressure(v); }, 12, pressure(1)},
        {"outside air temperature", [](USBSensorPrivate& l) { double v; return l.getOAT(v); }, 15, Bytes{150, 0}},
    };
    for (const Getter& g : getters) {
        SCOPED_TRACE(g.name);
        Rig r;
        r.cycle();
        EXPECT_FALSE(g.get(*r.link)) << "before the first sample";
        r.unit.call(g.function, g.payload);
        r.cycle();
        EXPECT_TRUE(g.get(*r.link));
        // The unit goes on talking, without this kind of sample.
        r.clock.advanceSecs(1.4);
        r.unit.keepAlive();
        r.cycle();
        EXPECT_TRUE(g.get(*r.link)) << "1.4 s after the sample";
        r.clock.advanceSecs(0.2);
        r.unit.keepAlive();
        r.cycle();
        EXPECT_TRUE(r.link->getConnectivity());
        EXPECT_FALSE(g.get(*r.link)) << "1.6 s after the sample";
    }

    // A fix: none before the first sentence; the latest one is offered from then on (whether it
    // is new the fusion tells by its time).
    Rig r;
    r.cycle();
    GPS_Data fix;
    EXPECT_FALSE(r.link->getGPS(fix));
    r.unit.call(1, fakeusbunit::text(gga + sum));
    r.cycle();
    EXPECT_TRUE(r.link->getGPS(fix));
    EXPECT_TRUE(fix.positionAvail);
}

}  // namespace usb_sensor_link_test

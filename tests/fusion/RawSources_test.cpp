// The simple raw sources of the fusion thread: the placeholder for built-in sensors and the
// source fed with forwarded raw records.
#include <gtest/gtest.h>

#include <cmath>

#include "common/Matrix3x3.h"
#include "common/timing.h"
#include "fusion/ForwardedRawDataSource.h"
#include "fusion/InternalRawDataSource.h"
#include "fusion/Raw_Data.h"

namespace rawsources_test {

using Vec = irr::core::vector3d<double>;

// Compares element by element in row order. Each failure names the index from 0 to 8 and prints
// both matrices, so a wrong sign or a transposed result shows up at once.
void expectNear(const Matrix3x3& a, const Matrix3x3& b, double tolerance = 1e-12) {
    const double da[9] = {a.m00, a.m01, a.m02, a.m10, a.m11, a.m12, a.m20, a.m21, a.m22};
    const double db[9] = {b.m00, b.m01, b.m02, b.m10, b.m11, b.m12, b.m20, b.m21, b.m22};
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(da[i], db[i], tolerance) << "element " << i << "\n" << a.toString() << b.toString();
    }
}

TEST(InternalRawDataSource, OffersOnlyAnEmptyFix) {
    // The clock counts microseconds while the source reports seconds, so 5000000 here is the 5.0
    // expected for both window times below.
    ManualClock clock(5000000);
    ScopedClock scoped(clock);
    InternalRawDataSource source(nullptr, 4000);
    // This call takes the lock that unLock() releases further down. Each receiveAndLockData()
    // needs its unLock() before the next one.
    source.receiveAndLockData(nullptr, 5000);
    Vec v;
    double value = 0.0;
    EXPECT_FALSE(source.getAcc(v));
    EXPECT_FALSE(source.getGyro(v));
    EXPECT_FALSE(source.getMag(v));
    EXPECT_FALSE(source.getUnCalibratedMag(v));
    EXPECT_FALSE(source.receiveUnCorrectedAcc(nullptr, v));
    EXPECT_FALSE(source.getTemperature(value));
    EXPECT_FALSE(source.getPressure(value));
    EXPECT_FALSE(source.getStaticPressure(value));
    EXPECT_FALSE(source.getTotalPressure(value));
    EXPECT_FALSE(source.getOAT(value));
    EXPECT_FALSE(source.getSamplePeriod(value));
    // Starts as twice the identity so that the comparison below proves the call wrote to its
    // argument. The matrix is reset even though the return value is false.
    Matrix3x3 m(2, 0, 0, 0, 2, 0, 0, 0, 2);
    EXPECT_FALSE(source.getIntegratedMatrix(m));
    expectNear(m, Matrix3x3());
    double t0 = 0.0, t1 = 0.0;
    EXPECT_FALSE(source.getDeltaMatrix(m, t0, t1));
    // Start and end are equal: the window has no length, yet both times are filled in although the
    // call returns false.
    EXPECT_EQ(t0, 5.0);
    EXPECT_EQ(t1, 5.0);

    GPS_Data fix;
    // True means only that a fix was handed over. Its content is empty, so a caller has to look at
    // the individual flags before using a field.
    ASSERT_TRUE(source.getGPS(fix));
    EXPECT_FALSE(fix.timeAvail || fix.positionAvail || fix.altitudeAvail || fix.speedAvail || fix.trackAvail ||
                 fix.dopAvail || fix.dateAvail || fix.magVarAvail);
    EXPECT_TRUE(source.getCompatibility());
    EXPECT_TRUE(source.getConnectivity());
    EXPECT_EQ(source.getName(), "Internal Sensors");
    EXPECT_EQ(source.getRawNMEA(), "");
    source.unLock();
    // The lock is free again for the next pass.
    source.receiveAndLockData(nullptr, 5001);
    source.unLock();
}

// No record is set here: the start values already count as available, except for the uncalibrated
// magnetometer reading.
TEST(ForwardedRawDataSource, StartsWithGravityAndNoRotation) {
    ManualClock clock(1000000);
    ScopedClock scoped(clock);
    ForwardedRawDataSource source;
    Vec v;
    ASSERT_TRUE(source.getAcc(v));
    EXPECT_EQ(v, Vec(0, -9.81, 0));
    ASSERT_TRUE(source.getGyro(v));
    EXPECT_EQ(v, Vec(0, 0, 0));
    ASSERT_TRUE(source.getMag(v));
    EXPECT_EQ(v, Vec(0, 0, 1));
    EXPECT_FALSE(source.getUnCalibratedMag(v));
    ASSERT_TRUE(source.receiveUnCorrectedAcc(nullptr, v));
    EXPECT_EQ(v, Vec(0, -9.81, 0));
    EXPECT_EQ(source.getName(), "ForwardedRawDataSource");
}

TEST(ForwardedRawDataSource, IntegratesTheRateBetweenRecordsAndReadingStartsANewWindow) {
    ManualClock clock(1000000);
    ScopedClock scoped(clock);
    ForwardedRawDataSource source;
    Raw_Data record;
    record.gyr = Vec(0, 0, 2);
    record.acc = Vec(1, -9, 0.5);
    // A new Raw_Data has these flags false, and the getters report a sample only when its flag is
    // set.
    record.accAvail = record.gyrAvail = record.magAvail = record.gpsAvail = true;
    record.rawNMEA = "$GPGGA,1*00\r\n";
    record.gps.altitude = 321.0;
    record.gps.altitudeAvail = true;

    // The clock has to move before setData(), because the turn is the record's rate times the time
    // since the previous one. The new rate covers the whole interval: 2 x 0.5 = 1 rad, where a
    // mean with the initial zero rate would give 0.5.
    clock.advanceMilliSecs(500);
    source.setData(&record);
    Matrix3x3 delta;
    double t0 = 0.0, t1 = 0.0;
    ASSERT_TRUE(source.getDeltaMatrix(delta, t0, t1));
    // 2 rad/s for 0.5 s: one radian about z, the same turn as the roll matrix of one radian.
    expectNear(delta, createRollMatrix(1.0));
    EXPECT_DOUBLE_EQ(t0, 1.0);
    EXPECT_DOUBLE_EQ(t1, 1.5);
    // The window was read: an empty one follows, starting where the last one ended.
    ASSERT_TRUE(source.getDeltaMatrix(delta, t0, t1));
    expectNear(delta, Matrix3x3());
    EXPECT_DOUBLE_EQ(t0, 1.5);

    // Two records accumulate, later rotations multiplied from the right.
    record.gyr = Vec(1, 0, 0);
    // Each record turns for its own 0.25 s: 1 x 0.25 = 0.25 rad about x, then -4 x 0.25 = -1 rad
    // about z. The two turns do not commute, so the product below also pins their order.
    clock.advanceMilliSecs(250);
    source.setData(&record);
    record.gyr = Vec(0, 0, -4);
    clock.advanceMilliSecs(250);
    source.setData(&record);
    ASSERT_TRUE(source.getDeltaMatrix(delta, t0, t1));
    expectNear(delta, createPitchMatrix(0.25) * createRollMatrix(-1.0));
    EXPECT_DOUBLE_EQ(t0, 1.5);
    EXPECT_DOUBLE_EQ(t1, 2.0);

    Vec v;
    ASSERT_TRUE(source.getAcc(v));
    EXPECT_EQ(v, Vec(1, -9, 0.5));
    GPS_Data fix;
    ASSERT_TRUE(source.getGPS(fix));
    EXPECT_EQ(fix.altitude, 321.0);
    EXPECT_EQ(source.getRawNMEA(), "$GPGGA,1*00\r\n");

    // The fused attitude fed back is the integrated attitude.
    source.setInterpolatedMatrix(nullptr, createYawMatrix(0.3));
    Matrix3x3 m;
    ASSERT_TRUE(source.getIntegratedMatrix(m));
    expectNear(m, createYawMatrix(0.3));
}

TEST(ForwardedRawDataSource, ANullRecordOrMissingSamplesAreReported) {
    ManualClock clock(1000000);
    ScopedClock scoped(clock);
    ForwardedRawDataSource source;
    // The clock now stands at 1.3 s, but a null record neither turns the matrix nor moves the
    // window's end, which stays at 1.0.
    clock.advanceMilliSecs(300);
    source.setData(nullptr);
    Matrix3x3 delta;
    double t0 = 0.0, t1 = 0.0;
    ASSERT_TRUE(source.getDeltaMatrix(delta, t0, t1));
    expectNear(delta, Matrix3x3());
    EXPECT_EQ(t1, 1.0);

    Raw_Data record;  // every flag false
    // The record's false flags replace the availability the source started with, so getters that
    // succeed on a fresh source now fail.
    source.setData(&record);
    Vec v;
    EXPECT_FALSE(source.getAcc(v));
    EXPECT_FALSE(source.getGyro(v));
    EXPECT_FALSE(source.getMag(v));
    EXPECT_FALSE(source.receiveUnCorrectedAcc(nullptr, v));
    GPS_Data fix;
    EXPECT_FALSE(source.getGPS(fix));
    Matrix3x3 m;
    EXPECT_FALSE(source.getIntegratedMatrix(m));
}

}  // namespace rawsources_test

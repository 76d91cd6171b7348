/*
 * Checks the rules that the twelve rotation estimators share, then the delta rotation list and the
 * lookup of a value by time in a sample list. The factory table fills an array of slots indexed by
 * type, and the tests drive the estimators through the base interface: inputs first, then the
 * multi-pass constants, the warning levels and the matrix. The list tests compare results with
 * hand-worked products or with a plain walk over the same entries. Slots owns the estimators put
 * into it, so a test must not delete them itself.
 */
#include <gtest/gtest.h>
#include <vector3d.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>

#include "common/Matrix3x3.h"
#include "common/timing.h"
#include "fusion/ISensorData.h"
#include "fusion/estimators/DeltaRotationEstimation.h"
#include "fusion/estimators/DeltaRotationList.h"
#include "fusion/estimators/EstimatorHelpers.h"
#include "fusion/estimators/DeltaRotationParticleEstimation.h"
#include "fusion/estimators/FixedVelocityDeltaRotationEstimation.h"
#include "fusion/estimators/GPSAccDelta_RotationEstimation.h"
#include "fusion/estimators/HighVelocityGpsEstimators.h"
#include "fusion/estimators/NoDeltaRotationEstimation.h"
#include "fusion/estimators/RotationEstimationTable.h"
#include "fusion/estimators/SpeedAndGyrAndAccRotationEstimation.h"
#include "fusion/estimators/StationaryEstimators.h"

namespace estimator_contract_test {

using Vec = irr::core::vector3d<double>;

bool finite(const Matrix3x3& m) {
    for (double v : {m.m00, m.m01, m.m02, m.m10, m.m11, m.m12, m.m20, m.m21, m.m22})
        if (!std::isfinite(v)) return false;
    return true;
}

// A tolerance of 0.0 asks for exact equality, for results where no rounding may differ.
void expectNear(const Matrix3x3& a, const Matrix3x3& b, double tol = 1e-12) {
    const double x[] = {a.m00, a.m01, a.m02, a.m10, a.m11, a.m12, a.m20, a.m21, a.m22};
    const double y[] = {b.m00, b.m01, b.m02, b.m10, b.m11, b.m12, b.m20, b.m21, b.m22};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(x[i], y[i], tol) << "element " << i;
}

// The estimators own their slots for the length of a test.
struct Slots {
    // The slots start out null: filling takes a null slot as free, and deleting a null pointer
    // does nothing, so a partly filled table can be destroyed too.
    RotationEstimationSlots slots = {};
    ~Slots() {
        for (IRotationEstimation* e : slots) delete e;
    }
};

TEST(RotationEstimationContractTest, RotationEstimationTable_TwelveFactoriesInTypeOrderWithTheirNamesAndClasses) {
    struct Row {
        const char* name;
        const std::type_info& estimator;
    } const rows[] = {
        {"acc+mag at v=0", typeid(Acc_And_Mag_At_0_Velocity_RotationEstimation)},
        {"gps+acc at high velocities", typeid(Gps_and_Acc_at_high_velocities_RotationEstimation)},
        {"gyro+acc+mag at Vno", typeid(Gyro_acc_mag_at_Vno_RotationEstimation)},
        {"unblured gps+acc at high velocities", typeid(GPSAccHighVelNoBlur_RotationEstimation)},
        {"DeltaRotations: acc+gps+mag+gyro", typeid(DeltaRotationEstimation)},
        {"gps+acc at high velocities (low standard deviation)", typeid(GPSAccHighVelLowSD_RotationEstimation)},
        {"gps+acc DeltaRotations", typeid(GPSAccDelta_RotationEstimation)},
        {"Fixed Velocity DeltaRotations: acc+gps+mag+gyro", typeid(FixedVelocityDeltaRotationEstimation)},
        {"Particle DeltaRotations: acc+gps+mag+gyro", typeid(DeltaRotationParticleEstimation)},
        {"No DeltaRotations", typeid(NoDeltaRotationEstimation)},
        {"unit matrix", typeid(UnitMatrix_RotationEstimation)},
        {"SpeedAndGyroAndAcc", typeid(SpeedAndGyrAndAccRotationEstimation)},
    };
    const auto factories = makeRotationEstimationFactories();
    ASSERT_EQ(factories.size(), 12u);
    Slots s;
    fillRotationEstimationSlots(factories, s.slots);
    for (int type = 0; type < 12; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(factories[type]->getName(), rows[type].name);
        EXPECT_EQ(factories[type]->getType(), type);
        ASSERT_NE(s.slots[type], nullptr);
        const IRotationEstimation& e = *s.slots[type];
        // typeid finds the object's own class only through a reference to a polymorphic type;
        // applied to the slot pointer it would give the same pointer type for every row.
        EXPECT_EQ(typeid(e), rows[type].estimator);
    }
}

TEST(RotationEstimationContractTest, RotationEstimationTable_FillingLeavesTakenSlotsAndUnnamedSlotsAlone) {
    Slots s;
    UnitMatrix_RotationEstimation* mine = new UnitMatrix_RotationEstimation();
    // Slot 4 belongs to the type of DeltaRotationEstimationFactory, so one of the two factories
    // below meets a taken slot and the other, type 9, an empty one. The table now owns this object
    // and deletes it.
    s.slots[4] = mine;
    std::vector<std::unique_ptr<IRotationEstimationFactory>> two;
    two.emplace_back(new DeltaRotationEstimationFactory());
    two.emplace_back(new NoDeltaRotationEstimationFactory());
    fillRotationEstimationSlots(two, s.slots);
    EXPECT_EQ(s.slots[4], mine);
    EXPECT_NE(dynamic_cast<NoDeltaRotationEstimation*>(s.slots[9]), nullptr);
    for (int type : {0, 1, 2, 3, 5, 6, 7, 8, 10, 11}) EXPECT_EQ(s.slots[type], nullptr) << type;
}

// Every input slot with "no value this time", then the iteration's calls: nothing may crash or
// read freed or uninitialised memory (the sanitizers watch), and every result stays finite.
TEST(RotationEstimationContractTest, EverySetterToleratesNullPointers) {
    ManualClock clock(5'000'000);
    ScopedClock scoped(clock);
    Slots s;
    fillRotationEstimationSlots(makeRotationEstimationFactories(), s.slots);
    Vec acc(0.1, -9.8, 0.2), mag(20, -40, 10), gyro(0.01, 0.02, 0.0), vel(30, 1, 40);
    Matrix3x3 delta = createYawMatrix(0.001);
    double speed = 50, track = 37, airspeed = 52;
    for (int type = 0; type < 12; ++type) {
        SCOPED_TRACE(type);
        IRotationEstimation* e = s.slots[type];
        e->setFallbackSpeed(40);
        e->setUserConvergenceParameter(0.3);
        e->setGPSSigmaOverT(3);
        // Iterations 4, 9 and so on up to 39 carry values, so each estimator first runs four times
        // on null inputs and later sees gaps of four between real samples.
        for (int i = 0; i < 40; ++i) {
            const double t = 5 + 0.1 * i;
            std::stringstream debug;
            e->setDebugStream(i % 2 ? &debug : nullptr);
            e->setGPSFilterResult(GPS_Filter::ACCEPTED);
            e->setGPSFilterRating(GPS_Filter::QUALITY_GOOD);
            // Real values every fifth iteration keep the estimators past their start.
            const bool real = i % 5 == 4;
            // The two absolute averages take the start of their interval first, while track and
            // ground speed take its end first.
            e->setAverageAcc_abs(real ? &vel : nullptr, t - 1.5, t - 0.5);
            e->setAverageVel_abs(real ? &vel : nullptr, t - 1, t);
            e->setAverageGroundtrack(real ? &track : nullptr, t, t - 1);
            e->setAverageGroundspeed(real ? &speed : nullptr, t, t - 1);
            e->setIterationTime(t);
            e->setHeadingRecommendation(i % 3 == 0, 2.5);
            e->setAcc_rel(real ? &acc : nullptr, t);
            e->setBluredAcc_rel(real ? &acc : nullptr, t - 0.2);
            e->setMag_rel(real ? &mag : nullptr, t);
            e->setBluredMag_rel(real ? &mag : nullptr, t - 0.2);
            e->setGyro_rel(real ? &gyro : nullptr, t);
            e->setBluredGyro_rel(real ? &gyro : nullptr, t - 0.2);
            e->setDeltaRotation(real ? &delta : nullptr, t - 0.1, t);
            e->setTrueAirspeed(real ? &airspeed : nullptr, t);
            e->setCustomData(nullptr);
            e->calculateMultiPassConstants();
            e->setWarningLevels(nullptr, ISensor::GOOD);
            ISensor::WarningLevel levels[ISensorData::TYPE_COUNT];
            for (ISensor::WarningLevel& l : levels) l = ISensor::WRONG;
            // GPS gets a level different from the rest, so an estimator that wrote WRONG
            // everywhere would show up here; one that wrote another level shows up in the loop
            // over the types from 4 on.
            levels[ISensorData::GPS] = ISensor::GOOD;
            e->setWarningLevels(levels, ISensor::MAYBE_WRONG);
            // Only attitude, heading and acceleration are the estimators' to write.
            EXPECT_EQ(levels[ISensorData::GPS], ISensor::GOOD);
            for (int other = 4; other < ISensorData::TYPE_COUNT; ++other) EXPECT_EQ(levels[other], ISensor::WRONG);
            Matrix3x3 m;
            e->calculateRotationMatrix(m);
            EXPECT_TRUE(finite(m)) << i;
            const Vec r = e->getAxisReliability();
            // One check serves for three numbers: a NaN or an infinity in any component makes the
            // sum non-finite, since opposite infinities add up to NaN.
            EXPECT_TRUE(std::isfinite(r.X + r.Y + r.Z));
            EXPECT_TRUE(std::isfinite(e->getConvergenceParameter()));
            e->usableForGyroCalibration();
            // The stream object ends with this iteration, so the estimator must give up its
            // pointer before it could write through it again.
            e->setDebugStream(nullptr);
        }
    }
}

// Overrides only two methods, so the other answers tested below come from the base class itself.
class BareEstimation : public IRotationEstimation {
public:
    bool calculateRotationMatrix(Matrix3x3&) override { return true; }
    void setWarningLevels(ISensor::WarningLevel*, ISensor::WarningLevel) override {}
};

TEST(RotationEstimationContractTest, BaseBehaviour) {
    BareEstimation bare;
    EXPECT_EQ(bare.getAxisReliability(), Vec(0, 0, 0));
    EXPECT_EQ(bare.getConvergenceParameter(), 0.0);
    bare.setUserConvergenceParameter(0.42);
    EXPECT_EQ(bare.getConvergenceParameter(), 0.42);
    EXPECT_FALSE(bare.usableForGyroCalibration());

    // The unit-matrix estimator keeps the base's answers and always gives the identity.
    UnitMatrix_RotationEstimation unit;
    EXPECT_EQ(unit.getAxisReliability(), Vec(0, 0, 0));
    EXPECT_FALSE(unit.usableForGyroCalibration());
    // A turned matrix goes in, so an estimator that returned true without writing anything would
    // fail.
    Matrix3x3 m = createYawMatrix(1.0);
    EXPECT_TRUE(unit.calculateRotationMatrix(m));
    expectNear(m, Matrix3x3(), 0.0);
    ISensor::WarningLevel levels[ISensorData::TYPE_COUNT];
    for (ISensor::WarningLevel& l : levels) l = ISensor::GOOD;
    unit.setWarningLevels(levels, ISensor::GOOD);
    EXPECT_EQ(levels[ISensorData::ATTITUDE], ISensor::WRONG);
    EXPECT_EQ(levels[ISensorData::HEADING], ISensor::WRONG);
    EXPECT_EQ(levels[ISensorData::ACCELERATION], ISensor::GOOD);  // left as preset
}

// ---- DeltaRotationList ----

DeltaRotation entry(const Matrix3x3& r, double start, double end) {
    DeltaRotation d;
    d.rotation = r;
    d.startTime = start;
    d.endTime = end;
    return d;
}

TEST(RotationEstimationContractTest, DeltaRotationList_EmptyListIntegratesToTheIdentity) {
    DeltaRotationList list(10);
    expectNear(list.integrate(0, 5), Matrix3x3(), 0.0);
    expectNear(list.integrate(0, 5, 1), Matrix3x3(), 0.0);
    EXPECT_TRUE(list.isEmpty());
}

TEST(RotationEstimationContractTest, DeltaRotationList_MultipliesOldestFirstOnTheRight) {
    DeltaRotationList list(10);
    const Matrix3x3 r1 = createYawMatrix(0.3), r2 = createRollMatrix(0.4);
    list.addSample(entry(r1, 0, 1));
    list.addSample(entry(r2, 1, 2));
    expectNear(list.integrate(0, 2), r1 * r2);
    // The two do not commute, so the order shows.
    EXPECT_GT(std::fabs((r1 * r2).m01 - (r2 * r1).m01), 0.01);
    // The bound 0 lies before the end of both entries, so the form that drops entries has nothing
    // to drop and must give the same product.
    expectNear(list.integrate(0, 2, 0), r1 * r2);
}

TEST(RotationEstimationContractTest, DeltaRotationList_RangeHasAMillisecondOfSlackAtBothEnds) {
    const Matrix3x3 r = createPitchMatrix(0.2);
    struct Case {
        double start, end;
        bool included;
    } const cases[] = {
        {10.0, 11.0005, true},   // ends 0.5 ms after "to"
        {10.0, 11.002, false},   // ends 2 ms after "to"
        {9.9995, 10.5, true},    // starts 0.5 ms before "from"
        {9.998, 10.5, false},    // starts 2 ms before "from"
    };
    // For the range 10 to 11 an entry must start at 9.999 or later and end at 11.001 or earlier.
    // Each case has a fresh list with a single entry, so leaving that entry out gives the
    // identity.
    for (const Case& c : cases) {
        DeltaRotationList list(10);
        list.addSample(entry(r, c.start, c.end));
        const Matrix3x3 expected = c.included ? r : Matrix3x3();
        expectNear(list.integrate(10, 11), expected, 0.0);
        expectNear(list.integrate(10, 11, 0), expected, 0.0);
    }
}

TEST(RotationEstimationContractTest, DeltaRotationList_AddSampleTrimsEntriesOlderThanMaxAge) {
    DeltaRotationList list(10);
    list.addSample(entry(Matrix3x3(), 80, 89.998));   // ended before 89.999: goes
    list.addSample(entry(Matrix3x3(), 89.5, 89.9995));  // ended at 89.9995: stays
    list.addSample(entry(Matrix3x3(), 95, 96));
    EXPECT_EQ(list.getCount(), 3);
    // The age is counted from the start of the new entry: 100 - 10 - 0.001 gives a limit of
    // 89.999. Counted from its end, 100.01, the limit would be 90.009 and the second entry would
    // go as well.
    list.addSample(entry(Matrix3x3(), 100, 100.01));
    ASSERT_EQ(list.getCount(), 3);
    EXPECT_EQ(list.getEntries().front().endTime, 89.9995);
    EXPECT_EQ(list.getLast().startTime, 100);
}

TEST(RotationEstimationContractTest, DeltaRotationList_ThreeArgumentIntegrateDropsWhatEndedBeforeTheBound) {
    DeltaRotationList list(10);
    for (int i = 0; i < 50; ++i) list.addSample(entry(createYawMatrix(0.01), i * 0.1, (i + 1) * 0.1));
    const double t = 2.05;
    // Must come before the three-argument call, which removes entries from the list for good.
    const Matrix3x3 kept = list.integrate(t, list.getLast().endTime + 1);
    // Twenty entries end by 2.0 and are removed. The one from 2.0 to 2.1 ends after the bound and
    // stays in the list, but it starts before 2.049 and is left out of the product: 30 entries
    // remain and 29 are multiplied.
    const Matrix3x3 product = list.integrate(t, list.getLast().endTime + 1, t);
    expectNear(product, kept, 0.0);
    for (const DeltaRotation& d : list.getEntries()) EXPECT_GE(d.endTime, t);
    // Entries from 2.1 on: 29 yaw steps of 0.01.
    expectNear(product, createYawMatrix(0.29), 1e-12);
    // The read-only form leaves the list alone.
    const int before = list.getCount();
    list.integrate(0, 100);
    EXPECT_EQ(list.getCount(), before);
}

// Thousands of entries (a 1 kHz gyro): the product over any range equals the entry-by-entry
// product of the entries the rules select, also after trimming, dropping and an entry out of
// time order.
TEST(RotationEstimationContractTest, DeltaRotationList_LongListsMatchTheEntryByEntryProduct) {
    DeltaRotationList list(3);
    std::deque<DeltaRotation> mirror;
    // The rules one entry at a time; the read-only form ends its walk at the first entry left
    // out that starts a millisecond after the range.
    auto naive = [&mirror](double from, double to, bool stopEarly = true) {
        Matrix3x3 r;
        for (const DeltaRotation& d : mirror) {
            // An entry counts only when it lies wholly inside the range, give or take the
            // millisecond; one that straddles a bound is left out, not split.
            if (d.startTime >= from - 0.001 && d.endTime <= to + 0.001) {
                r = r * d.rotation;
            } else if (stopEarly && d.startTime >= to + 0.002) {
                // This matters only for entries out of time order: a late entry standing behind
                // this one is not reached, though its times may fall inside the range.
                break;
            }
        }
        return r;
    };
    auto step = [](int i) {
        // Small turns about three axes, with a yaw that changes with i, do not commute, so a
        // factor that is missing, doubled or out of order changes the product.
        return createYawMatrix(0.001 * std::sin(i * 0.01)) * createRollMatrix(0.0007) * createPitchMatrix(-0.0003);
    };
    double t = 100;
    for (int i = 0; i < 5000; ++i, t += 0.001) {
        const DeltaRotation d = entry(step(i), t, t + 0.001);
        list.addSample(d);
        mirror.push_back(d);
        while (mirror.front().endTime < d.startTime - 3 - 0.001) mirror.pop_front();
        if (i % 997 == 0) {
            // A late entry that belongs before the last one.
            const DeltaRotation late = entry(createPitchMatrix(0.01), t - 0.5, t - 0.4995);
            // Its start lies half a second before that of the last entry, so its age limit is
            // lower than the one just applied and the mirror needs no trimming for it.
            list.addSample(late);
            mirror.push_back(late);
        }
        ASSERT_EQ(list.getCount(), static_cast<int>(mirror.size())) << i;
        if (i % 250 == 0) {
            // The starts run from nearly the full age limit down to about a dozen entries before
            // the newest. The second range of each pair ends half a second back, so the walk meets
            // entries beyond its end and the early stop comes into play.
            for (double from : {t - 2.9, t - 2.0, t - 1.0, t - 0.0105}) {
                expectNear(list.integrate(from, t + 1), naive(from, t + 1), 1e-12);
                expectNear(list.integrate(from - 0.5, t - 0.5), naive(from - 0.5, t - 0.5), 1e-12);
            }
        }
        if (i % 400 == 399) {
            const double from = t - 1.5;
            // This form does not stop early, hence the false. It also removes entries by their end
            // time wherever they stand, so the mirror is erased over its whole length and not just
            // from the front.
            expectNear(list.integrate(from, t + 1, from), naive(from, t + 1, false), 1e-12);
            mirror.erase(std::remove_if(mirror.begin(), mirror.end(),
                                        [from](const DeltaRotation& e) { return e.endTime < from; }),
                         mirror.end());
            ASSERT_EQ(list.getCount(), static_cast<int>(mirror.size())) << i;
        }
    }
}

// Reading a sample list at a time by bisection finds the pair of samples a walk from the oldest
// finds, so the value is the same to the bit: inside, before the first and after the last sample.
TEST(RotationEstimationContractTest, ListValueAtATimeIsTheWalksValue) {
    SampleList<double, double> speeds(0.0, 100.0, nullptr, nullptr, 0.001, 2.0, false, 2.0);
    for (int i = 1; i < 7000; ++i) speeds.addSample(20 + std::sin(i * 0.37) * 3, 100.0 + i * 1.013);
    // With the constructor's own sample, 7000 go in and 6000 remain, so the list limits its
    // length; the first and last times below are therefore read back from the list.
    ASSERT_EQ(speeds.getCount(), 6000);
    auto walk = [&speeds](double x) {
        const auto& t = speeds.getTimes();
        const auto& v = speeds.getValues();
        // A value needs the pair k - 1 and k, so k starts at 1 and the walk requires at least two
        // samples.
        size_t k = 1;
        while (k < t.size() && !(t[k] > x)) ++k;
        // Past the last sample the newest pair is extended, as the oldest pair is for times before
        // the first. With values 10 and 20 at times 0 and 2, x = 3 gives 10 * -0.5 + 20 * 1.5 =
        // 25.
        if (k == t.size()) k = t.size() - 1;
        const double span = t[k] - t[k - 1];
        // A rearranged formula could round differently and break the exact comparison below.
        return v[k - 1] * ((t[k] - x) / span) + v[k] * ((x - t[k - 1]) / span);
    };
    const double first = speeds.getTimes().front(), last = speeds.getNewestTime();
    for (double x : {first - 50.0, first, first + 0.5, last - 1.013, last - 0.2, last, last + 3.0}) {
        EXPECT_EQ(estimators::valueAt(speeds, x), walk(x)) << x;
    }
    for (int i = 0; i < 200; ++i) {
        const double x = first + (last - first) * i / 199.0;
        EXPECT_EQ(estimators::valueAt(speeds, x), walk(x)) << x;
    }
    // A single sample offers no pair to interpolate, so its value must hold at both earlier and
    // later times.
    SampleList<double, double> lone(7.0, 3.0, nullptr, nullptr, 0.001, 2.0, false, 2.0);
    EXPECT_EQ(estimators::valueAt(lone, -100.0), 7.0);
    EXPECT_EQ(estimators::valueAt(lone, 100.0), 7.0);
}

}  // namespace estimator_contract_test

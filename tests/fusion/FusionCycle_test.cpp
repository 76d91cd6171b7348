// The fusion thread's GNSS and attitude steps, stepped cycle by cycle on the manual clock over a
// scripted source, with recording estimators in all twelve slots: the calling order, the choice
// of reference by mode, the usability tests of the fix, extrapolation and publishing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "common/ChartPosition.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "fusion/FusionThread.h"
#include "fusion/GeomagnetismHelpers.h"
#include "fusion/IRawSource.h"
#include "fusion/Position_Data.h"
#include "fusion/estimators/IRotationEstimation.h"
#include "fusion/estimators/IRotationEstimationFactory.h"

namespace fusioncycle_test {

using Vec = irr::core::vector3d<double>;
using F = IRotationEstimationFactory;
// Degrees in one radian. Angles in degrees are divided by it before they go to sin, cos or
// createYawMatrix, and results in radians are multiplied by it before they are compared with
// records in degrees.
constexpr double kDeg = 57.29577950560105;

// One logged call. The position in the shared vector gives the order across all slots, so a test
// can check both the sequence within one slot and the phases of a whole cycle.
struct Call {
    int slot;
    std::string name;
};

// Writes every call it gets into a log shared by the twelve slots.
class RecordingEstimator : public IRotationEstimation {
public:
    // The log is borrowed, not owned, and must outlive the estimator. Tests empty it with clear()
    // and never replace it, so the pointer held here stays valid.
    RecordingEstimator(int slot, std::vector<Call>* log) : slot(slot), log(log) {}
    // Appends to the common log; the other methods call this first, so an entry means that the
    // call arrived, whatever its arguments were.
    void note(const char* name) { log->push_back({slot, name}); }
    // The stream is kept for calculateRotationMatrix, which writes a line into it. The call is
    // logged even when the pointer is null.
    void setDebugStream(std::stringstream* s) override {
        note("setDebugStream");
        stream = s;
    }
    // From here on, most setters log the call and leave their arguments alone. The pointers are
    // not dereferenced, so the tests see which inputs come and in what order, but not their
    // values.
    void setDeltaRotation(Matrix3x3*, double, double) override { note("setDeltaRotation"); }
    void setAverageAcc_abs(Vec*, double, double) override { note("setAverageAcc_abs"); }
    void setAverageVel_abs(Vec*, double, double) override { note("setAverageVel_abs"); }
    void setAverageGroundspeed(double*, double, double) override { note("setAverageGroundspeed"); }
    void setTrueAirspeed(double*, double) override { note("setTrueAirspeed"); }
    void setAcc_rel(Vec*, double) override { note("setAcc_rel"); }
    void setMag_rel(Vec*, double) override { note("setMag_rel"); }
    void setGyro_rel(Vec*, double) override { note("setGyro_rel"); }
    void setBluredAcc_rel(Vec*, double) override { note("setBluredAcc_rel"); }
    void setBluredMag_rel(Vec*, double) override { note("setBluredMag_rel"); }
    void setBluredGyro_rel(Vec*, double) override { note("setBluredGyro_rel"); }
    // Collects every speed instead of keeping the last one, because slot 7 is given a new speed
    // for each of the 50 particles within a single cycle.
    void setFallbackSpeed(double speed) override {
        note("setFallbackSpeed");
        speeds.push_back(speed);
    }
    void setAverageGroundtrack(double*, double, double) override { note("setAverageGroundtrack"); }
    void setGPSFilterResult(GPS_Filter::FilterResult r) override {
        note("setGPSFilterResult");
        result = r;
    }
    void setGPSFilterRating(GPS_Filter::QualityRating) override { note("setGPSFilterRating"); }
    void setGPSSigmaOverT(double) override { note("setGPSSigmaOverT"); }
    void setIterationTime(double) override { note("setIterationTime"); }
    // Answers with whatever matrix the test has put into the slot, so a test chooses the reference
    // the thread gets. The debug line carries the slot number and proves which estimator was
    // asked; it needs a stream that is not null.
    bool calculateRotationMatrix(Matrix3x3& m) override {
        note("calculateRotationMatrix");
        if (stream != nullptr) *stream << "estimator " << slot << " asked\n";
        m = matrix;
        return usable;
    }
    void calculateMultiPassConstants() override { note("calculateMultiPassConstants"); }
    void setUserConvergenceParameter(double v) override {
        note("setUserConvergenceParameter");
        userConvergenceParameter = v;
    }
    double getConvergenceParameter() override {
        note("getConvergenceParameter");
        return 0.5;
    }
    Vec getAxisReliability() override {
        note("getAxisReliability");
        return Vec(1, 1, 1);
    }
    // Sets the level of the attitude alone. The other levels stay as the engine passed them in,
    // which is why PublishingByMode expects a good attitude beside a wrong heading.
    void setWarningLevels(ISensor::WarningLevel* levels, ISensor::WarningLevel) override {
        note("setWarningLevels");
        levels[ISensorData::ATTITUDE] = ISensor::GOOD;
    }
    bool usableForGyroCalibration() override {
        note("usableForGyroCalibration");
        return true;
    }
    // Keeps the variation, which the engine passes in degrees; the variation test reads it back
    // from slot 0.
    void setHeadingRecommendation(bool use, double variation) override {
        note("setHeadingRecommendation");
        recommendation = use;
        magVar = variation;
    }

    int slot;
    std::vector<Call>* log;
    // Stays null until a stream is set. The debug text test relies on this to show that no stream
    // was handed out.
    std::stringstream* stream = nullptr;
    // Assign it after make(), which creates the estimators, and before the step that is to use it.
    Matrix3x3 matrix;
    bool usable = true;
    std::vector<double> speeds;
    // Starts as REJECTED so that finding ACCEPTED later proves that the engine has delivered a
    // result.
    GPS_Filter::FilterResult result = GPS_Filter::REJECTED;
    bool recommendation = false;
    double magVar = 0.0;
};

// A unit whose readings and fix the test sets; it records what the engine hands back.
class ScriptedSource : public IRawSource {
public:
    // The hook runs inside the reader's own call. A hook that starts another cycle therefore comes
    // back here and has to guard itself against recursion.
    void receiveAndLockData(ThreadInfo*, unsigned int) override {
        if (onReceive) onReceive();
    }
    void unLock() override {}
    bool getCompatibility() override { return true; }
    // The comma operator does the assignment first and then yields true as the return value.
    bool getAcc(Vec& v) override { return v = acc, true; }
    // Without a gyro the caller's vector is left untouched, unlike getGPS, which writes its record
    // in both cases.
    bool getGyro(Vec& v) override {
        if (!hasGyro) return false;
        v = gyro;
        return true;
    }
    bool getMag(Vec& v) override { return v = Vec(20, -40, 10), true; }
    bool getUnCalibratedMag(Vec& v) override { return v = Vec(20, -40, 10), true; }
    // Both branches write into the record and only the return value tells them apart, so the
    // engine has to go by the answer and not by the contents.
    bool getGPS(GPS_Data& g) override {
        if (!hasFix) {
            g = leftover;  // a source may write into the record and still answer false
            return false;
        }
        g = fix;
        return true;
    }
    // The matrix is written whether or not there is a gyro; hasGyro is just the answer. One switch
    // thus takes away the turn rates and the integrated attitude together.
    bool getIntegratedMatrix(Matrix3x3& m) override { return m = integrated, hasGyro; }
    // The two pressures share one switch, so they come and go as a pair. On false the argument
    // keeps the caller's value.
    bool getStaticPressure(double& v) override {
        if (!hasAirData) return false;
        v = staticPressure;
        return true;
    }
    bool getTotalPressure(double& v) override {
        if (!hasAirData) return false;
        v = totalPressure;
        return true;
    }
    // Reports no rotation over an empty time span, so that the deltas add no motion of their own
    // to a test.
    bool getDeltaMatrix(Matrix3x3& d, double& t0, double& t1) override {
        d = Matrix3x3();
        t0 = t1 = 0.0;
        return true;
    }
    std::string getRawNMEA() override { return ""; }
    // Each entry is one attitude handed back by the fusion. The tests use the size of the vector
    // to tell whether a fusion step took place, and the last entry to see its result.
    void setInterpolatedMatrix(ThreadInfo*, const Matrix3x3& m) override { interpolated.push_back(m); }
    void setCalibrationBias(ThreadInfo*, double, double, double, double) override { ++biases; }
    void setMagCalibration(ThreadInfo*, double, double, double) override {}
    void setCalibrationMatrix(ThreadInfo*, const Matrix3x3&) override { ++matrices; }
    bool receiveUnCorrectedAcc(ThreadInfo*, Vec&) override { return false; }
    bool getConnectivity() override { return true; }
    std::string getName() override { return "Scripted unit"; }

    Vec acc{0, -9.81, 0};
    Vec gyro{0, 0, 0};
    bool hasGyro = true;
    bool hasFix = true;
    bool hasAirData = false;
    // Equal pressures mean no dynamic pressure and so no airspeed. Tests that want one raise the
    // total pressure to 1010. Neither value is delivered while hasAirData is false.
    double staticPressure = 1000.0, totalPressure = 1000.0;
    GPS_Data fix;
    // What getGPS leaves in the record when it answers false. The GNSS-only test fills it with NaN
    // to show that such contents do not reach the published records.
    GPS_Data leftover;
    Matrix3x3 integrated;
    std::vector<Matrix3x3> interpolated;
    int biases = 0, matrices = 0;
    // Empty unless a test sets it. A test whose hook captures local variables by reference has to
    // clear it before they go out of scope, since the source outlives the test body.
    std::function<void()> onReceive;  // runs whenever a reader takes the data
};

// Builds a fix that passes both tests of the thread: quality 1, eight satellites, PDOP 1.5 and
// every part marked available. Tests start from it and spoil one field at a time, so a failure can
// be put down to that field. The speed is in knots, the track in degrees.
GPS_Data goodFix(uint32_t timeStamp, double knots = 100.0, double track = 0.0) {
    GPS_Data f;
    f.timeStamp = timeStamp;
    f.latitude = 52.0;
    f.longitude = 10.0;
    f.altitude = 500.0;
    f.fixQuality = 1;
    f.satellites = 8;
    f.pdop = 1.5;
    f.status = 1;
    f.groundSpeed = knots;
    f.groundTrack = track;
    f.positionAvail = f.altitudeAvail = f.speedAvail = f.trackAvail = f.timeAvail = true;
    return f;
}

// Fixture that holds one engine and its thread over the scripted source. Members are destroyed in
// reverse order, so the declaration order matters: thread and engine go first, then the log and
// the source they point to, and the clock last. Nothing runs until a test has called make().
struct Cycles : ::testing::Test {
    ManualClock clock{50000000};
    ScopedClock scoped{clock};
    TempDir dir;
    ScriptedSource source;
    std::vector<Call> log;
    // Plain pointers into the current engine's estimators, refilled by each make(). The fixture
    // does not delete them, and those from an earlier make() must not be used any more.
    RecordingEstimator* slots[12] = {};
    std::unique_ptr<InternalSensorFusion> engine;
    std::unique_ptr<FusionThread> thread;

    // Builds the engine with twelve fresh estimators and starts the thread, which already logs the
    // start-up calls. The source should be set up before this. To call it again in one test,
    // finish the running thread first, because it works on a raw pointer to the engine that is
    // replaced here.
    void make(const FusionSettings& settings) {
        IRotationEstimation* list[12];
        for (int i = 0; i < 12; ++i) list[i] = slots[i] = new RecordingEstimator(i, &log);
        engine = std::make_unique<InternalSensorFusion>(nullptr, &source, nullptr, list,
                                                        dir.path() + "/calibration.ini", settings, nullptr);
        thread = std::make_unique<FusionThread>(engine.get());
        thread->start();
    }
    // Settings without the plausibility filter, so that a test's sudden jumps in position, speed
    // or track are not turned down by it.
    static FusionSettings plain() {
        FusionSettings s;
        s.useGPSFilter = false;
        return s;
    }
    // Advances the clock and the fix by ms, then runs one cycle (which adds its own 1 ms).
    void step(unsigned ms = 100, bool newFixTime = true) {
        // The cycle adds a millisecond of its own, hence ms + 1 for the fix: step(99) moves both
        // the clock and the time stamp by 100 ms. With newFixTime false the stamp stands still
        // while the clock runs on, as with a receiver that repeats its last fix.
        clock.advanceMilliSecs(ms);
        if (newFixTime) source.fix.timeStamp += ms + 1;
        // A failed ASSERT leaves this helper and not the test that called it, so the test goes on
        // with its remaining steps.
        ASSERT_TRUE(thread->cycle());
    }
    // Lists the slots in the order they were asked, with repeats, over everything in the log.
    // Clear the log before the cycle of interest, or earlier cycles are counted too.
    std::vector<int> calculatedSlots() const {
        std::vector<int> out;
        for (const Call& c : log) {
            if (c.name == "calculateRotationMatrix") out.push_back(c.slot);
        }
        return out;
    }
    void TearDown() override {
        // The pointer is null if a test never got as far as make(), or between the cases of a
        // loop.
        if (thread) thread->finish();
    }
};

TEST_F(Cycles, EveryEstimatorGetsItsInputsInOrderAndTheChosenOneIsAsked) {
    // Mode 4 asks the delta rotation slot alone, so exactly one slot should show the calls that
    // belong to a calculation.
    FusionSettings s = plain();
    s.estimatorMode = 4;
    source.hasAirData = true;
    source.fix = goodFix(1000);
    make(s);
    // Start-up: the three settings of every slot.
    for (int slot = 0; slot < 12; ++slot) {
        // The calls of the twelve slots are mixed in the log, so they are sorted out by slot
        // before the order is compared.
        std::vector<std::string> names;
        for (const Call& c : log) {
            if (c.slot == slot) names.push_back(c.name);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"setFallbackSpeed", "setUserConvergenceParameter",
                                                   "setGPSSigmaOverT"}));
    }
    step();
    step();
    // Drops the start-up calls and the first two cycles, so that what follows is the log of
    // exactly one cycle.
    log.clear();
    source.fix.latitude += 0.001;  // a new fix: the earth-frame inputs come too
    step();
    const std::vector<std::string> inputs = {
        "setDebugStream",        "setGPSFilterResult", "setGPSFilterRating",      "setAverageAcc_abs",
        "setAverageVel_abs",     "setAverageGroundtrack", "setAverageGroundspeed", "setIterationTime",
        "setHeadingRecommendation", "setAcc_rel",      "setBluredAcc_rel",        "setMag_rel",
        "setBluredMag_rel",      "setGyro_rel",        "setBluredGyro_rel",       "setDeltaRotation",
        "setTrueAirspeed",       "calculateMultiPassConstants"};
    for (int slot = 0; slot < 12; ++slot) {
        std::vector<std::string> names;
        for (const Call& c : log) {
            if (c.slot == slot) names.push_back(c.name);
        }
        // Every slot gets the same 18 inputs; the chosen one gets five more calls after them.
        // Inputs go to slots that are not asked as well, so each is up to date if the choice
        // changes.
        std::vector<std::string> expected = inputs;
        if (slot == F::DELTA_ROTATIONS) {
            expected.insert(expected.end(), {"setWarningLevels", "calculateRotationMatrix", "getConvergenceParameter",
                                             "getAxisReliability", "usableForGyroCalibration"});
        }
        EXPECT_EQ(names, expected) << "slot " << slot;
    }
    // The phases of the cycle follow each other across the slots: every slot's inputs are set
    // before the chosen one is asked.
    std::size_t lastMultiPass = 0, firstCalculation = log.size();
    // Finds the last end of the inputs and the first request for a matrix. firstCalculation starts
    // at the log's size, so without any request the comparison would hold by itself; the check per
    // slot above rules that case out.
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i].name == "calculateMultiPassConstants") lastMultiPass = i;
        if (log[i].name == "calculateRotationMatrix") firstCalculation = std::min(firstCalculation, i);
    }
    EXPECT_LT(lastMultiPass, firstCalculation);
}

// Each row sets one mode and one kind of fix. Modes 1 and 2 ask the configured estimator type, 3
// the particles and 4 the delta rotations, whatever the fix is like. Mode 0 decides by itself:
// without usable GNSS it takes the airspeed estimator if there is air data; otherwise eight
// satellites at 5 kt still give the delta rotations, while 5.5 kt gives the particles.
TEST_F(Cycles, TheModeAndTheFixChooseTheReference) {
    struct Case {
        int mode;
        bool usable;  // GNSS passes the second test
        bool airData;
        int satellites;
        double knots;
        std::vector<int> expected;  // slots asked, in order; {7} means the 50 particles
        bool pair;
    } cases[] = {
        {0, true, false, 8, 100, {F::DELTA_ROTATIONS}, false},
        {0, true, true, 8, 100, {F::DELTA_ROTATIONS, F::SPEED_AND_GYRO_AND_ACC}, true},
        {0, false, false, 8, 5, {F::DELTA_ROTATIONS}, false},
        {0, false, true, 8, 5, {F::SPEED_AND_GYRO_AND_ACC}, false},
        {0, false, true, 3, 3, {F::SPEED_AND_GYRO_AND_ACC}, false},
        {0, false, true, 8, 40, {F::SPEED_AND_GYRO_AND_ACC}, false},
        {0, false, false, 3, 3, {7}, false},
        {0, false, false, 8, 5.5, {7}, false},
        {1, true, true, 8, 100, {F::GYRO_ACC_MAG_AT_VNO}, false},
        {2, false, false, 3, 3, {F::GYRO_ACC_MAG_AT_VNO}, false},
        {3, true, true, 8, 100, {7}, false},
        {4, false, true, 3, 3, {F::DELTA_ROTATIONS}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " usable " << c.usable << " air " << c.airData
                                        << " sats " << c.satellites << " kt " << c.knots);
        // The thread goes before the engine, because it holds a plain pointer to it. Starting
        // afresh keeps the time-outs and filters of one case out of the next.
        if (thread) thread->finish();
        thread.reset();
        engine.reset();
        log.clear();
        FusionSettings s = plain();
        s.estimatorMode = c.mode;
        s.estimatorType = F::GYRO_ACC_MAG_AT_VNO;
        source.hasAirData = c.airData;
        // Ten above the static pressure, so there is an airspeed to work with; it counts only in
        // the rows with air data.
        source.totalPressure = 1010.0;
        source.fix = goodFix(1000, c.knots);
        source.fix.satellites = c.satellites;
        // A PDOP of 9 is enough to make the fix unusable while satellites and speed keep the
        // values of the row.
        if (!c.usable) source.fix.pdop = 9.0;
        make(s);
        step();
        step();
        // Two cycles run first, and then only the third is logged, so that the expected slots are
        // those of a single cycle.
        log.clear();
        step();
        ASSERT_EQ(thread->isGnssUsable(), c.usable);
        const std::vector<int> asked = calculatedSlots();
        if (c.expected == std::vector<int>{7}) {
            // The round brackets matter: they make a vector of 50 sevens, whereas braces would
            // make one with the two elements 50 and 7.
            EXPECT_EQ(asked, std::vector<int>(50, 7));
            EXPECT_EQ(thread->getReferences().size(), 50u);
            // Fifty references are there, yet none of them counts as a usable reference, unlike
            // the single estimator and the pair.
            EXPECT_FALSE(thread->isReferenceUsable());
        } else {
            EXPECT_EQ(asked, c.expected);
            EXPECT_EQ(thread->getReferences().size(), c.expected.size());
            EXPECT_TRUE(thread->isReferenceUsable());
        }
        if (c.pair) {
            // The token tells which reference the fusion is working with: a token of its own for
            // the pair, otherwise the address of the estimator asked. The particles count as slot
            // 7.
            EXPECT_EQ(thread->getFusionToken(), thread->getPairToken());
        } else {
            const int slot = c.expected.front();
            EXPECT_EQ(thread->getFusionToken(), static_cast<const void*>(slots[slot]));
            EXPECT_NE(thread->getFusionToken(), thread->getPairToken());
        }
    }
}

// Fifty speeds from 0 to the fallback speed have 49 gaps between them. At 90 kt the top is
// 0.514444444 x 90 = 46.3 m/s, and neighbouring particles lie 46.3 / 49 = 0.945 m/s apart.
TEST_F(Cycles, ParticlesSpanZeroToTheFallbackSpeed) {
    FusionSettings s = plain();
    s.estimatorMode = 3;
    s.fallbackSpeed = 90.0;
    source.fix = goodFix(1000);
    make(s);
    step();
    // Removes the fallback speed given at start-up and the particles of the first cycle, leaving
    // exactly 50 entries after the next one.
    slots[7]->speeds.clear();
    step();
    ASSERT_EQ(slots[7]->speeds.size(), 50u);
    const double maxV = 0.514444444 * 90.0;
    EXPECT_DOUBLE_EQ(slots[7]->speeds.front(), 0.0);
    EXPECT_NEAR(slots[7]->speeds[1], maxV / 49.0, 1e-12);
    EXPECT_NEAR(slots[7]->speeds.back(), maxV, 1e-12);
    // A new fallback speed reaches every slot and the particles of the next cycle.
    engine->setFallbackSpeed(50.0);
    // This cycle passes the new speed on to all slots. Both lists are cleared after it, so the
    // cycle that follows shows the particles at up to 25.7 m/s in slot 7 and nothing in slot 3:
    // the new value is sent once and not repeated.
    step();
    slots[7]->speeds.clear();
    slots[3]->speeds.clear();
    step();
    EXPECT_NEAR(slots[7]->speeds.back(), 0.514444444 * 50.0, 1e-12);
    EXPECT_TRUE(slots[3]->speeds.empty());
}

// The rows mark the limits. A missing track is accepted at 4.9 kt, is SLOW at 5 kt and BAD at 6
// kt; a PDOP of 4.9 passes and 5.0 does not. Low speed does not excuse everything: three
// satellites are BAD even at 2 kt.
TEST_F(Cycles, TheFirstTestRatesTheFix) {
    struct Case {
        const char* name;
        int satellites;
        double pdop;
        bool track;
        double knots;
        int quality;
        GnssOutcome outcome;
    } cases[] = {
        {"good", 8, 1.5, true, 100, 1, GnssOutcome::GOOD},
        {"no track, 6 kt", 4, 4.9, false, 6, 1, GnssOutcome::BAD},
        {"no track, 5 kt", 4, 4.9, false, 5, 1, GnssOutcome::SLOW},
        {"no track, 4.9 kt passes", 4, 4.9, false, 4.9, 1, GnssOutcome::GOOD},
        {"PDOP 5 when slow", 8, 5.0, true, 0, 1, GnssOutcome::SLOW},
        {"no quality", 8, 1.5, true, 100, 0, GnssOutcome::BAD},
        {"three satellites, slow", 3, 1.5, true, 2, 1, GnssOutcome::BAD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (thread) thread->finish();
        thread.reset();
        engine.reset();
        source.fix = goodFix(1000, c.knots);
        source.fix.satellites = c.satellites;
        source.fix.pdop = c.pdop;
        source.fix.trackAvail = c.track;
        source.fix.fixQuality = c.quality;
        make(plain());
        step();
        step();
        EXPECT_EQ(thread->getGnssOutcome(), c.outcome);
        EXPECT_EQ(thread->isPositionUsable(), c.outcome == GnssOutcome::GOOD);
        // SLOW and BAD share the same warning level; they differ in the message below, which comes
        // for BAD alone.
        EXPECT_EQ(thread->getGnssWarningLevel(), c.outcome == GnssOutcome::GOOD ? ISensor::GOOD : ISensor::MAYBE_WRONG);
        std::string text;
        int duration = 0;
        bool warning = false;
        // The three arguments are filled in by the call, so they are looked at only if a message
        // was handed over.
        const bool handed = engine->takeMessage(text, duration, warning);
        EXPECT_EQ(handed, c.outcome == GnssOutcome::BAD);
        if (handed) {
            EXPECT_EQ(text, "Warning: Bad gps / Low pose accuracy.");
            EXPECT_EQ(duration, 2000);
            EXPECT_TRUE(warning);
        }
        // Without the plausibility filter every fix counts as accepted.
        EXPECT_EQ(slots[0]->result, GPS_Filter::ACCEPTED);
    }
}

TEST_F(Cycles, AFrozenTimeStampFailsTheFirstTestAfterTwoSecondsAndTheSecondAfterTheTimeOut) {
    FusionSettings s = plain();
    s.timeout = 1000;  // reliable GNSS time-out 3 s
    source.fix = goodFix(1000);
    make(s);
    step();
    // The last step with a new time stamp; the age of the fix counts from here.
    step();
    ASSERT_EQ(thread->getGnssOutcome(), GnssOutcome::GOOD);
    // 1.9 s frozen: still good; past 2 s: bad but usable; past 3 s: not usable either.
    for (int i = 0; i < 19; ++i) step(99, false);
    EXPECT_EQ(thread->getGnssOutcome(), GnssOutcome::GOOD);
    step(150, false);
    EXPECT_EQ(thread->getGnssOutcome(), GnssOutcome::BAD);
    EXPECT_TRUE(thread->isGnssUsable());
    for (int i = 0; i < 9; ++i) step(99, false);
    EXPECT_TRUE(thread->isGnssUsable());
    step(100, false);
    EXPECT_FALSE(thread->isGnssUsable());
    // A changing time stamp again: good at once.
    step();
    EXPECT_EQ(thread->getGnssOutcome(), GnssOutcome::GOOD);
}

// A fix without a track (one RMC whose track field does not read) leaves the track before it
// standing for 2 s: the fix stays usable, the estimators get no track from it and the reference
// stays the pair that follows the track; then the fix fails for it.
TEST_F(Cycles, AFixWithoutATrackKeepsTheLastTrackForTwoSeconds) {
    // The pair needs air data with a dynamic pressure besides a usable fix, so both are set up
    // here. Losing the track then shows as a change from two slots to one.
    source.hasAirData = true;
    source.totalPressure = 1010.0;
    source.fix = goodFix(1000, 100.0, 90.0);
    make(plain());
    // Delivers one fix at a new position, with or without a track, and runs one cycle on an
    // emptied log, so the counts below belong to that cycle.
    auto newFix = [&](bool track) {
        source.fix.trackAvail = track;
        source.fix.longitude += 0.0005;
        log.clear();
        step();  // 101 ms
    };
    // Looks at one slot only, since all twelve get the same inputs and would count twelve times.
    // Each comparison adds 1 or 0.
    auto tracksGiven = [&] {
        int n = 0;
        for (const Call& c : log) n += c.slot == F::DELTA_ROTATIONS && c.name == "setAverageGroundtrack";
        return n;
    };
    for (int i = 0; i < 3; ++i) newFix(true);
    ASSERT_TRUE(thread->isGnssUsable());
    for (int k = 1; k <= 24; ++k) {
        SCOPED_TRACE(testing::Message() << k * 101 << " ms after the last track");
        newFix(false);
        EXPECT_EQ(tracksGiven(), 0);
        std::string text;
        int duration = 0;
        bool warning = false;
        // k = 18 is 1818 ms after the last track and k = 21 is 2121 ms. The two steps between, at
        // 1919 and 2020 ms, lie close to the limit and are left unchecked.
        if (k <= 18) {
            EXPECT_EQ(thread->getGnssOutcome(), GnssOutcome::GOOD);
            EXPECT_TRUE(thread->isGnssUsable());
            EXPECT_EQ(calculatedSlots(), (std::vector<int>{F::DELTA_ROTATIONS, F::SPEED_AND_GYRO_AND_ACC}));
            EXPECT_FALSE(engine->takeMessage(text, duration, warning));
        } else if (k >= 21) {
            EXPECT_EQ(thread->getGnssOutcome(), GnssOutcome::BAD);
            EXPECT_FALSE(thread->isGnssUsable());
            // With the fix no longer usable, the choice falls back to the estimator that works
            // with the airspeed, as in the table of modes above.
            EXPECT_EQ(calculatedSlots(), std::vector<int>{F::SPEED_AND_GYRO_AND_ACC});
        }
    }
    // A single fix with a track is enough to bring everything back; there is no waiting time.
    newFix(true);
    EXPECT_EQ(tracksGiven(), 1);
    EXPECT_EQ(thread->getGnssOutcome(), GnssOutcome::GOOD);
    EXPECT_TRUE(thread->isGnssUsable());
}

TEST_F(Cycles, BadGnssIsReportedAtMostOnceASecond) {
    source.fix = goodFix(1000);
    source.fix.fixQuality = 0;
    make(plain());
    testing::internal::CaptureStdout();
    // Over 2.5 s, one report at the start and one after each full second make three, although all
    // 500 cycles see the bad fix.
    for (int i = 0; i < 500; ++i) step(4);  // a cycle every 5 ms for 2.5 s
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(thread->getBadGnssReports(), 3);
    std::size_t lines = 0;
    // Searching on from p + 1 steps past the hit just counted; searching from p again would find
    // the same one for ever.
    for (std::size_t p = out.find("gpsData.quality==0: 1"); p != std::string::npos;
         p = out.find("gpsData.quality==0: 1", p + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 3u);
    EXPECT_NE(out.find("bad-GNSS reports left out"), std::string::npos);
}

// Modes 1 and 2 leave the estimator type at its default, and the expected lines show that this is
// slot 11. Mode 3 asks slot 7 for its particles.
TEST_F(Cycles, TheDebugTextIsWrittenOnlyForDiagnostics) {
    // The lines of the thread and of the asked estimator, by mode; without the setting the
    // estimators get no stream and no text is made.
    struct Case {
        int mode;
        bool debug;
        std::vector<std::string> lines;
    } cases[] = {
        {1, true, {"single refrot slerpPerSecond: ", "finalType: 11", "estimator 11 asked", "fast: 1 magvar: ",
                   "GPS Sample: new: 1 timestamp: ", "factor: ", "factorFilter: "}},
        {2, true, {"Mode: only refRot", "estimator 11 asked"}},
        {3, true, {"particles:50 maxV: ", "estimator 7 asked"}},
        {1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Called by hand to finish the thread of the case before; on the first pass there is none
        // yet and it does nothing.
        TearDown();
        log.clear();
        source.fix = goodFix(1000);
        FusionSettings s = plain();
        s.estimatorMode = c.mode;
        s.debugText = c.debug;
        make(s);
        for (int i = 0; i < 3; ++i) step();
        // A reference into the thread, so it has to be read before the next make() replaces the
        // thread.
        const std::string& text = thread->getLastDebugText();
        for (const std::string& line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
        if (!c.debug) {
            EXPECT_TRUE(text.empty());
            // make() has just created new estimators, so a null stream here cannot be a remnant of
            // an earlier case with debug text.
            EXPECT_EQ(slots[11]->stream, nullptr);
        }
    }
}

TEST_F(Cycles, ThePitotWarningNeedsAirData) {
    // 41 kt over ground with no dynamic pressure triggers the message in the very first cycle; 30
    // kt below does not.
    source.fix = goodFix(1000, 41.0);
    source.hasAirData = true;
    source.staticPressure = source.totalPressure = 1000.0;  // no dynamic pressure
    make(plain());
    step();
    std::string text;
    int duration = 0;
    bool warning = false;
    ASSERT_TRUE(engine->takeMessage(text, duration, warning));
    EXPECT_EQ(text, "Warning: Check pitot static connection. High groundspeed + no airspeed.");
    // Although the text begins with "Warning", the message is handed over without the warning
    // flag, unlike the one for a bad fix.
    EXPECT_FALSE(warning);
    EXPECT_EQ(duration, 30000);
    // Slower, or without pressures: no warning.
    source.fix.groundSpeed = 30.0;
    step();
    // This also shows that takeMessage hands a message out once: the earlier one is gone.
    EXPECT_FALSE(engine->takeMessage(text, duration, warning));
    source.fix.groundSpeed = 80.0;
    source.hasAirData = false;
    // 80 kt would be fast enough, but without pressures a missing airspeed says nothing about the
    // pitot connection.
    step();
    EXPECT_FALSE(engine->takeMessage(text, duration, warning));
}

TEST_F(Cycles, TheVariationComesWithTheFirstUsableFixThenOnceAMinute) {
    source.fix = goodFix(1000);
    source.fix.pdop = 9.0;  // not usable
    make(plain());
    step();
    EXPECT_EQ(thread->getMagneticVariation(), 0.0);
    source.fix.pdop = 1.5;
    step();
    // ChartPosition takes the longitude first, so this is 52 N, 10 E. The variation comes in
    // radians and is turned into the degrees the thread reports.
    const double at52n10e = calcMagneticVariation(createMagTransform(ChartPosition{10.0, 52.0}, 500.0)) * kDeg;
    // Makes sure that the comparison below cannot pass on the start value of 0.
    ASSERT_NE(at52n10e, 0.0);
    EXPECT_NEAR(thread->getMagneticVariation(), at52n10e, 1e-9);
    EXPECT_NEAR(slots[0]->magVar, at52n10e, 1e-9);
    source.fix.longitude = -70.0;
    source.fix.latitude = 45.0;
    // 59 steps of 1001 ms make 59.06 s, so the old variation still holds in spite of the jump to
    // 45 N, 70 W. The next step of 1501 ms leads to 60.56 s and brings the new one.
    for (int i = 0; i < 59; ++i) step(1000);
    EXPECT_NEAR(thread->getMagneticVariation(), at52n10e, 1e-9);
    step(1500);
    EXPECT_LT(thread->getMagneticVariation(), -10.0);  // western variation off New England
}

TEST_F(Cycles, WithoutNewFixesThePositionMovesOnAlongTheVelocity) {
    // 120 kt due north, a fix a second, then the receiver stops delivering new ones.
    const double knots = 120.0;
    // 120 kt are 61.7 m/s, so 1.5 s without a new fix should carry the position about 93 m north.
    const double metresPerSecond = knots * 0.514444444;
    source.fix = goodFix(1000, knots, 0.0);
    make(plain());
    double latitude = 52.0;
    for (int i = 0; i < 8; ++i) {
        latitude += metresPerSecond / 111229.0;  // a degree of latitude near 52 N, in metres
        source.fix.latitude = latitude;
        source.fix.timeStamp += 1000;
        // The cycle's own millisecond makes this a full second, in step with the 1000 ms added to
        // the fix.
        clock.advanceMilliSecs(999);
        ASSERT_TRUE(thread->cycle());
    }
    // Stands at 3 after eight fixes. It is asserted because the rest of the test needs an engine
    // that has seen enough fixes to extrapolate from.
    ASSERT_EQ(thread->getNewFixCounter(), 3);
    for (int i = 0; i < 15; ++i) step(99, false);  // 1.5 s without a new fix
    engine->publishWorking();
    // A reference into the published record, so after each further publishWorking() it shows the
    // new values without being fetched again.
    const GPS_Data& gps = *static_cast<GPS_Data*>(engine->getData(ISensorData::GPS));
    const double travelled = (gps.latitude - latitude) * 111229.0;
    EXPECT_NEAR(travelled, metresPerSecond * 1.5, 10.0);
    EXPECT_NEAR(gps.groundSpeed, knots, 1.0);
    EXPECT_NEAR(gps.longitude, 10.0, 1e-6);
    EXPECT_EQ(gps.timeStamp, source.fix.timeStamp + 1500u);
    // Past 2.5 s only the time moves on.
    for (int i = 0; i < 12; ++i) step(99, false);
    engine->publishWorking();
    // A copy, because gps itself changes with the next publishing; comparing the reference with
    // itself would prove nothing.
    const double held = gps.latitude;
    step(99, false);
    engine->publishWorking();
    EXPECT_EQ(gps.latitude, held);
}

// West of Greenwich and across 180 degrees the extrapolated position keeps the east-positive
// range of the fixes, in the GPS and the position record, on every cycle between two fixes.
TEST_F(Cycles, ExtrapolatedLongitudesStayInTheFixesRange) {
    const double knots = 120.0;
    const double metresPerSecond = knots * 0.514444444;
    const double latitude = 52.0;
    // A degree of longitude shrinks with the cosine of the latitude: at 52 N it is about 68.5 km,
    // so 61.7 m/s eastward is about 0.0009 degrees a second.
    const double degreesPerSecond = metresPerSecond / (111194.940345393 * std::cos(latitude / kDeg));
    struct Case {
        const char* name;
        double longitude;  // of the first fix
        double track;
    };
    // Eight fixes a second apart; across 180 the last one lies 0.3 s short of the meridian.
    const Case cases[] = {
        {"70 W northbound", -70.0, 0.0},
        {"eastbound across 180", 180.0 - 7.3 * degreesPerSecond, 90.0},
        {"westbound across 180", -180.0 + 7.3 * degreesPerSecond, 270.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (thread) thread->finish();
        thread.reset();
        engine.reset();
        log.clear();
        source.fix = goodFix(1000, knots, c.track);
        source.fix.latitude = latitude;
        // The track as a direction, clockwise from north: 0 gives north = 1, 90 gives east = 1 and
        // 270 gives east = -1.
        const double east = std::sin(c.track / kDeg), north = std::cos(c.track / kDeg);
        make(plain());
        for (int i = 0; i < 8; ++i) {
            source.fix.longitude = wrapLongitude(c.longitude + i * east * degreesPerSecond);
            source.fix.latitude = latitude + i * north * metresPerSecond / 111194.940345393;
            source.fix.timeStamp += 1000;
            clock.advanceMilliSecs(999);
            ASSERT_TRUE(thread->cycle());
        }
        ASSERT_EQ(thread->getNewFixCounter(), 3);
        // Kept as the origin for the distances below; the source's fix does not change any more in
        // this case.
        const ChartPosition lastFix{source.fix.longitude, source.fix.latitude};
        for (int i = 1; i <= 15; ++i) {  // 1.5 s without a new fix
            step(99, false);
            engine->publishWorking();
            const GPS_Data& gps = *static_cast<GPS_Data*>(engine->getData(ISensorData::GPS));
            const auto& position = *static_cast<Position_Data*>(engine->getData(ISensorData::POSITION));
            // The range is open at -180 and closed at 180, so the meridian itself has just one
            // spelling.
            EXPECT_GT(gps.longitude, -180.0) << i;
            EXPECT_LE(gps.longitude, 180.0) << i;
            // Compared exactly: both records have to carry the same wrapped value, not two that
            // were worked out apart.
            EXPECT_EQ(position.longitude, gps.longitude) << i;
            // And it is the right place: moved on along the track.
            const auto moved = ChartPosition2Vector3df64(lastFix, ChartPosition{gps.longitude, gps.latitude}, 0.0, 10000.0);
            EXPECT_NEAR(moved.X, east * metresPerSecond * 0.1 * i, 10.0) << i;
            EXPECT_NEAR(moved.Z, north * metresPerSecond * 0.1 * i, 10.0) << i;
        }
    }
}

TEST_F(Cycles, PublishingByMode) {
    FusionSettings s = plain();
    s.estimatorMode = 2;
    s.estimatorType = F::GYRO_ACC_MAG_AT_VNO;
    source.fix = goodFix(1000);
    make(s);
    // Has to follow make(), which creates the slots. A yaw of 30 degrees gives heading 30 and m02
    // = sin 30 = 0.5.
    slots[F::GYRO_ACC_MAG_AT_VNO]->matrix = createYawMatrix(30.0 / kDeg);
    step();
    engine->publishWorking();
    auto* attitude = static_cast<Attitude_Data*>(engine->getData(ISensorData::ATTITUDE));
    auto* heading = static_cast<Heading_Data*>(engine->getData(ISensorData::HEADING));
    // Mode 2 publishes the reference although the gyro delivers.
    EXPECT_NEAR(heading->heading, 30.0, 1e-9);
    EXPECT_NEAR(attitude->orientation.m02, std::sin(30.0 / kDeg), 1e-12);
    // The estimator lowered the attitude level; air data and types beyond 17 stay wrong.
    EXPECT_EQ(engine->getWarning(ISensorData::ATTITUDE), ISensor::GOOD);
    // Only the attitude's level was lowered by the recording estimator, so the heading is
    // published with its value but keeps the level WRONG.
    EXPECT_EQ(engine->getWarning(ISensorData::HEADING), ISensor::WRONG);
    EXPECT_EQ(engine->getWarning(ISensorData::TURN_RATE), ISensor::GOOD);
    EXPECT_EQ(engine->getWarning(ISensorData::AIR_SPEED), ISensor::WRONG);
    EXPECT_EQ(engine->getWarning(ISensorData::TRAFFIC), ISensor::GOOD);
    EXPECT_EQ(engine->getWarning(ISensorData::UAT_UPLINK), ISensor::WRONG);
    EXPECT_EQ(engine->getWarning(ISensorData::WIDEBAND), ISensor::WRONG);
    // Missing pressures publish -300, which reads as no record.
    EXPECT_EQ(engine->getData(ISensorData::INSIDE_PRESSURE), nullptr);
    EXPECT_EQ(engine->getData(ISensorData::OUTSIDE_PRESSURE), nullptr);
    EXPECT_EQ(engine->getData(ISensorData::AIR_SPEED), nullptr);
}

TEST_F(Cycles, AirspeedKeepsItsLastValueWhenAPressureIsMissing) {
    source.fix = goodFix(1000);
    source.hasAirData = true;
    source.staticPressure = 1000.0;
    // By hand: 10 hPa are 1000 Pa, and the root of 2 x 1000 / 1.225 is 40.4 m/s or 78.5 kt, within
    // the 3 kt allowed below.
    source.totalPressure = 1010.0;  // about 80 kt
    make(plain());
    step();
    engine->publishWorking();
    auto* airspeed = static_cast<AirSpeed_Data*>(engine->getData(ISensorData::AIR_SPEED));
    ASSERT_NE(airspeed, nullptr);
    // Copied out, because the record may be written again by the next publishing.
    const double first = airspeed->airSpeed;
    EXPECT_NEAR(first, 78.0, 3.0);
    EXPECT_EQ(engine->getWarning(ISensorData::AIR_SPEED), ISensor::GOOD);
    auto* outside = static_cast<Pressure_Data*>(engine->getData(ISensorData::OUTSIDE_PRESSURE));
    ASSERT_NE(outside, nullptr);
    EXPECT_DOUBLE_EQ(outside->pressure, 1000.0);
    source.hasAirData = false;
    step();
    engine->publishWorking();
    // The two records behave differently when the pressures go: the airspeed stays readable with
    // its old value and is marked WRONG, while the outside pressure no longer has a record at all.
    EXPECT_EQ(static_cast<AirSpeed_Data*>(engine->getData(ISensorData::AIR_SPEED))->airSpeed, first);
    EXPECT_EQ(engine->getWarning(ISensorData::AIR_SPEED), ISensor::WRONG);
    EXPECT_EQ(engine->getData(ISensorData::OUTSIDE_PRESSURE), nullptr);
}

TEST_F(Cycles, WithoutGyroTheTurnRateComesFromTheTrackAcrossNorth) {
    source.hasGyro = false;
    // One degree a second through north. The step from 359 to 0 has to count as +1 and not as
    // -359, which would throw the mean far off the expected 1.0.
    const double tracks[] = {356, 357, 358, 359, 0, 1, 2};
    source.fix = goodFix(1000, 100.0, tracks[0]);
    make(plain());
    for (double track : tracks) {
        source.fix.groundTrack = track;
        source.fix.timeStamp += 1000;
        clock.advanceMilliSecs(999);
        ASSERT_TRUE(thread->cycle());
    }
    engine->publishWorking();
    auto* rate = static_cast<TurnRate_Data*>(engine->getData(ISensorData::TURN_RATE));
    EXPECT_NEAR(rate->turnRate, 1.0, 0.05);
    // The rate has a sensible value but is still marked WRONG, since it does not come from a gyro.
    EXPECT_EQ(engine->getWarning(ISensorData::TURN_RATE), ISensor::WRONG);
}

// With a gyro the turn rate is the yaw rate less the roll rate's share: a roll into a turn turns
// the sensor's z axis and must not read as a turn of its own.
TEST_F(Cycles, WithGyroTheTurnRateTakesTheRollShareOff) {
    source.gyro = Vec(0.0, 0.1, 0.2);  // rad/s: yaw 0.1, roll 0.2
    source.fix = goodFix(1000);
    FusionSettings s = plain();
    s.rollContribution = 0.25;
    make(s);
    // About 3 s of constant rates before the result is read. Without the roll share it would be
    // 0.1 rad/s or 5.73 deg/s; the share takes off 0.25 x 0.2 = 0.05 rad/s.
    for (int i = 0; i < 30; ++i) step();
    engine->publishWorking();
    auto* rate = static_cast<TurnRate_Data*>(engine->getData(ISensorData::TURN_RATE));
    ASSERT_NE(rate, nullptr);
    EXPECT_NEAR(rate->turnRate, (0.1 - 0.25 * 0.2) * kDeg, 0.01);  // 2.86 deg/s, not 8.59
}

TEST_F(Cycles, GnssOnlyPublishesTheTrack) {
    FusionSettings s = plain();
    s.attitudeEnabled = false;
    source.fix = goodFix(1000, 100.0, 90.0);
    make(s);
    // The first track alone is no turn: it was once taken against a start value of 0.
    step(999);
    engine->publishWorking();
    EXPECT_FALSE(engine->hasCurrentData(ISensorData::TURN_RATE)) << "from the first track alone";
    EXPECT_DOUBLE_EQ(static_cast<TurnRate_Data*>(engine->getData(ISensorData::TURN_RATE))->turnRate, 0.0);
    // Three turns of 2 degrees, one second apart, lead from 90 to 96 degrees and give the 2 deg/s
    // expected below.
    for (int i = 0; i < 3; ++i) {
        source.fix.groundTrack += 2.0;
        step(999);
    }
    engine->publishWorking();
    EXPECT_EQ(engine->getWarning(ISensorData::ATTITUDE), ISensor::WRONG);
    // The track of the smoothed fix.
    const double track = thread->getFix().groundTrack;
    EXPECT_NEAR(track, 96.0, 0.1);
    // Heading and matrix are both compared with the thread's smoothed track and not with the 96 of
    // the source, so these checks do not depend on the smoothing.
    EXPECT_DOUBLE_EQ(static_cast<Heading_Data*>(engine->getData(ISensorData::HEADING))->heading, track);
    const Matrix3x3& m = static_cast<Attitude_Data*>(engine->getData(ISensorData::ATTITUDE))->orientation;
    EXPECT_NEAR(m.m02, std::sin(track / kDeg), 1e-12);
    EXPECT_NEAR(static_cast<TurnRate_Data*>(engine->getData(ISensorData::TURN_RATE))->turnRate, 2.0, 0.1);
    EXPECT_TRUE(engine->hasCurrentData(ISensorData::TURN_RATE));
    // A source that answers "no fix" but wrote garbage into the record: the track stays finite.
    source.hasFix = false;
    // NaN spreads through every sum, sine and cosine, so any use of the refused record would show
    // in the published heading, matrix or latitude.
    source.leftover.groundTrack = source.leftover.groundSpeed = std::numeric_limits<double>::quiet_NaN();
    source.leftover.latitude = std::numeric_limits<double>::quiet_NaN();
    step(999);
    engine->publishWorking();
    EXPECT_TRUE(std::isfinite(static_cast<Heading_Data*>(engine->getData(ISensorData::HEADING))->heading));
    EXPECT_TRUE(std::isfinite(static_cast<Attitude_Data*>(engine->getData(ISensorData::ATTITUDE))->orientation.m00));
    EXPECT_TRUE(std::isfinite(static_cast<GPS_Data*>(engine->getData(ISensorData::GPS))->latitude));
}

// A reference that is not finite, or finite but no rotation (what an estimator makes of a zero
// acceleration), is neither fused nor published.
TEST_F(Cycles, ReferencesThatAreNoRotationsNeverReachTheSourceOrTheRecords) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first matrix fails a test for finite numbers. The second passes that test, but has rows
    // of zeros and so cannot be a rotation; it needs a check of its own.
    const Matrix3x3 bad[] = {Matrix3x3(nan, 0, 0, 0, 1, 0, 0, 0, 1), Matrix3x3(0, 0, 0, 0, 0, -1, 0, 0, 0)};
    for (const Matrix3x3& reference : bad) {
        // Empties the recorded attitudes and turns the gyro back on. The object keeps its address,
        // so the engine made next can point to it as before.
        source = ScriptedSource();
        log.clear();
        source.fix = goodFix(1000);
        FusionSettings s = plain();
        s.estimatorMode = 4;
        make(s);
        // Put in before the first step, so that no cycle sees the default matrix, which would be
        // accepted.
        slots[F::DELTA_ROTATIONS]->matrix = reference;
        source.integrated = createRollMatrix(0.2);
        for (int i = 0; i < 20; ++i) step(50);
        EXPECT_TRUE(source.interpolated.empty());
        // Without the gyro the attitude would come from the reference: it stays as it was.
        source.hasGyro = false;
        step(50);
        engine->publishWorking();
        const Matrix3x3& shown = static_cast<Attitude_Data*>(engine->getData(ISensorData::ATTITUDE))->orientation;
        // With no gyro and a refused reference there is nothing new to show, so the bank of 0.2
        // rad from the gyro's last cycle remains.
        EXPECT_NEAR(shown.m10, createRollMatrix(0.2).m10, 1e-12);
        source.hasGyro = true;
        // The same engine now gets a proper reference. That fusion starts again shows that the
        // silence before was due to the matrix and not to the set-up.
        slots[F::DELTA_ROTATIONS]->matrix = Matrix3x3();
        for (int i = 0; i < 5; ++i) step(50);
        ASSERT_FALSE(source.interpolated.empty());
        // Pulled from the gyro's bank towards the level reference.
        const Matrix3x3& m = source.interpolated.back();
        // Absolute values, because what counts is a smaller bank and not its side.
        EXPECT_LT(std::fabs(m.m10), std::fabs(createRollMatrix(0.2).m10));
        thread->finish();
        thread.reset();
        engine.reset();
    }
}

TEST_F(Cycles, CalibrationWaitsForARunningGyroCalibrationAndABiasChangeSkipsTheFusion) {
    source.fix = goodFix(1000);
    FusionSettings s = plain();
    s.estimatorMode = 4;
    make(s);
    step();
    const std::size_t fused = source.interpolated.size();
    // Matrix and bias are both waiting now. The next cycle has no gyro and must keep them; the one
    // after it hands over each exactly once.
    engine->setCalibration(createRollMatrix(0.1));
    engine->setCalibrationBias(0.01, 0, 0, 0, 0, 0);
    source.hasGyro = false;
    step();
    EXPECT_EQ(source.matrices, 0);  // no gyro: nothing handed over
    source.hasGyro = true;
    step();
    EXPECT_EQ(source.matrices, 1);
    EXPECT_EQ(source.biases, 1);
    EXPECT_EQ(source.interpolated.size(), fused);  // the bias cycle takes no fusion step
    step();
    EXPECT_GT(source.interpolated.size(), fused);
}

TEST_F(Cycles, ARunningGyroCalibrationHoldsTheFusionBack) {
    source.fix = goodFix(1000);
    FusionSettings s = plain();
    s.estimatorMode = 4;
    make(s);
    step();
    step();
    const std::size_t fused = source.interpolated.size();
    // Without an earlier fusion step, an unchanged count after the calibration would prove
    // nothing.
    ASSERT_GT(fused, 0u);
    // The calibration reads the unit for 10 s; the thread keeps cycling meanwhile (here each
    // time the calibration takes the data, as the two threads would interleave).
    int cyclesDuring = 0;
    bool inCycle = false;
    source.onReceive = [&] {
        // The cycle takes the data as well and so ends up in this hook again. Without the flag it
        // would start cycle within cycle without end.
        if (inCycle) return;
        inCycle = true;
        // 100 ms here and one inside the cycle make the 101 added to the time stamp, so the fix
        // stays fresh and cannot be the reason for a missing fusion step.
        clock.advanceMilliSecs(100);
        source.fix.timeStamp += 101;
        EXPECT_TRUE(thread->cycle());
        ++cyclesDuring;
        inCycle = false;
    };
    engine->OnCalibrationEvent(ISensorFusion::CALIBRATE_GYRO, nullptr, 0);
    // Cleared at once: the hook refers to local variables of this test, and left in place it would
    // run a second cycle inside each step below.
    source.onReceive = nullptr;
    // Shows that cycles really ran during the calibration; otherwise the unchanged count below
    // would be no evidence.
    EXPECT_GT(cyclesDuring, 10);
    EXPECT_EQ(source.interpolated.size(), fused);  // no fusion step while it ran
    step();  // hands the new bias over
    // The cycle that hands over a bias takes no fusion step, as the test above shows, so a second
    // one is needed to see the fusion go on.
    step();
    EXPECT_GT(source.interpolated.size(), fused);
}

}  // namespace fusioncycle_test

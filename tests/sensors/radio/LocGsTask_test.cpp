// The localizer and glideslope receiver on generated 300 kS/s I/Q: the needle the readers draw
// from its record (k = a90 / 1.24 / (a150 + a90 / 1.24)) against the transmitted difference in
// depth of modulation.
#include "sensors/radio/LocGsTask.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/timing.h"
#include "sensors/radio/IQFileRadio.h"
#include "tools/gen/iq/IqGen.h"

namespace locgs_test {

double needleK(const LocGs_Data& r) {
    const double c = 0.8064516129032259;  // the readers' 1 / 1.24
    return c * r.amplitude90Hz / (r.amplitude150Hz + c * r.amplitude90Hz);
}

class LocGs : public ::testing::Test {
protected:
    ManualClock clock{1000000000ull};
    ScopedClock scoped{clock};
    // One dongle that opens but delivers nothing by itself: the test hands the samples over.
    IQFileRadio radio{{IQFileRadio::Recording{}}, IQFileRadio::Options{false, 262144}};

    static void feed(LocGsTask& task, const std::vector<uint8_t>& iq) {
        for (size_t at = 0; at < iq.size(); at += 262144)
            task.addSamples(iq.data() + at, static_cast<unsigned>(std::min<size_t>(262144, iq.size() - at)));
    }
    static std::vector<uint8_t> ils(double depthSum, double ddm, double snrDb, double offsetHz, uint32_t seed) {
        iqgen::IlsOptions o;
        o.seed = seed;
        o.seconds = 0.7;
        o.depth90 = depthSum / 2 + ddm / 2;
        o.depth150 = depthSum / 2 - ddm / 2;
        o.identDepth = 0.05;
        o.snrDb = snrDb;
        o.carrierOffsetHz = offsetHz;
        return iqgen::makeIls(o);
    }
};

TEST_F(LocGs, TypesFollowTheFlag) {
    LocGsTask loc(true, &radio, 0, 110100000);
    EXPECT_EQ(loc.getType(), IRadioManager::ILS_LOCALIZER);
    EXPECT_EQ(loc.getData(0)->getType(), ISensorData::LOCALIZER);
    EXPECT_TRUE(loc.isOpen());
    EXPECT_EQ(radio.getActualCenterFrequency(0), 110100000);
}

TEST_F(LocGs, NeedleFollowsTheDifferenceInDepth) {
    struct Case {
        bool localizer;
        double depthSum, ddm, snrDb, offsetHz;
    } cases[] = {
        {true, 0.4, 0.0, 40, 0},        {true, 0.4, 0.0775, 40, 0},     {true, 0.4, -0.0775, 40, 0},
        {true, 0.4, 0.155, 40, 0},      {true, 0.4, -0.155, 40, 0},     {true, 0.4, 0.0, 15, 1000},
        {true, 0.4, 0.155, 15, -1000},  {false, 0.8, 0.0, 40, 0},       {false, 0.8, 0.0875, 40, 0},
        {false, 0.8, -0.0875, 40, 0},   {false, 0.8, 0.175, 40, 0},     {false, 0.8, -0.175, 20, 1000},
    };
    uint32_t seed = 1;
    for (const Case& c : cases) {
        LocGsTask task(c.localizer, &radio, 0, c.localizer ? 110100000 : 334700000);
        feed(task, ils(c.depthSum, c.ddm, c.snrDb, c.offsetHz, seed++));
        task.Update();
        ASSERT_EQ(task.signalState(), 1);
        const auto& record = *static_cast<LocGs_Data*>(task.getData(0));
        const double k = needleK(record);
        const std::string label = std::string(c.localizer ? "LOC" : "GS") + " ddm " + std::to_string(c.ddm) + " snr " +
                                  std::to_string(c.snrDb) + " offset " + std::to_string(c.offsetHz);
        if (c.ddm == 0.0) EXPECT_NEAR(k, 0.5, 0.005) << label;
        EXPECT_NEAR(2 * k - 1, c.ddm / c.depthSum, 0.01) << label;
    }
}

// A dongle's own frequency error puts the carrier up to some 10 kHz (90 ppm at 110 MHz) off the
// tuned frequency. Averaging 83 samples into one cancels a carrier at every multiple of
// 300,000 / 83 Hz (3,614.46 Hz, 7,228.92 Hz) and weakens it near them: the receiver must find
// the offset and read the same needle at any such offset as on frequency, and keep the signal
// flag and the tone levels (within their noise) of a weak carrier whose tones add up to three
// times the threshold (its needle wanders by some 0.04 with its noise, on frequency too).
TEST_F(LocGs, SameNeedleAtAnyCarrierOffsetWithinTenKilohertz) {
    const double null1 = 300000.0 / 83, null2 = 2 * null1;
    const double offsets[] = {0,     1500,  3000,   3400,   null1 - 20, null1, 4500,
                              6000,  null2, 10000, -3400, -null1,     -null2, -10000};
    struct Signal {
        bool localizer;
        double depthSum, ddm, level, snrDb;
        bool weak;
    } signals[] = {
        {true, 0.4, 0.0775, 0.5, 30, false},  // half scale to the left
        {false, 0.8, -0.0875, 0.5, 30, false},
        {true, 0.4, 0.0, 0.04, 25, true},
    };
    uint32_t seed = 100;
    for (const Signal& s : signals) {
        double needleOnFrequency = 0.0, tonesOnFrequency = 0.0;
        for (double offset : offsets) {
            const std::string label = std::string(s.localizer ? "LOC" : "GS") + " level " + std::to_string(s.level) +
                                      " offset " + std::to_string(offset);
            LocGsTask task(s.localizer, &radio, 0, s.localizer ? 110100000 : 334700000);
            iqgen::IlsOptions o;
            o.seed = seed++;
            o.seconds = 0.7;
            o.depth90 = s.depthSum / 2 + s.ddm / 2;
            o.depth150 = s.depthSum / 2 - s.ddm / 2;
            o.identDepth = 0.05;
            o.carrierLevel = s.level;
            o.snrDb = s.snrDb;
            o.carrierOffsetHz = offset;
            feed(task, iqgen::makeIls(o));
            task.Update();
            const double tones = task.measured90() + task.measured150();
            ASSERT_EQ(task.signalState(), 1) << label << ": tones " << tones;
            EXPECT_NEAR(task.carrierOffset(), offset, s.weak ? 100.0 : 20.0) << label;
            const double needle = 2 * needleK(*static_cast<LocGs_Data*>(task.getData(0))) - 1;
            if (offset == 0.0) {
                needleOnFrequency = needle;
                tonesOnFrequency = tones;
            }
            EXPECT_NEAR(tones, tonesOnFrequency, 0.2 * tonesOnFrequency) << label;
            if (s.weak) continue;
            EXPECT_NEAR(needle, s.ddm / s.depthSum, 0.02) << label;
            EXPECT_NEAR(needle, needleOnFrequency, 0.02) << label;
        }
    }
}

TEST_F(LocGs, NoCarrierGivesZeros) {
    LocGsTask task(true, &radio, 0, 110100000);
    iqgen::IlsOptions o;
    o.seconds = 0.7;
    o.carrierLevel = 0.0;
    o.snrDb = 20;
    feed(task, iqgen::makeIls(o));
    task.Update();
    EXPECT_EQ(task.signalState(), 0);
    const auto& record = *static_cast<LocGs_Data*>(task.getData(0));
    EXPECT_EQ(record.amplitude90Hz, 0.0f);
    EXPECT_EQ(record.amplitude150Hz, 0.0f);
}

TEST_F(LocGs, TooFewPairsLeaveTheRecord) {
    LocGsTask task(true, &radio, 0, 110100000);
    std::vector<uint8_t> iq = ils(0.4, 0.0, 40, 0, 3);
    iq.resize(2 * 83 * 2400);  // exactly 4,800 reduced bytes: one too few
    feed(task, iq);
    task.Update();
    EXPECT_EQ(task.signalState(), 0);
    EXPECT_EQ(static_cast<LocGs_Data*>(task.getData(0))->amplitude90Hz, 0.0f);
}

TEST_F(LocGs, SmoothingMovesAboutOnePercentPer36ms) {
    LocGsTask task(true, &radio, 0, 110100000);
    feed(task, ils(0.4, 0.0, 40, 0, 4));
    task.Update();
    const auto& record = *static_cast<LocGs_Data*>(task.getData(0));
    const double start90 = record.amplitude90Hz;
    feed(task, ils(0.4, 0.155, 40, 0, 5));
    clock.advanceMilliSecs(36);
    task.Update();
    const double latest90 = task.measured90() * LocGsTask::kReaderBalance90;
    const double k = std::pow(0.7, 0.036);
    EXPECT_NEAR(1 - k, 0.0128, 0.0002);
    EXPECT_NEAR(record.amplitude90Hz, start90 * k + latest90 * (1 - k), 1e-6);
    EXPECT_NE(record.amplitude90Hz, latest90);
}

// After the samples stop the record keeps its smoothed needle until the dongle is started again,
// 5 s on: it stands for the present only within the 2 s time-out of the latest analysis.
TEST_F(LocGs, TheRecordIsCurrentWithinTwoSecondsOfTheLatestAnalysis) {
    LocGsTask task(true, &radio, 0, 110100000);
    task.Update();
    EXPECT_FALSE(task.hasCurrentData(0)) << "before the first analysis";
    feed(task, ils(0.4, 0.0775, 40, 0, 6));
    task.Update();
    ASSERT_EQ(task.signalState(), 1);
    const auto& record = *static_cast<LocGs_Data*>(task.getData(0));
    const float needle90 = record.amplitude90Hz;
    EXPECT_TRUE(task.hasCurrentData(0));
    clock.advanceMilliSecs(1999);
    task.Update();
    EXPECT_TRUE(task.hasCurrentData(0));
    clock.advanceMilliSecs(1);
    task.Update();
    EXPECT_FALSE(task.hasCurrentData(0));
    EXPECT_EQ(record.amplitude90Hz, needle90) << "the needle the record keeps";
    // Samples again: current again.
    feed(task, ils(0.4, 0.0775, 40, 0, 7));
    task.Update();
    EXPECT_TRUE(task.hasCurrentData(0));
}

TEST_F(LocGs, UnpluggedDongleIsRetriedEveryFiveSeconds) {
    radio.setUnplugged(0, true);
    LocGsTask task(true, &radio, 0, 110100000);
    EXPECT_FALSE(task.isOpen());
    EXPECT_EQ(radio.openAttempts(0), 1u);
    clock.advanceSecs(9.9);
    task.Update();
    EXPECT_EQ(radio.openAttempts(0), 1u);
    clock.advanceSecs(0.2);
    task.Update();
    EXPECT_EQ(radio.openAttempts(0), 2u);
    clock.advanceSecs(5.1);
    task.Update();
    EXPECT_EQ(radio.openAttempts(0), 3u);
    radio.setUnplugged(0, false);
    clock.advanceSecs(5.1);
    task.Update();
    EXPECT_TRUE(task.isOpen());
    clock.advanceSecs(5.1);  // open, but no samples: stopped and started again
    task.Update();
    EXPECT_EQ(radio.openAttempts(0), 5u);
    EXPECT_TRUE(task.isOpen());
}

}  // namespace locgs_test

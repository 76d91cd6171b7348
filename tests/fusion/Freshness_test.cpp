#include "fusion/Freshness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "common/timing.h"

namespace {

using Boundary = Freshness::Boundary;

// The receiving sensors' rules at their boundaries: the UDP sensor's time-out (an age equal to it
// is silent), a GDL 90 message kind's seconds (likewise), and the simulators' 999 ms (an age of
// 999 ms is still fresh).
TEST(Freshness, EachRuleKeepsItsOwnBoundary) {
    struct Case {
        const char* rule;
        double silence;
        Boundary boundary;
        double age;
        bool fresh;
    };
    const Case cases[] = {
        {"UDP, 500 ms", 500, Boundary::FreshBelowLimit, 0, true},
        {"UDP, 500 ms", 500, Boundary::FreshBelowLimit, 499, true},
        {"UDP, 500 ms", 500, Boundary::FreshBelowLimit, 500, false},
        {"UDP, no time-out", 0, Boundary::FreshBelowLimit, 0, false},
        {"UDP, negative time-out", -5, Boundary::FreshBelowLimit, 0, false},
        {"GDL 90 heartbeat, 2 s", 2.0, Boundary::FreshBelowLimit, 1.999, true},
        {"GDL 90 heartbeat, 2 s", 2.0, Boundary::FreshBelowLimit, 2.0, false},
        {"GDL 90 ownship, 3.25 s", 3.25, Boundary::FreshBelowLimit, 3.2499999, true},
        {"GDL 90, age not a number", 2.0, Boundary::FreshBelowLimit, std::nan(""), false},
        {"simulator, 999 ms", 999, Boundary::FreshUpToLimit, 999, true},
        {"simulator, 999 ms", 999, Boundary::FreshUpToLimit, 1000, false},
        {"simulator, age not a number", 999, Boundary::FreshUpToLimit, std::nan(""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rule) + ", age " + std::to_string(c.age));
        const Freshness rule(c.silence, c.boundary);
        EXPECT_EQ(rule.isFresh(c.age), c.fresh);
        // A fresh record keeps its own level, a silent one is WRONG whatever it was.
        for (ISensor::WarningLevel level : {ISensor::GOOD, ISensor::MAYBE_WRONG, ISensor::WRONG})
            EXPECT_EQ(rule.warning(c.age, level), c.fresh ? level : ISensor::WRONG);
    }
}

// A sensor's receipts: nothing current before the first data of a type, current for the silence
// after the latest, and a receipt another thread stamped a moment after the reader's clock reading
// counts as just received (not as one that came some 584 million years ago).
TEST(DataReceipts, CurrentFromTheFirstDataUntilTheSilenceHasPassed) {
    ManualClock clock(5000000000ull);
    ScopedClock scoped(clock);
    const Freshness rule(500, Boundary::FreshBelowLimit);
    DataReceipts receipts;
    EXPECT_FALSE(receipts.isCurrent(ISensorData::ALTITUDE, rule)) << "nothing received";
    receipts.mark(ISensorData::ALTITUDE);
    receipts.mark(static_cast<ISensorData::Type>(ISensorData::TYPE_COUNT));  // no such type: ignored
    EXPECT_FALSE(receipts.received(static_cast<ISensorData::Type>(ISensorData::TYPE_COUNT)));
    EXPECT_FALSE(receipts.isCurrent(ISensorData::ATTITUDE, rule)) << "another type";
    clock.advanceMilliSecs(499);
    EXPECT_TRUE(receipts.isCurrent(ISensorData::ALTITUDE, rule));
    clock.advanceMilliSecs(1);
    EXPECT_FALSE(receipts.isCurrent(ISensorData::ALTITUDE, rule));
    receipts.mark(ISensorData::ALTITUDE, getMilliSecs() + 3);
    EXPECT_TRUE(receipts.isCurrent(ISensorData::ALTITUDE, rule)) << "stamped after the reading";
    receipts.clear();
    EXPECT_FALSE(receipts.isCurrent(ISensorData::ALTITUDE, rule)) << "cleared";
    // The stated silences: a fix's types a second longer than the rest.
    receipts.mark(ISensorData::POSITION);
    receipts.mark(ISensorData::ATTITUDE);
    clock.advanceMilliSecs(2500);
    EXPECT_TRUE(receipts.isCurrent(ISensorData::POSITION));
    EXPECT_FALSE(receipts.isCurrent(ISensorData::ATTITUDE));
    clock.advanceMilliSecs(500);
    EXPECT_FALSE(receipts.isCurrent(ISensorData::POSITION));
}

}  // namespace

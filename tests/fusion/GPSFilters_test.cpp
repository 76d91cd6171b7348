// The GNSS fixes' filters: the low-pass window, the plausibility filter on synthetic flights and
// the extrapolation between fixes.
#include <gtest/gtest.h>

#include <cmath>

#include "common/ChartPosition.h"
#include "common/mathUtils.h"
#include "common/timing.h"
#include "fusion/GPSExtrapolation.h"
#include "fusion/GPS_Filter.h"
#include "tools/flighttrace/FlightTrace.h"

namespace gpsfilters_test {

using vec = irr::core::vector3d<double>;

GPS_Data fixAt(uint32_t ms, double longitude, double latitude, double speed = 100, double track = 0,
               double altitude = 500) {
    GPS_Data f;
    f.timeStamp = ms;
    f.longitude = longitude;
    f.latitude = latitude;
    f.altitude = altitude;
    f.groundSpeed = speed;
    f.groundTrack = track;
    f.hour = 10;
    f.minute = f.second = f.millisecond = 0;
    f.fixQuality = 1;
    f.satellites = 10;
    f.status = 1;
    f.pdop = 1.6;
    f.timeAvail = f.positionAvail = f.altitudeAvail = f.speedAvail = f.trackAvail = true;
    return f;
}

// ---- Low-pass filter ----

TEST(GPSLowPassFilter, OneFixIsItself) {
    GPSLowPassFilter lp(1.0 / 3.0);
    EXPECT_EQ(lp.getWindowLength(), 1000u);
    GPS_Data f = fixAt(5000, -3.25, 51.5, 87.0, 123.0, 640.0);
    const GPS_Data out = lp.filter(&f);
    EXPECT_NEAR(out.longitude, -3.25, 1e-9);
    EXPECT_NEAR(out.latitude, 51.5, 1e-9);
    EXPECT_NEAR(out.altitude, 640.0, 1e-9);
    EXPECT_NEAR(out.groundSpeed, 87.0, 1e-9);
    EXPECT_NEAR(out.groundTrack, 123.0, 1e-9);
    EXPECT_EQ(out.timeStamp, 5000u);
    EXPECT_EQ(out.satellites, 10);  // every other field is the input's
}

TEST(GPSLowPassFilter, MeansHoldAcrossTheNorthTrackAndTheAntimeridian) {
    GPSLowPassFilter lp(10.0);  // two nearly equal weights
    GPS_Data a = fixAt(1000, 179.9999, 10.0, 100, 350), b = fixAt(2000, -179.9999, 10.0, 100, 10);
    lp.filter(&a);
    const GPS_Data out = lp.filter(&b);
    EXPECT_LT(headingDiff(out.groundTrack, 0.0), 3.0);  // near north, never south
    EXPECT_GT(std::fabs(out.longitude), 179.999);       // on the meridian, not at 0
    EXPECT_LE(out.longitude, 180.0);
    EXPECT_GE(out.longitude, -180.0);
    // Seen from the newer fix the mean lies a little west, across the seam.
    EXPECT_LT(transformLongitude(out.longitude, -179.9999), 0.0);
}

TEST(GPSLowPassFilter, AReceiverAtRestKeepsItsTrack) {
    // Two fixes at 0 kt with the held track 75: no motion, no direction, so not north.
    GPSLowPassFilter lp(1.0 / 3.0);
    GPS_Data a = fixAt(1000, 10, 52, 0.0, 75.0), b = fixAt(2000, 10, 52, 0.0, 75.0);
    lp.filter(&a);
    const GPS_Data out = lp.filter(&b);
    EXPECT_EQ(out.groundSpeed, 0.0);
    EXPECT_NEAR(out.groundTrack, 75.0, 1e-9);
    // Any motion left in the window still gives the mean direction.
    GPS_Data c = fixAt(3000, 10, 52, 0.0, 75.0), d = fixAt(3500, 10, 52, 4.0, 200.0);
    lp.filter(&c);
    EXPECT_NEAR(lp.filter(&d).groundTrack, 200.0, 1e-6);
}

TEST(GPSLowPassFilter, WindowWeightsRepeatsAndRestarts) {
    GPSLowPassFilter lp(1.0 / 3.0);
    GPS_Data old = fixAt(9999, 10, 50, 100, 0, 100), edge = fixAt(10000, 10, 50, 100, 0, 100),
             newest = fixAt(11000, 10, 50, 100, 0, 200);
    lp.filter(&old);
    lp.filter(&edge);
    GPS_Data out = lp.filter(&newest);
    // 1001 ms old leaves the window; 1000 ms old stays with weight e^-4.5.
    ASSERT_EQ(lp.getWindow().size(), 2u);
    const double w = std::exp(-4.5);
    EXPECT_NEAR(out.altitude, (w * 100 + 200) / (w + 1), 1e-9);
    // The same time stamp again changes nothing.
    GPS_Data again = fixAt(11000, 11, 51, 10, 90, 900);
    EXPECT_DOUBLE_EQ(lp.filter(&again).altitude, out.altitude);
    EXPECT_EQ(lp.getWindow().size(), 2u);
    // Taking the newest back leaves the one before.
    out = lp.popLast();
    EXPECT_EQ(out.timeStamp, 10000u);
    EXPECT_NEAR(out.altitude, 100.0, 1e-9);
    out = lp.popLast();
    EXPECT_EQ(out.timeStamp, 0u);
    EXPECT_NEAR(out.altitude, 100.0, 1e-9);
    EXPECT_EQ(lp.popLast().timeStamp, 0u);
    // A time running back (midnight) restarts the window with the new fix.
    GPS_Data late = fixAt(86399000, 10, 50, 100, 0, 300), early = fixAt(500, 10, 50, 100, 0, 700);
    lp.filter(&late);
    out = lp.filter(&early);
    EXPECT_EQ(lp.getWindow().size(), 1u);
    EXPECT_NEAR(out.altitude, 700.0, 1e-9);
    EXPECT_EQ(lp.filter(nullptr).timeStamp, 500u);
}

TEST(GPSLowPassFilter, ExtrapolateTimeCarriesUpToTheHour) {
    const struct {
        int h, m, s, ms;
        unsigned add;
        int eh, em, es, ems;
    } cases[] = {
        {23, 59, 59, 500, 1000, 0, 0, 0, 500},       // past midnight, the date stays
        {10, 59, 59, 999, 3600001, 12, 0, 0, 0},     // every carry at once
        {10, 0, 0, 0, 0, 10, 0, 0, 0},               //
        {7, 30, 15, 250, 90061001, 8, 31, 16, 251},  // a day and more
    };
    for (const auto& c : cases) {
        GPS_Data in = fixAt(1000, 0, 0);
        in.hour = c.h;
        in.minute = c.m;
        in.second = c.s;
        in.millisecond = c.ms;
        in.day = 31;
        GPS_Data out = in;
        out.latitude = 42;
        extrapolateTime(out, in, c.add);
        EXPECT_EQ(out.hour, c.eh) << c.add;
        EXPECT_EQ(out.minute, c.em) << c.add;
        EXPECT_EQ(out.second, c.es) << c.add;
        EXPECT_EQ(out.millisecond, c.ems) << c.add;
        EXPECT_EQ(out.timeStamp, 1000u + c.add);
        EXPECT_EQ(out.day, 31);
        EXPECT_EQ(out.latitude, 42);  // nothing else is touched
    }
}

// ---- Plausibility filter ----

struct FlightRun {
    int accepted = 0, rejected = 0, same = 0;
};

// Feeds a trace as the fusion thread does: every accelerometer sample, and each fix with the
// sample clock's time, the program clock running along.
FlightRun runThrough(const flighttrace::Trace& trace, GPS_Filter& filter, Extended_Acceleration_Subfilter* sub,
                     ManualClock& clock) {
    FlightRun run;
    double last = 0;
    for (const auto& s : trace.samples) {
        clock.advanceSecs(s.time - last);
        last = s.time;
        sub->setRelativeAcceleration(s.acceleration, 1000.0 + s.time);
        if (!s.hasFix || s.fix.fixQuality == 0) continue;
        GPS_Data fix = s.fix;
        switch (filter.filter(&fix, 1000.0 + s.time)) {
            case GPS_Filter::ACCEPTED:
                ++run.accepted;
                break;
            case GPS_Filter::REJECTED:
                ++run.rejected;
                break;
            case GPS_Filter::SAME_SAMPLE:
                ++run.same;
                break;
        }
    }
    return run;
}

TEST(GPS_Filter, AcceptsEveryFixOfNoisyFlights) {
    for (auto scenario : {flighttrace::Scenario::Turn30, flighttrace::Scenario::Turn15,
                          flighttrace::Scenario::ClimbingTurn, flighttrace::Scenario::Accelerations}) {
        SCOPED_TRACE(flighttrace::scenarioName(scenario));
        flighttrace::Options o;
        o.scenario = scenario;
        o.rate = 50;
        o.seed = 3;
        const auto trace = flighttrace::generate(o);
        ManualClock clock(5000000);
        ScopedClock scoped(clock);
        GPS_Filter filter;
        auto* sub = new Extended_Acceleration_Subfilter(9.81 * 1.0);  // MaxAcc 1
        filter.addSubFilter(sub);
        const FlightRun run = runThrough(trace, filter, sub, clock);
        EXPECT_EQ(run.rejected, 0);
        EXPECT_GT(run.accepted, 90);
        EXPECT_NE(filter.getGPSQualityRating(), GPS_Filter::QUALITY_BAD);
    }
}

TEST(GPS_Filter, RejectsAJumpUntilThreeAndAHalfSecondsHavePassed) {
    flighttrace::Options o;
    o.scenario = flighttrace::Scenario::Turn15;
    o.rate = 10;
    o.errors = false;
    o.duration = 20;
    const auto trace = flighttrace::generate(o);
    const double metre = 1.0 / 6371000.0 * 57.29577950560105;
    const struct {
        double jump;        // m north from 10 s on
        int lastRejection;  // s
    } cases[] = {
        // The third fix after 100 m spreads the jump over three seconds: plausible enough.
        {100.0, 11},
        // 300 m stays implausible; at 13 s the last acceptance (9 s) is 3.5 s or more ago, and
        // the filter gives up doubting and takes the new track.
        {300.0, 12},
    };
    for (const auto& c : cases) {
        ManualClock clock(5000000);
        ScopedClock scoped(clock);
        GPS_Filter filter;
        auto* sub = new Extended_Acceleration_Subfilter(9.81);  // MaxAcc 1
        filter.addSubFilter(sub);
        std::vector<GPS_Filter::FilterResult> results;
        double last = 0;
        for (const auto& s : trace.samples) {
            clock.advanceSecs(s.time - last);
            last = s.time;
            sub->setRelativeAcceleration(s.acceleration, s.time);
            if (!s.hasFix) continue;
            GPS_Data fix = s.fix;
            if (s.time >= 10) fix.latitude += c.jump * metre;
            results.push_back(filter.filter(&fix, s.time));
            // The same fix again is refused at once.
            if (s.time == 10) {
                EXPECT_EQ(filter.filter(&fix, s.time), GPS_Filter::REJECTED);
            }
        }
        ASSERT_EQ(results.size(), 20u);
        for (int second = 0; second < 20; ++second) {
            const bool rejected = second >= 10 && second <= c.lastRejection;
            EXPECT_EQ(results[static_cast<std::size_t>(second)], rejected ? GPS_Filter::REJECTED : GPS_Filter::ACCEPTED)
                << c.jump << " m at " << second << " s";
        }
        EXPECT_NEAR(filter.getCurrentData()->latitude, trace.samples[190].fix.latitude + c.jump * metre, 1e-12);
        // A moved fix with the current time stamp is the same sample.
        GPS_Data moved = *filter.getCurrentData();
        moved.latitude += 0.001;
        EXPECT_EQ(filter.filter(&moved, 20.0), GPS_Filter::SAME_SAMPLE);
        filter.reset();
        EXPECT_EQ(filter.getCurrentData(), nullptr);
        EXPECT_EQ(filter.filter(&moved, 21.0), GPS_Filter::ACCEPTED);  // the first fix is taken untested
    }
}

TEST(Extended_Acceleration_Subfilter, AllowanceFallsWithTheSquareOfTheFixPeriod) {
    const struct {
        double period;      // s between fixes
        double difference;  // m/s² between the accelerometer and the still GNSS
        bool accepted;
    } cases[] = {{1.0, 19.0, true}, {1.0, 20.0, false}, {0.5, 78.0, true}, {0.5, 79.0, false}};
    for (const auto& c : cases) {
        Extended_Acceleration_Subfilter sub(9.81 * 2);
        GPS_Data fix = fixAt(1000, 10, 50);
        const double t0 = 1000.0;
        for (double t = t0 - 1; t <= t0 + 2 * c.period + 0.5; t += 0.05)
            sub.setRelativeAcceleration(vec(0, -(9.81 + c.difference), 0), t);
        EXPECT_TRUE(sub.accept(t0, &fix));
        EXPECT_TRUE(sub.accept(t0 + c.period, &fix));
        EXPECT_EQ(sub.accept(t0 + 2 * c.period, &fix), c.accepted) << c.period << " s, " << c.difference;
        EXPECT_EQ(sub.getGPSQualityRating(), c.accepted ? GPS_Filter::QUALITY_GOOD : GPS_Filter::QUALITY_BAD);
    }
    // Two fixes at one time cannot be compared.
    Extended_Acceleration_Subfilter sub(9.81);
    GPS_Data fix = fixAt(1000, 10, 50);
    EXPECT_TRUE(sub.accept(5.0, &fix));
    EXPECT_TRUE(sub.accept(5.0, &fix));
    EXPECT_FALSE(sub.accept(6.0, &fix));
    EXPECT_FALSE(sub.accept(6.0, nullptr));
}

TEST(Extended_Acceleration_Subfilter, RatesTheTurnOfTheSpecificForceLine) {
    // Fixes 4 s apart (older specific forces weigh e^-8 in the blur), each with a chosen GNSS
    // acceleration; the limit so wide that every fix passes.
    const vec q[] = {
        vec(0, 0, 0),        // 2: straight down, the first direction
        vec(26.9, 0, 0),     // 3: 70 degrees off: medium
        vec(0, -9.81, 1.0),  // 4: a specific force of 1 m/s², below a quarter g: nothing changes
        vec(26.9, 0, 0),     // 5: the line of fix 3 again: good (fix 4 left no direction)
        vec(0, 0, 0),        // 6: 70 degrees off again: medium
        vec(0, -19.62, 0),   // 7: straight up, opposite to fix 6: the same line, good
    };
    const GPS_Filter::QualityRating expected[] = {GPS_Filter::QUALITY_GOOD,   GPS_Filter::QUALITY_MEDIUM,
                                                  GPS_Filter::QUALITY_MEDIUM, GPS_Filter::QUALITY_GOOD,
                                                  GPS_Filter::QUALITY_MEDIUM, GPS_Filter::QUALITY_GOOD};
    Extended_Acceleration_Subfilter sub(1e9);
    const ChartPosition origin{10, 50};
    vec before(0, 500, 0), last(0, 500, 0);
    auto fixFor = [&](const vec& local) {
        const ChartPosition p = Vector3df642ChartPosition(origin, local);
        GPS_Data f = fixAt(0, p.longitude, p.latitude);
        f.altitude = local.Y;
        return f;
    };
    GPS_Data f = fixFor(before);
    EXPECT_TRUE(sub.accept(1000.0, &f));
    f = fixFor(last);
    EXPECT_TRUE(sub.accept(1004.0, &f));
    for (int k = 0; k < 6; ++k) {
        const vec next = last * 2.0 - before + q[k] * 16.0;
        before = last;
        last = next;
        f = fixFor(next);
        EXPECT_TRUE(sub.accept(1008.0 + 4.0 * k, &f)) << k + 2;
        EXPECT_EQ(sub.getGPSQualityRating(), expected[k]) << "fix " << k + 2;
    }
}

TEST(Acceleration_Subfilter, BoundsTheGnssAcceleration) {
    // Fixes 1 s apart along a meridian, the third moving on by 20 m more than the second.
    Acceleration_Subfilter sub(10.0, 5.0);
    const double metre = 1.0 / 6371000.0 * 57.29577950560105;
    GPS_Data a = fixAt(0, 10, 50), b = fixAt(0, 10, 50 + 50 * metre), c = fixAt(0, 10, 50 + 120 * metre),
             d = fixAt(0, 10, 50 + 102 * metre);
    EXPECT_TRUE(sub.accept(1.0, &a));
    EXPECT_TRUE(sub.accept(2.0, &b));
    EXPECT_FALSE(sub.accept(3.0, &c));  // 20 m/s² along the track
    EXPECT_EQ(sub.getGPSQualityRating(), GPS_Filter::QUALITY_BAD);
    Acceleration_Subfilter gentle(10.0, 5.0);
    EXPECT_TRUE(gentle.accept(1.0, &a));
    EXPECT_TRUE(gentle.accept(2.0, &b));
    EXPECT_TRUE(gentle.accept(3.0, &d));  // 2 m/s²
    EXPECT_EQ(gentle.getGPSQualityRating(), GPS_Filter::QUALITY_GOOD);
}

// ---- Extrapolation ----

TEST(GPSExtrapolation, PredictsAlongTheDecayingAccelerationAfterThreeGoodFixes) {
    ManualClock clock(1000000000);
    ScopedClock scoped(clock);
    GPSExtrapolation x;
    GPS_Data gps = fixAt(0, 10, 50);
    Position_Data position(1, 2, 3);
    GroundSpeed_Data speed(4, 5);
    Altitude_Data altitude(6, 7);
    // North at 100, 110, 120 kt, climbing 2 m/s: after the smoothing, an acceleration north.
    const double knots[] = {100, 110, 120, 130};
    double latitude = 50;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            clock.advanceSecs(1.0);
            latitude += knots[i] * 0.514444444 / 6371000.0 * 57.29577950560105;
        }
        gps = fixAt(0, 10, latitude, knots[i], 0.0, 500 + 2.0 * i);
        EXPECT_FALSE(x.update(true, &gps, &position, &speed, &altitude));
        if (i < 2) {
            EXPECT_FALSE(x.update(false, &gps, &position, &speed, &altitude));
        }
    }
    EXPECT_EQ(position.longitude, 1);  // untouched while collecting
    const vec V = x.getSmoothedVelocity(), A = x.getAcceleration();
    EXPECT_GT(A.Z, 0.5);
    // The prediction 2.5 s after the last fix against a numerical integration of
    // a(t) = A e^(-kt).
    clock.advanceSecs(2.5);
    ASSERT_TRUE(x.update(false, &gps, &position, &speed, &altitude));
    const double k = -std::log(0.85);
    vec p, v = V;
    const int steps = 25000;
    const double h = 2.5 / steps;
    for (int i = 0; i < steps; ++i) {
        const double t = (i + 0.5) * h;
        const vec aMid = A * std::exp(-k * t);
        p += (v + aMid * (h / 2)) * h;
        v += aMid * h;
    }
    const vec moved = ChartPosition2Vector3df64(ChartPosition{10, latitude},
                                                ChartPosition{position.longitude, position.latitude}, 0, 10000.0);
    EXPECT_NEAR(moved.Z, p.Z, 0.05);
    EXPECT_NEAR(moved.X, p.X, 0.05);
    EXPECT_NEAR(altitude.altitude, 506.0 + p.Y, 0.01);
    EXPECT_NEAR(speed.groundSpeed, std::hypot(v.X, v.Z) / 0.514444444, 1e-3);
    EXPECT_EQ(gps.latitude, position.latitude);
    EXPECT_EQ(gps.timeStamp, static_cast<uint32_t>(getMilliSecs()));
    EXPECT_EQ(position.timeStamp, gps.timeStamp);
    // Null records are skipped; the fix is still written.
    EXPECT_TRUE(x.update(false, &gps, nullptr, nullptr, nullptr));
    EXPECT_FALSE(x.update(false, nullptr, &position, nullptr, nullptr));
}

TEST(GPSExtrapolation, GradesFixes) {
    const struct {
        const char* what;
        void (*spoil)(GPS_Data&);
        bool good;
    } cases[] = {
        {"good", [](GPS_Data&) {}, true},
        {"PDOP 5", [](GPS_Data& f) { f.pdop = 5.0; }, false},
        {"no fix", [](GPS_Data& f) { f.fixQuality = 0; }, false},
        {"3 satellites", [](GPS_Data& f) { f.satellites = 3; }, false},
        {"satellites not given", [](GPS_Data& f) { f.satellites = -1; }, true},
        {"status 0", [](GPS_Data& f) { f.status = 0; }, false},
        {"no altitude", [](GPS_Data& f) { f.altitudeAvail = false; }, false},
        {"no track, fast", [](GPS_Data& f) { f.trackAvail = false; }, true},
        {"no track, slow",
         [](GPS_Data& f) {
             f.trackAvail = false;
             f.groundSpeed = 5.0;
         },
         false},
    };
    for (const auto& c : cases) {
        ManualClock clock(1000000000);
        ScopedClock scoped(clock);
        GPSExtrapolation x;
        for (int i = 0; i < 3; ++i) {
            clock.advanceSecs(1.0);
            GPS_Data f = fixAt(0, 10, 50 + i * 0.0005);
            c.spoil(f);
            x.update(true, &f, nullptr, nullptr, nullptr);
        }
        EXPECT_EQ(x.getGoodFixCount(), c.good ? 3 : 0) << c.what;
        GPS_Data out;
        EXPECT_EQ(x.update(false, &out, nullptr, nullptr, nullptr), c.good) << c.what;
    }
    // A bad fix after three good ones stops the prediction until three more good ones came.
    ManualClock clock(1000000000);
    ScopedClock scoped(clock);
    GPSExtrapolation x;
    GPS_Data f = fixAt(0, 10, 50);
    for (int i = 0; i < 3; ++i) x.update(true, &f, nullptr, nullptr, nullptr);
    GPS_Data bad = f;
    bad.fixQuality = 0;
    x.update(true, &bad, nullptr, nullptr, nullptr);
    EXPECT_FALSE(x.update(false, &f, nullptr, nullptr, nullptr));
    x.update(true, &f, nullptr, nullptr, nullptr);
    x.update(true, &f, nullptr, nullptr, nullptr);
    EXPECT_FALSE(x.update(false, &f, nullptr, nullptr, nullptr));
    x.update(true, &f, nullptr, nullptr, nullptr);
    EXPECT_TRUE(x.update(false, &f, nullptr, nullptr, nullptr));
    // Fixes at one moment: no vertical speed and no acceleration, only the smoothed velocity.
    EXPECT_EQ(x.getAcceleration(), vec(0, 0, 0));
    EXPECT_EQ(x.getSmoothedVelocity().Y, 0.0);
}

}  // namespace gpsfilters_test

// Guidance along a course: the nearest point, the steering target, remaining length and time,
// the end test and the steering errors, down to the cross-track sentence the autopilot sends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "TempDir.h"
#include "common/mathUtils.h"
#include "procedures/DirectProcedure.h"
#include "procedures/NullProcedure.h"
#include "sensors/AutopilotSentences.h"

namespace guidance_test {

// A procedure flying the course the test gives it.
class CourseProcedure : public NullProcedure {
public:
    CourseProcedure() : NullProcedure(nullptr) {}
    void set(CourseList course) { courseList = std::move(course); }
    bool shallSwitchToNextProc() override { return IProcedure::shallSwitchToNextProc(); }
    bool latch() const { return switchToNext; }
};

constexpr double metresPerDegree = 6371000.0 * M_PI / 180.0;

// A straight course north along 8 E from 48 N, `nm` long, at the altitude.
CourseList northCourse(double nm, double altitude) {
    const ChartPosition a{8.0, 48.0};
    const ChartPosition b{8.0, 48.0 + nm * 1852.0 / metresPerDegree};
    return {CourseElement{a, altitude, 0.0, false}, CourseElement{b, altitude, 0.0, false}};
}

// The position east (metres) and north (metres) of the reference.
ChartPosition offset(const ChartPosition& reference, double east, double north) {
    return Vector3df642ChartPosition(reference, {east, 0.0, north});
}

TEST(Guidance, LengthAndTimeFollowTheGroundSpeed) {
    CourseProcedure p;
    EXPECT_EQ(p.getETE(), -1);
    EXPECT_DOUBLE_EQ(p.getLength(), -1.0) << "unknown before the first update";
    p.set(northCourse(10.0, 300.0));
    const ChartPosition start{8.0, 48.0};
    struct Case {
        double groundSpeed;
        int ete;
    };
    // 10 NM at 120 kt: 300 s; below 0.1 kt the time is unknown.
    for (const Case& c : {Case{120.0, 300}, Case{60.0, 600}, Case{0.05, -1}, Case{-3.0, -1}}) {
        p.updatePosRelated(start, 300.0, c.groundSpeed, 0.0);
        EXPECT_EQ(p.getETE(), c.ete) << c.groundSpeed;
        EXPECT_NEAR(p.getLength(), 10.0, 1e-3);
    }
    // 0.001 NM left at 120 kt: 0 s.
    p.updatePosRelated(offset(start, 0.0, 10.0 * 1852.0 - 1.852), 300.0, 120.0, 0.0);
    EXPECT_EQ(p.getETE(), 0);
    // Without a turn on the course the target lies 500 m beyond its end, straight on.
    EXPECT_NEAR(calcDistance2(p.steerTargetPosition, p.getCourseList().back().position), 500.0, 0.5);
    EXPECT_NEAR(p.steerTargetCourse, 0.0, 1e-9);
}

TEST(Guidance, DistancesCountTheAltitude) {
    // Two parallel segments 1 km east and west of the aircraft; the western one 300 m higher.
    CourseProcedure p;
    const ChartPosition here{8.0, 48.0};
    p.set({CourseElement{offset(here, -1000.0, -2000.0), 800.0, 0.0, false},
           CourseElement{offset(here, -1000.0, 2000.0), 800.0, 0.0, false},
           CourseElement{offset(here, 1000.0, 2000.0), 500.0, 90.0, false},
           CourseElement{offset(here, 1000.0, -2000.0), 500.0, 180.0, false}});
    p.updatePosRelated(here, 500.0, 100.0, 180.0);
    EXPECT_NEAR(ChartPosition2Vector3df64(here, p.closestPosition, 0.0, 10000.0).X, 1000.0, 1.0);
    EXPECT_NEAR(p.closestAltitude, 500.0, 1e-6);
    EXPECT_NEAR(std::fabs(p.closestBearing), 180.0, 0.01);
}

TEST(Guidance, TheEndIsReachedAtTheLastPointOrAlongsideIt) {
    const CourseList course = northCourse(5.0, 300.0);
    const ChartPosition end = course.back().position;
    struct Case {
        const char* what;
        double east, north, heading;
        bool ends;
    };
    const Case cases[] = {
        {"through the last point", 0.0, -50.0, 0.0, true},
        {"300 m beside it, 150 m before it, flying on", 300.0, -150.0, 10.0, true},
        {"300 m beside it, 250 m before it", 300.0, -250.0, 10.0, false},
        {"300 m beside it on the reciprocal heading", 300.0, -150.0, 180.0, false},
        {"half way", 0.0, -4000.0, 0.0, false},
    };
    for (const Case& c : cases) {
        CourseProcedure p;
        p.set(course);
        p.updatePosRelated(offset(end, c.east, c.north), 300.0, 100.0, c.heading);
        EXPECT_EQ(p.shallSwitchToNextProc(), c.ends) << c.what;
        EXPECT_FALSE(p.shallSwitchToNextProc()) << "reading clears the latch";
    }
    // Too slow for a time: the latch keeps what it had.
    CourseProcedure p;
    p.set(course);
    p.updatePosRelated(offset(end, 0.0, -50.0), 300.0, 100.0, 0.0);
    p.updatePosRelated(offset(end, 0.0, -3000.0), 300.0, 0.05, 0.0);
    EXPECT_TRUE(p.latch());
}

TEST(Guidance, SteeringErrorsAndWarnings) {
    CourseProcedure p;
    p.checkAltitude = p.checkCourse = true;
    p.altitudeTolerance = p.positionTolerance = 15.24;
    // Climbing 1000 m over 10 NM.
    CourseList course = northCourse(10.0, 300.0);
    course.back().altitude = 1300.0;
    p.set(course);
    const ChartPosition start{8.0, 48.0};
    struct Case {
        double east, north, altitude, heading;
        double xte;  // NM
        bool right, altitudeWarning, courseWarning;
    };
    const double half = 926.0;
    const Case cases[] = {
        {-half, 9260.0, 800.0, 0.0, 0.5, true, false, true},    // left of the course, on the glide
        {half, 9260.0, 800.0, 0.0, 0.5, false, false, true},    // right of it
        {-half, 9260.0, 800.0, 180.0, 0.5, false, false, true}, // left of it, flying the other way
        {0.0, 9260.0, 900.0, 0.0, 0.0, true, true, false},      // on it, 100 m high
        {10.0, 9260.0, 810.0, 0.0, 10.0 / 1852.0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.east << " " << c.altitude << " " << c.heading);
        p.updatePosRelated(offset(start, c.east, c.north), c.altitude, 100.0, c.heading);
        EXPECT_NEAR(p.crossTrackDistance, c.xte, 0.002);
        EXPECT_EQ(p.courseIsRight, c.right);
        EXPECT_NEAR(p.desiredAltitude, 800.0 / 0.3048, 2.0);
        EXPECT_NEAR(p.altitudeError, (c.altitude - 800.0) / 0.3048, 2.0);
        EXPECT_EQ(p.getAltitudeWarning(), c.altitudeWarning);
        EXPECT_EQ(p.getCourseWarning(), c.courseWarning);
    }
}

TEST(Guidance, AutopilotCrossTrackSentenceParses) {
    if (access("/usr/bin/python3", X_OK) != 0 || std::system("/usr/bin/python3 -c 'import pynmea2' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "/usr/bin/python3 with pynmea2 is not installed";
    // A direct-to north, the aircraft 0.5 NM west of its course.
    const ChartPosition start{8.0, 48.0};
    DirectProcedure direct(offset(start, 0.0, 30000.0), nullptr);
    direct.calculateCourseList(start, 300.0, 0.0);
    direct.updatePosRelated(offset(start, -926.0, 10000.0), 300.0, 110.0, 0.0);
    autopilot::Inputs in;
    in.procedure = &direct;
    const std::string sentence = autopilot::buildGPXTE(in, "\r\n", true);
    TempDir dir;
    const std::string file = dir / "xte.txt";
    std::ofstream(file) << sentence;
    const std::string command = "/usr/bin/python3 -c 'import sys, pynmea2\n"
                                "m = pynmea2.parse(open(sys.argv[1]).read().strip(), check=True)\n"
                                "print(\"%.2f %s %s\" % (float(m.cross_track_err_dist), m.correction_dir, m.dist_units))' " +
                                file;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[128] = {};
    const bool read = fgets(buffer, sizeof buffer, pipe) != nullptr;
    pclose(pipe);
    ASSERT_TRUE(read) << sentence;
    EXPECT_EQ(std::string(buffer), "0.50 R N\n") << sentence;
}

}  // namespace guidance_test

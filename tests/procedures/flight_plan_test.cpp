// The flight plan's placement rules and course chain, and the direct-to that the map and the
// search make: where a procedure goes, which one is current afterwards, who is told, and the
// courses computed from the aircraft on.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../sensors/FakeSensors.h"
#include "ChartTestContext.h"
#include "NullChart.h"
#include "PlanTestKit.h"
#include "TestShapeElement.h"
#include "common/IniFile.h"
#include "common/mathUtils.h"
#include "fusion/Altitude_Data.h"
#include "fusion/GPS_Data.h"
#include "fusion/Heading_Data.h"
#include "fusion/Position_Data.h"
#include "procedures/DirectProcedure.h"
#include "procedures/NullProcedure.h"
#include "procedures/ProcedureManager.h"
#include "sensors/ISensorDataFactory.h"
#include "sensors/SensorManager.h"

namespace {

// A named leg whose course a test sets; it records the start it was computed from.
class PlanLeg : public NullProcedure {
public:
    PlanLeg(IProcedureFactory* factory, std::string name) : NullProcedure(factory), name(std::move(name)) {}
    std::string getName() override { return name; }
    // A course of two points, the second lengthNM east of the first along the equator.
    void setCourse(double lengthNM) {
        courseList = {CourseElement{{0.0, 0.0}, 0.0, 90.0, false},
                      CourseElement{{lengthNM * 1852.0 / 111194.94, 0.0}, 0.0, 90.0, false}};
    }
    std::string name;
};

class FactoryOfType : public NullProcedureFactory {
public:
    explicit FactoryOfType(int type) : type(type) {}
    int getType() override { return type; }
    int type;
};

struct FlightPlanTest : ::testing::Test {
    FlightPlanTest() { app.context->screen = &screen; }
    ~FlightPlanTest() override { app.context->screen = nullptr; }

    // Appends legs of the names and makes the one at index current.
    void plan(const std::vector<std::string>& names, int currentIndex) {
        for (const std::string& name : names) manager.addProcedure(leg(name));
        manager.setCurrentProcedure(currentIndex);
        screen.changes = 0;
    }
    PlanLeg* leg(const std::string& name) { return new PlanLeg(&factory, name); }
    PlanLeg* find(const std::string& name) {
        for (IProcedure* p : manager.getProcedures())
            if (p->getName() == name) return static_cast<PlanLeg*>(p);
        return nullptr;
    }
    // The plan as its names, the current one in brackets.
    std::string order() {
        std::string text;
        for (IProcedure* p : manager.getProcedures())
            text += p == manager.getCurrentProcedure() ? "[" + p->getName() + "]" : p->getName();
        return text;
    }

    ChartTestApp app;
    plantestkit::RecordingScreen screen;
    NullProcedureFactory factory;
    ProcedureManager manager{app.context.get()};
};

}  // namespace

TEST_F(FlightPlanTest, InsertBeforeAnotherKeepsTheCurrentOnlyWhenItComesFirst) {
    struct Case {
        int current;
        const char* before;  // null: a procedure not in the plan
        const char* expected;
    };
    const Case cases[] = {
        {0, "C", "[A]BNC"},  // current strictly before the new one: unchanged
        {1, "C", "A[B]NC"},
        {2, "C", "AB[N]C"},  // inserted right before the current one: the new one leads
        {0, "A", "[N]ABC"},
        {2, nullptr, "AB[C]N"},  // not in the plan: at the end, current unchanged
    };
    for (const Case& c : cases) {
        manager.deleteAllProcedures();
        plan({"A", "B", "C"}, c.current);
        PlanLeg outside(&factory, "X");
        IProcedure* other = c.before != nullptr ? find(c.before) : &outside;
        manager.addProcedureBeforeOther(leg("N"), other);
        EXPECT_EQ(order(), c.expected) << c.current << " " << (c.before ? c.before : "-");
        EXPECT_EQ(screen.changes, 1);
    }
    manager.deleteAllProcedures();
    manager.addProcedureBeforeOther(leg("N"), nullptr);
    EXPECT_EQ(order(), "[N]") << "an empty plan takes it as its only and current one";
}

TEST_F(FlightPlanTest, DeletingAProcedureMovesTheCurrentOneOnOnlyWhenItWasCurrent) {
    struct Case {
        int current;
        const char* deleted;
        const char* expected;
    };
    const Case cases[] = {
        {1, "B", "A[C]"},  // the current one: its successor follows
        {2, "C", "A[B]"},  // the current last one: the new last one
        {2, "A", "B[C]"},  // another one: the current one stays
    };
    for (const Case& c : cases) {
        manager.deleteAllProcedures();
        plan({"A", "B", "C"}, c.current);
        manager.deleteProcedure(find(c.deleted));
        EXPECT_EQ(order(), c.expected) << c.deleted;
        EXPECT_EQ(screen.changes, 1);
    }
    PlanLeg outside(&factory, "X");
    manager.deleteProcedure(&outside);
    manager.deleteProcedure(nullptr);
    EXPECT_EQ(order(), "B[C]");
    EXPECT_EQ(screen.changes, 1) << "nobody is told when nothing was deleted";
    manager.deleteProcedure(find("B"));
    manager.deleteProcedure(find("C"));
    EXPECT_EQ(manager.getProcedureCount(), 0);
    EXPECT_EQ(manager.getCurrentProcedure(), manager.getNullProcedure());
    EXPECT_TRUE(manager.getProcedureIterator() == manager.getProcedures().end());
}

TEST_F(FlightPlanTest, InsertShortestTakesTheEarliestOfEqualPlaces) {
    manager.insertShortest(leg("A"));
    EXPECT_EQ(order(), "[A]");
    plan({"B"}, 0);
    // Legs without a course add nothing anywhere: the earliest place, before the current one,
    // wins, and the new one becomes current there.
    manager.insertShortest(leg("C"));
    EXPECT_EQ(order(), "[C]AB");
    EXPECT_EQ(screen.changes, 1);
    manager.setCurrentProcedure(1);
    manager.insertShortest(leg("D"));
    EXPECT_EQ(order(), "C[D]AB") << "places before the current one are never tried";
    manager.setCurrentProcedure(-3);
    EXPECT_EQ(order(), "[C]DAB") << "an index below 0 gives the first";
    manager.setCurrentProcedure(4);
    EXPECT_EQ(order(), "[C]DAB") << "an index past the plan changes nothing";
}

TEST_F(FlightPlanTest, ShortCoursesOtherThanTheCurrentOneAreRemoved) {
    plan({"A", "B", "C", "D", "E"}, 1);
    find("A")->setCourse(0.005);  // before the current one, short
    find("B")->setCourse(0.001);  // current: stays however short
    find("C")->setCourse(0.02);
    find("D")->setCourse(0.0);
    // E has no course yet: its length is not known, so it stays.
    manager.removeProceduresWithShortCourseLists(0.01, false);
    EXPECT_EQ(order(), "[B]CE");
    EXPECT_EQ(screen.changes, 1);
    manager.removeProceduresWithShortCourseLists(0.01, true);
    EXPECT_EQ(order(), "[B]CE");
    EXPECT_EQ(screen.changes, 1) << "nothing removed: nobody told, nothing recomputed";
}

TEST_F(FlightPlanTest, FactoriesAreFoundByTypeInRegistrationOrder) {
    auto* direct = new FactoryOfType(1);
    manager.addProcedureFactory(new FactoryOfType(0));
    manager.addProcedureFactory(direct);
    manager.addProcedureFactory(new FactoryOfType(1));
    EXPECT_EQ(manager.findProcedureFactorybyType(1), direct);
    EXPECT_EQ(manager.findProcedureFactorybyType(4), nullptr);
}

namespace {

// The default sensors of the course start: one scripted sensor per record kind given.
struct PlanSensors {
    explicit PlanSensors(Context* context) : context(context) {
        registerSensorDataFactories(&manager);
        manager.addSensorFactory(factory);
        context->sensorManager = &manager;
    }
    ~PlanSensors() { context->sensorManager = nullptr; }
    // Sensor 1 is the default of the types; the null sensor of the others.
    void load(FakeSensor* sensor, const std::vector<ISensorData::Type>& types) {
        std::string text = "SensorCount = 2\n";
        for (ISensorData::Type type : types) text += "D" + std::to_string(type) + " = 1\n";
        text += "[S1]\nFactoryIndex = 0\n";
        factory->pending.push_back(sensor);
        IniFile ini;
        ini.setFromString(text.c_str());
        manager.loadSensorSettingsFromIni(&ini, false);
    }
    Context* context;
    TempDir scratch;
    SensorManager manager{nullptr, scratch / "power_supply/"};
    ScriptedSensorFactory* factory = new ScriptedSensorFactory();
};

}  // namespace

TEST_F(FlightPlanTest, CoursesChainFromTheAircraftThroughTheRestOfThePlan) {
    PlanSensors sensors(app.context.get());
    auto* aircraft = new FakeSensor("aircraft");
    aircraft->add(new Position_Data(8.0, 48.0, 0));
    auto* altitude = aircraft->add(new Altitude_Data());
    altitude->altitude = 500.0;
    aircraft->add(new Heading_Data(270.0, 0));
    sensors.load(aircraft, {ISensorData::POSITION, ISensorData::ALTITUDE, ISensorData::HEADING});

    auto* first = new DirectProcedure(ChartPosition{9.0, 48.0}, nullptr);
    auto* second = new DirectProcedure(ChartPosition{9.0, 49.0}, nullptr);
    second->setLocationAltitude(1500.0);
    auto* flown = new DirectProcedure(ChartPosition{7.0, 47.0}, nullptr);
    manager.addProcedure(flown);
    manager.addProcedure(first);
    manager.addProcedure(second);
    manager.setCurrentProcedure(1);
    screen.changes = 0;

    EXPECT_TRUE(manager.calculateCourseList(true, false));
    EXPECT_EQ(screen.changes, 1);
    EXPECT_TRUE(flown->getCourseList().empty()) << "procedures before the current one keep their course";
    ASSERT_GE(first->getCourseList().size(), 2u);
    EXPECT_DOUBLE_EQ(first->getStartPosition().longitude, 8.0);
    EXPECT_DOUBLE_EQ(first->getFinalPosition().longitude, 9.0);
    for (const CourseElement& point : first->getCourseList()) EXPECT_DOUBLE_EQ(point.altitude, 500.0);
    // The second starts where the first ends, at its altitude, and climbs to its target.
    EXPECT_DOUBLE_EQ(second->getStartPosition().longitude, 9.0);
    EXPECT_DOUBLE_EQ(second->getStartPosition().latitude, 48.0);
    EXPECT_DOUBLE_EQ(second->getCourseList().front().altitude, 500.0);
    EXPECT_DOUBLE_EQ(second->getCourseList().back().altitude, 1500.0);
    // It leaves on the heading the first one arrives with (east) and arrives flying north.
    EXPECT_NEAR(second->getCourseList().front().bearing, first->getCourseList().back().bearing, 1e-6);
    EXPECT_NEAR(Angle180(first->getCourseList().back().bearing), 90.0, 3.0);
    EXPECT_NEAR(std::fabs(Angle180(second->getCourseList().back().bearing)), 0.0, 1.5) << "about north";
}

TEST_F(FlightPlanTest, WithoutAKnownStartTheCoursesStay) {
    PlanSensors sensors(app.context.get());
    // Position records without a record, and a GPS whose position is not valid.
    auto* receiver = new FakeSensor("receiver");
    receiver->supportWithoutRecord(ISensorData::POSITION);
    auto* gps = receiver->add(new GPS_Data());
    gps->altitude = 300.0;
    gps->altitudeAvail = true;
    sensors.load(receiver, {ISensorData::POSITION, ISensorData::ALTITUDE, ISensorData::GPS});
    auto* direct = new DirectProcedure(ChartPosition{9.0, 48.0}, nullptr);
    manager.addProcedure(direct);
    screen.changes = 0;
    EXPECT_FALSE(manager.calculateCourseList(true, false));
    EXPECT_TRUE(direct->getCourseList().empty());
    EXPECT_EQ(screen.changes, 1) << "the panels are told all the same";

    // The GPS alone gives the start once its position is valid.
    gps->latitude = 47.5;
    gps->longitude = 8.5;
    gps->positionAvail = true;
    receiver->records.erase(ISensorData::POSITION);
    EXPECT_TRUE(manager.calculateCourseList(false, false));
    EXPECT_DOUBLE_EQ(direct->getStartPosition().longitude, 8.5);
    EXPECT_DOUBLE_EQ(direct->getCourseList().front().altitude, 300.0);
    EXPECT_EQ(screen.changes, 1);

    manager.deleteAllProcedures();
    screen.changes = 0;
    EXPECT_FALSE(manager.calculateCourseList(true, false));
    EXPECT_EQ(screen.changes, 0) << "an empty plan tells nobody";
}

namespace {

class ElementChart : public NullChart {
public:
    IChartElement* getChartElement(int id) override {
        const auto found = elements.find(id);
        return found == elements.end() ? nullptr : found->second.get();
    }
    std::map<int, std::unique_ptr<TestShapeElement>> elements;
};

}  // namespace

TEST(DirectProcedure, NamesFollowTheLocation) {
    ElementChart chart;
    chart.elements[7] = std::make_unique<TestShapeElement>(IChartElement::VOR, std::vector<ChartPosition>{{9.5, 48.5}},
                                                           "TGO");
    DirectProcedure toElement(&chart, 7, nullptr);
    EXPECT_EQ(toElement.getName(), "Direct: TGO");
    EXPECT_EQ(toElement.getType(), 1);
    EXPECT_EQ(toElement.getLocationType(), IProcedure::CHART_ELEMENT);
    EXPECT_EQ(toElement.getLocationChartIndex(), 7);
    EXPECT_DOUBLE_EQ(toElement.getLocationPosition().longitude, 9.5);
    EXPECT_TRUE(toElement.isLocationAltitudeMutable());

    DirectProcedure missing(&chart, 8, nullptr);
    EXPECT_EQ(missing.getName(), "");
    EXPECT_DOUBLE_EQ(missing.getLocationPosition().longitude, 0.0);

    DirectProcedure toPosition(ChartPosition{10.0, 50.0}, nullptr);
    EXPECT_EQ(toPosition.getName(), "Direct: User Position");
    EXPECT_EQ(toPosition.getLocationType(), IProcedure::USER_POSITION);
    ASSERT_TRUE(toPosition.isDraggable());
    toPosition.dragTo(&chart, 8);  // no such element: nothing changes
    EXPECT_EQ(toPosition.getLocationType(), IProcedure::USER_POSITION);
    toPosition.dragTo(&chart, 7);
    EXPECT_EQ(toPosition.getName(), "Direct: TGO");
    EXPECT_EQ(toPosition.getLocationType(), IProcedure::CHART_ELEMENT);
    EXPECT_DOUBLE_EQ(toPosition.getLocationPosition().latitude, 48.5);
    toPosition.dragTo(ChartPosition{11.0, 51.0});
    EXPECT_EQ(toPosition.getName(), "Direct: User Position");
    EXPECT_EQ(toPosition.getLocationType(), IProcedure::USER_POSITION);
    EXPECT_DOUBLE_EQ(toPosition.getLocationPosition().longitude, 11.0);

    // A procedure without a location is never moved.
    NullProcedureFactory factory;
    std::unique_ptr<IProcedure> none(factory.Create());
    EXPECT_FALSE(none->isDraggable());
    none->dragTo(ChartPosition{11.0, 51.0});
    none->dragTo(&chart, 7);
    EXPECT_EQ(none->getLocationType(), IProcedure::NO_LOCATION);
    EXPECT_DOUBLE_EQ(none->getFinalPosition().longitude, 0.0);
}

TEST(DirectProcedure, CourseTurnsThenFollowsTheGreatCircle) {
    // From 0 E to 90 E along 45 N, leaving on the great circle's initial course of 54.7356
    // degrees: no turn, and every point lies on that great circle (its pole's dot product 0).
    DirectProcedure direct(ChartPosition{90.0, 45.0}, nullptr);
    const double initial = 54.735610317;
    direct.calculateCourseList(ChartPosition{0.0, 45.0}, 1000.0, initial);
    const CourseList& course = direct.getCourseList();
    irr::core::vector3d<irr::f64> a, b;
    calcVectorFromChartPositionf64(0.0, 45.0, a);
    calcVectorFromChartPositionf64(90.0, 45.0, b);
    const irr::core::vector3d<irr::f64> pole = a.crossProduct(b).normalize();
    for (const CourseElement& point : course) {
        irr::core::vector3d<irr::f64> v;
        calcVectorFromChartPositionf64(point.position.longitude, point.position.latitude, v);
        EXPECT_NEAR(v.dotProduct(pole) * 6371000.0, 0.0, 30.0) << "metres off the great circle";
        EXPECT_DOUBLE_EQ(point.altitude, 1000.0);
    }
    EXPECT_DOUBLE_EQ(course.back().position.longitude, 90.0);
    // In pieces of at most an eighth of a degree of arc.
    for (size_t i = 1; i < course.size(); ++i)
        EXPECT_LE(calcDistance2(course[i - 1].position, course[i].position), 6371000.0 * M_PI / 180.0 / 8.0 + 1.0);

    // Heading west towards a target in the east: a half circle of turn first, then the line.
    DirectProcedure east(ChartPosition{1.0, 0.0}, nullptr);
    east.calculateCourseList(ChartPosition{0.0, 0.0}, 0.0, 270.0);
    const double radius = 115.0 * 0.514444444 / (3.0 / 57.29577950560105);
    // Five seconds out and back, the half circle, and the line.
    EXPECT_NEAR(east.calcTotalLength() * 1852.0, 111194.9 + M_PI * radius + 2 * 5 * 115 * 0.514444444, 0.05 * radius);

    // The start itself: a line of length 0.
    DirectProcedure here(ChartPosition{8.0, 48.0}, nullptr);
    here.calculateCourseList(ChartPosition{8.0, 48.0}, 0.0, 123.0);
    ASSERT_GE(here.getCourseList().size(), 2u);
    EXPECT_NEAR(here.calcTotalLength(), 0.0, 1e-9);
}

TEST(DirectProcedure, ClosestPointLiesOnTheNearestSegment) {
    DirectProcedure east(ChartPosition{1.0, 0.0}, nullptr);
    ChartPosition closest{-1.0, -1.0};
    double bearing = -1.0, altitude = -1.0, gradient = -1.0;
    EXPECT_FALSE(east.findClosest({0.5, 0.1}, 0.0, closest, bearing, altitude, gradient)) << "no course yet";
    EXPECT_DOUBLE_EQ(closest.longitude, -1.0);

    east.setLocationAltitude(1000.0);
    east.calculateCourseList(ChartPosition{0.0, 0.0}, 0.0, 90.0);
    struct Case {
        ChartPosition position;
        double longitude;
    };
    // Beside the middle of a segment, beside the course, and before its start.
    for (const Case& c : {Case{{0.53, 0.01}, 0.53}, Case{{0.25, -0.02}, 0.25}, Case{{-0.3, 0.0}, 0.0}}) {
        ASSERT_TRUE(east.findClosest(c.position, 500.0, closest, bearing, altitude, gradient));
        EXPECT_NEAR(closest.longitude, c.longitude, 1e-3) << c.position.longitude;
        EXPECT_NEAR(closest.latitude, 0.0, 1e-3);
        EXPECT_NEAR(bearing, 90.0, 0.01);
        EXPECT_NEAR(altitude, 1000.0 * c.longitude, 2.0);
        EXPECT_NEAR(gradient, 1000.0 / 111194.9, 1e-6);
    }
}

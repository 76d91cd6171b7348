// What the chart renderers ask the procedure manager: whether an element is the current
// target, in the plan, the next of its kind, and whether any procedure is possible for it.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "NullChart.h"
#include "TestShapeElement.h"
#include "chart/WaypointElement.h"
#include "procedures/NullProcedure.h"
#include "procedures/ProcedureManager.h"

namespace {

// A leg towards a chart element (location type 2), or towards something else.
class TargetProcedure : public NullProcedure {
public:
    TargetProcedure(IProcedureFactory* factory, int target, int locationType = 2)
        : NullProcedure(factory), target(target), locationType(locationType) {}
    int getLocationType() override { return locationType; }
    int getLocationChartIndex() override { return target; }

private:
    int target;
    int locationType;
};

// Elements by id, of the given types.
class TypedChart : public NullChart {
public:
    IChartElement* getChartElement(int id) override {
        const auto found = elements.find(id);
        return found == elements.end() ? nullptr : found->second.get();
    }
    void add(int id, IChartElement::Type type) {
        elements[id] = std::make_unique<TestShapeElement>(type, std::vector<ChartPosition>{{0.0, 0.0}});
    }
    std::map<int, std::unique_ptr<TestShapeElement>> elements;
};

class AnsweringFactory : public NullProcedureFactory {
public:
    explicit AnsweringFactory(bool answer) : answer(answer) {}
    bool areProceduresPossible(IChartElement*) override {
        ++asked;
        return answer;
    }
    bool answer;
    int asked = 0;
};

struct ProcedureTargetsTest : ::testing::Test {
    ProcedureTargetsTest() {
        chart.add(10, IChartElement::AIRPORT);
        chart.add(11, IChartElement::VOR);
        chart.add(12, IChartElement::AIRPORT);
        chart.add(13, IChartElement::AIRPORT);
    }
    void plan(std::initializer_list<int> targets) {
        for (int t : targets) manager.addProcedure(new TargetProcedure(&factory, t, t < 0 ? 0 : 2));
    }
    NullProcedureFactory factory;
    ProcedureManager manager{nullptr};
    TypedChart chart;
};

}  // namespace

TEST_F(ProcedureTargetsTest, WithoutAPlanNothingIsATarget) {
    EXPECT_FALSE(manager.isProcedureTarget(10));
    EXPECT_FALSE(manager.isInFlightplan(10));
    EXPECT_FALSE(manager.isNextInFlightplan(&chart, IChartElement::AIRPORT, 10));
    // The null procedure's location is no chart element, whatever its index says.
    EXPECT_FALSE(manager.isProcedureTarget(manager.getNullProcedure()->getLocationChartIndex()));
}

TEST_F(ProcedureTargetsTest, TargetsFromTheCurrentLegOn) {
    plan({10, -1, 11, 12, 13});
    manager.setCurrentProcedure(1);  // the leg to something that is no chart element
    EXPECT_FALSE(manager.isProcedureTarget(10));
    EXPECT_FALSE(manager.isInFlightplan(10)) << "legs before the current one are flown";
    EXPECT_TRUE(manager.isInFlightplan(12));
    EXPECT_FALSE(manager.isInFlightplan(-1)) << "a target that is no chart element";
    struct Case {
        int index;
        bool nextAirport;
    };
    // From leg 1 on the airports come as 12, 13; the VOR 11 before them is of another kind.
    for (const Case& c : {Case{12, true}, Case{13, false}, Case{10, false}, Case{99, false}})
        EXPECT_EQ(manager.isNextInFlightplan(&chart, IChartElement::AIRPORT, c.index), c.nextAirport) << c.index;
    EXPECT_TRUE(manager.isNextInFlightplan(&chart, IChartElement::VOR, 11));
    manager.setCurrentProcedure(2);
    EXPECT_TRUE(manager.isProcedureTarget(11));
    EXPECT_FALSE(manager.isProcedureTarget(12));
    // A target the chart does not have counts as of no kind.
    chart.elements.erase(12);
    EXPECT_TRUE(manager.isNextInFlightplan(&chart, IChartElement::AIRPORT, 13));
}

TEST_F(ProcedureTargetsTest, ProceduresPossibleAsTheFactoriesSayButNeverForAHiddenWaypoint) {
    auto* no = new AnsweringFactory(false);
    auto* yes = new AnsweringFactory(true);
    manager.addProcedureFactory(no);
    WaypointElement waypoint;
    waypoint.isPublic = 1;
    TestShapeElement airport(IChartElement::AIRPORT, {{0.0, 0.0}});
    EXPECT_FALSE(manager.areProceduresPossible(&airport));
    manager.addProcedureFactory(yes);
    EXPECT_TRUE(manager.areProceduresPossible(&airport));
    EXPECT_TRUE(manager.areProceduresPossible(&waypoint));
    waypoint.isPublic = 0;
    const int asked = no->asked + yes->asked;
    EXPECT_FALSE(manager.areProceduresPossible(&waypoint));
    EXPECT_EQ(no->asked + yes->asked, asked) << "the factories are not asked";
}

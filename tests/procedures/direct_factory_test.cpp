// The procedures each factory offers for each kind of chart element, and the direct-to
// factory's setup and Create: the procedure it makes leads to the element of the latest setup.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PlanTestKit.h"
#include "TestShapeElement.h"
#include "chart/AirportElement.h"
#include "procedures/DirectProcedure.h"
#include "procedures/ProcedureFactories.h"

namespace direct_factory_test {

using namespace plantestkit;

struct FactoryOffersTest : ::testing::Test {
    FactoryOffersTest() {
        app.context->screen = &screen;
        screen.chart = &chart;
    }
    ~FactoryOffersTest() override { app.context->screen = nullptr; }

    // An element of the kind: a bare airport (no runways) for AIRPORT, else a point of that type.
    std::unique_ptr<IChartElement> element(IChartElement::Type type, const std::string& label) {
        if (type == IChartElement::AIRPORT) {
            auto airport = std::make_unique<AirportElement>();
            airport->identifier = label;
            airport->position = {8.5, 48.5};
            return airport;
        }
        return std::make_unique<TestShapeElement>(type, std::vector<ChartPosition>{{8.5, 48.5}}, label);
    }

    static std::vector<std::string> labels(const std::list<IndicatedProcedure>& offers) {
        std::vector<std::string> out;
        for (const IndicatedProcedure& offer : offers) out.push_back(offer.label);
        return out;
    }

    ChartTestApp app;
    RecordingScreen screen;
    ElementsChart chart;
};

// A direct-to for a waypoint, an NDB, a VOR and an airport; none for an airspace, an airway
// segment, an obstacle, a user flag, ground geometry or a point of interest. A holding or an
// intercept at a point fix only (a holding also at the present position, no element); approaches
// at airports (none listed for one without runways, though possible).
TEST_F(FactoryOffersTest, EachKindOfElementGetsTheProceduresOfItsKind) {
    DirectProcedureFactory direct(app.context.get());
    HoldingProcedureFactory holding(app.context.get());
    InterceptProcedureFactory intercept(app.context.get());
    ApproachProcedureFactory approach(app.context.get());
    struct Case {
        const char* kind;
        int type;  // -1: no element
        bool direct, holding, intercept, approach;
    };
    const Case cases[] = {
        {"no element", -1, false, true, false, false},
        {"airspace", IChartElement::AIRSPACE, false, false, false, false},
        {"airway segment", IChartElement::AIRWAY_SEGMENT, false, false, false, false},
        {"obstacle", IChartElement::OBSTRUCTION, false, false, false, false},
        {"waypoint", IChartElement::WAYPOINT, true, true, true, false},
        {"user flag", IChartElement::MARK, false, false, false, false},
        {"NDB", IChartElement::NDB, true, true, true, false},
        {"VOR", IChartElement::VOR, true, true, true, false},
        {"airport", IChartElement::AIRPORT, true, false, false, true},
        {"ground geometry", IChartElement::GROUNDGEOMETRY, false, false, false, false},
        {"point of interest", IChartElement::POI, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::unique_ptr<IChartElement> made =
            c.type < 0 ? nullptr : element(static_cast<IChartElement::Type>(c.type), "TGO");
        IChartElement* e = made.get();
        EXPECT_EQ(direct.areProceduresPossible(e), c.direct);
        EXPECT_EQ(holding.areProceduresPossible(e), c.holding);
        EXPECT_EQ(intercept.areProceduresPossible(e), c.intercept);
        EXPECT_EQ(approach.areProceduresPossible(e), c.approach);

        const std::list<IndicatedProcedure> directs = direct.getPossibleProcedures(e, 42);
        ASSERT_EQ(directs.size(), c.direct ? 1u : 0u);
        if (c.direct) {
            const IndicatedProcedure& offer = directs.front();
            EXPECT_EQ(offer.label, "Direct");
            EXPECT_EQ(offer.elementIndex, 42);
            EXPECT_EQ(offer.factory, &direct);
            EXPECT_TRUE(offer.parameters.empty());
        }
        EXPECT_EQ(labels(holding.getPossibleProcedures(e, 42)),
                  c.holding ? std::vector<std::string>{"Holding"} : std::vector<std::string>{});
        EXPECT_EQ(labels(intercept.getPossibleProcedures(e, 42)),
                  c.intercept ? std::vector<std::string>{"Intercept Airway/Radial"} : std::vector<std::string>{});
        EXPECT_TRUE(approach.getPossibleProcedures(e, 42).empty()) << "no runways, no approach";
    }
}

// setup takes the offer's element and answers 1 (insert right after the current procedure),
// without a dialog; Create makes a direct-to that element with the factory's general values, the
// latest setup winning.
TEST_F(FactoryOffersTest, DirectSetupAnswersOneAndCreateLeadsToTheLatestOffersElement) {
    DirectProcedureFactory factory(app.context.get());
    chart.elements[7] = element(IChartElement::VOR, "TGO");
    chart.elements[9] = element(IChartElement::AIRPORT, "EDDS");
    static_cast<AirportElement*>(chart.elements[9].get())->position = {9.2, 48.7};
    for (const int id : {7, 9, 7}) {
        SCOPED_TRACE(id);
        IChartElement* target = chart.elements[id].get();
        std::list<IndicatedProcedure> offers = factory.getPossibleProcedures(target, id);
        ASSERT_EQ(offers.size(), 1u);
        EXPECT_EQ(factory.setup(offers.front(), target), 1);
        const std::unique_ptr<IProcedure> made(factory.Create());
        ASSERT_NE(made, nullptr);
        EXPECT_NE(dynamic_cast<DirectProcedure*>(made.get()), nullptr);
        EXPECT_EQ(made->getType(), 1);
        EXPECT_EQ(made->getFactory(), &factory);
        EXPECT_EQ(made->getLocationType(), IProcedure::CHART_ELEMENT);
        EXPECT_EQ(made->getLocationChartIndex(), id);
        EXPECT_EQ(made->getLocationPosition().longitude, target->getPosition().longitude);
        EXPECT_EQ(made->getLocationPosition().latitude, target->getPosition().latitude);
        EXPECT_EQ(made->getName(), id == 7 ? "Direct: TGO" : "Direct: EDDS");
        EXPECT_DOUBLE_EQ(made->targetTurnRate, 2.5);
        EXPECT_TRUE(made->checkCourse);
    }
}

}  // namespace direct_factory_test

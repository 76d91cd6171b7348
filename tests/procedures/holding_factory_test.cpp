// The holding factory on the null device: its offers, the course its dialog proposes (bearing to
// the fix, or the track when the fix is within a standard-rate turn), the turn-direction pair,
// the answers of its buttons and the holdings Create makes.
#include <gtest/gtest.h>

#include <IGUIButton.h>
#include <IGUICheckBox.h>
#include <IGUIEditBox.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "DialogTestKit.h"
#include "chart/AirportElement.h"
#include "chart/VORElement.h"
#include "core/EventReceiver.h"
#include "core/ICurrentAircraft.h"
#include "fusion/Heading_Data.h"
#include "fusion/Position_Data.h"
#include "procedures/HoldingProcedure.h"
#include "procedures/ProcedureFactories.h"

namespace holding_factory_test {

using namespace plantestkit;

// Stands in for the selected aircraft profile. It reports success even while vno is -1, so the
// factory gets a profile whose Vno is unusable and has to fall back on its own speed.
class Aircraft : public ICurrentAircraft {
public:
    bool getCurrentAircraftValues(AircraftValues& values) override {
        values.Vno = vno;
        return true;
    }
    int vno = -1;
};

struct HoldingFactoryTest : ::testing::Test {
    // The context pointers, the chart and the sensors are in place before the factory is built
    // from the context. The cancel step reads factory->backButton only when it is called, so it
    // uses the button that exists then.
    HoldingFactoryTest() {
        app.context->eventReceiver = &receiver;
        app.context->screen = &screen;
        app.context->currentAircraft = &aircraft;
        screen.chart = &chart;
        auto vor = std::make_unique<VORElement>();
        vor->position = {11.0, 48.0};
        chart.elements[vorId] = std::move(vor);
        chart.elements[airportId] = std::make_unique<AirportElement>();
        own = sensors.load({ISensorData::POSITION, ISensorData::HEADING});
        factory = std::make_unique<HoldingProcedureFactory>(app.context.get());
        screen.cancel = [this] { click(factory->backButton); };
    }
    // The factory goes first, while the context still points to the receiver and the screen. The
    // pointers are then cleared because those objects are members here and are destroyed before
    // app.
    ~HoldingFactoryTest() override {
        factory.reset();
        app.context->eventReceiver = nullptr;
        app.context->screen = nullptr;
        app.context->currentAircraft = nullptr;
    }
    // The aircraft `metres` from the VOR, to the west-south-west of it (the great-circle bearing
    // to it about 075), flying `track`.
    void place(double metres, double track) {
        // The direction from the VOR out to the aircraft, 255.5 degrees, in radians. At 30000 m
        // this gives about 29040 m west and 7510 m south of the VOR.
        const double back = (75.5 + 180.0) / 57.29577950560105;
        placed = Vector3df642ChartPosition({11.0, 48.0}, {metres * std::sin(back), 0.0, metres * std::cos(back)});
        const ChartPosition& at = placed;
        own->add(new Position_Data(at.longitude, at.latitude, 0));
        own->add(new Heading_Data(track, 0));
    }
    void post(irr::gui::IGUIElement* caller, irr::gui::EGUI_EVENT_TYPE type) { postGuiEvent(receiver, caller, type); }
    void click(irr::gui::IGUIButton* button) { post(button, irr::gui::EGET_BUTTON_CLICKED); }
    // Runs the dialog on the offer for the element; `shown` runs once it is on screen.
    int runSetup(IChartElement* element, int id, std::function<void()> shown) {
        // The offers stay alive in this local list until setup returns, as the chosen one is
        // handed over from it.
        std::list<IndicatedProcedure> offers = factory->getPossibleProcedures(element, id);
        EXPECT_EQ(1u, offers.size());
        // The screen is reused by several runs in one test, and steps tied to a frame number count
        // from the start of the current dialog.
        screen.frames = 0;
        screen.onShown = std::move(shown);
        // Returns once the dialog has ended, so a step run from the screen has to click a button.
        // The answer is 0 for back, 1 for add directly and 2 for insert.
        return factory->setup(offers.front(), element);
    }
    std::wstring text(irr::gui::IGUIElement* e) { return e->getText(); }

    static constexpr int vorId = 3;
    static constexpr int airportId = 4;
    // Declared ahead of the receiver and the sensors, which are initialised from it. Members are
    // destroyed in reverse order, so it also outlives them.
    ChartTestApp app;
    EventReceiver receiver{app.device, app.dir.path(), 200};
    SetupDialogScreen screen;
    ElementsChart chart;
    Aircraft aircraft;
    Sensors sensors{app.context.get()};
    FakeSensor* own = nullptr;
    // Where the last place() put the aircraft, kept for comparing bearings and positions
    // afterwards.
    ChartPosition placed;
    std::unique_ptr<HoldingProcedureFactory> factory;
};

TEST_F(HoldingFactoryTest, Offers) {
    EXPECT_TRUE(factory->getPossibleProcedures(chart.elements[airportId].get(), airportId).empty());
    const auto atVor = factory->getPossibleProcedures(chart.elements[vorId].get(), vorId);
    ASSERT_EQ(1u, atVor.size());
    EXPECT_EQ("Holding", atVor.front().label);
    // The parameter cpos tells the two kinds of holding apart: "0" at a chart element, "1" at the
    // present position, which is offered when no element is given.
    EXPECT_EQ("0", atVor.front().parameters.at("cpos"));
    const auto here = factory->getPossibleProcedures(nullptr, 0);
    ASSERT_EQ(1u, here.size());
    EXPECT_EQ("1", here.front().parameters.at("cpos"));
}

TEST_F(HoldingFactoryTest, CourseIsTheBearingToAFarFixAndTheTrackNearIt) {
    struct Row {
        double metres;
        int vno;
        const wchar_t* course;
    };
    // 30 km out: the bearing 075. 1 km out with Vno 100 kt the standard-rate turn (1965 m across)
    // is wider than the distance: the track 200. Without a Vno the 120 kt turn (2358 m) decides.
    for (const Row& row : {Row{30000.0, -1, L"75"}, Row{1000.0, 100, L"200"}, Row{2200.0, 100, L"75"},
                           Row{2200.0, -1, L"200"}}) {
        SCOPED_TRACE(row.metres);
        // Set before the dialog opens, since the proposal depends on it. At 2200 m the Vno alone
        // decides: the 1965 m turn at 100 kt fits within the distance and gives 75, the 2358 m
        // turn at 120 kt does not and gives 200.
        aircraft.vno = row.vno;
        place(row.metres, 200.0);
        std::wstring course, leg;
        // Both start opposite to the expected state, so the checks below fail if the step never
        // runs.
        bool right = false, left = true;
        const int answer = runSetup(chart.elements[vorId].get(), vorId, [&] {
            course = text(factory->courseEdit);
            leg = text(factory->legEdit);
            right = factory->rightTurnsBox->isChecked();
            left = factory->leftTurnsBox->isChecked();
            click(factory->backButton);
        });
        EXPECT_EQ(0, answer);
        // The tolerance keeps the bearing between 75.05 and 75.95, clear of the whole degrees on
        // either side.
        EXPECT_NEAR(75.5, calcBearing2(placed, {11.0, 48.0}), 0.45);
        EXPECT_EQ(row.course, course);
        EXPECT_EQ(L"2", leg);
        EXPECT_TRUE(right);
        EXPECT_FALSE(left);
    }
}

TEST_F(HoldingFactoryTest, PresentPositionHoldingAddedDirectly) {
    place(30000.0, 200.0);
    const int answer = runSetup(nullptr, 0, [&] {
        // With no fix there is no bearing to propose, so the course is the track even 30 km from
        // the VOR.
        EXPECT_EQ(L"200", text(factory->courseEdit));
        click(factory->addDirectlyButton);
    });
    EXPECT_EQ(1, answer);
    // Create hands over a raw pointer, which the test takes ownership of.
    std::unique_ptr<IProcedure> holding(factory->Create());
    ASSERT_NE(nullptr, holding);
    EXPECT_EQ(IProcedure::NO_LOCATION, holding->getLocationType());
    // The holding has no chart location, yet its position must be the aircraft's, here to within a
    // centimetre.
    const ChartPosition there = holding->getLocationPosition();
    EXPECT_NEAR(0.0, calcDistance2(there, placed), 0.01);
}

TEST_F(HoldingFactoryTest, TurnsArePairedAndTypedValuesAreTaken) {
    place(30000.0, 200.0);
    const int answer = runSetup(chart.elements[vorId].get(), vorId, [&] {
        // Only the event is posted and the box itself is not changed, so the switch to left turns
        // comes from the factory's handling of it.
        post(factory->leftTurnsBox, irr::gui::EGET_CHECKBOX_CHANGED);
        // No change event follows the two texts, so they count only if the factory reads the boxes
        // itself. The fractions show that typed values are not cut to whole numbers.
        factory->courseEdit->setText(L"93.7");
        factory->legEdit->setText(L"3.5");
        click(factory->insertButton);
    });
    EXPECT_EQ(2, answer);
    EXPECT_FALSE(factory->rightTurns);
    std::unique_ptr<IProcedure> made(factory->Create());
    auto* holding = dynamic_cast<HoldingProcedure*>(made.get());
    ASSERT_NE(nullptr, holding);
    EXPECT_DOUBLE_EQ(93.7, holding->getCourse());
    EXPECT_DOUBLE_EQ(3.5, holding->getLegLength());
    EXPECT_FALSE(holding->hasRightTurns());
    EXPECT_EQ(IProcedure::CHART_ELEMENT, holding->getLocationType());
    EXPECT_EQ(vorId, holding->getLocationChartIndex());
}

TEST_F(HoldingFactoryTest, TheTurnBoxesActAsAPair) {
    place(30000.0, 200.0);
    bool states[4] = {};
    screen.eachFrame = [&] {
        // The left box was already chosen when the dialog appeared. Posting its event again must
        // leave it checked instead of toggling it, and the result is read two frames later.
        if (screen.frames == 3) {
            states[0] = factory->leftTurnsBox->isChecked();
            states[1] = factory->rightTurnsBox->isChecked();
            post(factory->leftTurnsBox, irr::gui::EGET_CHECKBOX_CHANGED);  // the checked one again
        } else if (screen.frames == 5) {
            states[2] = factory->leftTurnsBox->isChecked();
            states[3] = factory->rightTurnsBox->isChecked();
            click(factory->backButton);
        }
    };
    EXPECT_EQ(0, runSetup(chart.elements[vorId].get(), vorId,
                          [&] { post(factory->leftTurnsBox, irr::gui::EGET_CHECKBOX_CHANGED); }));
    EXPECT_TRUE(states[0]);
    EXPECT_FALSE(states[1]);
    EXPECT_TRUE(states[2]);
    EXPECT_FALSE(states[3]);
    // The next setup starts from right turns again.
    EXPECT_EQ(0, runSetup(chart.elements[vorId].get(), vorId, [&] {
        states[0] = factory->rightTurnsBox->isChecked();
        click(factory->backButton);
    }));
    // This entry now holds the right box, whereas the first run used it for the left one.
    EXPECT_TRUE(states[0]);
}

}  // namespace holding_factory_test

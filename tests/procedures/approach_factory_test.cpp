// The approach factory on the null device: an offer per runway end, the dialog's final length,
// fix altitude and descent rate, the profiles' approaches, and the airport of unknown elevation.
#include <gtest/gtest.h>

#include <IGUIListBox.h>
#include <IGUIStaticText.h>

#include <functional>
#include <memory>
#include <string>

#include "DialogTestKit.h"
#include "GuiTreeSearch.h"
#include "chart/AirportElement.h"
#include "core/EventReceiver.h"
#include "gui/NumberEditBox.h"
#include "procedures/Approaches.h"
#include "procedures/ProcedureFactories.h"

namespace approach_factory_test {

using namespace plantestkit;

// A runway with only the fields these tests set; first names the end for the given direction,
// second the opposite end.
Runway runway(int direction, const char* first, const char* second) {
    Runway r;
    r.direction = direction;
    r.designator0 = first;
    r.designator1 = second;
    r.length = 6000;
    return r;
}

// Runs the real factory and event receiver against a one-airport chart. A test calls runSetup with
// a callback that presses the dialog's buttons, then checks the answer and the widgets, which the
// factory still holds after setup returns.
struct ApproachFactoryTest : ::testing::Test {
    ApproachFactoryTest() {
        copyScreenDefinitions(app.dir.path(), {"approach.gui", "approach_portrait.gui"});
        app.context->eventReceiver = &receiver;
        app.context->screen = &screen;
        screen.chart = &chart;
        auto airport = std::make_unique<AirportElement>();
        airport->position = {11.0, 48.0};
        airport->elevation = 1234;
        airport->identifier = "EDXX";
        airport->runways = {runway(90, "09", "27"), runway(180, "", "")};
        // Taken before the move below: the chart owns the airport from then on, and field only
        // borrows it.
        field = airport.get();
        chart.elements[airportId] = std::move(airport);
        factory = std::make_unique<ApproachProcedureFactory>(app.context.get());
        // The button is looked up when the frame arrives, not here, because setup has not run yet.
        screen.cancel = [this] { click(factory->backButton); };
    }
    // The context lives in app and outlasts the receiver and the screen, so its pointers to them
    // are cleared here. The factory goes first, while both are still set.
    ~ApproachFactoryTest() override {
        factory.reset();
        app.context->eventReceiver = nullptr;
        app.context->screen = nullptr;
    }
    void post(irr::gui::IGUIElement* caller, irr::gui::EGUI_EVENT_TYPE type) { postGuiEvent(receiver, caller, type); }
    void click(irr::gui::IGUIElement* button) { post(button, irr::gui::EGET_BUTTON_CLICKED); }
    // Blocks until the dialog ends and returns its answer: 0 for back, 1 for next, 2 for insert.
    // The offer must be a valid index into the list, as it is not checked. Resetting the frame
    // count lets shown run on the second frame again and restarts the countdown to the cancel.
    int runSetup(int offer, std::function<void()> shown) {
        std::list<IndicatedProcedure> offers = factory->getPossibleProcedures(field, airportId);
        auto it = offers.begin();
        std::advance(it, offer);
        screen.frames = 0;
        screen.onShown = std::move(shown);
        return factory->setup(*it, field);
    }
    std::wstring rateText() { return factory->descentRateText->getText(); }

    static constexpr int airportId = 7;
    // Declared first because the receiver is built from its device and folder; members are
    // destroyed in reverse, so app goes last.
    ChartTestApp app;
    EventReceiver receiver{app.device, app.dir.path(), 200};
    SetupDialogScreen screen;
    ElementsChart chart;
    AirportElement* field = nullptr;
    std::unique_ptr<ApproachProcedureFactory> factory;
};

TEST_F(ApproachFactoryTest, OffersOneApproachPerRunwayEnd) {
    const auto offers = factory->getPossibleProcedures(field, airportId);
    const char* labels[] = {"RWY 09 Approach", "RWY 27 Approach", "RWY 18 Approach", "RWY 36 Approach"};
    const char* runways[] = {"0", "0", "1", "1"};
    const char* sides[] = {"0", "1", "0", "1"};
    // Must stop the test on a mismatch, since the loop indexes arrays of four entries.
    ASSERT_EQ(4u, offers.size());
    int i = 0;
    for (const IndicatedProcedure& offer : offers) {
        EXPECT_EQ(labels[i], offer.label);
        EXPECT_EQ(runways[i], offer.parameters.at("RWY"));
        EXPECT_EQ(sides[i], offer.parameters.at("otherSide"));
        EXPECT_EQ(airportId, offer.elementIndex);
        ++i;
    }
    AirportElement bare;
    // An airport without runways still counts as possible, yet its list of offers is empty.
    EXPECT_TRUE(factory->areProceduresPossible(&bare));
    EXPECT_TRUE(factory->getPossibleProcedures(&bare, 1).empty());
}

TEST_F(ApproachFactoryTest, TheDialogKeepsAltitudeAndDescentRateTogether) {
    int finalLength = 0, altitude = 0;
    std::wstring first, second;
    const int answer = runSetup(0, [&] {
        // The 10 NM final is chosen: 6234 ft rounded to hundreds, 500 ft/NM.
        finalLength = factory->finalBox->getValue();
        altitude = factory->altitudeBox->getValue();
        first = rateText();
        factory->altitudeBox->setValue(7200);
        // The event makes the dialog work out the rate again: (7200 - 1234) / 10 = 596.6, shown as
        // 600.
        post(factory->altitudeBox, EGET_VALUE_CHANGED);
        click(factory->backButton);
    });
    EXPECT_EQ(0, answer);
    EXPECT_EQ(10, finalLength);
    EXPECT_EQ(6200, altitude);
    EXPECT_EQ(L"=> Descent Rate: 500 ft/NM", first);
    EXPECT_EQ(L"=> Descent Rate: 600 ft/NM", rateText());
}

// 450 + 8 * 300 = 2850 ft, and the half hundred rounds up to 2900. Recomputing the rate from that
// would give about 306, so the expected 300 shows that rounding the altitude does not feed back
// into the rate.
TEST_F(ApproachFactoryTest, AShorterFinalMovesTheAltitudeAtTheSameRate) {
    field->elevation = 450;
    int altitude = 0;
    runSetup(0, [&] {
        factory->descentRate = 300;
        factory->finalBox->setValue(8);
        post(factory->finalBox, EGET_VALUE_CHANGED);
        click(factory->backButton);
    });
    altitude = factory->altitudeBox->getValue();
    EXPECT_EQ(2900, altitude);
    EXPECT_EQ(300, factory->descentRate);
}

TEST_F(ApproachFactoryTest, LeftTrafficPatternIsMade) {
    // Offer 1 is the other side of the first runway, hence RWY 27 and firstEnd false below.
    const int answer = runSetup(1, [&] {
        factory->profileList->setSelected(2);
        post(factory->profileList, irr::gui::EGET_LISTBOX_CHANGED);
        click(factory->nextButton);
    });
    EXPECT_EQ(1, answer);
    EXPECT_EQ(1, factory->finalBox->getValue());
    EXPECT_EQ(1700, factory->altitudeBox->getValue());  // int((1234 + 500) / 100 + 0.5) * 100
    // The rate is that of the rounded altitude over the 1 NM final: 466 ft rounded to tens.
    EXPECT_EQ(470, factory->descentRate);
    // The caller owns what Create returns.
    std::unique_ptr<IProcedure> made(factory->Create());
    auto* pattern = dynamic_cast<TrafficPatternApproach*>(made.get());
    ASSERT_NE(nullptr, pattern);
    EXPECT_TRUE(pattern->isLeftTraffic());
    EXPECT_FALSE(factory->choice.firstEnd);  // RWY 27
}

TEST_F(ApproachFactoryTest, LongFinalNeverStartsBelowItsLowestAltitude) {
    const int answer = runSetup(0, [&] {
        factory->altitudeBox->setValue(-2000);
        click(factory->insertButton);
    });
    EXPECT_EQ(2, answer);
    std::unique_ptr<IProcedure> made(factory->Create());
    auto* final = dynamic_cast<FinalApproach*>(made.get());
    ASSERT_NE(nullptr, final);
    // The floor is a tenth of the descent rate above the field, converted to metres: at 500 ft/NM,
    // 1284 ft or about 391.4 m.
    EXPECT_NEAR((1234 + factory->descentRate * 0.1) * 0.3048, final->getFafAltitude(), 1e-6);
}

TEST_F(ApproachFactoryTest, TheBackKeyCancelsLikeBack) {
    // The setup dialogs share one loop: the key must reach the dialog's own Back, not a button
    // of the window behind it, and end the dialog with 0 and nothing chosen.
    // The key's click reaches the dialog through the device, as on a real screen.
    app.device->setEventReceiver(&receiver);
    const int answer = runSetup(1, [&] { postBackKey(receiver); });
    EXPECT_EQ(0, answer);
    // The safety net also ends the dialog with 0, so the answer alone would not prove that the key
    // worked.
    EXPECT_LT(screen.frames, SetupDialogScreen::cancelFrame);  // not the test's safety net
    // The device outlives the receiver, so it must not keep the pointer. The checks above are
    // EXPECTs, which do not return early, so this line is reached even when they fail.
    app.device->setEventReceiver(nullptr);
}

TEST_F(ApproachFactoryTest, UnknownElevationIsRefused) {
    field->elevation = AirportElement::unknownElevation;
    std::list<IndicatedProcedure> offers = factory->getPossibleProcedures(field, airportId);
    // A refusal gives the same 0 as a cancel; the error box checked next tells them apart.
    EXPECT_EQ(0, factory->setup(offers.front(), field));
    EXPECT_EQ(1u, boxesSaying(app.device->getGUIEnvironment()->getRootGUIElement(), L"Error: Unknown elevation.").size());
}

}  // namespace approach_factory_test

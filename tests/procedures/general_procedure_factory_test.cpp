// The general factory's helpers: edit-box texts taken over as general values, and where the
// preview's own-aircraft icon meets the sketch's edge.
#include <gtest/gtest.h>

#include <IGUIButton.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUIListBox.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>

#include <functional>

#include "ChartTestContext.h"
#include "DialogTestKit.h"
#include "chart/VORElement.h"
#include "core/EventReceiver.h"
#include "core/ICurrentAircraft.h"
#include "procedures/GeneralProcedureFactory.h"
#include "procedures/NullProcedure.h"
#include "procedures/ProcedureFactories.h"

namespace general_procedure_factory_test {

using V = irr::core::vector2d<double>;

// The selected profile: none, or one with the given Vno.
struct Aircraft : ICurrentAircraft {
    bool selected = true;
    int vno = -1;
    bool getCurrentAircraftValues(AircraftValues& values) override {
        if (selected) values.Vno = vno;
        return selected;
    }
};

TEST(GeneralValues, StandardValuesFollowTheAircraftsVno) {
    ChartTestApp app;
    Aircraft aircraft;
    struct Case {
        bool withAircraft, selected;
        int vno, groundSpeed;
    };
    for (const Case& c : {Case{false, false, 0, 120}, Case{true, false, 0, 120}, Case{true, true, -1, 120},
                          Case{true, true, 145, 145}}) {
        aircraft.selected = c.selected;
        aircraft.vno = c.vno;
        app.context->currentAircraft = c.withAircraft ? &aircraft : nullptr;
        HoldingProcedureFactory factory(app.context.get());
        factory.targetTurnRate = 9.0;
        factory.positionTolerance = factory.altitudeTolerance = 1;
        factory.setGeneralStandardValues();
        EXPECT_EQ(factory.groundSpeed, c.groundSpeed) << c.withAircraft << c.selected << c.vno;
        EXPECT_DOUBLE_EQ(factory.targetTurnRate, 2.5);
        // Given to a procedure: the tolerances of 50 ft in metres.
        NullProcedure procedure(&factory);
        factory.writeGeneralValues(&procedure);
        EXPECT_DOUBLE_EQ(procedure.targetGroundSpeed, c.groundSpeed);
        EXPECT_NEAR(procedure.positionTolerance, 15.24, 1e-9);
        EXPECT_NEAR(procedure.altitudeTolerance, 15.24, 1e-9);
    }
    app.context->currentAircraft = nullptr;
}

TEST(GeneralValues, EditTextsTakenOverOrRefused) {
    struct Case {
        const wchar_t* text;
        bool accepted;
        double value;  // after the take-over, from 7
    };
    const Case turnRates[] = {
        {L"3", true, 3.0},   {L"2.75", true, 2.75}, {L"", true, 0.0},        {L"-", true, 0.0},
        {L".", true, 0.0},   {L"-1.5", true, -1.5}, {L"2.5e1", false, 7.0}, {L"1.2.3", false, 7.0},
        {L" 3", false, 7.0}, {L"3 ", false, 7.0},   {L"+3", false, 7.0},
    };
    for (const Case& c : turnRates) {
        double value = 7.0;
        EXPECT_EQ(GeneralProcedureFactory::takeOverGeneralText(c.text, value), c.accepted) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
    const Case integers[] = {{L"145", true, 145}, {L"-", true, 0}, {L"", true, 0}, {L"1.5", false, 7}, {L"1e3", false, 7}};
    for (const Case& c : integers) {
        int value = 7;
        EXPECT_EQ(GeneralProcedureFactory::takeOverGeneralText(c.text, value), c.accepted) << c.text;
        EXPECT_EQ(value, static_cast<int>(c.value)) << c.text;
    }
    // A refused text is replaced by the value as a stream writes it.
    EXPECT_EQ(GeneralProcedureFactory::formatGeneralValue(2.5), L"2.5");
    EXPECT_EQ(GeneralProcedureFactory::formatGeneralValue(3.14159265), L"3.14159");
    EXPECT_EQ(GeneralProcedureFactory::formatGeneralValue(120), L"120");
}

TEST(BoxIntersection, RayLeavesTheBoxAtTheFirstEdgeMet) {
    const irr::core::rect<double> box(0.0, 0.0, 100.0, 50.0);
    struct Case {
        const char* what;
        V origin, direction, expected;
    };
    const Case cases[] = {
        {"east", {50, 25}, {1, 0}, {100, 25}},
        {"north (screen up)", {50, 25}, {0, -1}, {50, 0}},
        {"west", {50, 25}, {-1, 0}, {0, 25}},
        {"south", {50, 25}, {0, 1}, {50, 50}},
        {"any length: normalised", {50, 25}, {30, 0}, {100, 25}},
        {"slanted", {50, 25}, {3, 4}, {50 + 25 * 0.75, 50}},
        {"corner", {25, 25}, {-1, -1}, {0, 0}},
        {"zero direction: the origin", {50, 25}, {0, 0}, {50, 25}},
        {"outside, pointing away: the origin", {150, 25}, {1, 0}, {150, 25}},
        // Through the whole box: the first edge in the order, not the nearer one.
        {"outside, pointing in", {150, 25}, {-1, 0}, {0, 25}},
    };
    for (const Case& c : cases) {
        const V p = boxIntersection(box, c.origin, c.direction);
        EXPECT_NEAR(p.X, c.expected.X, 1e-4) << c.what;
        EXPECT_NEAR(p.Y, c.expected.Y, 1e-4) << c.what;
    }
    // The preview's second step: from a point on the edge, back inwards by the inset square.
    const V edge = boxIntersection(box, {50, 25}, {1, 0});
    const V inset = boxIntersection(irr::core::rect<double>(edge.X - 8, edge.Y - 8, edge.X + 8, edge.Y + 8), edge, {-1, 0});
    EXPECT_NEAR(inset.X, 92.0, 1e-6);
    EXPECT_NEAR(inset.Y, 25.0, 1e-6);
}

// The general settings window driven by events posted into the event receiver, one step a frame.
class DialogScreen : public plantestkit::RecordingScreen {
public:
    void RenderAfterGUI() override {
        ++frames;
        if (step < steps.size()) steps[step++]();
        if (frames == 200 && cancel) cancel();  // a safety net: the steps did not end the dialog
    }
    void showHelpPage(const std::string& page) override { helpPages += page; }
    std::vector<std::function<void()>> steps;
    size_t step = 0;
    int frames = 0;
    std::string helpPages;
    std::function<void()> cancel;
};

struct GeneralDialogTest : ::testing::Test {
    GeneralDialogTest() {
        app.context->eventReceiver = &receiver;
        app.context->screen = &screen;
        factory = std::make_unique<DirectProcedureFactory>(app.context.get());
        screen.cancel = [this] { click(factory->generalBackButton); };
    }
    ~GeneralDialogTest() override {
        factory.reset();
        app.context->eventReceiver = nullptr;
        app.context->screen = nullptr;
    }
    void post(irr::gui::IGUIElement* caller, irr::gui::EGUI_EVENT_TYPE type) {
        plantestkit::postGuiEvent(receiver, caller, type);
    }
    void click(irr::gui::IGUIButton* button) { post(button, irr::gui::EGET_BUTTON_CLICKED); }
    // Types the text into the box as the user would: the box changes, then says so.
    std::function<void()> type(irr::gui::IGUIEditBox* box, const wchar_t* text) {
        return [this, box, text] {
            box->setText(text);
            post(box, irr::gui::EGET_EDITBOX_CHANGED);
        };
    }
    bool run(std::vector<std::function<void()>> steps) {
        screen.steps = std::move(steps);
        screen.step = 0;
        screen.frames = 0;
        return factory->generalDialog();
    }

    ChartTestApp app;
    EventReceiver receiver{app.device, app.dir.path(), 200};
    DialogScreen screen;
    std::unique_ptr<DirectProcedureFactory> factory;
};

TEST_F(GeneralDialogTest, EditsCountAtOnceAndBackKeepsThem) {
    EXPECT_EQ(std::wstring(factory->turnRateEdit->getText()), L"2.5");
    EXPECT_EQ(std::wstring(factory->groundSpeedEdit->getText()), L"120");
    EXPECT_EQ(std::wstring(factory->positionEdit->getText()), L"50");
    EXPECT_EQ(std::wstring(factory->altitudeEdit->getText()), L"50");
    EXPECT_FALSE(factory->generalWindow->isVisible());
    // Made after the window, as the main menu's bar is: the window still covers it.
    irr::gui::IGUIElement* root = app.device->getGUIEnvironment()->getRootGUIElement();
    app.device->getGUIEnvironment()->addButton(irr::core::rect<int>(0, 560, 100, 600), nullptr, -1, L"Menu bar");
    bool shown = false;
    const bool finished = run({[&] {
                                   shown = factory->generalWindow->isVisible() &&
                                           *root->getChildren().getLast() == factory->generalWindow;
                               },
                               type(factory->turnRateEdit, L"2.5e1"), type(factory->turnRateEdit, L"3"),
                               type(factory->groundSpeedEdit, L""), type(factory->positionEdit, L"1.5"),
                               type(factory->altitudeEdit, L"80"), [&] { click(factory->generalHelpButton); },
                               [&] { click(factory->generalBackButton); }});
    EXPECT_FALSE(finished);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(factory->generalWindow->isVisible());
    EXPECT_EQ(screen.helpPages, "GeneralProcedureSettings.hti");
    // 2.5e1 was refused and put back as 2.5, then 3 taken; the empty speed reads as 0; 1.5 is no
    // integer, so the position tolerance keeps 50.
    EXPECT_DOUBLE_EQ(factory->targetTurnRate, 3.0);
    EXPECT_EQ(factory->groundSpeed, 0);
    EXPECT_EQ(factory->positionTolerance, 50);
    EXPECT_EQ(std::wstring(factory->positionEdit->getText()), L"50");
    EXPECT_EQ(factory->altitudeTolerance, 80);
    NullProcedure procedure(factory.get());
    factory->writeGeneralValues(&procedure);
    EXPECT_DOUBLE_EQ(procedure.targetGroundSpeed, 0.0);
    EXPECT_NEAR(procedure.altitudeTolerance, 80 * 0.3048, 1e-9);

    EXPECT_TRUE(run({[&] { click(factory->generalFinishButton); }}));
    EXPECT_FALSE(factory->generalWindow->isVisible());
}

TEST_F(GeneralDialogTest, TheBackKeyCancelsAndAScreenChangeEndsWithFalse) {
    EXPECT_FALSE(run({[&] { EXPECT_EQ(receiver.getBackButton(), factory->generalBackButton); },
                      [&] { click(factory->generalBackButton); }}));
    // The size changes while a setup holds the resize lock: the dialog gives up.
    app.context->grabResizeLock();
    EXPECT_FALSE(run({[&] { app.device->getVideoDriver()->OnResize(irr::core::dimension2du(640, 480)); }}));
    EXPECT_LT(screen.frames, 10);
    app.context->dropResizeLock();
    // Rebuilt for the new screen: the window covers it, and the values stay.
    factory->targetTurnRate = 4.0;
    factory->OnScreenChanged();
    EXPECT_EQ(factory->generalWindow->getRelativePosition(), irr::core::rect<int>(0, 0, 640, 480));
    EXPECT_DOUBLE_EQ(factory->targetTurnRate, 4.0);
}

// The chart's name index answers with duplicates, out of order and with an id it cannot load.
class NamedChart : public plantestkit::ElementsChart {
public:
    std::list<int> getMatchingChartElements(std::string text, int maximum) override {
        query = text;
        limit = maximum;
        return {9, 3, 9, 5};
    }
    std::string query;
    int limit = 0;
};

TEST(FindMatchingElements, SortedUniqueRowsForTheElementsFound) {
    ChartTestApp app;
    plantestkit::RecordingScreen screen;
    NamedChart chart;
    screen.chart = &chart;
    app.context->screen = &screen;
    for (int id : {3, 9}) {
        auto vor = std::make_unique<VORElement>();
        vor->identifier = id == 3 ? "MUN" : "MIQ";
        vor->name = id == 3 ? "Muenchen" : "Mike";
        chart.elements[id] = std::move(vor);
    }
    DirectProcedureFactory factory(app.context.get());
    irr::gui::IGUIEnvironment* env = app.device->getGUIEnvironment();
    irr::gui::IGUIEditBox* edit = env->addEditBox(L"mu\u00e4", irr::core::rect<int>(0, 0, 100, 20));
    irr::gui::IGUIListBox* list = env->addListBox(irr::core::rect<int>(0, 30, 100, 130));
    list->addItem(L"old");
    std::list<int> ids{42};
    factory.findMatchingElements(edit, list, ids);
    EXPECT_EQ(chart.query, "MU\xc3\xa4");  // a-z only are raised
    EXPECT_EQ(chart.limit, 10);
    // Element 5 cannot be loaded: no row, and no id, so row i is still ids' i-th element.
    EXPECT_EQ(ids, (std::list<int>{3, 9}));
    ASSERT_EQ(list->getItemCount(), 2u);
    EXPECT_NE(std::wstring(list->getListItem(0)).find(L"MUN"), std::wstring::npos);
    EXPECT_NE(std::wstring(list->getListItem(1)).find(L"MIQ"), std::wstring::npos);
    app.context->screen = nullptr;
}

}  // namespace general_procedure_factory_test

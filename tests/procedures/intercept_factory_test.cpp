// The intercept factory on the null device, over a chart written by the chart fixture tool: its
// offers, the airways it lists at a VOR (and the one ending just too far away), the course and
// sense each mode gives, the 25-degree rule and the two groups of the dialog.
#include <gtest/gtest.h>

#include <IGUICheckBox.h>
#include <IGUIEditBox.h>
#include <IGUIListBox.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DialogTestKit.h"
#include "GuiTreeSearch.h"
#include "chart/AirportElement.h"
#include "chart/ExtendedChart.h"
#include "chart/VORElement.h"
#include "core/EventReceiver.h"
#include "procedures/InterceptProcedure.h"
#include "procedures/ProcedureFactories.h"
#include "tools/chartfixture/ChartFixture.h"

namespace intercept_factory_test {

using namespace plantestkit;

// End points from GeodSolve on the VOR at 48 N 11 E ("GeodSolve" with "48 11 <azimuth> <metres>"):
// A1 leaves on 045 for 20 km, B2 arrives from 20 km south and ends 50 m north of the VOR, a3
// leaves on 300 for 15 km, C4 starts 150 m east of the VOR and runs on east. The bearing from
// A1's far end back to the VOR is 225.14 ("GeodSolve -i" gives -134.86).
const char* const chartText = R"(ChartVersion = 1
Vendor = A
AreaName = intercept
Location = intercept
---
Type = VOR
Long = 11.0
Lat = 48.0
MHZ = 112
KHZ = 300
Ident = TST
Name = Test
VORType = VORDME
---
Type = AIRWAY_SEGMENT
Name = B2
startLong = 11.0
startLat = 47.82012540046259
endLong = 11.0
endLat = 48.00044967940434
---
Type = AIRWAY_SEGMENT
Name = a3
startLong = 11.0
startLat = 48.0
endLong = 10.82569837345514
endLat = 48.06731940845672
---
Type = AIRWAY_SEGMENT
Name = A1
startLong = 11.0
startLat = 48.0
endLong = 11.18997534078498
endLat = 48.12703033279403
---
Type = AIRWAY_SEGMENT
Name = C4
startLong = 11.00201004072752
startLat = 47.99999998241469
endLong = 11.27001436719277
endLat = 47.99968266654628
)";

// One chart for the whole suite: building it (the world's area tree) takes seconds.
struct Shared {
    Shared() {
        copyScreenDefinitions(app.dir.path(), {"intercept.gui", "intercept_portrait.gui"});
        written = chartfixture::writeSubChart(chartText, app.dir / "ChartData", "intercept.sci").ok;
        chart = std::make_unique<ExtendedChart>(app.context.get(), false, nullptr, 100000, 80);
        for (int id = 0; id < 16 && vorId < 0; ++id) {
            IChartElement* e = chart->getChartElement(id);
            if (e != nullptr && e->getType() == IChartElement::VOR) vorId = id;
        }
    }
    ChartTestApp app;
    EventReceiver receiver{app.device, app.dir.path(), 200};
    bool written = false;
    std::unique_ptr<ExtendedChart> chart;
    int vorId = -1;
};

struct InterceptFactoryTest : ::testing::Test {
    static void SetUpTestSuite() { shared = new Shared; }
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }
    InterceptFactoryTest() {
        EXPECT_TRUE(shared->written);
        app.context->eventReceiver = &receiver;
        app.context->screen = &screen;
        screen.chart = chart;
        factory = std::make_unique<InterceptProcedureFactory>(app.context.get());
        screen.cancel = [this] { click(factory->backButton); };
    }
    ~InterceptFactoryTest() override {
        factory.reset();
        app.context->eventReceiver = nullptr;
        app.context->screen = nullptr;
    }
    void post(irr::gui::IGUIElement* caller, irr::gui::EGUI_EVENT_TYPE type) { postGuiEvent(receiver, caller, type); }
    void click(irr::gui::IGUIElement* button) { post(button, irr::gui::EGET_BUTTON_CLICKED); }
    void tick(irr::gui::IGUIElement* box) { post(box, irr::gui::EGET_CHECKBOX_CHANGED); }
    int runSetup(std::function<void()> shown) {
        IChartElement* vor = chart->getChartElement(vorId);
        std::list<IndicatedProcedure> offers = factory->getPossibleProcedures(vor, vorId);
        EXPECT_EQ(1u, offers.size());
        if (offers.empty()) return -1;
        screen.frames = 0;
        screen.onShown = std::move(shown);
        return factory->setup(offers.front(), vor);
    }
    std::vector<std::wstring> lines() {
        std::vector<std::wstring> found;
        for (unsigned i = 0; i < factory->airwayList->getItemCount(); ++i) found.push_back(factory->airwayList->getListItem(i));
        return found;
    }
    std::vector<CMBox*> boxes(const std::wstring& text) {
        return boxesSaying(app.device->getGUIEnvironment()->getRootGUIElement(), text);
    }

    static inline Shared* shared = nullptr;
    ChartTestApp& app = shared->app;
    ExtendedChart* chart = shared->chart.get();
    int vorId = shared->vorId;
    EventReceiver& receiver = shared->receiver;
    SetupDialogScreen screen;
    std::unique_ptr<InterceptProcedureFactory> factory;
};

TEST_F(InterceptFactoryTest, OffersForNavaidsOnly) {
    ASSERT_GE(vorId, 0);
    EXPECT_TRUE(factory->getPossibleProcedures(nullptr, 0).empty());
    AirportElement airport;
    EXPECT_TRUE(factory->getPossibleProcedures(&airport, 1).empty());
    const auto offers = factory->getPossibleProcedures(chart->getChartElement(vorId), vorId);
    ASSERT_EQ(1u, offers.size());
    EXPECT_EQ("Intercept Airway/Radial", offers.front().label);
    EXPECT_EQ(vorId, offers.front().elementIndex);
    EXPECT_TRUE(offers.front().parameters.empty());
}

TEST_F(InterceptFactoryTest, AirwaysEndingAtTheFixInByteOrderAndTheCourseTowardsIt) {
    ASSERT_GE(vorId, 0);
    std::vector<std::wstring> listed;
    const int answer = runSetup([&] {
        listed = lines();
        EXPECT_EQ(0, factory->airwayList->getSelected());
        click(factory->nextButton);  // A1, the first line, angle 45
    });
    // C4's nearer end lies 150 m from the VOR: not listed. "a3" sorts after the capitals.
    EXPECT_EQ((std::vector<std::wstring>{L"A1 (Course 45)", L"B2 (Course 180)", L"a3 (Course 300)"}), listed);
    EXPECT_EQ(1, answer);
    EXPECT_NEAR(225.14, factory->courseToElement, 0.5);
    EXPECT_DOUBLE_EQ(45.0, factory->interceptOffset);
    EXPECT_TRUE(factory->to);
    std::unique_ptr<IProcedure> made(factory->Create());
    EXPECT_NE(nullptr, dynamic_cast<InterceptProcedure*>(made.get()));

    // B2 ends at the fix: the course towards it runs north; "from" and "binsert".
    const int second = runSetup([&] {
        factory->airwayList->setSelected(1);
        tick(factory->airwayFrom);
        click(factory->insertButton);
    });
    EXPECT_EQ(2, second);
    EXPECT_NEAR(0.0, Angle180(factory->courseToElement), 0.5);
    EXPECT_FALSE(factory->to);
}

TEST_F(InterceptFactoryTest, RadialModeAndTheInterceptionAngleRule) {
    ASSERT_GE(vorId, 0);
    struct Row {
        const wchar_t* angle;
        int answer;
    };
    for (const Row& row : {Row{L"24.9", 0}, Row{L"25", 1}, Row{L"30", 1}}) {
        SCOPED_TRACE(row.angle);
        const size_t boxesBefore = boxes(L"The interception course offset must be >= 25\u00b0.").size();
        bool refusedStays = false;
        screen.eachFrame = [&] {
            // A refused angle keeps the dialog open with the message shown; then cancel.
            if (screen.frames == 6 && row.answer == 0) {
                refusedStays = boxes(L"The interception course offset must be >= 25\u00b0.").size() == boxesBefore + 1;
                click(factory->backButton);
            }
        };
        const int answer = runSetup([&] {
            tick(factory->radialMode);
            factory->radialEdit->setText(L"90");
            factory->radialOffset->setText(row.angle);
            click(factory->nextButton);
        });
        EXPECT_EQ(row.answer, answer);
        if (row.answer == 0) {
            EXPECT_TRUE(refusedStays);
        } else {
            EXPECT_DOUBLE_EQ(270.0, factory->courseToElement);
            EXPECT_TRUE(factory->to);
            EXPECT_DOUBLE_EQ(std::stod(std::wstring(row.angle)), factory->interceptOffset);
        }
    }
    screen.eachFrame = nullptr;
    // The same rule in airway mode.
    const size_t before = boxes(L"The interception course offset must be >= 25\u00b0.").size();
    screen.eachFrame = [&] {
        if (screen.frames == 6) click(factory->backButton);
    };
    EXPECT_EQ(0, runSetup([&] {
        factory->airwayOffset->setText(L"24.9");
        click(factory->nextButton);
    }));
    EXPECT_EQ(before + 1, boxes(L"The interception course offset must be >= 25\u00b0.").size());
}

TEST_F(InterceptFactoryTest, ModeBoxesShowTheirGroupsAndActAsAPair) {
    ASSERT_GE(vorId, 0);
    std::vector<bool> seen;
    const auto look = [&] {
        for (irr::gui::IGUIElement* e :
             {static_cast<irr::gui::IGUIElement*>(factory->airwayList), static_cast<irr::gui::IGUIElement*>(factory->airwayTo),
              static_cast<irr::gui::IGUIElement*>(factory->airwayOffset), static_cast<irr::gui::IGUIElement*>(factory->radialEdit),
              static_cast<irr::gui::IGUIElement*>(factory->radialFrom),
              static_cast<irr::gui::IGUIElement*>(factory->radialOffsetCaption)})
            seen.push_back(e->isVisible());
        seen.push_back(factory->airwayMode->isChecked());
        seen.push_back(factory->radialMode->isChecked());
    };
    screen.eachFrame = [&] {
        if (screen.frames == 3) {
            look();
            tick(factory->radialMode);  // the checked one again: radial mode stays
        } else if (screen.frames == 5) {
            look();
            click(factory->backButton);
        }
    };
    EXPECT_EQ(0, runSetup([&] {
        look();
        tick(factory->radialMode);
    }));
    const std::vector<bool> airway = {true, true, true, false, false, false, true, false};
    const std::vector<bool> radial = {false, false, false, true, true, true, false, true};
    ASSERT_EQ(24u, seen.size());
    EXPECT_EQ(airway, std::vector<bool>(seen.begin(), seen.begin() + 8));
    EXPECT_EQ(radial, std::vector<bool>(seen.begin() + 8, seen.begin() + 16));
    EXPECT_EQ(radial, std::vector<bool>(seen.begin() + 16, seen.end()));
    // Without an airway to choose, airway mode asks for one.
    screen.eachFrame = [&] {
        if (screen.frames == 6) click(factory->backButton);
    };
    EXPECT_EQ(0, runSetup([&] {
        factory->airwayList->setSelected(-1);
        click(factory->nextButton);
    }));
    EXPECT_EQ(1u, boxes(L"You need to specify an airway.").size());
}

}  // namespace intercept_factory_test

// The approach warnings of the default run, drawn by the program's frame in a real OpenGL window:
// the demo chart's airport EDVE (accuracy unknown) with approaches to both ends of its runway 08/26
// in the flight plan. Each approach's warning is on screen while the approach is in the plan and
// goes with it, whatever the pilot reads meanwhile (the procedures window's help); the red box
// never lies over a window the pilot opened (the Help list, the details page). The flight plan
// window marks the current approach.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DemoRun.h"
#include "EngineInput.h"
#include "GLTestWindow.h"
#include "GuiTreeSearch.h"
#include "PanelManagerProbe.h"
#include "TempDir.h"
#include "WaitLimits.h"
#include "app/AppContext.h"
#include "app/FrameLoop.h"
#include "chart/AirportElement.h"
#include "chart/IChart.h"
#include "gui/AMLGUIElement.h"
#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulListBox.h"
#include "panels/DetailsPanel.h"
#include "core/EventReceiver.h"
#include "fusion/ISensor.h"
#include "gui/CMBox.h"
#include "gui/GUI.h"
#include "menu/Menu.h"
#include "procedures/Approaches.h"
#include "procedures/ProcedureManager.h"
#include "sensors/SensorManager.h"

namespace approach_warnings_render_test {

const std::wstring kWarning = L"WARNING: Approach procedure\nwith unknown accuracy";

irr::SEvent guiEvent(irr::gui::IGUIElement* caller, irr::gui::EGUI_EVENT_TYPE type) {
    irr::SEvent event{};
    event.EventType = irr::EET_GUI_EVENT;
    event.GUIEvent.Caller = caller;
    event.GUIEvent.EventType = type;
    return event;
}

// The red of the box (0xc8ff0000 over whatever lies below), not the black of its text.
bool isBoxRed(irr::video::SColor c) {
    return c.getRed() > 180 && c.getGreen() < 90 && c.getBlue() < 90;
}

class ApproachWarnings : public ::testing::Test {
protected:
    void SetUp() override {
        if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
        win.device()->getLogger()->setLogLevel(irr::ELL_ERROR);
        context = startDemoRun(win.device(), app);
        ASSERT_NE(context, nullptr);
        panels = context->panelManager;
        SensorManager* sensors = context->sensorManager;
        ASSERT_TRUE(untilReplayPositionIsCurrent(sensors));
        // The aircraft (red: the replay counts as wrong) stays where it is, in the middle of the map.
        sensors->setPlaybackState(SensorManager::PLAYBACK_PAUSED);
        // The replay's "A logfile is in use." (up with the first frame) is answered, as the pilot
        // does first.
        frame();
        const std::vector<CMBox*> boxes = boxesStartingWith(root(), L"A logfile is in use.");
        ASSERT_EQ(boxes.size(), 1u);
        boxes.front()->OnPositive();
    }
    void TearDown() override {
        // The pictures kept for a look (VANTORA_KEEP_SCREENSHOTS), also when a check failed.
        const char* keep = std::getenv("VANTORA_KEEP_SCREENSHOTS");
        std::error_code ignored;
        if (keep != nullptr && context != nullptr)
            for (const auto& entry : std::filesystem::directory_iterator(context->getPath("Screenshots/"), ignored))
                std::filesystem::copy_file(
                    entry.path(), std::filesystem::path(keep) / ("warnings-" + entry.path().filename().string()),
                    std::filesystem::copy_options::overwrite_existing, ignored);
        if (shot != nullptr) shot->drop();
        context.reset();
    }

    irr::gui::IGUIElement* root() { return win.device()->getGUIEnvironment()->getRootGUIElement(); }
    // One pass of the program's frame loop, and its picture as the screenshot key takes it.
    irr::video::IImage* frame() {
        if (shot != nullptr) shot->drop();
        context->eventReceiver->requestScreenshot();
        runFrame(context.get(), 0);
        const std::string path = context->getPath("Screenshots/") + std::to_string(++shots) + ".png";
        shot = win.driver()->createImageFromFile(path.c_str());
        return shot;
    }
    // Rows of red down the middle column of the lower third of the panel area, where the box
    // stands while nothing moves it (the aircraft stands higher up).
    int redRows(irr::video::IImage* picture) {
        const int bottom = PanelManagerProbe::panelAreaBottom(*panels);
        const irr::u32 x = picture->getDimension().Width / 2;
        int rows = 0;
        for (int y = 2 * bottom / 3; y < bottom; ++y)
            rows += isBoxRed(picture->getPixel(x, static_cast<irr::u32>(y))) ? 1 : 0;
        return rows;
    }
    // 10 NM finals to both ends of EDVE's runway, 3000 ft at the fix, as the approach's setup
    // offers them, the first current and both computed.
    void addBothApproaches() {
        IChart* chart = panels->getChart();
        ASSERT_NE(chart, nullptr);
        int edve = 0;
        for (int id : chart->getMatchingChartElements("EDVE", 10)) {
            IChartElement* e = chart->getChartElement(id);
            if (e != nullptr && e->getType() == IChartElement::AIRPORT) edve = id;
        }
        ASSERT_NE(edve, 0);
        auto* airport = static_cast<AirportElement*>(chart->getChartElement(edve));
        ASSERT_FALSE(airport->runways.empty());
        ASSERT_EQ(airport->getAccuracy(), 0);
        const double direction = airport->runways[0].direction;
        ProcedureManager* plan = context->procedureManager;
        IProcedureFactory* factory = plan->findProcedureFactorybyType(IProcedure::APPROACH);
        for (bool firstEnd : {true, false}) {
            const double course = firstEnd ? direction : direction + 180.0;
            plan->addProcedure(new FinalApproach(context.get(), chart, AppRunway{edve, 0, course, firstEnd},
                                                 FinalApproachFix{10.0, course, 3000.0 * 0.3048},
                                                 IApproach::RELATIVE_TO_THRESHOLD, factory));
        }
        plan->setCurrentProcedure(0);
        ASSERT_TRUE(plan->calculateCourseList(true, false));
    }
    // The picture a modal screen's loop took (the screenshot key's numbering).
    irr::video::IImage* loopShot() {
        if (shot != nullptr) shot->drop();
        const std::string path = context->getPath("Screenshots/") + std::to_string(++shots) + ".png";
        shot = win.driver()->createImageFromFile(path.c_str());
        return shot;
    }
    void queueClick(irr::gui::IGUIElement* button) {
        context->eventReceiver->OnEvent(guiEvent(button, irr::gui::EGET_BUTTON_CLICKED));
    }
    std::vector<std::wstring> warnings() {
        std::vector<std::wstring> found;
        for (const std::wstring& text : PanelManagerProbe::messageTexts(*panels))
            if (text.rfind(L"WARNING: Approach", 0) == 0) found.push_back(text);
        return found;
    }

    GLTestWindow win{{1280, 720}};
    TempDir app;
    std::unique_ptr<AppContext> context;
    PanelManager* panels = nullptr;
    irr::video::IImage* shot = nullptr;
    int shots = 0;
};

TEST_F(ApproachWarnings, OnePerApproachInThePlanNoneOverTheHelpList) {
    ASSERT_NO_FATAL_FAILURE(addBothApproaches());
    ProcedureManager* plan = context->procedureManager;
    irr::video::IImage* picture = frame();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(warnings(), std::vector<std::wstring>(2, kWarning));
    const int twoWarnings = redRows(picture);
    EXPECT_GT(twoWarnings, 0);
    const irr::core::rect<int> boxBelow = PanelManagerProbe::messageBox(*panels);

    // The Help list (F10, then its button) opens where the box of two warnings stands: the box
    // makes way, its last entry stays clear.
    Menu* menu = dynamic_cast<Menu*>(panels->getMenu());
    ASSERT_NE(menu, nullptr);
    postKeystroke(win.device(), irr::KEY_F10);
    frame();
    context->eventReceiver->OnEvent(guiEvent(menu->getMainGUI()->getElement("bmanual"), irr::gui::EGET_BUTTON_CLICKED));
    frame();
    ASSERT_EQ(menu->getHelpListButtons().size(), 6u);
    const irr::core::rect<int> entry = menu->getHelpListButtons().back()->getAbsolutePosition();
    ASSERT_TRUE(boxBelow.isRectCollided(entry)) << "the list opens elsewhere: nothing to show here";
    picture = frame();
    ASSERT_NE(picture, nullptr);
    const irr::core::rect<int> box = PanelManagerProbe::messageBox(*panels);
    EXPECT_FALSE(box.isRectCollided(entry))
        << "box " << box.UpperLeftCorner.Y << ".." << box.LowerRightCorner.Y << ", entry " << entry.UpperLeftCorner.Y;
    for (int y : {entry.UpperLeftCorner.Y + 3, entry.getCenter().Y, entry.LowerRightCorner.Y - 3})
        EXPECT_FALSE(isBoxRed(picture->getPixel(static_cast<irr::u32>(entry.getCenter().X), static_cast<irr::u32>(y))))
            << "red over the last entry at row " << y;
    EXPECT_TRUE(isBoxRed(
        picture->getPixel(static_cast<irr::u32>(box.getCenter().X), static_cast<irr::u32>(box.UpperLeftCorner.Y + 2))))
        << "the box is drawn where it made way to";
    // A tap outside closes the list (it tells so as a "no"); the box goes back down.
    context->eventReceiver->OnEvent(guiEvent(menu->getHelpList(), irr::gui::EGET_MESSAGEBOX_NO));
    frame();
    EXPECT_EQ(menu->getHelpList(), nullptr);

    // One approach deleted: the other's warning stays, the box two lines lower.
    plan->deleteCurrentProcedure();
    plan->calculateCourseList(true, false);
    picture = frame();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(warnings(), std::vector<std::wstring>{kWarning});
    const int oneWarning = redRows(picture);
    EXPECT_GT(oneWarning, 0);
    EXPECT_LT(oneWarning, twoWarnings);

    // The plan cleared: no warning left; the box fades out within its second.
    plan->deleteAllProcedures();
    const auto until = std::chrono::steady_clock::now() + waitlimits::kAnswer;
    do {
        picture = frame();
    } while (panels->isMessageBoxVisible() && std::chrono::steady_clock::now() < until);
    EXPECT_TRUE(warnings().empty());
    EXPECT_FALSE(panels->isMessageBoxVisible());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(redRows(picture), 0);
}

// Drawn with every frame's GUI, modal screens' frames too: tells each frame, counted from 1.
class FrameWatch : public irr::gui::IGUIElement {
public:
    FrameWatch(irr::gui::IGUIEnvironment* environment, std::function<void(int)> each)
        : irr::gui::IGUIElement(irr::gui::EGUIET_ELEMENT, environment, environment->getRootGUIElement(), -1,
                                irr::core::rect<irr::s32>(0, 0, 1, 1)),
          each(std::move(each)) {
        drop();  // the root holds it
    }
    void draw() override {
        if (each) each(++frames);
    }
    int frames = 0;
    std::function<void(int)> each;
};

// The flight plan window (F5) marks the approach flown now: its row in the skin's highlight, the
// other's not.
TEST_F(ApproachWarnings, FlightPlanWindowMarksTheCurrentApproach) {
    ASSERT_NO_FATAL_FAILURE(addBothApproaches());
    Menu* menu = dynamic_cast<Menu*>(panels->getMenu());
    ASSERT_NE(menu, nullptr);
    postKeystroke(win.device(), irr::KEY_F5);
    frame();
    irr::video::IImage* picture = frame();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(menu->getFlightPlanWindow()->isVisible());
    auto* list = dynamic_cast<BeautifulListBox*>(menu->getFlightPlanParts().list);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItemCount(), 2u);
    ASSERT_EQ(list->getSelected(), 0);
    const irr::video::SColor highlight = win.device()->getGUIEnvironment()->getSkin()->getColor(irr::gui::EGDC_HIGH_LIGHT);
    const auto distance = [](irr::video::SColor a, irr::video::SColor b) {
        return std::abs(int(a.getRed()) - int(b.getRed())) + std::abs(int(a.getGreen()) - int(b.getGreen())) +
               std::abs(int(a.getBlue()) - int(b.getBlue()));
    };
    for (irr::u32 row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        // Near the row's right end, past its text.
        const irr::core::rect<int> r = list->getRowsElement()->getSubElement(row)->getAbsolutePosition();
        const irr::video::SColor c = picture->getPixel(static_cast<irr::u32>(r.LowerRightCorner.X - 12),
                                                       static_cast<irr::u32>(r.getCenter().Y));
        if (row == 0)
            EXPECT_LT(distance(c, highlight), 40) << "the current approach's row is not highlighted";
        else
            EXPECT_GT(distance(c, highlight), 120) << "the other row is highlighted too";
    }
}

// The warnings speak of the approaches, not of what the pilot reads meanwhile: the procedures
// window's Help (read, left with its Ok, the window then cancelled) leaves both; the details
// page of the DLE VOR (a long press on the map, then Info) fills the screen with its panes, and
// the red box waits until the page is left.
TEST_F(ApproachWarnings, OutliveTheHelpAndStayOffTheDetailsPage) {
    ASSERT_NO_FATAL_FAILURE(addBothApproaches());
    ASSERT_NE(frame(), nullptr);
    ASSERT_EQ(warnings(), std::vector<std::wstring>(2, kWarning));
    const int twoWarnings = redRows(shot);
    ASSERT_GT(twoWarnings, 0);

    // F1's window, as the main menu opens it: Help, the manual's Ok, then Cancel.
    ProcedureManager* plan = context->procedureManager;
    irr::gui::IGUIWindow* window = plan->getProcedureWindow();
    ASSERT_NE(window, nullptr);
    irr::gui::IGUIButton* help = buttonSaying(window, L"Help");
    irr::gui::IGUIButton* cancel = buttonSaying(window, L"Cancel");
    ASSERT_NE(help, nullptr);
    ASSERT_NE(cancel, nullptr);
    // One step a frame, as the pilot taps: the manual's first frame takes its Ok, the window's
    // next frame the Cancel.
    queueClick(help);
    bool manualShown = false;
    bool cancelled = false;
    auto* manualWatch = new FrameWatch(win.device()->getGUIEnvironment(), [&](int frame) {
        if (frame > 300 && !cancelled) {  // the Help never opened: leave, and say so below
            cancelled = true;
            queueClick(cancel);
        } else if (panels->isManualVisible() && !manualShown) {
            manualShown = true;
            queueClick(PanelManagerProbe::manualOkButton(*panels));
        } else if (manualShown && !cancelled && !panels->isManualVisible()) {
            cancelled = true;
            queueClick(cancel);
        }
    });
    plan->newProcedure(nullptr, 0, false);
    manualWatch->remove();
    EXPECT_TRUE(manualShown);
    EXPECT_FALSE(panels->isManualVisible());
    EXPECT_FALSE(plan->isProcedureWindowVisible());
    EXPECT_EQ(plan->getProcedureCount(), 2);
    irr::video::IImage* picture = frame();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(warnings(), std::vector<std::wstring>(2, kWarning));
    EXPECT_EQ(redRows(picture), twoWarnings);

    // The details page of DLE, drawn by its own loop.
    IChart* chart = panels->getChart();
    int dle = 0;
    for (int id : chart->getMatchingChartElements("DLE", 10)) {
        IChartElement* e = chart->getChartElement(id);
        if (e != nullptr && e->getType() == IChartElement::VOR) dle = id;
    }
    ASSERT_NE(dle, 0);
    DetailsPanel* details = PanelManagerProbe::detailsPanel(*panels);
    ASSERT_NE(details, nullptr);
    std::vector<irr::core::rect<int>> panes;
    // At its third frame the page is laid out: its picture is taken and its Ok answered.
    auto* watch = new FrameWatch(win.device()->getGUIEnvironment(), [&](int frame) {
        if (frame == 300) queueClick(details->getOkButton());  // the page kept no Ok: leave
        if (frame != 3) return;
        for (AMLGUIElement* view : {details->getDescriptionView(), details->getWeatherView()})
            if (view != nullptr) panes.push_back(view->getAbsolutePosition());
        context->eventReceiver->requestScreenshot();
        queueClick(details->getOkButton());
    });
    panels->showDetails(dle);
    watch->remove();
    ASSERT_EQ(panes.size(), 2u) << "the page's panes were not drawn";
    picture = loopShot();
    ASSERT_NE(picture, nullptr);
    for (const irr::core::rect<int>& pane : panes) {
        int red = 0;
        for (int y = pane.UpperLeftCorner.Y; y < pane.LowerRightCorner.Y; y += 2)
            for (int x = pane.UpperLeftCorner.X; x < pane.LowerRightCorner.X; x += 2)
                red += isBoxRed(picture->getPixel(static_cast<irr::u32>(x), static_cast<irr::u32>(y))) ? 1 : 0;
        EXPECT_EQ(red, 0) << "red over the pane at " << pane.UpperLeftCorner.X << "," << pane.UpperLeftCorner.Y;
    }
    // Back on the map the box is there again, with both.
    picture = frame();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(warnings(), std::vector<std::wstring>(2, kWarning));
    EXPECT_EQ(redRows(picture), twoWarnings);
}

}  // namespace approach_warnings_render_test

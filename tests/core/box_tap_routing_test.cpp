// A box's button tapped over a flight-plan leg: the whole program (the demo run on the null device,
// its frame loop and event queue) with a plan whose leg runs under the button. The box answers the
// tap; the map beneath must not take it as a press on the leg, which inserts a direct-to there.
// A touch screen's quick tap is a press and a release within one frame, which the engine hands to
// the GUI at once, before the frame drains the queue for the panels.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "DemoRun.h"
#include "EngineInput.h"
#include "GuiTreeSearch.h"
#include "TempDir.h"
#include "app/AppContext.h"
#include "app/FrameLoop.h"
#include "gui/CMBox.h"
#include "map2d/Map2D.h"
#include "panels/PanelManager.h"
#include "procedures/DirectProcedure.h"
#include "procedures/ProcedureManager.h"

namespace box_tap_routing_test {

// The boxes the pilot met: the battery's (one OK button), the question before the imported
// airspaces are removed (answered Yes), the question before the program ends (answered No).
struct BoxKind {
    const char* name;
    const wchar_t* text;
    const wchar_t* positive;
    const wchar_t* negative;
    bool tapPositive;
};
const BoxKind kBoxes[] = {
    {"battery OK", L"Battery: 80 %\nCharging", L"OK", nullptr, true},
    {"remove airspaces Yes", L"Do you really want to remove the imported airspaces?", L"Yes", L"No", true},
    {"exit No", L"Do you wish to exit Vantora?", L"Yes", L"No", false},
};

// How the press and the release reach the program.
enum class Order {
    PressThenRelease,  // a quick tap: both in one frame
    ReleaseThenPress,  // a stray release first, then the press, both in one frame; the press's
                       // own release comes with the next frame
};

struct Plan {
    std::vector<std::string> names;
    std::vector<int> types;
    std::vector<ChartPosition> places;
    bool operator==(const Plan& other) const {
        if (names != other.names || types != other.types || places.size() != other.places.size()) return false;
        for (size_t i = 0; i < places.size(); ++i)
            if (places[i].longitude != other.places[i].longitude || places[i].latitude != other.places[i].latitude)
                return false;
        return true;
    }
};

std::string describe(const Plan& plan) {
    std::string text;
    for (const std::string& name : plan.names) text += name + "; ";
    return text.empty() ? "(empty)" : text;
}

void PrintTo(const Plan& plan, std::ostream* out) {
    *out << describe(plan);
}

class BoxTapRouting : public testing::TestWithParam<irr::core::dimension2d<irr::u32>> {
protected:
    BoxTapRouting() : null(GetParam()) {}
    void SetUp() override {
        context = startDemoRun(null.device, app);
        ASSERT_NE(context, nullptr);
        runFrame(context.get(), -1);
        // The replay's notice ("A logfile is in use.") answered as the pilot does.
        postKeystroke(null.device, irr::KEY_RETURN);
        runFrame(context.get(), -1);
        ASSERT_TRUE(untilReplayPositionIsCurrent(context->sensorManager));
        map = mapOnCurrentPage(context->panelManager);
        ASSERT_NE(map, nullptr);
        for (int i = 0; i < 5; ++i) runFrame(context.get(), -1);
        ASSERT_EQ(null.env()->getFocus(), nullptr);
        ASSERT_TRUE(boxesStartingWith(null.root(), L"").empty()) << "no box left open after start";
    }
    void TearDown() override { context.reset(); }

    ProcedureManager* procedures() const { return context->procedureManager; }

    Plan plan() const {
        Plan p;
        for (IProcedure* procedure : procedures()->getProcedures()) {
            p.names.push_back(procedure->getName());
            p.types.push_back(procedure->getLocationType());
            p.places.push_back(procedure->getLocationPosition());
        }
        return p;
    }

    irr::core::vector2d<irr::f32> onMap(irr::core::position2d<irr::s32> screen) const {
        return {static_cast<irr::f32>(screen.X - map->viewportX), static_cast<irr::f32>(screen.Y - map->viewportY)};
    }

    // Screen distance from the point (map coordinates) to the current course, in pixels.
    double distanceToCourse(irr::core::vector2d<irr::f32> point) const {
        double best = 1e9;
        for (IProcedure* procedure : procedures()->getProcedures()) {
            const CourseList& course = procedure->getCourseList();
            for (size_t i = 1; i < course.size(); ++i) {
                const auto a = map->calcScreenCoordinatesf32(course[i - 1].position.longitude,
                                                             course[i - 1].position.latitude, false);
                const auto b = map->calcScreenCoordinatesf32(course[i].position.longitude,
                                                             course[i].position.latitude, false);
                const irr::core::line2d<irr::f32> segment(a, b);
                best = std::min(best, static_cast<double>(segment.getClosestPoint(point).getDistanceFrom(point)));
            }
        }
        return best;
    }

    // A plan of one direct-to whose leg runs from the aircraft through the point, on three times
    // as far; turns so tight that the leg is straight on the screen.
    void planThrough(irr::core::position2d<irr::s32> screen) {
        procedures()->deleteAllProcedures();
        IProcedureFactory* direct = procedures()->findProcedureFactorybyType(DirectProcedure::directToType);
        const irr::core::vector2d<irr::f32> b = onMap(screen);
        auto* leg = new DirectProcedure(map->calcChartPositionFromScreenCoordinates(b, false), direct);
        leg->targetTurnRate = 60.0;
        leg->targetGroundSpeed = 5.0;
        procedures()->addProcedureAfterCurrent(leg);
        procedures()->calculateCourseList(true, false);
        ASSERT_FALSE(leg->getCourseList().empty());
        const ChartPosition start = leg->getCourseList().front().position;
        const irr::core::vector2d<irr::f32> a = map->calcScreenCoordinatesf32(start.longitude, start.latitude, false);
        leg->dragTo(map->calcChartPositionFromScreenCoordinates(a + (b - a) * 3.f, false));
        procedures()->calculateCourseList(true, false);
        ASSERT_LT(distanceToCourse(b), 2.0) << "the leg runs under the button";
    }

    CMBox* open(const BoxKind& kind) {
        // As the battery panel and the menu make theirs.
        return new CMBox(null.device, kind.text, 0.75f, 0.75f, kind.positive, kind.negative);
    }

    void post(irr::EMOUSE_INPUT_EVENT type, irr::core::position2d<irr::s32> at) {
        irr::SEvent event{};
        event.EventType = irr::EET_MOUSE_INPUT_EVENT;
        event.MouseInput.X = at.X;
        event.MouseInput.Y = at.Y;
        event.MouseInput.Event = type;
        event.MouseInput.ButtonStates = type == irr::EMIE_LMOUSE_PRESSED_DOWN ? irr::EMBSM_LEFT : 0;
        null.device->postEventFromUser(event);
    }

    TempDir app;
    NullDevice null;
    std::unique_ptr<AppContext> context;
    Map2D* map = nullptr;
};

TEST_P(BoxTapRouting, AQuickTapOnABoxButtonOverALegLeavesThePlanAsItWas) {
    for (const BoxKind& kind : kBoxes) {
        for (const Order order : {Order::PressThenRelease, Order::ReleaseThenPress}) {
            SCOPED_TRACE(std::string(kind.name) +
                         (order == Order::PressThenRelease ? ", press then release" : ", release then press"));
            CMBox* box = open(kind);
            runFrame(context.get(), -1);
            irr::gui::IGUIButton* button = buttonSaying(box, kind.tapPositive ? kind.positive : kind.negative);
            ASSERT_NE(button, nullptr);
            const irr::core::position2d<irr::s32> at = button->getAbsolutePosition().getCenter();
            ASSERT_NO_FATAL_FAILURE(planThrough(at));
            runFrame(context.get(), -1);
            // Still under the button after the frame (the replayed aircraft moves the leg's start),
            // well within the map's reach for a press on a leg.
            ASSERT_LT(distanceToCourse(onMap(at)), map->pickRadius / 2) << "pick radius " << map->pickRadius;
            const Plan before = plan();
            ASSERT_EQ(before.names.size(), 1u);

            post(irr::EMIE_MOUSE_MOVED, at);
            if (order == Order::PressThenRelease) {
                post(irr::EMIE_LMOUSE_PRESSED_DOWN, at);
                post(irr::EMIE_LMOUSE_LEFT_UP, at);
            } else {
                post(irr::EMIE_LMOUSE_LEFT_UP, at);
                post(irr::EMIE_LMOUSE_PRESSED_DOWN, at);
                runFrame(context.get(), -1);
                post(irr::EMIE_LMOUSE_LEFT_UP, at);
            }
            for (int i = 0; i < 3; ++i) runFrame(context.get(), -1);

            EXPECT_TRUE(boxesSaying(null.root(), kind.text).empty()) << "the tap answered the box";
            EXPECT_EQ(plan(), before);
        }
    }
    // The same tap with no box over the leg is the map's: it inserts a direct-to there. So the
    // leg did lie under the buttons.
    const irr::core::position2d<irr::s32> at(static_cast<irr::s32>(GetParam().Width / 2),
                                             static_cast<irr::s32>(GetParam().Height * 3 / 5));
    ASSERT_NO_FATAL_FAILURE(planThrough(at));
    runFrame(context.get(), -1);
    const size_t legs = plan().names.size();
    post(irr::EMIE_MOUSE_MOVED, at);
    post(irr::EMIE_LMOUSE_PRESSED_DOWN, at);
    post(irr::EMIE_LMOUSE_LEFT_UP, at);
    for (int i = 0; i < 3; ++i) runFrame(context.get(), -1);
    EXPECT_EQ(plan().names.size(), legs + 1) << describe(plan());
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, BoxTapRouting,
                         testing::Values(irr::core::dimension2d<irr::u32>(1152, 648),
                                         irr::core::dimension2d<irr::u32>(800, 480)),
                         [](const testing::TestParamInfo<irr::core::dimension2d<irr::u32>>& info) {
                             return std::to_string(info.param.Width) + "x" + std::to_string(info.param.Height);
                         });

}  // namespace box_tap_routing_test

// Input routing of the panel manager, its manual window and the details mode, with synthetic
// events on the application started on the null device.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gui/AMLBox.h"
#include "gui/CHyperTextElement.h"
#include "core/Context.h"
#include "panels/DetailsPanel.h"
#include "core/EventReceiver.h"
#include "common/IrrCompat.h"
#include "menu/Menu.h"
#include "panels/PanelManager.h"
#include "PanelManagerProbe.h"
#include "QuietAppFolder.h"
#include "gui/Skin.h"
#include "TempDir.h"
#include "common/timing.h"

namespace panel_input_test {

using irr::core::rect;

namespace {

using Log = std::vector<std::string>;

// Writes its name into the shared log for every event; its answer decides whether the event
// goes on. Panel events are logged as "name:event:increment".
class RecordingPanel : public IPanel {
public:
    // The log is borrowed, not owned: the panels of a test share one list, so its order shows who
    // was asked before whom. In the initialiser, std::move(name) moves from the parameter, which
    // hides the member.
    RecordingPanel(std::string name, Log* log, bool passOn = true) : name(std::move(name)), log(log), passOn(passOn) {}
    void OnPageChange() override {}
    void render(rect<int>) override {}
    bool processEvent(irr::SEvent) override {
        // Plain input is logged as the bare name, without a colon, so a test can tell it apart
        // from the ":hide" and ":event:increment" entries.
        log->push_back(name);
        return passOn;
    }
    std::string getName() override { return name; }
    void OnHideGUI() override { log->push_back(name + ":hide"); }
    void processPanelEvent(const std::string& event, const std::unordered_map<std::string, std::string>& p) override {
        // A missing increment leaves the last part empty: "route" with increment "x" gives
        // "map:route:x", with no parameters "map:route:".
        const auto increment = p.find("increment");
        log->push_back(name + ":" + event + ":" + (increment == p.end() ? "" : increment->second));
    }

    std::string name;
    Log* log;
    bool passOn;
};

// Stands in for the application's menu. The hook runs inside event handling, which lets a test
// look at state, or change it, while one of the manager's blocking calls is still on the stack.
class RecordingMenu : public Menu {
public:
    RecordingMenu(Context* context, Log* log) : Menu(context, false), log(log) {}
    bool processEvent(irr::SEvent) override {
        log->push_back("menu");
        // Called after logging and before passOn is read, so a hook could still change the answer
        // for the same event.
        if (onEvent) onEvent();
        return passOn;
    }
    Log* log;
    bool passOn = true;
    std::function<void()> onEvent;
};

// The braces zero the event, so button states and the shift and control flags stay unset. The
// wheel value matters only to the wheel tests.
irr::SEvent mouse(irr::EMOUSE_INPUT_EVENT kind, int x, int y, float wheel = 0.f) {
    irr::SEvent event{};
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput.Event = kind;
    event.MouseInput.X = x;
    event.MouseInput.Y = y;
    event.MouseInput.Wheel = wheel;
    return event;
}

irr::SEvent key(irr::EKEY_CODE code, bool down) {
    irr::SEvent event{};
    event.EventType = irr::EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = code;
    event.KeyInput.PressedDown = down;
    return event;
}

// Imitates a button press by naming the button as the caller; no pointer position or real click is
// involved.
irr::SEvent clicked(irr::gui::IGUIElement* caller) {
    irr::SEvent event{};
    event.EventType = irr::EET_GUI_EVENT;
    event.GUIEvent.Caller = caller;
    event.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
    return event;
}

class PanelInputTest : public ::testing::Test {
protected:
    // The order matters: the manual clock is installed before the application starts, and the
    // folder is filled before start() is given it. A failed assertion here skips the test body,
    // but TearDown still runs.
    void SetUp() override {
        scopedClock = std::make_unique<ScopedClock>(clock);
        seedQuietAppFolder(dir);
        app.device = createQuietNullDevice(1280, 720);
        ASSERT_NE(app.device, nullptr);
        app.start(dir);
        pm = app.context->panelManager;
        ASSERT_NE(pm, nullptr);
        menu = new RecordingMenu(app.context.get(), &log);
        PanelManagerProbe::setMenu(*pm, menu);
        // The manager hands no input to page panels while it has no details panel, so the routing
        // tests depend on this one being set.
        PanelManagerProbe::setDetailsPanel(*pm, new DetailsPanel(app.context.get(), true));
    }
    void TearDown() override {
        // Panels and menu hold a pointer to log, which is declared after app and would be
        // destroyed before it. Stopping explicitly ends the application while the log still
        // exists, and while the manual clock is still installed.
        app.stop();
        scopedClock.reset();
    }

    // The order of the calls is the order in the manager's list. The returned pointer lets a test
    // switch passOn later.
    RecordingPanel* addPanel(const std::string& name, int page, bool passOn = true) {
        auto* panel = new RecordingPanel(name, &log, passOn);
        PanelManagerProbe::addPanel(*pm, panel, page);
        return panel;
    }
    // Swapping empties the log, so each expectation covers just what happened since the previous
    // take().
    Log take() {
        Log taken;
        taken.swap(log);
        return taken;
    }
    irr::gui::IGUIEnvironment* gui() { return app.device->getGUIEnvironment(); }
    // Goes through the application's receiver instead of straight to the manager. The tests of
    // blocking calls post first and block afterwards; the events are then handled inside the
    // blocking loop.
    void post(const irr::SEvent& event) { app.context->eventReceiver->OnEvent(event); }

    ManualClock clock{50000000};
    std::unique_ptr<ScopedClock> scopedClock;
    TempDir dir;
    NullDeviceApp app;
    PanelManager* pm = nullptr;
    RecordingMenu* menu = nullptr;
    Log log;
};

TEST_F(PanelInputTest, MenuFirstThenTopmostPanelOfThePageUntilOneConsumes) {
    addPanel("map", 0);
    addPanel("other page", 1);
    addPanel("altimeter", 0);
    RecordingPanel* top = addPanel("attitude", 0);

    // Page 0 holds map, altimeter and attitude in that order and is asked backwards; "other page"
    // belongs to page 1 and is left out.
    pm->processEvent(key(irr::KEY_KEY_A, true));
    EXPECT_EQ(take(), (Log{"menu", "attitude", "altimeter", "map"}));

    // The later panel in the list is asked first; its false keeps the event from the others.
    top->passOn = false;
    pm->processEvent(key(irr::KEY_KEY_A, false));
    EXPECT_EQ(take(), (Log{"menu", "attitude"}));

    menu->passOn = false;
    pm->processEvent(key(irr::KEY_KEY_A, true));
    EXPECT_EQ(take(), (Log{"menu"}));

    menu->passOn = true;
    top->passOn = true;
    // The probe gives access to the page number itself, so this assignment turns the page without
    // any event.
    PanelManagerProbe::currentPage(*pm) = 1;
    pm->processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 640, 300));
    EXPECT_EQ(take(), (Log{"menu", "other page"}));
}

TEST_F(PanelInputTest, LockKeepsPointerEventsFromPanelsButNotFromTheMenu) {
    addPanel("map", 0);
    pm->setLock(true);
    pm->processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 640, 300));
    // If the lock let the wheel through, "map:zoom:1" would appear in the log as well as "map".
    pm->processEvent(mouse(irr::EMIE_MOUSE_WHEEL, 640, 300, 1.f));
    EXPECT_EQ(take(), (Log{"menu", "menu"}));  // not even the zoom event
    // Key events are not held back by the lock, so the panel hears this one.
    pm->processEvent(key(irr::KEY_UP, true));
    EXPECT_EQ(take(), (Log{"menu", "map"}));
    pm->setLock(false);
    pm->processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 640, 300));
    EXPECT_EQ(take(), (Log{"menu", "map"}));
}

TEST_F(PanelInputTest, PointerOverAVisibleGUIElementStopsPanelInput) {
    addPanel("map", 0);
    irr::gui::IGUIWindow* window = gui()->addWindow(rect<int>(100, 100, 300, 300), false, L"", nullptr, -1);

    // The point (200, 200) lies inside the window's 100 to 300 square, so the event ends after the
    // menu.
    pm->processEvent(mouse(irr::EMIE_MOUSE_MOVED, 200, 200));
    EXPECT_EQ(take(), (Log{"menu"}));
    // Same position: the stored answer holds, even though the window has gone meanwhile.
    window->setVisible(false);
    pm->processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 200, 200));
    EXPECT_EQ(take(), (Log{"menu"}));
    // One pixel of movement is enough to make the manager look again, and the hidden window no
    // longer counts.
    pm->processEvent(mouse(irr::EMIE_MOUSE_MOVED, 201, 200));
    EXPECT_EQ(take(), (Log{"menu", "map"}));
    window->remove();
}

TEST_F(PanelInputTest, WheelZoomsThePanelsOfThePageAndStillReachesThem) {
    addPanel("map", 0);
    addPanel("side view", 1);
    addPanel("3d", 0);
    // Two passes in opposite directions: the zoom event visits page 0 in list order, map then 3d,
    // and the wheel event itself follows from the top, 3d then map. A positive wheel value gives
    // increment 1, a negative one 0.
    pm->processEvent(mouse(irr::EMIE_MOUSE_WHEEL, 640, 300, 1.f));
    EXPECT_EQ(take(), (Log{"menu", "map:zoom:1", "3d:zoom:1", "3d", "map"}));
    pm->processEvent(mouse(irr::EMIE_MOUSE_WHEEL, 640, 300, -1.f));
    EXPECT_EQ(take(), (Log{"menu", "map:zoom:0", "3d:zoom:0", "3d", "map"}));
    // Called directly, it sends just the zoom event: neither the menu nor the ordinary input
    // routing takes part.
    pm->emitZoomEvent(true);
    EXPECT_EQ(take(), (Log{"map:zoom:1", "3d:zoom:1"}));
}

TEST_F(PanelInputTest, PanelEventsGoToAllPanelsOrThoseOfThePage) {
    addPanel("map", 0);
    addPanel("side view", 1);
    const std::unordered_map<std::string, std::string> parameters{{"increment", "x"}};
    // The last argument chooses the audience: false reaches the panels of both pages, true those
    // of the current page.
    pm->emitPanelEvent("route", parameters, false);
    EXPECT_EQ(take(), (Log{"map:route:x", "side view:route:x"}));
    PanelManagerProbe::currentPage(*pm) = 1;
    pm->emitPanelEvent("route", {}, true);
    EXPECT_EQ(take(), (Log{"side view:route:"}));
}

TEST_F(PanelInputTest, CompleteTapOnAnOverlayTogglesCornerMode) {
    rect<int> place(20, 20, 220, 220);
    pm->setAttitudeIndicatorOverlay(true, &place);
    const rect<int> corner = PanelManagerProbe::attitudeCornerRect(*pm);

    // The press is on the lower-right corner of the 20 to 220 square and the release on its
    // upper-left one: a tap may begin and end at different points, provided both are inside.
    pm->processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 220, 220));  // bounds belong to it
    EXPECT_EQ(take(), (Log{"menu"}));                                  // the press goes on
    pm->processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, 20, 20));
    EXPECT_EQ(take(), Log{});  // the release is consumed
    EXPECT_TRUE(PanelManagerProbe::overlaysInCorner(*pm));

    // In corner mode only the corner place is a hit area.
    pm->processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 100, 100));
    pm->processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, 100, 100));
    EXPECT_TRUE(PanelManagerProbe::overlaysInCorner(*pm));
    // A press that leaves the area disarms the tap.
    const irr::core::vector2d<int> c = corner.getCenter();
    pm->processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, c.X, c.Y));
    pm->processEvent(mouse(irr::EMIE_MOUSE_MOVED, 5, 5));
    // The release is back inside the corner area, yet the excursion to (5, 5) has already
    // cancelled the tap.
    pm->processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, c.X, c.Y));
    EXPECT_TRUE(PanelManagerProbe::overlaysInCorner(*pm));
    pm->processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, c.X, c.Y));
    pm->processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, c.X, c.Y));
    EXPECT_FALSE(PanelManagerProbe::overlaysInCorner(*pm));

    // Switched off, the overlay takes no taps.
    pm->setAttitudeIndicatorOverlay(false, nullptr);
    // Throws away what the taps above logged, so that the last expectation counts just the two
    // events below.
    take();
    pm->processEvent(mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 100, 100));
    pm->processEvent(mouse(irr::EMIE_LMOUSE_LEFT_UP, 100, 100));
    EXPECT_FALSE(PanelManagerProbe::overlaysInCorner(*pm));
    EXPECT_EQ(take(), (Log{"menu", "menu"}));
}

TEST_F(PanelInputTest, ManualWindowTakesTheBackKeyAndGivesItBack) {
    irr::gui::IGUIButton* previous = gui()->addButton(rect<int>(0, 0, 10, 10), nullptr, -1, L"back");
    // Registered before the manual opens, because closing has to restore exactly this button.
    app.context->eventReceiver->setBackButton(previous);
    irr::gui::IGUIWindow* window = PanelManagerProbe::manualWindow(*pm);
    irr::gui::IGUIButton* ok = PanelManagerProbe::manualOkButton(*pm);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(pm->isManualVisible());

    pm->setManualVisible();
    EXPECT_TRUE(pm->isManualVisible());
    EXPECT_EQ(app.context->eventReceiver->getBackButton(), ok);
    EXPECT_EQ(gui()->getFocus(), window);
    // The last child of the root is drawn on top, so this checks that the manual was brought to
    // the front. getLast() returns an iterator, hence the dereference.
    EXPECT_EQ(*gui()->getRootGUIElement()->getChildren().getLast(), window);

    // A dragged window snaps back over the whole screen with the next event.
    window->setRelativePosition(rect<int>(40, 40, 400, 400));
    // The event's kind is not important here; passing through processEvent is what puts the window
    // back.
    pm->processEvent(key(irr::KEY_KEY_A, true));
    EXPECT_EQ(window->getRelativePosition(), PanelManagerProbe::manualWindowRect(*pm));

    pm->processEvent(clicked(ok));
    EXPECT_FALSE(pm->isManualVisible());
    EXPECT_EQ(app.context->eventReceiver->getBackButton(), previous);
    previous->remove();
}

TEST_F(PanelInputTest, BlockingManualRefusesMessagesUntilClosed) {
    // Just the addresses of these two variables are used, as the keys that identify the messages;
    // their values mean nothing.
    char owner = 0;
    char notice = 0;
    pm->setMessage(&owner, "Traffic", PanelManager::YELLOW, -1);
    pm->setMessage(&notice, "Browser starting...", PanelManager::GREY, 5000);
    pm->renderMessage();
    ASSERT_TRUE(pm->isMessageBoxVisible());
    pm->getManualText()->gotoFile("PanelSetup.hti", nullptr);

    // While the manual runs, a message from elsewhere is dropped; the Ok button ends it.
    bool acceptedInside = true;
    menu->onEvent = [&] {
        acceptedInside = pm->isAcceptMessagesEnabled();
        pm->setMessage(&owner, "refused", PanelManager::RED, -1);
    };
    pm->setManualVisible();
    post(key(irr::KEY_KEY_A, true));
    // Has to be queued before the blocking call, which would otherwise have nothing to end it. The
    // key ahead of it makes the hook run while the manual is still open.
    post(clicked(PanelManagerProbe::manualOkButton(*pm)));
    pm->blockForManualExit();

    EXPECT_FALSE(pm->isManualVisible());
    EXPECT_FALSE(acceptedInside);
    // The timed notice went with the opening; the message kept until its owner removes it speaks
    // of something that still stands and is shown again, unchanged, with the next frame.
    EXPECT_EQ(pm->getMessage(&notice), nullptr);
    ASSERT_NE(pm->getMessage(&owner), nullptr);
    // Both setMessage calls use the same key, so the old text shows that the second was refused
    // and did not replace the first.
    EXPECT_EQ(pm->getMessage(&owner)->text, L"Traffic");
    EXPECT_FALSE(pm->isMessageBoxVisible());
    EXPECT_TRUE(pm->isAcceptMessagesEnabled());
    EXPECT_FALSE(app.context->isResizeLocked());
    pm->renderMessage();
    EXPECT_TRUE(pm->isMessageBoxVisible());
}

TEST_F(PanelInputTest, BlockingManualEndsWhenTheDeviceStops) {
    pm->setAcceptMessagesEnabled(false);  // the previous state comes back, whatever it was
    pm->setManualVisible();
    // Closing the device from inside the loop ends it without the Ok button, which is why the
    // manual still counts as visible afterwards.
    menu->onEvent = [&] { app.device->closeDevice(); };
    post(key(irr::KEY_KEY_A, true));
    pm->blockForManualExit();
    EXPECT_TRUE(pm->isManualVisible());
    EXPECT_FALSE(pm->isAcceptMessagesEnabled());
    EXPECT_FALSE(app.context->isResizeLocked());
}

TEST_F(PanelInputTest, DetailsPageTakesEventsBeforeTheRoutingAndKeepsThemFromPanels) {
    addPanel("map", 0);
    DetailsPanel* details = PanelManagerProbe::detailsPanel(*pm);
    ASSERT_TRUE(details->getBackPressedState());

    bool menuVisibleInside = true;
    bool lockedInside = false;
    // The menu hears both posted events, so the hook runs twice and the second values remain. The
    // checks therefore show that the menu is still hidden and resizing still locked while the
    // closing event is being routed.
    menu->onEvent = [&] {
        menuVisibleInside = menu->isVisible();
        lockedInside = app.context->isResizeLocked();
    };
    post(key(irr::KEY_KEY_A, true));
    post(key(irr::KEY_ESCAPE, false));  // the details panel's back action
    // Blocks until the escape release queued above is handled; "map:hide" comes first in the log
    // because the GUI is hidden before any event is taken.
    pm->showDetails(12345);

    // The key event reached the menu but no page panel; the closing event then went through the
    // normal routing with the page closed.
    EXPECT_EQ(take(), (Log{"map:hide", "menu", "menu", "map"}));
    EXPECT_FALSE(menuVisibleInside);
    EXPECT_TRUE(lockedInside);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(details->getBackPressedState());
    EXPECT_EQ(details->getChartElementId(), 12345);
    EXPECT_FALSE(app.context->isResizeLocked());
}

TEST_F(PanelInputTest, WithoutDetailsPanelShowDetailsOnlyHidesGUI) {
    addPanel("map", 0);
    PanelManagerProbe::setDetailsPanel(*pm, nullptr);
    pm->showDetails(7);
    EXPECT_EQ(take(), (Log{"map:hide"}));
    // With no details page to return from, nothing brings the menu back, yet it is still asked
    // first about the next event.
    EXPECT_FALSE(menu->isVisible());
    // No details panel, no panel input.
    pm->processEvent(key(irr::KEY_KEY_A, true));
    EXPECT_EQ(take(), (Log{"menu"}));
}

TEST_F(PanelInputTest, AMLManualPageOpensItsOwnBox) {
    testing::internal::CaptureStdout();
    pm->gotoAMLManualPage("welcome.aml");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("goto aml: welcome.aml\n"), std::string::npos);

    // The cast gives null if the topmost element is of another type, so the assertion covers both
    // the box's type and its place in front.
    auto* box = dynamic_cast<AMLBox*>(*gui()->getRootGUIElement()->getChildren().getLast());
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->getButton(), nullptr);
    EXPECT_EQ(std::wstring(box->getButton()->getText()), L"OK");
    // The button's id carries its skin style, so comparing ids checks the look.
    EXPECT_EQ(box->getButton()->getID(), app.context->skin->getButtonStyle("lightNormal"));
    EXPECT_TRUE(box->isNotClipped());
}

TEST_F(PanelInputTest, VisibleElementHitTest) {
    irr::gui::IGUIElement* parent = gui()->addStaticText(L"", rect<int>(0, 0, 100, 100));
    // A child of the first element, but lying wholly outside its rectangle. The parent starts at
    // (0, 0), so the child's relative coordinates are also its screen coordinates.
    irr::gui::IGUIElement* child = gui()->addStaticText(L"", rect<int>(200, 200, 300, 300), false, true, parent);
    struct Case {
        const char* name;
        bool parentVisible, childVisible;
        int x, y;
        bool expected;
    };
    const Case cases[] = {
        {"inside, lower-right bound", true, true, 100, 100, true},
        {"outside both", true, true, 150, 150, false},
        {"child outside the parent's rectangle", true, true, 250, 250, true},
        {"hidden child", true, false, 250, 250, false},
        {"hidden parent hides its children", false, true, 250, 250, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        parent->setVisible(c.parentVisible);
        child->setVisible(c.childVisible);
        // The search starts at the parent and must descend even where the parent's own rectangle
        // misses: (250, 250) is outside 0 to 100 but inside the child's 200 to 300.
        EXPECT_EQ(PanelManager::isVisibleGUIElementAtMousePosition(parent, {c.x, c.y}), c.expected);
    }
    EXPECT_FALSE(PanelManager::isVisibleGUIElementAtMousePosition(nullptr, {0, 0}));
    // Removes the child too, since the parent holds it.
    parent->remove();
}

}  // namespace

}  // namespace panel_input_test

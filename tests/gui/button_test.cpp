// The push button: which press-and-release gestures make a click, what reaches the parent and in
// which order, how it draws its pane, and (on a real window) that the skin style named by its id
// paints it.
#include <IVideoDriver.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulGUIButton.h"
#include "gui/Drawer2D.h"
#include "GLTestWindow.h"
#include "gui/Skin.h"
#include "WidgetTestKit.h"

using namespace irr;

namespace {

using widgetkit::WidgetFixture;
using P = core::position2d<s32>;

// The button at (100, 100)-(200, 150) of the fixture's parent, face: one spacer child.
struct ButtonFixture : WidgetFixture {
    // Both faces stay reachable through the fixture so that a test can ask about their visibility
    // and position; a second call replaces them. Without a parent given, the button goes into the
    // fixture's own parent, which logs the events that reach it.
    BeautifulGUIButton* make(s32 id = -1, gui::IGUIElement* in = nullptr) {
        face = new EmptyGUIElement(env, 1.f, 1.f, 1.f, 1.f, false, false, -1, nullptr, nullptr,
                                   core::rect<s32>(0, 0, 10, 10));
        activeFace = new EmptyGUIElement(env, 1.f, 1.f, 1.f, 1.f, false, false, -1, nullptr, nullptr,
                                         core::rect<s32>(0, 0, 10, 10));
        auto* button = new BeautifulGUIButton(env, 1.f, 2.f, false, true, false, {face}, {activeFace}, id, nullptr,
                                              in ? in : parent, core::rect<s32>(100, 100, 201, 151));
        // Brings the absolute rectangle up to date before a test posts its first event, since
        // presses and releases are given in absolute coordinates.
        button->updateAbsolutePosition();
        return button;
    }
    // Reads the log of the fixture's parent. A test that puts the button into another parent asks
    // that parent instead.
    size_t clicks() const { return parent->gui(gui::EGET_BUTTON_CLICKED).size(); }
    // Both faces are null until make() has run.
    EmptyGUIElement* face = nullptr;
    EmptyGUIElement* activeFace = nullptr;
};

// A click needs press and release on the button with no departure in between. The rectangle ends
// at (201, 151) and that corner still belongs to it, so (201, 151) clicks and (202, 152) does not.
TEST(BeautifulGUIButton, GesturesThatClickAndGesturesThatDoNot) {
    struct Case {
        const char* what;
        std::vector<P> points;  // press at the first, moves, release at the last
        size_t clicks;
    } cases[] = {
        {"tap in the middle", {{150, 125}, {150, 125}}, 1},
        {"release on the lower-right corner (corners count)", {{150, 125}, {201, 151}}, 1},
        {"release on the first pixel", {{150, 125}, {100, 100}}, 1},
        {"small wiggle on the button", {{150, 125}, {160, 130}, {140, 120}}, 1},
        {"slide off and release outside", {{150, 125}, {250, 125}}, 0},
        {"slide off and back, release on the button", {{150, 125}, {250, 125}, {150, 125}}, 0},
        {"press outside, slide on, release on the button", {{50, 50}, {150, 125}}, 0},
        {"release one pixel past the corner", {{150, 125}, {202, 152}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fixture for each row keeps the click count and the pressed state of one gesture
        // out of the next.
        ButtonFixture f;
        ASSERT_NE(f.device, nullptr);
        BeautifulGUIButton* button = f.make();
        // The pointer first travels to the starting point, as a real mouse would, and only then
        // presses.
        f.post(EMIE_MOUSE_MOVED, c.points.front().X, c.points.front().Y);
        f.post(EMIE_LMOUSE_PRESSED_DOWN, c.points.front().X, c.points.front().Y);
        // Starts at 1 because the first point has had its move and press. The last point gets a
        // move too, so the release comes where the pointer already is: the wiggle row moves to
        // (160, 130), then to (140, 120), and is released there.
        for (size_t i = 1; i < c.points.size(); ++i) f.post(EMIE_MOUSE_MOVED, c.points[i].X, c.points[i].Y);
        f.post(EMIE_LMOUSE_LEFT_UP, c.points.back().X, c.points.back().Y);
        // Asserted rather than expected, because the block below takes element 0 of the list of
        // clicks.
        ASSERT_EQ(f.clicks(), c.clicks);
        if (c.clicks) {
            const auto click = f.parent->gui(gui::EGET_BUTTON_CLICKED)[0];
            EXPECT_EQ(click.Caller, button);
            EXPECT_EQ(click.Element, nullptr);
        }
        // Holds for the rows without a click as well: a release outside must not leave the button
        // looking pressed.
        EXPECT_FALSE(button->isButtonPressed());
    }
}

TEST(BeautifulGUIButton, ClickCallbackAndReleaseComeBeforeTheClickEvent) {
    ButtonFixture f;
    ASSERT_NE(f.device, nullptr);
    BeautifulGUIButton* button = f.make();
    std::vector<std::string> order;
    // The callback writes down how many clicks and releases the parent has seen at the moment it
    // runs, so the text in the log proves the order and not just the call.
    button->setOnClickCallback([&](IAggregatableGUIElement* e) {
        EXPECT_EQ(e, button);
        order.push_back("callback, clicks so far " + std::to_string(f.clicks()) + ", releases so far " +
                        std::to_string(f.parent->mouse(EMIE_LMOUSE_LEFT_UP)));
    });
    f.gesture({{150, 125}});
    // One tap gives one call; the assertion also guards the access to order[0].
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0], "callback, clicks so far 0, releases so far 0");
    EXPECT_EQ(f.clicks(), 1u);
    // The release went on up to the parent before the click event.
    size_t release = 0, click = 0;
    // Finds the places of the release and of the click in the parent's log. Should no click be
    // found, its index stays 0 and the strict comparison below fails.
    for (size_t i = 0; i < f.parent->events.size(); ++i) {
        const SEvent& e = f.parent->events[i];
        if (e.EventType == EET_MOUSE_INPUT_EVENT && e.MouseInput.Event == EMIE_LMOUSE_LEFT_UP) release = i;
        if (e.EventType == EET_GUI_EVENT && e.GUIEvent.EventType == gui::EGET_BUTTON_CLICKED) click = i;
    }
    EXPECT_LT(release, click);
}

TEST(BeautifulGUIButton, ScrolledAwayBetweenPressAndReleaseDoesNotClick) {
    ButtonFixture f;
    ASSERT_NE(f.device, nullptr);
    BeautifulGUIButton* button = f.make();
    f.post(EMIE_LMOUSE_PRESSED_DOWN, 150, 125);
    EXPECT_TRUE(button->isButtonPressed());
    // The button now spans y 40 to 91, so a release at y 125 misses it although the pointer itself
    // never moved.
    button->setRelativePosition(core::rect<s32>(100, 40, 201, 91));  // up by more than its height
    f.post(EMIE_LMOUSE_LEFT_UP, 150, 125);
    EXPECT_EQ(f.clicks(), 0u);

    // Moved by less: the release lies on both rectangles and clicks.
    f.post(EMIE_LMOUSE_PRESSED_DOWN, 150, 80);
    // The press at y 80 hit the span 40 to 91, and the new span 60 to 111 still contains 80.
    button->setRelativePosition(core::rect<s32>(100, 60, 201, 111));
    f.post(EMIE_LMOUSE_LEFT_UP, 150, 80);
    EXPECT_EQ(f.clicks(), 1u);
}

TEST(BeautifulGUIButton, HiddenAncestorOrDisabledButtonGivesNoClick) {
    ButtonFixture f;
    ASSERT_NE(f.device, nullptr);
    // The holder starts at the origin, so the button keeps the absolute rectangle it has in the
    // other tests and (150, 125) still hits it.
    auto* holder = new layoutkit::RecordingParent(f.env, core::rect<s32>(0, 0, 1000, 625));
    f.parent->addChild(holder);
    BeautifulGUIButton* button = f.make(-1, holder);
    const SEvent press = layoutkit::mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 150, 125);
    const SEvent release = layoutkit::mouseEvent(EMIE_LMOUSE_LEFT_UP, 150, 125);

    // Events are handed straight to the button here, so its own checks decide the outcome and not
    // the routing of the events.
    button->OnEvent(press);
    // Only the ancestor is hidden; the button's own visible flag stays set, so the button has to
    // take its ancestors into account at the release.
    holder->setVisible(false);
    button->OnEvent(release);
    EXPECT_EQ(holder->gui(gui::EGET_BUTTON_CLICKED).size(), 0u);
    EXPECT_EQ(holder->mouse(EMIE_LMOUSE_LEFT_UP), 1u) << "the container still passes the release on";

    holder->setVisible(true);
    // Here the button is disabled before the press, so the press is not even taken up and the
    // release has nothing to complete.
    button->setEnabled(false);
    button->OnEvent(press);
    EXPECT_FALSE(button->isButtonPressed());
    button->OnEvent(release);
    EXPECT_EQ(holder->gui(gui::EGET_BUTTON_CLICKED).size(), 0u);

    // A button inside a disabled sub-element container takes the container's state.
    button->setEnabled(true);
    // For a sub-element the engine's isEnabled() asks the parent as well; without this flag the
    // button would report only its own state and the disabled holder would not matter.
    button->setSubElement(true);
    holder->setEnabled(false);
    button->OnEvent(press);
    button->OnEvent(release);
    EXPECT_EQ(holder->gui(gui::EGET_BUTTON_CLICKED).size(), 0u);

    // The counter-check: the same two events click once the holder is enabled, so the zeros above
    // come from the states and not from the events.
    holder->setEnabled(true);
    button->OnEvent(press);
    button->OnEvent(release);
    EXPECT_EQ(holder->gui(gui::EGET_BUTTON_CLICKED).size(), 1u);
}

TEST(BeautifulGUIButton, ActiveStateIsCodesAloneAndShowsTheActivatedFace) {
    ButtonFixture f;
    ASSERT_NE(f.device, nullptr);
    BeautifulGUIButton* button = f.make();
    f.gesture({{150, 125}});
    EXPECT_FALSE(button->isActive()) << "a click does not activate";
    // Exactly one of the two faces is visible after the next frame, the activated one while the
    // button is active.
    button->setActive(true);
    f.frame();
    EXPECT_TRUE(f.activeFace->isVisible());
    EXPECT_FALSE(f.face->isVisible());
    f.gesture({{150, 125}});
    EXPECT_TRUE(button->isActive()) << "nor deactivate";
    // One click from each gesture: being active does not keep the button from clicking.
    EXPECT_EQ(f.clicks(), 2u);
}

TEST(BeautifulGUIButton, DrawsTheButtonPaneNotTheContainerPane) {
    ButtonFixture f;
    ASSERT_NE(f.device, nullptr);
    // The id under which the skin has a container pane extension: a container with it draws the
    // pane, the button must not.
    BeautifulGUIButton* button = f.make(layoutkit::PANE_ID);
    f.frame();
    auto panes = f.recording->of('S');
    ASSERT_EQ(panes.size(), 1u);
    EXPECT_EQ(panes[0].element, button);
    // The pane covers the whole button rectangle, not just the area of its face.
    EXPECT_EQ(panes[0].rect, core::rect<s32>(100, 100, 201, 151));
    EXPECT_TRUE(f.recordingPane->panes.empty());
    EXPECT_TRUE(f.recording->of('P').empty());

    // The recorder collects calls across frames, so it is emptied before each state is drawn;
    // otherwise the standard pane of the first frame would be counted again.
    f.recording->calls.clear();
    f.post(EMIE_LMOUSE_PRESSED_DOWN, 150, 125);
    f.frame();
    ASSERT_EQ(f.recording->of('P').size(), 1u);
    EXPECT_TRUE(f.recording->of('S').empty());
    // The mouse button is still held here; leaving the rectangle alone is enough to change the
    // pane.
    f.post(EMIE_MOUSE_MOVED, 300, 300);
    f.recording->calls.clear();
    f.frame();
    EXPECT_EQ(f.recording->of('S').size(), 1u) << "sliding off shows the released pane";

    // Disabled: the standard pane, with the element disabled so the skin greys it.
    f.post(EMIE_LMOUSE_LEFT_UP, 300, 300);
    // The gesture was ended by the release above, so what is drawn now depends on the disabled
    // state alone.
    button->setEnabled(false);
    f.recording->calls.clear();
    f.frame();
    // Asked for again because panes still holds the list from the first frame.
    panes = f.recording->of('S');
    ASSERT_EQ(panes.size(), 1u);
    EXPECT_FALSE(panes[0].enabled);

    button->setVisible(false);
    f.recording->calls.clear();
    f.frame();
    EXPECT_TRUE(f.recording->calls.empty());
}

TEST(BeautifulGUIButton, LaysOutAnAddedFaceElementAtTheNextDraw) {
    ButtonFixture f;
    ASSERT_NE(f.device, nullptr);
    BeautifulGUIButton* button = f.make();
    auto* second = new EmptyGUIElement(f.env, 1.f, 1.f, 1.f, 1.f, false, false, -1, nullptr, nullptr,
                                       core::rect<s32>(0, 0, 10, 10));
    // No layout call follows; drawing the frame has to notice the new child.
    button->addSubElement(second);
    f.frame();
    // Side by side, each half of the face.
    EXPECT_EQ(f.face->getAbsolutePosition().UpperLeftCorner, P(100, 100));
    // Equal ratios split the width of 101 in two, so the second element starts 50 pixels after the
    // first, at x 150.
    EXPECT_EQ(second->getAbsolutePosition().UpperLeftCorner, P(150, 100));
}

// --- on a real OpenGL window ---

TEST(BeautifulGUIButtonRendering, SkinStyleChosenByNameColoursTheButton) {
    // Two buttons 140 pixels wide, at x 10 to 150 and 170 to 310, leave a gap in which the
    // background can be sampled at x 160.
    GLTestWindow win({320, 160});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    IrrlichtDevice* device = win.device();
    gui::IGUIEnvironment* env = device->getGUIEnvironment();
    // Static state outlives a window, so it is reset before this device is used and again at the
    // end.
    Drawer2D::initStaticVars();
    auto drawer = std::make_unique<Drawer2D>(device);
    // The folder given for skin files does not exist, so the colours checked below cannot come
    // from image files.
    Skin* skin = new Skin(
        env->createSkin(gui::EGST_WINDOWS_CLASSIC), device, drawer.get(),
        [](const std::string& name) { return "/nonexistent-skin-folder/" + name; }, Skin::MODERN_DARK);
    env->setSkin(skin);
    const video::SColor red(255, 220, 20, 20), green(255, 20, 200, 20);
    const video::SColor reds[4] = {red, red, red, red}, greens[4] = {green, green, green, green};
    // With four equal colours the gradient is flat, and one sample in the middle stands for the
    // button's colour.
    skin->addButtonStyle("test-red", ButtonStyle(ButtonStyle::GRADIENT, reds, nullptr, nullptr, 0.f));
    skin->addButtonStyle("test-green", ButtonStyle(ButtonStyle::GRADIENT, greens, nullptr, nullptr, 0.f));

    // The value that getButtonStyle returns for a name is passed as the element id; that is the
    // link between button and style.
    new BeautifulGUIButton(env, 1.f, 1.f, false, true, false, {}, {}, skin->getButtonStyle("test-red"), nullptr,
                           nullptr, core::rect<s32>(10, 10, 150, 150));
    new BeautifulGUIButton(env, 1.f, 1.f, false, true, false, {}, {}, skin->getButtonStyle("test-green"), nullptr,
                           nullptr, core::rect<s32>(170, 10, 310, 150));

    const video::SColor background(255, 0, 0, 0);
    ASSERT_TRUE(win.driver()->beginScene(true, true, background));
    env->drawAll();
    // Pixels are read before endScene(), because swapping the buffers leaves the content of the
    // back buffer undefined.
    win.expectPixels({
        {"red button", 80, 80, red},
        {"green button", 240, 80, green},
        {"between the buttons", 160, 80, background},
    });
    win.driver()->endScene();
    // The order matters: the elements go first, then the environment lets go of the skin, then the
    // test gives up its own reference, and the drawer goes last because the skin was given a plain
    // pointer to it.
    env->clear();
    env->setSkin(skin->getParentSkin());
    skin->drop();
    drawer.reset();
    Drawer2D::initStaticVars();
}

}  // namespace

// The element run by function objects: the order of its callbacks against the layout base, what
// a consuming event callback stops, post-render for hidden elements, collapsing and clean-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/CallbackInsertGUIElement.h"
#include "WidgetTestKit.h"

using namespace irr;

namespace {

using widgetkit::WidgetFixture;

// A child that logs its draw and post-render calls.
class LoggingChild : public gui::IGUIElement {
public:
    // The base constructor has already attached the child to its parent, which holds a reference,
    // so drop() leaves the parent as sole owner and a test need not keep the pointer. A null
    // parent is not allowed: drop() would then destroy the object while it is being constructed.
    LoggingChild(gui::IGUIEnvironment* environment, gui::IGUIElement* parent, std::vector<std::string>* logIn)
        : gui::IGUIElement(gui::EGUIET_ELEMENT, environment, parent, -1, core::rect<s32>(0, 0, 5, 5)), log(logIn) {
        drop();
    }
    void draw() override { log->push_back("child draw"); }
    void OnPostRender(u32 timeMs) override { log->push_back("child post " + std::to_string(timeMs)); }
    // Borrowed from the test; it has to exist for as long as the child can be drawn or
    // post-rendered.
    std::vector<std::string>* log;
};

TEST(CallbackInsertGUIElement, ShortFormCoversItsParentAndRunsDrawBeforeTheChildren) {
    WidgetFixture f;
    ASSERT_NE(f.device, nullptr);
    // The offset of (50, 60) makes it visible whether the element covers its parent or merely
    // starts at the origin.
    gui::IGUIElement* window = f.env->addStaticText(L"", core::rect<s32>(50, 60, 250, 160), false, false, f.parent);
    std::vector<std::string> log;
    auto* element = new CallbackInsertGUIElement(f.env, window, [&] { log.push_back("draw"); });
    new LoggingChild(f.env, element, &log);
    EXPECT_EQ(element->getAbsolutePosition(), core::rect<s32>(50, 60, 250, 160));
    EXPECT_EQ(element->getID(), -1);
    EXPECT_FALSE(element->getActivableFlag());
    EXPECT_FALSE(element->mustMaintainAspectRatio());

    // The draw callback comes first, so whatever it paints lies behind the children.
    element->draw();
    EXPECT_EQ(log, (std::vector<std::string>{"draw", "child draw"}));

    // The defaults: events go on to the parent, post-render reaches the children.
    log.clear();
    // The point lies on the window, so the release climbs from the element through the window to
    // the recording parent.
    f.gesture({{100, 100}});
    EXPECT_EQ(f.parent->mouse(EMIE_LMOUSE_LEFT_UP), 1u);
    element->OnPostRender(7);
    EXPECT_EQ(log, (std::vector<std::string>{"child post 7"}));
}

TEST(CallbackInsertGUIElement, ConsumingEventCallbackStopsTheEventThere) {
    WidgetFixture f;
    ASSERT_NE(f.device, nullptr);
    // Captured by reference, so one element can be switched from consuming to passing on between
    // two gestures.
    bool consume = true;
    std::vector<SEvent> seen;
    auto* element = new CallbackInsertGUIElement(
        f.env, 1.f, 1.f, 1.f, 1.f, false, true, [] {},
        [&](const SEvent& e) {
            seen.push_back(e);
            return consume;
        },
        [](unsigned int) {}, [] {}, 5, nullptr, f.parent, core::rect<s32>(0, 0, 100, 100));
    int clicks = 0;
    element->setOnClickCallback([&](IAggregatableGUIElement*) { ++clicks; });

    f.gesture({{50, 50}});
    // Besides mouse input the element may receive GUI events such as focus changes, so only mouse
    // events are counted; the comparison adds 0 or 1.
    const auto mouseEvents = [&] {
        size_t n = 0;
        for (const SEvent& e : seen) n += e.EventType == EET_MOUSE_INPUT_EVENT;
        return n;
    };
    EXPECT_EQ(mouseEvents(), 3u) << "move, press and release";
    // Nothing at all reached the parent, neither mouse input nor GUI events.
    EXPECT_TRUE(f.parent->events.empty());
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(element->isActive()) << "no tap tracking for consumed events";

    // The same gesture now runs through the base as well. The counts below are 1 and not 2 because
    // the first gesture left no trace there.
    consume = false;
    f.gesture({{50, 50}});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(element->isActive()) << "an activable element is toggled by the base";
    EXPECT_EQ(f.parent->gui(EGET_AGGREGATABLE_ACTIVE_CHANGED).size(), 1u);
    EXPECT_EQ(f.parent->mouse(EMIE_LMOUSE_LEFT_UP), 1u);
}

// The callback thus works as a timer that keeps running while the element is hidden, whereas
// draw() then does nothing, even when called directly.
TEST(CallbackInsertGUIElement, HiddenElementStillPostRendersButNotItsChildren) {
    WidgetFixture f;
    ASSERT_NE(f.device, nullptr);
    std::vector<std::string> log;
    auto* element = new CallbackInsertGUIElement(
        f.env, f.parent, [&] { log.push_back("draw"); }, [](const SEvent&) { return false; },
        [&](unsigned int t) { log.push_back("post " + std::to_string(t)); });
    new LoggingChild(f.env, element, &log);
    element->setVisible(false);
    element->draw();
    element->OnPostRender(42);
    EXPECT_EQ(log, (std::vector<std::string>{"post 42"}));

    log.clear();
    element->setVisible(true);
    // The element's own callback runs before its children, and both get the same time.
    element->OnPostRender(43);
    EXPECT_EQ(log, (std::vector<std::string>{"post 43", "child post 43"}));
}

TEST(CallbackInsertGUIElement, CollapsedTakesNoRoomButIsNotClipped) {
    WidgetFixture f;
    ASSERT_NE(f.device, nullptr);
    gui::IGUIElement* window = f.env->addStaticText(L"", core::rect<s32>(50, 60, 250, 160), false, false, f.parent);
    auto* element = new CallbackInsertGUIElement(f.env, window, [] {});
    // Called once the element already covers the window of 200 by 100, so the rectangles below
    // show a real change.
    element->collapse();
    // The engine keeps every element at least one pixel wide and high.
    EXPECT_EQ(element->getRelativePosition(), core::rect<s32>(0, 0, 1, 1));
    // The window's corner (50, 60) plus one pixel each way.
    EXPECT_EQ(element->getAbsolutePosition(), core::rect<s32>(50, 60, 51, 61));
    // Without clipping, the one-pixel rectangle does not cut off what is drawn beyond it.
    EXPECT_TRUE(element->isNotClipped());
}

TEST(CallbackInsertGUIElement, SettersReplaceAndOnlyTheLastDeleteCallbackRunsOnce) {
    WidgetFixture f;
    ASSERT_NE(f.device, nullptr);
    std::vector<std::string> log;
    auto* element = new CallbackInsertGUIElement(
        f.env, f.parent, [&] { log.push_back("old draw"); }, [](const SEvent&) { return false; }, [](unsigned int) {},
        [&] { log.push_back("old delete"); });
    // Every callback is replaced before its first use, so any "old" entry in the log would mean
    // that a replaced function still ran.
    element->setDrawCallback([&] { log.push_back("new draw"); });
    element->setOnEventCallback([&](const SEvent&) {
        log.push_back("new event");
        return true;
    });
    element->setOnPostRenderCallback([&](unsigned int) { log.push_back("new post"); });
    element->setDeleteCallback([&] { log.push_back("new delete"); });
    element->draw();
    element->OnEvent(layoutkit::mouseEvent(EMIE_MOUSE_MOVED, 1, 1));
    element->OnPostRender(0);
    // Removing the element here runs the delete callback while log still exists; log is declared
    // after the fixture and is destroyed before it.
    element->remove();
    EXPECT_EQ(log, (std::vector<std::string>{"new draw", "new event", "new post", "new delete"}));
}

TEST(CallbackInsertGUIElement, EmptyFunctionObjectsDoNothingInsteadOfThrowing) {
    WidgetFixture f;
    ASSERT_NE(f.device, nullptr);
    // Calling an empty std::function throws std::bad_function_call, so the element has to test
    // each one before the call.
    auto* element = new CallbackInsertGUIElement(f.env, f.parent, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NO_THROW(element->draw());
    EXPECT_NO_THROW(element->OnPostRender(1));
    // The constructor was given null already; this covers the setter's path too.
    element->setOnEventCallback(nullptr);
    EXPECT_NO_THROW(f.gesture({{10, 10}}));
    // An empty event callback counts as one that returns false, so the release goes on to the
    // parent.
    EXPECT_EQ(f.parent->mouse(EMIE_LMOUSE_LEFT_UP), 1u) << "not consumed";
    EXPECT_NO_THROW(element->remove());
}

}  // namespace

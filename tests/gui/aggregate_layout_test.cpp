// The row and column layout: placement tables, selection events climbing the tree, taps, long
// taps, drag scrolling with coasting on a manual clock, and elements taken away mid-gesture.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gui/AggregateGUIElement.h"
#include "gui/IAggregatableGUIElement.h"
#include "LayoutTestKit.h"

namespace aggregate_layout_test {

namespace {

using namespace irr;
using namespace layoutkit;
using Rect = core::rect<s32>;

EmptyGUIElement* spacer(gui::IGUIEnvironment* env, float space, bool activable = false, s32 id = -1,
                        bool keepRatio = false, float ratio = 1.f) {
    return new EmptyGUIElement(env, space, ratio, space, ratio, keepRatio, activable, id, nullptr, nullptr,
                               Rect(0, 0, 0, 0));
}

AggregateGUIElement* container(gui::IGUIEnvironment* env, gui::IGUIElement* parent, const Rect& rect, bool row,
                               bool scrollable, const std::vector<IAggregatableGUIElement*>& subs,
                               const std::vector<IAggregatableGUIElement*>& activated = {}, s32 id = -1) {
    return new AggregateGUIElement(env, 1.f, 1.f, 1.f, 1.f, false, row, scrollable, subs, activated, false, id, nullptr,
                                   parent, rect);
}

struct LayoutCase {
    const char* name;
    bool row;
    bool scrollable;
    Rect rect;  // the container, relative to a parent at the screen origin
    std::vector<float> spaces;
    std::vector<Rect> expected;  // relative to the container
    s32 overflow;
};

TEST(AggregateLayout, PlacesElementsByTheirShares) {
    const std::vector<LayoutCase> cases = {
        {"column normalised",
         false,
         false,
         Rect(0, 0, 201, 301),
         {1, 1, 2},
         {Rect(0, 0, 200, 75), Rect(0, 75, 200, 150), Rect(0, 150, 200, 300)},
         0},
        {"scrollable column overflows",
         false,
         true,
         Rect(0, 0, 201, 301),
         {0.5f, 0.5f, 0.5f},
         {Rect(0, 0, 200, 150), Rect(0, 150, 200, 300), Rect(0, 300, 200, 450)},
         150},
        {"row along x",
         true,
         false,
         Rect(0, 0, 301, 201),
         {1, 1, 2},
         {Rect(0, 0, 75, 200), Rect(75, 0, 150, 200), Rect(150, 0, 300, 200)},
         0},
        // Thirds of 100: the edges round to the nearest pixel, shared by neighbours.
        {"edges round to nearest",
         false,
         false,
         Rect(0, 0, 51, 101),
         {1, 1, 1},
         {Rect(0, 0, 50, 33), Rect(0, 33, 50, 67), Rect(0, 67, 50, 100)},
         0},
        // Nothing to normalise by: the factor stays 1 instead of dividing by zero (the engine
        // keeps every element at least one pixel high).
        {"spaces summing to zero",
         false,
         false,
         Rect(0, 0, 51, 101),
         {0, 0},
         {Rect(0, 0, 50, 1), Rect(0, 0, 50, 1)},
         0},
        {"scrollable row, short content",
         true,
         true,
         Rect(0, 0, 101, 11),
         {0.25f, 0.25f},
         {Rect(0, 0, 25, 10), Rect(25, 0, 50, 10)},
         0},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutFixture f;
        ASSERT_NE(f.device, nullptr);
        std::vector<IAggregatableGUIElement*> elements;
        for (float s : c.spaces) elements.push_back(spacer(f.env, s));
        AggregateGUIElement* box = container(f.env, f.parent, c.rect, c.row, c.scrollable, elements);
        f.env->drawAll();
        for (size_t i = 0; i < elements.size(); ++i) {
            EXPECT_EQ(elements[i]->getRelativePosition(), c.expected[i]) << "element " << i;
            EXPECT_EQ(elements[i]->getParent(), box);
        }
        EXPECT_EQ(box->getScrollRange(), c.overflow);
        EXPECT_EQ(box->isTrulyScrollable(), c.scrollable && c.overflow > 0);
    }
}

TEST(AggregateLayout, ScrollPositionShiftsEveryElement) {
    LayoutFixture f;
    ASSERT_NE(f.device, nullptr);
    std::vector<IAggregatableGUIElement*> e = {spacer(f.env, 0.5f), spacer(f.env, 0.5f), spacer(f.env, 0.5f)};
    AggregateGUIElement* box = container(f.env, f.parent, Rect(10, 20, 211, 321), false, true, e);
    f.env->drawAll();
    box->setScrollPosition(0.5f);
    // The layout waits for the next frame.
    EXPECT_EQ(e[2]->getRelativePosition(), Rect(0, 300, 200, 450));
    f.env->drawAll();
    EXPECT_EQ(box->getScrollOffset(), -75);
    EXPECT_FLOAT_EQ(box->getScrollPosition(), 0.5f);
    EXPECT_EQ(e[0]->getRelativePosition(), Rect(0, -75, 200, 75));
    EXPECT_EQ(e[2]->getRelativePosition(), Rect(0, 225, 200, 375));
    EXPECT_EQ(e[2]->getAbsolutePosition(), Rect(10, 245, 210, 395));
}

// Elements added after the last layout count for a position set before the next one: the end
// of a list just filled is its last element, not the end of what the list held before.
TEST(AggregateLayout, ScrollPositionCountsElementsAddedSinceTheLayout) {
    LayoutFixture f;
    ASSERT_NE(f.device, nullptr);
    AggregateGUIElement* box = container(f.env, f.parent, Rect(10, 20, 211, 321), false, true, {spacer(f.env, 0.5f)});
    f.env->drawAll();
    EXPECT_EQ(box->getScrollRange(), 0);
    IAggregatableGUIElement* last = nullptr;
    for (int i = 0; i < 3; ++i) box->addSubElement(last = spacer(f.env, 0.5f));
    box->setScrollPosition(1.f);
    f.env->drawAll();
    EXPECT_EQ(box->getScrollOffset(), -300);
    EXPECT_EQ(last->getRelativePosition(), Rect(0, 150, 200, 300));
}

TEST(AggregateLayout, AspectRatioElementsAreCentredInTheirSlot) {
    LayoutFixture f;
    ASSERT_NE(f.device, nullptr);
    // Slots of 100 x 40 and 100 x 40: a square keeps 40 x 40 in the middle; a 5:1 element is
    // limited by the slot's width instead.
    IAggregatableGUIElement* square = spacer(f.env, 1, false, -1, true, 1.f);
    IAggregatableGUIElement* wide = spacer(f.env, 1, false, -1, true, 5.f);
    container(f.env, f.parent, Rect(0, 0, 201, 41), true, false, {square, wide});
    f.env->drawAll();
    EXPECT_EQ(square->getRelativePosition(), Rect(30, 0, 70, 40));
    EXPECT_EQ(wide->getRelativePosition(), Rect(100, 10, 200, 30));
}

TEST(AggregateLayout, NestedContainersLayOutTogether) {
    LayoutFixture f;
    ASSERT_NE(f.device, nullptr);
    IAggregatableGUIElement* left = spacer(f.env, 1);
    IAggregatableGUIElement* right = spacer(f.env, 3);
    AggregateGUIElement* row = container(f.env, nullptr, Rect(0, 0, 0, 0), true, false, {left, right});
    row->setRecommendedSpace(0.5f);
    IAggregatableGUIElement* top = spacer(f.env, 0.5f);
    container(f.env, f.parent, Rect(100, 100, 301, 401), false, false, {top, row});
    f.env->drawAll();
    EXPECT_EQ(row->getAbsolutePosition(), Rect(100, 250, 300, 400));
    // The row is 200 x 150: its main length is 199.
    EXPECT_EQ(left->getAbsolutePosition(), Rect(100, 250, 150, 399));
    EXPECT_EQ(right->getAbsolutePosition(), Rect(150, 250, 299, 399));
}

TEST(AggregateLayout, ElementsAlreadyInsideCanBeListed) {
    LayoutFixture f;
    ASSERT_NE(f.device, nullptr);
    AggregateGUIElement* box = container(f.env, f.parent, Rect(0, 0, 51, 101), false, false, {});
    auto* a = new EmptyGUIElement(f.env, 1, 1, 1, 1, false, false, -1, nullptr, box, Rect(0, 0, 0, 0));
    auto* b = new EmptyGUIElement(f.env, 1, 1, 1, 1, false, false, -1, nullptr, box, Rect(0, 0, 0, 0));
    box->addSubElement(a);
    box->addActivatedSubElement(b);
    box->addSubElement(a);  // listed once only
    box->addSubElement(nullptr);
    box->addSubElement(box);
    EXPECT_EQ(box->getSubElementCount(), 1u);
    EXPECT_EQ(box->getActivatedSubElementCount(), 1u);
    EXPECT_EQ(box->getSubElement(0), a);
    EXPECT_EQ(a->getParent(), box);
    f.env->drawAll();
    EXPECT_EQ(a->getRelativePosition(), Rect(0, 0, 50, 100));
}

TEST(AggregateLayout, ElementWithoutParentJoinsTheRoot) {
    LayoutFixture f;
    ASSERT_NE(f.device, nullptr);
    IAggregatableGUIElement* e = spacer(f.env, 1);
    EXPECT_EQ(e->getParent(), f.env->getRootGUIElement());
    EXPECT_EQ(*f.env->getRootGUIElement()->getChildren().getLast(), e);
    EXPECT_EQ(e->getReferenceCount(), 1);  // the root's
    EXPECT_STREQ(e->getName(), "IAggregatableGUIElement");
}

TEST(AggregatableElement, OtherSpaceKeepsTheAspectRatio) {
    LayoutFixture f;
    ASSERT_NE(f.device, nullptr);
    IAggregatableGUIElement* keeps = spacer(f.env, 0.25f, false, -1, true, 2.f);
    IAggregatableGUIElement* free = spacer(f.env, 0.25f, false, -1, false, 2.f);
    EXPECT_FLOAT_EQ(keeps->getOtherSpaceForAspectRatio(true, 400, 55), 50.f);
    EXPECT_FLOAT_EQ(keeps->getOtherSpaceForAspectRatio(false, 400, 55), 200.f);
    EXPECT_FLOAT_EQ(free->getOtherSpaceForAspectRatio(true, 400, 55), 55.f);
    // The active values apply while active.
    IAggregatableGUIElement* both =
        new EmptyGUIElement(f.env, 0.25f, 2.f, 0.5f, 4.f, true, true, -1, nullptr, nullptr, Rect(0, 0, 0, 0));
    both->setActive(true, false);
    EXPECT_FLOAT_EQ(both->getRecommendedSpace(), 0.5f);
    EXPECT_FLOAT_EQ(both->getOtherSpaceForAspectRatio(true, 400, 55), 50.f);
}

TEST(AggregatableElement, SetActiveNotifiesOnlyChanges) {
    LayoutFixture f;
    ASSERT_NE(f.device, nullptr);
    IAggregatableGUIElement* e =
        new EmptyGUIElement(f.env, 1, 1, 1, 1, false, true, -1, nullptr, f.parent, Rect(0, 0, 10, 10));
    e->setActive(true, true);
    e->setActive(true, true);
    ASSERT_EQ(f.parent->gui(EGET_AGGREGATABLE_ACTIVE_CHANGED).size(), 1u);
    EXPECT_EQ(f.parent->gui(EGET_AGGREGATABLE_ACTIVE_CHANGED)[0].Caller, e);
    EXPECT_EQ(f.parent->gui(EGET_AGGREGATABLE_ACTIVE_CHANGED)[0].Element, f.parent);
    e->setActive(false, false);
    EXPECT_FALSE(e->isActive());
    EXPECT_EQ(f.parent->gui(EGET_AGGREGATABLE_ACTIVE_CHANGED).size(), 1u);
}

struct TapCase {
    const char* name;
    std::vector<std::pair<s32, s32>> moves;  // pointer moves between press and release
    bool locked;
    bool toggles;
    bool clicks;
};

TEST(AggregatableElement, TapsToggleAndClick) {
    // The element covers (100, 100) .. (200, 150); the press is at its centre.
    const std::vector<TapCase> cases = {
        {"plain tap", {}, false, true, true},
        {"move inside", {{190, 140}}, false, true, true},
        {"out and back in", {{300, 125}, {150, 125}}, false, false, false},
        {"locked: clicks only", {}, true, false, true},
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutFixture f;
        ASSERT_NE(f.device, nullptr);
        auto* e = new EmptyGUIElement(f.env, 1, 1, 1, 1, false, true, -1, nullptr, f.parent, Rect(100, 100, 200, 150));
        int clicks = 0;
        e->setOnClickCallback([&clicks](IAggregatableGUIElement*) { ++clicks; });
        e->setActivationLock(c.locked);
        f.post(EMIE_LMOUSE_PRESSED_DOWN, 150, 125);
        for (const auto& m : c.moves) f.post(EMIE_MOUSE_MOVED, m.first, m.second);
        f.post(EMIE_LMOUSE_LEFT_UP, 150, 125);
        EXPECT_EQ(e->isActive(), c.toggles);
        EXPECT_EQ(clicks, c.clicks ? 1 : 0);
        EXPECT_EQ(f.parent->gui(EGET_AGGREGATABLE_ACTIVE_CHANGED).size(), c.toggles ? 1u : 0u);
        // Every pointer event went on to the parent, handled or not.
        EXPECT_EQ(f.parent->mouse(EMIE_LMOUSE_PRESSED_DOWN), 1u);
        EXPECT_EQ(f.parent->mouse(EMIE_LMOUSE_LEFT_UP), 1u);
    }
}

TEST(AggregatableElement, LongTapRunsOnceAtTheFirstFramePastTheDelay) {
    LayoutFixture f;
    ASSERT_NE(f.device, nullptr);
    auto* e = new EmptyGUIElement(f.env, 1, 1, 1, 1, false, true, -1, nullptr, f.parent, Rect(0, 0, 100, 100));
    std::vector<double> longTaps;
    int clicks = 0;
    e->setLongTapCallback([&](IAggregatableGUIElement*) { longTaps.push_back(getSecs()); }, 1.0);
    e->setOnClickCallback([&clicks](IAggregatableGUIElement*) { ++clicks; });
    const double pressedAt = getSecs();
    f.post(EMIE_LMOUSE_PRESSED_DOWN, 50, 50);
    for (int i = 0; i < 15; ++i) {  // 1.5 s at 10 frames per second
        f.clock.advanceMilliSecs(100);
        f.env->drawAll();
    }
    ASSERT_EQ(longTaps.size(), 1u);
    EXPECT_NEAR(longTaps[0] - pressedAt, 1.1, 1e-6);
    f.post(EMIE_LMOUSE_LEFT_UP, 50, 50);
    EXPECT_FALSE(e->isActive());
    EXPECT_EQ(clicks, 0);
}

TEST(AggregatableElement, DefaultLongTapDelayIsEffectivelyNever) {
    LayoutFixture f;
    ASSERT_NE(f.device, nullptr);
    auto* e = new EmptyGUIElement(f.env, 1, 1, 1, 1, false, true, -1, nullptr, f.parent, Rect(0, 0, 100, 100));
    f.post(EMIE_LMOUSE_PRESSED_DOWN, 50, 50);
    f.clock.advanceSecs(999);
    f.env->drawAll();
    EXPECT_TRUE(e->isPressed());
}

TEST(AggregatableElement, HighlightFollowsStateAndId) {
    LayoutFixture f;
    ASSERT_NE(f.device, nullptr);
    auto* lit =
        new EmptyGUIElement(f.env, 1, 1, 1, 1, false, true, HIGHLIGHT_ID, nullptr, f.parent, Rect(0, 0, 100, 100));
    auto* plain =
        new EmptyGUIElement(f.env, 1, 1, 1, 1, false, true, NO_EXTENSION_ID, nullptr, f.parent, Rect(200, 0, 300, 100));
    // A child of the element without extension still draws: its own highlight shows it.
    auto* child = new EmptyGUIElement(f.env, 1, 1, 1, 1, false, true, HIGHLIGHT_ID, nullptr, plain, Rect(0, 0, 10, 10));
    child->setActive(true, false);
    plain->setActive(true, false);

    auto kinds = [&](gui::IGUIElement* element) {
        std::string out;
        for (const auto& call : f.highlight->calls)
            if (call.element == element) out += call.kind;
        f.highlight->calls.clear();
        return out;
    };
    f.env->drawAll();
    EXPECT_EQ(kinds(lit), "");
    f.post(EMIE_LMOUSE_PRESSED_DOWN, 50, 50);
    f.env->drawAll();
    EXPECT_EQ(kinds(lit), "P");
    lit->setActive(true, false);
    f.env->drawAll();
    EXPECT_EQ(kinds(lit), "A");  // active wins over pressed
    f.env->drawAll();
    EXPECT_EQ(kinds(plain), "");
    f.env->drawAll();
    EXPECT_EQ(kinds(child), "A");
}

// A column of three activable elements and one activated element, under the recording parent.
struct SelectionFixture : LayoutFixture {
    SelectionFixture() {
        for (int i = 0; i < 3; ++i) items.push_back(spacer(env, 1, true));
        extra = spacer(env, 1, true);
        box = container(env, parent, Rect(0, 0, 101, 301), false, false, items, {extra});
        env->drawAll();
    }
    void tap(IAggregatableGUIElement* e) {
        const core::position2di c = e->getAbsolutePosition().getCenter();
        post(EMIE_LMOUSE_PRESSED_DOWN, c.X, c.Y);
        post(EMIE_LMOUSE_LEFT_UP, c.X, c.Y);
        frame();
    }
    std::vector<IAggregatableGUIElement*> items;
    IAggregatableGUIElement* extra = nullptr;
    AggregateGUIElement* box = nullptr;
};

TEST(AggregateSelection, SingleSelectionReportsTheActivatedElementOnce) {
    SelectionFixture f;
    ASSERT_NE(f.device, nullptr);
    // The application's receiver, at the root of the tree, gets the report too.
    struct Receiver : IEventReceiver {
        bool OnEvent(const SEvent& e) override {
            if (e.EventType == EET_GUI_EVENT && e.GUIEvent.EventType == gui::EGET_LISTBOX_CHANGED)
                elements.push_back(e.GUIEvent.Element);
            return false;
        }
        std::vector<gui::IGUIElement*> elements;
    } receiver;
    f.device->setEventReceiver(&receiver);

    f.extra->setActive(true, false);
    f.tap(f.items[0]);
    f.tap(f.items[2]);
    EXPECT_FALSE(f.items[0]->isActive());
    EXPECT_TRUE(f.items[2]->isActive());
    EXPECT_FALSE(f.extra->isActive());  // the activated list is cleared as well
    EXPECT_EQ(f.box->getSingleSelected(), 2);

    const auto changes = f.parent->gui(gui::EGET_LISTBOX_CHANGED);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].Caller, f.box);
    EXPECT_EQ(changes[0].Element, f.items[0]);
    EXPECT_EQ(changes[1].Element, f.items[2]);
    // The activation event itself stops at the container.
    EXPECT_TRUE(f.parent->gui(EGET_AGGREGATABLE_ACTIVE_CHANGED).empty());
    EXPECT_EQ(receiver.elements, (std::vector<gui::IGUIElement*>{f.items[0], f.items[2]}));
    f.device->setEventReceiver(nullptr);
}

TEST(AggregateSelection, MultiSelectableKeepsOthersAndStillReports) {
    SelectionFixture f;
    ASSERT_NE(f.device, nullptr);
    f.box->setMultiSelectable(true);
    f.tap(f.items[0]);
    f.tap(f.items[1]);
    EXPECT_TRUE(f.items[0]->isActive());
    EXPECT_TRUE(f.items[1]->isActive());
    EXPECT_EQ(f.box->getSingleSelected(), 0);
    EXPECT_EQ(f.parent->gui(gui::EGET_LISTBOX_CHANGED).size(), 2u);
    // Deactivating by a second tap is reported too.
    f.tap(f.items[0]);
    EXPECT_FALSE(f.items[0]->isActive());
    EXPECT_EQ(f.parent->gui(gui::EGET_LISTBOX_CHANGED).size(), 3u);
}

TEST(AggregateSelection, ActivationFromAStrangerIsReportedButChangesNothing) {
    SelectionFixture f;
    ASSERT_NE(f.device, nullptr);
    f.items[1]->setActive(true, false);
    auto* stranger = spacer(f.env, 1, true);
    SEvent event{};
    event.EventType = EET_GUI_EVENT;
    event.GUIEvent.Caller = stranger;
    event.GUIEvent.Element = f.box;
    event.GUIEvent.EventType = EGET_AGGREGATABLE_ACTIVE_CHANGED;
    stranger->setActive(true, false);
    EXPECT_TRUE(f.box->OnEvent(event));
    EXPECT_TRUE(f.items[1]->isActive());
    ASSERT_EQ(f.parent->gui(gui::EGET_LISTBOX_CHANGED).size(), 1u);
    EXPECT_EQ(f.parent->gui(gui::EGET_LISTBOX_CHANGED)[0].Element, stranger);
}

TEST(AggregateSelection, SingleSelectedIgnoresTheActivatedList) {
    SelectionFixture f;
    ASSERT_NE(f.device, nullptr);
    f.extra->setActive(true, false);
    s32 out = 99;
    EXPECT_EQ(f.box->getSingleSelected(&out), -1);
    EXPECT_EQ(out, 99);
    f.items[1]->setActive(true, false);
    EXPECT_EQ(f.box->getSingleSelected(&out), 1);
    EXPECT_EQ(out, 1);
}

TEST(AggregateSelection, ContainerActivationSwapsTheVisibleSet) {
    SelectionFixture f;
    ASSERT_NE(f.device, nullptr);
    EXPECT_FALSE(f.extra->isVisible());
    f.box->setActive(true);
    EXPECT_TRUE(f.extra->isVisible());
    for (auto* e : f.items) EXPECT_FALSE(e->isVisible());
    f.box->setActive(false);
    EXPECT_FALSE(f.extra->isVisible());
    for (auto* e : f.items) EXPECT_TRUE(e->isVisible());
    // The container's own activation event reaches its parent both times.
    EXPECT_EQ(f.parent->gui(EGET_AGGREGATABLE_ACTIVE_CHANGED).size(), 2u);

    // Without activated elements only the state changes.
    auto* plainItem = spacer(f.env, 1);
    auto* plainBox = container(f.env, f.parent, Rect(0, 0, 10, 10), false, false, {plainItem});
    plainBox->setActive(true);
    EXPECT_TRUE(plainBox->isActive());
    EXPECT_TRUE(plainItem->isVisible());
}

TEST(AggregateSelection, ClickCallbackMayRemoveItsElement) {
    SelectionFixture f;
    ASSERT_NE(f.device, nullptr);
    f.items[1]->setOnClickCallback([](IAggregatableGUIElement* e) { e->remove(); });
    f.tap(f.items[1]);
    EXPECT_EQ(f.box->getSubElementCount(), 2u);
    EXPECT_EQ(f.box->getSubElement(1), f.items[2]);
    f.env->drawAll();
    EXPECT_EQ(f.items[2]->getRelativePosition(), Rect(0, 150, 100, 300));
}

// A scrollable column 600 pixels high with eight elements of a quarter each: 1198 pixels of
// content, a range of 599.
struct ScrollFixture : LayoutFixture {
    ScrollFixture() {
        for (int i = 0; i < 8; ++i) items.push_back(spacer(env, 0.25f, true));
        box = container(env, parent, Rect(0, 0, 201, 600), false, true, items);
        env->drawAll();
    }
    std::vector<IAggregatableGUIElement*> items;
    AggregateGUIElement* box = nullptr;
};

TEST(AggregateScrolling, DragFollowsThePointerAndLocksAfterOneHundredth) {
    struct Case {
        s32 drag;
        bool locked;
    };
    for (const Case& c : {Case{5, false}, Case{7, true}}) {
        SCOPED_TRACE(c.drag);
        ScrollFixture f;
        ASSERT_NE(f.device, nullptr);
        ASSERT_EQ(f.box->getScrollRange(), 599);
        int clicks = 0;
        f.items[0]->setOnClickCallback([&clicks](IAggregatableGUIElement*) { ++clicks; });
        f.post(EMIE_LMOUSE_PRESSED_DOWN, 100, 75);
        f.post(EMIE_MOUSE_MOVED, 100, 75 - c.drag);
        EXPECT_EQ(f.box->getScrollOffset(), -c.drag);
        EXPECT_EQ(f.items[0]->isActivationLocked(), c.locked);
        EXPECT_EQ(f.items[7]->isActivationLocked(), c.locked);
        f.frame();
        EXPECT_EQ(f.items[0]->getRelativePosition().UpperLeftCorner.Y, -c.drag);
        f.post(EMIE_LMOUSE_LEFT_UP, 100, 75 - c.drag);
        // The point stayed on the moved element: the click runs either way, the toggle only
        // for a tap.
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(f.items[0]->isActive(), !c.locked);
        EXPECT_FALSE(f.items[0]->isActivationLocked());
    }
}

TEST(AggregateScrolling, ReleaseOnAnElementThatRemovesItselfStillEndsTheDrag) {
    ScrollFixture f;
    ASSERT_NE(f.device, nullptr);
    f.items[0]->setOnClickCallback([](IAggregatableGUIElement* e) { e->remove(); });
    f.post(EMIE_LMOUSE_PRESSED_DOWN, 100, 75);
    f.post(EMIE_MOUSE_MOVED, 100, 65);
    ASSERT_TRUE(f.items[1]->isActivationLocked());
    f.post(EMIE_LMOUSE_LEFT_UP, 100, 65);
    EXPECT_EQ(f.box->getSubElementCount(), 7u);
    EXPECT_FALSE(f.items[1]->isActivationLocked());
}

TEST(AggregateScrolling, DragStopsAtTheEnds) {
    ScrollFixture f;
    ASSERT_NE(f.device, nullptr);
    f.post(EMIE_LMOUSE_PRESSED_DOWN, 100, 300);
    f.post(EMIE_MOUSE_MOVED, 100, 350);
    EXPECT_EQ(f.box->getScrollOffset(), 0);
    f.post(EMIE_MOUSE_MOVED, 100, -900);
    EXPECT_EQ(f.box->getScrollOffset(), -599);
    EXPECT_FLOAT_EQ(f.box->getScrollPosition(), 1.f);
}

// Drags up by step pixels per 40 ms frame for the given frames, then lets go; returns the
// offsets of the following frames.
std::vector<s32> flick(ScrollFixture& f, s32 startY, s32 step, int frames, int framesAfter) {
    s32 y = startY;
    f.post(EMIE_LMOUSE_PRESSED_DOWN, 100, y);
    for (int i = 0; i < frames; ++i) {
        y -= step;
        f.post(EMIE_MOUSE_MOVED, 100, y);
        f.frame();
    }
    f.post(EMIE_LMOUSE_LEFT_UP, 100, y);
    std::vector<s32> offsets;
    for (int i = 0; i < framesAfter; ++i) {
        f.frame();
        offsets.push_back(f.box->getScrollOffset());
    }
    return offsets;
}

TEST(AggregateScrolling, ReleaseAfterAFastDragCoastsForAtMostOneSecond) {
    ScrollFixture f;
    ASSERT_NE(f.device, nullptr);
    // 20 pixels per 40 ms: 500 pixels per second at the release.
    const s32 released = -100;
    const std::vector<s32> offsets = flick(f, 500, 20, 5, 40);
    // Each step is no longer than the one before, and the content moves on past the release.
    s32 previous = released;
    s32 previousStep = 1 << 30;
    for (s32 o : offsets) {
        const s32 step = previous - o;
        EXPECT_GE(step, 0);
        EXPECT_LE(step, previousStep + 1);  // rounding to whole pixels
        previousStep = step;
        previous = o;
    }
    const s32 coasted = released - offsets.back();
    // 500 px/s decaying as (1 - t)^3 covers about a quarter of 500 pixels.
    EXPECT_GT(coasted, 80);
    EXPECT_LT(coasted, 140);
    // Nothing moves after the second is over (25 frames of 40 ms).
    EXPECT_EQ(offsets[26], offsets.back());
    EXPECT_FLOAT_EQ(f.box->getScrollPosition(), static_cast<float>(offsets.back()) / -599.f);
}

TEST(AggregateScrolling, CoastingStopsAtTheEnd) {
    ScrollFixture f;
    ASSERT_NE(f.device, nullptr);
    f.box->setScrollPosition(0.75f);
    f.env->drawAll();
    const std::vector<s32> offsets = flick(f, 500, 20, 5, 30);
    for (s32 o : offsets) EXPECT_GE(o, -599);
    EXPECT_EQ(offsets.back(), -599);
    // Dragging back now starts from the end, not from beyond it.
    f.post(EMIE_LMOUSE_PRESSED_DOWN, 100, 300);
    f.post(EMIE_MOUSE_MOVED, 100, 310);
    EXPECT_EQ(f.box->getScrollOffset(), -589);
    f.post(EMIE_LMOUSE_LEFT_UP, 100, 310);
}

TEST(AggregateScrolling, APressWhileCoastingStopsItAndSelectsNothing) {
    ScrollFixture f;
    ASSERT_NE(f.device, nullptr);
    flick(f, 500, 20, 5, 2);
    const s32 at = f.box->getScrollOffset();
    // The tap lands on whatever element is under the pointer now.
    f.post(EMIE_LMOUSE_PRESSED_DOWN, 100, 300);
    f.frame();
    f.frame();
    EXPECT_EQ(f.box->getScrollOffset(), at);
    f.post(EMIE_LMOUSE_LEFT_UP, 100, 300);
    for (auto* e : f.items) EXPECT_FALSE(e->isActive());
    EXPECT_TRUE(f.parent->gui(gui::EGET_LISTBOX_CHANGED).empty());
    // The next tap selects again.
    f.frame();
    f.post(EMIE_LMOUSE_PRESSED_DOWN, 100, 300);
    f.post(EMIE_LMOUSE_LEFT_UP, 100, 300);
    EXPECT_EQ(f.parent->gui(gui::EGET_LISTBOX_CHANGED).size(), 1u);
}

TEST(AggregateScrolling, WheelMovesByAQuarterRoundedToWholeSteps) {
    LayoutFixture f;
    ASSERT_NE(f.device, nullptr);
    // A 400-pixel column whose one element is 999 pixels long: a range of 600.
    auto* e = spacer(f.env, 999.f / 399.f);
    auto* box = container(f.env, f.parent, Rect(0, 0, 100, 400), false, true, {e});
    f.env->drawAll();
    ASSERT_EQ(box->getScrollRange(), 600);
    EXPECT_NEAR(box->getScrollStepSize(), 1.f / 6 + 1.f / 600, 1e-6);
    EXPECT_TRUE(f.post(EMIE_MOUSE_WHEEL, 50, 50, -1.f));
    EXPECT_EQ(box->getScrollOffset(), -101);
    for (int i = 0; i < 10; ++i) f.post(EMIE_MOUSE_WHEEL, 50, 50, -1.f);
    EXPECT_EQ(box->getScrollOffset(), -600);
    f.post(EMIE_MOUSE_WHEEL, 50, 50, 20.f);
    EXPECT_EQ(box->getScrollOffset(), 0);
    // Consumed: nothing reached the parent.
    EXPECT_EQ(f.parent->mouse(EMIE_MOUSE_WHEEL), 0u);
}

TEST(AggregateScrolling, WheelOnAFixedContainerGoesToTheParent) {
    LayoutFixture f;
    ASSERT_NE(f.device, nullptr);
    auto* e = spacer(f.env, 1);
    auto* box = container(f.env, f.parent, Rect(0, 0, 100, 400), false, false, {e});
    f.env->drawAll();
    f.post(EMIE_MOUSE_WHEEL, 50, 50, -1.f);
    EXPECT_EQ(box->getScrollOffset(), 0);
    EXPECT_EQ(f.parent->mouse(EMIE_MOUSE_WHEEL), 1u);
    EXPECT_FLOAT_EQ(box->getScrollStepSize(), 0.f);
}

TEST(AggregateScrolling, ElementsRemovedWhileScrolling) {
    ScrollFixture f;
    ASSERT_NE(f.device, nullptr);
    // Taken away in every way while the content coasts towards the end.
    f.box->setScrollPosition(0.8f);
    f.env->drawAll();
    flick(f, 500, 20, 4, 1);
    f.items[7]->remove();
    f.box->removeSubElement(0);
    f.box->removeSubElement(99);  // past the end: nothing
    EXPECT_EQ(f.box->getSubElement(99), nullptr);
    f.frame();
    ASSERT_EQ(f.box->getSubElementCount(), 6u);
    EXPECT_EQ(f.box->getSubElement(0), f.items[1]);
    // Moving an element to another parent takes it out of the list as well.
    f.parent->addChild(f.items[3]);
    EXPECT_EQ(f.box->getSubElementCount(), 5u);
    for (int i = 0; i < 5; ++i) f.frame();
    // The content shrank to 5 quarters: the offset stays inside the smaller range.
    EXPECT_EQ(f.box->getScrollRange(), 150);
    EXPECT_GE(f.box->getScrollOffset(), -150);

    f.box->clear();
    EXPECT_EQ(f.box->getSubElementCount(), 0u);
    f.frame();
    // New content starts at the top instead of beyond an end that no longer exists.
    auto* fresh = spacer(f.env, 0.5f);
    f.box->addSubElement(fresh);
    f.frame();
    EXPECT_EQ(fresh->getRelativePosition(), Rect(0, 0, 200, 300));
}

TEST(AggregateScrolling, LongTapThatRemovesItsElementDuringDraw) {
    ScrollFixture f;
    ASSERT_NE(f.device, nullptr);
    f.items[0]->setLongTapCallback([](IAggregatableGUIElement* e) { e->remove(); }, 0.1);
    f.items[1]->setLongTapCallback([&f](IAggregatableGUIElement*) { f.box->clear(); }, 0.1);
    f.post(EMIE_LMOUSE_PRESSED_DOWN, 100, 75);
    for (int i = 0; i < 4; ++i) f.frame();
    EXPECT_EQ(f.box->getSubElementCount(), 7u);
    f.post(EMIE_LMOUSE_LEFT_UP, 100, 75);
    f.frame();
    // The former second element, now first, clears the whole container from inside its draw.
    f.post(EMIE_LMOUSE_PRESSED_DOWN, 100, 75);
    for (int i = 0; i < 4; ++i) f.frame();
    EXPECT_EQ(f.box->getSubElementCount(), 0u);
    f.post(EMIE_LMOUSE_LEFT_UP, 100, 75);
}

TEST(AggregateDrawing, PaneComesFromTheExtensionForTheId) {
    LayoutFixture f;
    ASSERT_NE(f.device, nullptr);
    auto* withPane = container(f.env, f.parent, Rect(0, 0, 100, 100), false, false, {}, {}, PANE_ID);
    container(f.env, f.parent, Rect(0, 0, 100, 100), false, false, {}, {}, NO_EXTENSION_ID);
    // A scroll bar's extension under a container's id is the wrong kind: no pane.
    container(f.env, f.parent, Rect(0, 0, 100, 100), false, false, {}, {}, BAR_ID);
    f.env->drawAll();
    ASSERT_EQ(f.pane->panes.size(), 1u);
    EXPECT_EQ(f.pane->panes[0].element, withPane);
    EXPECT_EQ(f.pane->panes[0].rect, Rect(0, 0, 100, 100));
    EXPECT_STREQ(withPane->getName(), "AggregateGUIElement");
    // Invisible containers draw nothing.
    withPane->setVisible(false);
    f.env->drawAll();
    EXPECT_EQ(f.pane->panes.size(), 1u);
}

}  // namespace

}  // namespace aggregate_layout_test

// The scroll bar: handle size and position, drag, tap and wheel, collapsing beside a container
// that has nothing to scroll, and the two-way link with what it scrolls.
#include "gui/ScrollBar.h"

#include <gtest/gtest.h>

#include <vector>

#include "gui/AggregateGUIElement.h"
#include "gui/IScrollable.h"
#include "LayoutTestKit.h"

namespace scrollbar_test {

namespace {

using namespace irr;
using namespace layoutkit;
using Rect = core::rect<s32>;

struct FakeScrollable : IScrollable {
    void OnScrollBarChanged(ScrollBar* bar) override {
        ++changes;
        lastPosition = bar->getPos();
    }
    float getScrollStepSize() const override { return step; }
    bool isTrulyScrollable() const override { return truly; }
    float step = 0.2f;
    bool truly = true;
    int changes = 0;
    float lastPosition = -1.f;
};

ScrollBar* verticalBar(LayoutFixture& f, s32 id = BAR_ID, bool autoCollapse = false) {
    // 400 pixels high at (10, 100).
    return new ScrollBar(f.env, 1.f, false, id, nullptr, f.parent, Rect(10, 100, 30, 500), autoCollapse);
}

EmptyGUIElement* spacer(gui::IGUIEnvironment* env, float space) {
    return new EmptyGUIElement(env, space, 1, space, 1, false, false, -1, nullptr, nullptr, Rect(0, 0, 0, 0));
}

TEST(ScrollBar, HandleIsTheShorterOfShareAndScreenUnits) {
    struct Case {
        const char* name;
        bool alongX;
        Rect rect;
        s32 id;
        float position;
        Rect handle;  // as painted
    };
    // Screen unit of 1000 x 625: 790.57 pixels, so the longest handle is 79.06 pixels.
    const std::vector<Case> cases = {
        // min(0.25 * 400, 79.06) = 79; travel 321; at 0.5 the handle is nearest(160.5) = 161 down.
        {"long bar along y", false, Rect(10, 100, 30, 500), BAR_ID, 0.5f, Rect(10, 261, 30, 340)},
        {"long bar at the end", false, Rect(10, 100, 30, 500), BAR_ID, 1.f, Rect(10, 421, 30, 500)},
        // min(0.25 * 200, 79.06) = 50; travel 150.
        {"short bar along x", true, Rect(0, 600, 200, 620), BAR_ID, 0.25f, Rect(38, 600, 88, 620)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutFixture f;
        ASSERT_NE(f.device, nullptr);
        auto* bar = new ScrollBar(f.env, 1.f, c.alongX, c.id, nullptr, f.parent, c.rect, false);
        bar->setPos(c.position, false);
        f.env->drawAll();
        ASSERT_EQ(f.bar->handles.size(), 1u);
        EXPECT_EQ(f.bar->handles[0], c.handle);
        EXPECT_EQ(f.bar->bars[0], c.rect);
    }
}

TEST(ScrollBar, DragMapsPixelsToPositionAndClamps) {
    struct Case {
        s32 drag;
        float position;
    };
    for (const Case& c : {Case{160, 160.f / 321}, Case{321, 1.f}, Case{400, 1.f}, Case{-50, 0.f}}) {
        SCOPED_TRACE(c.drag);
        LayoutFixture f;
        ASSERT_NE(f.device, nullptr);
        ScrollBar* bar = verticalBar(f);
        FakeScrollable scrollable;
        bar->linkToScrollable(&scrollable);
        f.env->drawAll();  // places the handle at (10, 100) .. (30, 179)
        bar->OnEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 20, 120));
        bar->OnEvent(mouseEvent(EMIE_MOUSE_MOVED, 20, 120 + c.drag));
        EXPECT_FLOAT_EQ(bar->getPos(), c.position);
        EXPECT_EQ(scrollable.changes, 1);
        EXPECT_FLOAT_EQ(scrollable.lastPosition, c.position);
        // Releasing after a drag does not jump.
        bar->OnEvent(mouseEvent(EMIE_LMOUSE_LEFT_UP, 20, 120 + c.drag));
        EXPECT_FLOAT_EQ(bar->getPos(), c.position);
        // Presses, moves and releases still climb the tree.
        EXPECT_EQ(f.parent->mouse(EMIE_MOUSE_MOVED), 1u);
    }
}

TEST(ScrollBar, TapMovesTheHandleMiddleUnderThePointerAndScrollsTheContainer) {
    LayoutFixture f;
    ASSERT_NE(f.device, nullptr);
    // A scrollable column with a range of 599 pixels.
    std::vector<IAggregatableGUIElement*> items;
    for (int i = 0; i < 8; ++i) items.push_back(spacer(f.env, 0.25f));
    auto* box = new AggregateGUIElement(f.env, 1, 1, 1, 1, false, false, true, items, {}, false, -1, nullptr, f.parent,
                                        Rect(100, 0, 301, 600));
    ScrollBar* bar = verticalBar(f);
    box->linkToScrollBar(bar);
    f.env->drawAll();
    ASSERT_EQ(box->getScrollRange(), 599);
    bar->OnEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 20, 200));
    bar->OnEvent(mouseEvent(EMIE_LMOUSE_LEFT_UP, 20, 200));
    const float expected = (100 - 39.5f) / 321;
    EXPECT_NEAR(bar->getPos(), expected, 1e-6);
    EXPECT_EQ(box->getScrollOffset(), -113);  // nearest(599 * 0.18847)
    f.env->drawAll();
    EXPECT_EQ(items[0]->getRelativePosition().UpperLeftCorner.Y, -113);
    // A tap below the end clamps to 1; a release outside the bar changes nothing.
    bar->OnEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 20, 499));
    bar->OnEvent(mouseEvent(EMIE_LMOUSE_LEFT_UP, 20, 499));
    EXPECT_FLOAT_EQ(bar->getPos(), 1.f);
    bar->OnEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 200, 200));
    bar->OnEvent(mouseEvent(EMIE_LMOUSE_LEFT_UP, 200, 200));
    EXPECT_FLOAT_EQ(bar->getPos(), 1.f);
    EXPECT_EQ(box->getScrollOffset(), -599);
}

TEST(ScrollBar, WheelStepsByTheScrollableOrByAQuarter) {
    LayoutFixture f;
    ASSERT_NE(f.device, nullptr);
    ScrollBar* bar = verticalBar(f);
    bar->setPos(0.5f, false);
    EXPECT_TRUE(bar->OnEvent(mouseEvent(EMIE_MOUSE_WHEEL, 20, 200, -1.f)));
    EXPECT_FLOAT_EQ(bar->getPos(), 0.75f);
    bar->OnEvent(mouseEvent(EMIE_MOUSE_WHEEL, 20, 200, -2.f));
    EXPECT_FLOAT_EQ(bar->getPos(), 1.f);

    FakeScrollable scrollable;
    bar->linkToScrollable(&scrollable);
    bar->setPos(0.1f, false);
    EXPECT_TRUE(bar->OnEvent(mouseEvent(EMIE_MOUSE_WHEEL, 20, 200, 1.f)));
    EXPECT_FLOAT_EQ(bar->getPos(), 0.f);
    EXPECT_EQ(scrollable.changes, 1);
    // The wheel is consumed by the bar.
    EXPECT_EQ(f.parent->mouse(EMIE_MOUSE_WHEEL), 0u);
}

TEST(ScrollBar, WithoutExtensionTheHandleIsEmptyAndNothingIsPainted) {
    LayoutFixture f;
    ASSERT_NE(f.device, nullptr);
    ScrollBar* bar = verticalBar(f, NO_EXTENSION_ID);
    f.env->drawAll();
    EXPECT_TRUE(f.bar->handles.empty());
    // Travel is the whole bar: a tap 100 pixels down puts the position at a quarter.
    bar->OnEvent(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 20, 200));
    bar->OnEvent(mouseEvent(EMIE_LMOUSE_LEFT_UP, 20, 200));
    EXPECT_FLOAT_EQ(bar->getPos(), 0.25f);
}

TEST(ScrollBar, CollapsesBesideAContainerWithNothingToScroll) {
    LayoutFixture f;
    ASSERT_NE(f.device, nullptr);
    auto* box = new AggregateGUIElement(f.env, 0.9f, 1, 0.9f, 1, false, false, true, {spacer(f.env, 0.5f)}, {}, false,
                                        -1, nullptr, nullptr, Rect(0, 0, 0, 0));
    auto* bar = new ScrollBar(f.env, 0.1f, false, BAR_ID, nullptr, nullptr, Rect(0, 0, 0, 0), true);
    box->linkToScrollBar(bar);
    new AggregateGUIElement(f.env, 1, 1, 1, 1, false, true, false, {box, bar}, {}, false, -1, nullptr, f.parent,
                            Rect(0, 0, 501, 401));
    f.env->drawAll();
    EXPECT_TRUE(bar->isCollapsed());
    EXPECT_FLOAT_EQ(bar->getRecommendedSpace(), 0.f);
    EXPECT_EQ(box->getRelativePosition(), Rect(0, 0, 500, 400));
    f.env->drawAll();
    EXPECT_TRUE(f.bar->handles.empty());
    // Collapsed, the bar ignores input of its own.
    bar->OnEvent(mouseEvent(EMIE_MOUSE_WHEEL, 0, 0, -1.f));
    EXPECT_FLOAT_EQ(bar->getPos(), 0.f);

    // The content grows past the container: the bar takes its share back at the next frame.
    box->addSubElement(spacer(f.env, 0.8f));
    f.env->drawAll();
    EXPECT_FALSE(bar->isCollapsed());
    EXPECT_EQ(box->getRelativePosition(), Rect(0, 0, 450, 400));
    EXPECT_EQ(bar->getRelativePosition(), Rect(450, 0, 500, 400));
    f.bar->handles.clear();
    f.env->drawAll();
    EXPECT_EQ(f.bar->handles.size(), 1u);
}

TEST(ScrollBar, SetCollapsedGivesTheSpaceToNeighbours) {
    LayoutFixture f;
    ASSERT_NE(f.device, nullptr);
    auto* left = spacer(f.env, 0.5f);
    auto* bar = new ScrollBar(f.env, 0.5f, false, BAR_ID, nullptr, nullptr, Rect(0, 0, 0, 0), false);
    new AggregateGUIElement(f.env, 1, 1, 1, 1, false, true, false, {left, bar}, {}, false, -1, nullptr, f.parent,
                            Rect(0, 0, 101, 11));
    f.env->drawAll();
    bar->setCollapsed(true);
    EXPECT_EQ(left->getRelativePosition(), Rect(0, 0, 100, 10));
    // Without auto collapse the next frame expands it again.
    f.env->drawAll();
    EXPECT_FALSE(bar->isCollapsed());
    EXPECT_EQ(left->getRelativePosition(), Rect(0, 0, 50, 10));
}

TEST(ScrollBar, LinkIsTwoWayAndEndsWithEitherSide) {
    LayoutFixture f;
    ASSERT_NE(f.device, nullptr);
    std::vector<IAggregatableGUIElement*> items;
    for (int i = 0; i < 8; ++i) items.push_back(spacer(f.env, 0.25f));
    auto* box = new AggregateGUIElement(f.env, 1, 1, 1, 1, false, false, true, items, {}, false, -1, nullptr, f.parent,
                                        Rect(100, 0, 301, 600));
    ScrollBar* bar = verticalBar(f);
    box->linkToScrollBar(bar);
    EXPECT_EQ(bar->getScrollable(), box);
    EXPECT_EQ(box->getScrollBar(), bar);
    f.env->drawAll();

    // The container moves the handle without being told back.
    box->setScrollPosition(0.5f);
    EXPECT_FLOAT_EQ(bar->getPos(), 0.5f);
    f.env->drawAll();
    box->OnEvent(mouseEvent(EMIE_MOUSE_WHEEL, 150, 150, -1.f));
    EXPECT_NEAR(bar->getPos(), box->getScrollPosition(), 1.f / 599);
    EXPECT_GT(bar->getPos(), 0.6f);

    bar->unlinkScrollable();
    EXPECT_EQ(box->getScrollBar(), nullptr);
    EXPECT_EQ(bar->getScrollable(), nullptr);

    // Linking to a new partner lets go of the old one, so neither keeps a stale pointer.
    ScrollBar* other = verticalBar(f);
    bar->linkToScrollable(box);
    box->linkToScrollBar(other);
    EXPECT_EQ(bar->getScrollable(), nullptr);
    EXPECT_EQ(other->getScrollable(), box);

    box->remove();  // destroys the container
    EXPECT_EQ(other->getScrollable(), nullptr);
    // The bar still works on its own.
    other->OnEvent(mouseEvent(EMIE_MOUSE_WHEEL, 20, 200, -1.f));
    EXPECT_FLOAT_EQ(other->getPos(), 0.25f);

    // A bar destroyed first leaves its scrollable unlinked.
    FakeScrollable scrollable;
    scrollable.linkToScrollBar(other);
    other->remove();
    EXPECT_EQ(scrollable.getScrollBar(), nullptr);
}

}  // namespace

}  // namespace scrollbar_test

// The check box: which gestures toggle it, what the parent hears, and how the box and the label
// are placed when it draws.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gui/BeautifulCheckBox.h"
#include "WidgetTestKit.h"

using namespace irr;

namespace {

using widgetkit::WidgetFixture;
using P = core::position2d<s32>;

// Every test checks device before calling make, because the factory builds on the fixture's env
// and parent.
struct CheckBoxFixture : WidgetFixture {
    // At (100, 100)-(300, 140) of the fixture's parent.
    BeautifulCheckBox* make(gui::IGUIElement* in = nullptr) {
        // Passing a holder puts one more ancestor between the box and the fixture's parent, so a
        // test can hide that ancestor and leave the box's own visible flag alone.
        return new BeautifulCheckBox(L"Option", 0.f, nullptr, false, true, env, 1.f, -1, 1.f, nullptr, in ? in : parent,
                                     core::rect<s32>(100, 100, 300, 140));
    }
};

TEST(BeautifulCheckBox, GesturesThatToggleAndGesturesThatDoNot) {
    struct Case {
        const char* what;
        std::vector<P> points;  // press at the first, moves, release at the last
        // Compared directly with isChecked() at the end, which works because each case starts with
        // a new, unchecked box.
        bool toggles;
    } cases[] = {
        {"tap", {{150, 120}, {150, 120}}, true},
        {"release on the lower-right corner (edges count)", {{150, 120}, {300, 140}}, true},
        {"slide off, release outside", {{150, 120}, {350, 120}}, false},
        {"slide off and back, release on it", {{150, 120}, {350, 120}, {150, 120}}, false},
        {"press outside, slide on, release on it", {{50, 50}, {150, 120}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case keeps a half-finished press, such as the one that slid off,
        // from leaking into the next case.
        CheckBoxFixture f;
        ASSERT_NE(f.device, nullptr);
        BeautifulCheckBox* box = f.make();
        f.post(EMIE_MOUSE_MOVED, c.points.front().X, c.points.front().Y);
        f.post(EMIE_LMOUSE_PRESSED_DOWN, c.points.front().X, c.points.front().Y);
        // Starts at index 1 because the first point is already used. The last point gets a move
        // and then the release, so in the slide-off case the pointer is at x = 350, past the right
        // edge at 300, before the button goes up.
        for (size_t i = 1; i < c.points.size(); ++i) f.post(EMIE_MOUSE_MOVED, c.points[i].X, c.points[i].Y);
        f.post(EMIE_LMOUSE_LEFT_UP, c.points.back().X, c.points.back().Y);
        EXPECT_EQ(box->isChecked(), c.toggles);
    }
}

TEST(BeautifulCheckBox, TapsToggleBackAndForthAndTheReleaseReachesTheParent) {
    CheckBoxFixture f;
    ASSERT_NE(f.device, nullptr);
    BeautifulCheckBox* box = f.make();
    int callbacks = 0;
    box->setOnClickCallback([&](IAggregatableGUIElement*) { ++callbacks; });
    f.gesture({{150, 120}});
    EXPECT_TRUE(box->isChecked());
    f.gesture({{150, 120}});
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(callbacks, 2) << "the layout base's click callback still runs";
    // One release for each tap: the box acts on the event and still lets it through to the parent.
    EXPECT_EQ(f.parent->mouse(EMIE_LMOUSE_LEFT_UP), 2u);

    // setChecked only changes the state.
    box->setChecked(true);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(callbacks, 2);
}

TEST(BeautifulCheckBox, MovedBetweenPressAndReleaseNeedsBothRectangles) {
    CheckBoxFixture f;
    ASSERT_NE(f.device, nullptr);
    BeautifulCheckBox* box = f.make();
    // The events go straight to OnEvent, so no hit test by the environment filters them and the
    // box has to judge the point itself. Y = 135 lies both in the first rectangle (100 to 140) and
    // in the moved one (130 to 170).
    const SEvent press = layoutkit::mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 150, 135);
    const SEvent release = layoutkit::mouseEvent(EMIE_LMOUSE_LEFT_UP, 150, 135);
    box->OnEvent(press);
    box->setRelativePosition(core::rect<s32>(100, 130, 300, 170));  // the point lies in both
    box->OnEvent(release);
    EXPECT_TRUE(box->isChecked());

    // Now y = 165 is inside the rectangle at the press (130 to 170) but below the one at the
    // release (100 to 140). The state must stay true from the first half; a toggle would turn it
    // false.
    box->OnEvent(layoutkit::mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 150, 165));
    box->setRelativePosition(core::rect<s32>(100, 100, 300, 140));  // only in the press rectangle
    box->OnEvent(layoutkit::mouseEvent(EMIE_LMOUSE_LEFT_UP, 150, 165));
    EXPECT_TRUE(box->isChecked());
}

TEST(BeautifulCheckBox, HiddenAncestorOrDisabledBoxNeverToggles) {
    CheckBoxFixture f;
    ASSERT_NE(f.device, nullptr);
    auto* holder = new layoutkit::RecordingParent(f.env, core::rect<s32>(0, 0, 1000, 625));
    f.parent->addChild(holder);
    BeautifulCheckBox* box = f.make(holder);
    const SEvent press = layoutkit::mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 150, 120);
    const SEvent release = layoutkit::mouseEvent(EMIE_LMOUSE_LEFT_UP, 150, 120);

    box->OnEvent(press);
    // Only the ancestor is hidden, between press and release, so a box that looked at nothing but
    // its own visible flag would toggle here.
    holder->setVisible(false);
    box->OnEvent(release);
    EXPECT_FALSE(box->isChecked());

    // Showing the holder again leaves the disabled state as the only reason for the next pair to
    // be ignored.
    holder->setVisible(true);
    box->setEnabled(false);
    box->OnEvent(press);
    box->OnEvent(release);
    EXPECT_FALSE(box->isChecked()) << "a disabled box keeps what the form set";

    // The counter-check: the same two events toggle once the box is shown and enabled, so the
    // earlier results did not come from a missed point.
    box->setEnabled(true);
    box->OnEvent(press);
    box->OnEvent(release);
    EXPECT_TRUE(box->isChecked());
}

TEST(BeautifulCheckBox, BoxColourFollowsPressAndEnabledStateAndTheTickFollowsTheState) {
    CheckBoxFixture f;
    ASSERT_NE(f.device, nullptr);
    BeautifulCheckBox* box = f.make();
    const s32 size = f.env->getSkin()->getSize(gui::EGDS_CHECK_BOX_WIDTH);
    // A square of the skin's check box width at the left edge, centred in the 40 pixel height.
    // With a size of 20 it would span y = 110 to 130.
    const core::rect<s32> expectedBox(100, 100 + (40 - size) / 2, 100 + size, 100 + (40 - size) / 2 + size);
    // Reads the skin when called, so the comparisons below see the colours that are set next.
    const auto colourOf = [&](gui::EGUI_DEFAULT_COLOR c) { return f.env->getSkin()->getColor(c); };
    // Distinct colours, so a wrong choice shows.
    f.env->getSkin()->setColor(gui::EGDC_EDITABLE, video::SColor(0xFF102030));
    f.env->getSkin()->setColor(gui::EGDC_FOCUSED_EDITABLE, video::SColor(0xFF405060));
    f.env->getSkin()->setColor(gui::EGDC_GRAY_EDITABLE, video::SColor(0xFF708090));

    // The steps build on each other and must stay in this order: the release needs the press
    // before it, and the disabled step expects the tick left by the release.
    struct Step {
        const char* what;
        std::function<void()> act;
        gui::EGUI_DEFAULT_COLOR colour;
        bool tick;
    } steps[] = {
        {"idle", [] {}, gui::EGDC_EDITABLE, false},
        {"held down", [&] { f.post(EMIE_LMOUSE_PRESSED_DOWN, 150, 120); }, gui::EGDC_FOCUSED_EDITABLE, false},
        {"released: checked", [&] { f.post(EMIE_LMOUSE_LEFT_UP, 150, 120); }, gui::EGDC_EDITABLE, true},
        {"disabled", [&] { box->setEnabled(false); }, gui::EGDC_GRAY_EDITABLE, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        // Cleared after the action and before the frame, so the counts below belong to exactly one
        // drawn frame.
        f.recording->calls.clear();
        f.frame();
        const auto panes = f.recording->of('K');
        ASSERT_EQ(panes.size(), 1u);
        EXPECT_EQ(panes[0].element, box);
        EXPECT_EQ(panes[0].rect, expectedBox);
        EXPECT_EQ(panes[0].colour, colourOf(s.colour));
        const auto icons = f.recording->of('I');
        // Fatal on a mismatch, which also protects the access to icons[0] below.
        ASSERT_EQ(icons.size(), s.tick ? 1u : 0u);
        if (s.tick) {
            EXPECT_EQ(icons[0].icon, gui::EGDI_CHECK_BOX_CHECKED);
            // The icon is placed by its middle: the upper-left corner of the recorded rectangle is
            // the centre of the box, not its corner.
            EXPECT_EQ(icons[0].rect.UpperLeftCorner, expectedBox.getCenter());
        }
    }
    // The layout's rectangle is untouched by the label's shifted draw.
    EXPECT_EQ(box->getAbsolutePosition(), core::rect<s32>(100, 100, 300, 140));

    // The box is still checked and disabled here, yet hiding it must suppress the pane, the tick
    // and the label alike.
    box->setVisible(false);
    f.recording->calls.clear();
    f.frame();
    EXPECT_TRUE(f.recording->calls.empty());
}

}  // namespace

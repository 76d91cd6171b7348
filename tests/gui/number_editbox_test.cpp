// The integer box with four step buttons: layout, stepping with clamping, the value-changed event
// to the parent, and the text and value operations.
#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIStaticText.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "EngineInput.h"
#include "gui/NumberEditBox.h"

namespace {

using namespace irr;

// The box's parent: records every GUI event offered to it, may use button clicks, and may act on
// the value-changed event.
class RecordingParent : public gui::IGUIElement {
public:
    // The base constructor adds the element to the root, which takes its own reference. Dropping
    // the creator's leaves the root as sole owner, so the tests use a plain new and never drop the
    // parent.
    explicit RecordingParent(gui::IGUIEnvironment* env)
        : gui::IGUIElement(gui::EGUIET_ELEMENT, env, env->getRootGUIElement(), -1, core::rect<s32>(0, 0, 640, 480)) {
        drop();  // the root holds it
    }
    // A GUI event is recorded before anything else is done, then the hook may run, and only a
    // click can be answered with true. Nothing is passed on to the base class, so an event ends
    // here.
    bool OnEvent(const SEvent& event) override {
        if (event.EventType != EET_GUI_EVENT) return false;
        events.push_back(event.GUIEvent);
        if (event.GUIEvent.EventType == EGET_VALUE_CHANGED && onValueChanged) onValueChanged();
        return useClicks && event.GUIEvent.EventType == gui::EGET_BUTTON_CLICKED;
    }
    // Counting also checks each event found: its Caller is the box and its Element is this parent.
    // EXPECT fits here because it lets the function go on to its return; ASSERT needs a void
    // function.
    int valueChangedCount(const gui::IGUIElement* box) const {
        int n = 0;
        for (const SEvent::SGUIEvent& e : events) {
            if (e.EventType == EGET_VALUE_CHANGED) {
                EXPECT_EQ(e.Caller, box);
                EXPECT_EQ(e.Element, this);
                ++n;
            }
        }
        return n;
    }
    std::vector<SEvent::SGUIEvent> events;
    bool useClicks = false;
    std::function<void()> onValueChanged;
};

// What the engine button does on a click: hand the event to its parent, the box.
bool click(gui::IGUIButton* button) {
    SEvent event{};
    event.EventType = EET_GUI_EVENT;
    event.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
    event.GUIEvent.Caller = button;
    event.GUIEvent.Element = nullptr;
    return button->getParent()->OnEvent(event);
}

std::wstring shown(const NumberEditBox* box) {
    return box->getStaticText()->getText();
}

TEST(NumberEditBox, LaysOutTextBetweenTheFourButtons) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    RecordingParent* parent = new RecordingParent(null.env());
    NumberEditBox* box = addNumberEditBox(null.env(), parent, core::rect<int>(10, 20, 310, 60), 40, 0, 50, 5, 1, 10, 7);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getParent(), parent);
    EXPECT_EQ(box->getID(), 7);
    EXPECT_EQ(box->getReferenceCount(), 1) << "the parent holds the only reference";

    // Rectangles are relative to the box, which is 300 by 40. Two buttons of 40 on each side leave
    // the text 80 to 220, 140 wide.
    const struct {
        gui::IGUIElement* child;
        const wchar_t* label;
        core::rect<int> rect;
    } children[] = {{box->getStaticText(), L"10", {80, 0, 220, 40}},
                    {box->getLargeDecrementButton(), L"--", {0, 0, 40, 40}},
                    {box->getDecrementButton(), L"-", {40, 0, 80, 40}},
                    {box->getIncrementButton(), L"+", {220, 0, 260, 40}},
                    {box->getLargeIncrementButton(), L"++", {260, 0, 300, 40}}};
    for (const auto& c : children) {
        SCOPED_TRACE(c.label);
        ASSERT_NE(c.child, nullptr);
        EXPECT_EQ(c.child->getParent(), box);
        EXPECT_EQ(std::wstring(c.child->getText()), c.label);
        EXPECT_EQ(c.child->getRelativePosition(), c.rect);
        EXPECT_TRUE(c.child->isSubElement());
        EXPECT_FALSE(c.child->isTabStop());
    }
    EXPECT_EQ(std::wstring(box->getText()), L"10");

    // Widened by 100: every child keeps its size and its distance from the right edge.
    box->setRelativePosition(core::rect<int>(10, 20, 410, 60));
    EXPECT_EQ(box->getLargeIncrementButton()->getRelativePosition(), core::rect<int>(360, 0, 400, 40));
    // The left buttons move too: 0 becomes 100, so the new space opens at the left end of the box.
    EXPECT_EQ(box->getLargeDecrementButton()->getRelativePosition(), core::rect<int>(100, 0, 140, 40));

    // Without button width the text spans the whole box.
    NumberEditBox* bare = addNumberEditBox(null.env(), nullptr, core::rect<int>(0, 0, 120, 30), 0, 0, 9, 2, 1, 3, -1);
    EXPECT_EQ(bare->getParent(), null.env()->getRootGUIElement());
    EXPECT_EQ(bare->getStaticText()->getRelativePosition(), core::rect<int>(0, 0, 120, 30));
    bare->remove();
    parent->remove();  // the sanitizers check the references given back here
}

// One click on a new box. The five numbers stand in the order addNumberEditBox takes them, and
// changed says whether the parent should get one value-changed event or none.
struct StepCase {
    const char* name;
    int minimum, maximum, largeStep, smallStep, start;
    int button;  // 0 "--", 1 "-", 2 "+", 3 "++"
    int expected;
    bool changed;
};

class NumberEditBoxSteps : public testing::TestWithParam<StepCase> {};

TEST_P(NumberEditBoxSteps, StepsClampsAndTellsTheParent) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    const StepCase& c = GetParam();
    RecordingParent* parent = new RecordingParent(null.env());
    NumberEditBox* box = addNumberEditBox(null.env(), parent, core::rect<int>(0, 0, 300, 40), 40, c.minimum, c.maximum,
                                          c.largeStep, c.smallStep, c.start, -1);
    // The order must match StepCase::button, which indexes this array: 3 is "++".
    gui::IGUIButton* buttons[] = {box->getLargeDecrementButton(), box->getDecrementButton(), box->getIncrementButton(),
                                  box->getLargeIncrementButton()};
    EXPECT_FALSE(click(buttons[c.button])) << "a click is never reported as used";
    EXPECT_EQ(box->getValue(), c.expected);
    EXPECT_EQ(shown(box), std::to_wstring(c.expected));
    EXPECT_EQ(parent->valueChangedCount(box), c.changed ? 1 : 0);
    ASSERT_FALSE(parent->events.empty());
    EXPECT_EQ(parent->events.front().EventType, gui::EGET_BUTTON_CLICKED) << "the parent sees the click first";
    EXPECT_EQ(parent->events.front().Caller, buttons[c.button]);
}

// The step is applied first and the result clamped: 3 - 5 = -2 gives 0, 100 + 1 = 101 gives 50.
// With limits 10 and 5, 7 - 1 = 6 is below the minimum and gives 10, while 20 - 1 = 19 gives 5.
// INT_MAX - 5 + 100 does not fit an int, and the result must still be INT_MAX. The row names
// become test names, so each must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberEditBoxSteps,
    testing::Values(
        StepCase{"smallUp", 0, 50, 5, 1, 10, 2, 11, true}, StepCase{"largeUp", 0, 50, 5, 1, 10, 3, 15, true},
        StepCase{"smallDown", 0, 50, 5, 1, 10, 1, 9, true}, StepCase{"largeDown", 0, 50, 5, 1, 10, 0, 5, true},
        // At the maximum the value stays and nothing is sent; the text is written anyway.
        StepCase{"atMaximum", 0, 50, 5, 1, 50, 2, 50, false},
        StepCase{"largeDownToMinimum", 0, 50, 5, 1, 3, 0, 0, true},
        // A start outside the limits is only clamped by a step.
        StepCase{"aboveMaximum", 0, 50, 5, 1, 100, 2, 50, true}, StepCase{"belowMinimum", 0, 50, 5, 1, -20, 1, 0, true},
        // Minimum above maximum: below the minimum gives the minimum, anything else the maximum.
        StepCase{"crossedLimitsLow", 10, 5, 5, 1, 7, 1, 10, true},
        StepCase{"crossedLimitsHigh", 10, 5, 5, 1, 20, 1, 5, true},
        // Steps past the int range are clamped, not wrapped.
        StepCase{"intMaximum", INT_MIN, INT_MAX, 100, 1, INT_MAX - 5, 3, INT_MAX, true},
        StepCase{"intMinimum", INT_MIN, INT_MAX, 100, 1, INT_MIN + 5, 0, INT_MIN, true}),
    [](const testing::TestParamInfo<StepCase>& p) { return std::string(p.param.name); });

TEST(NumberEditBox, ParentMayUseTheClickOrSetTheValue) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    RecordingParent* parent = new RecordingParent(null.env());
    NumberEditBox* box = addNumberEditBox(null.env(), parent, core::rect<int>(0, 0, 300, 40), 40, 0, 50, 5, 1, 10, -1);

    // A click the parent uses stops there: the box passes the true on, keeps its 10 and sends
    // nothing.
    parent->useClicks = true;
    EXPECT_TRUE(click(box->getIncrementButton()));
    EXPECT_EQ(box->getValue(), 10);
    EXPECT_EQ(parent->valueChangedCount(box), 0);

    parent->useClicks = false;
    // Sets the value while the box is still handling its step. The click makes 11 and sends the
    // event, and the hook writes 42. That 42 remains shows the box does not write its 11 after the
    // event, and the count of 1 shows setValue sends no event of its own, which would call the
    // hook again without end.
    parent->onValueChanged = [box] { box->setValue(42); };
    click(box->getIncrementButton());
    EXPECT_EQ(box->getValue(), 42);
    EXPECT_EQ(shown(box), L"42");
    EXPECT_EQ(parent->valueChangedCount(box), 1);

    // Events of other elements pass by.
    SEvent other{};
    other.EventType = EET_GUI_EVENT;
    other.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
    other.GUIEvent.Caller = parent;
    EXPECT_FALSE(box->OnEvent(other));
    EXPECT_EQ(box->getValue(), 42);
}

TEST(NumberEditBox, TextAndValueAreSetWithoutClampingOrEvents) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    RecordingParent* parent = new RecordingParent(null.env());
    NumberEditBox* box = addNumberEditBox(null.env(), parent, core::rect<int>(0, 0, 300, 40), 40, 0, 50, 5, 1, 10, -1);
    // Text is kept exactly as given and the value is read from its start: blanks are skipped,
    // 12abc stops at the a, text with no number gives 0 and a number too large for int gives
    // INT_MAX. The Arabic-Indic digits count as no number. Null is taken as empty text.
    const struct {
        const wchar_t* text;
        const wchar_t* shownText;
        int value;
    } cases[] = {{L"12abc", L"12abc", 12},
                 {L"abc", L"abc", 0},
                 {L"  -7", L"  -7", -7},
                 {L"99999999999", L"99999999999", INT_MAX},
                 {L"\u0661\u0662", L"\u0661\u0662", 0},
                 {nullptr, L"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shownText);
        box->setText(c.text);
        EXPECT_EQ(std::wstring(box->getText()), c.shownText);
        EXPECT_EQ(box->getValue(), c.value);
    }
    // 100 is beyond the maximum of 50 and the -3 below is under the minimum of 0, yet both stay,
    // as setValue applies no limits.
    box->setValue(100);
    EXPECT_EQ(shown(box), L"100");
    box->setValue(-3);
    EXPECT_EQ(shown(box), L"-3");
    EXPECT_EQ(box->getValue(), -3);
    EXPECT_TRUE(parent->events.empty());
}

}  // namespace

// The text input layer on the null device: which input method a focused edit box gets, the
// change key, the number filters, Enter, the delayed marking after a click, and the colour.
#include "gui/InputSystem.h"

#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <filesystem>
#include <initializer_list>
#include <list>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "gui/Drawer2D.h"
#include "FakeAppContext.h"
#include "GLTestWindow.h"
#include "gui/IInput.h"
#include "common/IMultiEventReceiver.h"
#include "common/IniFile.h"
#include "gui/KeyboardLayouts.h"
#include "gui/TouchKeyboard.h"
#include "TempDir.h"
#include "common/timing.h"
#include "common/utf8.h"

using namespace irr;

namespace {

// The application's event receiver as far as sub-receivers go: one that returns true uses the
// event up; otherwise it goes on to the GUI.
class MultiReceiver : public IMultiEventReceiver {
public:
    bool OnEvent(const SEvent& event) override {
        for (IEventReceiver* sub : subs) {
            if (sub->OnEvent(event)) return true;
        }
        return false;
    }
    void addSubEventReceiver(IEventReceiver* r) override { subs.push_back(r); }
    // list::remove takes out every entry equal to r and does nothing when there is none.
    void removeSubEventReceiver(IEventReceiver* r) override { subs.remove(r); }
    std::list<IEventReceiver*> subs;
};

// Stands in for the application: hands out the receiver and the drawer, and logs each request to
// show or hide the platform keyboard in the order it came, so tests can compare the whole
// sequence.
class InputContext : public FakeAppContext {
public:
    InputContext(IrrlichtDevice* device, MultiReceiver* receiverIn, std::string folder = "")
        : FakeAppContext(device, std::move(folder)), receiver(receiverIn) {}
    IMultiEventReceiver* getEventReceiver() override { return receiver; }
    Drawer2D* getDrawer() override { return drawer; }
    void setSoftInputVisibility(bool visible) override { softInput.push_back(visible); }
    std::vector<bool> softInput;
    // Not owned. It stays null on the null device; ChangeKeyFrame sets it before it creates the
    // input system.
    Drawer2D* drawer = nullptr;

private:
    MultiReceiver* receiver;
};

// What an input method was told; kept outside it so it can be read after the method is gone.
struct Counts {
    int renders = 0, events = 0, selects = 0, deselects = 0, destroyed = 0;
};

// An extra input method that records what the system tells it.
class RecordingInput : public IInput {
public:
    RecordingInput(std::set<int> preferredIn, Counts* countsIn) : preferred(std::move(preferredIn)), counts(countsIn) {}
    ~RecordingInput() override { ++counts->destroyed; }
    void render() override { ++counts->renders; }
    // The result is the reverse of IEventReceiver::OnEvent: true lets the event go on to others,
    // false uses it up.
    bool processEvent(const SEvent&) override {
        ++counts->events;
        return passEvents;
    }
    void OnSelect() override { ++counts->selects; }
    void setColor(video::SColor c) override { color = c; }
    void OnDeSelect() override { ++counts->deselects; }
    bool isPreferredInput(int id) override { return preferred.count(id) != 0; }

    // The edit box ids this method asks for; any other id is turned down in isPreferredInput.
    std::set<int> preferred;
    Counts* counts;
    bool passEvents = true;
    video::SColor color{0};
};

// Index of the methods: 0 platform keyboard, 1 full keyboard, 2 number keypad, 3 the extra one.
constexpr int platformIndex = 0, fullIndex = 1, padIndex = 2, extraIndex = 3;
// The default place of an edit box. The tests that click into it use (320, 215), which lies
// inside.
const core::rect<s32> boxArea(300, 200, 500, 230);

class InputSystemTest : public testing::Test {
protected:
    // The null device opens no window and draws nothing but still has a working GUI environment.
    // Events posted to it reach the receiver first and go to the GUI only if the receiver did not
    // use them.
    void SetUp() override {
        device = createDevice(video::EDT_NULL, core::dimension2d<u32>(800, 600));
        ASSERT_NE(device, nullptr);
        device->setEventReceiver(&receiver);
        env = device->getGUIEnvironment();
        context = std::make_unique<InputContext>(device, &receiver);
    }
    // The input system goes before the device its context was built on. Tests that deleted it
    // themselves have set the pointer to null, which makes this delete do nothing.
    void TearDown() override {
        delete input;
        input = nullptr;
        if (device) device->drop();
    }

    // The extra method prefers only the terminal line, so the list order can be seen.
    void makeSystem(bool platformPreferred = false, std::set<int> extraPrefers = {TERMINAL_EDIT}) {
        // Ownership passes to the input system on the next line, so extra must not be touched once
        // input is deleted. The counts live in the fixture and can still be read then.
        extra = new RecordingInput(std::move(extraPrefers), &counts);
        input = new InputSystem(context.get(), keyBoardDefs, "media/change.png", {extra}, platformPreferred);
    }

    // The id is what the input system chooses a method by. Without a parent the box hangs directly
    // under the GUI's root element.
    gui::IGUIEditBox* addBox(int id, const wchar_t* text, core::rect<s32> area = boxArea,
                             gui::IGUIElement* parent = nullptr) {
        return env->addEditBox(text, area, true, parent, id);
    }

    // Posts through the device, so the event takes the full way: receiver, input system, then GUI.
    // SEvent e{} clears the fields not set here, such as Shift and Control.
    void mouse(EMOUSE_INPUT_EVENT type, int x, int y, bool leftHeld) {
        SEvent e{};
        e.EventType = EET_MOUSE_INPUT_EVENT;
        e.MouseInput.Event = type;
        e.MouseInput.X = x;
        e.MouseInput.Y = y;
        e.MouseInput.ButtonStates = leftHeld ? EMBSM_LEFT : 0;
        device->postEventFromUser(e);
    }
    // The button states describe the moment after the event, so the release is sent with no button
    // held.
    void click(int x, int y) {
        mouse(EMIE_LMOUSE_PRESSED_DOWN, x, y, true);
        mouse(EMIE_LMOUSE_LEFT_UP, x, y, false);
    }
    // Sends the press and the release. Keys that produce no text, such as KEY_HOME, leave the
    // character at 0.
    void key(EKEY_CODE code, wchar_t character = 0) {
        SEvent e{};
        e.EventType = EET_KEY_INPUT_EVENT;
        e.KeyInput.Key = code;
        e.KeyInput.Char = character;
        e.KeyInput.PressedDown = true;
        device->postEventFromUser(e);
        e.KeyInput.PressedDown = false;
        device->postEventFromUser(e);
    }
    void type(const wchar_t* text) {
        // The edit box takes its text from the character, so one key code without a special
        // meaning serves for all of them.
        for (; *text; ++text) key(KEY_KEY_X, *text);
    }

    // Declared before the context, which keeps a pointer to it, and therefore destroyed after it.
    MultiReceiver receiver;
    IrrlichtDevice* device = nullptr;
    gui::IGUIEnvironment* env = nullptr;
    std::unique_ptr<InputContext> context;
    // Created by makeSystem and deleted by TearDown unless the test did so earlier.
    InputSystem* input = nullptr;
    RecordingInput* extra = nullptr;  // owned by the system
    Counts counts;
};

struct ChoiceCase {
    int id;
    bool platformPreferred;
    int expected;  // -1: no method shown
};

// gtest finds this through the parameter's namespace and uses it to name the case in failure
// messages instead of printing raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << "id " << c.id << (c.platformPreferred ? ", platform preferred" : "");
}

class InputChoice : public InputSystemTest, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(InputChoice, FollowsTheEditBoxIdAndTheListOrder) {
    const ChoiceCase& c = GetParam();
    makeSystem(c.platformPreferred);
    env->setFocus(addBox(c.id, L""));
    // Focusing alone shows nothing: the input system looks at the focused element and picks its
    // method when it renders.
    input->render();
    EXPECT_EQ(input->isActive(), c.expected >= 0);
    if (c.expected >= 0) {
        EXPECT_EQ(input->getCurrentInputIndex(), c.expected);
    }
    // One request with true when the platform keyboard is expected, otherwise an empty list, so a
    // needless hide request would fail as well.
    EXPECT_EQ(context->softInput, std::vector<bool>(c.expected == platformIndex ? 1 : 0, true))
        << "the platform keyboard is asked for exactly when it is shown";
}

// The full keyboard is current at the start and stays if it prefers the id; otherwise the list is
// searched from index 0. TERMINAL_EDIT thus goes to the extra method at 3, but with the platform
// keyboard preferred both 0 and 3 want it and 0 comes first.
INSTANTIATE_TEST_SUITE_P(
    Ids, InputChoice,
    testing::Values(ChoiceCase{INT_EDIT, false, padIndex}, ChoiceCase{DOUBLE_EDIT, false, padIndex},
                    ChoiceCase{STRING_EDIT, false, fullIndex}, ChoiceCase{MULTILINE_STRING_EDIT, false, fullIndex},
                    ChoiceCase{DESTINATION_EDIT, false, fullIndex}, ChoiceCase{TERMINAL_EDIT, false, extraIndex},
                    // Nobody prefers an id of the program's own: the current method stays.
                    ChoiceCase{5, false, fullIndex}, ChoiceCase{NO_EDIT, false, -1}, ChoiceCase{NO_EDIT, true, -1},
                    // A preferred platform keyboard prefers every id, but the current method is
                    // kept when it prefers the id too.
                    ChoiceCase{STRING_EDIT, true, fullIndex}, ChoiceCase{INT_EDIT, true, platformIndex},
                    ChoiceCase{TERMINAL_EDIT, true, platformIndex}, ChoiceCase{5, true, platformIndex}));

TEST_F(InputSystemTest, PreferringThePlatformKeyboardLaterMakesItCurrent) {
    makeSystem();
    EXPECT_FALSE(input->isPlatformDependentInputPreferred());
    // Unlike the constructor's flag, which leaves the full keyboard current, the setter switches
    // at once, before any box has the focus.
    input->setPlatformDependentInputPreferred(true);
    EXPECT_TRUE(input->isPlatformDependentInputPreferred());
    EXPECT_EQ(input->getCurrentInputIndex(), platformIndex);
    env->setFocus(addBox(INT_EDIT, L""));
    input->render();
    EXPECT_EQ(input->getCurrentInputIndex(), platformIndex);
    input->setPlatformDependentInputPreferred(false);
    EXPECT_EQ(input->getCurrentInputIndex(), platformIndex) << "clearing the flag switches nothing";
}

TEST_F(InputSystemTest, ChoiceIsMadeOnlyWhenTheMethodAppears) {
    makeSystem();
    gui::IGUIEditBox* text = addBox(STRING_EDIT, L"", core::rect<s32>(10, 300, 200, 330));
    gui::IGUIEditBox* number = addBox(INT_EDIT, L"");
    env->setFocus(text);
    input->render();
    EXPECT_EQ(input->getCurrentInputIndex(), fullIndex);
    // Straight from one edit box to the next: the shown method stays.
    env->setFocus(number);
    input->render();
    EXPECT_EQ(input->getCurrentInputIndex(), fullIndex);
    // Only a render without a focused edit box hides the method. The next appearance then chooses
    // anew, and INT_EDIT gets the number keypad.
    env->setFocus(nullptr);
    input->render();
    EXPECT_FALSE(input->isActive());
    env->setFocus(number);
    input->render();
    EXPECT_EQ(input->getCurrentInputIndex(), padIndex);
}

TEST_F(InputSystemTest, ShownMethodSeesEventsFirstAndGoesWhenTheFocusGoes) {
    makeSystem();
    // Serves only as a parent for the box, so that an ancestor can be hidden later while the box
    // keeps the focus.
    gui::IGUIElement* window = env->addStaticText(L"", core::rect<s32>(0, 100, 800, 600));
    gui::IGUIEditBox* box = addBox(TERMINAL_EDIT, L"", core::rect<s32>(10, 10, 200, 40), window);
    env->setFocus(box);
    input->render();
    // The second frame tells selecting and rendering apart: one select, two renders.
    input->render();
    ASSERT_EQ(input->getCurrentInputIndex(), extraIndex);
    EXPECT_EQ(counts.selects, 1);
    EXPECT_EQ(counts.renders, 2);

    // A method that uses an event keeps it from everyone else.
    extra->passEvents = false;
    // Given straight to the input system and not posted to the device, because the return value is
    // what is tested.
    SEvent e{};
    e.EventType = EET_KEY_INPUT_EVENT;
    e.KeyInput.Key = KEY_KEY_X;
    EXPECT_TRUE(input->OnEvent(e));
    extra->passEvents = true;
    EXPECT_FALSE(input->OnEvent(e));

    // Hiding an ancestor hides the method, without a focus change.
    window->setVisible(false);
    // Visibility is looked at during render, so the method goes with this frame. It gets its
    // deselect and no further render.
    input->render();
    EXPECT_FALSE(input->isActive());
    EXPECT_EQ(counts.deselects, 1);
    EXPECT_EQ(counts.renders, 2);
    const int seen = counts.events;
    input->OnEvent(e);
    EXPECT_EQ(counts.events, seen) << "a hidden method sees no events";

    window->setVisible(true);
    // The focus never left the box, so making the ancestor visible is enough to bring the method
    // back with a second select.
    input->render();
    EXPECT_EQ(counts.selects, 2);
    env->setFocus(nullptr);
    input->render();
    EXPECT_EQ(counts.deselects, 2);
    input->render();
    EXPECT_EQ(counts.deselects, 2) << "hidden once";

    env->setFocus(box);
    input->render();
    // Deleted while a method is shown, to see that the destructor deselects it before destroying
    // it.
    delete input;
    // Keeps TearDown from deleting the system a second time.
    input = nullptr;
    EXPECT_EQ(counts.selects, 3);
    EXPECT_EQ(counts.deselects, 3) << "a shown method is told before the system goes";
    EXPECT_EQ(counts.destroyed, 1);
    EXPECT_TRUE(receiver.subs.empty()) << "unregistered";
}

TEST_F(InputSystemTest, NoEditBoxNeverGetsAMethod) {
    // Here both the preferred platform keyboard and the extra method would take NO_EDIT, so
    // nothing but the rule for that id can keep them away.
    makeSystem(true, {NO_EDIT});
    env->setFocus(addBox(NO_EDIT, L"fixed"));
    input->render();
    EXPECT_FALSE(input->isActive());
    EXPECT_EQ(counts.selects, 0);
    EXPECT_TRUE(context->softInput.empty());
    // Its clicks are not taken by the change key either.
    EXPECT_FALSE(input->OnEvent([] {
        // (5, 5) lies inside the key's first place, (0, 0, 150, 60), and would be used up if a
        // method were shown.
        SEvent e{};
        e.EventType = EET_MOUSE_INPUT_EVENT;
        e.MouseInput.Event = EMIE_LMOUSE_LEFT_UP;
        e.MouseInput.X = 5;
        e.MouseInput.Y = 5;
        return e;
    }()));
}

TEST_F(InputSystemTest, ChangeKeyStepsThroughEveryMethodAndKeepsItsClicks) {
    makeSystem();
    EXPECT_EQ(input->getChangeButtonLocation(), core::rect<s32>(0, 0, 150, 60)) << "1.5 recommended buttons";
    gui::IGUIEditBox* box = addBox(STRING_EDIT, L"");
    env->setFocus(box);
    input->render();
    ASSERT_EQ(input->getCurrentInputIndex(), fullIndex);

    // A keyboard takes the key into its strip above the keys, at the left (as high as the strip,
    // here without a font as high as asked): the key covers nothing the keyboard leaves in sight.
    const auto onTopOf = [](const TouchKeyboard& keyboard) {
        // The key's bottom edge is the keyboard's top edge; it is 60 high and starts at the left
        // border.
        return core::rect<s32>(0, keyboard.getTop() - 60, 150, keyboard.getTop());
    };
    // These keyboards are built only to ask where their top is. Definition 0 belongs to method 1
    // and definition 1 to method 2, since the platform keyboard comes first in the list.
    const core::rect<s32> onFull = onTopOf(TouchKeyboard(context.get(), 0, keyBoardDefs[0]));
    const core::rect<s32> onPad = onTopOf(TouchKeyboard(context.get(), 0, keyBoardDefs[1]));
    EXPECT_EQ(input->getChangeButtonLocation(), onFull);

    // Each click on the key, wherever the shown method put it, steps on; a method without a place
    // for it (the extra one, the platform keyboard) leaves it under the finger.
    std::vector<int> seen;
    std::vector<core::rect<s32>> places;
    // Four methods, so four clicks make a full round back to the start.
    for (int i = 0; i < 4; ++i) {
        // Read again in each round, because the method shown by the last click may have moved the
        // key.
        const core::rect<s32> key = input->getChangeButtonLocation();
        click(key.LowerRightCorner.X - 1, key.LowerRightCorner.Y - 1);  // the last pixel inside
        input->render();
        seen.push_back(input->getCurrentInputIndex());
        places.push_back(input->getChangeButtonLocation());
    }
    // From 1 the clicks lead to 2, 3, 0 and 1 again: after the last method the list starts over.
    EXPECT_EQ(seen, (std::vector<int>{padIndex, extraIndex, platformIndex, fullIndex}));
    // The keypad moves the key to its own strip, the next two methods leave it there, and the full
    // keyboard takes it back.
    EXPECT_EQ(places, (std::vector<core::rect<s32>>{onPad, onPad, onPad, onFull}));
    // Shown at the third click and hidden at the fourth.
    EXPECT_EQ(context->softInput, (std::vector<bool>{true, false}));
    EXPECT_EQ(counts.selects, 1);
    EXPECT_EQ(counts.deselects, 1);
    EXPECT_EQ(env->getFocus(), box) << "the clicks on the key never reached the GUI";

    // Sliding off the pressed key counts as letting it go there (in the keyboard's strip, which
    // lets the events above the keys pass).
    mouse(EMIE_LMOUSE_PRESSED_DOWN, onFull.UpperLeftCorner.X + 20, onFull.UpperLeftCorner.Y + 20, true);
    // Pressing alone does not step on; that happens on release or when the pointer leaves the key.
    EXPECT_EQ(input->getCurrentInputIndex(), fullIndex);
    // x = 400 is well right of the key, which ends at 150, but still at a height inside the strip.
    mouse(EMIE_MOUSE_MOVED, 400, onFull.UpperLeftCorner.Y + 10, true);
    EXPECT_EQ(input->getCurrentInputIndex(), padIndex);
    mouse(EMIE_LMOUSE_LEFT_UP, 400, onFull.UpperLeftCorner.Y + 10, false);
    // The step was already made by the move, so the late release must not count as another one.
    EXPECT_EQ(input->getCurrentInputIndex(), padIndex);

    // The right and bottom edges are outside: that click goes to the GUI and takes the focus.
    click(onFull.LowerRightCorner.X, onFull.getCenter().Y);
    EXPECT_EQ(input->getCurrentInputIndex(), padIndex);
    EXPECT_EQ(env->getFocus(), nullptr);
    // No frame was drawn while the focus was away, so the method never disappeared and no new
    // choice is made: the keypad stays although the box holds text.
    env->setFocus(box);
    input->render();
    EXPECT_EQ(input->getChangeButtonLocation(), onPad);

    // Moved away while a method without a place of its own is shown, the key stays moved.
    click(onPad.getCenter().X, onPad.getCenter().Y);
    input->render();
    ASSERT_EQ(input->getCurrentInputIndex(), extraIndex);
    input->setChangeButtonLocation(core::rect<s32>(600, 200, 700, 260));
    // With the key gone from there, this click reaches the GUI and takes the focus, which is why
    // it is set again before the next frame.
    click(onPad.getCenter().X, onPad.getCenter().Y);
    EXPECT_EQ(input->getCurrentInputIndex(), extraIndex) << "the old place is no key any more";
    env->setFocus(box);
    input->render();
    // The middle of the new place, (600, 200, 700, 260). From the extra method at 3 the step wraps
    // round to 0.
    click(650, 230);
    EXPECT_EQ(input->getCurrentInputIndex(), platformIndex);
}

TEST_F(InputSystemTest, ChangeKeyIsDeadWhileNothingIsShown) {
    makeSystem();
    // Inside the key's first place, but with no method shown the click must not step from the full
    // keyboard to the keypad.
    click(20, 20);
    EXPECT_EQ(input->getCurrentInputIndex(), fullIndex);
}

struct FilterCase {
    bool decimal;
    const wchar_t* in;
    const wchar_t* out;
};

// The stream takes narrow characters, so the wide text is converted to UTF-8 for the message.
void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << (c.decimal ? "decimal " : "integer ") << convertWStringToUtf8String(c.in);
}

class NumberFilter : public testing::TestWithParam<FilterCase> {};

TEST_P(NumberFilter, KeepsWhatTheNumberMayHold) {
    // One detector is used for both calls below, so whatever it remembers of the first text, such
    // as a point already seen, would spoil the second result.
    InvalidIntDetector integer;
    InvalidDoubleDetector decimal;
    // The two branches have unrelated types; casting one to the base class gives the conditional a
    // common type and lets the reference bind to the detector itself.
    IInvalidCharDetector& detector = GetParam().decimal ? static_cast<IInvalidCharDetector&>(decimal) : integer;
    EXPECT_EQ(filterText(detector, GetParam().in), GetParam().out);
    // The filter starts afresh for every text.
    EXPECT_EQ(filterText(detector, GetParam().in), GetParam().out);
}

// A minus counts only as the very first character, even if what came before it was refused: "x-5"
// gives "5" while "--5" gives "-5". Decimals keep the first point and drop later ones, so "1.2.3"
// becomes "1.23". Commas, exponents and digits outside ASCII go.
INSTANTIATE_TEST_SUITE_P(Texts, NumberFilter,
                         testing::Values(FilterCase{false, L"1-2", L"12"}, FilterCase{false, L"-5", L"-5"},
                                         FilterCase{false, L"x-5", L"5"}, FilterCase{false, L"--5", L"-5"},
                                         FilterCase{false, L"1.5e3", L"153"}, FilterCase{false, L" 42", L"42"},
                                         FilterCase{false, L"", L""}, FilterCase{false, L"4\u00e92\U0001F600", L"42"},
                                         FilterCase{true, L"1.2.3", L"1.23"}, FilterCase{true, L".5", L".5"},
                                         FilterCase{true, L"-", L"-"}, FilterCase{true, L"--5", L"-5"},
                                         FilterCase{true, L"1-", L"1"}, FilterCase{true, L"-.5", L"-.5"},
                                         FilterCase{true, L".-5", L".5"}, FilterCase{true, L"3,25", L"325"},
                                         FilterCase{true, L"\u00bd1.\u00b05", L"1.5"}));

TEST_F(InputSystemTest, NumberBoxesDropRefusedCharactersAsTheyAreTyped) {
    makeSystem();
    gui::IGUIEditBox* integer = addBox(INT_EDIT, L"", core::rect<s32>(10, 300, 200, 330));
    gui::IGUIEditBox* decimal = addBox(DOUBLE_EDIT, L"", core::rect<s32>(10, 350, 200, 380));
    gui::IGUIEditBox* text = addBox(STRING_EDIT, L"");

    env->setFocus(integer);
    // The minus comes after the 1 and is refused along with the a, which leaves 123.
    type(L"1-2a3");
    EXPECT_STREQ(integer->getText(), L"123");
    // With the cursor at the start, the same minus is now the first character and is accepted.
    key(KEY_HOME);
    type(L"-");
    EXPECT_STREQ(integer->getText(), L"-123");

    env->setFocus(decimal);
    // The second point and the x are refused, and the 5 typed between them has to land at the end.
    type(L"-1.2.5x");
    EXPECT_STREQ(decimal->getText(), L"-1.25") << "the cursor stays at the end after a refused character";

    env->setFocus(text);
    type(L"a-1.2.");
    EXPECT_STREQ(text->getText(), L"a-1.2.") << "text boxes are not filtered";
}

// Whether Enter leaves the box focused, for each kind of edit box.
struct EnterCase {
    int id;
    bool keepsFocus;
};

void PrintTo(const EnterCase& c, std::ostream* os) {
    *os << "id " << c.id;
}

class EnterKey : public InputSystemTest, public testing::WithParamInterface<EnterCase> {};

TEST_P(EnterKey, EndsTheInputUnlessTheBoxTakesLines) {
    makeSystem();
    gui::IGUIEditBox* box = addBox(GetParam().id, L"abc");
    env->setFocus(box);
    input->render();
    key(KEY_RETURN, L'\r');
    // Enter takes the focus away at once; the method itself follows with the next frame.
    EXPECT_EQ(env->getFocus() == box, GetParam().keepsFocus);
    input->render();
    EXPECT_EQ(input->isActive(), GetParam().keepsFocus);
}

// Multi-line text and the terminal line need Enter for themselves; the other ids listed end the
// input with it.
INSTANTIATE_TEST_SUITE_P(Ids, EnterKey,
                         testing::Values(EnterCase{STRING_EDIT, false}, EnterCase{INT_EDIT, false},
                                         EnterCase{MULTILINE_STRING_EDIT, true}, EnterCase{TERMINAL_EDIT, true},
                                         EnterCase{DESTINATION_EDIT, false}));

// One box with its starting text, what is typed after the delay, and the text that must result.
struct MarkingCase {
    int id;
    const wchar_t* text;
    const wchar_t* typed;
    const wchar_t* expected;
};

void PrintTo(const MarkingCase& c, std::ostream* os) {
    *os << "id " << c.id;
}

class Marking : public InputSystemTest, public testing::WithParamInterface<MarkingCase> {};

// Click into the box, put the cursor at the start, let the delay pass, then type.
TEST_P(Marking, AfterAClickTheCursorGoesToTheEndOrAllIsSelected) {
    const MarkingCase& c = GetParam();
    // Time moves only when the test advances it, so the delay is tested without waiting. The
    // scoped clock is declared second and so lets go of this one before it is destroyed.
    ManualClock clock;
    ScopedClock useClock(clock);
    makeSystem();
    gui::IGUIEditBox* box = addBox(c.id, c.text);

    // The press alone gives the box the focus; the release is held back to see that no method
    // appears meanwhile.
    mouse(EMIE_LMOUSE_PRESSED_DOWN, 320, 215, true);
    ASSERT_EQ(env->getFocus(), box);
    input->render();
    EXPECT_FALSE(input->isActive()) << "nothing shown while the button is held";
    clock.advanceSecs(1.0);
    mouse(EMIE_LMOUSE_LEFT_UP, 320, 215, false);
    // Puts the cursor at a known place, so the typed text shows what happened: at the end the
    // cursor was moved, alone everything was selected, in front nothing was done.
    key(KEY_HOME);
    input->render();
    EXPECT_TRUE(input->isActive());
    clock.advanceSecs(0.3);
    // The delay is checked during render. Without this frame the 0.3 seconds would pass unnoticed
    // and the typed text would go in at the start.
    input->render();
    type(c.typed);
    EXPECT_STREQ(box->getText(), c.expected);
}

// "abc" with x typed gives "abcx" for a text box. Number and destination boxes are selected as a
// whole, so 7 replaces "123". Multi-line, terminal and unknown ids keep the cursor where it was,
// giving "xabc".
INSTANTIATE_TEST_SUITE_P(
    Ids, Marking,
    testing::Values(MarkingCase{STRING_EDIT, L"abc", L"x", L"abcx"}, MarkingCase{INT_EDIT, L"123", L"7", L"7"},
                    MarkingCase{DOUBLE_EDIT, L"1.5", L"9", L"9"}, MarkingCase{DESTINATION_EDIT, L"EDDF", L"x", L"x"},
                    MarkingCase{MULTILINE_STRING_EDIT, L"abc", L"x", L"xabc"},
                    MarkingCase{TERMINAL_EDIT, L"abc", L"x", L"xabc"}, MarkingCase{5, L"abc", L"x", L"xabc"}));

TEST_F(InputSystemTest, MarkingWaitsMoreThanAQuarterSecondAfterTheRelease) {
    ManualClock clock;
    ScopedClock useClock(clock);
    makeSystem();
    gui::IGUIEditBox* box = addBox(DESTINATION_EDIT, L"EDDF");
    click(320, 215);
    key(KEY_HOME);
    // Exactly the limit, which does not count yet: the K goes in at the cursor, in front of EDDF.
    clock.advanceMilliSecs(250);
    input->render();
    type(L"K");
    EXPECT_STREQ(box->getText(), L"KEDDF") << "not yet at 0.25 s";
    // At 251 ms the frame selects everything, including the K just typed, so the L replaces the
    // whole text.
    clock.advanceMilliSecs(1);
    input->render();
    type(L"L");
    EXPECT_STREQ(box->getText(), L"L");
    // Once done, later frames leave the text alone.
    key(KEY_HOME);
    // Long past the delay again, but without a new click; if the text were selected once more, the
    // M would replace the L and not stand before it.
    clock.advanceSecs(1.0);
    input->render();
    type(L"M");
    EXPECT_STREQ(box->getText(), L"ML");
}

TEST_F(InputSystemTest, MarkingNeedsAClickAfterTheFocus) {
    ManualClock clock;
    ScopedClock useClock(clock);
    makeSystem();
    gui::IGUIEditBox* box = addBox(INT_EDIT, L"12");
    env->setFocus(box);  // focused by code: no click, nothing marked
    input->render();
    // Far more than the delay, so only the lack of a click can be what prevents the marking.
    clock.advanceSecs(1.0);
    input->render();
    type(L"3");
    EXPECT_STREQ(box->getText(), L"312") << "cursor left where focusing put it, at the start";
    // A click used by the change key does not start the marking either.
    const core::rect<s32> key = input->getChangeButtonLocation();
    // The input system uses this click to step to the next method, so the box keeps its focus and
    // its cursor.
    click(key.getCenter().X, key.getCenter().Y);
    clock.advanceSecs(1.0);
    input->render();
    type(L"4");
    // The cursor still stands behind the 3 typed before, so the 4 follows it. A marked number box
    // would hold just "4".
    EXPECT_STREQ(box->getText(), L"3412");
}

// Settings text and the colour it must give, written as 0xAARRGGBB.
struct ColourCase {
    const char* settings;
    u32 expected;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << testing::PrintToString(std::string(c.settings));
}

class InputColour : public InputSystemTest, public testing::WithParamInterface<ColourCase> {};

TEST_P(InputColour, ComesFromTheSettingsAndReachesEveryMethod) {
    makeSystem();
    EXPECT_EQ(input->getColor().color, 0xFFFFFFFFu);
    // The extra method starts with colour 0, so white here shows that the system passed its
    // default on when it was created.
    EXPECT_EQ(extra->color.color, 0xFFFFFFFFu) << "white until the settings are read";
    IniFile ini;
    ini.setFromString(GetParam().settings);
    input->loadInputSettingsFromIni(&ini);
    EXPECT_EQ(input->getColor().color, GetParam().expected);
    // Reading the settings must also forward the new colour to the methods, not just store it.
    EXPECT_EQ(extra->color.color, GetParam().expected);
}

// In the first case alpha 200 is C8, red 255 is FF and green 128 is 80. With only the low 8 bits
// kept, 300 becomes 44 (2C), 12.9 is read as 12 (0C), -1 gives FF and 256 gives 0, hence
// 0x002C0CFF.
INSTANTIATE_TEST_SUITE_P(
    Settings, InputColour,
    testing::Values(
        ColourCase{"inputColor.R = 255\ninputColor.G = 128\ninputColor.B = 0\ninputColor.A = 200\n", 0xC8FF8000},
        // Missing or unreadable components count as 0.
        ColourCase{"", 0x00000000}, ColourCase{"inputColor.G = 16\n", 0x00001000},
        ColourCase{"inputColor.R = abc\ninputColor.A = 255\n", 0xFF000000},
        // Only the leading integer counts, and only its low 8 bits.
        ColourCase{"inputColor.R = 300\ninputColor.G = 12.9\ninputColor.B = -1\ninputColor.A = 256\n", 0x002C0CFF},
        // Keys inside a section are not the input colour.
        ColourCase{"[Input]\ninputColor.R = 255\ninputColor.A = 255\n", 0x00000000}));

TEST_F(InputSystemTest, OwnsItsMethodsAndLeavesTheReceiver) {
    makeSystem();
    // The system registers itself once; its methods get their events through it and not from the
    // receiver.
    EXPECT_EQ(receiver.subs.size(), 1u);
    delete input;
    input = nullptr;
    EXPECT_EQ(counts.destroyed, 1);
    EXPECT_TRUE(receiver.subs.empty());
}

// --- one real frame ---

class ChangeKeyFrame : public testing::Test {
protected:
    // No display means a skip, or a failure in CI, but a display without a working OpenGL device
    // is always a failure. The icon file and the drawer have to exist before the input system is
    // created.
    void SetUp() override {
        if (!GLTestWindow::hasDisplay()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
        window = std::make_unique<GLTestWindow>(core::dimension2d<u32>(640, 480), &receiver);
        ASSERT_TRUE(window->ok()) << "no OpenGL device";
        device = window->device();
        driver = window->driver();
        // A blue square icon, so its fitting into the wide key can be seen.
        video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2d<u32>(16, 16));
        image->fill(video::SColor(0xFF0000FF));
        // Writing the image does not create directories, so the folder has to be there first.
        std::filesystem::create_directories(folder / "media");
        ASSERT_TRUE(driver->writeImageToFile(image, (folder / "media/change.png").c_str()));
        image->drop();
        // The temporary folder becomes the context's folder, under which the icon lies at the
        // relative path given to the input system.
        context = std::make_unique<InputContext>(device, &receiver, folder.path());
        Drawer2D::initStaticVars();
        drawer = std::make_unique<Drawer2D>(device);
        context->drawer = drawer.get();
        input = new InputSystem(context.get(), keyBoardDefs, "media/change.png", {}, false);
        // Red, so that key, blue icon and grey background can be told apart at each probe.
        input->setColor(video::SColor(0xFFFF0000));
    }
    // Undoes SetUp backwards: the input system uses the drawer, and the drawer uses the device
    // owned by the window. After a skip all three are null and nothing happens.
    void TearDown() override {
        delete input;
        drawer.reset();
        Drawer2D::initStaticVars();
        window.reset();
    }

    // Draws one frame of the input layer and checks the probes on the back buffer.
    void expectFrame(std::initializer_list<GLTestWindow::Probe> probes) {
        ASSERT_TRUE(driver->beginScene(true, true, background));
        input->render();
        // Has to come before endScene, which presents the back buffer the probes read.
        window->expectPixels(probes);
        driver->endScene();
    }

    // Declared first and so destroyed last, after everything that may have used the icon in it.
    TempDir folder;
    MultiReceiver receiver;
    std::unique_ptr<GLTestWindow> window;
    IrrlichtDevice* device = nullptr;
    video::IVideoDriver* driver = nullptr;
    std::unique_ptr<InputContext> context;
    std::unique_ptr<Drawer2D> drawer;
    InputSystem* input = nullptr;
    const video::SColor background{0xFF202020};
};

TEST_F(ChangeKeyFrame, IsDrawnInTheInputColourWithItsIconOnlyForEditableBoxes) {
    gui::IGUIEnvironment* env = device->getGUIEnvironment();
    gui::IGUIEditBox* text = env->addEditBox(L"", core::rect<s32>(300, 300, 500, 330), true, nullptr, STRING_EDIT);
    gui::IGUIEditBox* fixed = env->addEditBox(L"", core::rect<s32>(300, 400, 500, 430), true, nullptr, NO_EDIT);
    const video::SColor red(0xFFFF0000), blue(0xFF0000FF);

    // The key is 150 x 60, on the full keyboard's top edge at the left; the square icon is
    // fitted into its middle (45..105).
    const int y = TouchKeyboard(context.get(), 0, keyBoardDefs[0]).getTop() - 30;
    env->setFocus(text);
    // The icon is scaled to the key's height of 60 and centred: (150 - 60) / 2 = 45, so it spans
    // 45 to 105. The probes at 10 and 120 see bare key, 75 sees the icon, and 200 is past the
    // key's end at 150.
    expectFrame({
        {"key background", 10, y, red},
        {"icon", 75, y, blue},
        {"key background right of the icon", 120, y, red},
        {"beside the key", 200, y, background},
    });

    SEvent press{};
    press.EventType = EET_MOUSE_INPUT_EVENT;
    press.MouseInput.Event = EMIE_LMOUSE_PRESSED_DOWN;
    press.MouseInput.X = 10;
    press.MouseInput.Y = y;
    press.MouseInput.ButtonStates = EMBSM_LEFT;
    // Only a press, so the key is still held in the next frame and is drawn darker: three quarters
    // of 255 is 191, or BF.
    device->postEventFromUser(press);
    expectFrame({{"pressed: three quarters", 10, y, video::SColor(0xFFBF0000)}});

    // The focus moves to a box that takes no input, so the next render hides the method and the
    // key with it, although the press was never released.
    env->setFocus(fixed);
    expectFrame({
        {"no key for a box that takes no input", 10, y, background},
        {"no icon either", 75, y, background},
    });
}

}  // namespace

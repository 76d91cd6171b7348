// The knob unit's sentences on the null device: push buttons as keys, the rings typing through
// their character sets and moving list selections, and the single control stepping the focus in
// reading order. The engine's own edit boxes and list boxes take the posted input.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <string>
#include <vector>

#include "ConsoleToFile.h"
#include "EngineInput.h"
#include "TempDir.h"
#include "gui/EditBoxDialog.h"
#include "menu/DrawFocusGUIElement.h"
#include "menu/NMEAEventParser.h"

using irr::core::rect;
using irr::gui::IGUIElement;

namespace {

// Logs what the device and the GUI report, in order of arrival. OnEvent returns false so that the
// engine goes on to hand posted input to the focused element; with true the input would stop here
// and no edit box or list would change.
struct Recorder : irr::IEventReceiver {
    bool OnEvent(const irr::SEvent& e) override {
        events.push_back(e);
        return false;
    }
    std::vector<irr::SEvent> events;
    // Returns copies, so a result stays valid after events.clear(). Filtering is needed because
    // one turn or press can also raise GUI events, such as focus changes, between the posted ones.
    std::vector<irr::SEvent> ofType(irr::EEVENT_TYPE type) const {
        std::vector<irr::SEvent> out;
        for (const irr::SEvent& e : events)
            if (e.EventType == type) out.push_back(e);
        return out;
    }
};

// Begins with one empty field and opens another at each comma, so empty fields are kept and
// positions do not shift: "EVBTN,,1" gives "EVBTN", "" and "1", and an empty sentence gives one
// empty field.
std::vector<std::string> split(const std::string& sentence) {
    std::vector<std::string> fields(1);
    for (char c : sentence) {
        if (c == ',')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// Feeds sentences to the parser without a serial line or a checksum to compute. The path under
// test runs from the split fields through the parser and the device's event queue to the focused
// element, with the recorder listening on the way.
struct KnobTest : ::testing::Test {
    KnobTest() { null.device->setEventReceiver(&recorder); }
    // Unregisters before the members go: recorder is destroyed ahead of null, so the device would
    // otherwise hold a dangling receiver while it shuts down.
    ~KnobTest() override { null.device->setEventReceiver(nullptr); }

    // Passes on the parser's verdict. It is true for an accepted button sentence but false for a
    // ring sentence, even one that typed a character, so ring tests have to look at the text or
    // the selection instead.
    bool send(const std::string& sentence, bool checksumOk = true) {
        return parser.parse(split(sentence), checksumOk);
    }
    // Makes a focused box whose id picks the character set the rings use. The log is cleared last,
    // because moving the focus raises events of its own.
    irr::gui::IGUIEditBox* editBox(int id, const wchar_t* text) {
        irr::gui::IGUIEditBox* box = null.env()->addEditBox(text, rect<int>(10, 10, 300, 50), true, nullptr, id);
        null.env()->setFocus(box);
        box->setAutoScroll(true);
        recorder.events.clear();
        return box;
    }

    // Has to stay ahead of parser, whose initializer reads the device and the environment from it.
    NullDevice null;
    Recorder recorder;
    NMEAEventParser parser{nullptr, null.device, null.env(), nullptr, nullptr};
};

// One button sentence with the verdict and the single key event it should lead to.
struct ButtonCase {
    const char* sentence;
    // Handed straight to the parser; false refuses even a well-formed sentence, as the "EVBTN,3,1"
    // row shows.
    bool checksumOk;
    bool accepted;
    int key;  // -1: nothing posted
    // Return carries a newline, function keys carry 0.
    wchar_t character;
    bool pressed;
};

TEST_F(KnobTest, PushButtonsArriveAsKeys) {
    // Codes 10 and 11 are Return; any other code is added to KEY_F1 (112). So 9 gives 121, which
    // is F10, 143 gives 255, the highest key taken, while 144 gives 256 and -113 gives -1, both
    // refused. A state other than 0 counts as pressed, like the 7 in "EVBTN,3,7,extra", whose
    // surplus field is ignored.
    const ButtonCase cases[] = {
        {"EVBTN,10,1", true, true, irr::KEY_RETURN, L'\n', true},
        {"EVBTN,11,1", true, true, irr::KEY_RETURN, L'\n', true},
        {"EVBTN,0,1", true, true, irr::KEY_F1, 0, true},
        {"EVBTN,0,0", true, true, irr::KEY_F1, 0, false},
        {"EVBTN,9,1", true, true, irr::KEY_F10, 0, true},
        {"EVBTN,3,7,extra", true, true, irr::KEY_F4, 0, true},
        // A code or state that is no whole number presses nothing (read as 0 it pressed F1).
        {"EVBTN, 3xyz,1", true, false, -1, 0, false},
        {"EVBTN,nonsense,1", true, false, -1, 0, false},
        {"EVBTN,nan,1", true, false, -1, 0, false},
        {"EVBTN,,1", true, false, -1, 0, false},
        {"EVBTN,3,inf", true, false, -1, 0, false},
        {"EVBTN,3,1.5", true, false, -1, 0, false},
        {"EVBTN,143,1", true, true, 255, 0, true},
        {"EVBTN,144,1", true, false, -1, 0, false},   // key 256: no key at all
        {"EVBTN,-113,1", true, false, -1, 0, false},  // key -1
        {"EVBTN,99999999999999999999,1", true, false, -1, 0, false},  // beyond a long
        {"EVBTN,3,1", false, false, -1, 0, false},
        {"EVBTN,3", true, false, -1, 0, false},
        {"EVXYZ,3,1", true, false, -1, 0, false},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.sentence);
        // A character left from an earlier post must not ride along with a function key.
        send("EVBTN,10,0");
        // Drops the key event of the Return release just sent, so that the count below covers the
        // case's own sentence alone.
        recorder.events.clear();
        EXPECT_EQ(send(c.sentence, c.checksumOk), c.accepted);
        const std::vector<irr::SEvent> keys = recorder.ofType(irr::EET_KEY_INPUT_EVENT);
        if (c.key < 0) {
            EXPECT_TRUE(keys.empty());
            continue;
        }
        // Has to abort rather than merely report, since keys[0] is read next.
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(static_cast<int>(keys[0].KeyInput.Key), c.key);
        EXPECT_EQ(keys[0].KeyInput.Char, c.character);
        EXPECT_EQ(keys[0].KeyInput.PressedDown, c.pressed);
        EXPECT_FALSE(keys[0].KeyInput.Shift || keys[0].KeyInput.Control);
    }
}

// One turn of a ring on a box. After EVROT the sentence gives the ring (0 the large one, 1 the
// second), a value that the "EVROT,0,7,1" row shows may differ from 0, and the direction (1
// forward, 0 backward).
struct RingCase {
    const char* name;
    // Selects the character set: -6 destination, -3 string, -1 whole number, -2 decimal.
    // Multi-line boxes (-5) and ids outside the sets are expected to keep their text.
    int id;
    const wchar_t* text;
    const char* sentence;
    const wchar_t* expected;
};

TEST_F(KnobTest, RingsTypeThroughTheBoxCharacterSet) {
    // The large ring replaces the last character by its neighbour in the set, wrapping at both
    // ends. In "EDZz" the z counts as Z, whose successor is 0, giving "EDZ0"; "K9" wraps to "KA".
    // A character outside the set, or an empty box, starts at the set's first character going
    // forward and at its last going backward, so "A/" becomes "AA" or "A)". The second ring
    // appends the set's first letter or digit, or deletes the last character.
    const RingCase cases[] = {
        {"DestinationZToZero", -6, L"EDZz", "EVROT,0,0,1", L"EDZ0"},
        {"DestinationNineWraps", -6, L"K9", "EVROT,0,0,1", L"KA"},
        {"DestinationBackward", -6, L"KA", "EVROT,0,0,0", L"K9"},
        {"StringOutsideTheSetForward", -3, L"A/", "EVROT,0,0,1", L"AA"},
        {"StringOutsideTheSetBackward", -3, L"A/", "EVROT,0,0,0", L"A)"},
        {"StringParenthesisAsKeyNine", -3, L"(", "EVROT,0,0,1", L")"},
        {"EmptyStringForward", -3, L"", "EVROT,0,0,1", L"A"},
        {"EmptyStringBackward", -3, L"", "EVROT,0,0,0", L")"},
        {"EmptyIntForward", -1, L"", "EVROT,0,7,1", L"0"},
        {"DoubleMinusWraps", -2, L"1-", "EVROT,0,0,1", L"10"},
        {"MultiLineIsLeftAlone", -5, L"ab", "EVROT,0,0,1", L"ab"},
        {"OtherIdIsLeftAlone", 12, L"ab", "EVROT,0,0,1", L"ab"},
        {"SecondRingAppendsA", -3, L"X", "EVROT,1,0,1", L"XA"},
        {"SecondRingAppendsADestination", -6, L"X", "EVROT,1,0,1", L"XA"},
        {"SecondRingAppendsZero", -2, L"1.5", "EVROT,1,0,1", L"1.50"},
        {"SecondRingDeletes", -1, L"12", "EVROT,1,0,0", L"1"},
        {"SecondRingOtherId", -4, L"12", "EVROT,1,0,0", L"12"},
        // A ring or direction that is no whole number turns nothing (read as 0 it turned the
        // large ring, or the second ring backwards).
        {"RingThatIsNoNumber", -3, L"X", "EVROT,x,0,1", L"X"},
        {"DirectionThatIsNoNumber", -3, L"X", "EVROT,1,0,nan", L"X"},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.name);
        irr::gui::IGUIEditBox* box = editBox(c.id, c.text);
        if (c.id == -5) box->setMultiLine(true);
        // The cursor at the end, as after typing.
        box->OnEvent([] {
            // Goes to the box directly and not through the device, so this preparation does not
            // depend on the focus or show up in the recorder.
            irr::SEvent end{};
            end.EventType = irr::EET_KEY_INPUT_EVENT;
            end.KeyInput.Key = irr::KEY_END;
            end.KeyInput.PressedDown = true;
            return end;
        }());
        EXPECT_FALSE(send(c.sentence));
        EXPECT_EQ(std::wstring(box->getText()), c.expected);
        // Without this the boxes of earlier cases would pile up under the root at the same spot.
        box->remove();
    }
}

// The large ring sends a backspace before its character. With everything selected that backspace
// empties the box, so the turn has to begin the set anew with A; the successor of the old last
// character would have been D.
TEST_F(KnobTest, LargeRingStartsOverWhenTheBackspaceTookASelection) {
    irr::gui::IGUIEditBox* box = editBox(-6, L"ABC");
    irr::SEvent selectAll{};
    selectAll.EventType = irr::EET_KEY_INPUT_EVENT;
    selectAll.KeyInput.Key = irr::KEY_KEY_A;
    // Control+A is the edit box's own "select all".
    selectAll.KeyInput.Control = true;
    selectAll.KeyInput.PressedDown = true;
    null.device->postEventFromUser(selectAll);
    send("EVROT,0,0,1");
    EXPECT_EQ(std::wstring(box->getText()), L"A");
}

// Unlike the character sets, a list stops at its ends, and a turn that changes nothing must not
// report a change to the list's owner.
TEST_F(KnobTest, LargeRingMovesAListSelectionWithoutWrapping) {
    irr::gui::IGUIListBox* list = null.env()->addListBox(rect<int>(10, 10, 200, 200));
    for (const wchar_t* item : {L"one", L"two", L"three"}) list->addItem(item);
    null.env()->setFocus(list);
    // The selection expected after the turn, and whether a changed event should accompany it.
    struct Step {
        const char* sentence;
        int selected;
        bool changed;
    };
    // Walks the three items up and back down. Backward with nothing selected stays at -1, forward
    // from 2 stays at 2 and backward from 0 stays at 0, all three without an event.
    const Step steps[] = {{"EVROT,0,0,0", -1, false}, {"EVROT,0,0,1", 0, true}, {"EVROT,0,0,1", 1, true},
                          {"EVROT,0,0,1", 2, true},   {"EVROT,0,0,1", 2, false}, {"EVROT,0,0,0", 1, true},
                          {"EVROT,0,0,0", 0, true},   {"EVROT,0,0,0", 0, false}};
    for (const Step& s : steps) {
        recorder.events.clear();
        send(s.sentence);
        EXPECT_EQ(list->getSelected(), s.selected);
        const std::vector<irr::SEvent> gui = recorder.ofType(irr::EET_GUI_EVENT);
        // Also guards the access to gui[0] below.
        ASSERT_EQ(gui.size(), s.changed ? 1u : 0u);
        if (s.changed) {
            EXPECT_EQ(gui[0].GUIEvent.EventType, irr::gui::EGET_LISTBOX_CHANGED);
            EXPECT_EQ(gui[0].GUIEvent.Caller, list);
        }
    }
}

// A dialog answered with the unit's Enter removes itself, and the engine keeps its focus on the
// removed box: the rings must not type into that box, out of sight, but act as with no box.
TEST_F(KnobTest, RingsLeaveTheBoxOfAnAnsweredDialogAlone) {
    bool accepted = false;
    // No pointer to the dialog is kept, since its answer removes it; the callback writes to the
    // local flag, which outlives it.
    new EditBoxDialog([&accepted](EditBoxDialog*, const wchar_t*, bool ok) { accepted = ok; }, null.device, L"Name",
                      L"OK", L"Cancel", L"AB", false, false, L'*', nullptr);
    // The dialog puts the focus on its edit box when it opens, which is the way to reach that box
    // from here.
    auto* box = dynamic_cast<irr::gui::IGUIEditBox*>(null.env()->getFocus());
    ASSERT_NE(box, nullptr);
    // Keeps the box alive after the dialog lets go of it, because its parents and text are read
    // further down. The drop() at the end gives this reference back.
    box->grab();
    send("EVBTN,10,1");
    send("EVBTN,10,0");
    EXPECT_TRUE(accepted);
    // The situation the test is about: if the focus had moved off the removed box, the turns below
    // would prove nothing about it.
    ASSERT_EQ(null.env()->getFocus(), box) << "the engine now clears the focus itself";
    bool inGui = false;
    // Climbs the parent chain; a box that is still part of the GUI would reach the root element.
    for (IGUIElement* e = box; e != nullptr; e = e->getParent()) inGui = inGui || e == null.root();
    ASSERT_FALSE(inGui) << "the dialog is still in the GUI";
    recorder.events.clear();
    // Both rings in both directions, so typing, replacing and deleting are all covered.
    for (const char* sentence : {"EVROT,0,0,1", "EVROT,0,0,0", "EVROT,1,0,1", "EVROT,1,0,0"}) send(sentence);
    EXPECT_TRUE(recorder.ofType(irr::EET_KEY_INPUT_EVENT).empty());
    EXPECT_EQ(std::wstring(box->getText()), L"AB");
    box->drop();
}

// ---- Focus steps ----

struct FocusTest : KnobTest {
    // The rectangle is relative to the parent; without a parent the button lies directly on the
    // root element.
    irr::gui::IGUIButton* button(const rect<int>& r, IGUIElement* parent = nullptr) {
        return null.env()->addButton(r, parent);
    }
    // Calls the single ring's handler without a sentence and returns what holds the focus
    // afterwards, null if nothing does.
    IGUIElement* step(bool forward) {
        parser.processSingleRing(forward);
        return null.env()->getFocus();
    }
};

TEST_F(FocusTest, TopsTwoPixelsApartAreOneRow) {
    // Two pixels is the last difference still taken as one row, three the first that makes two
    // rows, tried with the right button lower and higher.
    for (int offset : {2, 3, -2, -3}) {
        SCOPED_TRACE(offset);
        irr::gui::IGUIWindow* window = null.env()->addWindow(rect<int>(0, 0, 600, 400));
        // Added before the left one, so the order of creation alone would give the wrong answer
        // for three of the four offsets.
        irr::gui::IGUIButton* right = button(rect<int>(300, 100 + offset, 400, 140), window);
        irr::gui::IGUIButton* left = button(rect<int>(100, 100, 200, 140), window);
        // The window's close button sits at the top, so it comes first; then the row.
        null.env()->setFocus(window->getCloseButton());
        window->getCloseButton()->setVisible(true);
        const bool sameRow = offset >= -2 && offset <= 2;
        IGUIElement* first = step(true);
        // Within one row the left button leads. At +3 the right button lies a row lower, so left
        // leads again; at -3 it lies a row higher and comes first.
        EXPECT_EQ(first, sameRow || offset > 0 ? static_cast<IGUIElement*>(left) : right);
        EXPECT_EQ(step(true), first == left ? static_cast<IGUIElement*>(right) : left);
        window->remove();
    }
}

TEST_F(FocusTest, ForwardWrapsInsideTheWindowAndBackwardRetraces) {
    // Outside the window, a button the walk must never reach.
    irr::gui::IGUIButton* outside = button(rect<int>(700, 0, 800, 40));
    irr::gui::IGUIWindow* window = null.env()->addWindow(rect<int>(0, 0, 600, 400));
    // Hidden, so that the close button is not a stop on the walk.
    window->getCloseButton()->setVisible(false);
    irr::gui::IGUIButton* a = button(rect<int>(10, 50, 100, 90), window);
    // A container that is not acceptable: a button at depth 1 and one at depth 2 inside it.
    IGUIElement* box = null.env()->addStaticText(L"", rect<int>(10, 100, 590, 390), false, false, window);
    irr::gui::IGUIButton* shallow = button(rect<int>(0, 0, 100, 40), box);
    IGUIElement* inner = null.env()->addStaticText(L"", rect<int>(0, 100, 500, 200), false, false, box);
    irr::gui::IGUIButton* deep = button(rect<int>(0, 0, 100, 40), inner);
    null.env()->setFocus(a);
    // Of the container only its deepest button is visited; then the walk climbs to the window
    // and wraps to its first element.
    for (IGUIElement* expected : std::vector<IGUIElement*>{deep, a, deep}) EXPECT_EQ(step(true), expected);
    // Starts from the deep button, where the forward walk ended, and so passes the same stops in
    // reverse.
    for (IGUIElement* expected : std::vector<IGUIElement*>{a, deep, a})
        EXPECT_EQ(step(false), expected);
    EXPECT_NE(shallow, null.env()->getFocus());
    EXPECT_NE(null.env()->getFocus(), outside);
}

// With a single candidate the wrap leads back to the element itself, not to an empty focus.
TEST_F(FocusTest, TheOnlyElementStaysFocusedBothWays) {
    irr::gui::IGUIWindow* window = null.env()->addWindow(rect<int>(0, 0, 600, 400));
    window->getCloseButton()->setVisible(false);
    irr::gui::IGUIButton* only = button(rect<int>(10, 50, 100, 90), window);
    null.env()->setFocus(only);
    EXPECT_EQ(step(false), only);
    EXPECT_EQ(step(true), only);
}

TEST_F(FocusTest, SkipsWhatCannotTakeTheFocus) {
    irr::gui::IGUIWindow* window = null.env()->addWindow(rect<int>(0, 0, 600, 400));
    window->getCloseButton()->setVisible(false);
    irr::gui::IGUIButton* first = button(rect<int>(10, 30, 100, 60), window);
    button(rect<int>(110, 30, 200, 60), window)->setEnabled(false);
    button(rect<int>(210, 30, 300, 60), window)->setVisible(false);
    // Scrolled out of its container, and a list box long enough to show its scroll bar.
    IGUIElement* clip = null.env()->addStaticText(L"", rect<int>(310, 30, 400, 60), false, false, window);
    // Its top at 40 lies below the container's height of 30, so nothing of it is left after
    // clipping, although its own visible flag is set.
    button(rect<int>(0, 40, 80, 80), clip);
    irr::gui::IGUIListBox* list = null.env()->addListBox(rect<int>(10, 100, 200, 150), window);
    // Thirty items overflow a box 50 pixels high. The scroll bar is a child element of the list,
    // and the step after the list must reach the check box and not that bar.
    for (int i = 0; i < 30; ++i) list->addItem(L"item");
    irr::gui::IGUICheckBox* check = null.env()->addCheckBox(false, rect<int>(10, 200, 100, 230), window);
    null.env()->setFocus(first);
    EXPECT_EQ(step(true), list);
    EXPECT_EQ(step(true), check);
    EXPECT_EQ(step(true), first);
}

// The first button is at depth 1, the one in box at 2, and the two in inner at 3. Depth decides
// first; between the two deepest, reading order picks the one at x 0 over the one at x 200.
TEST_F(FocusTest, WithoutFocusTheDeepestOfTheWholeGuiComesFirst) {
    button(rect<int>(10, 10, 100, 40));
    IGUIElement* box = null.env()->addStaticText(L"", rect<int>(0, 100, 500, 400));
    button(rect<int>(0, 0, 100, 40), box);
    IGUIElement* inner = null.env()->addStaticText(L"", rect<int>(0, 100, 500, 200), false, false, box);
    irr::gui::IGUIButton* deep = button(rect<int>(0, 0, 100, 40), inner);
    irr::gui::IGUIButton* alsoDeep = button(rect<int>(200, 0, 300, 40), inner);
    TempDir dir;
    {
        // The block ends before the file is read, so the redirection has been destroyed by then.
        ConsoleToFile console(dir / "out.txt");
        EXPECT_EQ(step(true), deep);
    }
    EXPECT_NE(TempDir::read(dir / "out.txt").find("ewd.depth: 3 ewd.ele: "), std::string::npos);
    EXPECT_NE(alsoDeep, deep);
}

TEST_F(FocusTest, AnEditBoxIsTappedAtItsCentreAButtonIsNot) {
    irr::gui::IGUIWindow* window = null.env()->addWindow(rect<int>(0, 0, 600, 400));
    window->getCloseButton()->setVisible(false);
    irr::gui::IGUIButton* b = button(rect<int>(10, 30, 100, 60), window);
    // The edges add up to odd sums on purpose: (10 + 111) / 2 and (101 + 150) / 2 are cut to 60
    // and 125, the coordinates expected below. The window starts at 0,0, so relative and screen
    // positions agree.
    irr::gui::IGUIEditBox* edit = null.env()->addEditBox(L"", rect<int>(10, 101, 111, 150), true, window, -3);
    null.env()->setFocus(b);
    recorder.events.clear();
    EXPECT_EQ(step(true), edit);
    const std::vector<irr::SEvent> mouse = recorder.ofType(irr::EET_MOUSE_INPUT_EVENT);
    // A tap is a press followed by a release; the entries are indexed below, so a wrong count has
    // to abort.
    ASSERT_EQ(mouse.size(), 2u);
    EXPECT_EQ(mouse[0].MouseInput.Event, irr::EMIE_LMOUSE_PRESSED_DOWN);
    EXPECT_EQ(mouse[1].MouseInput.Event, irr::EMIE_LMOUSE_LEFT_UP);
    for (const irr::SEvent& m : mouse) {
        EXPECT_EQ(m.MouseInput.X, 60);
        EXPECT_EQ(m.MouseInput.Y, 125);
        // The left button's bit is expected on the release as well as on the press.
        EXPECT_EQ(m.MouseInput.ButtonStates, static_cast<irr::u32>(irr::EMBSM_LEFT));
    }
    recorder.events.clear();
    EXPECT_EQ(step(true), b);
    EXPECT_TRUE(recorder.ofType(irr::EET_MOUSE_INPUT_EVENT).empty());
}

TEST_F(FocusTest, AWindowIsPutInReadingOrderAgainOnlyAfterItsChildrenChanged) {
    irr::gui::IGUIWindow* window = null.env()->addWindow(rect<int>(0, 0, 600, 400));
    window->getCloseButton()->setVisible(false);
    irr::gui::IGUIButton* lower = button(rect<int>(10, 200, 100, 240), window);
    irr::gui::IGUIButton* upper = button(rect<int>(10, 30, 100, 60), window);
    null.env()->setFocus(lower);
    EXPECT_EQ(step(true), upper);  // reordered: upper, lower
    // Moving a button changes nothing until the child list changes.
    upper->setRelativePosition(rect<int>(10, 300, 100, 340));
    EXPECT_EQ(step(true), lower);
    EXPECT_EQ(step(true), upper);
    // Moves the button to the end of the window's child list and leaves its position alone, which
    // makes this a change of the children and not of the layout.
    window->bringToFront(lower);
    EXPECT_EQ(step(true), lower);  // reordered by position: lower (200) before upper (300)
    EXPECT_EQ(step(true), upper);
}

}  // namespace

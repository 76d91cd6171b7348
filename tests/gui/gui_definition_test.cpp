// Screens built from ".gui" definitions on the null device: element kinds, placement, reading of
// the element keys, and the check-box behaviour driven by real mouse clicks.
#include <IGUIButton.h>
#include <IGUICheckBox.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUIScrollBar.h>
#include <IGUIStaticText.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "EngineInput.h"
#include "TestPaths.h"
#include "gui/GUI.h"
#include "common/IniFile.h"

namespace {

using namespace irr;

// Parses a definition held in memory, so each test can keep its screen text beside the checks that
// depend on it.
IniFile definitionOf(const std::string& text) {
    IniFile ini;
    ini.setFromString(text.c_str());
    return ini;
}

// The parsed definition is a local that is gone once this returns, while the screen lives on. The
// GUI constructor therefore has to take over whatever setDefaults, setVisible and Update need
// later. Callers declare their NullDevice before the screen, so the screen is destroyed first,
// while the environment and root it was built on still exist.
std::unique_ptr<GUI> build(NullDevice& null, const std::string& text, core::rect<int> area, bool keepRatio) {
    IniFile ini = definitionOf(text);
    return std::make_unique<GUI>(null.env(), &ini, area, null.root(), keepRatio);
}

// The owner's part: every GUI event of the screen goes to Update.
class ScreenOwner : public IEventReceiver {
public:
    // Returns false for every event, because a user receiver that returns true absorbs the event.
    // Raw mouse input also passes through here before it reaches the GUI environment, so absorbing
    // it would keep the simulated clicks from reaching the check boxes.
    bool OnEvent(const SEvent& event) override {
        if (event.EventType == EET_GUI_EVENT && screen) screen->Update(event.GUIEvent);
        return false;
    }
    // Not owned. It stays null while the screen is being built, because the tests install the
    // receiver first; GUI events raised in that time are dropped by the check in OnEvent.
    GUI* screen = nullptr;
};

// Aims at a point on the screen, not at the element itself: whatever lies topmost at the centre
// gets the click. The element must therefore be visible, and no other element may cover its
// centre.
void click(IrrlichtDevice* device, gui::IGUIElement* element) {
    postClick(device, element->getAbsolutePosition().getCenter());
}

// The cast is unchecked, so pass only elements built from "Type = CheckBox".
bool isChecked(gui::IGUIElement* element) {
    return static_cast<gui::IGUICheckBox*>(element)->isChecked();
}

TEST(GuiDefinition, BuildsEveryElementKindUnderTheParentInSectionOrder) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    // E8 to E11 are the sections that must yield no engine element: a special rectangle, an
    // unknown type, a missing type and a type in the wrong case. The first caption is split after
    // \x9f because the following "e" is a hex digit and would otherwise be read as part of the
    // escape.
    const std::string text =
        "EleCount = 12\nRatio = 1\n"
        "[E0]\nType = Button\nId = button\nText = Gr\xc3\xbc\xc3\x9f"
        "e\nRect = 0,0,0.5,0.1\n"
        "[E1]\nType = Text\nId = text\nText = \xe2\x86\x92 \xf0\x9f\x9b\xa9 km\xc2\xb2\nRect = 0,0.1,0.5,0.2\n"
        "[E2]\nType = ListBox\nId = list\nRect = 0,0.2,0.5,0.3\n"
        "[E3]\nType = ComboBox\nId = combo\nRect = 0,0.3,0.5,0.4\n"
        "[E4]\nType = CheckBox\nId = check\nText = \xc3\xa9t\xc3\xa9\nDefault = 1\nHides = -1\nSwitches = -1\n"
        "Rect = 0,0.4,0.5,0.5\n"
        "[E5]\nType = VerticalScrollBar\nId = vbar\nRect = 0.9,0,1,1\n"
        "[E6]\nType = HorizontalScrollBar\nId = hbar\nRect = 0,0.9,0.9,1\n"
        "[E7]\nType = EditBox\nId = edit\nDefault = Z\xc3\xbcrich\nRect = 0,0.5,0.5,0.6\n"
        "[E8]\nType = SpecialRectangle\nId = special\nRect = 0.5,0.5,1,1\n"
        "[E9]\nType = Slider\nId = unknown\nRect = 0,0,1,1\n"
        "[E10]\nId = untyped\nRect = 0,0,1,1\n"
        "[E11]\nType = button\nId = lowercase\nRect = 0,0,1,1\n";
    auto screen = build(null, text, core::rect<int>(0, 0, 1000, 500), false);

    struct Expected {
        const char* id;
        gui::EGUI_ELEMENT_TYPE type;
    };
    // Listed in section order, E0 to E7, because the loop below walks this table and the root's
    // child list in step.
    const Expected expected[] = {{"button", gui::EGUIET_BUTTON},   {"text", gui::EGUIET_STATIC_TEXT},
                                 {"list", gui::EGUIET_LIST_BOX},   {"combo", gui::EGUIET_COMBO_BOX},
                                 {"check", gui::EGUIET_CHECK_BOX}, {"vbar", gui::EGUIET_SCROLL_BAR},
                                 {"hbar", gui::EGUIET_SCROLL_BAR}, {"edit", gui::EGUIET_EDIT_BOX}};
    const auto& children = null.root()->getChildren();
    // An assertion that ends the test, since with fewer children the loop below would move its
    // iterator past the end of the list.
    ASSERT_EQ(children.size(), 8u) << "special rectangles and unknown or missing types create nothing";
    auto child = children.begin();
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        gui::IGUIElement* element = screen->getElement(e.id);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->getType(), e.type);
        EXPECT_EQ(element->getParent(), null.root());
        EXPECT_EQ(*child, element) << "created in section order";
        ++child;
    }
    // Four of these ids do occur in the definition, but in sections that create no element;
    // "nothing" occurs nowhere. Both cases give null, and "lowercase" shows that the type name is
    // matched with its case.
    for (const char* missing : {"special", "unknown", "untyped", "lowercase", "nothing"}) {
        EXPECT_EQ(screen->getElement(missing), nullptr) << missing;
    }
    // Engine ids: -1 for all but the edit box, whose id is its edit type (none given: text).
    EXPECT_EQ(screen->getElement("button")->getID(), -1);
    EXPECT_EQ(screen->getElement("edit")->getID(), -3);

    // Captions and the edit box's default arrive as decoded UTF-8.
    EXPECT_EQ(std::wstring(screen->getElement("button")->getText()), L"Gr\u00fc\u00dfe");
    EXPECT_EQ(std::wstring(screen->getElement("text")->getText()), L"\u2192 \U0001F6E9 km\u00B2");
    EXPECT_EQ(std::wstring(screen->getElement("check")->getText()), L"\u00e9t\u00e9");
    EXPECT_EQ(std::wstring(screen->getElement("edit")->getText()), L"Z\u00fcrich");
    EXPECT_TRUE(isChecked(screen->getElement("check")));

    // With keepRatio off, each axis scales on its own: 0.9 of the width 1000 is 900 and 0.9 of the
    // height 500 is 450, so the "Ratio = 1" in the text has no effect here.
    EXPECT_EQ(screen->getElement("hbar")->getRelativePosition(), core::rect<int>(0, 450, 900, 500));
    EXPECT_EQ(screen->getSpecialRectangle("special"), core::rect<int>(500, 250, 1000, 500));
    EXPECT_EQ(screen->getAllSpecialRectangles().size(), 1u);

    // Deleting the screen removes what it created, and only that.
    screen.reset();
    EXPECT_TRUE(null.root()->getChildren().empty());
}

TEST(GuiDefinition, EditTypeSelectsTheEditBoxIdAndDefaultComesBack) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    // Only the exact upper-case names select an id of their own. Another spelling, an empty value
    // and a missing key all end at -3, the same id as STRING_EDIT.
    const struct {
        const char* editType;  // null: no key
        int id;
    } cases[] = {{"INT_EDIT", -1},
                 {"DOUBLE_EDIT", -2},
                 {"STRING_EDIT", -3},
                 {"NO_EDIT", -4},
                 {"MULTILINE_STRING_EDIT", -5},
                 {"DESTINATION_EDIT", -6},
                 {"TERMINAL_EDIT", -7},
                 {"int_edit", -3},
                 {"", -3},
                 {nullptr, -3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editType ? c.editType : "(none)");
        std::string text = "EleCount = 1\n[E0]\nType = EditBox\nId = e\nDefault = 12.5\nRect = 0,0,1,1\n";
        // Building a string from a null pointer is undefined, so the key is left out altogether
        // for the null case. The appended line still belongs to [E0], the last section opened in
        // the text.
        if (c.editType) text += std::string("EditType = ") + c.editType + "\n";
        auto screen = build(null, text, core::rect<int>(0, 0, 100, 100), false);
        gui::IGUIElement* edit = screen->getElement("e");
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->getID(), c.id);
        // Overwrites the text first; otherwise "12.5" would still be there from construction and
        // the check would pass even if setDefaults did nothing. The default comes back as plain
        // text, so INT_EDIT gets "12.5" as well.
        edit->setText(L"typed");
        screen->setDefaults();
        EXPECT_EQ(std::wstring(edit->getText()), L"12.5");
    }
}

// One row of the placement table: a definition's "Ratio" and "Rect" values as raw text, the pixel
// area given to the screen, and the pixels both elements must end up with.
struct PlacementCase {
    // Becomes part of the generated test name, so it must be unique in the table and contain only
    // letters, digits or underscores, as googletest requires.
    const char* name;
    const char* ratio;  // null: no "Ratio" key
    const char* rect;
    core::rect<int> area;
    bool keepRatio;
    core::rect<int> expected;
};

class GuiPlacement : public testing::TestWithParam<PlacementCase> {};

// Puts the same "Rect" text into a special rectangle and a button, so one row checks both paths.
// The special rectangle shows the computed pixels as they are, even when empty or inverted, while
// the button has passed through the engine.
TEST_P(GuiPlacement, PlacesTheRectangleInPixels) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    const PlacementCase& c = GetParam();
    std::string text = "EleCount = 2\n";
    if (c.ratio) text += std::string("Ratio = ") + c.ratio + "\n";
    text += std::string("[E0]\nType = SpecialRectangle\nId = r\nRect = ") + c.rect + "\n";
    text += std::string("[E1]\nType = Button\nId = b\nRect = ") + c.rect + "\n";
    auto screen = build(null, text, c.area, c.keepRatio);
    EXPECT_EQ(screen->getSpecialRectangle("r"), c.expected);
    // The button must exist even when its rectangle has no area, as in "twoNumbers" or
    // "keepRatioFlat"; only the comparison of its position is skipped for those rows.
    ASSERT_NE(screen->getElement("b"), nullptr);
    // The engine gives elements at least one pixel each way.
    if (c.expected.getWidth() > 0 && c.expected.getHeight() > 0) {
        EXPECT_EQ(screen->getElement("b")->getRelativePosition(), c.expected) << "elements are placed alike";
    }
}

// In the keep-ratio rows the designed aspect is Ratio times the width fraction divided by the
// height fraction. "keepRatioHigh" gives 2 * 0.5 / 1 = 1: its plain box is 100 x 151, so the
// height shrinks to 100 around the centre 75.5, and the edges 25.5 and 125.5 become 26 and 126. A
// height fraction of 0, as in "keepRatioFlat", would divide by zero, which is why that row expects
// the plain fractions.
INSTANTIATE_TEST_SUITE_P(
    Cases, GuiPlacement,
    testing::Values(
        // Plain fractions, truncated: 200 * 0.333 = 66.6 -> 10 + 66; offsets of the area count.
        PlacementCase{"plain", "1", "0.333, 0.25, 0.999, 0.755", {10, 20, 210, 120}, false, {76, 45, 209, 95}},
        // Blanks are ignored and ";" separates like ",".
        PlacementCase{"separators", "1", "0.125; 0.25 ,0.375,0.5", {0, 0, 1000, 1000}, false, {125, 250, 375, 500}},
        // A fifth number replaces the bottom; a separator after four numbers makes the bottom 0.
        PlacementCase{
            "fiveNumbers", "1", "0.125,0.25,0.375,0.5,0.875", {0, 0, 1000, 1000}, false, {125, 250, 375, 875}},
        PlacementCase{"trailingSeparator", "1", "0.125,0.25,0.375,0.5,", {0, 0, 1000, 1000}, false, {125, 250, 375, 0}},
        PlacementCase{"twoNumbers", "1", "0.125,0.25", {0, 0, 1000, 1000}, false, {125, 250, 0, 0}},
        PlacementCase{"unreadable", "1", "x,0.25,0.375y,0.5", {0, 0, 1000, 1000}, false, {0, 250, 375, 500}},
        // Keep ratio: the 200 x 50 box has the designed aspect 2, so it becomes 100 x 50, centred.
        PlacementCase{"keepRatioWide", "1", "0,0,1,0.5", {0, 0, 200, 100}, true, {50, 0, 150, 50}},
        // Too high: full width, centred down; the half-pixel centre rounds up.
        PlacementCase{"keepRatioHigh", "2", "0,0,0.5,1", {0, 0, 200, 151}, true, {0, 26, 100, 126}},
        // The half-pixel centre of an odd width rounds up on both edges.
        PlacementCase{"keepRatioOdd", "1", "0,0,1,1", {0, 0, 101, 100}, true, {1, 0, 101, 100}},
        // Screen offsets move the centre.
        PlacementCase{"keepRatioOffset", "1", "0,0,1,0.5", {100, 200, 300, 300}, true, {150, 200, 250, 250}},
        // No usable designed aspect (no ratio, zero ratio, zero height): the plain fractions.
        PlacementCase{
            "keepRatioNoRatio", nullptr, "0.125,0.25,0.375,0.5", {0, 0, 1000, 1000}, true, {125, 250, 375, 500}},
        PlacementCase{"keepRatioZero", "0", "0.125,0.25,0.375,0.5", {0, 0, 1000, 1000}, true, {125, 250, 375, 500}},
        PlacementCase{"keepRatioFlat", "1.5", "0.125,0.25,0.375,0.25", {0, 0, 1000, 1000}, true, {125, 250, 375, 250}},
        // Absurd fractions are clamped far outside the screen instead of overflowing.
        PlacementCase{"huge", "1", "-1e30,0,1e30,1", {0, 0, 100, 100}, false, {-16777216, 0, 16777216, 100}}),
    [](const testing::TestParamInfo<PlacementCase>& p) { return std::string(p.param.name); });

TEST(ReadGuiElement, ReadsAlignmentsDomainAndTexts) {
    // Only "Left" and "Center" across, and "Top" and "Center" down, are recognised, with exact
    // case. Everything else falls to EGUIA_LOWERRIGHT: the lower-case names, the swapped pair
    // "Top"/"Left" and the missing keys.
    const struct {
        const char* hAlign;  // null: no key
        const char* vAlign;
        gui::EGUI_ALIGNMENT across;
        gui::EGUI_ALIGNMENT down;
    } cases[] = {{"Left", "Top", gui::EGUIA_UPPERLEFT, gui::EGUIA_UPPERLEFT},
                 {"Center", "Center", gui::EGUIA_CENTER, gui::EGUIA_CENTER},
                 {"left", "top", gui::EGUIA_LOWERRIGHT, gui::EGUIA_LOWERRIGHT},
                 {"Top", "Left", gui::EGUIA_LOWERRIGHT, gui::EGUIA_LOWERRIGHT},
                 {"Right", "Bottom", gui::EGUIA_LOWERRIGHT, gui::EGUIA_LOWERRIGHT},
                 {nullptr, nullptr, gui::EGUIA_LOWERRIGHT, gui::EGUIA_LOWERRIGHT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.hAlign ? c.hAlign : "-") + "/" + (c.vAlign ? c.vAlign : "-"));
        IniFile ini;
        if (c.hAlign) ini.set("E0", "HAlign", c.hAlign);
        if (c.vAlign) ini.set("E0", "VAlign", c.vAlign);
        // The leading blank and the trailing letter test lenient number reading: the value must
        // come out as -7.
        ini.set("E0", "VisibilityDomain", " -7x");
        ini.set("E0", "Text", "caption");
        ini.set("E0", "Id", "name");
        ini.set("E0", "Default", "0.5");
        // The outputs start with values no row expects from a proper read, so one that
        // readGuiElement leaves unwritten shows up. This matters for callers too: without a "Rect"
        // key, three of the four fractions keep what the caller put in, so they must be
        // initialised before the call.
        int domain = 99;
        core::rect<float> fractions(9.f, 9.f, 9.f, 9.f);
        gui::EGUI_ALIGNMENT across = gui::EGUIA_SCALE, down = gui::EGUIA_SCALE;
        std::string text, id, defaultValue;
        readGuiElement(&ini, "E0", domain, fractions, across, down, text, id, defaultValue);
        EXPECT_EQ(across, c.across);
        EXPECT_EQ(down, c.down);
        EXPECT_EQ(domain, -7);
        EXPECT_EQ(text, "caption");
        EXPECT_EQ(id, "name");
        EXPECT_EQ(defaultValue, "0.5");
        // No "Rect": the first field is read from the empty rest, the others keep their value.
        EXPECT_EQ(fractions, core::rect<float>(0.f, 9.f, 9.f, 9.f));
    }
}

TEST(GuiDefinition, ElementCountBoundsTheSections) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    const std::string sections =
        "[E1]\nType = Button\nId = b1\nRect = 0,0,1,1\n[E2]\nType = Button\nId = b2\nRect = 0,0,1,1\n"
        "[E3]\nType = Button\nId = b3\nRect = 0,0,1,1\n[E01]\nType = Button\nId = padded\nRect = 0,0,1,1\n";
    // The count is an upper bound on the index, not a number of elements to find. As there is no
    // [E0], a count of 3 covers E0 to E2 and builds two buttons, and 4 adds the third. Missing,
    // negative and unreadable counts act as 0.
    const struct {
        const char* count;  // null: no key
        size_t built;
    } cases[] = {{nullptr, 0}, {"0", 0}, {"-3", 0}, {"x", 0}, {"3", 2}, {"4", 3}, {"2000000000", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count ? c.count : "(none)");
        // The count has to come before the first section header, because it is read from the
        // unnamed section at the top of the definition.
        const std::string text = (c.count ? std::string("EleCount = ") + c.count + "\n" : std::string()) + sections;
        // A count far beyond the sections present must not stall the GUI thread (the test's
        // time limit would catch it).
        auto screen = build(null, text, core::rect<int>(0, 0, 100, 100), true);
        // Counts the elements of this pass alone: the previous pass deleted its screen at the end
        // of the loop body, which emptied the root again.
        EXPECT_EQ(null.root()->getChildren().size(), c.built);
        EXPECT_EQ(screen->getElement("padded"), nullptr) << "\"E01\" is no element section";
        EXPECT_EQ(screen->isVisible(), c.built > 0);
        // "b1" is at most the id of a button, never of a special rectangle, so the lookup gives an
        // empty rectangle for every count.
        EXPECT_EQ(screen->getSpecialRectangle("b1"), core::rect<int>(0, 0, 0, 0));
        screen->setDefaults();
        // A zeroed event has a null Caller. Neither it nor setDefaults may fail, even on a screen
        // that built nothing.
        screen->Update(SEvent::SGUIEvent{});
    }
}

// Uses the largest int as the count and the last index below it. The far section stands first in
// the text, and "E2147483646" would also sort before "E5" as a string, so finding "near" first
// among the children proves that the build order is numeric.
TEST(GuiDefinition, FarSectionUnderAHugeCountIsBuiltWithoutStalling) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    // Walking every index up to the count took minutes; the test's time limit catches that.
    auto screen = build(null,
                        "EleCount = 2147483647\n[E2147483646]\nType = Button\nId = far\nRect = 0,0,1,1\n"
                        "[E5]\nType = Button\nId = near\nRect = 0,0,1,1\n",
                        core::rect<int>(0, 0, 100, 100), false);
    ASSERT_NE(screen->getElement("far"), nullptr);
    ASSERT_NE(screen->getElement("near"), nullptr);
    EXPECT_EQ(*null.root()->getChildren().begin(), screen->getElement("near")) << "built in index order";
}

// An empty definition and a null definition pointer must behave alike: lookups give null or an
// empty rectangle, the screen counts as not visible, and setVisible has nothing to act on.
TEST(GuiDefinition, EmptyOrMissingDefinitionBuildsAUsableEmptyScreen) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    IniFile empty;
    GUI fromEmpty(null.env(), &empty, core::rect<int>(0, 0, 100, 100), null.root(), true);
    GUI fromNothing(null.env(), nullptr, core::rect<int>(0, 0, 100, 100), null.root(), true);
    for (GUI* screen : {&fromEmpty, &fromNothing}) {
        EXPECT_EQ(screen->getElement(""), nullptr);
        EXPECT_EQ(screen->getSpecialRectangle(""), core::rect<int>(0, 0, 0, 0));
        EXPECT_FALSE(screen->isVisible());
        screen->setVisible(true);
    }
    EXPECT_TRUE(null.root()->getChildren().empty());
}

// isVisible asks a single element, the one whose id sorts first, and not whether anything is
// shown. Special rectangles do not take part: "A" sorts before both buttons but is passed over, so
// hiding "b" makes the screen count as hidden while "z" is still shown.
TEST(GuiDefinition, VisibilityFollowsTheSmallestIdAndSetVisibleShowsAll) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    auto screen = build(null,
                        "EleCount = 3\n"
                        "[E0]\nType = SpecialRectangle\nId = A\nRect = 0,0,1,1\n"
                        "[E1]\nType = Button\nId = z\nRect = 0,0,1,1\n"
                        "[E2]\nType = Button\nId = b\nRect = 0,0,1,1\n",
                        core::rect<int>(0, 0, 100, 100), false);
    EXPECT_TRUE(screen->isVisible());
    screen->getElement("b")->setVisible(false);
    EXPECT_FALSE(screen->isVisible()) << "\"b\" sorts before \"z\"";
    screen->setVisible(true);
    EXPECT_TRUE(screen->getElement("b")->isVisible());
    screen->setVisible(false);
    EXPECT_FALSE(screen->getElement("z")->isVisible());

    // With no element to ask, the screen reports that it is not visible, even though its
    // definition is not empty.
    auto onlySpecial = build(null, "EleCount = 1\n[E0]\nType = SpecialRectangle\nId = s\nRect = 0,0,1,1\n",
                             core::rect<int>(0, 0, 100, 100), false);
    EXPECT_FALSE(onlySpecial->isVisible());
}

// Ids are the only handle a screen has on its elements, and a later element takes over a repeated
// id. The earlier button stays a child of the root but is out of the screen's reach: setVisible
// does not hide it and deleting the screen does not remove it.
TEST(GuiDefinition, RepeatedIdFindsTheLaterElementAndLeavesTheEarlierOneAlone) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    auto screen = build(null,
                        "EleCount = 2\n"
                        "[E0]\nType = Button\nId = same\nText = first\nRect = 0,0,1,1\n"
                        "[E1]\nType = Text\nId = same\nText = second\nRect = 0,0,1,1\n",
                        core::rect<int>(0, 0, 100, 100), false);
    ASSERT_NE(screen->getElement("same"), nullptr);
    EXPECT_EQ(std::wstring(screen->getElement("same")->getText()), L"second");
    screen->setVisible(false);
    screen.reset();
    ASSERT_EQ(null.root()->getChildren().size(), 1u);
    gui::IGUIElement* earlier = *null.root()->getChildren().begin();
    EXPECT_EQ(std::wstring(earlier->getText()), L"first");
    EXPECT_TRUE(earlier->isVisible());
}

TEST(GuiDefinition, ScreenDeletedAfterItsParentDoesNotTouchFreedElements) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    gui::IGUIElement* window = null.env()->addWindow(core::rect<int>(0, 0, 200, 100));
    IniFile ini = definitionOf("EleCount = 1\n[E0]\nType = CheckBox\nId = c\nRect = 0,0,1,1\n");
    // Built directly because build always uses the root as the parent, and this test needs a
    // parent that can go away before the screen.
    auto screen = std::make_unique<GUI>(null.env(), &ini, core::rect<int>(0, 0, 200, 100), window, true);
    // Takes the window out of the tree together with its check box while the screen still exists,
    // so the screen's destructor must cope with elements that are already detached.
    window->remove();
    screen.reset();  // the sanitizers would report a use after free here
    EXPECT_TRUE(null.root()->getChildren().empty());
}

// The pair of radio-like check boxes of a setup page: one shows the elements of domain 1.
const char* const kRadioPair =
    "EleCount = 6\nRatio = 1\n"
    "[E1]\nType = CheckBox\nId = intCheck\nDefault = 1\nVisibilityDomain = 0\nHides = -1\nSwitches = -1\n"
    "ExclusiveCounterParts = btCheck\nRect = 0,0,0.5,0.2\n"
    "[E2]\nType = CheckBox\nId = btCheck\nDefault = 0\nVisibilityDomain = 0\nHides = 1\nSwitches = -1\n"
    "ExclusiveCounterParts = intCheck\nRect = 0.5,0,1,0.2\n"
    "[E3]\nType = ListBox\nId = btList\nVisibilityDomain = 1\nRect = 0,0.2,1,0.6\n"
    "[E4]\nType = Button\nId = discoveryBut\nVisibilityDomain = 1\nRect = 0,0.6,0.5,0.8\n"
    "[E5]\nType = Text\nId = infoText\nVisibilityDomain = 1\nRect = 0.5,0.6,1,0.8\n";

// Only btCheck governs domain 1, through "Hides = 1": the group is visible exactly when that box
// is checked by a click. intCheck has -1 for both keys and governs nothing, so it can hide the
// group only by way of its exclusive counterpart.
TEST(GuiCheckBoxes, ExclusivePairShowsAndHidesItsGroupOnClicks) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    ScreenOwner owner;
    null.device->setEventReceiver(&owner);
    auto screen = build(null, kRadioPair, core::rect<int>(0, 0, 400, 400), false);
    owner.screen = screen.get();
    gui::IGUIElement* intCheck = screen->getElement("intCheck");
    gui::IGUIElement* btCheck = screen->getElement("btCheck");
    // Checks all three elements of domain 1 at once, so a group that is only partly switched is
    // reported by id.
    const auto groupVisible = [&](bool visible) {
        for (const char* id : {"btList", "discoveryBut", "infoText"}) {
            EXPECT_EQ(screen->getElement(id)->isVisible(), visible) << id;
        }
    };

    EXPECT_TRUE(isChecked(intCheck));
    EXPECT_FALSE(isChecked(btCheck));
    groupVisible(false);

    // The engine toggles the box and sends a changed event, which ScreenOwner passes to Update.
    // That one call must both uncheck intCheck and show domain 1.
    click(null.device, btCheck);
    EXPECT_TRUE(isChecked(btCheck));
    EXPECT_FALSE(isChecked(intCheck));
    groupVisible(true);

    // A click on the checked box of the pair leaves it checked.
    click(null.device, btCheck);
    EXPECT_TRUE(isChecked(btCheck));
    EXPECT_FALSE(isChecked(intCheck));
    groupVisible(true);

    // Here the group disappears although intCheck hides nothing itself: unchecking btCheck as the
    // counterpart has to apply btCheck's own "Hides" too.
    click(null.device, intCheck);
    EXPECT_TRUE(isChecked(intCheck));
    EXPECT_FALSE(isChecked(btCheck));
    groupVisible(false);

    // Back to the defaults: the boxes only; the group keeps its state.
    click(null.device, btCheck);
    screen->setDefaults();
    EXPECT_TRUE(isChecked(intCheck));
    EXPECT_FALSE(isChecked(btCheck));
    groupVisible(true);
    // The owner is a local declared after the device, so it is destroyed first; detaching it keeps
    // the device from sending events to a dead receiver.
    null.device->setEventReceiver(nullptr);
}

TEST(GuiCheckBoxes, BothDefaultsCheckedLeavesTheSmallerIdChecked) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    std::string text = kRadioPair;
    // The first "Default = 0" in the text is btCheck's, since intCheck before it has 1, and 11 is
    // the length of that string. If the text in kRadioPair is spelled differently, find gives npos
    // and replace throws std::out_of_range.
    text.replace(text.find("Default = 0"), 11, "Default = 1");
    auto screen = build(null, text, core::rect<int>(0, 0, 400, 400), false);
    // "btCheck" sorts first: it unchecks "intCheck" and shows its group.
    EXPECT_TRUE(isChecked(screen->getElement("btCheck")));
    EXPECT_FALSE(isChecked(screen->getElement("intCheck")));
    EXPECT_TRUE(screen->getElement("btList")->isVisible());
}

// One box drives two domains in different ways: while it is unchecked, domain 2 is hidden but
// stays enabled, and domain 3 stays visible but is disabled. The box itself is in domain 5, so it
// never acts on itself, and "other" is in domain 0 and stays untouched. The counterpart list also
// holds an empty name and an unknown id, which must be passed over.
TEST(GuiCheckBoxes, HidesAndSwitchesActOnTheirDomains) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    ScreenOwner owner;
    null.device->setEventReceiver(&owner);
    auto screen =
        build(null,
              "EleCount = 4\n"
              "[E0]\nType = CheckBox\nId = check\nDefault = 0\nVisibilityDomain = 5\nHides = 2\nSwitches = 3\n"
              "ExclusiveCounterParts = ,missing,label\nRect = 0,0,1,0.25\n"
              "[E1]\nType = Text\nId = label\nVisibilityDomain = 2\nRect = 0,0.25,1,0.5\n"
              "[E2]\nType = EditBox\nId = edit\nVisibilityDomain = 3\nRect = 0,0.5,1,0.75\n"
              "[E3]\nType = Button\nId = other\nRect = 0,0.75,1,1\n",
              core::rect<int>(0, 0, 400, 400), false);
    owner.screen = screen.get();
    gui::IGUIElement* check = screen->getElement("check");
    gui::IGUIElement* label = screen->getElement("label");
    gui::IGUIElement* edit = screen->getElement("edit");
    gui::IGUIElement* other = screen->getElement("other");
    EXPECT_FALSE(label->isVisible());
    EXPECT_TRUE(label->isEnabled());
    EXPECT_TRUE(edit->isVisible());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(other->isVisible() && other->isEnabled());

    // The counterpart list names a text (no check box): the box acts as a radio button and
    // stays checked, and the text is not touched by the uncheck message.
    click(null.device, check);
    EXPECT_TRUE(isChecked(check));
    EXPECT_TRUE(label->isVisible());
    EXPECT_TRUE(edit->isEnabled());
    click(null.device, check);
    EXPECT_TRUE(isChecked(check));
    EXPECT_TRUE(label->isVisible());

    // An event from another element changes nothing.
    SEvent::SGUIEvent foreign{};
    foreign.Caller = other;
    foreign.EventType = gui::EGET_CHECKBOX_CHANGED;
    // setChecked raises no event, so the box is now unchecked while its label is still shown. If
    // Update reacted to the foreign caller by reading the box again, it would hide the label, and
    // the next check would notice.
    static_cast<gui::IGUICheckBox*>(check)->setChecked(false);
    screen->Update(foreign);
    EXPECT_TRUE(label->isVisible());
    null.device->setEventReceiver(nullptr);
}

// Missing "Hides" and "Switches" keys mean domain 0, not "none", which has to be written as -1.
// The box has no "VisibilityDomain" either, so it is in domain 0 itself; being unchecked by
// default, it hides and disables itself along with "zero". Only "one", in domain 1, escapes.
TEST(GuiCheckBoxes, WithoutHidesAndSwitchesKeysActsOnDomainZero) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    auto screen = build(null,
                        "EleCount = 3\n"
                        "[E0]\nType = CheckBox\nId = check\nRect = 0,0,1,0.3\n"
                        "[E1]\nType = Button\nId = zero\nRect = 0,0.3,1,0.6\n"
                        "[E2]\nType = Button\nId = one\nVisibilityDomain = 1\nRect = 0,0.6,1,1\n",
                        core::rect<int>(0, 0, 300, 300), false);
    for (const char* id : {"check", "zero"}) {
        EXPECT_FALSE(screen->getElement(id)->isVisible()) << id;
        EXPECT_FALSE(screen->getElement(id)->isEnabled()) << id;
    }
    EXPECT_TRUE(screen->getElement("one")->isVisible());
    EXPECT_TRUE(screen->getElement("one")->isEnabled());
}

// A check box without "Hides" and "Switches" acts on domain 0, where every ordinary element is:
// the program's own screens give such boxes -1, so nothing of domain 0 starts hidden or greyed
// out (the altimeter window once lost its OK button that way).
TEST(GuiCheckBoxes, ProgramScreensStartWithEveryOrdinaryElementShownAndEnabled) {
    NullDevice null;
    ASSERT_NE(null.device, nullptr);
    int screens = 0;
    for (const auto& entry : std::filesystem::directory_iterator(testpaths::sourceDir() + "/media/GUI")) {
        if (entry.path().extension() != ".gui") continue;
        ++screens;
        // Binary mode hands the parser the file's bytes unchanged, line ends included.
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        auto screen = build(null, text.str(), core::rect<int>(0, 0, 800, 600), false);
        // Parsed a second time because build keeps its own copy to itself, and the loop below
        // needs the raw keys.
        IniFile ini = definitionOf(text.str());
        // The leading "0" keeps std::stoi from throwing when the key is missing: an empty value
        // becomes "0". A normal count is unaffected, as "012" is read in base ten and gives 12.
        const int count = std::stoi("0" + ini.get("", "EleCount"));
        for (int i = 0; i < count; ++i) {
            const std::string section = "E" + std::to_string(i);
            // Ordinary here means that the section has a type and no "VisibilityDomain" key at
            // all. An element with an explicit domain may rightly start hidden or disabled, so it
            // is left out.
            if (ini.get(section, "Type").empty() || !ini.get(section, "VisibilityDomain").empty()) continue;
            int domain = 0;
            core::rect<float> fractions;
            gui::EGUI_ALIGNMENT across = gui::EGUIA_UPPERLEFT, down = gui::EGUIA_UPPERLEFT;
            std::string label, id, defaultValue;
            readGuiElement(&ini, section, domain, fractions, across, down, label, id, defaultValue);
            // Looked up by id, so where a file repeats an id, the later element is the one checked
            // for both sections.
            gui::IGUIElement* element = screen->getElement(id);
            if (element == nullptr) continue;  // not a kind of element the screen builds
            EXPECT_TRUE(element->isVisible()) << entry.path().filename() << " " << id;
            EXPECT_TRUE(element->isEnabled()) << entry.path().filename() << " " << id;
        }
        screen.reset();
        // Clears what the screen does not remove itself, such as an earlier element whose id was
        // repeated, so that each file starts on an empty root. It runs after the reset so that the
        // screen is deleted while its elements still exist.
        null.env()->clear();
    }
    // Without this, a directory holding no ".gui" file would let the test pass with nothing
    // checked.
    EXPECT_GT(screens, 0);
}

}  // namespace

// The combo box: its items and selection, drop-down rows as tall as asked, centred texts, and which
// mouse and keyboard gestures choose a row and tell the parent.
#include "gui/ComboBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FixedWidthFont.h"
#include "WidgetTestKit.h"

using namespace irr;

namespace {

// Remembers what was drawn where and whether it was centred.
class RecordingFont : public FixedWidthFont {
public:
    struct Text {
        std::wstring text;
        core::rect<s32> rect;
        bool hcenter;
    };
    // Records instead of painting, and ignores colour, vertical centring and clipping. The text is
    // copied into a std::wstring, so an entry outlives the string passed in.
    void draw(const core::stringw& text, const core::rect<s32>& rect, video::SColor, bool hcenter, bool,
              const core::rect<s32>*) override {
        texts.push_back({text.c_str(), rect, hcenter});
    }
    // Grows with each draw call until a test clears it, in drawing order, which the tests use to
    // tell the shown text from the list rows.
    std::vector<Text> texts;
};

// A box at (100, 100)-(300, 140) with "A", "B", "C" (data 10, 20, 30).
struct ComboFixture : widgetkit::WidgetFixture {
    ComboFixture() {
        // Without a device the box stays null; the ASSERT at the start of each test then stops
        // before it is used.
        if (!device) return;
        box = new ComboBox(env, parent, 7, core::rect<s32>(100, 100, 300, 140));
        // The parent took its own reference when the box was constructed, so this gives up only
        // the creator's. The raw pointer stays valid while the parent keeps the box.
        box->drop();
        // The count is read before the item is added, so the data values come out as 10, 20 and
        // 30.
        for (const wchar_t* t : {L"A", L"B", L"C"}) box->addItem(t, 10 * (box->getItemCount() + 1));
        font = new RecordingFont;
        env->getSkin()->setFont(font);
        // The skin now holds the font, and the member is a plain pointer for looking at the
        // recorded texts.
        font->drop();
    }
    // Posts a press and a release to the environment, which passes keys to the focused element, so
    // the box needs the focus first.
    void key(EKEY_CODE code) {
        SEvent e{};
        e.EventType = EET_KEY_INPUT_EVENT;
        e.KeyInput.Key = code;
        e.KeyInput.PressedDown = true;
        env->postEventFromUser(e);
        e.KeyInput.PressedDown = false;
        env->postEventFromUser(e);
    }
    size_t changes() const { return parent->gui(gui::EGET_COMBO_BOX_CHANGED).size(); }
    ComboBox* box = nullptr;
    RecordingFont* font = nullptr;
};

TEST(ComboBox, ItemsAndSelection) {
    ComboFixture f;
    ASSERT_NE(f.device, nullptr);
    ComboBox* b = f.box;
    EXPECT_EQ(b->getType(), gui::EGUIET_COMBO_BOX) << "forms that look for combo boxes by type find it";
    EXPECT_EQ(b->getSelected(), 0) << "the first item shows at once";
    EXPECT_STREQ(b->getItem(2), L"C");
    EXPECT_EQ(b->getItem(3), nullptr);
    EXPECT_EQ(b->getIndexForItemData(20), 1);
    EXPECT_EQ(b->getIndexForItemData(99), -1);
    struct Case {
        s32 set;
        s32 expected;
    } cases[] = {{2, 2}, {3, -1}, {-5, -1}, {1, 1}};
    // Valid indices are 0 to 2. Index 3, one past the end, and any negative index clear the
    // selection to -1, and the final case shows that a valid index still works from there.
    for (const Case& c : cases) {
        b->setSelected(c.set);
        EXPECT_EQ(b->getSelected(), c.expected) << c.set;
    }
    EXPECT_EQ(f.changes(), 0u) << "setSelected tells nobody";
    b->setSelected(2);
    // Index 2 no longer exists after this, so the selection moves to 1 instead of becoming -1 or
    // pointing past the end.
    b->removeItem(2);
    EXPECT_EQ(b->getSelected(), 1) << "removing the selected last item selects the new last";
    b->clear();
    EXPECT_EQ(b->getSelected(), -1);
    EXPECT_EQ(b->getItemCount(), 0u);
    b->openList();
    EXPECT_FALSE(b->isListOpen()) << "nothing to choose from";
}

TEST(ComboBox, ListRowsTakeTheItemHeight) {
    struct Case {
        const char* what;
        s32 itemHeight;
        // An upper limit only: with three items a limit of 5 gives three rows, 3 * 40 = 120, while
        // a limit of 2 gives 2 * 25 = 50.
        u32 maxRows;
        s32 rowHeight;  // expected
        s32 listHeight;
    } cases[] = {
        {"as tall as the box", 40, 5, 40, 120},
        {"the rows limit the list", 25, 2, 25, 50},
        {"unset: one line of the font plus a margin", 0, 5, 14, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComboFixture f;
        ASSERT_NE(f.device, nullptr);
        f.box->setItemHeight(c.itemHeight);
        f.box->setMaxSelectionRows(c.maxRows);
        EXPECT_EQ(f.box->getItemHeight(), c.rowHeight);
        f.gesture({{150, 120}});
        ASSERT_TRUE(f.box->isListOpen());
        EXPECT_EQ(f.box->getListRectangle(), core::rect<s32>(100, 140, 300, 140 + c.listHeight));
        // Drops whatever was recorded earlier, so the list holds exactly one frame.
        f.font->texts.clear();
        f.env->drawAll();
        // The drawn rows: the box's shown text first, then one per list row.
        std::vector<RecordingFont::Text> rows(f.font->texts.begin() + 1, f.font->texts.end());
        // Only rows that fit are drawn: in the second case 50 / 25 = 2, so the third item yields
        // no text.
        ASSERT_EQ(rows.size(), static_cast<size_t>(c.listHeight / c.rowHeight));
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].rect.getHeight(), c.rowHeight);
            // Rows follow each other without gaps from the box's bottom edge at 140; with a height
            // of 40 the third starts at 220.
            EXPECT_EQ(rows[i].rect.UpperLeftCorner.Y, 140 + static_cast<s32>(i) * c.rowHeight);
        }
    }
}

TEST(ComboBox, CentredTexts) {
    // The two settings are independent, so the four combinations catch one flag being applied to
    // the other's text.
    struct Case {
        bool listCentred, shownCentred;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.listCentred) + std::to_string(c.shownCentred));
        ComboFixture f;
        ASSERT_NE(f.device, nullptr);
        f.box->setTextCentered(c.listCentred);
        f.box->setSelectedTextCentered(c.shownCentred);
        f.box->openList();
        f.env->drawAll();
        // One text for the closed part of the box plus three list rows. Nothing was drawn before,
        // so no clearing is needed.
        ASSERT_EQ(f.font->texts.size(), 4u);
        EXPECT_EQ(f.font->texts[0].text, L"A");
        EXPECT_EQ(f.font->texts[0].hcenter, c.shownCentred);
        for (size_t i = 1; i < 4; ++i) EXPECT_EQ(f.font->texts[i].hcenter, c.listCentred);
    }
}

// A row is chosen only if press and release fall on the same one. With rows of 40 the list covers
// y = 140 to 260: y = 145 is row 0, 185 is row 1, and 235 is row 2, since (235 - 140) / 40 rounds
// down to 2. Choosing the current row closes the list but reports no change.
TEST(ComboBox, GesturesThatChooseAndGesturesThatDoNot) {
    using P = core::position2d<s32>;
    struct Case {
        const char* what;
        std::vector<std::vector<P>> gestures;  // each: press at the first point, release at the last
        s32 selected;
        size_t changes;
        bool open;
    } cases[] = {
        {"tap opens", {{{150, 120}}}, 0, 0, true},
        {"tap twice closes", {{{150, 120}}, {{150, 120}}}, 0, 0, false},
        {"tap the third row", {{{150, 120}}, {{150, 235}}}, 2, 1, false},
        {"tap the chosen row: closes, no change", {{{150, 120}}, {{150, 145}}}, 0, 0, false},
        {"press on a row, release on another", {{{150, 120}}, {{150, 145}, {150, 185}}}, 0, 0, true},
        {"tap outside closes", {{{150, 120}}, {{500, 500}}}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComboFixture f;
        ASSERT_NE(f.device, nullptr);
        f.box->setItemHeight(40);
        // A button added after the box, under where the list opens.
        f.env->addButton(core::rect<s32>(100, 150, 300, 300), f.parent, -1, L"below");
        // The pointer is moved before both press and release, as a real mouse would. The taps at y
        // = 185 and 235 also lie on the button added above, so they show that the open list gets
        // the mouse ahead of a later sibling.
        for (const auto& g : c.gestures) {
            f.post(EMIE_MOUSE_MOVED, g.front().X, g.front().Y);
            f.post(EMIE_LMOUSE_PRESSED_DOWN, g.front().X, g.front().Y);
            f.post(EMIE_MOUSE_MOVED, g.back().X, g.back().Y);
            f.post(EMIE_LMOUSE_LEFT_UP, g.back().X, g.back().Y);
        }
        EXPECT_EQ(f.box->getSelected(), c.selected);
        EXPECT_EQ(f.changes(), c.changes);
        EXPECT_EQ(f.box->isListOpen(), c.open);
        // The second condition keeps a failed count from turning into an access to element 0 of an
        // empty list.
        if (c.changes > 0 && f.changes() > 0) EXPECT_EQ(f.parent->gui(gui::EGET_COMBO_BOX_CHANGED)[0].Caller, f.box);
    }
}

TEST(ComboBox, KeysStepThroughTheItems) {
    ComboFixture f;
    ASSERT_NE(f.device, nullptr);
    f.env->setFocus(f.box);
    // State carries over from step to step, so the order matters. Up on the first item and Down on
    // the last neither wrap round nor report a change. Return opens the list, Escape closes it
    // with the selection kept, and the final Up moves from 2 to 1 and raises the total to 3.
    struct Step {
        EKEY_CODE key;
        s32 selected;
        size_t changes;  // in all so far
        bool open;
    } steps[] = {
        {KEY_UP, 0, 0, false},                                                         // already first
        {KEY_DOWN, 1, 1, false},  {KEY_DOWN, 2, 2, false},   {KEY_DOWN, 2, 2, false},  // already last
        {KEY_RETURN, 2, 2, true}, {KEY_ESCAPE, 2, 2, false}, {KEY_RETURN, 2, 2, true},
        {KEY_UP, 1, 3, false},  // a step chooses and closes the list
    };
    for (const Step& s : steps) {
        f.key(s.key);
        EXPECT_EQ(f.box->getSelected(), s.selected) << s.key;
        EXPECT_EQ(f.changes(), s.changes) << s.key;
        EXPECT_EQ(f.box->isListOpen(), s.open) << s.key;
    }
}

}  // namespace

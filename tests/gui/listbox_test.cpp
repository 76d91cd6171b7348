// The layout-built list box on the null device: selection by taps and by code with the events
// its parent sees, the scroll bar that appears only for long lists, dragging without selecting,
// and the item operations of the engine's list-box interface.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulListBox.h"
#include "LayoutTestKit.h"
#include "gui/ScrollBar.h"
#include "ProgramLook.h"
#include "common/utf8.h"

namespace {

using namespace irr;
using namespace layoutkit;

// Screen 1000 x 625 (unit 790.57: rows of floor(39.53) = 39 px); a list of 400 x 300 pixels, so
// the bar gets 0.011 * 1000 / 400 of the width and 7 rows fit, 8 do not.
class ListBoxTest : public testing::Test {
protected:
    BeautifulListBox* makeList(bool allowNoSelection, int items) {
        auto* list =
            new BeautifulListBox(kit.env, NO_EXTENSION_ID, NO_EXTENSION_ID, BAR_ID, HIGHLIGHT_ID, NO_EXTENSION_ID,
                                 kit.parent, core::rect<s32>(100, 100, 500, 400), 42, allowNoSelection);
        for (int i = 0; i < items; ++i) list->addItem((L"item " + std::to_wstring(i)).c_str());
        kit.frame();
        return list;
    }
    static IAggregatableGUIElement* row(BeautifulListBox* list, u32 i) {
        return list->getRowsElement()->getSubElement(i);
    }
    void tap(BeautifulListBox* list, u32 i) {
        const core::position2d<s32> at = row(list, i)->getAbsolutePosition().getCenter();
        kit.post(EMIE_LMOUSE_PRESSED_DOWN, at.X, at.Y);
        kit.post(EMIE_LMOUSE_LEFT_UP, at.X, at.Y);
        kit.frame();
    }
    std::vector<SEvent::SGUIEvent> changes() const { return kit.parent->gui(gui::EGET_LISTBOX_CHANGED); }
    static std::vector<bool> activeRows(BeautifulListBox* list) {
        std::vector<bool> out;
        for (u32 i = 0; i < list->getItemCount(); ++i) out.push_back(row(list, i)->isActive());
        return out;
    }

    LayoutFixture kit;
};

TEST_F(ListBoxTest, ANewListIsEmptyOwnedByItsParentAndShowsNoBar) {
    ASSERT_NE(kit.device, nullptr);
    BeautifulListBox* list = makeList(false, 0);
    EXPECT_EQ(list->getType(), gui::EGUIET_LIST_BOX);
    EXPECT_EQ(list->getID(), 42);
    EXPECT_EQ(list->getParent(), kit.parent);
    EXPECT_EQ(list->getReferenceCount(), 1) << "only the parent holds the list box";
    EXPECT_EQ(list->getItemCount(), 0u);
    EXPECT_EQ(list->getSelected(), -1);
    EXPECT_TRUE(list->getScrollBarElement()->isCollapsed());
}

TEST_F(ListBoxTest, TheBarTakesSpaceOnlyWhileTheRowsDoNotFit) {
    ASSERT_NE(kit.device, nullptr);
    BeautifulListBox* list = makeList(false, 7);
    EXPECT_EQ(list->getRowsElement()->getAbsolutePosition(), core::rect<s32>(100, 100, 499, 399));
    EXPECT_TRUE(list->getScrollBarElement()->isCollapsed());
    // Rows of 39 px: 0.13 of the list's height.
    EXPECT_NEAR(row(list, 0)->getAbsolutePosition().getHeight(), 39, 1);

    list->addItem(L"one too many");
    kit.frame();
    EXPECT_FALSE(list->getScrollBarElement()->isCollapsed());
    const core::rect<s32> rowsRect = list->getRowsElement()->getAbsolutePosition();
    const core::rect<s32> barRect = list->getScrollBarElement()->getAbsolutePosition();
    EXPECT_NEAR(barRect.getWidth(), 0.0275 * 399, 1);
    EXPECT_EQ(barRect.LowerRightCorner.X, 499) << "the bar stands right of the rows";
    EXPECT_EQ(rowsRect.LowerRightCorner.X, barRect.UpperLeftCorner.X);
    EXPECT_GT(list->getRowsElement()->getScrollRange(), 0);
}

TEST_F(ListBoxTest, TappingARowSelectsItAndTellsTheParentOnce) {
    ASSERT_NE(kit.device, nullptr);
    BeautifulListBox* list = makeList(false, 3);
    tap(list, 1);
    EXPECT_EQ(list->getSelected(), 1);
    EXPECT_EQ(activeRows(list), (std::vector<bool>{false, true, false}));
    ASSERT_EQ(changes().size(), 1u);
    EXPECT_EQ(changes()[0].Caller, list);
    EXPECT_EQ(changes()[0].Element, row(list, 1));

    tap(list, 2);
    EXPECT_EQ(list->getSelected(), 2);
    EXPECT_EQ(activeRows(list), (std::vector<bool>{false, false, true})) << "single selection";
    EXPECT_EQ(changes().size(), 2u);
    // The taps themselves end at the list box.
    EXPECT_EQ(kit.parent->mouse(EMIE_LMOUSE_LEFT_UP), 0u);
}

TEST_F(ListBoxTest, TappingTheSelectedRowKeepsOrDropsTheSelectionSilently) {
    ASSERT_NE(kit.device, nullptr);
    struct Case {
        bool allowNoSelection;
        s32 selectedAfter;
        bool rowActiveAfter;
    };
    for (const Case& c : {Case{false, 1, true}, Case{true, -1, false}}) {
        SCOPED_TRACE(c.allowNoSelection ? "no selection allowed" : "selection required");
        kit.parent->events.clear();
        BeautifulListBox* list = makeList(c.allowNoSelection, 3);
        tap(list, 1);
        ASSERT_EQ(changes().size(), 1u);
        tap(list, 1);
        EXPECT_EQ(list->getSelected(), c.selectedAfter);
        EXPECT_EQ(row(list, 1)->isActive(), c.rowActiveAfter);
        EXPECT_EQ(changes().size(), 1u) << "no further event";
        list->remove();
    }
}

TEST_F(ListBoxTest, SelectingByCodeSendsNothingAndKeepsOutOfRangeIndices) {
    ASSERT_NE(kit.device, nullptr);
    BeautifulListBox* list = makeList(false, 3);
    list->setSelected(L"item 2");
    EXPECT_EQ(list->getSelected(), 2);
    EXPECT_EQ(activeRows(list), (std::vector<bool>{false, false, true}));
    list->setSelected(L"item");
    EXPECT_EQ(list->getSelected(), 2) << "no exact match: unchanged";
    list->setSelected(5);
    EXPECT_EQ(list->getSelected(), 5);
    EXPECT_EQ(activeRows(list), (std::vector<bool>{false, false, false}));
    list->setSelected(0);
    EXPECT_EQ(activeRows(list), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(changes().empty());
}

TEST_F(ListBoxTest, DraggingScrollsWithoutSelectingAndRemovingScrollsBackToTheTop) {
    ASSERT_NE(kit.device, nullptr);
    BeautifulListBox* list = makeList(false, 20);
    AggregateGUIElement* rows = list->getRowsElement();
    const core::position2d<s32> start = row(list, 3)->getAbsolutePosition().getCenter();
    kit.post(EMIE_LMOUSE_PRESSED_DOWN, start.X, start.Y);
    for (int dy = 10; dy <= 120; dy += 10) {
        kit.post(EMIE_MOUSE_MOVED, start.X, start.Y - dy);
        kit.frame();
    }
    kit.post(EMIE_LMOUSE_LEFT_UP, start.X, start.Y - 120);
    // Let the coasting run out: a tap on coasting rows only stops them.
    for (int i = 0; i < 40; ++i) kit.frame();
    EXPECT_EQ(list->getSelected(), -1);
    EXPECT_EQ(activeRows(list), std::vector<bool>(20, false));
    EXPECT_TRUE(changes().empty());
    EXPECT_LE(rows->getScrollOffset(), -120);
    EXPECT_GT(list->getScrollBarElement()->getPos(), 0.f) << "the handle follows the rows";

    // A row tapped down there is the one under the pointer.
    const u32 visible = 8;
    tap(list, visible);
    EXPECT_EQ(list->getSelected(), static_cast<s32>(visible));

    list->removeItem(0);
    kit.frame();
    EXPECT_EQ(rows->getScrollOffset(), 0);
    EXPECT_EQ(list->getScrollBarElement()->getPos(), 0.f);
    EXPECT_EQ(list->getSelected(), static_cast<s32>(visible - 1)) << "the selected row moved up by one";
    EXPECT_EQ(std::wstring(list->getListItem(0)), L"item 1");
}

TEST_F(ListBoxTest, ItemOperations) {
    ASSERT_NE(kit.device, nullptr);
    BeautifulListBox* list = makeList(false, 0);
    EXPECT_EQ(list->addItem(L"a"), 0u);
    EXPECT_EQ(list->addItem(L"b", 7), 1u);
    EXPECT_EQ(list->insertItem(0, L"c", 3), 2) << "inserting appends";
    EXPECT_EQ(std::wstring(list->getListItem(2)), L"c");
    list->setItem(0, L"A", 1);
    EXPECT_EQ(std::wstring(list->getListItem(0)), L"A");
    EXPECT_EQ(list->getListItem(3), nullptr);

    // New rows take a new height; rows made before keep theirs.
    const float before = row(list, 0)->getRecommendedSpace();
    list->setItemHeight(60);
    list->addItem(L"d");
    EXPECT_FLOAT_EQ(row(list, 0)->getRecommendedSpace(), before);
    EXPECT_FLOAT_EQ(row(list, 3)->getRecommendedSpace(), 0.2f);

    // Removing the selected item leaves none.
    list->setSelected(1);
    list->removeItem(1);
    EXPECT_EQ(list->getSelected(), -1);
    EXPECT_EQ(list->getItemCount(), 3u);
    EXPECT_EQ(std::wstring(list->getListItem(1)), L"c");
    list->removeItem(9);  // past the end: nothing happens
    EXPECT_EQ(list->getItemCount(), 3u);

    list->setSelected(0);
    list->clear();
    EXPECT_EQ(list->getItemCount(), 0u);
    EXPECT_EQ(list->getSelected(), -1);
    EXPECT_EQ(list->getRowsElement()->getSubElementCount(), 0u);
    EXPECT_EQ(list->addItem(L"again"), 0u);
}


// The search list of the procedures window at the smallest window the program supports and at the
// one it opens on a 1280 x 800 screen, with the program's font at the scale the program gives it:
// an airspace's three lines (class, limits, name) each lie inside its row, the rows follow one
// another without overlapping, and a one-line row keeps the standard height.
struct ListBoxLines : testing::TestWithParam<core::dimension2du> {};

TEST_P(ListBoxLines, EveryLineOfAnItemLiesInsideItsRow) {
    const core::dimension2du screen = GetParam();
    IrrlichtDevice* device = createDevice(video::EDT_NULL, screen);
    ASSERT_NE(device, nullptr);
    gui::IGUIEnvironment* env = device->getGUIEnvironment();
    {
        ProgramLook look(device);
        ASSERT_NE(look.font, nullptr);
        // As the program sizes its default font and its rows (button sizes from the screen's diagonal).
        const double d = std::sqrt(static_cast<double>(screen.Width) * screen.Height);
        const int buttonWidth = static_cast<int>(std::lround(0.12649 * d));
        const int buttonHeight = static_cast<int>(std::lround(0.049410625 * d));
        const f32 scale = look.font->calculateOptimalScale(
            L"O_O_O_O_", core::dimension2du(static_cast<u32>(buttonWidth), static_cast<u32>(11 * buttonHeight / 16)), -1);
        look.font->setDefaultScale(core::vector2df(scale, scale));
        const core::rect<s32> area(static_cast<s32>(0.01 * screen.Width), static_cast<s32>(0.27 * screen.Height),
                                   static_cast<s32>(0.49 * screen.Width), static_cast<s32>(0.78 * screen.Height));
        auto* list = new BeautifulListBox(env, NO_EXTENSION_ID, NO_EXTENSION_ID, BAR_ID, HIGHLIGHT_ID,
                                          NO_EXTENSION_ID, nullptr, area, -1, false);
        list->setItemHeight(buttonHeight);
        const std::vector<std::wstring> items = {L"CTR\n[GND - 2500 ft MSL]\nTESTZONE BRAVO", L"EDDL",
                                                 L"D\n[1500 ft MSL - FL 65]\nTESTZONE ALPHA",
                                                 L"Traffic Pattern\n1000 ft AGL", L"DLE"};
        for (const std::wstring& item : items) list->addItem(item.c_str());
        env->drawAll();
        int previousBottom = list->getRowsElement()->getAbsolutePosition().UpperLeftCorner.Y;
        for (u32 i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(convertWStringToUtf8String(items[i]));
            const core::rect<s32> row = list->getRowsElement()->getSubElement(i)->getAbsolutePosition();
            const s32 textHeight = static_cast<s32>(look.font->getDimension(items[i].c_str()).Height);
            // The text is centred in its row: it fits when the row is as high as all its lines.
            EXPECT_GE(row.getHeight(), textHeight);
            EXPECT_GE(row.UpperLeftCorner.Y, previousBottom) << "overlaps the row above";
            previousBottom = row.LowerRightCorner.Y;
            if (items[i].find(L'\n') == std::wstring::npos) EXPECT_NEAR(row.getHeight(), buttonHeight, 1);
        }
        env->clear();
    }
    device->drop();
}

INSTANTIATE_TEST_SUITE_P(Windows, ListBoxLines,
                         testing::Values(core::dimension2du(800, 480), core::dimension2du(1152, 648)),
                         [](const testing::TestParamInfo<core::dimension2du>& info) {
                             return std::to_string(info.param.Width) + "x" + std::to_string(info.param.Height);
                         });

}  // namespace

// The checklist panel driven by events as the panel manager hands them on: the lists of the
// current profile, New confirmed and cancelled in the checklist editor's own loop, Remove answered
// only by its own question, the clicks it swallows, and the profile file written after a change.
#include <IGUIButton.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GaugeProgram.h"
#include "ModalFormClicks.h"
#include "aircraft/Aircraft.h"
#include "aircraft/AircraftManager.h"
#include "core/EventReceiver.h"
#include "gui/BeautifulListBox.h"
#include "gui/CMBox.h"
#include "gui/ComboBox.h"
#include "panels/CheckListPanel.h"

namespace checklist_panel_test {

using irr::core::rect;

struct CheckListPanelTest : ::testing::Test {
    static GaugeProgram* program;
    static void SetUpTestSuite() { program = new GaugeProgram({}); }
    static void TearDownTestSuite() {
        delete program;
        program = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(aircraft(), nullptr);
        aircraft()->checkLists.clear();
    }
    void TearDown() override {
        for (irr::gui::IGUIElement* e : context->getIrrlichtDevice()->getGUIEnvironment()->getRootGUIElement()->getChildren())
            if (auto* box = dynamic_cast<CMBox*>(e)) box->OnNegative();
        drain();
    }
    Aircraft* aircraft() {
        AircraftManager* m = context->aircraftManager;
        return m->getAircraft(m->getCurrentAircraftIndex());
    }
    static irr::SEvent gui(irr::gui::EGUI_EVENT_TYPE type, irr::gui::IGUIElement* caller) {
        irr::SEvent event{};
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.EventType = type;
        event.GUIEvent.Caller = caller;
        return event;
    }
    static irr::SEvent mouse(int x, int y) {
        irr::SEvent event{};
        event.EventType = irr::EET_MOUSE_INPUT_EVENT;
        event.MouseInput.Event = irr::EMIE_LMOUSE_PRESSED_DOWN;
        event.MouseInput.X = x;
        event.MouseInput.Y = y;
        return event;
    }
    // Queued events the frame loop would hand to the panels, handed to this one.
    void drain(CheckListPanel* panel = nullptr) {
        while (context->eventReceiver->isEventAvailable()) {
            const irr::SEvent event = context->eventReceiver->popEvent();
            if (panel != nullptr) panel->processEvent(event);
        }
    }
    // Clicks the panel's button; the checklist editor that opens is answered from inside its loop:
    // name and lines typed, then OK (ok) or Cancel.
    void clickWithEditor(CheckListPanel& panel, irr::gui::IGUIButton* button, const wchar_t* name, const wchar_t* lines,
                         bool ok) {
        HookedClock clock(2000000);
        ScopedClock scoped(clock);
        bool answered = false;
        clock.onSleep = [&] {
            Aircraft* a = aircraft();
            if (answered || a == nullptr || a->getCheckListWindow() == nullptr || !a->getCheckListWindow()->isVisible())
                return;
            answered = true;
            a->getCheckListNameEdit()->setText(name);
            a->getCheckListItemsEdit()->setText(lines);
            context->eventReceiver->OnEvent(gui(irr::gui::EGET_BUTTON_CLICKED, ok ? a->getOkButton() : a->getCancelButton()));
        };
        panel.processEvent(gui(irr::gui::EGET_BUTTON_CLICKED, button));
        clock.onSleep = nullptr;
    }
    std::vector<std::wstring> rows(BeautifulListBox* list) {
        std::vector<std::wstring> texts;
        for (irr::u32 i = 0; i < list->getItemCount(); ++i) texts.push_back(list->getListItem(i));
        return texts;
    }

    Context* context = program->context;
    const rect<int> area{100, 50, 700, 500};
};
GaugeProgram* CheckListPanelTest::program = nullptr;

TEST_F(CheckListPanelTest, AProfileWithoutChecklistsOffersOnlyNew) {
    CheckListPanel panel(context);
    EXPECT_EQ(panel.getCheckListBox(), nullptr);
    panel.render(area);
    ASSERT_NE(panel.getCheckListBox(), nullptr);
    EXPECT_EQ(panel.getAircraftBox()->getSelected(), context->aircraftManager->getCurrentAircraftIndex());
    EXPECT_EQ(panel.getCheckListBox()->getItemCount(), 0u);
    EXPECT_EQ(panel.getItemBox()->getItemCount(), 0u);
    EXPECT_TRUE(panel.getNewButton()->isVisible());
    // Edit without a checklist opens nothing; a confirmed removal removes nothing.
    EXPECT_TRUE(panel.processEvent(gui(irr::gui::EGET_BUTTON_CLICKED, panel.getEditButton())));
    EXPECT_FALSE(aircraft()->getCheckListWindow()->isVisible());
    panel.processEvent(gui(irr::gui::EGET_BUTTON_CLICKED, panel.getRemoveButton()));
    ASSERT_NE(panel.getPendingRemoveBox(), nullptr);
    panel.getPendingRemoveBox()->OnPositive();
    drain(&panel);
    EXPECT_EQ(panel.getPendingRemoveBox(), nullptr);
    EXPECT_EQ(aircraft()->getCheckListCount(), 0);
}

TEST_F(CheckListPanelTest, NewIsSavedWhenConfirmedAndTakenBackWhenCancelled) {
    aircraft()->checkLists = {{"Before start", {"Fuel on", "", "Brakes set"}}};
    CheckListPanel panel(context);
    panel.render(area);
    // An empty item is an empty row.
    EXPECT_EQ(rows(panel.getItemBox()), (std::vector<std::wstring>{L"Fuel on", L"", L"Brakes set"}));
    clickWithEditor(panel, panel.getNewButton(), L"Run-up", L"Magnetos\nCarb heat", false);
    EXPECT_EQ(aircraft()->getCheckListCount(), 1);
    clickWithEditor(panel, panel.getNewButton(), L"Run-up", L"Magnetos\nCarb heat", true);
    ASSERT_EQ(aircraft()->getCheckListCount(), 2);
    EXPECT_EQ(aircraft()->getCheckList(1)->items, (std::vector<std::string>{"Magnetos", "Carb heat"}));
    // Refilled with the first checklist selected; the profile file holds the new one.
    EXPECT_EQ(rows(panel.getCheckListBox()), (std::vector<std::wstring>{L"Before start", L"Run-up"}));
    EXPECT_EQ(panel.getCheckListBox()->getSelected(), 0);
    EXPECT_NE(TempDir::read(program->app / "data/aircrafts.ini").find("Run-up"), std::string::npos);
    // Choosing the second list shows its items.
    panel.getCheckListBox()->setSelected(1);
    panel.processEvent(gui(irr::gui::EGET_LISTBOX_CHANGED, panel.getCheckListBox()));
    EXPECT_EQ(rows(panel.getItemBox()), (std::vector<std::wstring>{L"Magnetos", L"Carb heat"}));
}

// Only the answer of the panel's own question deletes, and it deletes the selected checklist.
TEST_F(CheckListPanelTest, RemoveIsAnsweredOnlyByItsOwnBox) {
    aircraft()->checkLists = {{"One", {"a"}}, {"Two", {"b"}}};
    CheckListPanel panel(context);
    panel.render(area);
    panel.getCheckListBox()->setSelected(1);
    panel.processEvent(gui(irr::gui::EGET_BUTTON_CLICKED, panel.getRemoveButton()));
    CMBox* question = panel.getPendingRemoveBox();
    ASSERT_NE(question, nullptr);
    auto* other = new CMBox(context->getIrrlichtDevice(), L"Something else", 0.5f, 0.5f, L"OK", nullptr);
    other->OnPositive();
    drain(&panel);
    EXPECT_EQ(aircraft()->getCheckListCount(), 2);
    EXPECT_EQ(panel.getPendingRemoveBox(), question);
    question->OnPositive();
    drain(&panel);
    ASSERT_EQ(aircraft()->getCheckListCount(), 1);
    EXPECT_EQ(aircraft()->getCheckList(0)->name, "One");
    EXPECT_EQ(TempDir::read(program->app / "data/aircrafts.ini").find("Two"), std::string::npos);
}

TEST_F(CheckListPanelTest, SwallowsClicksOnItselfBordersIncluded) {
    CheckListPanel panel(context);
    // Before the first frame only the origin is "inside".
    EXPECT_FALSE(panel.processEvent(mouse(0, 0)));
    EXPECT_TRUE(panel.processEvent(mouse(1, 0)));
    panel.render(area);
    for (const auto& c : {std::pair<irr::core::position2d<int>, bool>{{700, 500}, false}, {{100, 50}, false},
                          {{701, 500}, true}, {{700, 501}, true}, {{99, 200}, true}})
        EXPECT_EQ(panel.processEvent(mouse(c.first.X, c.first.Y)), c.second) << c.first.X << "," << c.first.Y;
    // The widgets stay where the first frame put them.
    const rect<int> placed = panel.getHelpButton()->getAbsolutePosition();
    panel.render(rect<int>(0, 0, 300, 200));
    EXPECT_EQ(panel.getHelpButton()->getAbsolutePosition(), placed);
    panel.OnPageChange();
    EXPECT_FALSE(panel.getHelpButton()->isVisible());
}

}  // namespace checklist_panel_test

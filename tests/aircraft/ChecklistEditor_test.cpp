// The checklist editor answered by posted events from inside its own loop.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <filesystem>

#include "AircraftTestContext.h"
#include "EngineInput.h"
#include "ModalFormClicks.h"
#include "TempDir.h"
#include "aircraft/Aircraft.h"
#include "common/IrrCompat.h"
#include "common/timing.h"
#include "core/EventReceiver.h"

using namespace irr;

namespace checklist_editor_test {

// Members are built in this order and destroyed in reverse: the device exists before the context
// and the receiver that are given it, and outlives both.
struct ChecklistEditorTest : ::testing::Test {
    TempDir dir;
    NullDevice null;
    AircraftTestContext context{null.device, dir.path()};
    EventReceiver receiver{null.device, dir.path(), 64};
    HookedClock clock{1000000};
    ScopedClock scoped{clock};
    void SetUp() override {
        context.eventReceiver = &receiver;
        null.device->setEventReceiver(&receiver);
    }
    // The receiver is destroyed before the device, so the device has to let go of it here.
    void TearDown() override {
        null.device->setEventReceiver(nullptr);
        context.eventReceiver = nullptr;
    }
    // Hands the click straight to the receiver, with the button as caller, as if the GUI had
    // reported it.
    void post(gui::IGUIElement* button) {
        SEvent event{};
        event.EventType = EET_GUI_EVENT;
        event.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
        event.GUIEvent.Caller = button;
        receiver.OnEvent(event);
    }
};

TEST_F(ChecklistEditorTest, LinesBecomeItemsAndEveryOtherWayOutKeepsTheList) {
    struct Case {
        const char* name;
        const wchar_t* typed;  // null: leave the text as opened
        int answer;            // 0 OK, 1 Cancel, 2 Help, 3 the back key
        bool stored;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"unchanged OK", nullptr, 0, true, {"a", "b"}},
        {"empty lines dropped", L"x\n\ny", 0, true, {"x", "y"}},
        {"only line feeds", L"\n\n\n", 0, true, {}},
        {"blanks and CR stay", L" x\r\n", 0, true, {" x\r"}},
        {"Cancel", L"changed", 1, false, {"a", "b"}},
        {"Help", L"changed", 2, false, {"a", "b"}},
        {"back key", L"changed", 3, false, {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Aircraft aircraft(&context);
        aircraft.checkLists = {{"Start", {"a", "b"}}};
        bool answered = false;
        std::wstring opened;
        // editCheckList does not return until its window is answered, so the answer has to come
        // from this hook, which runs when the editor's loop sleeps. The flag limits it to one
        // answer, however often the loop sleeps.
        clock.onSleep = [&] {
            if (answered) return;
            answered = true;
            opened = aircraft.getCheckListItemsEdit()->getText();
            if (c.typed != nullptr) aircraft.getCheckListItemsEdit()->setText(c.typed);
            if (c.answer == 0) post(aircraft.getOkButton());
            if (c.answer == 1) post(aircraft.getCancelButton());
            if (c.answer == 2) post(aircraft.getHelpButton());
            if (c.answer == 3) {
                SEvent key{};
                key.EventType = EET_KEY_INPUT_EVENT;
                key.KeyInput.Key = irrcompat::KEY_BROWSER_BACK;
                // The back key is sent as a release, not a press, while no GUI element holds the
                // focus.
                key.KeyInput.PressedDown = false;
                null.env()->setFocus(nullptr);
                receiver.OnEvent(key);
            }
        };
        EXPECT_EQ(aircraft.editCheckList(0), c.stored);
        // Each item is followed by a line feed, so the text ends in an empty line. Because OK
        // drops empty lines, an unchanged text gives back the same two items.
        EXPECT_EQ(opened, L"a\nb\n");
        EXPECT_EQ(aircraft.getCheckList(0)->items, c.items);
        EXPECT_FALSE(aircraft.getCheckListWindow()->isVisible());
        EXPECT_FALSE(context.isResizeLocked());
        // The hook refers to locals of this pass, among them the aircraft, and must not outlive
        // them.
        clock.onSleep = nullptr;
    }
    // Seven passes leave one entry: Help opens its page once and the other answers open none.
    EXPECT_EQ(context.screenRecord.helpPages, std::vector<std::string>{"Checklists.hti"});
    // A bad index opens nothing.
    Aircraft aircraft(&context);
    EXPECT_FALSE(aircraft.editCheckList(-1));
    // A new profile has no lists, so 0 is out of range as well. No hook is set at this point, so
    // both calls have to return without waiting for an answer.
    EXPECT_FALSE(aircraft.editCheckList(0));
    EXPECT_FALSE(aircraft.getCheckListWindow()->isVisible());
}

}  // namespace checklist_editor_test

// The logbook window on the null device: rows, sums, confirmations, edits and the export name.
#include "aircraft/LogbookElement.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <filesystem>

#include "AircraftTestContext.h"
#include "EngineInput.h"
#include "GuiTreeSearch.h"
#include "TempDir.h"
#include "common/timing.h"
#include "common/utf8.h"
#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulGUIText.h"
#include "gui/CMBox.h"
#include "gui/ComboBox.h"
#include "gui/EditBoxDialog.h"

using namespace irr;

namespace logbook_window_test {

struct LogbookWindowTest : ::testing::Test {
    TempDir dir;
    NullDevice null;
    AircraftTestContext context{null.device, dir.path()};
    std::unique_ptr<LogbookManager> manager;
    LogbookElement* window = nullptr;

    void SetUp() override {
        std::filesystem::create_directories(dir / "data");
        manager = std::make_unique<LogbookManager>(&context);
    }
    void open() {
        window = new LogbookElement(&context, manager.get());
        ASSERT_TRUE(context.screenRecord.hidden);
    }
    void add(const std::string& date, const std::string& departure, const std::string& registration,
             const std::string& landings, const std::string& total) {
        LogbookEntry e;
        e[0] = date;
        e[1] = "C172";
        e[2] = registration;
        e[4] = departure;
        e[7] = total;
        e[9] = landings;
        ASSERT_TRUE(manager->replaceEntry("", e));
    }
    void press(const char* id) {
        SEvent event{};
        event.EventType = EET_GUI_EVENT;
        event.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
        event.GUIEvent.Caller = window->getButton(id);
        ASSERT_NE(event.GUIEvent.Caller, nullptr) << id;
        window->OnEvent(event);
    }
    void select(int row) {
        auto* r = dynamic_cast<IAggregatableGUIElement*>(window->getTable()->getSubElement(static_cast<u32>(row)));
        ASSERT_NE(r, nullptr);
        r->setActive(true, false);
    }
    std::vector<CMBox*> boxes() {
        std::vector<gui::IGUIElement*> all;
        collect(null.root(), all);
        std::vector<CMBox*> found;
        for (gui::IGUIElement* e : all)
            if (auto* box = dynamic_cast<CMBox*>(e)) found.push_back(box);
        return found;
    }
    // The open box whose text begins with text, or null: a box is told by what it says, since an
    // answered box's memory may hold the next one.
    CMBox* boxStartingWith(const std::wstring& text) {
        for (CMBox* box : boxes()) {
            std::vector<gui::IGUIElement*> inside;
            collect(box, inside);
            for (gui::IGUIElement* e : inside)
                if (e != box && e->getText() != nullptr && std::wstring(e->getText()).rfind(text, 0) == 0) return box;
        }
        return nullptr;
    }
    bool boxSays(const std::wstring& text) {
        std::vector<gui::IGUIElement*> all;
        collect(null.root(), all);
        for (gui::IGUIElement* e : all)
            if (e->getText() != nullptr && std::wstring(e->getText()).find(text) != std::wstring::npos) return true;
        return false;
    }
};

TEST_F(LogbookWindowTest, EmptyLogbook) {
    open();
    EXPECT_TRUE(window->getLines().empty());
    EXPECT_EQ(window->getSums(), (std::vector<std::wstring>{L"", L"0.0", L"", L""}));
    for (const char* id : {"bdelete", "bmergeup", "bmergedown"}) {
        press(id);
        EXPECT_TRUE(boxSays(L"No entry selected.")) << id;
        for (CMBox* b : boxes()) b->OnPositive();
    }
    // Auto mode hides the start button; Manual shows it at once.
    EXPECT_FALSE(window->getStartStopButton()->isVisible());
    // Our own mode box: rows as tall as the box, the shown text centred. Manual is chosen by a
    // key, so the change travels the real way up to the window.
    auto* modeBox = dynamic_cast<ComboBox*>(window->getModeBox());
    ASSERT_NE(modeBox, nullptr);
    EXPECT_EQ(modeBox->getItemHeight(), modeBox->getAbsolutePosition().getHeight());
    EXPECT_GT(modeBox->getItemHeight(), 0);
    EXPECT_TRUE(modeBox->isSelectedTextCentered());
    EXPECT_TRUE(modeBox->isVisible());
    gui::IGUIEnvironment* env = null.device->getGUIEnvironment();
    env->setFocus(modeBox);
    SEvent down{};
    down.EventType = EET_KEY_INPUT_EVENT;
    down.KeyInput.Key = KEY_DOWN;
    down.KeyInput.PressedDown = true;
    env->postEventFromUser(down);
    EXPECT_EQ(modeBox->getSelected(), 1);
    EXPECT_TRUE(window->getStartStopButton()->isVisible());
    EXPECT_EQ(std::wstring(window->getStartStopButton()->getText()), L"Start");
    EXPECT_EQ(manager->getLogMode(), LogbookManager::Manual);
    press("bclose");
    EXPECT_FALSE(context.screenRecord.hidden);
}

TEST_F(LogbookWindowTest, RowsSumsAndMerges) {
    add("2024-05-01", "10:00:00", "D-EABC", "3 touch-and-go", "01:00:00");
    add("2024-05-01", "12:00:00", "D-EABC", "x", "00:30:00");
    add("2024-05-02", "09:00:00", "D-OTHER", "", "");
    open();
    ASSERT_EQ(window->getLines().size(), 3u);
    EXPECT_EQ(window->getSums(), (std::vector<std::wstring>{L"01:30:00", L"1.5", L"3", L""}));
    // The last row has no row below; merge up of row 2 with another registration fails.
    select(2);
    press("bmergedown");
    EXPECT_TRUE(boxSays(L"No entry below the selected."));
    for (CMBox* b : boxes()) b->OnPositive();
    select(2);
    press("bmergeup");
    ASSERT_TRUE(boxSays(L"merge entry #3 with entry #2"));
    boxes()[0]->OnPositive();
    EXPECT_TRUE(boxSays(L"Error while merging #2 with #3."));
    EXPECT_TRUE(boxSays(L"Date, Aircraft Model and Registration"));
    for (CMBox* b : boxes()) b->OnPositive();
    EXPECT_EQ(manager->getEntries().size(), 3u);
    // Merge up of row 1: the earlier flight first.
    select(1);
    press("bmergeup");
    ASSERT_TRUE(boxSays(L"merge entry #2 with entry #1"));
    boxes()[0]->OnPositive();
    EXPECT_EQ(manager->getEntries().size(), 2u);
    EXPECT_EQ(manager->getEntries().begin()->first, "2024-05-0110:00:00");
    EXPECT_EQ(window->getLines().size(), 2u);
    EXPECT_NE(TempDir::read(dir / "data/logbook.csv").find("\"2024-05-01\""), std::string::npos);
}

// A long logbook: the table opens at its last flight and shows the values of the rows on screen;
// scrolled up it shows the first ones, a rebuild keeps the sideways scroll, and a long tap on a
// shown value edits that flight.
TEST_F(LogbookWindowTest, TheShownRowsCarryTheirFlights) {
    ManualClock clock(1000000);
    ScopedClock scoped(clock);
    for (int i = 0; i < 30; ++i) {
        char time[16], registration[16];
        std::snprintf(time, sizeof time, "%02d:%02d:00", 6 + i / 10, i % 10);
        std::snprintf(registration, sizeof registration, "D-E%03d", i);
        add("2024-05-01", time, registration, "1", "");
    }
    open();
    gui::IGUIEnvironment* env = null.device->getGUIEnvironment();
    env->drawAll();
    AggregateGUIElement* table = window->getTable();
    const core::rect<s32> shown = table->getAbsoluteClippingRect();
    const auto onScreen = [&](int row) {
        const core::rect<s32> r = table->getSubElement(static_cast<u32>(row))->getAbsolutePosition();
        return shown.isRectCollided(r) && r.getHeight() > 0;
    };
    const auto shownText = [&](int row, int column) {
        BeautifulGUIText* cell = window->getLines()[static_cast<size_t>(row)].cells[static_cast<size_t>(column)];
        return cell != nullptr ? std::wstring(cell->getText()) : std::wstring(L"(none)");
    };
    ASSERT_EQ(window->getLines().size(), 30u);
    EXPECT_TRUE(onScreen(29));
    EXPECT_FALSE(onScreen(0));
    EXPECT_EQ(shownText(29, 2), L" D-E029 ");
    EXPECT_EQ(shownText(29, 4), L" 08:09:00 ");
    table->setScrollPosition(0.f);
    env->drawAll();
    EXPECT_TRUE(onScreen(0));
    EXPECT_EQ(shownText(0, 2), L" D-E000 ");
    EXPECT_EQ(shownText(1, 4), L" 06:01:00 ");

    // Scroll sideways by the wheel over the column titles, then rebuild.
    const s32 unscrolled = window->getLines()[1].cells[2]->getAbsolutePosition().UpperLeftCorner.X;
    SEvent wheel{};
    wheel.EventType = EET_MOUSE_INPUT_EVENT;
    wheel.MouseInput.X = shown.getCenter().X;
    wheel.MouseInput.Y = shown.UpperLeftCorner.Y - 5;
    wheel.MouseInput.Event = EMIE_MOUSE_WHEEL;
    wheel.MouseInput.Wheel = -1.f;
    null.device->postEventFromUser(wheel);
    env->drawAll();
    const s32 left = window->getLines()[1].cells[2]->getAbsolutePosition().UpperLeftCorner.X;
    EXPECT_LT(left, unscrolled);
    window->recalculateGUI();
    env->drawAll();
    table = window->getTable();
    EXPECT_TRUE(onScreen(29));
    table->setScrollPosition(0.f);
    env->drawAll();
    EXPECT_EQ(window->getLines()[1].cells[2]->getAbsolutePosition().UpperLeftCorner.X, left);

    // Press on row 2's registration and hold it past a second.
    BeautifulGUIText* cell = window->getLines()[1].cells[2];
    ASSERT_NE(cell, nullptr);
    SEvent press{};
    press.EventType = EET_MOUSE_INPUT_EVENT;
    press.MouseInput.X = cell->getAbsolutePosition().getCenter().X;
    press.MouseInput.Y = cell->getAbsolutePosition().getCenter().Y;
    press.MouseInput.Event = EMIE_LMOUSE_PRESSED_DOWN;
    press.MouseInput.ButtonStates = EMBSM_LEFT;
    ASSERT_EQ(env->getRootGUIElement()->getElementFromPoint(cell->getAbsolutePosition().getCenter()), cell);
    null.device->postEventFromUser(press);
    clock.advanceMilliSecs(1100);
    env->drawAll();
    ASSERT_NE(window->getEditDialog(), nullptr);
    EXPECT_EQ(std::wstring(window->getEditDialog()->getEditBox()->getText()), L"D-E001");
    EXPECT_TRUE(boxSays(L"Please enter the Registration for logbook entry #2"));
    window->applyEdit("2024-05-0106:01:00", 2, L"D-NEW", true);

    EXPECT_EQ(shownText(1, 2), L" D-NEW ");
}

// The window hides the toasts, so a save that fails while it is open is said in a box, once.
TEST_F(LogbookWindowTest, AFailedSaveIsShownInTheWindow) {
    open();
    std::filesystem::create_directories(dir / "data/logbook.csv");  // a folder where the file goes
    press("badd");
    press("badd");
    EXPECT_FALSE(manager->getEntries().empty());  // kept in memory
    window->OnPostRender(0);
    EXPECT_TRUE(boxSays(L"Error: the logbook could not be saved to"));
    EXPECT_EQ(boxes().size(), 1u);
    for (CMBox* b : boxes()) b->OnPositive();
    window->OnPostRender(0);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(LogbookWindowTest, AnAnswerOnlyActsOnItsOwnBox) {
    add("2024-05-01", "10:00:00", "D-EABC", "1", "");
    add("2024-05-02", "10:00:00", "D-EABC", "1", "");
    open();
    press("bdeleteall");  // waits
    press("bdelete");     // no row selected: an OK box
    ASSERT_EQ(boxes().size(), 2u);
    // Answer the "No entry selected." box with its OK: nothing is deleted.
    CMBox* info = boxStartingWith(L"No entry selected.");
    ASSERT_NE(info, nullptr);
    info->OnPositive();
    EXPECT_EQ(manager->getEntries().size(), 2u);
    // A delete confirmation keeps the flight of its button press even after a rebuild.
    select(0);
    press("bdelete");
    CMBox* confirmation = boxStartingWith(L"Do you really want to delete the selected entry #1?");
    ASSERT_NE(confirmation, nullptr);
    ASSERT_NE(boxStartingWith(L"Do you really want to delete the whole logbook?"), nullptr) << "still waiting";
    add("2024-04-30", "08:00:00", "D-EABC", "1", "");  // a flight before it: rows move
    window->recalculateGUI();
    confirmation->OnPositive();
    EXPECT_EQ(manager->getEntries().count("2024-05-0110:00:00"), 0u);
    EXPECT_EQ(manager->getEntries().count("2024-04-3008:00:00"), 1u);
}

// Started and stopped by hand, the button says what it will do next.
TEST_F(LogbookWindowTest, TheStartButtonSaysStopWhileAFlightIsLogged) {
    manager->setLogMode(LogbookManager::Manual);
    open();
    EXPECT_EQ(std::wstring(window->getStartStopButton()->getText()), L"Start");
    press("bstart");
    EXPECT_TRUE(manager->isLogging());
    EXPECT_EQ(std::wstring(window->getStartStopButton()->getText()), L"Stop");
    press("bstart");
    EXPECT_FALSE(manager->isLogging());
    EXPECT_EQ(std::wstring(window->getStartStopButton()->getText()), L"Start");
}

// Confirmed, delete-all empties the logbook, on disk too.
TEST_F(LogbookWindowTest, DeleteAllEmptiesTheLogbook) {
    add("2024-05-01", "10:00:00", "D-EABC", "1", "");
    add("2024-05-02", "10:00:00", "D-EABC", "1", "");
    manager->save();
    open();
    press("bdeleteall");
    CMBox* confirmation = boxStartingWith(L"Do you really want to delete the whole logbook?");
    ASSERT_NE(confirmation, nullptr);
    confirmation->OnPositive();
    EXPECT_TRUE(manager->getEntries().empty());
    EXPECT_TRUE(window->getLines().empty());
    LogbookManager reread(&context);
    EXPECT_TRUE(reread.getEntries().empty());
}

// Export says where it wrote, or that it could not; an import adds the file's flights to the
// logbook, it does not replace the logbook.
TEST_F(LogbookWindowTest, ExportSaysWhereAndImportMerges) {
    add("2024-05-01", "10:00:00", "D-EABC", "1", "");
    open();
    const std::string exported = dir / "Logs/flights";
    std::filesystem::create_directories(dir / "Logs");
    window->exportTo(exported);
    EXPECT_NE(boxStartingWith(L"Successfully saved to:\n\n" + convertUtf8ToWString(exported) + L".csv"), nullptr);
    for (CMBox* b : boxes()) b->OnPositive();
    window->OnPostRender(0);
    window->exportTo(dir / "missing/flights.csv");
    EXPECT_NE(boxStartingWith(L"Error while writing to:\n\n" + convertUtf8ToWString(dir / "missing/flights.csv")),
              nullptr);
    for (CMBox* b : boxes()) b->OnPositive();
    window->OnPostRender(0);

    add("2024-06-01", "09:00:00", "D-OTHER", "2", "");
    window->importFrom(exported + ".csv");
    EXPECT_EQ(manager->getEntries().size(), 2u) << "the flight of June stays";
    EXPECT_EQ(manager->getEntries().count("2024-06-0109:00:00"), 1u);
    EXPECT_EQ(window->getLines().size(), 2u);
}

// A change of the screen size closes the window at its next event.
TEST_F(LogbookWindowTest, AScreenSizeChangeClosesTheWindow) {
    open();
    null.device->getVideoDriver()->OnResize(core::dimension2du(800, 600));
    window->OnPostRender(0);
    SEvent event{};
    event.EventType = EET_MOUSE_INPUT_EVENT;
    event.MouseInput.Event = EMIE_MOUSE_MOVED;
    EXPECT_TRUE(window->OnEvent(event));
    window = nullptr;  // it has removed itself
    EXPECT_FALSE(context.screenRecord.hidden);
    std::vector<gui::IGUIElement*> all;
    collect(null.root(), all);
    for (gui::IGUIElement* e : all) EXPECT_EQ(dynamic_cast<LogbookElement*>(e), nullptr);
}

TEST_F(LogbookWindowTest, EditsAreCheckedByKind) {
    add("2024-05-01", "10:00:00", "D-EABC", "1", "");
    add("2024-05-01", "11:00:00", "D-EABC", "1", "");
    open();
    const std::string key = "2024-05-0110:00:00";
    struct Case {
        int column;
        const wchar_t* text;
        bool accepted;
        const wchar_t* hint;
    };
    for (const Case& c : {Case{9, L"12", true, L""}, Case{9, L"1.5", false, L"integer number"},
                          Case{0, L"2021-1-5", false, L"YYYY-MM-DD"}, Case{4, L"", false, L"HH:MM:SS"},
                          Case{8, L"1.5", true, L""}, Case{8, L"", false, L"decimal number"},
                          Case{10, L"", true, L""}, Case{1, L"PA-28, \"Archer\"", true, L""}}) {
        for (CMBox* b : boxes()) b->OnPositive();
        const LogbookEntry before = manager->getEntries().at(key);
        window->applyEdit(key, c.column, c.text, true);
        const LogbookEntry after = manager->getEntries().at(key);
        if (c.accepted) {
            EXPECT_EQ(convertUtf8ToWString(after[static_cast<size_t>(c.column)]), c.text) << c.column;
        } else {
            EXPECT_EQ(after, before) << c.column;
            EXPECT_TRUE(boxSays(std::wstring(L"Error: Value does not match the required format:\n") + c.hint));
        }
    }
    // A re-key onto another flight's key is refused.
    for (CMBox* b : boxes()) b->OnPositive();
    window->applyEdit(key, 4, L"11:00:00", true);
    EXPECT_TRUE(boxSays(L"Error: Another entry has this date and departure time."));
    EXPECT_EQ(manager->getEntries().size(), 2u);
    // A re-key elsewhere moves the flight and recomputes its total.
    LogbookEntry e = manager->getEntries().at(key);
    window->applyEdit(key, 4, L"09:00:00", true);
    EXPECT_EQ(manager->getEntries().count(key), 0u);
    EXPECT_EQ(manager->getEntries().count("2024-05-0109:00:00"), 1u);
}

// Dates and times must exist: a value in the right form naming a day or a time that is not there
// is refused like a wrong form, and the edit opens again with it, so the pilot mends what he typed.
TEST_F(LogbookWindowTest, DatesAndTimesThatDoNotExistAreRefused) {
    add("2024-05-01", "10:00:00", "D-EABC", "1", "");
    open();
    struct Case {
        int column;
        const wchar_t* text;
        bool accepted;
    };
    const Case cases[] = {
        {0, L"2024-02-29", true},  {0, L"2023-02-29", false}, {0, L"2000-02-29", true},  {0, L"1900-02-29", false},
        {0, L"2026-13-45", false}, {0, L"2026-00-10", false}, {0, L"2026-04-31", false}, {0, L"2026-04-00", false},
        {0, L"2026-12-31", true},  {0, L"0000-01-01", false}, {4, L"24:00:00", false},   {4, L"23:60:00", false},
        {4, L"23:59:60", false},   {4, L"23:59:59", true},    {4, L"00:00:00", true},    {6, L"24:00:00", false},
        {6, L"12:30:00", true},
        // The total time is a duration: a long flight passes 24 hours, an hour still has 60 minutes.
        {7, L"25:30:00", true},    {7, L"01:60:00", false},
    };
    const auto cancelEdit = [&] {
        EditBoxDialog* dialog = window->getEditDialog();
        if (dialog == nullptr) return;
        SEvent click{};
        click.EventType = EET_GUI_EVENT;
        click.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
        click.GUIEvent.Caller = dialog->getCancelButton();
        dialog->OnEvent(click);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(convertWStringToUtf8String(c.text));
        const auto [key, before] = *manager->getEntries().begin();
        window->applyEdit(key, c.column, c.text, true);
        ASSERT_EQ(manager->getEntries().size(), 1u);
        const LogbookEntry& after = manager->getEntries().begin()->second;
        if (c.accepted) {
            EXPECT_EQ(convertUtf8ToWString(after[static_cast<size_t>(c.column)]), c.text);
            EXPECT_EQ(window->getEditDialog(), nullptr);
            EXPECT_TRUE(boxes().empty());
        } else {
            EXPECT_EQ(after, before);
            EXPECT_NE(boxStartingWith(L"Error: Value is not a real "), nullptr);
            EXPECT_EQ(TempDir::read(dir / "data/logbook.csv").find(convertWStringToUtf8String(c.text)), std::string::npos);
            ASSERT_NE(window->getEditDialog(), nullptr) << "the edit stays open";
            EXPECT_EQ(std::wstring(window->getEditDialog()->getEditBox()->getText()), c.text);
            EXPECT_TRUE(boxSays(L"for logbook entry #1"));
        }
        for (CMBox* b : boxes()) b->OnPositive();
        cancelEdit();
        ASSERT_EQ(window->getEditDialog(), nullptr);
    }

    // Through the dialog: OK on a day that does not exist opens the edit again, which takes the
    // mended value.
    const auto answer = [&](const wchar_t* text) {
        EditBoxDialog* dialog = window->getEditDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->getEditBox()->setText(text);
        SEvent ok{};
        ok.EventType = EET_GUI_EVENT;
        ok.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
        ok.GUIEvent.Caller = dialog->getOkButton();
        dialog->OnEvent(ok);
    };
    window->editCell(0, 0);
    answer(L"2026-13-45");
    EXPECT_NE(boxStartingWith(L"Error: Value is not a real date"), nullptr);
    for (CMBox* b : boxes()) b->OnPositive();
    answer(L"2026-12-24");
    EXPECT_EQ(manager->getEntries().begin()->second[0], "2026-12-24");
    EXPECT_NE(TempDir::read(dir / "data/logbook.csv").find("\"2026-12-24\""), std::string::npos);
}

TEST(LogbookWindowText, CellsAndExportNames) {
    EXPECT_EQ(LogbookElement::cellText("Lake\nField"), L" Lake\n Field ");
    EXPECT_EQ(LogbookElement::cellText(""), L"  ");
    struct Case {
        const char* chosen;
        const char* written;
    };
    for (const Case& c : {Case{"/home/p/flight", "/home/p/flight.csv"}, Case{"/home/p/flight.CSV", "/home/p/flight.CSV.csv"},
                          Case{"/home/p/flight.csv", "/home/p/flight.csv"}, Case{"/home/p.csv/flight", "/home/p.csv/flight.csv"}})
        EXPECT_EQ(LogbookElement::exportPathFor(c.chosen), c.written) << c.chosen;
    EXPECT_EQ(LogbookElement::leadingInteger("3 touch"), 3);
    EXPECT_EQ(LogbookElement::leadingInteger("x"), 0);
    EXPECT_EQ(std::wstring(LogbookElement::settings).size(), 256u);
}

}  // namespace logbook_window_test

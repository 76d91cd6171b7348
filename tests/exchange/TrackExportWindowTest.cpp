// The logbook window's track export in the whole program on the null device: its Recordings
// button opens the file browser on the recordings, the format question follows, and the box names
// the file written into the user data's Exports folder; Export Track does the same for a flight.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EngineInput.h"
#include "GuiTreeSearch.h"
#include "QuietAppFolder.h"
#include "TempDir.h"
#include "TrackFixture.h"
#include "aircraft/LogbookElement.h"
#include "aircraft/LogbookManager.h"
#include "common/utf8.h"
#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulGUIButton.h"
#include "gui/GUI.h"
#include "gui/ItemSelectElement.h"
#include "menu/Menu.h"
#include "panels/PanelManager.h"

namespace trackexportwindow_test {

namespace fs = std::filesystem;
using irr::gui::IGUIElement;

// The click an engine button sends: to its parent, climbing from there.
void click(IGUIElement* button) {
    ASSERT_NE(button, nullptr);
    irr::SEvent e{};
    e.EventType = irr::EET_GUI_EVENT;
    e.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
    e.GUIEvent.Caller = button;
    button->getParent()->OnEvent(e);
}

// A box's text as shown, without the line breaks and blanks its word wrap may put in.
std::wstring flat(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text)
        if (c != L'\n' && c != L' ') out.push_back(c);
    return out;
}

template <class T>
T* find(IGUIElement* root) {
    std::vector<IGUIElement*> all;
    collect(root, all);
    for (IGUIElement* e : all)
        if (auto* found = dynamic_cast<T*>(e)) return found;
    return nullptr;
}

TEST(TrackExportWindow, RecordingsAndFlightsGoToTheExportsFolder) {
    TempDir dir;
    seedQuietAppFolder(dir);
    NullDeviceApp app;
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    Context& context = app.start(dir);
    IGUIElement* root = app.device->getGUIEnvironment()->getRootGUIElement();
    auto frame = [&] {
        app.device->getVideoDriver()->beginScene(true, true, irr::video::SColor(0));
        app.device->getGUIEnvironment()->drawAll();
        app.device->getVideoDriver()->endScene();
    };
    auto boxSaying = [&](const std::wstring& text) {
        return !shownBoxesWhere(root, [&](const std::wstring& t) { return flat(t).find(flat(text)) != std::wstring::npos; })
                    .empty();
    };
    const std::string logs = context.getPath("Logs/");
    fs::create_directories(logs);
    trackfixture::writeRecording(logs + "morning.dat");
    LogbookEntry flight;
    flight[0] = "2026-06-20";
    flight[1] = "C172";
    flight[2] = "D-EXYZ";
    flight[4] = "10:00:03";
    flight[6] = "10:00:16";
    ASSERT_TRUE(context.logbookManager->replaceEntry("", flight));

    // The menu window (F10), then its logbook button, as the program's receiver hands them on.
    Menu* menu = dynamic_cast<Menu*>(context.panelManager->getMenu());
    ASSERT_NE(menu, nullptr);
    auto pump = [&] {
        while (context.eventReceiver->isEventAvailable())
            context.panelManager->processEvent(context.eventReceiver->popEvent());
    };
    postKeystroke(app.device, irr::KEY_F10);
    pump();
    ASSERT_TRUE(menu->getMainWindow()->isVisible());
    irr::SEvent pressed{};
    pressed.EventType = irr::EET_GUI_EVENT;
    pressed.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
    pressed.GUIEvent.Caller = menu->getMainGUI()->getElement("blogbook");
    context.eventReceiver->OnEvent(pressed);
    pump();
    frame();
    LogbookElement* logbook = find<LogbookElement>(root);
    ASSERT_NE(logbook, nullptr);

    // Recordings: the browser shows the recordings folder; the recording is opened as IGC.
    click(logbook->getButton("brecordings"));
    ItemSelectElement* browser = find<ItemSelectElement>(root);
    ASSERT_NE(browser, nullptr);
    frame();
    int row = -1;
    for (size_t r = 0; r < browser->getRowItems().size(); ++r)
        if (browser->getListing()[browser->getRowItems()[r]]->name == "morning.dat") row = static_cast<int>(r);
    ASSERT_GE(row, 0);
    browser->getFilesAggregation()->getSubElement(static_cast<irr::u32>(row))->setActive(true, true);
    click(browser->getOkButton());
    frame();
    EXPECT_EQ(find<ItemSelectElement>(root), nullptr);
    ASSERT_NE(logbook->getTrackFormatDialog(), nullptr);
    ASSERT_EQ(logbook->getTrackFormatButtons().size(), 4u);
    EXPECT_STREQ(logbook->getTrackFormatButtons()[2]->getText(), L"IGC");
    click(logbook->getTrackFormatButtons()[2]);
    frame();
    EXPECT_EQ(logbook->getTrackFormatDialog(), nullptr);
    const std::string igc = context.getPath("Exports/") + "morning.igc";
    EXPECT_TRUE(boxSaying(L"Track exported to: " + convertUtf8ToWString(igc) + L" 19 points in 3 stretches"));
    ASSERT_TRUE(fs::exists(igc));
    EXPECT_EQ(TempDir::read(igc).rfind("AXVT001\r\nHFDTEDATE:200626,01\r\n", 0), 0u);

    // Export Track: the selected flight as GPX, from the recordings covering it.
    auto* firstRow = dynamic_cast<IAggregatableGUIElement*>(logbook->getTable()->getSubElement(0));
    ASSERT_NE(firstRow, nullptr);
    firstRow->setActive(true, false);
    click(logbook->getButton("bexporttrack"));
    ASSERT_NE(logbook->getTrackFormatDialog(), nullptr);
    EXPECT_STREQ(logbook->getTrackFormatButtons()[0]->getText(), L"GPX");
    click(logbook->getTrackFormatButtons()[0]);
    frame();
    const std::string gpx = context.getPath("Exports/") + "flight-20260620-100003.gpx";
    EXPECT_TRUE(boxSaying(L"Track of the flight of 2026-06-20 from 10:00:03 to 10:00:16 exported to: " +
                          convertUtf8ToWString(gpx) + L" 9 points in 2 stretches"));
    EXPECT_TRUE(fs::exists(gpx));
}

}  // namespace trackexportwindow_test

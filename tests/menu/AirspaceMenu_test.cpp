// The chart elements window's airspaces on the program started on the null device: an OpenAir
// file imported through the file browser is in the chart at once and found by search, the
// message counts what was imported and names what was skipped, and removal after the question
// takes the airspaces out of the chart again.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GuiTreeSearch.h"
#include "QuietAppFolder.h"
#include "TempDir.h"
#include "chart/AirspaceElement.h"
#include "chart/ExtendedChart.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "exchange/AirspaceImport.h"
#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulGUIButton.h"
#include "gui/ItemSelectElement.h"
#include "menu/Menu.h"
#include "panels/PanelManager.h"

namespace airspace_menu_test {

using irr::gui::IGUIElement;

const std::string kBremen =
    "AC D\nAN BREMEN CTR\nAL GND\nAH 2500 ft MSL\n"
    "DP 53:00:00 N 008:40:00 E\nDP 53:05:00 N 008:50:00 E\nDP 53:00:00 N 009:00:00 E\n"
    "AC R\nAN ED-R 37\nAL FL 65\nAH FL 95\nDP 53:99:00 N 008:00:00 E\n"
    "AC Q\nAN ED-D 44\nAL GND\nAH 4500 ft\nV X=53:20:00 N 008:30:00 E\nDC 3\n";

irr::SEvent event(IGUIElement* caller, irr::gui::EGUI_EVENT_TYPE type) {
    irr::SEvent e{};
    e.EventType = irr::EET_GUI_EVENT;
    e.GUIEvent.Caller = caller;
    e.GUIEvent.EventType = type;
    return e;
}

class AirspaceMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        seedQuietAppFolder(dir);
        app.device = createQuietNullDevice(1280, 720);
        ASSERT_NE(app.device, nullptr);
        app.start(dir);
        pm = app.context->panelManager;
        ASSERT_NE(menu(), nullptr);
    }
    Context& context() { return *app.context; }
    Menu* menu() { return dynamic_cast<Menu*>(pm->getMenu()); }
    IGUIElement* root() { return app.device->getGUIEnvironment()->getRootGUIElement(); }
    void pump() {
        EventReceiver* receiver = context().eventReceiver;
        while (receiver->isEventAvailable()) pm->processEvent(receiver->popEvent());
    }
    void frame() {
        app.device->getVideoDriver()->beginScene(true, true, irr::video::SColor(0));
        app.device->getGUIEnvironment()->drawAll();
        app.device->getVideoDriver()->endScene();
    }
    void pressKey(irr::EKEY_CODE key) {
        for (bool down : {true, false}) {
            irr::SEvent e{};
            e.EventType = irr::EET_KEY_INPUT_EVENT;
            e.KeyInput.Key = key;
            e.KeyInput.PressedDown = down;
            app.device->postEventFromUser(e);
        }
        pump();
    }
    // A button of the menu's windows, as the GUI reports its click.
    void click(IGUIElement* button) {
        ASSERT_NE(button, nullptr);
        context().eventReceiver->OnEvent(event(button, irr::gui::EGET_BUTTON_CLICKED));
        pump();
    }
    // Setup, Edit Charts, then the window's airspaces button: the list of the two actions.
    void openAirspaceList() {
        pressKey(irr::KEY_F10);
        pressKey(irr::KEY_ESCAPE);
        ASSERT_GT(menu()->getSetupListButtons().size(), 5u);
        click(menu()->getSetupListButtons()[5]);
        ASSERT_TRUE(menu()->getChartElementsWindow()->isVisible());
        click(menu()->getChartElementParts().airspaces);
        EXPECT_FALSE(menu()->getChartElementsWindow()->isVisible());
        ASSERT_NE(menu()->getAirspaceList(), nullptr);
        const std::vector<irr::gui::IGUIButton*>& entries = menu()->getAirspaceListButtons();
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_STREQ(entries[0]->getText(), L"Import airspaces (OpenAir)");
        EXPECT_STREQ(entries[1]->getText(), L"Remove imported airspaces");
    }
    std::vector<std::wstring> listedNames(ItemSelectElement* browser) {
        std::vector<std::wstring> names;
        for (irr::u32 item : browser->getRowItems())
            names.push_back(convertUtf8ToWString(browser->getListing()[item]->name));
        return names;
    }
    // Picks the file of that name in the open browser and confirms.
    void openInBrowser(ItemSelectElement* browser, const std::string& name) {
        frame();
        irr::s32 row = -1;
        for (size_t r = 0; r < browser->getRowItems().size(); ++r)
            if (browser->getListing()[browser->getRowItems()[r]]->name == name) row = static_cast<irr::s32>(r);
        ASSERT_GE(row, 0) << name;
        browser->getFilesAggregation()->getSubElement(static_cast<irr::u32>(row))->setActive(true, true);
        IGUIElement* ok = browser->getOkButton();
        ok->getParent()->OnEvent(event(ok, irr::gui::EGET_BUTTON_CLICKED));
        pump();
        frame();
    }
    std::vector<int> airspacesFound(const std::string& name) {
        std::vector<int> ids;
        ExtendedChart* chart = pm->getChart();
        for (int id : chart->getMatchingChartElements(name, 100)) {
            IChartElement* e = chart->getChartElement(id);
            if (e != nullptr && e->getType() == IChartElement::AIRSPACE) ids.push_back(id);
        }
        return ids;
    }
    void answerBoxes() {
        for (CMBox* box : shownBoxesWhere(root(), [](const std::wstring&) { return true; })) box->OnPositive();
        pump();
    }

    TempDir dir;
    NullDeviceApp app;
    PanelManager* pm = nullptr;
};

TEST_F(AirspaceMenuTest, ImportedThroughTheFileBrowserFoundBySearchAndRemovedAgain) {
    const std::string logs = context().getPath("Logs/");
    std::filesystem::create_directories(logs);
    {
        std::ofstream(logs + "bremen.txt", std::ios::binary) << kBremen;
        std::ofstream(logs + "notes.csv", std::ios::binary) << "a,b\n";
    }
    ASSERT_NE(pm->getChart(), nullptr);
    EXPECT_TRUE(airspacesFound("BREMEN").empty());

    openAirspaceList();
    click(menu()->getAirspaceListButtons()[0]);
    EXPECT_EQ(menu()->getAirspaceList(), nullptr);
    ItemSelectElement* browser = menu()->getAirspaceBrowser();
    ASSERT_NE(browser, nullptr);
    frame();
    // OpenAir text files only.
    const std::vector<std::wstring> names = listedNames(browser);
    EXPECT_NE(std::find(names.begin(), names.end(), L"bremen.txt"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), L"notes.csv"), names.end());
    openInBrowser(browser, "bremen.txt");
    EXPECT_EQ(menu()->getAirspaceBrowser(), nullptr);

    const std::vector<CMBox*> said = boxesStartingWith(root(), L"2 airspaces imported, 1 skipped, from\n\nbremen.txt");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(shownBoxesWhere(root(),
                              [](const std::wstring& t) {
                                  return t.find(L"bremen.txt:12: airspace \"ED-R 37\" skipped: bad coordinate") !=
                                         std::wstring::npos;
                              })
                  .size(),
              1u);
    answerBoxes();
    // In the chart at once, under its name.
    const std::vector<int> found = airspacesFound("BREMEN");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(static_cast<AirspaceElement*>(pm->getChart()->getChartElement(found[0]))->name, "BREMEN CTR");
    EXPECT_EQ(airspacesFound("ED-D").size(), 1u);

    // Removal asks first; "No" keeps them.
    openAirspaceList();
    click(menu()->getAirspaceListButtons()[1]);
    ASSERT_NE(menu()->getRemoveAirspacesBox(), nullptr);
    EXPECT_EQ(boxesSaying(root(), L"Do you really want to remove the imported airspaces?").size(), 1u);
    for (CMBox* box : boxesSaying(root(), L"Do you really want to remove the imported airspaces?")) box->OnNegative();
    pump();
    EXPECT_EQ(menu()->getRemoveAirspacesBox(), nullptr);
    EXPECT_EQ(airspacesFound("BREMEN").size(), 1u);

    openAirspaceList();
    click(menu()->getAirspaceListButtons()[1]);
    answerBoxes();
    EXPECT_EQ(boxesSaying(root(), L"2 imported airspaces removed.").size(), 1u);
    answerBoxes();
    EXPECT_TRUE(airspacesFound("BREMEN").empty());
    EXPECT_FALSE(exchange::hasImportedAirspaces(context().getPath("ChartData/")));

    openAirspaceList();
    click(menu()->getAirspaceListButtons()[1]);
    EXPECT_EQ(boxesSaying(root(), L"There are no imported airspaces.").size(), 1u);
    EXPECT_EQ(menu()->getRemoveAirspacesBox(), nullptr);
}

// An import cut off (as by a kill) once everything was staged is completed at the program's
// next start, before the chart is read, and its staging folder is gone.
TEST_F(AirspaceMenuTest, AnImportCutOffIsCompletedAtTheNextStart) {
    const std::string chartData = context().getPath("ChartData/");
    const std::string file = dir.write("bremen.txt", kBremen);
    bool committed = false;
    exchange::setAirspaceImportStepHook([&committed](const std::string& step) {
        // Cut off at the first rename after the journal marks the import as committed.
        if (step.rfind("rename", 0) == 0 && committed) return exchange::ImportStep::CutOff;
        if (step == "write the journal" && !committed) {
            static int journals = 0;
            committed = ++journals == 2;
        }
        return exchange::ImportStep::Proceed;
    });
    const exchange::AirspaceImportResult cut = exchange::importAirspaces(file, chartData, {}, "");
    exchange::setAirspaceImportStepHook(nullptr);
    ASSERT_FALSE(cut.ok);
    auto staging = [&chartData]() {
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(chartData))
            if (e.path().filename().string().rfind(".zz_", 0) == 0) left.push_back(e.path().filename().string());
        return left;
    };
    ASSERT_FALSE(staging().empty());

    app.stop();
    app.device = createQuietNullDevice(1280, 720);
    ASSERT_NE(app.device, nullptr);
    app.start(dir);
    pm = app.context->panelManager;
    EXPECT_TRUE(staging().empty());
    EXPECT_EQ(airspacesFound("BREMEN").size(), 1u);
    EXPECT_EQ(airspacesFound("ED-D").size(), 1u);
}

}  // namespace airspace_menu_test

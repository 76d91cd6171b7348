// The main menu on the application started on the null device: the bar's geometry, every bar key
// and menu entry with the stand-ins they reach and the usage counters, taps outside the windows,
// the back key, a reload inside the menu's own event, and the altimeter, radios, flight plan and
// playback windows.
#include "menu/Menu.h"
#include "menu/SavedFPLCbk.h"
#include "menu/HWInputManager.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GaugeProgram.h"
#include "GuiTreeSearch.h"
#include "gui/GUIUtils.h"
#include "aircraft/AircraftManager.h"
#include "aircraft/LogbookElement.h"
#include "ModalFormClicks.h"
#include "GLTestWindow.h"
#include "SkipOrFailInCi.h"
#include "app/AppContext.h"
#include "PanelManagerProbe.h"
#include "QuietAppFolder.h"
#include "TempDir.h"
#include "chart/ExtendedChart.h"
#include "common/IniFile.h"
#include "common/IrrCompat.h"
#include "common/timing.h"
#include "common/utf8.h"
#include "fusion/GroundSpeed_Data.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "core/StandardDialogs.h"
#include "core/StandardConfig.h"
#include "aircraft/LogbookManager.h"
#include "exchange/RouteGpx.h"
#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulGUIButton.h"
#include "gui/BeautifulGUIText.h"
#include "gui/GUI.h"
#include "gui/CommonIniEditor.h"
#include "gui/IniEditorGUIElement.h"
#include "gui/ItemSelectElement.h"
#include "gui/LoadSaveSettingsDialog.h"
#include "gui/Skin.h"
#include "online/VantoraAppTracker.h"
#include "online/SyncManager.h"
#include "online/UpdateManager.h"
#include "panels/Altimeter.h"
#include "panels/PanelManager.h"
#include "procedures/IProcedure.h"
#include "procedures/ProcedureManager.h"
#include "sensors/radio/IRadioManager.h"
#include "sensors/SensorManager.h"
#include "tools/seed/DemoReplaySeed.h"

using irr::core::rect;
using irr::gui::IGUIButton;
using irr::gui::IGUIElement;

namespace {

// Logs the notifications the menu's actions send to the panels.
class RecordingPanel : public IPanel {
public:
    explicit RecordingPanel(std::vector<std::string>* log) : log(log) {}
    void OnPageChange() override { log->push_back("page"); }
    void render(rect<int>) override {}
    bool processEvent(irr::SEvent event) override {
        if (event.EventType == irr::EET_MOUSE_INPUT_EVENT) log->push_back("mouse");
        return true;
    }
    std::string getName() override { return "recording"; }
    void OnProcedureChanged() override { log->push_back("procedure"); }
    void OnHideGUI() override { log->push_back("hide"); }
    std::vector<std::string>* log;
};

// A procedure of a fixed remaining and total length.
class FakeProcedure : public IProcedure {
public:
    FakeProcedure(std::string name, double length) : IProcedure(nullptr), name(std::move(name)), length(length) {}
    bool shallSwitchToNextProc() override { return false; }
    void calculateCourseList(ChartPosition, double, double) override {}
    std::string getName() override { return name; }
    int getType() override { return 2; }
    double getLength() override { return length; }
    double calcTotalLength() override { return length; }
    std::string name;
    double length;
};

// Receivers with fixed uses; every switch is logged.
class FakeRadios : public IRadioManager {
public:
    struct Receiver {
        ReceiverCapability use;
        uint64_t hz;
    };
    explicit FakeRadios(std::vector<Receiver> receivers) : receivers(std::move(receivers)) {}
    int getRadioCount() override { return static_cast<int>(receivers.size()); }
    ReceiverCapability getUsedCapability(int i) override { return receivers[static_cast<size_t>(i)].use; }
    uint64_t getUsedFrequency(int i) override { return receivers[static_cast<size_t>(i)].hz; }
    void setUsedReceiverCapability(int i, ReceiverCapability use, uint64_t hz) override {
        switches.push_back(std::to_string(i) + ":" + std::to_string(use) + ":" + std::to_string(hz));
        receivers[static_cast<size_t>(i)] = {use, hz};
    }
    uint64_t getReceiverCapabilities(int) override { return 15; }
    unsigned getReceiverDataTypeCount(int) override { return 0; }
    ISensorData* getReceiverData(int, unsigned) override { return nullptr; }
    void Update() override {}
    std::vector<Receiver> receivers;
    std::vector<std::string> switches;
};

irr::SEvent keyEvent(irr::EKEY_CODE code, bool down) {
    irr::SEvent event{};
    event.EventType = irr::EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = code;
    event.KeyInput.PressedDown = down;
    return event;
}

irr::SEvent mouseEvent(irr::EMOUSE_INPUT_EVENT kind, int x, int y) {
    irr::SEvent event{};
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput.Event = kind;
    event.MouseInput.X = x;
    event.MouseInput.Y = y;
    return event;
}

irr::SEvent guiEvent(IGUIElement* caller, irr::gui::EGUI_EVENT_TYPE type) {
    irr::SEvent event{};
    event.EventType = irr::EET_GUI_EVENT;
    event.GUIEvent.Caller = caller;
    event.GUIEvent.EventType = type;
    return event;
}

std::wstring textOf(IGUIElement* e) {
    return e != nullptr && e->getText() != nullptr ? std::wstring(e->getText()) : std::wstring();
}

class MenuTest : public ::testing::Test {
protected:
    void start(unsigned width = 1280, unsigned height = 720, bool demo = false) {
        scopedClock = std::make_unique<ScopedClock>(clock);
        if (demo) {
            std::filesystem::create_directory_symlink(testpaths::sourceDir() + "/media", dir / "media");
            std::filesystem::create_directories(dir / "data/demo");
            std::filesystem::copy_file(testpaths::sourceDir() + "/data/demo/demo_flight.dat",
                                       dir / "data/demo/demo_flight.dat");
            const std::string base = dir.path() + "/";
            dir.write("data/data.ini", "Backgrounds = " + base + "\nData = " + base + "\nLogs = " + base +
                                           "\nTerrain = " + base + "\nVendor = Vantora\n");
            ASSERT_TRUE(seedDemoReplay(dir.path()));
            dir.write("data/builtInConfig.ini", "autoSensors = 1\n");
        } else {
            seedQuietAppFolder(dir);
        }
        app.device = createQuietNullDevice(width, height);
        ASSERT_NE(app.device, nullptr);
        app.start(dir);
        pm = app.context->panelManager;
        ASSERT_NE(menu(), nullptr);
    }
    void TearDown() override {
        app.stop();
        scopedClock.reset();
    }

    Context& context() { return *app.context; }
    Menu* menu() { return dynamic_cast<Menu*>(pm->getMenu()); }
    IGUIElement* root() { return app.device->getGUIEnvironment()->getRootGUIElement(); }
    // Hands the queued events to the panel manager, as a frame does.
    void pump() {
        EventReceiver* receiver = context().eventReceiver;
        while (receiver->isEventAvailable()) pm->processEvent(receiver->popEvent());
    }
    void pressKey(irr::EKEY_CODE key) {
        app.device->postEventFromUser(keyEvent(key, true));
        app.device->postEventFromUser(keyEvent(key, false));
        pump();
    }
    void click(IGUIElement* element) {
        ASSERT_NE(element, nullptr);
        context().eventReceiver->OnEvent(guiEvent(element, irr::gui::EGET_BUTTON_CLICKED));
        pump();
    }
    void clickId(GUI* screen, const char* id) { click(screen->getElement(id)); }
    void tap(int x, int y) {
        context().eventReceiver->OnEvent(mouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, x, y));
        context().eventReceiver->OnEvent(mouseEvent(irr::EMIE_LMOUSE_LEFT_UP, x, y));
        pump();
    }
    std::string field(unsigned i) { return context().appTracker->getAdditionalField(i); }
    bool boxSays(const std::wstring& start) { return !boxesStartingWith(root(), start).empty(); }
    void answerBoxes(bool yes) {
        for (CMBox* box : shownBoxesWhere(root(), [](const std::wstring&) { return true; })) {
            if (yes)
                box->OnPositive();
            else
                box->OnNegative();
        }
        pump();
    }
    void closeBoxes() { answerBoxes(true); }

    HookedClock clock{50000000};
    std::unique_ptr<ScopedClock> scopedClock;
    TempDir dir;
    NullDeviceApp app;
    PanelManager* pm = nullptr;
};

TEST_F(MenuTest, LandscapeBarFillsTheBottomRowInTenths) {
    start(1280, 720);
    Menu* m = menu();
    EXPECT_EQ(context().recommendedButtonHeight, 47);
    EXPECT_EQ(m->getPanelTop(), 0);
    EXPECT_EQ(m->getPanelBottom(), 673);
    const Menu::Bar bar = m->getBar();
    IGUIButton* order[] = {bar.newProc, bar.previousProc, bar.refresh,  bar.nextProc, bar.flightPlan,
                           bar.radio,   bar.previousPage, bar.nextPage, bar.calib,    bar.menu};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(order[i]->getAbsolutePosition(), rect<int>(128 * i, 673, 128 * (i + 1), 720)) << i;
    EXPECT_EQ(textOf(bar.previousProc), L"< Proc.");
    EXPECT_EQ(textOf(bar.calib), L"Calib.");
    EXPECT_EQ(m->getFlightPlanRect(), rect<int>(0, 0, 384, 672));
    EXPECT_EQ(m->getPlaybackRect(), rect<int>(896, 502, 1280, 673));
    // The previews keep the screen's shape inside their buttons.
    const rect<int> next = m->getNextPreviewRect();
    EXPECT_TRUE(bar.nextPage->getAbsolutePosition().isRectCollided(next));
    EXPECT_NEAR(static_cast<double>(next.getWidth()) / next.getHeight(), 1280.0 / 720.0, 0.1);
    EXPECT_LT(next.LowerRightCorner.X, m->getPreviousPreviewRect().UpperLeftCorner.X + 128 * 2);
}

// The frame rate stands in the menu button beside its picture, over nothing else: no other
// button, no panel, no window's first line (at the top left it covered the warning lamp and the
// windows' titles); nowhere while the bar is hidden.
TEST_F(MenuTest, FrameRateAreaIsTheFreePartOfTheMenuButton) {
    start(1152, 648);
    Menu* m = menu();
    const rect<int> area = m->getFrameRateArea();
    const rect<int> button = m->getBar().menu->getAbsolutePosition();
    ASSERT_GT(area.getArea(), 0);
    EXPECT_GE(area.UpperLeftCorner.X, button.UpperLeftCorner.X);
    EXPECT_LE(area.LowerRightCorner.X, button.LowerRightCorner.X);
    EXPECT_GE(area.UpperLeftCorner.Y, button.UpperLeftCorner.Y);
    EXPECT_LE(area.LowerRightCorner.Y, button.LowerRightCorner.Y);
    // Right of the picture, a centred square of about half the button's height.
    EXPECT_GE(area.UpperLeftCorner.X, button.getCenter().X + button.getHeight() / 4);
    m->setVisible(false);
    EXPECT_EQ(m->getFrameRateArea().getArea(), 0);
    m->setVisible(true);
    // Nor under a window over the bar.
    irr::gui::IGUIWindow* over =
        app.device->getGUIEnvironment()->addWindow(rect<int>(0, 0, 1152, 648), false, L"", nullptr, -1);
    EXPECT_EQ(m->getFrameRateArea().getArea(), 0);
    over->remove();
    EXPECT_GT(m->getFrameRateArea().getArea(), 0);
}

TEST_F(MenuTest, PortraitBarHasTwoRowsOfFive) {
    start(720, 1280);
    Menu* m = menu();
    const int h = context().recommendedButtonHeight;
    EXPECT_EQ(m->getPanelTop(), h);
    EXPECT_EQ(m->getPanelBottom(), 1280 - h);
    const Menu::Bar bar = m->getBar();
    IGUIButton* top[] = {bar.newProc, bar.previousProc, bar.refresh, bar.nextProc, bar.flightPlan};
    IGUIButton* bottom[] = {bar.radio, bar.previousPage, bar.nextPage, bar.calib, bar.menu};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(top[i]->getAbsolutePosition(), rect<int>(144 * i, 0, 144 * (i + 1), h)) << i;
        EXPECT_EQ(bottom[i]->getAbsolutePosition(), rect<int>(144 * i, 1280 - h, 144 * (i + 1), 1280)) << i;
    }
    // setVisible is the bar only.
    pressKey(irr::KEY_F10);
    m->setVisible(false);
    EXPECT_FALSE(bar.menu->isVisible());
    EXPECT_TRUE(m->getMainWindow()->isVisible());
}

TEST_F(MenuTest, EveryBarKeyActsAndIsCounted) {
    start();
    std::vector<std::string> log;
    PanelManagerProbe::addPanel(*pm, new RecordingPanel(&log), 0);
    PanelManagerProbe::addPanel(*pm, new RecordingPanel(&log), 1);
    ProcedureManager* procedures = context().procedureManager;
    procedures->addProcedure(new FakeProcedure("A", 10));
    procedures->addProcedure(new FakeProcedure("B", 20));
    procedures->setCurrentProcedure(0);
    Menu* m = menu();

    // F1 opens the procedures window; its Cancel, queued behind the key, closes it again.
    ASSERT_NE(procedures->getProcedureWindow(), nullptr);
    irr::gui::IGUIButton* cancel = buttonSaying(procedures->getProcedureWindow(), L"Cancel");
    ASSERT_NE(cancel, nullptr);
    app.device->postEventFromUser(keyEvent(irr::KEY_F1, true));
    app.device->postEventFromUser(keyEvent(irr::KEY_F1, false));
    context().eventReceiver->OnEvent(guiEvent(cancel, irr::gui::EGET_BUTTON_CLICKED));
    pump();
    EXPECT_FALSE(procedures->isProcedureWindowVisible());
    EXPECT_EQ(procedures->getProcedureCount(), 2);
    pressKey(irr::KEY_F4);
    EXPECT_EQ(procedures->getCurrentProcedure()->getName(), "B");
    pressKey(irr::KEY_F4);  // at the end the choice stays, the courses are computed anyway
    EXPECT_EQ(procedures->getCurrentProcedure()->getName(), "B");
    pressKey(irr::KEY_F2);
    EXPECT_EQ(procedures->getCurrentProcedure()->getName(), "A");
    log.clear();
    pressKey(irr::KEY_F3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "procedure"), 2);

    pressKey(irr::KEY_F5);
    EXPECT_TRUE(m->getFlightPlanWindow()->isVisible());
    pressKey(irr::KEY_F5);
    EXPECT_FALSE(m->getFlightPlanWindow()->isVisible());
    pressKey(irr::KEY_F6);
    EXPECT_TRUE(boxSays(L"Error: No radios connected (Mirvak required)."));
    EXPECT_NE(m->getNoRadiosBox(), nullptr);
    answerBoxes(true);
    EXPECT_EQ(m->getNoRadiosBox(), nullptr);

    const int page = pm->getCurrentPage();
    pressKey(irr::KEY_F8);
    EXPECT_EQ(pm->getCurrentPage(), (page + 1) % pm->getPageCount());
    pressKey(irr::KEY_F7);
    EXPECT_EQ(pm->getCurrentPage(), page);
    pressKey(irr::KEY_F9);
    EXPECT_TRUE(boxSays(L"The sensor currently in use does not support calibration."));
    closeBoxes();
    pressKey(irr::KEY_F10);
    EXPECT_TRUE(m->getMainWindow()->isVisible());
    EXPECT_EQ(app.device->getGUIEnvironment()->getFocus(), m->getMainWindow());
    pressKey(irr::KEY_F10);
    EXPECT_FALSE(m->getMainWindow()->isVisible());

    const char* expected[] = {"1", "1", "1", "2", "2", "1", "1", "1", "1", "2"};
    for (unsigned i = 0; i < 10; ++i) EXPECT_EQ(field(i), expected[i]) << "field " << i;

    // Counting alone leaves the record clean; an unreadable counter starts again at 1.
    VantoraAppTracker* tracker = context().appTracker;
    EXPECT_FALSE(tracker->getData().dirty);
    tracker->setAdditionalField(VantoraAppTracker::WEATHER_BUTTON, "abc", false);
    tracker->incrementField(VantoraAppTracker::WEATHER_BUTTON, false);
    EXPECT_EQ(field(VantoraAppTracker::WEATHER_BUTTON), "1");
    tracker->setAdditionalField(VantoraAppTracker::WEATHER_BUTTON, "12", false);
    tracker->incrementField(VantoraAppTracker::WEATHER_BUTTON, false);
    EXPECT_EQ(field(VantoraAppTracker::WEATHER_BUTTON), "13");
    // The record of this start lies under the installation id.
    const IniFile stored(dir / "data/statistics.ini");
    const std::string id = context().getInstallationId();
    EXPECT_EQ(stored.get(id, "appVersion"), "Vantora-3.3");
    EXPECT_EQ(stored.get(id, "os"), "Linux");
    EXPECT_EQ(stored.get(id, "startCount"), "1");
}

TEST_F(MenuTest, MenuWindowButtonsReachTheirStandIns) {
    start();
    Menu* m = menu();
    GUI* screen = m->getMainGUI();
    // The sensor button that the welcome page names exists.
    ASSERT_NE(screen->getElement("bchange"), nullptr);

    // The logbook window opens in front and closes by its own button.
    pressKey(irr::KEY_F10);
    clickId(screen, "blogbook");
    std::vector<IGUIElement*> all;
    collect(app.device->getGUIEnvironment()->getRootGUIElement(), all);
    LogbookElement* logbook = nullptr;
    for (IGUIElement* e : all)
        if (auto* l = dynamic_cast<LogbookElement*>(e)) logbook = l;
    ASSERT_NE(logbook, nullptr);
    EXPECT_TRUE(pm->getMessagesHidden());
    logbook->OnEvent(guiEvent(logbook->getButton("bclose"), irr::gui::EGET_BUTTON_CLICKED));
    EXPECT_FALSE(pm->getMessagesHidden());

    clickId(screen, "bsync");
    EXPECT_TRUE(m->getSyncWindow()->isVisible());
    // The window's close button, as the GUI delivers it (to the button's parents).
    IGUIButton* ok = m->getSyncWindow()->getCancelButton();
    ok->getParent()->OnEvent(guiEvent(ok, irr::gui::EGET_BUTTON_CLICKED));
    EXPECT_FALSE(m->getSyncWindow()->isVisible());

    clickId(screen, "bqnh");
    EXPECT_TRUE(m->getQnhWindow()->isVisible());
    clickId(m->getQnhGUI(), "bok");
    EXPECT_FALSE(m->getQnhWindow()->isVisible());

    clickId(screen, "bmanual");
    ASSERT_NE(m->getHelpList(), nullptr);
    ASSERT_EQ(m->getHelpListButtons().size(), 6u);
    EXPECT_EQ(textOf(m->getHelpListButtons()[5]), L"Send feedback to developers");
    // Addresses are settings, empty by default: nothing is opened.
    std::vector<std::vector<std::string>> started;
    context().programStarter = [&started](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return 0;
    };
    click(m->getHelpListButtons()[1]);
    EXPECT_EQ(m->getHelpList(), nullptr);
    EXPECT_TRUE(boxSays(L"This web page is not configured: set \"helpVideoAddress\""));
    closeBoxes();
    clickId(screen, "bmanual");
    click(m->getHelpListButtons()[5]);
    EXPECT_TRUE(boxSays(L"Sending feedback is not configured: set \"serverRpcAddress\""));
    closeBoxes();
    EXPECT_TRUE(started.empty());
    // A configured page goes to the opener as one argument.
    {
        IniFile config(context().getPath("data/config.ini"));
        config.set("", "helpFaqAddress", "http://127.0.0.1:9/faq");
        ASSERT_TRUE(config.save(context().getPath("data/config.ini")));
    }
    clickId(screen, "bmanual");
    click(m->getHelpListButtons()[2]);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", "http://127.0.0.1:9/faq"}));

    // The chart download window runs a loop of its own until it is closed; without a server it
    // says which setting is missing, and its Check sends nothing but says the same.
    pressKey(irr::KEY_F10);
    UpdateManager* updates = context().updateManager;
    ASSERT_NE(updates, nullptr);
    int passes = 0;
    std::wstring waitSays;
    bool checkSaysSo = false;
    updates->windowLoopHook = [&] {
        if (++passes == 1) {
            waitSays = textOf(updates->getLoginGUI()->getElement("twait"));
            updates->requestCatalogue();
            checkSaysSo = boxSays(L"The package server is not configured: set \"serverRpcAddress\"");
            closeBoxes();
        }
        context().eventReceiver->OnEvent(
            guiEvent(updates->getUpdateGUI()->getElement("Close"), irr::gui::EGET_BUTTON_CLICKED));
    };
    clickId(screen, "bupdatechart");
    updates->windowLoopHook = nullptr;
    EXPECT_GE(passes, 1);
    EXPECT_EQ(waitSays, UpdateManager::notConfiguredText("serverRpcAddress"));
    EXPECT_TRUE(checkSaysSo);
    EXPECT_FALSE(updates->getUpdateWindow()->isVisible());
    EXPECT_FALSE(m->getMainWindow()->isVisible());

    // Last, as its dialog stays open: the weather button opens its dialog (the weather suites
    // test it) and the menu closes behind it.
    pressKey(irr::KEY_F10);
    clickId(screen, "bweather");
    EXPECT_FALSE(m->getMainWindow()->isVisible());
    EXPECT_EQ(field(12), "1");
    EXPECT_EQ(field(13), "1");
    EXPECT_EQ(field(15), "1");
    EXPECT_EQ(field(16), "1");
    EXPECT_EQ(field(17), "3");
}

TEST_F(MenuTest, SetupListEntriesActAndAreCounted) {
    start();
    Menu* m = menu();
    auto openSetup = [&] {
        pressKey(irr::KEY_F10);
        pressKey(irr::KEY_ESCAPE);  // the open menu's Setup
        ASSERT_NE(m->getSetupList(), nullptr);
        EXPECT_TRUE(pm->menuListOpen);
    };
    openSetup();
    ASSERT_EQ(m->getSetupListButtons().size(), 9u);
    EXPECT_EQ(textOf(m->getSetupListButtons()[8]), L"Exit");
    EXPECT_EQ(m->getSetupListButtons()[8]->getID(), context().skin->getButtonStyle("cancellation"));
    EXPECT_FALSE(m->getMainWindow()->isVisible());

    click(m->getSetupListButtons()[1]);  // Aircraft Setup
    EXPECT_FALSE(pm->menuListOpen);
    EXPECT_EQ(m->getSetupList(), nullptr);
    ASSERT_TRUE(context().aircraftManager->isSetupVisible());
    // The frame loop hands the queued events to the aircraft manager after the panel manager.
    irr::SEvent cancel = guiEvent(context().aircraftManager->getCancelButton(), irr::gui::EGET_BUTTON_CLICKED);
    context().aircraftManager->processEvent(cancel);
    EXPECT_FALSE(context().aircraftManager->isSetupVisible());
    openSetup();
    // General Setup runs its dialog; cancelled, it leaves the bar enabled again.
    bool cancelled = false;
    clock.onSleep = [&] {
        if (!cancelled) cancelled = clickButton(context(), "cancellation");
    };
    click(m->getSetupListButtons()[3]);
    clock.onSleep = nullptr;
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(m->getBar().menu->isEnabled());
    openSetup();
    click(m->getSetupListButtons()[5]);
    EXPECT_TRUE(m->getChartElementsWindow()->isVisible());
    EXPECT_FALSE(m->getChartElementParts().edit->isVisible()) << "no user-made elements";
    openSetup();
    click(m->getSetupListButtons()[6]);
    EXPECT_TRUE(m->getForwardersWindow()->isVisible());
    EXPECT_EQ(m->getForwardingParts().methods->getItemCount(),
              static_cast<irr::u32>(context().sensorManager->getForwarderFactoryCount()));
    openSetup();
    click(m->getSetupListButtons()[7]);
    EXPECT_TRUE(boxSays(L"Do you really want to restore the default configuration?"));
    answerBoxes(false);
    EXPECT_EQ(m->getRestoreDefaultsBox(), nullptr);
    openSetup();
    click(m->getSetupListButtons()[8]);
    EXPECT_TRUE(boxSays(L"Do you wish to exit Vantora?"));
    EXPECT_FALSE(context().shallExit());
    answerBoxes(true);
    EXPECT_TRUE(context().shallExit());

    // A tap outside the list closes it and lowers the flag.
    openSetup();
    context().eventReceiver->OnEvent(guiEvent(m->getSetupList(), irr::gui::EGET_MESSAGEBOX_NO));
    pump();
    EXPECT_EQ(m->getSetupList(), nullptr);
    EXPECT_FALSE(pm->menuListOpen);

    EXPECT_EQ(field(11), "7");
    EXPECT_EQ(field(19), "1");
    EXPECT_EQ(field(21), "1");
    EXPECT_EQ(field(23), "1");
    EXPECT_EQ(field(24), "1");
    EXPECT_EQ(field(25), "1");
    EXPECT_EQ(field(27), "1");
    EXPECT_EQ(field(26), "");
}

TEST_F(MenuTest, OpenSetupListHidesTheToastBox) {
    start();
    int owner = 0;
    pm->setMessage(&owner, std::wstring(L"A toast over the list"), IScreenServices::GREY, 20000);
    pm->renderMessage();
    ASSERT_TRUE(pm->isMessageBoxVisible());
    const irr::core::vector2d<int> centre = PanelManagerProbe::messageBox(*pm).getCenter();
    pressKey(irr::KEY_F10);
    pressKey(irr::KEY_ESCAPE);
    ASSERT_TRUE(pm->menuListOpen);
    // A tap on the box's place belongs to the list, not to the box.
    tap(centre.X, centre.Y);
    EXPECT_NE(pm->getMessage(&owner), nullptr);
    // Closed, the box takes its taps again.
    context().eventReceiver->OnEvent(guiEvent(menu()->getSetupList(), irr::gui::EGET_MESSAGEBOX_NO));
    pump();
    tap(centre.X, centre.Y);
    EXPECT_EQ(pm->getMessage(&owner), nullptr);
}

TEST_F(MenuTest, ChartElementsForwardingAndManualWindows) {
    start();
    Menu* m = menu();
    auto setupEntry = [&](size_t i) {
        pressKey(irr::KEY_F10);
        pressKey(irr::KEY_ESCAPE);
        ASSERT_GT(m->getSetupListButtons().size(), i);
        click(m->getSetupListButtons()[i]);
    };
    // Edit Charts: only the type box, "Create New" and "Help" without user-made elements.
    setupEntry(5);
    const Menu::ChartElementParts chart = m->getChartElementParts();
    m->render(rect<int>(0, 0, 1280, 720));
    EXPECT_FALSE(chart.edit->isVisible());
    EXPECT_FALSE(chart.remove->isVisible());
    EXPECT_FALSE(chart.index->isVisible());
    ASSERT_EQ(chart.type->getItemCount(), 10u);
    chart.type->setSelected(-1);
    click(chart.create);  // no type chosen: nothing
    EXPECT_TRUE(boxesStartingWith(root(), L"Editing chart elements").empty());
    // "Create New" runs the chosen type's editor: cancelled, it adds nothing; confirmed, the
    // element is the chart's first user-made one.
    ASSERT_NE(pm->getChart(), nullptr);
    std::filesystem::create_directories(dir / "customElements");  // made at the first start
    for (const char* answer : {"cancellation", "confirmation"}) {
        SCOPED_TRACE(answer);
        bool answered = false;
        clock.onSleep = [&] {
            if (!answered) answered = clickButton(context(), answer);
        };
        chart.type->setSelected(4);
        ASSERT_EQ(chart.type->getItemData(4), static_cast<irr::u32>(IChartElement::MARK));
        click(chart.create);
        clock.onSleep = nullptr;
        EXPECT_TRUE(answered);
        EXPECT_FALSE(m->getChartElementsWindow()->isVisible());
        if (answered) setupEntry(5);
    }
    ASSERT_EQ(pm->getChart()->getCustomElementCount(), 1);
    EXPECT_EQ(pm->getChart()->getChartElement(-1)->getType(), IChartElement::MARK);
    m->render(rect<int>(0, 0, 1280, 720));
    EXPECT_TRUE(chart.edit->isVisible());

    // Forwarding: "Add" and "Remove" without a choice do nothing.
    setupEntry(6);
    const Menu::ForwardingParts forwarding = m->getForwardingParts();
    m->render(rect<int>(0, 0, 1280, 720));
    EXPECT_FALSE(forwarding.remove->isVisible());
    const int before = context().sensorManager->getSensorForwarderCount();
    click(forwarding.add);
    click(forwarding.remove);
    EXPECT_TRUE(m->getForwardersWindow()->isVisible());
    EXPECT_EQ(context().sensorManager->getSensorForwarderCount(), before);
    EXPECT_EQ(m->getRemoveForwarderBox(), nullptr);

    // The offline manual opens the manual window (its loop ends at once on a closed device).
    app.device->closeDevice();
    pressKey(irr::KEY_F10);
    click(m->getMainGUI()->getElement("bmanual"));
    click(m->getHelpListButtons()[0]);
    EXPECT_TRUE(pm->isManualVisible());
}

TEST_F(MenuTest, TabAndReturnChooseInTheOpenList) {
    start();
    Menu* m = menu();
    pressKey(irr::KEY_F10);
    pressKey(irr::KEY_ESCAPE);
    ASSERT_NE(m->getSetupList(), nullptr);
    // Tab to the second entry, Return chooses it.
    pressKey(irr::KEY_TAB);
    pressKey(irr::KEY_TAB);
    pressKey(irr::KEY_RETURN);
    EXPECT_EQ(m->getSetupList(), nullptr);
    EXPECT_TRUE(context().aircraftManager->isSetupVisible());
}

// The replay's warning box is modal and covers the bar: the bar keys (and the knob buttons that
// arrive as them) do nothing until the pilot answers it; Return on its focused Ok does, and then
// the keys lead through the menu's Setup list to the layout editor's entry.
TEST_F(MenuTest, BarKeysWaitForTheReplaysWarningBox) {
    start(1280, 720, true);
    Menu* m = menu();
    context().sensorManager->Update();  // the first replay step shows the warning
    const std::wstring warning = L"A logfile is in use.";
    ASSERT_TRUE(boxSays(warning));
    pressKey(irr::KEY_F5);
    pressKey(irr::KEY_F10);
    EXPECT_FALSE(m->getFlightPlanWindow()->isVisible());
    EXPECT_FALSE(m->getMainWindow()->isVisible());
    EXPECT_TRUE(boxSays(warning));

    pressKey(irr::KEY_RETURN);
    EXPECT_FALSE(boxSays(warning));
    pressKey(irr::KEY_F5);
    EXPECT_TRUE(m->getFlightPlanWindow()->isVisible());
    pressKey(irr::KEY_F10);
    EXPECT_TRUE(m->getMainWindow()->isVisible());
    pressKey(irr::KEY_ESCAPE);
    ASSERT_EQ(m->getSetupListButtons().size(), 9u);
    for (int i = 0; i < 3; ++i) pressKey(irr::KEY_TAB);
    EXPECT_EQ(app.device->getGUIEnvironment()->getFocus(), m->getSetupListButtons()[2]);
    EXPECT_EQ(textOf(m->getSetupListButtons()[2]), L"Panel Setup");
}

TEST_F(MenuTest, TapsBetweenTheBarsOutsideAWindowCloseItAndStopThere) {
    start();
    std::vector<std::string> log;
    PanelManagerProbe::addPanel(*pm, new RecordingPanel(&log), 0);
    Menu* m = menu();
    pressKey(irr::KEY_F5);
    ASSERT_TRUE(m->getFlightPlanWindow()->isVisible());
    tap(100, 300);  // inside: the window stays; the release goes on
    EXPECT_TRUE(m->getFlightPlanWindow()->isVisible());
    log.clear();
    tap(1000, 300);
    EXPECT_FALSE(m->getFlightPlanWindow()->isVisible());
    EXPECT_TRUE(log.empty()) << "the closing tap reaches no panel";
    // The back key closes the windows and clears the focus.
    pressKey(irr::KEY_F10);
    app.device->postEventFromUser(keyEvent(irrcompat::KEY_BROWSER_BACK, true));
    app.device->postEventFromUser(keyEvent(irrcompat::KEY_BROWSER_BACK, false));
    pump();
    EXPECT_FALSE(m->getMainWindow()->isVisible());
    EXPECT_EQ(app.device->getGUIEnvironment()->getFocus(), nullptr);
}

TEST_F(MenuTest, RestoringTheDefaultsRebuildsTheMenuInsideItsOwnEvent) {
    start();
    Menu* old = menu();
    pressKey(irr::KEY_F10);
    pressKey(irr::KEY_ESCAPE);
    click(old->getSetupListButtons()[7]);
    // The preset chooser of the reload ends at once on a closed device.
    app.device->closeDevice();
    answerBoxes(true);
    ASSERT_NE(menu(), nullptr);
    // A new menu, not the old one still in place: a new menu may well take over the old one's
    // address, but it has not built the setup list the old one showed.
    EXPECT_TRUE(menu()->getSetupListButtons().empty());
    EXPECT_TRUE(IniFile(context().getPath("data/config.ini")).isAvailable("", "SensorCount"));
}

// The question names what the restore writes anew and what it keeps, and the restore does
// exactly that: the settings file and the logbook settings go back to the defaults, the profiles,
// the built-in settings, the user-made elements and the preferences stay byte for byte.
TEST_F(MenuTest, RestoreQuestionSaysWhatIsResetAndWhatIsKept) {
    start();
    for (const wchar_t* named : {L"sensor setup", L"forwarders", L"panel layout", L"General Setup",
                                 L"data/config.ini", L"logbook settings", L"aircraft profiles", L"flight plans",
                                 L"logbook entries", L"user-made chart elements", L"Preferences", L"Built In Settings"})
        EXPECT_NE(std::wstring(restoreDefaultsQuestion).find(named), std::wstring::npos) << named;
    const std::vector<std::string> kept = {"data/aircrafts.ini", "data/builtInConfig.ini", "data/fpl.ini",
                                           "data/preferences.ini", "customElements/waypoints.ini"};
    for (const std::string& file : kept) {
        std::filesystem::create_directories(std::filesystem::path(context().getPath(file)).parent_path());
        std::ofstream(context().getPath(file), std::ios::app) << "\n; kept " << file << "\n";
    }
    auto bytes = [this](const std::string& file) {
        std::ifstream in(context().getPath(file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::vector<std::string> before;
    for (const std::string& file : kept) before.push_back(bytes(file));
    {
        IniFile config(context().getPath("data/config.ini"));
        config.set("", "ForwarderCount", "1");
        config.set("", "fontOffset", "3");
        config.set("", "helpVideoAddress", "http://127.0.0.1/video");
        ASSERT_TRUE(config.save(context().getPath("data/config.ini")));
    }
    context().logbookManager->setLogMode(LogbookManager::Manual);

    pressKey(irr::KEY_F10);
    pressKey(irr::KEY_ESCAPE);
    click(menu()->getSetupListButtons()[7]);
    // The box wraps the question into its width: line ends where blanks were.
    auto unwrapped = [](std::wstring t) {
        for (wchar_t& c : t)
            if (c == L'\n') c = L' ';
        return t;
    };
    const std::wstring question = unwrapped(restoreDefaultsQuestion);
    ASSERT_EQ(shownBoxesWhere(root(), [&](const std::wstring& t) { return unwrapped(t) == question; }).size(), 1u);
    app.device->closeDevice();  // the preset chooser of the reload ends at once
    answerBoxes(true);

    IniFile standard;
    standard.setFromString(standardConfigINI);
    const IniFile config(context().getPath("data/config.ini"));
    for (const char* key : {"ForwarderCount", "fontOffset", "SensorCount", "PanelCount"})
        EXPECT_EQ(config.get("", key), standard.get("", key)) << key;
    EXPECT_FALSE(config.isAvailable("", "helpVideoAddress"));
    EXPECT_EQ(context().logbookManager->getLogMode(), LogbookManager::Auto);
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(bytes(kept[i]), before[i]) << kept[i];
}

// Built In Settings takes only a start page the layout has: another is refused with the range
// and the file is left as it was.
TEST_F(MenuTest, BuiltInSettingsRefuseAStartPageTheLayoutLacks) {
    start(1280, 720, true);  // the standard layout
    closeBoxes();
    const std::string file = context().getPath("data/builtInConfig.ini");
    const int pages = pm->getPageCount();
    ASSERT_GT(pages, 1);
    for (const std::wstring& typed : {std::to_wstring(pages), std::wstring(L"99"), std::wstring(L"-1"),
                                      std::to_wstring(pages - 1)}) {
        SCOPED_TRACE(convertWStringToUtf8String(typed));
        const std::string before = TempDir::read(file);
        context().hwInputManager->edit();  // what the Setup list's "Built In Settings" opens
        IniEditorGUIElement* shown = nullptr;
        for (IGUIElement* e : root()->getChildren())
            if (auto* element = dynamic_cast<IniEditorGUIElement*>(e); element != nullptr && element->getForm()->isVisible())
                shown = element;
        ASSERT_NE(shown, nullptr);
        CommonIniEditor* form = shown->getForm();
        for (int i = 0; i < form->getRecordCount(); ++i)
            if (form->getRecord(i).key == "startPage") form->getElement(i)->setText(typed.c_str());
        shown->OnEvent(guiEvent(form->getOkButton(), irr::gui::EGET_BUTTON_CLICKED));
        if (typed == std::to_wstring(pages - 1)) {
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(IniFile(file).get("", "startPage"), convertWStringToUtf8String(typed));
            break;
        }
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(boxesSaying(root(), L"Error: Start page number (see Panel Setup) must be a number from 0 to " +
                                          std::to_wstring(pages - 1) + L".")
                      .size(),
                  1u);
        EXPECT_EQ(TempDir::read(file), before);
        closeBoxes();
        shown->OnEvent(guiEvent(form->getCancelButton(), irr::gui::EGET_BUTTON_CLICKED));
        pump();
    }
}

TEST_F(MenuTest, RestoringTheDefaultsThatCannotBeSavedReloadsNothing) {
    start();
    Menu* old = menu();
    pressKey(irr::KEY_F10);
    pressKey(irr::KEY_ESCAPE);
    click(old->getSetupListButtons()[7]);
    // A folder where the settings file should be: the save fails.
    const std::string config = context().getPath("data/config.ini");
    std::filesystem::remove(config);
    std::filesystem::create_directory(config);
    answerBoxes(true);
    EXPECT_EQ(menu(), old);
    EXPECT_TRUE(boxSays(L"The default configuration could not be saved"));
}

TEST_F(MenuTest, AltimeterSettingInHectopascalAndInches) {
    start();
    Menu* m = menu();
    SensorManager* sensors = context().sensorManager;
    GUI* qnh = m->getQnhGUI();
    sensors->setFallbackSeaLevelPressure(1013.25);
    m->showAltimeterSettings();
    EXPECT_EQ(textOf(qnh->getElement("tfallbackValue")), L"1013 mbars");
    EXPECT_EQ(textOf(qnh->getElement("tfallbackValueHg")), L"29.92 Hg");
    // Without a pressure sensor the manual setting is forced.
    m->render(rect<int>(0, 0, 1280, 720));
    EXPECT_FALSE(qnh->getElement("cautoQnh")->isVisible());
    EXPECT_TRUE(qnh->getElement("bmore")->isVisible());
    EXPECT_TRUE(sensors->getForceAltimeterFallback());

    const struct {
        double start;
        const char* button;
        const wchar_t* hpa;
        const wchar_t* hg;
    } steps[] = {{1013.6, "bless", L"1013 mbars", L"29.90 Hg"},
                 {1013.25, "bmuchmore", L"1023 mbars", L"30.22 Hg"},
                 {1016.25, "bmoreHg", L"1017 mbars", L"30.02 Hg"},
                 {1013.25, "bmuchlessHg", L"1010 mbars", L"29.82 Hg"},
                 // Steps stop at the ends of the range altimeters are set in, 850-1100 hPa.
                 {855.0, "bmuchless", L"850 mbars", L"25.10 Hg"},
                 {850.0, "bless", L"850 mbars", L"25.10 Hg"},
                 {851.0, "bmuchlessHg", L"850 mbars", L"25.10 Hg"},
                 {1095.0, "bmuchmore", L"1100 mbars", L"32.48 Hg"},
                 {1100.0, "bmoreHg", L"1100 mbars", L"32.48 Hg"},
                 // A setting outside the range is only stepped towards it.
                 {5.0, "bmuchless", L"5 mbars", L"0.15 Hg"},
                 {5.0, "bmuchmore", L"15 mbars", L"0.44 Hg"},
                 {1200.0, "bless", L"1199 mbars", L"35.41 Hg"}};
    for (const auto& s : steps) {
        sensors->setFallbackSeaLevelPressure(s.start);
        clickId(qnh, s.button);
        EXPECT_EQ(textOf(qnh->getElement("tfallbackValue")), s.hpa) << s.button;
        EXPECT_EQ(textOf(qnh->getElement("tfallbackValueHg")), s.hg) << s.button;
    }
}

TEST_F(MenuTest, RadiosWindowReadsAndAppliesTheReceiversUses) {
    start();
    Menu* m = menu();
    using R = IRadioManager;
    auto* edit = static_cast<irr::gui::IGUIEditBox*>(m->getRadiosGUI()->getElement("editFreq"));
    auto* list = static_cast<irr::gui::IGUIListBox*>(m->getRadiosGUI()->getElement("listUsage"));
    ASSERT_EQ(list->getItemCount(), 6u);
    EXPECT_EQ(edit->getID(), -2);

    // Opening reads the uses.
    const struct {
        std::vector<FakeRadios::Receiver> receivers;
        int entry;
        const wchar_t* edit;
    } reads[] = {
        {{{R::ADSB_1090, 1090000000}, {R::UAT_978, 978000000}}, 1, L"109.500"},
        {{{R::ILS_LOCALIZER, 110300000}, {R::ILS_GLIDESLOPE, 335000000}}, 3, L"110.300"},
        {{{R::ADSB_1090, 1090000000}, {R::ILS_LOCALIZER, 108100000}}, 4, L"108.100"},
        {{{R::ADSB_1090, 1090000000}}, 2, L"109.500"},
        {{{R::ILS_LOCALIZER, 111950000}}, 5, L"111.950"},
        {{{R::OFF, 0}}, 0, L"109.500"},
    };
    for (const auto& r : reads) {
        FakeRadios radios(r.receivers);
        context().sensorManager->setActiveRadioManager(&radios);
        edit->setText(L"109.500");
        pressKey(irr::KEY_F6);
        EXPECT_TRUE(m->getRadiosWindow()->isVisible());
        EXPECT_EQ(list->getSelected(), r.entry);
        EXPECT_EQ(textOf(edit), r.edit);
        m->getRadiosWindow()->setVisible(false);
        context().sensorManager->setActiveRadioManager(nullptr);
    }

    // Closing applies the choice.
    const struct {
        size_t count;
        int entry;
        const wchar_t* freq;
        std::vector<std::string> switches;
        const wchar_t* error;
    } applies[] = {
        {2, 0, L"109.500", {"0:0:109500000", "1:0:109500000"}, nullptr},
        {3, 1, L"109.500", {"0:1:1090000000", "1:4:978000000", "2:0:109500000"}, nullptr},
        {2, 3, L"109.500", {"0:2:109500000", "1:3:332600000"}, nullptr},
        {2, 4, L"108.100", {"0:1:1090000000", "1:2:108100000"}, nullptr},
        {1, 5, L"-3", {"0:2:0"}, nullptr},
        {1, 1, L"109.500", {}, L"Error: Probably not enough radios available."},
        {1, 3, L"109.500", {}, L"Error: Probably not enough radios available."},
        {2, 3, L"108.000", {}, L"Error: Invalid localizer frequency."},
    };
    for (const auto& a : applies) {
        FakeRadios radios(std::vector<FakeRadios::Receiver>(a.count, FakeRadios::Receiver{R::OFF, 0}));
        context().sensorManager->setActiveRadioManager(&radios);
        pressKey(irr::KEY_F6);
        list->setSelected(a.entry);
        edit->setText(a.freq);
        pressKey(irr::KEY_F6);
        EXPECT_FALSE(m->getRadiosWindow()->isVisible());
        EXPECT_EQ(radios.switches, a.switches) << a.entry << " on " << a.count;
        if (a.error != nullptr) {
            EXPECT_TRUE(boxSays(a.error)) << a.entry;
        }
        closeBoxes();
        context().sensorManager->setActiveRadioManager(nullptr);
    }

    // Unbounded steps.
    FakeRadios radios({{R::ILS_LOCALIZER, 109500000}});
    context().sensorManager->setActiveRadioManager(&radios);
    pressKey(irr::KEY_F6);
    clickId(m->getRadiosGUI(), "bppp");
    clickId(m->getRadiosGUI(), "bppp");
    EXPECT_EQ(textOf(edit), L"111.500");
    clickId(m->getRadiosGUI(), "bm");
    EXPECT_EQ(textOf(edit), L"111.450");
    clickId(m->getRadiosGUI(), "bok");
    EXPECT_EQ(radios.switches, std::vector<std::string>{"0:2:111450000"});
    context().sensorManager->setActiveRadioManager(nullptr);
}

// "Get the Mirvak online" without a page set: the box that says so, and no "Browser starting..."
// beside it, since no browser starts.
TEST_F(MenuTest, MirvakPageNotSetSaysSoAndStartsNoBrowser) {
    start();
    context().sensorManager->setActiveRadioManager(nullptr);
    pressKey(irr::KEY_F6);
    ASSERT_TRUE(boxSays(L"Error: No radios connected"));
    answerBoxes(false);  // the second button
    EXPECT_TRUE(boxSays(L"This web page is not configured: set \"mirvakPageAddress\""));
    EXPECT_EQ(pm->getMessage(menu()), nullptr);
}

TEST_F(MenuTest, FlightTimeIsWrittenInHoursAndMinutes) {
    const struct {
        double hours;
        const wchar_t* text;
    } cases[] = {{100.0 / 120.0, L" 00:50h"},           {(59 * 60 + 45) / 3600.0, L" 01:00h"},
                 {(59 * 60 + 30) / 3600.0, L" 00:59h"}, {10.5, L" 10:30h"},
                 {604799 / 3600.0, L" 168:00h"},        {604800 / 3600.0, L""}};
    for (const auto& c : cases) EXPECT_EQ(formatFlightTime(c.hours), c.text) << c.hours;
}

TEST_F(MenuTest, FlightPlanWindowListsAndMeasuresTheProcedures) {
    start();
    Menu* m = menu();
    const Menu::FlightPlanParts parts = m->getFlightPlanParts();
    // Empty plan: empty and disabled list, texts as they were.
    pressKey(irr::KEY_F5);
    EXPECT_EQ(parts.list->getItemCount(), 0u);
    EXPECT_FALSE(parts.list->isEnabled());
    EXPECT_EQ(textOf(parts.total), L"Total distance: n/A");
    pressKey(irr::KEY_F5);

    ProcedureManager* procedures = context().procedureManager;
    procedures->addProcedure(new FakeProcedure("First", 60));
    procedures->addProcedure(new FakeProcedure("Second", 40));
    procedures->setCurrentProcedure(0);
    pressKey(irr::KEY_F5);
    ASSERT_EQ(parts.list->getItemCount(), 2u);
    EXPECT_EQ(parts.list->getSelected(), 0);
    EXPECT_TRUE(parts.list->isEnabled());
    EXPECT_EQ(textOf(parts.speed), L"0");
    parts.speed->setText(L"120");
    parts.fuelFlow->setText(L"30");
    context().eventReceiver->OnEvent(guiEvent(parts.speed, irr::gui::EGET_EDITBOX_CHANGED));
    pump();
    EXPECT_EQ(textOf(parts.total), L"Total distance [NM]: 100.0");
    EXPECT_EQ(textOf(parts.time), L"kts:  00:50h");
    EXPECT_EQ(textOf(parts.fuel), L"/h: 25.0");
    parts.speed->setText(L"1");
    context().eventReceiver->OnEvent(guiEvent(parts.speed, irr::gui::EGET_EDITBOX_CHANGED));
    pump();
    EXPECT_EQ(textOf(parts.time), L"kts: n/A");
    EXPECT_EQ(textOf(parts.fuel), L"/h: n/A");

    // Down moves the current procedure behind its successor.
    click(parts.down);
    EXPECT_EQ(procedures->getProcedures().front()->getName(), "Second");
    EXPECT_EQ(parts.list->getSelected(), 1);
    // Delete asks; "No" shows the window again, "Yes" removes the current one.
    click(parts.remove);
    ASSERT_NE(m->getRemoveProcedureBox(), nullptr);
    answerBoxes(false);
    EXPECT_TRUE(m->getFlightPlanWindow()->isVisible());
    // "Yes", tapped as the pilot does: the tap lies outside the window, which closes and opens
    // again with the plan as it is now, its totals the legs left.
    parts.speed->setText(L"120");
    click(parts.remove);
    IGUIButton* yes = buttonSaying(root(), L"Yes");
    ASSERT_NE(yes, nullptr);
    const irr::core::vector2d<int> onYes = yes->getAbsolutePosition().getCenter();
    app.device->postEventFromUser(mouseEvent(irr::EMIE_LMOUSE_PRESSED_DOWN, onYes.X, onYes.Y));
    app.device->postEventFromUser(mouseEvent(irr::EMIE_LMOUSE_LEFT_UP, onYes.X, onYes.Y));
    pump();
    ASSERT_EQ(procedures->getProcedures().size(), 1u);
    EXPECT_EQ(procedures->getProcedures().front()->getName(), "Second");
    EXPECT_TRUE(m->getFlightPlanWindow()->isVisible());
    EXPECT_EQ(parts.list->getItemCount(), 1u);
    EXPECT_EQ(textOf(parts.total), L"Total distance [NM]: 40.0");
    EXPECT_EQ(textOf(parts.time), L"kts:  00:20h");
    // The last one removed, the window shows no numbers of the plan that was.
    click(parts.remove);
    answerBoxes(true);
    ASSERT_TRUE(procedures->getProcedures().empty());
    if (m->getFlightPlanWindow()->isVisible()) pressKey(irr::KEY_F5);
    pressKey(irr::KEY_F5);
    EXPECT_EQ(textOf(parts.total), L"Total distance: n/A");
    EXPECT_EQ(textOf(parts.time), L"kts: n/A");
    EXPECT_EQ(textOf(parts.fuel), L"/h: n/A");
}

// The speed field opens with the ground speed only while it is current: a receiver gone silent
// leaves 0, and no time is computed from a speed nobody measures.
TEST_F(MenuTest, FlightPlanSpeedIsTheCurrentGroundSpeedOnly) {
    start();
    SensorRig rig(&context());
    auto* receiver = new FakeSensor("receiver");
    receiver->add(new GroundSpeed_Data(96.0, 0));
    rig.load({receiver}, {{ISensorData::GROUND_SPEED, 1}});
    context().procedureManager->addProcedure(new FakeProcedure("Leg", 48));
    context().procedureManager->setCurrentProcedure(0);
    const Menu::FlightPlanParts parts = menu()->getFlightPlanParts();
    pressKey(irr::KEY_F5);
    EXPECT_EQ(textOf(parts.speed), L"96");
    EXPECT_EQ(textOf(parts.time), L"kts:  00:30h");
    pressKey(irr::KEY_F5);
    receiver->silent = true;
    pressKey(irr::KEY_F5);
    EXPECT_EQ(textOf(parts.speed), L"0");
    EXPECT_EQ(textOf(parts.time), L"kts: n/A");
    pressKey(irr::KEY_F5);
}

bool isShown(IGUIElement* root, IGUIElement* element) {
    for (IGUIElement* child : root->getChildren())
        if (child == element) return element->isVisible();
    return false;
}

TEST_F(MenuTest, SavedPlansButtonOpensTheLoadSaveDialogAndCancelClosesIt) {
    start();
    Menu* m = menu();
    pressKey(irr::KEY_F5);
    click(m->getFlightPlanParts().savedPlans);
    LoadSaveSettingsDialog* dialog = m->getSavedPlansDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(isShown(root(), dialog));
    EXPECT_FALSE(boxSays(L"Saved Flight Plans: this feature"));
    // Saving is offered, with the plan's default name.
    ASSERT_NE(dialog->getElement("eName"), nullptr);
    EXPECT_EQ(textOf(dialog->getElement("eName")), L"FlightPlan");

    IGUIElement* cancel = dialog->getElement("bcancel");
    ASSERT_NE(cancel, nullptr);
    dialog->OnEvent(guiEvent(cancel, irr::gui::EGET_BUTTON_CLICKED));
    EXPECT_EQ(m->getSavedPlansDialog(), nullptr);
    for (IGUIElement* child : root()->getChildren()) EXPECT_EQ(dynamic_cast<LoadSaveSettingsDialog*>(child), nullptr);

    // Opened again, it stays open while the menu goes; the menu takes it along.
    click(m->getFlightPlanParts().savedPlans);
    ASSERT_NE(m->getSavedPlansDialog(), nullptr);
}

// The saved plans are written when the dialog saved one or changed the file, not at every load
// or close: a plan opened from the list leaves the file as it is.
TEST_F(MenuTest, SavedPlansAreWrittenOnlyWhenTheDialogChangedThem) {
    start();
    ProcedureManager* procedures = context().procedureManager;
    const std::string file = context().getPath("data/fpl.ini");
    SavedFPLCbk callback(menu());
    callback.OnResult(nullptr, nullptr, ILoadSaveSettingsCallback::SAVE_ENTRY, "/Mine", false);
    ASSERT_TRUE(std::filesystem::exists(file)) << "saving a plan writes the file";
    ASSERT_TRUE(procedures->getSavedFlightPlans()->toString().find("[/Mine]") != std::string::npos);
    std::filesystem::remove(file);
    callback.OnResult(nullptr, nullptr, ILoadSaveSettingsCallback::LOAD_ENTRY, "/Mine", false);
    EXPECT_FALSE(std::filesystem::exists(file)) << "opened without a change";
    callback.OnResult(nullptr, nullptr, ILoadSaveSettingsCallback::CLOSED, nullptr, false);
    EXPECT_FALSE(std::filesystem::exists(file)) << "closed without a change";
    callback.OnResult(nullptr, nullptr, ILoadSaveSettingsCallback::LOAD_ENTRY, "/Mine", true);
    EXPECT_TRUE(std::filesystem::exists(file)) << "opened after a rename or deletion in the list";
    std::filesystem::remove(file);
    callback.OnResult(nullptr, nullptr, ILoadSaveSettingsCallback::CLOSED, nullptr, true);
    EXPECT_TRUE(std::filesystem::exists(file)) << "closed after a change";
}

// Picks the file of that name in the browser (or, given a new name, types it) and confirms, as
// the pilot taps.
void confirmInBrowser(ItemSelectElement* browser, const std::string& name, bool typed) {
    ASSERT_NE(browser, nullptr);
    if (typed) {
        browser->getNameBox()->setText(convertUtf8ToWString(name).c_str());
    } else {
        irr::s32 row = -1;
        for (size_t r = 0; r < browser->getRowItems().size(); ++r)
            if (browser->getListing()[browser->getRowItems()[r]]->name == name) row = static_cast<irr::s32>(r);
        ASSERT_GE(row, 0) << name;
        browser->getFilesAggregation()->getSubElement(static_cast<irr::u32>(row))->setActive(true, true);
    }
    irr::SEvent e = guiEvent(browser->getOkButton(), irr::gui::EGET_BUTTON_CLICKED);
    browser->getOkButton()->getParent()->OnEvent(e);
}

TEST_F(MenuTest, RoutesComeInAndGoOutThroughTheFileBrowser) {
    start();
    Menu* m = menu();
    const Menu::FlightPlanParts parts = m->getFlightPlanParts();
    const std::string logs = context().getPath("Logs/");
    std::filesystem::create_directories(logs);
    std::ofstream(logs + "alps.gpx") << "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\">\n<rte>\n"
                                        "<name>Alps trip</name>\n"
                                        "<rtept lat=\"47.25\" lon=\"11.5\"><name>A1</name></rtept>\n"
                                        "<rtept lat=\"46.9\" lon=\"10.75\"><name>FARM</name></rtept>\n</rte>\n</gpx>\n";
    pressKey(irr::KEY_F5);
    // Nothing to export yet.
    click(parts.exportGpx);
    EXPECT_EQ(m->getRouteBrowser(), nullptr);
    EXPECT_TRUE(boxSays(L"The flight plan is empty: there is no route to export."));
    closeBoxes();

    // Imported, the route is a saved plan named as the file names it, on disk too.
    if (!m->getFlightPlanWindow()->isVisible()) pressKey(irr::KEY_F5);
    click(parts.importGpx);
    confirmInBrowser(m->getRouteBrowser(), "alps.gpx", false);
    pump();
    EXPECT_EQ(m->getRouteBrowser(), nullptr);
    EXPECT_TRUE(boxSays(L"Imported " + convertUtf8ToWString(logs) +
                        L"alps.gpx:\n\n2 points saved as flight plan \"Alps trip\" (0 found in the chart). Open it "
                        L"under Saved Flight Plans."));
    closeBoxes();
    EXPECT_EQ(IniFile(context().getPath("data/fpl.ini")).get("/Alps trip", "cnt"), "2");
    // A second import asks before it replaces the plan.
    click(parts.importGpx);
    confirmInBrowser(m->getRouteBrowser(), "alps.gpx", false);
    pump();
    ASSERT_NE(m->getReplaceRouteBox(), nullptr);
    EXPECT_TRUE(boxesStartingWith(root(), L"A saved flight plan \"Alps trip\" exists already.").size() == 1u);
    answerBoxes(true);
    EXPECT_EQ(boxesStartingWith(root(), L"Imported ").size(), 1u);
    closeBoxes();

    // Loaded and exported under a name of the pilot's, it is the same route.
    ProcedureManager* procedures = context().procedureManager;
    procedures->retrieveFlightPlan("/Alps trip");
    ASSERT_EQ(procedures->getProcedureCount(), 2);
    EXPECT_EQ(procedures->getProcedures().front()->getName(), "Direct: A1");
    if (!m->getFlightPlanWindow()->isVisible()) pressKey(irr::KEY_F5);
    click(parts.exportGpx);
    ASSERT_NE(m->getRouteBrowser(), nullptr);
    EXPECT_EQ(textOf(m->getRouteBrowser()->getNameBox()), L"FlightPlan.gpx");
    confirmInBrowser(m->getRouteBrowser(), "back", true);
    pump();
    EXPECT_TRUE(boxSays(L"The flight plan was exported as a GPX route of 2 points to:\n\n" +
                        convertUtf8ToWString(logs) + L"back.gpx"));
    exchange::Route route;
    std::string error;
    ASSERT_TRUE(exchange::readGpxRoute(logs + "back.gpx", route, error)) << error;
    EXPECT_EQ(route.name, "back");
    ASSERT_EQ(route.points.size(), 2u);
    EXPECT_EQ(route.points[0].name, "A1");
    EXPECT_EQ(route.points[1].name, "FARM");
    EXPECT_EQ(route.points[1].latitude, 46.9);
    EXPECT_EQ(route.points[1].longitude, 10.75);

    // One point is one point, both ways.
    std::ofstream(logs + "one.gpx") << "<gpx><wpt lat='47' lon='8'><name>ONE</name></wpt></gpx>\n";
    closeBoxes();
    click(parts.importGpx);
    confirmInBrowser(m->getRouteBrowser(), "one.gpx", false);
    pump();
    EXPECT_TRUE(boxSays(L"Imported " + convertUtf8ToWString(logs) +
                        L"one.gpx:\n\n1 point saved as flight plan \"one\" (0 found in the chart). Open it under Saved "
                        L"Flight Plans."));
    closeBoxes();
    procedures->retrieveFlightPlan("/one");
    ASSERT_EQ(procedures->getProcedureCount(), 1);
    if (!m->getFlightPlanWindow()->isVisible()) pressKey(irr::KEY_F5);
    click(parts.exportGpx);
    confirmInBrowser(m->getRouteBrowser(), "one-back", true);
    pump();
    EXPECT_TRUE(boxSays(L"The flight plan was exported as a GPX route of 1 point to:\n\n" + convertUtf8ToWString(logs) +
                        L"one-back.gpx"));
}

TEST_F(MenuTest, PlaybackControlsDriveTheDemoReplay) {
    start(1280, 720, true);
    Menu* m = menu();
    SensorManager* sensors = context().sensorManager;
    ASSERT_NE(sensors->getPrimarySeekableSensor(), nullptr);
    const Menu::PlaybackParts parts = m->getPlaybackParts();
    // The replay sensor names the calibration button, which toggles the controls.
    EXPECT_EQ(textOf(m->getBar().calib), L"Playback");
    const bool shown = m->getPlaybackWindow()->isVisible();
    pressKey(irr::KEY_F9);
    EXPECT_NE(m->getPlaybackWindow()->isVisible(), shown);
    sensors->showPlaybackGUI();
    EXPECT_EQ(m->getPlaybackWindow()->isVisible(), shown);
    if (!m->getPlaybackWindow()->isVisible()) sensors->showPlaybackGUI();
    EXPECT_EQ(m->getPlaybackWindow()->getRelativePosition(), m->getPlaybackRect());

    click(parts.pause);
    EXPECT_EQ(sensors->getPlaybackState(), SensorManager::PLAYBACK_PAUSED);
    EXPECT_EQ(textOf(parts.pause), L"Play");
    click(parts.pause);
    EXPECT_EQ(sensors->getPlaybackState(), SensorManager::PLAYBACK_PLAYING);
    EXPECT_EQ(textOf(parts.pause), L"Pause");
    click(parts.stop);
    EXPECT_EQ(sensors->getPlaybackState(), SensorManager::PLAYBACK_STOPPED);
    m->render(rect<int>(0, 0, 1280, 720));
    EXPECT_EQ(textOf(parts.pause), L"Play");

    const struct {
        const wchar_t* typed;
        const wchar_t* shown;
        int position;
    } positions[] = {{L"0", L"1", 1}, {L"text", L"1", 1}, {L"5000", L"1000", 1000}, {L"500", L"500", 500}};
    for (const auto& p : positions) {
        parts.position->setText(p.typed);
        context().eventReceiver->OnEvent(guiEvent(parts.position, irr::gui::EGET_EDITBOX_CHANGED));
        context().eventReceiver->OnEvent(guiEvent(parts.position, irr::gui::EGET_EDITBOX_ENTER));
        pump();
        EXPECT_EQ(textOf(parts.position), p.shown) << p.typed;
        EXPECT_EQ(parts.positionBar->getPos(), p.position);
        EXPECT_NEAR(sensors->getPrimarySeekableSensor()->getPlayPosition(), (p.position - 1) / 999.0, 0.01);
    }
    m->render(rect<int>(0, 0, 1280, 720));
    EXPECT_EQ(textOf(parts.position), L"500");

    sensors->setPlaybackSpeed(1.f);
    click(parts.faster);
    EXPECT_EQ(textOf(parts.speed), L"2");
    for (int i = 0; i < 30; ++i) click(parts.slower);
    EXPECT_NEAR(sensors->getPlaybackSpeed(), 0.2f, 1e-4);
    EXPECT_EQ(textOf(parts.speed), L"0.2");
    parts.loop->setChecked(false);
    context().eventReceiver->OnEvent(guiEvent(parts.loop, irr::gui::EGET_CHECKBOX_CHANGED));
    pump();
    EXPECT_FALSE(sensors->getPlaybackLoop());
}

// Typing a position: each keystroke leaves the replay where it is and the frames leave the box
// alone (emptying it jumped to the start, and the live position mixed with the digits); Return
// seeks there, and so does leaving the box after typing.
TEST_F(MenuTest, TypedPlaybackPositionSeeksOnceComplete) {
    start(1280, 720, true);
    Menu* m = menu();
    SensorManager* sensors = context().sensorManager;
    ISeekableSensor* replay = sensors->getPrimarySeekableSensor();
    ASSERT_NE(replay, nullptr);
    const Menu::PlaybackParts parts = m->getPlaybackParts();
    irr::gui::IGUIEnvironment* env = app.device->getGUIEnvironment();
    replay->setPlayPosition(0.3f);
    m->render(rect<int>(0, 0, 1280, 720));
    EXPECT_EQ(textOf(parts.position), L"301");

    // The replay's first update says that a recording is in use; the box would take the focus.
    sensors->Update();
    closeBoxes();
    if (!m->getPlaybackWindow()->isVisible()) sensors->showPlaybackGUI();
    env->setFocus(parts.position);
    auto type = [&](const wchar_t* text) {
        parts.position->setText(text);
        context().eventReceiver->OnEvent(guiEvent(parts.position, irr::gui::EGET_EDITBOX_CHANGED));
        pump();
        clock.advanceMilliSecs(100);
        sensors->Update();
        m->render(rect<int>(0, 0, 1280, 720));
        EXPECT_EQ(textOf(parts.position), text) << "the frame wrote over the typed text";
        EXPECT_NEAR(replay->getPlayPosition(), 0.3, 0.01) << "a keystroke moved the replay";
    };
    for (const wchar_t* text : {L"30", L"3", L"", L"5", L"50", L"500"}) type(text);
    context().eventReceiver->OnEvent(guiEvent(parts.position, irr::gui::EGET_EDITBOX_ENTER));
    pump();
    EXPECT_NEAR(replay->getPlayPosition(), 499 / 999.0, 0.002);
    EXPECT_NE(env->getFocus(), parts.position);
    clock.advanceMilliSecs(100);
    sensors->Update();
    m->render(rect<int>(0, 0, 1280, 720));
    EXPECT_EQ(textOf(parts.position), L"500");

    // Leaving the box after typing applies it; leaving it untouched does not send the replay back.
    env->setFocus(parts.position);
    parts.position->setText(L"800");
    context().eventReceiver->OnEvent(guiEvent(parts.position, irr::gui::EGET_EDITBOX_CHANGED));
    env->removeFocus(parts.position);
    pump();
    EXPECT_NEAR(replay->getPlayPosition(), 799 / 999.0, 0.002);
    env->setFocus(parts.position);
    replay->setPlayPosition(0.9f);
    env->removeFocus(parts.position);
    pump();
    EXPECT_NEAR(replay->getPlayPosition(), 0.9, 0.002);
}

// The end of a recording without the loop: the controls say so and Play starts it again.
TEST_F(MenuTest, PlaybackEndWithoutLoopSaysSoAndPlayRestarts) {
    start(1280, 720, true);
    Menu* m = menu();
    SensorManager* sensors = context().sensorManager;
    ISeekableSensor* replay = sensors->getPrimarySeekableSensor();
    ASSERT_NE(replay, nullptr);
    const Menu::PlaybackParts parts = m->getPlaybackParts();
    sensors->setPlaybackLoop(false);
    sensors->setPlaybackState(SensorManager::PLAYBACK_PLAYING);
    replay->setPlayPosition(0.995f);
    for (int i = 0; i < 10; ++i) {
        clock.advanceMilliSecs(1000);
        sensors->Update();
    }
    ASSERT_FLOAT_EQ(replay->getPlayPosition(), 1.f);
    m->render(rect<int>(0, 0, 1280, 720));
    EXPECT_EQ(textOf(parts.title), L"Recording ended.");
    EXPECT_EQ(textOf(parts.pause), L"Play");
    click(parts.pause);
    EXPECT_EQ(sensors->getPlaybackState(), SensorManager::PLAYBACK_PLAYING);
    EXPECT_LT(replay->getPlayPosition(), 0.01f);
    clock.advanceMilliSecs(1000);
    sensors->Update();
    EXPECT_GT(replay->getPlayPosition(), 0.f) << "the replay runs again";
    m->render(rect<int>(0, 0, 1280, 720));
    EXPECT_EQ(textOf(parts.title), L"Playback Options:");
    EXPECT_EQ(textOf(parts.pause), L"Pause");
}

// The demo recording's pressure with the automatic setting off: the manual setting starts at the
// automatic one in use (the demo's 1016 hPa, not the standard pressure last set by hand), so the
// altimeter keeps its reading; three +1 hPa steps set it to 1019 hPa, 30.09 inches of mercury.
TEST_F(MenuTest, AltimeterTapOpensTheSettingWhoseStepsTheAltimeterShows) {
    start(1280, 720, true);
    SensorManager* sensors = context().sensorManager;
    for (int i = 0; i < 100 && sensors->getMostSuitablePressureData() == nullptr; ++i) {
        clock.advanceMilliSecs(100);
        sensors->Update();
    }
    ASSERT_NE(sensors->getMostSuitablePressureData(), nullptr) << "the demo recording has pressure";
    sensors->setFallbackSeaLevelPressure(1013.25);

    Altimeter altimeter(&context(), false);
    altimeter.render(rect<int>(50, 50, 350, 550));
    altimeter.processEvent(mouseEvent(irr::EMIE_LMOUSE_LEFT_UP, 200, 300));
    Menu* m = menu();
    ASSERT_TRUE(m->getQnhWindow()->isVisible());
    GUI* qnh = m->getQnhGUI();
    auto* automatic = static_cast<irr::gui::IGUICheckBox*>(qnh->getElement("cautoQnh"));
    m->render(rect<int>(0, 0, 1280, 720));
    ASSERT_FALSE(sensors->getForceAltimeterFallback());
    const double inUse = sensors->getSeaLevelPressure();
    const double altitude = sensors->getIndicatedAltitude();
    ASSERT_EQ(std::lround(inUse), 1016);
    automatic->setChecked(false);
    context().eventReceiver->OnEvent(guiEvent(automatic, irr::gui::EGET_CHECKBOX_CHANGED));
    pump();
    m->render(rect<int>(0, 0, 1280, 720));
    EXPECT_TRUE(automatic->isVisible());
    EXPECT_TRUE(qnh->getElement("cuseGNSS")->isVisible());
    EXPECT_TRUE(sensors->getForceAltimeterFallback());
    EXPECT_DOUBLE_EQ(sensors->getFallbackSeaLevelPressure(), inUse);
    EXPECT_NEAR(sensors->getIndicatedAltitude(), altitude, 0.1) << "the altimeter jumped";
    EXPECT_EQ(textOf(qnh->getElement("tfallbackValue")), L"1016 mbars");
    // Later frames keep the manual setting where it is.
    sensors->setFallbackSeaLevelPressure(inUse + 0.2);
    m->render(rect<int>(0, 0, 1280, 720));
    EXPECT_DOUBLE_EQ(sensors->getFallbackSeaLevelPressure(), inUse + 0.2);
    sensors->setFallbackSeaLevelPressure(inUse);
    for (int i = 0; i < 3; ++i) clickId(qnh, "bmore");
    m->render(rect<int>(0, 0, 1280, 720));
    EXPECT_TRUE(sensors->getForceAltimeterFallback());
    EXPECT_EQ(sensors->getAltimeterSetting(), L"30.09");
    // Automatic again: only the resulting setting is shown.
    automatic->setChecked(true);
    m->render(rect<int>(0, 0, 1280, 720));
    EXPECT_FALSE(sensors->getForceAltimeterFallback());
    EXPECT_FALSE(qnh->getElement("bmore")->isVisible());
    EXPECT_FALSE(qnh->getElement("cuseGNSS")->isVisible());
    EXPECT_EQ(textOf(qnh->getElement("tcurAlt")).rfind(L"=> resulting QNH/Altimeter setting: ", 0), 0u);
}

TEST(NotAvailableYet, OneTextForEveryFeature) {
    EXPECT_EQ(notAvailableYetText(L"Logbook"), L"Logbook: this feature is not available in this version yet.");
}

}  // namespace

// A preview is skipped only under a window the pilot can see: a window hidden itself or inside a
// hidden element does not count, whatever its own flag says; other elements only pass the
// question on to their children.
TEST(CheckGUIOverlap, OnlyTrulyVisibleWindowsCover) {
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    irr::gui::IGUIEnvironment* env = device->getGUIEnvironment();
    IGUIElement* root = env->getRootGUIElement();
    const rect<int> preview(100, 100, 200, 150);
    irr::gui::IGUIWindow* window = env->addWindow(rect<int>(150, 120, 300, 300));
    EXPECT_TRUE(checkGUIOverlap(root, preview));
    window->setVisible(false);
    EXPECT_FALSE(checkGUIOverlap(root, preview));
    window->remove();

    struct Case {
        const char* what;
        rect<int> window;
        bool parentHidden;
        bool parentIsWindow;
        bool covers;
    };
    const Case cases[] = {
        {"apart", {300, 100, 400, 150}, false, false, false},
        {"touching the right edge", {200, 100, 260, 150}, false, false, true},
        {"spanning the preview", {0, 0, 640, 480}, false, false, true},
        {"inside a visible group", {150, 120, 300, 300}, false, false, true},
        {"inside a hidden group", {150, 120, 300, 300}, true, false, false},
        {"inside a hidden window", {150, 120, 300, 300}, true, true, false},
    };
    for (const Case& c : cases) {
        IGUIElement* parent = c.parentIsWindow
                                  ? static_cast<IGUIElement*>(env->addWindow(rect<int>(0, 0, 640, 480)))
                                  : static_cast<IGUIElement*>(env->addTab(rect<int>(0, 0, 640, 480)));
        parent->setVisible(!c.parentHidden);
        env->addWindow(c.window, false, L"", parent);
        EXPECT_EQ(checkGUIOverlap(root, preview), c.covers) << c.what;
        parent->remove();
    }
    device->drop();
}

// The flight plan window's labels in a real window at every font size General Setup offers: each
// text fits its box (with the font +2 "ETAP at" wrapped half cut and "EFAP at" lost its first
// letter), and the boxes stay inside the window.
TEST(FlightPlanWindowDrawn, LabelsFitAtEveryFontSize) {
    GLTestWindow win({1152, 648});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    win.device()->getLogger()->setLogLevel(irr::ELL_ERROR);
    for (int offset = -8; offset <= 8; ++offset) {
        SCOPED_TRACE(offset);
        TempDir dir;
        seedQuietAppFolder(dir, true, std::string(quietConfig) + "font = Heebo\\ Medium\nfontOffset = " + std::to_string(offset) + "\n");
        probeInternalSensorsOnTheRealClock();
        auto context = std::make_unique<AppContext>(win.device(), (dir.path() + "/cockpit").c_str(), true);
        Menu* m = dynamic_cast<Menu*>(context->panelManager->getMenu());
        ASSERT_NE(m, nullptr);
        irr::gui::IGUIFont* font = win.device()->getGUIEnvironment()->getSkin()->getFont();
        const rect<int> window = m->getFlightPlanWindow()->getRelativePosition();
        int labels = 0;
        for (IGUIElement* e : m->getFlightPlanWindow()->getChildren()) {
            auto* label = dynamic_cast<BeautifulGUIText*>(e);
            const std::wstring text = textOf(e);
            if (label == nullptr || (text != L"ETAP at " && text != L"EFAP at ")) continue;
            ++labels;
            const irr::core::dimension2du size = font->getDimension(text.c_str());
            const float scale = label->getTextScale();
            const rect<int> box = e->getRelativePosition();
            EXPECT_LE(static_cast<float>(size.Width) * scale, static_cast<float>(box.getWidth())) << text.size();
            EXPECT_LE(static_cast<float>(size.Height) * scale, static_cast<float>(box.getHeight()));
            EXPECT_GE(box.UpperLeftCorner.X, 0);
            // Never smaller than the default size would draw it.
            if (offset <= 0) EXPECT_FLOAT_EQ(scale, 1.f);
            irr::gui::IGUIElement* edit =
                text == L"ETAP at " ? m->getFlightPlanParts().speed : m->getFlightPlanParts().fuelFlow;
            EXPECT_LE(box.LowerRightCorner.X, edit->getRelativePosition().UpperLeftCorner.X) << "the label covers its box";
            EXPECT_LE(edit->getRelativePosition().LowerRightCorner.X, window.getWidth());
        }
        EXPECT_EQ(labels, 2);
        context.reset();
    }
}

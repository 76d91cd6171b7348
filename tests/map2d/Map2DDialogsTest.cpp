// The map's menu, options window and element creation, clicked through processEvent on maps that
// a panel manager loaded from a layout: Ok stores the controls into the map and the settings,
// apply-to-all writes every map section and rebuilds the layout (the clicked map is deleted
// under its own click; the sanitizer build checks nothing of it is touched afterwards), and
// "Create" runs the element type's editor at the chosen position.
#include <gtest/gtest.h>

#include <IGUIButton.h>
#include <IGUICheckBox.h>
#include <IGUIComboBox.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MapTestContext.h"
#include "TestPaths.h"
#include "chart/ExtendedChart.h"
#include "chart/IChartElementFactory.h"
#include "common/IniFile.h"
#include "common/timing.h"
#include "core/EventReceiver.h"
#include "map2d/Map2D.h"
#include "panels/IPanelFactory.h"
#include "panels/PanelManager.h"

namespace {

using irr::core::rect;

// Counts every DialogsMap destruction in the process. The fixture resets it to 0 once the layout
// is loaded, so a test sees only the deletions its own clicks cause: 0 means the maps survived, 2
// means both were replaced.
int dialogsMapsDeleted = 0;

// A map that writes what it would store into its section, so the test sees which sections the
// options reached.
struct DialogsMap : Map2D {
    explicit DialogsMap(Context* context) : Map2D(context) {}
    ~DialogsMap() override { ++dialogsMapsDeleted; }
    // Runs when the layout is saved. It writes the live fields, not the controls, so a value in
    // the file also proves that the dialog copied its controls into the map first.
    void applyCurrentConfiguration(IniFile* ini, const std::string& section) override {
        ini->set(section, "appliedNoseLength", std::to_string(noseLength));
        ini->set(section, "appliedCoastlines", options.coastlines ? "1" : "0");
    }
};

// Keys into optionsElements. The tests look controls up with at(), so an id missing here and not
// built by the constructor makes the lookup throw.
const char* const dialogsCheckBoxIds[] = {
    "cnose",       "cterrain", "clowObstacles", "cchartElements", "cdescriptions", "cprivateAirports",
    "cheliports",  "cglider",  "cclosed",       "csucceedingProcedures",           "clowIFR",
    "chighIFR",    "cairways", "cairspaces",    "cirrelevant",    "cmarks",        "ctaxiways",
    "chighways",   "crailways", "cwater",       "ccoastline",     "cborder",       "cpois",
    "ccities",     "cpeaks"};

// The map's GUI as its construction makes it; whatever the constructor built already is kept.
void dialogsEnsureGui(Map2D& map, irr::gui::IGUIEnvironment* gui) {
    // All widgets can share one tiny rectangle because the tests pass events straight to the map
    // with the caller set; nothing is found by screen position.
    const rect<int> small(0, 0, 10, 10);
    // The list holds addresses of the members, so the loop can fill the null ones in place and
    // leave the others alone.
    for (irr::gui::IGUIButton** button : {&map.menuButton, &map.settingsButton, &map.helpButton,
                                          &map.addElementButton, &map.menuCloseButton, &map.directButton,
                                          &map.infoButton})
        if (*button == nullptr) *button = gui->addButton(small);
    // The window has to exist before its controls, which take it as parent. It starts hidden, so a
    // later visibility check shows that a click opened it.
    if (map.optionsWindow == nullptr) {
        map.optionsWindow = gui->addWindow(rect<int>(0, 0, 1280, 720));
        map.optionsWindow->setVisible(false);
    }
    // Uses count() because operator[] would insert a null entry for an unknown id, and the id
    // would then look present.
    auto missing = [&](const char* id) { return map.optionsElements.count(id) == 0; };
    for (const char* id : dialogsCheckBoxIds)
        if (missing(id)) map.optionsElements[id] = gui->addCheckBox(false, small, map.optionsWindow);
    for (const char* id : {"enose", "eairspaces", "etraffic"})
        if (missing(id)) map.optionsElements[id] = gui->addEditBox(L"", small, true, map.optionsWindow);
    for (const char* id : {"toptions", "tbackground", "ttraffic", "ttextsize", "tcurrenttextsize"})
        if (missing(id)) map.optionsElements[id] = gui->addStaticText(L"", small, false, true, map.optionsWindow);
    for (const char* id : {"boptCancel", "boptHelp", "boptOk", "btextsizeminus", "btextsizeplus", "bapplyall"})
        if (missing(id)) map.optionsElements[id] = gui->addButton(small, map.optionsWindow);
    if (missing("cbackground")) {
        irr::gui::IGUIComboBox* combo = gui->addComboBox(small, map.optionsWindow);
        const wchar_t* names[] = {L"VFR", L"Low IFR", L"High IFR", L"None", L"Auto"};
        // Row and item data are the same number here. The options test relies on the row: bgType 1
        // shows row 1, and selecting row 4 stores bgType 4.
        for (irr::u32 i = 0; i < 5; ++i) combo->addItem(names[i], i);
        map.optionsElements["cbackground"] = combo;
    }
    // The creation window and its controls are built as one group: if the window already exists,
    // its combo, boxes and buttons are taken to exist too.
    if (map.createWindow == nullptr) {
        map.createWindowRect = rect<int>(500, 200, 780, 520);
        map.createWindow = gui->addWindow(map.createWindowRect);
        map.createWindow->setVisible(false);
        map.elementTypeCombo = gui->addComboBox(small, map.createWindow);
        // The item data is the index into the context's element factories, not the row: "Waypoint"
        // sits in row 0 but carries 3, so it leads to factories[3].
        map.elementTypeCombo->addItem(L"Waypoint", 3);
        map.elementTypeCombo->addItem(L"Airspace", 0);
        // The two boxes start in opposite states, since exactly one position source is meant to be
        // active.
        map.markedPositionCheckBox = gui->addCheckBox(true, small, map.createWindow, -1, L"marked position");
        map.aircraftPositionCheckBox =
            gui->addCheckBox(false, small, map.createWindow, -1, L"current aircraft's position");
        map.positionText = gui->addStaticText(L"Position:\nn/A\nn/A", small, false, true, map.createWindow);
        map.createButton = gui->addButton(small, map.createWindow, -1, L"Create");
        map.createCloseButton = gui->addButton(small, map.createWindow, -1, L"Close");
    }
}

class DialogsMapFactory : public IPanelFactory {
public:
    DialogsMapFactory(Context* context, PanelManager* panels) : IPanelFactory(context), panels(panels) {}
    void loadSetupFromIni(IniFile*, std::string) override {}
    bool setup(IniFile*, std::string) override { return false; }
    // Wires up the map by hand. The GUI environment has to be set and the controls built before
    // the map is returned, because the tests click on it as soon as the layout is loaded.
    IPanel* Create() override {
        auto* map = new DialogsMap(context);
        map->factory = this;
        map->panelManager = panels;
        map->guiEnvironment = context->getIrrlichtDevice()->getGUIEnvironment();
        dialogsEnsureGui(*map, map->guiEnvironment);
        return map;
    }
    std::string getName() override { return "DialogsMapKind"; }
    void renderPreview(rect<int>) override {}

private:
    PanelManager* panels;
};

// A panel of another kind on the same pages.
struct DialogsOtherPanel : IPanel {
    void OnPageChange() override {}
    void render(rect<int>) override {}
    bool processEvent(irr::SEvent) override { return true; }
    std::string getName() override { return "Other"; }
    // Leaves a marker of its own, so the apply-to-all test can tell that this panel was saved too,
    // but with its own data and without the map's values.
    void applyCurrentConfiguration(IniFile* ini, const std::string& section) override {
        ini->set(section, "otherWritten", "1");
    }
};

class DialogsOtherFactory : public IPanelFactory {
public:
    using IPanelFactory::IPanelFactory;
    void loadSetupFromIni(IniFile*, std::string) override {}
    bool setup(IniFile*, std::string) override { return false; }
    IPanel* Create() override {
        auto* panel = new DialogsOtherPanel();
        panel->factory = this;
        return panel;
    }
    std::string getName() override { return "OtherKind"; }
    void renderPreview(rect<int>) override {}
};

// Records the editor runs the creation window asks for.
class DialogsRecordingFactory : public IChartElementFactory {
public:
    explicit DialogsRecordingFactory(Context* context) : context(context) {}
    IChartElement* Create(IIndexCorrectionCallback*) override { return nullptr; }
    // Stores the arguments by value, as the position pointer need not outlive the call; a null
    // position is recorded as -1/-1. The resize lock is sampled here because it is held only while
    // the editor runs and is gone by the time the test can look.
    void edit(IChart* chart, bool isNew, int elementIndex, ChartPosition* position) override {
        runs.push_back({chart, isNew, elementIndex, position != nullptr ? *position : ChartPosition{-1, -1},
                        context->isResizeLocked()});
    }
    std::wstring getName() override { return L"Waypoint"; }
    const std::string& getStringDescriptor() override { return descriptor; }

    struct Run {
        IChart* chart;
        bool isNew;
        int elementIndex;
        ChartPosition position;
        bool resizeLocked;
    };
    std::vector<Run> runs;

private:
    Context* context;
    std::string descriptor = "WAYPOINT";
};

// Builds one panel section of the layout file. For example, (1, 1, 0, "DialogsMapKind") gives [P1]
// with Page = 1 and FactoryIndex = 0. The trailing blank line lets sections be joined by plain
// concatenation.
std::string dialogsSection(int n, int page, int factoryIndex, const char* kind) {
    return "[P" + std::to_string(n) + "]\nPortrait = 0\nPage = " + std::to_string(page) +
           "\nFactoryIndex = " + std::to_string(factoryIndex) + "\nFactoryName = " + kind +
           "\nViewPortSX = 0\nViewPortSY = 0\nViewPortTX = 0.5\nViewPortTY = 1\n\n";
}

// Builds the event a control would send. The braces zero the whole structure first, so the fields
// not set below hold no garbage; Caller identifies the control to the map.
irr::SEvent dialogsGuiEvent(irr::gui::EGUI_EVENT_TYPE type, irr::gui::IGUIElement* caller) {
    irr::SEvent event{};
    event.EventType = irr::EET_GUI_EVENT;
    event.GUIEvent.EventType = type;
    event.GUIEvent.Caller = caller;
    event.GUIEvent.Element = nullptr;
    return event;
}

// Two maps (pages 0 and 1) and a panel of another kind, loaded from "data/config.ini".
struct DialogsLayout : ::testing::Test {
    // The order matters: the files and directories come first, then the manager and receiver are
    // made known to the context, then the factories are registered, and only then is the layout
    // loaded, which creates the maps through those factories.
    DialogsLayout() {
        std::filesystem::create_directory_symlink(testpaths::sourceDir() + "/media", app.dir / "media");
        app.dir.write("data/data.ini", "Vendor = A\n");
        std::filesystem::create_directories(app.dir / "ChartData");
        std::filesystem::create_directories(app.dir / "customElements");
        panels = std::make_unique<PanelManager>(app.context.get());
        app.context->panelManager = panels.get();
        receiver = std::make_unique<EventReceiver>(app.context.get(), 16);
        app.context->eventReceiver = receiver.get();
        // The order of registration fixes the indices used in the layout: the map factory is 0 and
        // the other kind is 1, matching the FactoryIndex values below.
        panels->addPanelFactory(new DialogsMapFactory(app.context.get(), panels.get()));
        panels->addPanelFactory(new DialogsOtherFactory(app.context.get()));
        // PanelCount has to agree with the number of sections. P0 is a map on page 0, P1 a map on
        // page 1, and P2 the other kind, again on page 0.
        app.dir.write("data/config.ini", "PanelCount = 3\n\n" + dialogsSection(0, 0, 0, "DialogsMapKind") +
                                             dialogsSection(1, 1, 0, "DialogsMapKind") +
                                             dialogsSection(2, 0, 1, "OtherKind"));
        IniFile ini(app.dir / "data/config.ini");
        panels->loadPanelSettingsFromIni(&ini, nullptr, false, false);
        // Reset last, so deletions from an earlier test's teardown or from loading are not
        // counted.
        dialogsMapsDeleted = 0;
    }
    ~DialogsLayout() override {
        // Cleared before the panels go, so code running during their destruction finds no receiver
        // in the context. The manager's pointer is cleared only after the reset, which keeps it
        // reachable while the manager is being destroyed.
        app.context->eventReceiver = nullptr;
        panels.reset();
        app.context->panelManager = nullptr;
    }

    // Collects the maps anew on each call, in the manager's order, and skips panels of other
    // kinds. The pointers are good only until the layout is rebuilt, so call it again after an
    // apply-to-all.
    std::vector<DialogsMap*> maps() const {
        std::vector<DialogsMap*> found;
        for (IPanel* panel : panels->getPanels())
            if (auto* map = dynamic_cast<DialogsMap*>(panel)) found.push_back(map);
        return found;
    }
    // Hands the click directly to the map and returns processEvent's answer. The tests expect true
    // for the settings, menu and Cancel buttons, but false for Ok and apply-to-all.
    bool click(Map2D* map, irr::gui::IGUIElement* element) {
        return map->processEvent(dialogsGuiEvent(irr::gui::EGET_BUTTON_CLICKED, element));
    }
    bool clickOption(Map2D* map, const char* id) { return click(map, map->optionsElements.at(id)); }
    // The cast is unchecked, so pass only ids of check boxes; an edit box or button id would be
    // undefined behaviour.
    irr::gui::IGUICheckBox* box(Map2D* map, const char* id) {
        return static_cast<irr::gui::IGUICheckBox*>(map->optionsElements.at(id));
    }
    // Ticks or clears an option box as the pilot would: the box changes, then tells the map.
    void tick(Map2D* map, const char* id, bool on) {
        box(map, id)->setChecked(on);
        map->processEvent(dialogsGuiEvent(irr::gui::EGET_CHECKBOX_CHANGED, box(map, id)));
    }
    std::wstring text(Map2D* map, const char* id) { return map->optionsElements.at(id)->getText(); }
    // Changes the text without sending an event, so the map learns of it only when it reads the
    // control on Ok or apply-to-all.
    void type(Map2D* map, const char* id, const wchar_t* value) { map->optionsElements.at(id)->setText(value); }

    // Members are built in this order and destroyed in reverse. The manual clock is therefore in
    // place before the application starts and outlives it, and the panels and receiver go before
    // the context they were given.
    ManualClock clock{5000000};
    ScopedClock clockScope{clock};
    MapTestApp app;
    std::unique_ptr<PanelManager> panels;
    std::unique_ptr<EventReceiver> receiver;
};

}  // namespace

TEST_F(DialogsLayout, OptionsOkStoresTheShownControls) {
    // Stops the test here if loading went wrong, since maps()[0] on an empty vector would be
    // undefined behaviour.
    ASSERT_EQ(maps().size(), 2u);
    Map2D* map = maps()[0];
    map->drawNose = true;
    map->noseLength = 5;
    // 1.125 is exact in binary, so 1.125 * 100 is a true tie at 112.5 and the rounding rule
    // checked below really decides the result.
    map->textSize = 1.125f;
    map->bgType = 1;
    map->airspacesBelow = 4000;
    map->options.descriptions = true;
    map->options.coastlines = false;
    map->viewMode = Map2D::INTERACTIVE;

    EXPECT_TRUE(click(map, map->settingsButton));
    EXPECT_TRUE(map->optionsWindow->isVisible());
    // While the window is open, the back button acts as Cancel, so going back discards the
    // changes.
    EXPECT_EQ(receiver->getBackButton(), map->optionsElements.at("boptCancel"));
    EXPECT_EQ(app.device->getGUIEnvironment()->getFocus(), map->optionsWindow);
    EXPECT_EQ(map->viewMode, Map2D::IDLE);  // a click in the map's dialogs ends the interaction
    EXPECT_TRUE(box(map, "cnose")->isChecked());
    EXPECT_EQ(text(map, "enose"), L"5");
    EXPECT_EQ(text(map, "eairspaces"), L"4000");
    EXPECT_EQ(text(map, "tcurrenttextsize"), L"113%");  // 112.5 rounded away from zero
    EXPECT_EQ(static_cast<irr::gui::IGUIComboBox*>(map->optionsElements.at("cbackground"))->getSelected(), 1);
    EXPECT_TRUE(box(map, "cdescriptions")->isChecked());
    EXPECT_FALSE(map->optionsElements.at("clowObstacles")->isVisible());  // terrain is off

    // Unticking the chart elements hides their eleven dependents without changing them.
    tick(map, "cchartElements", false);
    for (const char* id : {"cdescriptions", "cprivateAirports", "cheliports", "cclosed", "cglider", "ctaxiways",
                           "chighways", "crailways", "cwater", "ccoastline", "cborder"})
        EXPECT_FALSE(map->optionsElements.at(id)->isVisible()) << id;
    EXPECT_TRUE(box(map, "cdescriptions")->isChecked());
    EXPECT_FALSE(map->optionsElements.at("cairways")->isVisible());
    // Airways depend on the IFR box, not on the chart elements: cchartElements is still off here,
    // yet ticking clowIFR brings the airways box up.
    tick(map, "clowIFR", true);
    EXPECT_TRUE(map->optionsElements.at("cairways")->isVisible());
    // This box is hidden at the moment, but its state still counts: the stored coastlines option
    // is expected to be true after Ok.
    tick(map, "ccoastline", true);

    // The text size steps by 10 and never below 10 %.
    for (int i = 0; i < 11; ++i) clickOption(map, "btextsizeminus");
    // Ten clicks take 113 down to 13; the eleventh would give 3 and is held at 10. One step up
    // then gives 20, which Ok stores as the fraction 0.2.
    EXPECT_EQ(text(map, "tcurrenttextsize"), L"10%");
    clickOption(map, "btextsizeplus");
    EXPECT_EQ(text(map, "tcurrenttextsize"), L"20%");

    // The leading number is used and the rest ignored, so this becomes 12.
    type(map, "enose", L"12 NM");
    type(map, "etraffic", L"fast");  // no number: 0
    static_cast<irr::gui::IGUIComboBox*>(map->optionsElements.at("cbackground"))->setSelected(4);

    EXPECT_FALSE(clickOption(map, "boptOk"));
    EXPECT_EQ(dialogsMapsDeleted, 0);  // Ok saves without rebuilding the layout
    EXPECT_EQ(map->noseLength, 12);
    EXPECT_EQ(map->trafficFilterAlt, 0);
    // Not edited since the window opened: the value went from the field to the edit box and back
    // unchanged.
    EXPECT_EQ(map->airspacesBelow, 4000);
    EXPECT_FLOAT_EQ(map->textSize, 0.2f);
    EXPECT_EQ(map->bgType, 4);
    EXPECT_FALSE(map->options.chartElements);
    EXPECT_TRUE(map->options.descriptions);  // hidden, stored as it stands
    EXPECT_TRUE(map->options.lowIFR);
    // Ok also has to update savedOptions, the copy the default profile is restored from; updating
    // only the live options would lose the change at the next profile switch.
    EXPECT_TRUE(map->savedOptions.coastlines);
    EXPECT_TRUE(map->redrawRequested);
    EXPECT_FALSE(map->optionsWindow->isVisible());
    EXPECT_EQ(receiver->getBackButton(), nullptr);
    EXPECT_EQ(app.device->getGUIEnvironment()->getFocus(), nullptr);

    // Profile 0 now brings back exactly what the boxes showed.
    map->applyOptimizedSettings(IPanel::IFR_HIGH);
    // The detour through IFR_HIGH replaces the live options first, so the values checked next come
    // from the saved copy and are not just left over from Ok.
    map->applyOptimizedSettings(IPanel::DEFAULT);
    EXPECT_TRUE(map->options.coastlines);
    EXPECT_FALSE(map->options.chartElements);

    // Opened only after the Ok click, so both files are read from disk as the click left them.
    const IniFile preferences(app.dir / "data/preferences.ini");
    EXPECT_EQ(preferences.get("", "settings"), "0");
    const IniFile stored(app.dir / "data/config.ini");
    EXPECT_EQ(stored.get("P0", "appliedNoseLength"), "12");
    EXPECT_EQ(stored.get("P1", "appliedNoseLength"), "0");  // the other map keeps its own
    // A fatal check, because the lines below dereference the message.
    ASSERT_NE(panels->getMessage(map), nullptr);
    EXPECT_EQ(panels->getMessage(map)->text, L"Changes successfully saved in \"Custom\" profile.");
    EXPECT_EQ(panels->getMessage(map)->duration, 10000);
}

TEST_F(DialogsLayout, CancelStoresNothing) {
    Map2D* map = maps()[0];
    map->drawNose = false;
    click(map, map->settingsButton);
    tick(map, "cnose", true);
    // Visibility follows the box and not the stored field: the length box appears on the tick
    // although drawNose is still false, and Cancel leaves that field untouched.
    EXPECT_TRUE(map->optionsElements.at("enose")->isVisible());
    EXPECT_TRUE(clickOption(map, "boptCancel"));
    EXPECT_FALSE(map->drawNose);
    EXPECT_FALSE(map->optionsWindow->isVisible());
    EXPECT_EQ(receiver->getBackButton(), nullptr);
}

TEST_F(DialogsLayout, ApplyToAllWritesEveryMapAndRebuildsTheLayout) {
    Map2D* map = maps()[0];
    click(map, map->settingsButton);
    type(map, "enose", L"7");
    tick(map, "ccoastline", true);
    // Kept as a plain address to look up the message later. It is never dereferenced, which would
    // be invalid once the map is deleted.
    void* clicked = map;
    // The click deletes the map: nothing of it may be touched afterwards, by the map or the test.
    EXPECT_FALSE(clickOption(map, "bapplyall"));
    // Any accidental use further down now hits a null pointer instead of freed memory.
    map = nullptr;
    // Both old maps are gone and two are present again, so the layout was reloaded rather than
    // updated in place.
    EXPECT_EQ(dialogsMapsDeleted, 2);
    ASSERT_EQ(maps().size(), 2u);

    const IniFile stored(app.dir / "data/config.ini");
    // Only the first map's controls were edited, yet P1 must hold the same values. In the Ok test,
    // by contrast, P1 keeps its own nose length.
    for (const char* section : {"P0", "P1"}) {
        EXPECT_EQ(stored.get(section, "appliedNoseLength"), "7") << section;
        EXPECT_EQ(stored.get(section, "appliedCoastlines"), "1") << section;
    }
    EXPECT_EQ(stored.get("P2", "appliedNoseLength"), "");
    EXPECT_EQ(stored.get("P2", "otherWritten"), "1");
    ASSERT_NE(panels->getMessage(clicked), nullptr);
    EXPECT_EQ(panels->getMessage(clicked)->text, L"Changes successfully saved in \"Custom\" profile.");
    // The back button pointed at the deleted map's Cancel button, so it has to be cleared or the
    // receiver would keep a dangling pointer.
    EXPECT_EQ(receiver->getBackButton(), nullptr);
}

TEST_F(DialogsLayout, MenuButtonsOpenAndCloseTheMenu) {
    Map2D* map = maps()[0];
    // Set by hand to tell the two clicks apart: opening the menu must leave this mode alone, while
    // closing it must switch to IDLE.
    map->viewMode = Map2D::INTERACTIVE;
    EXPECT_TRUE(click(map, map->menuButton));
    EXPECT_TRUE(map->menuOpen);
    EXPECT_EQ(map->viewMode, Map2D::INTERACTIVE);  // opening the menu keeps the interaction
    EXPECT_TRUE(click(map, map->menuCloseButton));
    EXPECT_FALSE(map->menuOpen);
    EXPECT_EQ(map->viewMode, Map2D::IDLE);
}

TEST_F(DialogsLayout, CreateRunsTheTypesEditorAtTheChosenPosition) {
    // This is the context's own array, so replacing slot 3 redirects the map's "Waypoint" entry to
    // the recorder. The real factory is kept to be put back at the end.
    IChartElementFactory** factories = app.context->getChartElementFactories();
    IChartElementFactory* waypoints = factories[3];
    DialogsRecordingFactory recorder(app.context.get());
    factories[3] = &recorder;
    Map2D* map = maps()[0];
    map->setView({9.1, 48.52}, 0.01, 800, 600);
    map->panOffset = ChartPosition{0.5, 0.25};
    // Has to run after the pan offset changes so the view centre follows it: 9.1 + 0.5 = 9.6 and
    // 48.52 + 0.25 = 48.77, the marked position expected below.
    map->calculateViewPortParameters();

    click(map, map->addElementButton);
    EXPECT_TRUE(map->createWindow->isVisible());
    EXPECT_EQ(map->createWindow->getRelativePosition(), map->createWindowRect);
    EXPECT_NEAR(map->creationCentre.longitude, 9.6, 1e-9);
    EXPECT_NEAR(map->creationCentre.latitude, 48.77, 1e-9);
    EXPECT_TRUE(map->markedPositionCheckBox->isChecked());
    EXPECT_EQ(std::wstring(map->positionText->getText()), L"Position:\n9.6000\u00b0 E\n48.7700\u00b0 N");

    // The two position boxes act as a pair.
    map->aircraftPositionCheckBox->setChecked(true);
    // The map reacts to the event, not to setChecked: it clears the other box and rewrites the
    // text. The aircraft's position is the point given to setView, without the pan offset.
    map->processEvent(dialogsGuiEvent(irr::gui::EGET_CHECKBOX_CHANGED, map->aircraftPositionCheckBox));
    EXPECT_FALSE(map->markedPositionCheckBox->isChecked());
    EXPECT_EQ(std::wstring(map->positionText->getText()), L"Position:\n9.1000\u00b0 E\n48.5200\u00b0 N");

    // No type chosen: nothing runs and the window stays.
    map->elementTypeCombo->setSelected(-1);
    click(map, map->createButton);
    EXPECT_TRUE(recorder.runs.empty());
    EXPECT_TRUE(map->createWindow->isVisible());

    // Searches by item data because the row depends on how the combo was filled. The check
    // afterwards stops the test if there is no such entry, rather than clicking with nothing
    // selected.
    int waypointItem = -1;
    for (irr::u32 i = 0; i < map->elementTypeCombo->getItemCount(); ++i)
        if (map->elementTypeCombo->getItemData(i) == 3) waypointItem = static_cast<int>(i);
    ASSERT_GE(waypointItem, 0);
    map->elementTypeCombo->setSelected(waypointItem);
    click(map, map->createButton);
    ASSERT_EQ(recorder.runs.size(), 1u);
    EXPECT_EQ(recorder.runs[0].chart, static_cast<IChart*>(panels->getChart()));
    EXPECT_TRUE(recorder.runs[0].isNew);
    EXPECT_EQ(recorder.runs[0].elementIndex, 0);
    // Compared exactly, since the aircraft's position is passed on without arithmetic; the marked
    // position is a sum and needs a tolerance.
    EXPECT_EQ(recorder.runs[0].position.longitude, 9.1);
    EXPECT_EQ(recorder.runs[0].position.latitude, 48.52);
    EXPECT_TRUE(recorder.runs[0].resizeLocked);  // no screen change can delete the map meanwhile
    // The lock must end with the editor run, or later screen changes would stay blocked.
    EXPECT_FALSE(app.context->isResizeLocked());
    EXPECT_FALSE(map->createWindow->isVisible());

    // Opening again takes the view centre anew and goes back to the marked position.
    map->panOffset = ChartPosition{-0.5, 0.0};
    map->calculateViewPortParameters();
    click(map, map->addElementButton);
    EXPECT_TRUE(map->markedPositionCheckBox->isChecked());
    EXPECT_FALSE(map->aircraftPositionCheckBox->isChecked());
    EXPECT_NEAR(map->creationCentre.longitude, 8.6, 1e-9);
    // The type is not chosen again: the combo keeps its selection while the window is closed, so
    // the recorder runs a second time, now at 9.1 - 0.5 = 8.6.
    click(map, map->createButton);
    ASSERT_EQ(recorder.runs.size(), 2u);
    EXPECT_NEAR(recorder.runs[1].position.longitude, 8.6, 1e-9);

    // A type without a factory does nothing and leaves the window open.
    factories[3] = nullptr;
    // The successful run closed the window, so it is opened again before trying the empty slot.
    click(map, map->addElementButton);
    click(map, map->createButton);
    EXPECT_TRUE(map->createWindow->isVisible());
    click(map, map->createCloseButton);
    EXPECT_FALSE(map->createWindow->isVisible());
    // Puts the real factory back before the recorder, a local object, goes out of scope and before
    // the fixture tears down the context.
    factories[3] = waypoints;
}

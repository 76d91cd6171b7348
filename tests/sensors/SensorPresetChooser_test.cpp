// The sensor preset chooser, driven pass by pass through the manager's per-pass hook with input
// posted through the device as the pilot makes it: a real Context on the null device in a scratch
// application folder, with presets of the test's own.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/AMLBox.h"
#include "gui/AggregateGUIElement.h"
#include "gui/BeautifulGUIText.h"
#include "gui/CMBox.h"
#include "CockpitFolder.h"
#include "app/AppContext.h"
#include "EngineInput.h"
#include "core/EventReceiver.h"
#include "GLTestWindow.h"
#include "gui/FlexibleFont.h"
#include "app/FactoryTables.h"
#include "GuiTreeSearch.h"
#include "sensors/IConfigOverride.h"
#include "common/IniFile.h"
#include "menu/Menu.h"
#include "online/VantoraAppTracker.h"
#include "panels/PanelManager.h"
#include "PanelManagerProbe.h"
#include "QuietAppFolder.h"
#include "Screenshots.h"
#include "sensors/SensorManager.h"
#include "gui/Skin.h"
#include "TempDir.h"
#include "common/timing.h"
#include "TestPaths.h"
#include "WaitLimits.h"

namespace sensor_preset_chooser_test {

using namespace irr;

namespace {

// A preset that records its calls and answers as told.
struct TestPreset : IConfigOverride {
    std::wstring name;
    // What OnConfigChosen reports back. The tests rely on true letting the chooser finish and on
    // false leaving it open for another choice.
    bool answer = true;
    int calls = 0;
    IniFile* seen = nullptr;
    // Optional edit of the settings. It runs before the answer is given, so a preset that answers
    // false has still changed the settings object in memory.
    std::function<void(IniFile*)> write;
    explicit TestPreset(std::wstring n) : name(std::move(n)) {}
    std::wstring getName() override { return name; }
    bool OnConfigChosen(IniFile* config) override {
        ++calls;
        // Kept only so that a test can compare addresses; the settings object belongs to the test
        // body and is not reached through this pointer.
        seen = config;
        if (write) write(config);
        return answer;
    }
};

// A preset whose details box offers a web page.
struct ShopPreset : TestPreset {
    using TestPreset::TestPreset;
    // In the fixture's tests this never reaches a browser: the programStarter set in SetUp records
    // the command instead of running it.
    std::string getWebsiteURL() override { return "http://127.0.0.1:9/product"; }
    bool isApplicableWebsiteURL() override { return true; }
    std::wstring getWebsiteButtonLabel() override { return L"Shop"; }
    std::wstring getDescription() override { return L"A receiver on the glare shield."; }
};

// Flattens the tree with collect and keeps the elements that really are a T, in the order collect
// gave them. With T = IGUIElement nothing is filtered out. The pointers are borrowed from the GUI,
// so they are looked up afresh in each pass rather than kept across passes in which the chooser
// may close or be rebuilt.
template <class T>
std::vector<T*> findAll(gui::IGUIElement* root) {
    std::vector<gui::IGUIElement*> all;
    collect(root, all);
    std::vector<T*> found;
    for (gui::IGUIElement* e : all)
        if (auto* t = dynamic_cast<T*>(e)) found.push_back(t);
    return found;
}

// The tiles in preset order: the activable rows' children of the grid, laid out top to bottom
// and left to right, which is the registration order.
std::vector<AggregateGUIElement*> findTiles(gui::IGUIElement* root) {
    // Both the activable flag and the ID 5 must match. The order from findAll is kept, because the
    // tests address presets by index: tiles[1] has to be the second one registered.
    std::vector<AggregateGUIElement*> tiles;
    for (AggregateGUIElement* a : findAll<AggregateGUIElement>(root))
        if (a->getActivableFlag() && a->getID() == 5) tiles.push_back(a);
    return tiles;
}

// Compares the whole text, not a part of it, and returns the first match. The result is null when
// no element has that text, so a caller that uses it directly relies on the text being on screen.
const BeautifulGUIText* findText(gui::IGUIElement* root, const std::wstring& text) {
    for (BeautifulGUIText* t : findAll<BeautifulGUIText>(root))
        if (std::wstring(t->getText()) == text) return t;
    return nullptr;
}

// Uses the absolute rectangle because a posted tap is given in screen coordinates; the relative
// one would be off by the position of the parents. The element must not be null.
core::position2d<s32> centre(gui::IGUIElement* e) {
    return e->getAbsolutePosition().getCenter();
}

// Posts the finished "button clicked" event instead of a tap at a position. No hit test takes
// place, so it works wherever the button lies and whatever covers it; postClick is the one to use
// where the way from the tap to the element is itself under test.
void queueClick(IrrlichtDevice* device, gui::IGUIElement* caller) {
    SEvent event{};
    event.EventType = EET_GUI_EVENT;
    event.GUIEvent.Caller = caller;
    event.GUIEvent.Element = nullptr;
    event.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
    device->postEventFromUser(event);
}

// An application folder that starts without any dialog, with a configuration holding two sensors.
void seedFolder(const TempDir& dir) {
    // Keys ahead of [S1] are the ones the tests read back with an empty section name, such as
    // major. FactoryIndex starts at 0 so that a later 7 can only come from a preset's write.
    seedQuietAppFolder(dir, true, "SensorCount = 2\nmajor = 3\nminor = 3\n[S1]\nFactoryIndex = 0\n");
}

// Holds one running Context on the null device for each test. Tests register a section and presets
// first, then call run(), which returns only when the chooser has ended; whatever they want to
// know about the open chooser must be copied out from within the script.
class ChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The manual clock goes in before the device and the context are made, so nothing in them
        // reads the real time first and later sees it jump.
        scopedClock = std::make_unique<ScopedClock>(clock);
        seedFolder(dir);
        // device is a reference to app.device, so this assignment also hands the device to app,
        // which has to have it before app.start.
        device = createQuietNullDevice(1280, 720);
        // A fatal failure here makes GoogleTest skip the test body, which would otherwise use the
        // null device and the null sensors pointer. TearDown still runs.
        ASSERT_NE(device, nullptr);
        app.start(dir, false, false);
        context->recommendedButtonHeight = 40;
        // Replaces the starting of outside programs: each command line is appended to started and
        // reported as successful with 0, so a test can check what would have been launched.
        context->programStarter = [this](const std::vector<std::string>& argv) {
            started.push_back(argv);
            return 0;
        };
        // Drops whatever the start-up left in the queue, so that the first pass sees only input
        // posted by the test.
        context->eventReceiver->getEventQueue().clear();
        sensors = context->sensorManager;
    }
    // The reverse of SetUp: the app stops while the manual clock is still installed, and only then
    // does the real time come back.
    void TearDown() override {
        app.stop();
        scopedClock.reset();
    }

    // P needs a constructor taking the name. Presets are appended to the section added last, so
    // each test adds a section title first. The returned pointer is for looking at the preset
    // after run(); the test does not delete it.
    template <class P = TestPreset>
    P* addPreset(const wchar_t* name) {
        auto* p = new P(name);
        sensors->addSensorConfigOverride(p);
        return p;
    }

    // Runs the chooser as a settings load with the chooser offered; script(pass) plays the
    // pilot. A chooser still open after 300 passes is a failure and the device is stopped.
    void run(IniFile& config, const std::function<void(int)>& script) {
        // loadSensorSettingsFromIni does not return while the chooser is open, so a script that
        // fails to close it would hang the suite. At pass 300 the hook records a failure and
        // closes the device, which ends the chooser, and it no longer calls the script.
        sensors->onChooserPass = [&, script](int pass) {
            if (pass >= 300) {
                ADD_FAILURE() << "the chooser is still open";
                device->closeDevice();
                return;
            }
            script(pass);
        };
        // The second argument offers the chooser. The call blocks until a choice, Use Last
        // Settings or a stopped device ends it, with onChooserPass called on the way.
        sensors->loadSensorSettingsFromIni(&config, true);
        // The hook refers to locals of the test by reference, so it must not stay installed after
        // they are gone.
        sensors->onChooserPass = nullptr;
    }

    gui::IGUIElement* root() { return device->getGUIEnvironment()->getRootGUIElement(); }
    // Recognises the window by its Use Last Settings button. A hidden button counts as well: with
    // a stored SensorCount of 1 the button is invisible, yet the window is still found. Null means
    // that no chooser is open.
    gui::IGUIWindow* chooserWindow() {
        for (gui::IGUIElement* e : findAll<gui::IGUIElement>(root()))
            if (e->getType() == gui::EGUIET_WINDOW && buttonSaying(e, L"Use Last Settings") != nullptr)
                return static_cast<gui::IGUIWindow*>(e);
        return nullptr;
    }

    // Declared ahead of scopedClock because members are destroyed in reverse order: the clock has
    // to outlive the object that installs it.
    ManualClock clock{1000000};
    std::unique_ptr<ScopedClock> scopedClock;
    // Stands before app for the same reason, so the folder still exists while app is being
    // destroyed.
    TempDir dir;
    NullDeviceApp app;
    // References into app rather than copies, so they follow app when SetUp fills in the device
    // and the context.
    IrrlichtDevice*& device = app.device;
    std::unique_ptr<Context>& context = app.context;
    SensorManager* sensors = nullptr;
    std::vector<std::vector<std::string>> started;
};

// The whole way of a successful choice: tap, the preset's edit of the caller's settings, saving to
// disk, removal of the window, and the load going on with the new values.
TEST_F(ChooserTest, TappedTileRewritesTheCallersSettingsWhichAreSaved) {
    sensors->addSensorConfigOverrideSection(L"Mine:");
    TestPreset* first = addPreset(L"First");
    TestPreset* second = addPreset(L"Second");
    second->write = [](IniFile* c) {
        c->set("", "SensorCount", "2");
        c->set("S1", "FactoryIndex", "7");
        c->set("", "D4", "1");
    };
    IniFile config(dir / "data/config.ini");
    bool modalWhileOpen = false;
    run(config, [&](int pass) {
        // Overwritten in each pass, so after run() it holds the state of the last pass in which
        // the chooser was open.
        modalWhileOpen = context->panelManager->messagesHidden;
        // The first frame lays the grid out; then the pilot taps the second tile.
        if (pass == 2) {
            const std::vector<AggregateGUIElement*> tiles = findTiles(root());
            // A failed ASSERT inside the lambda leaves only this pass, not the test. No tile is
            // then tapped, and the limit of 300 passes ends the chooser.
            ASSERT_EQ(tiles.size(), 2u);
            postClick(device, centre(tiles[1]));
        }
    });
    EXPECT_EQ(first->calls, 0);
    EXPECT_EQ(second->calls, 1);
    // The preset must be given the caller's own object, not a copy, or its edits would be lost to
    // the load that follows.
    EXPECT_EQ(second->seen, &config);
    // Read from disk again, since config itself would show the edits even if nothing had been
    // saved.
    const IniFile saved(dir / "data/config.ini");
    EXPECT_EQ(saved.get("S1", "FactoryIndex"), "7");
    EXPECT_EQ(saved.get("", "D4"), "1");
    EXPECT_EQ(saved.get("", "major"), "3") << "the rest of the settings is kept";
    EXPECT_TRUE(modalWhileOpen);
    EXPECT_FALSE(context->panelManager->messagesHidden);
    EXPECT_EQ(chooserWindow(), nullptr) << "the window is removed";
    EXPECT_TRUE(findTiles(root()).empty());
    // The load goes on with the rewritten settings (no sensor kinds are registered here).
    EXPECT_EQ(sensors->getSensorInterfaceCount(), 1);
}

TEST_F(ChooserTest, AbandonedPresetKeepsTheChooserOpenAndNothingIsSaved) {
    sensors->addSensorConfigOverrideSection(L"Mine:");
    TestPreset* custom = addPreset(L"Custom");
    custom->answer = false;
    // Leaves a mark in the settings in memory although the preset then answers false. Were the
    // file saved anyway, the mark would make it differ from the text read before.
    custom->write = [](IniFile* c) { c->set("", "touched", "1"); };
    const std::string before = TempDir::read(dir / "data/config.ini");
    IniFile config(dir / "data/config.ini");
    bool openAfterwards = false;
    run(config, [&](int pass) {
        if (pass == 2) postClick(device, centre(findTiles(root()).at(0)));
        // Two passes after the tap, so that press and release have been handled and the preset has
        // given its answer.
        if (pass == 4) {
            gui::IGUIWindow* window = chooserWindow();
            // Besides the window still being there, the tapped tile must have gone back to
            // inactive, so that it does not stay shown as chosen.
            openAfterwards = window != nullptr && window->isVisible() && !findTiles(root()).at(0)->isActive();
            queueClick(device, buttonSaying(root(), L"Use Last Settings"));
        }
    });
    EXPECT_EQ(custom->calls, 1);
    EXPECT_TRUE(openAfterwards);
    // Compares the complete text, so even a rewrite of the file with the same values in another
    // form would be noticed. It also shows that leaving by Use Last Settings does not save.
    EXPECT_EQ(TempDir::read(dir / "data/config.ini"), before);
}

TEST_F(ChooserTest, StoredSensorCountDecidesUseLastSettingsAndTheWelcomePage) {
    struct Case {
        const char* count;  // null: key missing
        bool lastSettings;
        bool welcome;
    };
    // Only a stored 1 hides Use Last Settings, and only 2 leaves out the welcome page. A missing
    // count and 0 give both the button and the page.
    const Case cases[] = {{"1", false, true}, {nullptr, true, true}, {"0", true, true}, {"2", true, false}};
    sensors->addSensorConfigOverrideSection(L"Mine:");
    addPreset(L"Only");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count ? c.count : "missing");
        IniFile config;
        if (c.count) config.set("", "SensorCount", c.count);
        // Starts at true, so the case with count 1 passes only if the script really saw the button
        // hidden.
        bool lastVisible = true;
        core::rect<s32> help;
        bool welcomeFull = false;
        bool welcomeClosed = false;
        run(config, [&](int pass) {
            if (pass == 1) {
                // buttonSaying also returns hidden buttons, so visibility can be asked without a
                // null check.
                lastVisible = buttonSaying(root(), L"Use Last Settings")->isVisible();
                help = buttonSaying(chooserWindow(), L"Help")->getRelativePosition();
                const std::vector<AMLBox*> boxes = findAll<AMLBox>(root());
                welcomeFull = boxes.size() == 1 &&
                              boxes[0]->getWindow()->getRelativePosition() == core::rect<s32>(0, 0, 1280, 720);
                // With count 2 there is no welcome page and nothing is tapped here. In the other
                // cases the page covers the whole window and has to go before a tile can be
                // reached.
                if (boxes.size() == 1) postClick(device, centre(boxes[0]->getButton()));
            }
            if (pass == 3) {
                welcomeClosed = findAll<AMLBox>(root()).empty();
                // The preset answers true by default, so this tap ends the chooser and the loop
                // can go on to the next case.
                postClick(device, centre(findTiles(root()).at(0)));
            }
        });
        EXPECT_EQ(lastVisible, c.lastSettings);
        // On 1280 pixels Help starts at 3 * 1280 / 5 = 768 beside Use Last Settings, and at 128
        // when it has the row to itself. The right edge is 1152 in both cases.
        EXPECT_EQ(help.UpperLeftCorner.X, c.lastSettings ? 3 * 1280 / 5 : 1280 / 10);
        EXPECT_EQ(help.LowerRightCorner.X, 9 * 1280 / 10);
        EXPECT_EQ(welcomeFull, c.welcome);
        EXPECT_TRUE(welcomeClosed) << "its OK closes the welcome page";
    }
}

TEST_F(ChooserTest, SmallSectionsShareARowAndShortRowsKeepFullTiles) {
    // 1280 x 720: u = 960, tile guide 240, margin 10, so five columns.
    const unsigned sizes[] = {1, 2, 9, 3};
    const wchar_t* titles[] = {L"One:", L"Two:", L"Three:", L"Four:"};
    for (unsigned s = 0; s < 4; ++s) {
        sensors->addSensorConfigOverrideSection(titles[s]);
        // Makes 15 presets in all: tile 0 belongs to the first section, 1 and 2 to the second, 3
        // to 11 to the third and 12 to 14 to the last. The checks below use these indices.
        for (unsigned i = 0; i < sizes[s]; ++i) addPreset((std::wstring(titles[s]) + std::to_wstring(i)).c_str());
    }
    std::vector<core::rect<s32>> tiles;
    core::rect<s32> title[4];
    IniFile config;
    config.set("", "SensorCount", "2");
    run(config, [&](int pass) {
        if (pass != 2) return;
        // The rectangles are copied, because the elements no longer exist once run() has returned.
        for (AggregateGUIElement* t : findTiles(root())) tiles.push_back(t->getAbsolutePosition());
        for (unsigned s = 0; s < 4; ++s) title[s] = findText(root(), titles[s])->getAbsolutePosition();
        queueClick(device, buttonSaying(root(), L"Use Last Settings"));
    });
    ASSERT_EQ(tiles.size(), 15u);
    const int width = tiles[0].getWidth();
    // (1280 - 20) / 5 is 252, and 97 percent of that is about 244.4. The tolerance of 8 leaves
    // room for rounding and borders, but not for a tile stretched over a missing neighbour.
    EXPECT_NEAR(width, (1280 - 20) / 5 * 0.97, 8.0);
    for (const core::rect<s32>& t : tiles) EXPECT_NEAR(t.getWidth(), width, 1) << "no tile stretches";
    const auto top = [&](unsigned i) { return tiles[i].UpperLeftCorner.Y; };
    // Sections of one and two presets: one title row, one tile row, half a tile between them.
    EXPECT_EQ(title[0].UpperLeftCorner.Y, title[1].UpperLeftCorner.Y);
    EXPECT_EQ(top(1), top(0));
    EXPECT_EQ(top(2), top(0));
    // The gap of half a tile marks the change of section within a shared row; tiles of the same
    // section touch, as the next check shows.
    EXPECT_NEAR(tiles[1].UpperLeftCorner.X - tiles[0].LowerRightCorner.X, width / 2, 2);
    EXPECT_EQ(tiles[2].UpperLeftCorner.X, tiles[1].LowerRightCorner.X);
    // Nine presets: own title row below, five tiles, then a row of four.
    EXPECT_GT(title[2].UpperLeftCorner.Y, top(0));
    EXPECT_GT(top(3), title[2].UpperLeftCorner.Y);
    for (unsigned i = 4; i < 8; ++i) EXPECT_EQ(top(i), top(3)) << i;
    EXPECT_GT(top(8), top(3));
    for (unsigned i = 9; i < 12; ++i) EXPECT_EQ(top(i), top(8)) << i;
    // Tile 8 is the sixth of its section (3 + 5), so it opens the second row and must line up with
    // the first tile of the row above. The four tiles there stay at the left.
    EXPECT_EQ(tiles[8].UpperLeftCorner.X, tiles[3].UpperLeftCorner.X);
    // The last section starts a title row and a tile row of its own.
    EXPECT_GT(title[3].UpperLeftCorner.Y, top(8));
    EXPECT_GT(top(12), title[3].UpperLeftCorner.Y);
    EXPECT_EQ(top(14), top(12));
}

TEST_F(ChooserTest, DetailsBoxesAndHelp) {
    sensors->addSensorConfigOverrideSection(L"Mine:");
    addPreset<ShopPreset>(L"Shop");
    addPreset(L"Plain");
    IniFile config;
    config.set("", "SensorCount", "2");
    std::vector<std::wstring> texts;
    std::vector<std::vector<std::wstring>> buttons;
    // Starts at a value that cannot pass for a result: if pass 6 were never reached, the later
    // comparison with 0 would fail.
    std::size_t startedAfterOk = 99;
    // Each step looks at the box the previous one opened, answers it, and opens the next.
    const auto look = [&] {
        // Exactly one box must be open. None means that the last tap opened nothing, two that the
        // box before it did not close.
        const std::vector<CMBox*> boxes = findAll<CMBox>(root());
        if (boxes.size() != 1) {
            ADD_FAILURE() << boxes.size() << " boxes";
            // The cast gives both return statements the same type, which the lambda's deduced
            // return type requires. The callers test for null and then post nothing.
            return static_cast<CMBox*>(nullptr);
        }
        std::wstring text;
        std::vector<std::wstring> labels;
        for (gui::IGUIElement* e : findAll<gui::IGUIElement>(boxes[0])) {
            // Joins all static texts of the box, so a search finds a sentence whichever element
            // holds it.
            if (e->getType() == gui::EGUIET_STATIC_TEXT) text += e->getText();
            if (e->getType() == gui::EGUIET_BUTTON && e->isVisible()) labels.push_back(e->getText());
        }
        // Sorted so that the expected lists do not depend on the order of the buttons in the tree.
        std::sort(labels.begin(), labels.end());
        texts.push_back(text);
        buttons.push_back(labels);
        return boxes[0];
    };
    // Each step waits two passes, giving the input time to be handled and the box time to open or
    // close. Four calls of look() fill texts and buttons: index 0 and 1 for the Shop preset, 2 for
    // Plain and 3 for Help.
    run(config, [&](int pass) {
        switch (pass) {
            case 2:
                // The first button inside the tile opens the details. A tap elsewhere on the tile
                // would choose the preset and end the chooser.
                postClick(device, centre(findAll<gui::IGUIButton>(findTiles(root()).at(0)).at(0)));
                break;
            case 4:
                if (CMBox* box = look()) postClick(device, centre(buttonSaying(box, L"Ok")));
                break;
            case 6:
                // Taken after the first box was closed with Ok and before Shop is pressed, so it
                // tells the two buttons apart.
                startedAfterOk = started.size();
                postClick(device, centre(findAll<gui::IGUIButton>(findTiles(root()).at(0)).at(0)));
                break;
            case 8:
                if (CMBox* box = look()) postClick(device, centre(buttonSaying(box, L"Shop")));
                break;
            case 10:
                postClick(device, centre(findAll<gui::IGUIButton>(findTiles(root()).at(1)).at(0)));
                break;
            case 12:
                // The spelling matters: the box with a web page has "Ok", the plain boxes have
                // "OK".
                if (CMBox* box = look()) postClick(device, centre(buttonSaying(box, L"OK")));
                break;
            case 14:
                queueClick(device, buttonSaying(chooserWindow(), L"Help"));
                break;
            case 16:
                if (CMBox* box = look()) postClick(device, centre(buttonSaying(box, L"OK")));
                break;
            case 18:
                queueClick(device, buttonSaying(root(), L"Use Last Settings"));
                break;
        }
    });
    // Fatal, because the checks below index into both vectors, which are filled together.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_NE(texts[0].find(L"A receiver on the glare shield."), std::wstring::npos);
    EXPECT_EQ(buttons[0], (std::vector<std::wstring>{L"Ok", L"Shop"}));
    EXPECT_EQ(startedAfterOk, 0u) << "Ok only closes the box";
    ASSERT_EQ(started.size(), 1u) << "the web-page button opens the page";
    // Program and page are separate arguments. The single entry comes from the second opening of
    // the details, which was answered with Shop.
    EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", "http://127.0.0.1:9/product"}));
    EXPECT_NE(texts[2].find(L"No description available."), std::wstring::npos);
    EXPECT_EQ(buttons[2], std::vector<std::wstring>{L"OK"});
    EXPECT_NE(texts[3].find(L"Here you can select the most common sensor configuration profiles."), std::wstring::npos);
    EXPECT_NE(texts[3].find(L"please select \"Custom\" and set up"), std::wstring::npos);
}

TEST_F(ChooserTest, ScreenChangeRebuildsTheChooserForTheNewSize) {
    sensors->addSensorConfigOverrideSection(L"Mine:");
    addPreset(L"Only");
    IniFile config;
    config.set("", "SensorCount", "2");
    core::rect<s32> before, after;
    // Negative means that no rebuild is awaited: before the resize, and again once the new window
    // has been measured.
    int resizedAt = -1;
    run(config, [&](int pass) {
        gui::IGUIWindow* window = chooserWindow();
        if (pass == 1) {
            before = window->getRelativePosition();
            // Tells the driver its new size directly, as a window system would. The chooser
            // follows only after the size has been stable for a while, hence the passes that
            // advance the clock.
            device->getVideoDriver()->OnResize(core::dimension2du(800, 480));
            resizedAt = pass;
        } else if (resizedAt >= 0 && window && window->getRelativePosition().getWidth() == 800) {
            // Reached only when a window 800 wide exists; the null check in the condition covers
            // passes in which no chooser window is found.
            after = window->getRelativePosition();
            queueClick(device, buttonSaying(root(), L"Use Last Settings"));
            // Stops this branch from running again, which would queue a second click in a later
            // pass.
            resizedAt = -1;
        } else {
            clock.advanceMilliSecs(500);  // the new size settles
        }
    });
    EXPECT_EQ(before, core::rect<s32>(0, 0, 1280, 720));
    EXPECT_EQ(after, core::rect<s32>(0, 0, 800, 480));
    EXPECT_EQ(chooserWindow(), nullptr);
}

TEST_F(ChooserTest, FailedSaveIsReportedAndTheChooserCloses) {
    sensors->addSensorConfigOverrideSection(L"Mine:");
    addPreset(L"Only");
    // Must be read before the file is removed below; the object then holds valid settings and only
    // the saving can fail.
    IniFile config(dir / "data/config.ini");
    // A folder where the file belongs cannot be replaced by the saved file.
    std::filesystem::remove(dir / "data/config.ini");
    std::filesystem::create_directory(dir / "data/config.ini");
    run(config, [&](int pass) {
        if (pass == 2) postClick(device, centre(findTiles(root()).at(0)));
    });
    EXPECT_TRUE(std::filesystem::is_directory(dir / "data/config.ini"));
    bool reported = false;
    // Searched after run() has returned, so the message has to outlive the chooser. That the
    // chooser closes despite the failed save is checked by run() itself, which fails at pass 300.
    for (CMBox* box : findAll<CMBox>(root()))
        for (gui::IGUIElement* e : findAll<gui::IGUIElement>(box))
            if (std::wstring(e->getText()).find(L"could not be saved") != std::wstring::npos) reported = true;
    EXPECT_TRUE(reported);
}

TEST_F(ChooserTest, StoppedDeviceEndsTheChooserWithoutSaving) {
    sensors->addSensorConfigOverrideSection(L"Mine:");
    TestPreset* only = addPreset(L"Only");
    const std::string before = TempDir::read(dir / "data/config.ini");
    IniFile config(dir / "data/config.ini");
    run(config, [&](int pass) {
        // closeDevice only asks the device to stop. The element tree remains, so the test can
        // still search it for the window afterwards.
        if (pass == 1) device->closeDevice();
    });
    EXPECT_EQ(only->calls, 0);
    EXPECT_EQ(TempDir::read(dir / "data/config.ini"), before);
    EXPECT_EQ(chooserWindow(), nullptr);
}

// A panel of the page with a button of its own where the test puts it: it counts the taps on the
// button and, while watching, notes every event and panel event the panel manager hands it.
struct ButtonPanel : IPanel {
    // Empty until the test sets it, in screen coordinates like the mouse events it is compared
    // with.
    core::rect<s32> button;
    // Set by each press. A tap counts only if press and release both fall inside the button, so a
    // press outside that is released inside adds nothing.
    bool armed = false;
    int presses = 0;
    bool watching = false;
    std::vector<std::string> seen;
    void OnPageChange() override {}
    void render(core::rect<int>) override {}
    bool processEvent(SEvent event) override {
        // Noting can be switched on and off so that only the input posted while the chooser is
        // open is judged. Presses are counted regardless.
        if (watching)
            seen.push_back(event.EventType == EET_KEY_INPUT_EVENT     ? "key"
                       : event.EventType == EET_MOUSE_INPUT_EVENT ? "mouse"
                       : event.EventType == EET_GUI_EVENT         ? "gui"
                                                                  : "other");
        if (event.EventType == EET_MOUSE_INPUT_EVENT) {
            const bool inside = button.isPointInside({event.MouseInput.X, event.MouseInput.Y});
            if (event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN) armed = inside;
            if (event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP && armed && inside) ++presses;
        }
        return true;
    }
    void processPanelEvent(const std::string& name, const std::unordered_map<std::string, std::string>&) override {
        if (watching) seen.push_back("panel event " + name);
    }
    std::string getName() override { return "button"; }
};

// The empty braces zero the rest of the event, so no character, Shift or Control goes with the
// key.
SEvent keyEvent(EKEY_CODE key, bool down) {
    SEvent event{};
    event.EventType = EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = key;
    event.KeyInput.PressedDown = down;
    return event;
}

// Opened from the main menu over the pages: the usage record notes the chooser while it is open,
// and what the pilot does on it stays with it. The panel under a tile, the attitude overlay
// under it (a tap on it moves the overlays to the corner) and the page (F8 is the next-page key)
// are as they were.
TEST_F(ChooserTest, OpenedFromTheMenuItIsTrackedAndKeepsItsInputToItself) {
    {
        IniFile layout(dir / "data/config.ini");
        context->panelManager->loadPanelSettingsFromIni(&layout, nullptr, false, false);
    }
    PanelManager* panels = context->panelManager;
    auto* menu = dynamic_cast<Menu*>(panels->getMenu());
    ASSERT_NE(menu, nullptr);
    auto* panel = new ButtonPanel;
    PanelManagerProbe::addPanel(*panels, panel, 0);
    // Gives page 1 a panel as well, so that the next-page key has somewhere to go. Without it an
    // unchanged page would prove little.
    PanelManagerProbe::addPanel(*panels, new ButtonPanel, 1);
    ASSERT_EQ(panels->getCurrentPage(), 0);
    sensors->addSensorConfigOverrideSection(L"Mine:");
    TestPreset* chosen = addPreset(L"Chosen");
    // The choice ends the chooser: from then on the menu's own click goes its way.
    chosen->write = [&](IniFile*) { panel->watching = false; };
    VantoraAppTracker* tracker = context->appTracker;
    ASSERT_NE(tracker, nullptr);

    std::string trailWhileOpen;
    // Set directly instead of through run(), because here the menu's click opens the chooser and
    // not a call from the test. The same limit of 300 passes applies.
    sensors->onChooserPass = [&](int pass) {
        if (pass >= 300) {
            ADD_FAILURE() << "the chooser is still open";
            device->closeDevice();
            return;
        }
        if (pass == 3) {
            // Copied while the chooser is open, since the record may change once it has closed.
            trailWhileOpen = tracker->getData().lastVisibleGUIElements;
            const core::rect<s32> tile = findTiles(root()).at(0)->getAbsolutePosition();
            // Panel button, attitude overlay and tile share one rectangle, so a tap that got past
            // the chooser would show on one of the other two.
            panel->button = tile;
            core::rect<int> overlay = tile;
            panels->setAttitudeIndicatorOverlay(true, &overlay);
            // Switched on only now, after the set-up, so that earlier events do not count against
            // the panel.
            panel->watching = true;
            device->postEventFromUser(keyEvent(KEY_F8, true));
            device->postEventFromUser(keyEvent(KEY_F8, false));
            SEvent wheel{};
            wheel.EventType = EET_MOUSE_INPUT_EVENT;
            wheel.MouseInput.Event = EMIE_MOUSE_WHEEL;
            wheel.MouseInput.X = tile.getCenter().X;
            wheel.MouseInput.Y = tile.getCenter().Y;
            wheel.MouseInput.Wheel = 1.f;
            device->postEventFromUser(wheel);
            // Posted last: the tile ends the chooser, so the key and the wheel have to be ahead of
            // it in the queue to meet it still open.
            postClick(device, centre(findTiles(root()).at(0)));
        }
    };
    // The menu's sensor entry, in a frame's event routing: the chooser runs inside it.
    SEvent click{};
    click.EventType = EET_GUI_EVENT;
    click.GUIEvent.Caller = menu->getMainGUI()->getElement("bchange");
    click.GUIEvent.EventType = gui::EGET_BUTTON_CLICKED;
    ASSERT_NE(click.GUIEvent.Caller, nullptr);
    // Emptied so that the popEvent below returns this click and not something older.
    context->eventReceiver->getEventQueue().clear();
    context->eventReceiver->OnEvent(click);
    // The chooser runs to its end inside this call. When it returns, the choice has been made and
    // the hook can be removed.
    panels->processEvent(context->eventReceiver->popEvent());
    sensors->onChooserPass = nullptr;
    const bool overlayMoved = PanelManagerProbe::overlaysInCorner(*panels);

    const std::string trail = trailWhileOpen;
    // " SensorConfig" has 13 characters. A shorter trail would make the unsigned subtraction below
    // wrap around and substr throw.
    ASSERT_GE(trail.size(), 13u) << trail;
    EXPECT_EQ(trail.substr(trail.size() - 13), " SensorConfig") << trail;
    EXPECT_EQ(chosen->calls, 1) << "the tile took the tap";
    EXPECT_EQ(panel->presses, 0) << "the panel's button under the tile";
    std::string seen;
    for (const std::string& e : panel->seen) seen += e + "; ";
    EXPECT_TRUE(panel->seen.empty()) << "the panel got " << seen;
    EXPECT_FALSE(overlayMoved) << "the overlay under the tile";
    EXPECT_EQ(panels->getCurrentPage(), 0) << "F8 on the chooser";
}

// One frame in a real window, from the screenshot the chooser's frame writes: the heading band,
// the gear icon drawn white on the first tile, and nothing drawn where a short row is padded.
TEST(ChooserDrawn, GearTilesOnTheWindow) {
    GLTestWindow win({1280, 720});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    win.device()->getLogger()->setLogLevel(ELL_ERROR);
    TempDir dir;
    seedFolder(dir);
    // Declared after the window and the folder, so it is destroyed first, while the device and the
    // files it uses still exist.
    auto context = std::make_unique<AppContext>(win.device(), (dir / "cockpit").c_str(), false);
    context->recommendedButtonHeight = 40;
    SensorManager* sensors = context->sensorManager;
    sensors->addSensorConfigOverrideSection(L"Mine:");
    sensors->addSensorConfigOverride(new TestPreset(L"Gear"));
    IniFile config;
    config.set("", "SensorCount", "2");
    core::rect<s32> icon, padding;
    sensors->onChooserPass = [&](int pass) {
        gui::IGUIElement* root = win.device()->getGUIEnvironment()->getRootGUIElement();
        if (pass == 2) {
            AggregateGUIElement* tile = findTiles(root).at(0);
            // The tile's first child is its icon. The position is copied, because the tile is gone
            // when the picture is examined.
            icon = (*tile->getChildren().begin())->getAbsolutePosition();
            const core::rect<s32> t = tile->getAbsolutePosition();
            // A place one tile further than the direct neighbour: for a tile from 100 to 350 it
            // spans 600 to 850. With only one preset this part of the row is padding.
            padding = core::rect<s32>(t.LowerRightCorner.X + t.getWidth(), t.UpperLeftCorner.Y,
                                      t.LowerRightCorner.X + 2 * t.getWidth(), t.UpperLeftCorner.Y + icon.getHeight());
            // Only requests the picture; a frame writes it. The chooser is therefore left open
            // until pass 4.
            context->eventReceiver->requestScreenshot();
        }
        if (pass == 4) queueClick(win.device(), buttonSaying(root, L"Use Last Settings"));
        // Ends the chooser if the click did not, so a failure cannot hang the test.
        if (pass > 10) win.device()->closeDevice();
    };
    sensors->loadSensorSettingsFromIni(&config, true);
    sensors->onChooserPass = nullptr;

    const std::string shot = newestScreenshotBelow(dir.path());
    ASSERT_FALSE(shot.empty()) << "the frame wrote no screenshot";
    video::IImage* image = win.driver()->createImageFromFile(shot.c_str());
    ASSERT_NE(image, nullptr);
    // An empty rectangle would give a share of 0, and the padding, whose height comes from the
    // icon, would then pass without a pixel being looked at.
    ASSERT_GT(icon.getArea(), 0);
    // Looks at every second pixel in both directions and returns the share brighter than 230. The
    // count of samples rides in the loop's increment, so dark pixels are counted too.
    const auto brightShare = [&](const core::rect<s32>& r) {
        int bright = 0, all = 0;
        for (s32 y = r.UpperLeftCorner.Y; y < r.LowerRightCorner.Y; y += 2)
            for (s32 x = r.UpperLeftCorner.X; x < r.LowerRightCorner.X; x += 2, ++all)
                if (image->getPixel(static_cast<u32>(x), static_cast<u32>(y)).getLuminance() > 230) ++bright;
        return all ? static_cast<double>(bright) / all : 0.0;
    };
    EXPECT_GT(brightShare(icon), 0.15) << "the white gear";
    // Shares the icon's height, so a gear or tile drawn into the padded cell by mistake would
    // raise the share.
    EXPECT_LT(brightShare(padding), 0.01) << "the padding of the short row";
    // The window's ground is the same left and right of the tile row.
    EXPECT_EQ(image->getPixel(5, 360).color, image->getPixel(1274, 360).color);
    // An image made by createImageFromFile belongs to the caller, who has to release it.
    image->drop();
}

// A preset name of two lines (and more once wrapped into its tile) is drawn whole under its icon
// at 1152 x 648, where it was cut at the top and the bottom.
TEST(ChooserDrawn, TileNamesFitTheirPlace) {
    GLTestWindow win({1152, 648});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    win.device()->getLogger()->setLogLevel(ELL_ERROR);
    TempDir dir;
    seedFolder(dir);
    auto context = std::make_unique<AppContext>(win.device(), (dir / "cockpit").c_str(), false);
    SensorManager* sensors = context->sensorManager;
    // The program's own presets, as the chooser after Restore Default Config shows them.
    unsigned presets = 0;
    for (const PresetEntry& entry : sensorPresetTable()) {
        // The table mixes headings and presets. An entry with a title opens a section, and the
        // entries after it, up to the next title, belong to it.
        if (entry.sectionTitle) {
            sensors->addSensorConfigOverrideSection(entry.sectionTitle);
        } else {
            sensors->addSensorConfigOverride(entry.make(context.get()));
            // Headings are left out, so that the number can be compared with the captions found on
            // the tiles.
            ++presets;
        }
    }
    // The chooser of a restore is built before the layout takes the default font size again: it
    // shows the font size General Setup had, up to its largest.
    for (int offset : {0, 2, 5, 8}) {
        SCOPED_TRACE(offset);
        IniFile fonts;
        fonts.set("", "font", "Heebo Medium");
        fonts.set("", "fontOffset", std::to_string(offset));
        context->panelManager->loadFontSettingsFromIni(&fonts);
        // Fetched again in each round, after the font settings are loaded, so that the
        // measurements below use the font now in the skin.
        auto* font = dynamic_cast<FlexibleFont*>(win.device()->getGUIEnvironment()->getSkin()->getFont());
        ASSERT_NE(font, nullptr);
        IniFile config;
        config.set("", "SensorCount", "2");
        int captions = 0;
        sensors->onChooserPass = [&](int pass) {
            gui::IGUIElement* root = win.device()->getGUIEnvironment()->getRootGUIElement();
            if (pass == 2) {
                for (AggregateGUIElement* tile : findTiles(root))
                    for (BeautifulGUIText* caption : findAll<BeautifulGUIText>(tile)) {
                        ++captions;
                        // This is the unscaled size of the text. Multiplied by the scale the
                        // caption was drawn with, it must fit its rectangle: a text 60 high drawn
                        // at 0.5 takes 30 pixels. The extra half pixel allows for rounding.
                        const core::dimension2du size = font->getDimension(caption->getText());
                        const float scale = caption->getDrawnScale();
                        const core::rect<s32> place = caption->getAbsolutePosition();
                        SCOPED_TRACE(convertWStringToUtf8String(caption->getText()));
                        EXPECT_LE(static_cast<float>(size.Height) * scale, static_cast<float>(place.getHeight()) + 0.5f);
                        EXPECT_LE(static_cast<float>(size.Width) * scale, static_cast<float>(place.getWidth()) + 0.5f);
                    }
            }
            if (pass == 4) queueClick(win.device(), buttonSaying(root, L"Use Last Settings"));
            if (pass > 10) win.device()->closeDevice();
        };
        sensors->loadSensorSettingsFromIni(&config, true);
        sensors->onChooserPass = nullptr;
        // One caption for each preset. It also fails if pass 2 never came, when the size checks
        // would have been skipped unnoticed.
        EXPECT_EQ(captions, static_cast<int>(presets));
    }
}

// The built program on a genuine first start stops at the chooser with the welcome page and waits
// for the pilot.
TEST(ChooserInProgram, FirstStartOffersTheChooser) {
    if (!std::getenv("DISPLAY")) SKIP_OR_FAIL_IN_CI() << "needs an X display (run the suite under xvfb-run)";
    const std::string program = builtCockpitProgram();
    if (program.empty()) SKIP_OR_FAIL_IN_CI() << "the cockpit program is not built next to the test folder";
    TempDir app;
    seedCockpitFolder(app, program, testpaths::sourceDir());
    writeUserDataLocations(app);
    ProgramRun run;
    ASSERT_TRUE(run.start(app.path(), {"1280", "720"}));
    // The wait ends at this limit, when the program exits, or when the box appears in its output,
    // whichever comes first. A negative poll() means that it is still running.
    const auto end = std::chrono::steady_clock::now() + waitlimits::kStart;
    std::string output;
    while (std::chrono::steady_clock::now() < end && run.poll() < 0) {
        output = TempDir::read(app / "output.txt");
        if (output.find("Create AMLBox") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // One more second shows that the program stays at the box rather than going on or exiting. The
    // output is then read again so that a failure message has all of it.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    output = TempDir::read(app / "output.txt");
    EXPECT_EQ(run.poll(), -1) << "the chooser waits for the pilot\n" << output;
    EXPECT_NE(output.find("Create AMLBox"), std::string::npos) << output;
    // A stored 1 is the value for which the chooser shows the welcome page and hides Use Last
    // Settings.
    EXPECT_EQ(IniFile(app / "data/config.ini").get("", "SensorCount"), "1");
}

// The fixture for unattended starts: a real first start, then two stored sensors, which a start
// with automatic sensor selection takes without offering the chooser.
TEST(ChooserInProgram, UnattendedFolderStoresTwoSensors) {
    TempDir app;
    // No program is named, since this test looks only at the files of the folder and starts
    // nothing.
    seedCockpitFolder(app, "", testpaths::sourceDir());
    pointUserDataIntoFolder(app);
    const IniFile config(app / "data/config.ini");
    EXPECT_EQ(config.get("", "SensorCount"), "2");
    EXPECT_EQ(config.get("S1", "FactoryIndex"), "7");
    EXPECT_EQ(config.get("", "D0"), "1");
    EXPECT_EQ(config.get("", "D22"), "1");
    EXPECT_EQ(config.get("", "PanelCount"), "311") << "the rest is the standard configuration";
    EXPECT_TRUE(std::filesystem::exists(app / "data/aircrafts.ini"));
    // Ties the fixture to the rule it depends on: even with the first argument true, a stored
    // count of 2 means that the chooser is not offered, so an unattended start does not stop to
    // wait for a pilot.
    EXPECT_FALSE(Context::offersSensorChooser(true, config.get("", "SensorCount")));
}

}  // namespace

}  // namespace sensor_preset_chooser_test

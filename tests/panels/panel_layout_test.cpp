// The panel layout in the settings: rectangles and pages of both orientations, the start page,
// the editor's layout operations, the sync's text form and the write-back of run-time settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Context.h"
#include "gui/FlexibleFont.h"
#include "common/IniFile.h"
#include "menu/Menu.h"
#include "panels/PanelManager.h"
#include "PanelTestKit.h"
#include "TempDir.h"

namespace panel_layout_test {

using namespace paneltest;

namespace {

// Three kinds; the loader names them by position.
void addFakeKinds(PanelManager& manager, CallLog* log) {
    // The position of a name in this list is the kind number that a panel section refers to, so 0,
    // 1 and 2 are valid here and 99 or -1 are not. The manager takes over the new factories and
    // deletes them.
    for (const char* kind : {"First", "Second", "Third"}) manager.addPanelFactory(new FakeFactory(log, kind));
}

// Sections of both orientations interleaved, as the standard layout stores them.
std::string mixedLayout() {
    // Arguments after the section number are: portrait flag, page, kind, then left, top, right and
    // bottom as fractions of the panel area. L0, L1 and Bad lie on landscape page 0, L2 on 1, Bad2
    // on 2; Q0 and Q1 lie on portrait pages 0 and 3. Many expected values below depend on these
    // numbers.
    return "PanelCount = 7\nskinMode = Dark\n\n" + panelSection(0, false, 0, 0, 0, 0, 0.5, 1, "Name = L0") +
           panelSection(1, true, 0, 1, 0, 0, 1, 0.5, "Name = Q0") +
           panelSection(2, false, 0, 2, 0.5, 0.25, 1, 0.75, "Name = L1") +
           panelSection(3, true, 3, 0, 0.1, 0.5, 0.9, 1, "Name = Q1") +
           panelSection(4, false, 1, 1, 0.333, 0.333, 0.667, 0.667, "Name = L2") +
           panelSection(5, false, 0, 99, 0, 0, 1, 1, "Name = Bad") +  // names no kind: skipped
           panelSection(6, false, 2, -1, 0, 0, 1, 1, "Name = Bad2");
}

// Each test gets a new manager with three fake kinds, while the program on the null device is made
// once for the suite. What a test writes to the settings file therefore stays for the next one, so
// tests that read the file write it first.
struct LandscapeLayout : ::testing::Test {
    static ProgramOnNullDevice* program;
    static void SetUpTestSuite() { program = new ProgramOnNullDevice(irr::core::dimension2du(1280, 720)); }
    static void TearDownTestSuite() {
        delete program;
        program = nullptr;
    }
    void SetUp() override {
        // The manager takes its orientation and screen size from the context, which has to be
        // final at this point; a derived fixture can still change it in its constructor, because
        // SetUp runs after that.
        manager.reset(new PanelManager(context));
        addFakeKinds(*manager, &log);
    }
    void TearDown() override { manager.reset(); }
    void load(const std::string& text) {
        // Starting from an empty object keeps keys of an earlier load in the same test out of the
        // new layout.
        ini = IniFile();
        ini.setFromString(text.c_str());
        manager->loadPanelSettingsFromIni(&ini, nullptr, false, false);
    }
    // Names come in the manager's list order, which is section order without the skipped sections
    // and those of the other orientation.
    std::vector<std::string> panelNames() const {
        std::vector<std::string> names;
        for (IPanel* p : manager->getPanels()) names.push_back(p->getName());
        return names;
    }

    // The portrait suite derives from this one and sets its own context.
    Context* context = program != nullptr ? program->context : nullptr;
    // The factories keep a pointer to this log, so it is declared before the manager and outlives
    // it.
    CallLog log;
    IniFile ini;
    std::unique_ptr<PanelManager> manager;
};
ProgramOnNullDevice* LandscapeLayout::program = nullptr;

// Runs the same helpers on an upright screen. The static suite functions hide those of the base,
// so the landscape program is not created for this suite and the base's pointer may be null, which
// the context initialiser allows for.
struct PortraitLayout : LandscapeLayout {
    static ProgramOnNullDevice* portrait;
    static void SetUpTestSuite() {
        portrait = new ProgramOnNullDevice(irr::core::dimension2du(720, 1280), "startPage = 5\n");
    }
    static void TearDownTestSuite() {
        delete portrait;
        portrait = nullptr;
    }
    // The base members are already initialised here and SetUp has not run yet, so the manager is
    // built with the portrait context.
    PortraitLayout() { context = portrait->context; }
};
ProgramOnNullDevice* PortraitLayout::portrait = nullptr;

}  // namespace

TEST_F(LandscapeLayout, RectanglesPagesAndSkippedKindsOfTheCurrentOrientation) {
    // 1280 x 720: button height 47, panel area rows 0 .. 673 (no top bar in landscape).
    ASSERT_FALSE(context->portrait);
    // The pixel values below follow from this height: 720 - 47 = 673 rows are left for panels.
    // Another height would shift all of them, so the test stops here at once.
    ASSERT_EQ(context->recommendedButtonHeight, 47);
    load(mixedLayout());

    EXPECT_EQ(panelNames(), (std::vector<std::string>{"L0", "L1", "L2"}));
    // Fractions are multiplied by 1280 and 673 and cut off, not rounded: L1 starts at row 0.25 *
    // 673 = 168.25, so 168, and ends at 504.75, so 504. L2 ends at column 0.667 * 1280 = 853.76,
    // so 853.
    const std::vector<std::string> expected = {"0,0,640,673", "640,168,1280,504", "426,224,853,448"};
    ASSERT_EQ(manager->getPanelRects().size(), 3u);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(rectText(manager->getPanelRects()[i]), expected[i]);
    EXPECT_EQ(manager->getPanelPage(manager->getPanels()[2]), 1);
    // The place in the list and the section number differ: L1 is second in the list but comes from
    // P2, since P1 is a portrait section. Anything written back has to go by the section.
    EXPECT_EQ(manager->getPanelSection(manager->getPanels()[1]), "P2");
    // The skipped section's page stays, empty: the loader counts pages as the layout editor does.
    EXPECT_EQ(manager->getPageCount(), 3);
    EXPECT_EQ(manager->getCurrentPage(), 0);
    // The count taken from the settings alone has to agree with the loaded one, here 3, although
    // page 2 holds only a section of an unknown kind.
    EXPECT_EQ(manager->calcPageCountFromIni(&ini), manager->getPageCount());
    ASSERT_NE(manager->getMenu(), nullptr);
    EXPECT_EQ(manager->getMenu()->getPanelTop(), 0);
    EXPECT_EQ(manager->getMenu()->getPanelBottom(), 673);
    EXPECT_EQ(rectText(manager->getFullScreenRect()), "0,0,1280,673");
}

TEST_F(PortraitLayout, PortraitSectionsBetweenTheBarsAndStartPageWrapped) {
    // 720 x 1280: panel area rows 47 .. 1233; pages 0 and 3 give four pages, start page 5 -> 1.
    ASSERT_TRUE(context->portrait);
    load(mixedLayout());
    EXPECT_EQ(panelNames(), (std::vector<std::string>{"Q0", "Q1"}));
    // The area is 1233 - 47 = 1186 rows high and starts below the top bar, so a panel that ends at
    // half of it ends at row 47 + 593 = 640.
    EXPECT_EQ(rectText(manager->getPanelRects()[0]), "0,47,720,640");
    // Columns use the full width: 0.1 * 720 = 72 and 0.9 * 720 = 648. The top edge is the same row
    // 640 at which Q0 ends, so the two leave no gap.
    EXPECT_EQ(rectText(manager->getPanelRects()[1]), "72,640,648,1233");
    EXPECT_EQ(manager->getPageCount(), 4);
    // The start page comes from the settings given to the program, not from the loaded layout, and
    // is wrapped by the page count: 5 modulo 4 is 1.
    EXPECT_EQ(manager->getCurrentPage(), 1);
    EXPECT_EQ(manager->getMenu()->getPanelTop(), 47);

    // The empty pages in between can be shown.
    manager->nextPage();
    manager->nextPage();
    EXPECT_EQ(manager->getCurrentPage(), 3);
}

TEST_F(LandscapeLayout, MenuComesFromTheRegisteredFactoryWithTheLayoutsButtonColours) {
    // The factory is global: the program's own is put back whatever happens below.
    struct RestoreMenuFactory {
        // A destructor is used because a failing ASSERT leaves the test body early. Without it the
        // next manager would call a lambda that refers to the vector of a finished test.
        ~RestoreMenuFactory() {
            PanelManager::setMenuFactory([](Context* c, bool coloured) -> IMainMenu* { return new Menu(c, coloured); });
        }
    } restore;
    std::vector<bool> made;
    // The lambda records the colour flag of each menu it makes, so the vector shows both how often
    // the factory is called and with which value.
    PanelManager::setMenuFactory([&made](Context* c, bool coloured) -> IMainMenu* {
        made.push_back(coloured);
        return new Menu(c, coloured);
    });
    const std::string layout = "PanelCount = 1\n" + panelSection(0, false, 0, 0, 0, 0, 1, 1);
    load("useColoredButtons = 1\n" + layout);
    // The first layout with its menu is given up before the next load, so that load has to ask the
    // factory again.
    manager->unload(false);
    load(layout);
    // One menu is made per load. The second text has no useColoredButtons key, which counts as
    // false and does not keep the value of the load before.
    EXPECT_EQ(made, (std::vector<bool>{true, false}));
    // A dynamic_cast of a null pointer gives null, so this checks both that a menu exists and that
    // it is the type the factory made.
    ASSERT_NE(dynamic_cast<Menu*>(manager->getMenu()), nullptr);

    // Without a registered menu the layout still loads into the area between the bars.
    manager->unload(false);
    PanelManager::setMenuFactory(nullptr);
    load(layout);
    EXPECT_EQ(manager->getMenu(), nullptr);
    ASSERT_EQ(manager->getPanels().size(), 1u);
    // The bottom bar's rows stay reserved without a menu: the panel ends at row 673 and not at
    // 720.
    EXPECT_EQ(rectText(manager->getPanelRects()[0]), "0,0,1280,673");
}

TEST_F(LandscapeLayout, EmptyAndDegenerateLayouts) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t panels;
        int pages;
    };
    // PanelCount limits which section numbers are looked at, and sections beyond it add neither
    // panels nor pages. A gap does not end the search: with a count of 3 and only P2 present, P2
    // is still loaded. A page number too large for an int gives the largest int as page count
    // instead of overflowing when one is added.
    const Case cases[] = {
        {"no PanelCount", "", 0, 1},
        {"PanelCount 0 hides sections", "PanelCount = 0\n" + panelSection(0, false, 2, 0, 0, 0, 1, 1), 0, 1},
        {"negative count", "PanelCount = -4\n" + panelSection(0, false, 0, 0, 0, 0, 1, 1), 0, 1},
        {"count above the sections", "PanelCount = 2000000000\n" + panelSection(0, false, 1, 0, 0, 0, 1, 1), 1, 2},
        {"section beyond the count", "PanelCount = 1\n" + panelSection(1, false, 4, 0, 0, 0, 1, 1), 0, 1},
        {"missing section inside the count", "PanelCount = 3\n" + panelSection(2, false, 0, 0, 0, 0, 1, 1), 1, 1},
        {"huge page number", "PanelCount = 1\n[P0]\nPage = 99999999999\nViewPortTX = 1\nViewPortTY = 1\n", 1,
         2147483647},
        {"inverted rectangle still a panel", "PanelCount = 1\n" + panelSection(0, false, 0, 0, 1, 1, 0, 0), 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an unloaded manager, so panels and pages of the case before cannot
        // satisfy the checks.
        manager->unload(false);
        load(c.text);
        EXPECT_EQ(manager->getPanels().size(), c.panels);
        EXPECT_EQ(manager->getPageCount(), c.pages);
        // Menu and overlays are made by the load itself and do not depend on there being a panel,
        // so callers find them in an empty layout too.
        EXPECT_NE(manager->getMenu(), nullptr);
        EXPECT_NE(manager->getAttitudeOverlay(), nullptr);
        EXPECT_NE(manager->getCompassOverlay(), nullptr);
    }
}

TEST_F(LandscapeLayout, RootKeysOfTheLayout) {
    load(
        "PanelCount = 0\ndrawFPS = 3\nmessagesDisabled = 1\nterrainDetailLevel = HIGH\n"
        "blacklist = Alpha,  Bravo Zone ,   ,Charlie\n");
    // A value other than 0 switches it on, here 3.
    EXPECT_TRUE(manager->drawFPS);
    EXPECT_TRUE(manager->messagesDisabled);
    // Disabled by the settings and hidden are separate states; loading the one leaves the other
    // off.
    EXPECT_FALSE(manager->messagesHidden);
    EXPECT_EQ(manager->getTerrainDetailLevel(), 2);
    // Spaces around each entry are removed at the load while those inside stay, so \"  Bravo Zone
    // \" is stored as \"Bravo Zone\". The blank entry between two commas is kept as an empty name.
    for (const char* name : {"Alpha", "Bravo Zone", "", "Charlie"})
        EXPECT_TRUE(manager->isIrrelevantAirspace(name)) << name;
    // The name asked for is compared as it is: neither trimmed nor freed from upper and lower
    // case.
    for (const char* name : {"  Bravo Zone ", "alpha", "Delta"})
        EXPECT_FALSE(manager->isIrrelevantAirspace(name)) << name;

    struct Level {
        const char* text;
        int level;
    };
    // Only the exact upper-case words raise the level. Lower case, an empty value or any other
    // word tried here gives 0.
    for (const Level& l : {Level{"MEDIUM", 1}, Level{"HIGH", 2}, Level{"high", 0}, Level{"LOW", 0}, Level{"", 0}}) {
        manager->unload(false);
        load(std::string("terrainDetailLevel = ") + l.text + "\n");
        EXPECT_EQ(manager->getTerrainDetailLevel(), l.level) << l.text;
        // The short text has no drawFPS key, so the value 3 of the first load must not live on.
        EXPECT_FALSE(manager->drawFPS);
        EXPECT_FALSE(manager->isIrrelevantAirspace("Alpha"));  // a load starts a new set
    }
}

TEST_F(LandscapeLayout, FontOffsetScalesByPowersOfOneTenth) {
    IniFile settings;
    settings.setFromString("font = Roboto\nfontOffset = 0\n");
    manager->loadFontSettingsFromIni(&settings);
    FlexibleFont* font = manager->getFlexibleFont();
    ASSERT_NE(font, nullptr);
    // The scale at offset 0 depends on the font and the screen, so the steps below are checked as
    // ratios to it and not as fixed numbers.
    const float base = font->getDefaultScale().X;
    EXPECT_GT(base, 0.f);
    // The factor is 1.1 to the power of the offset: offset 2 gives 1.1 * 1.1 = 1.21 and offset -1
    // gives 1 / 1.1, about 0.909. Each step starts from the base and does not build on the step
    // before.
    for (const auto& step : {std::make_pair("2", 1.21f), std::make_pair("-1", 1.f / 1.1f)}) {
        settings.set("", "fontOffset", step.first);
        manager->loadFontSettingsFromIni(&settings);
        // A new offset for the same font changes the existing object, so pointers to it held
        // elsewhere stay valid.
        EXPECT_EQ(manager->getFlexibleFont(), font);
        EXPECT_NEAR(font->getDefaultScale().X / base, step.second, 1e-4) << step.first;
        EXPECT_EQ(font->getDefaultScale().Y, font->getDefaultScale().X);
    }
    // A font that cannot be loaded keeps the one in use.
    settings.set("", "font", "NoSuchFont");
    manager->loadFontSettingsFromIni(&settings);
    EXPECT_EQ(manager->getFlexibleFont(), font);
}

TEST_F(LandscapeLayout, PagePanelsRectanglesAndCleanPage) {
    // Only the settings object is filled and no layout is loaded: the calls below work on the text
    // values, with the orientation taken from the manager's context.
    ini.setFromString(mixedLayout().c_str());
    // The result holds section numbers, not list positions. Section 5 is among them although its
    // kind does not exist, because the kind is not looked at here; the portrait section 1 on the
    // same page is left out.
    EXPECT_EQ(manager->settings_readCurrentPagePanels(&ini, 0), (std::vector<int>{0, 2, 5}));
    // Page 3 has a section, but a portrait one, so a landscape manager finds nothing there.
    EXPECT_EQ(manager->settings_readCurrentPagePanels(&ini, 3), std::vector<int>{});
    // Rectangles come back in the order asked for, section 4 before section 0, and as the stored
    // fractions, not as pixels.
    const auto rects = manager->settings_readCurrentRectangles(&ini, {4, 0});
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_DOUBLE_EQ(rects[0].UpperLeftCorner.X, 0.333);
    EXPECT_DOUBLE_EQ(rects[0].LowerRightCorner.Y, 0.667);
    EXPECT_DOUBLE_EQ(rects[1].LowerRightCorner.X, 0.5);

    // Page 3 still holds a portrait panel: nothing moves.
    EXPECT_FALSE(manager->cleanPage(&ini, 3));
    EXPECT_EQ(ini.get("P3", "Page"), "3");
    // No panel of either orientation on page 2 (section 6 is there): not empty.
    EXPECT_FALSE(manager->cleanPage(&ini, 2));
    // Moving the last section off page 2 empties that page without touching page 3 or page 1.
    ini.set("P6", "Page", "5");
    // Page 2 is empty in both orientations now: every later page moves down by one.
    EXPECT_TRUE(manager->cleanPage(&ini, 2));
    // Sections behind the removed page move whatever their orientation: P3 goes from 3 to 2 and P6
    // from 5 to 4, while P4 on page 1 lies before it and stays.
    EXPECT_EQ(ini.get("P3", "Page"), "2");
    EXPECT_EQ(ini.get("P6", "Page"), "4");
    EXPECT_EQ(ini.get("P4", "Page"), "1");
    IniFile none;
    EXPECT_TRUE(manager->cleanPage(&none, 0));
}

TEST_F(LandscapeLayout, TextFormRoundTripKeepsLayoutAndEveryOtherSetting) {
    const std::string config = mixedLayout() +
                               "drawFPS = 1\nunits = metric\n\n[Sensor0]\nType = UDP\n\n"
                               "[Preferences]\nstyle = 2\n";
    // extractPanelConfig takes no settings object, it reads the stored file, so the text has to be
    // on disk before the call.
    program->app.write("data/config.ini", config);
    const std::string text = manager->extractPanelConfig();
    IniFile form;
    form.setFromString(text.c_str());
    EXPECT_EQ(form.get("", "PanelCount"), "7");
    EXPECT_FALSE(form.isAvailable("", "drawFPS"));
    EXPECT_FALSE(form.isSectionAvailable("Sensor0"));
    // Even the section with an unknown kind belongs to the text form, so a round trip does not
    // lose it.
    EXPECT_TRUE(form.isSectionAvailable("P6"));

    EXPECT_TRUE(manager->setPanelConfig(text));
    // Both sides pass through IniFile::toString, so the comparison is about keys and values and
    // not about spacing in the file.
    EXPECT_EQ(IniFile(program->configPath()).toString(), [&] {
        IniFile original;
        original.setFromString(config.c_str());
        return original.toString();
    }());
    // This test never calls load: the panels are there because setPanelConfig loads the layout it
    // has just stored.
    EXPECT_EQ(panelNames(), (std::vector<std::string>{"L0", "L1", "L2"}));
}

TEST_F(LandscapeLayout, SetPanelConfigTakesOnlyTheLayoutFromOutsideText) {
    program->app.write("data/config.ini", "PanelCount = 2\nserverRpcAddress = \nskinMode = Dark\n\n" +
                                              panelSection(0, false, 0, 0, 0, 0, 1, 1, "Name = Old0") +
                                              panelSection(1, false, 1, 0, 0, 0, 1, 1, "Name = Old1") +
                                              "[Sensor0]\nType = UDP\n");
    // The text also tries to change a root key, a sensor and a section that only starts with P.
    const std::string text = "PanelCount = 1\nserverRpcAddress = http://example.invalid\n\n" +
                             panelSection(0, false, 0, 1, 0, 0, 0.5, 0.5, "Name = New0") +
                             "[Sensor0]\nType = Evil\n\n[Preferences]\nstyle = 9\n\n[P01]\nName = odd\n";
    // The call succeeds although part of the text is not taken over; entries that are no layout
    // are dropped without an error.
    EXPECT_TRUE(manager->setPanelConfig(text));

    // The file is read anew, so the checks see what was stored and not what the manager holds in
    // memory.
    const IniFile stored(program->configPath());
    EXPECT_EQ(stored.get("", "PanelCount"), "1");
    EXPECT_EQ(stored.get("", "serverRpcAddress"), "");
    EXPECT_EQ(stored.get("Sensor0", "Type"), "UDP");
    EXPECT_FALSE(stored.isSectionAvailable("Preferences"));
    // A layout section is P with a plain number. P01 does not count as another spelling of P1.
    EXPECT_FALSE(stored.isSectionAvailable("P01"));
    // The old layout is replaced, not merged: P1 of the stored file goes because the new text does
    // not have it.
    EXPECT_FALSE(stored.isSectionAvailable("P1"));
    EXPECT_EQ(stored.get("P0", "Name"), "New0");
    EXPECT_EQ(panelNames(), std::vector<std::string>{"New0"});
    EXPECT_EQ(manager->getPageCount(), 1);
}

TEST_F(LandscapeLayout, FailedSavesAreReportedAndTheLayoutStillReloads) {
    // A folder where the settings file belongs: it can be neither read nor replaced.
    const std::string path = program->configPath();
    std::filesystem::remove(path);
    // With a folder of that name in place, opening the file fails on reading and on writing.
    std::filesystem::create_directory(path);
    EXPECT_FALSE(manager->setPanelConfig("PanelCount = 1\n" + panelSection(0, false, 0, 0, 0, 0, 1, 1, "Name = Kept")));
    // The false above is about the save only. The layout is loaded from the text that was handed
    // in, so the panel is there even though nothing could be stored.
    EXPECT_EQ(panelNames(), std::vector<std::string>{"Kept"});
    EXPECT_FALSE(manager->applyToConfiguration());
    // The program is shared by the suite, so a folder left here would keep later tests from
    // writing their settings file.
    std::filesystem::remove(path);
}

TEST_F(LandscapeLayout, WriteBackGoesToEachPanelsOwnSection) {
    const std::string config = mixedLayout() + "\n[Other]\nKind = Fake\n";
    program->app.write("data/config.ini", config);
    load(config);
    std::vector<std::string> visited;
    // Two things happen in one call: every loaded panel writes its own values, and the callback
    // runs for the sections that match the filter. The filter does not limit the panels, as P0, P2
    // and P4 are written although only P3 matches. The last argument asks for no reload.
    EXPECT_TRUE(manager->applyToConfiguration(
        {{"Name", "Q1"}},
        [&](IniFile* settings, const std::string& section) {
            visited.push_back(section);
            settings->set(section, "Touched", "1");
        },
        false));
    const IniFile stored(program->configPath());
    EXPECT_EQ(stored.get("P0", "Written"), "L0");
    EXPECT_EQ(stored.get("P2", "Written"), "L1");
    EXPECT_EQ(stored.get("P4", "Written"), "L2");
    EXPECT_FALSE(stored.isAvailable("P1", "Written"));  // the other orientation stays as it was
    EXPECT_FALSE(stored.isAvailable("P3", "Written"));
    EXPECT_EQ(visited, std::vector<std::string>{"P3"});
    // What the callback changes in the settings object is saved by the same call.
    EXPECT_EQ(stored.get("P3", "Touched"), "1");

    // An empty filter matches every section, the root first, in name order; a missing key
    // matches the empty value.
    visited.clear();
    manager->applyToConfiguration(
        {}, [&](IniFile*, const std::string& s) { visited.push_back(s); }, false);
    EXPECT_EQ(visited, (std::vector<std::string>{"", "Other", "P0", "P1", "P2", "P3", "P4", "P5", "P6"}));
    visited.clear();
    manager->applyToConfiguration(
        {{"Kind", ""}, {"Portrait", "1"}}, [&](IniFile*, const std::string& s) { visited.push_back(s); }, false);
    // All pairs of the filter have to match. P1 and P3 have Portrait = 1 and no key called Kind,
    // which equals the empty value; the landscape sections fail on the second pair.
    EXPECT_EQ(visited, (std::vector<std::string>{"P1", "P3"}));
}

TEST_F(LandscapeLayout, WriteBackWithReloadKeepsThePage) {
    const std::string config = mixedLayout();
    program->app.write("data/config.ini", config);
    load(config);
    manager->nextPage();
    ASSERT_EQ(manager->getCurrentPage(), 1);
    // The reload builds new panel objects, so a panel pointer taken before it must not be used as
    // a panel afterwards.
    IPanel* before = manager->getPanels()[0];
    EXPECT_TRUE(manager->applyToConfiguration({}, nullptr, true));
    // A normal load goes to the start page; the reload after a write-back returns to the page
    // shown before, here 1.
    EXPECT_EQ(manager->getCurrentPage(), 1);
    EXPECT_EQ(panelNames(), (std::vector<std::string>{"L0", "L1", "L2"}));
    EXPECT_FALSE(manager->isValidPanel(before));
}

TEST(PanelSettingsForm, CancelledFormStillMarksTheSectionSensorless) {
    ProgramOnNullDevice own(irr::core::dimension2du(1280, 720));  // its device is stopped here
    IniFile settings;
    settings.set("P4", "SensorCount", "3");
    settings.set("P4", "Scale", "7");
    // With the device closed the form's loop ends without any input, which stands for a cancelled
    // form. The program is local because a closed device would be of no use to other tests.
    own.null.device->closeDevice();
    EXPECT_FALSE(own.context->panelManager->runIniSetup(&settings, "P4", L"Scale,Scale:,5,INT;"));
    EXPECT_EQ(settings.get("P4", "SensorCount"), "0");
    // The stored 7 stays and is not replaced by the 5 in the form's description; only SensorCount
    // is written on cancelling.
    EXPECT_EQ(settings.get("P4", "Scale"), "7");
}

// A page's engine gauges along the bottom grow upward only as far as their least height needs
// (half the area at most), the panels above sharing the rest; gauges that do not lie below every
// other panel of their page, and other pages, keep their places.
TEST(EngineBand, GrowsOnlyWhereItsGaugesNeedIt) {
    using Placed = PanelManager::PlacedPanel;
    using Fractions = irr::core::rect<double>;
    // Rectangles are left, top, right, bottom. The view fills the upper 0.8; upper and lower share
    // the left half of the band below it, and side takes the right half over the band's full
    // height.
    const Fractions view(0, 0, 1, 0.8), upper(0, 0.8, 0.5, 0.9), lower(0, 0.9, 0.5, 1), side(0.5, 0.8, 1, 1);
    struct Case {
        const char* what;
        // Each entry is page, rectangle and least height in pixels; panels that are no engine
        // gauges have 0.
        std::vector<Placed> panels;
        std::vector<Fractions> expected;
    };
    // In an area 400 pixels high a gauge a tenth of it high has 40 pixels.
    const Case cases[] = {
        {"room enough", {{0, view, 0}, {0, upper, 39}, {0, lower, 39}, {0, side, 39}}, {view, upper, lower, side}},
        {"half as much again",
         {{0, view, 0}, {0, upper, 39}, {0, lower, 59}, {0, side, 39}, {1, view, 0}},
         {{0, 0, 1, 0.7}, {0, 0.7, 0.5, 0.85}, {0, 0.85, 0.5, 1}, {0.5, 0.7, 1, 1}, view}},
        {"never more than half the area",
         {{0, view, 0}, {0, lower, 399}},
         {{0, 0, 1, 0.8 * 0.5 / 0.9}, {0, 0.5, 0.5, 1}}},
        {"a map beside the gauges",
         {{0, Fractions(0.5, 0, 1, 1), 0}, {0, Fractions(0, 0.8, 0.5, 1), 99}},
         {Fractions(0.5, 0, 1, 1), Fractions(0, 0.8, 0.5, 1)}},
    };
    // In the second case lower has 40 pixels and a least height of 59; the band grows by 1.5, from
    // 0.2 to 0.3 of the area, which gives it 60. Its top moves from 0.8 to 0.7 and the view
    // shrinks to end there. In the third case the band stops at 0.5 and the view is scaled by 0.5
    // / 0.9, keeping its gap to the gauge in proportion.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The call changes the rectangles in place, so it gets a copy of the constant case.
        std::vector<Placed> panels = c.panels;
        PanelManager::fitEngineBands(panels, 400);
        ASSERT_EQ(panels.size(), c.expected.size());
        for (size_t i = 0; i < panels.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(panels[i].fractions.UpperLeftCorner.X, c.expected[i].UpperLeftCorner.X, 1e-9);
            EXPECT_NEAR(panels[i].fractions.UpperLeftCorner.Y, c.expected[i].UpperLeftCorner.Y, 1e-9);
            EXPECT_NEAR(panels[i].fractions.LowerRightCorner.X, c.expected[i].LowerRightCorner.X, 1e-9);
            EXPECT_NEAR(panels[i].fractions.LowerRightCorner.Y, c.expected[i].LowerRightCorner.Y, 1e-9);
        }
    }
}

}  // namespace panel_layout_test

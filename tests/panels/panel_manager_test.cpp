// The panel manager's frame, pages, previews, full-screen panel, overlays, notifications and
// services, with small fake panels on the null device.
#include <IAnimatedMesh.h>
#include <IMeshBuffer.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "chart/ExtendedChart.h"
#include "DrawerRecording.h"
#include "panels/GaugeDrawing.h"
#include "panels/IPanelFactory.h"
#include "core/IProgressCallback.h"
#include "common/IniFile.h"
#include "menu/Menu.h"
#include "panels/NoSetupGUIPanelFactory.h"
#include "panels/PanelFactories.h"
#include "panels/PanelManager.h"
#include "PanelTestKit.h"
#include "common/timing.h"

using namespace paneltest;

namespace {

// One program on the null device serves the whole suite; each test has its own manager with a
// single fake kind, number 0. The fakes write each call they receive to the log, and most tests
// compare that log, so both the calls and their order matter.
struct PanelManagerTest : ::testing::Test {
    static ProgramOnNullDevice* program;
    static void SetUpTestSuite() { program = new ProgramOnNullDevice(irr::core::dimension2du(1280, 720)); }
    static void TearDownTestSuite() {
        delete program;
        program = nullptr;
    }
    void SetUp() override {
        manager.reset(new PanelManager(context));
        manager->addPanelFactory(new FakeFactory(&log));
    }
    void TearDown() override { manager.reset(); }

    // Loads the sections (PanelCount set from their number) and forgets the calls of the load.
    void load(const std::vector<std::string>& sections) {
        // The count is the number of sections, so the sections passed in have to be numbered from
        // 0 without gaps, or the last ones would lie beyond it.
        std::string text = "PanelCount = " + std::to_string(sections.size()) + "\n";
        for (const std::string& s : sections) text += s;
        ini = IniFile();
        ini.setFromString(text.c_str());
        manager->loadPanelSettingsFromIni(&ini, nullptr, false, false);
        log.clear();
    }
    // In this suite the sections are landscape ones of a valid kind, so the list position equals
    // the section number. A wrong index throws instead of reading past the list.
    IPanel* panel(std::size_t i) const { return manager->getPanels().at(i); }
    // The log entries that begin with the word.
    std::vector<std::string> calls(const std::string& word) const {
        std::vector<std::string> out;
        // The word is compared with its following space, so a word that merely begins another one,
        // such as \"page\" in a longer entry name, does not match.
        for (const std::string& entry : log)
            if (entry.compare(0, word.size() + 1, word + " ") == 0) out.push_back(entry);
        return out;
    }

    Context* context = program->context;
    // The fake factory holds a pointer to it, so it has to outlive the manager, which is declared
    // after it and reset in TearDown.
    CallLog log;
    IniFile ini;
    std::unique_ptr<PanelManager> manager;
};
ProgramOnNullDevice* PanelManagerTest::program = nullptr;

// Counts the steps a load reports, without showing anything.
class CountingProgress : public IProgressCallback {
public:
    void nextStep() override { ++steps; }
    int steps = 0;
};

}  // namespace

TEST_F(PanelManagerTest, RendersThePagePanelsInListOrderThenThePassesOnTop) {
    // A asks for a second pass, B keeps the default (never asked), C is done at once, D is on
    // another page.
    load({panelSection(0, false, 0, 0, 0, 0, 0.5, 0.5, "Name = A\nOnTop = 0,1"),
          panelSection(1, false, 0, 0, 0.5, 0, 1, 0.5, "Name = B"),
          panelSection(2, false, 0, 0, 0, 0.5, 1, 1, "Name = C\nOnTop = 1"),
          panelSection(3, false, 1, 0, 0, 0, 1, 1, "Name = D\nOnTop = 1")});
    manager->Render();
    // The OnTop values are A's answers to successive passes, 0 for not done and 1 for done. In
    // pass 1 A is not done, which ends that pass before C; in pass 2 A is done and C gets its
    // turn. D is on page 1 and is neither drawn nor asked.
    EXPECT_EQ(log, (CallLog{"render A 0,0,640,336", "render B 640,0,1280,336", "render C 0,336,1280,673", "top A 1",
                            "top A 2", "top C 2"}));

    // Each of two overriding panels holds up the passes in turn; C is asked only in passes in
    // which A was done.
    manager->unload(false);
    load({panelSection(0, false, 0, 0, 0, 0, 1, 1, "Name = A\nOnTop = 1,0,1"),
          panelSection(1, false, 0, 0, 0, 0, 1, 1, "Name = C\nOnTop = 0,1")});
    manager->Render();
    // C is not done in pass 1, so a third round becomes necessary; in pass 2 A answers 0 and C is
    // left out; in pass 3 both are done and the frame ends.
    EXPECT_EQ(calls("top"), (CallLog{"top A 1", "top C 1", "top A 2", "top A 3", "top C 3"}));
}

TEST_F(PanelManagerTest, PanelThatNeverFinishesItsPassesDoesNotFreezeTheFrame) {
    std::string never = "OnTop = 0";
    // Together with the first 0 this gives 201 refusals, more than the upper bound checked below,
    // so only a limit in Render itself can end the loop in time.
    for (int i = 0; i < 200; ++i) never += ",0";
    load({panelSection(0, false, 0, 0, 0, 0, 1, 1, "Name = A\n" + never)});
    manager->Render();
    const std::size_t passes = calls("top").size();
    // The bounds leave the exact limit open: enough passes for panels that really need several,
    // but fewer than the answers on offer.
    EXPECT_GE(passes, 10u);
    EXPECT_LT(passes, 200u);
}

TEST_F(PanelManagerTest, FullScreenPanelAloneAndEndedByPageChange) {
    load({panelSection(0, false, 0, 0, 0, 0, 0.5, 1, "Name = A"),
          panelSection(1, false, 0, 0, 0.5, 0, 1, 1, "Name = B"),
          panelSection(2, false, 1, 0, 0, 0, 1, 1, "Name = C")});
    manager->setFullScreenPanel(panel(1));
    // Switching hides the GUI elements of every panel, also those of the new full-screen panel and
    // of panels on other pages.
    EXPECT_EQ(calls("hide"), (CallLog{"hide A", "hide B", "hide C"}));
    log.clear();
    manager->Render();
    // B is drawn over the whole panel area instead of its own right half, and A on the same page
    // is not drawn at all.
    EXPECT_EQ(log, CallLog{"render B 0,0,1280,673"});

    // A full-screen panel of another page leaves the panel area empty.
    manager->setFullScreenPanel(panel(2));
    log.clear();
    manager->Render();
    EXPECT_EQ(calls("render"), CallLog{});
    // The page change ends full-screen mode by itself; otherwise the new page could stay covered
    // by, or empty because of, a panel chosen earlier.
    manager->nextPage();
    EXPECT_EQ(manager->getFullScreenPanel(), nullptr);
    log.clear();
    manager->Render();
    EXPECT_EQ(log, CallLog{"render C 0,0,1280,673"});
    manager->setFullScreenPanel(nullptr);
}

TEST_F(PanelManagerTest, ManualWindowStopsPanelDrawing) {
    load({panelSection(0, false, 0, 0, 0, 0, 1, 1, "Name = A")});
    // While the manual is shown, Render has to leave out the panels, although the page and the
    // list are unchanged.
    manager->setManualVisible();
    manager->Render();
    EXPECT_EQ(calls("render"), CallLog{});
}

TEST_F(PanelManagerTest, PagesWrapBothWaysAndEveryPanelHearsTheChange) {
    load({panelSection(0, false, 0, 0, 0, 0, 1, 1, "Name = A"), panelSection(1, false, 2, 0, 0, 0, 1, 1, "Name = B")});
    // Panels on pages 0 and 2 make three pages: the count follows the highest page number, and the
    // empty page 1 is part of the round.
    ASSERT_EQ(manager->getPageCount(), 3);
    struct Step {
        bool next;
        int page;
    };
    // Starting at page 0, the first step goes back past the beginning to 2 and the next one
    // forward past the end to 0; the rest walks the full round and back again.
    for (const Step& s :
         {Step{false, 2}, Step{true, 0}, Step{true, 1}, Step{true, 2}, Step{true, 0}, Step{false, 2}, Step{false, 1}}) {
        log.clear();
        s.next ? manager->nextPage() : manager->previousPage();
        EXPECT_EQ(manager->getCurrentPage(), s.page);
        // Both panels are told at each step, also when neither is on the new page, so a panel can
        // react to being left as well as to being shown.
        EXPECT_EQ(log, (CallLog{"page A", "page B"}));
    }

    manager->unload(false);
    load({panelSection(0, false, 0, 0, 0, 0, 1, 1, "Name = A")});
    manager->previousPage();
    manager->nextPage();
    EXPECT_EQ(manager->getCurrentPage(), 0);
    // With a single page both calls end on the same page, yet each still sends its notification.
    EXPECT_EQ(log, (CallLog{"page A", "page A"}));
}

TEST_F(PanelManagerTest, PagePreviewMapsTheWholeScreenHeight) {
    // Screen 1280 x 720; preview rectangle 100,50 - 420,230 (320 x 180, a quarter).
    load({panelSection(0, false, 0, 0, 0, 0, 0.5, 1, "Name = A\nOwnPreview = 1"),
          panelSection(1, false, 1, 0, 0.25, 0.5, 1, 1, "Name = B\nOwnPreview = 1"),
          panelSection(2, false, 1, 0, 0, 0, 0.1, 0.1, "Name = C")});
    const irr::core::rect<int> box(100, 50, 420, 230);
    // The offset counts from the current page, 0 here, and wraps over the two pages in both
    // directions. For -3 the C++ remainder by 2 would be -1, so the result has to be brought back
    // into range to reach page 1.
    struct Case {
        int offset;
        CallLog expected;
    };
    // Page 1 rows: B 336..673 -> 50 + 336/4 = 134, 50 + 673/4 = 218.25; C keeps the default
    // preview and so reaches its factory's one-argument form.
    const Case cases[] = {{0, {"preview A 100,50,260,218"}},
                          {1, {"preview B 180,134,420,218", "factory-preview 100,50,132,66"}},
                          {-1, {"preview B 180,134,420,218", "factory-preview 100,50,132,66"}},
                          {-3, {"preview B 180,134,420,218", "factory-preview 100,50,132,66"}},
                          {2, {"preview A 100,50,260,218"}}};
    // A ends at row 50 + 673 / 4 = 218, not at the box's bottom 230: the rest of the box is the
    // bar below the panel area. C is 128 x 67 pixels on the screen and becomes 32 x 16 in the box,
    // 100,50 to 132,66.
    for (const Case& c : cases) {
        log.clear();
        manager->renderPagePreview(box, c.offset);
        EXPECT_EQ(log, c.expected) << c.offset;
    }
}

TEST_F(PanelManagerTest, UnloadAndScreenChangeKeepThePage) {
    const std::vector<std::string> layout = {panelSection(0, false, 0, 0, 0, 0, 1, 1, "Name = A"),
                                             panelSection(1, false, 2, 0, 0, 0, 1, 1, "Name = B")};
    load(layout);
    // The pointer is kept to show that the same chart object survives the screen change, while the
    // panels around it are made anew.
    ExtendedChart* chart = manager->getChart();
    ASSERT_NE(chart, nullptr);
    manager->nextPage();
    manager->nextPage();
    ASSERT_EQ(manager->getCurrentPage(), 2);

    // This reloads the layout through the manager and not through the fixture's load, so the log
    // still holds the deletions checked below.
    manager->OnScreenChanged(&ini);
    EXPECT_EQ(manager->getCurrentPage(), 2);
    EXPECT_EQ(manager->getPanels().size(), 2u);
    EXPECT_EQ(manager->getChart(), chart);
    EXPECT_EQ(calls("delete"), (CallLog{"delete A", "delete B"}));
    // The resize lock must not stay set after the reload is finished.
    EXPECT_FALSE(context->isResizeLocked());

    // unload keeps the page count and, without the chart flag, the chart.
    manager->unload(false);
    EXPECT_TRUE(manager->getPanels().empty());
    EXPECT_EQ(manager->getMenu(), nullptr);
    EXPECT_EQ(manager->getAttitudeOverlay(), nullptr);
    // The page count is not reset with the panels, so it is no sign of a loaded layout; the empty
    // panel list is.
    EXPECT_EQ(manager->getPageCount(), 3);
    EXPECT_EQ(manager->getChart(), chart);

    // A layout without that page falls back to the start page.
    manager->loadPanelSettingsFromIni(&ini, nullptr, false, false);
    manager->nextPage();
    IniFile smaller;
    // Only the first section remains, which leaves one page, so no later page can be kept.
    smaller.setFromString(("PanelCount = 1\n" + layout[0]).c_str());
    manager->OnScreenChanged(&smaller);
    EXPECT_EQ(manager->getCurrentPage(), 0);
    EXPECT_EQ(manager->getPageCount(), 1);
    manager->unload(true);
    // Passing true also deletes the chart, and the getter then gives null and not an old pointer.
    EXPECT_EQ(manager->getChart(), nullptr);
}

TEST_F(PanelManagerTest, ScreenChangeBeforeAnyLayoutLoadsOnlyTheFont) {
    IniFile settings;
    // The text does contain a valid panel section, so an empty list below shows that the layout
    // was left alone and not that there was nothing to load.
    settings.setFromString(("font = Roboto\nPanelCount = 1\n" + panelSection(0, false, 0, 0, 0, 0, 1, 1)).c_str());
    manager->OnScreenChanged(&settings);
    // Without an earlier load a screen change does not start one; loading the layout remains the
    // task of whoever starts the program.
    EXPECT_FALSE(manager->isLayoutLoaded());
    EXPECT_TRUE(manager->getPanels().empty());
    EXPECT_NE(manager->getFlexibleFont(), nullptr);
}

TEST_F(PanelManagerTest, LoadCreatesTheChartOnceAndReportsThreeSteps) {
    CountingProgress progress;
    IniFile empty;
    // The settings are empty, so these steps come from the load itself and not from panels. The
    // chart is made here as well, without any panel needing it.
    manager->loadPanelSettingsFromIni(&empty, &progress, true, false);
    ExtendedChart* chart = manager->getChart();
    ASSERT_NE(chart, nullptr);
    EXPECT_GE(progress.steps, 3);
    const int stepsOfTheLoad = progress.steps;

    // A reload keeps the chart container unless it was unloaded with it; without a callback the
    // standard one reports.
    manager->unload(false);
    manager->loadPanelSettingsFromIni(&empty, nullptr, false, true);
    EXPECT_EQ(manager->getChart(), chart);
    // The count stays as it was: the manager does not go on using the callback of an earlier load,
    // which may no longer exist by then.
    EXPECT_EQ(progress.steps, stepsOfTheLoad);
    // Called once with a chart and once more after the chart has gone; both have to work.
    manager->OnMustFreeMemory();
    manager->unload(true);
    EXPECT_EQ(manager->getChart(), nullptr);
    manager->OnMustFreeMemory();
}

TEST_F(PanelManagerTest, NotificationsReachThePanelsInListOrder) {
    // Before a layout nothing is reached, the menu neither.
    manager->OnProcedureChanged();
    manager->OnSensorChanged();
    manager->OnChartChanged();
    EXPECT_TRUE(log.empty());

    load({panelSection(0, false, 0, 0, 0, 0, 1, 1, "Name = A"), panelSection(1, false, 3, 0, 0, 0, 1, 1, "Name = B")});
    // B lies on page 3 and page 0 is shown, yet B gets each notification too: state changes
    // concern all panels, not only the visible ones.
    manager->OnChartChanged();
    manager->OnChartStyleChanged();
    manager->OnProcedureChanged();
    manager->OnTerrainMeshExchanged();
    manager->OnFISDataChanged(true);
    manager->applyOptimizedSettings(IPanel::IFR);
    manager->hideAllPanelGUI();
    // The sensor change adds no entry for the panels, so the log ends with the two hide calls.
    manager->OnSensorChanged();
    EXPECT_EQ(log,
              (CallLog{"chart A", "chart B", "style A", "style B", "procedure A", "procedure B", "terrainMesh A",
                       "terrainMesh B", "fis A 1", "fis B 1", "optimized A 3", "optimized B 3", "hide A", "hide B"}));
}

TEST_F(PanelManagerTest, PublishedValuesAndPanelLookups) {
    EXPECT_EQ(manager->getInterestingPoint(), nullptr);
    // The point is a local variable that is changed after the call, which would show at once if
    // the manager kept only its address.
    ChartPosition point{11.5, 48.25};
    manager->setInterestingPoint(&point);
    point.latitude = 0;  // a copy is kept
    ASSERT_NE(manager->getInterestingPoint(), nullptr);
    EXPECT_EQ(manager->getInterestingPoint()->latitude, 48.25);
    load({panelSection(0, false, 0, 0, 0, 0, 1, 1, "Name = A")});
    EXPECT_EQ(manager->getInterestingPoint(), nullptr);  // a load clears it
    manager->setInterestingPoint(&point);
    manager->setInterestingPoint(nullptr);
    EXPECT_EQ(manager->getInterestingPoint(), nullptr);

    EXPECT_TRUE(manager->isValidPanel(panel(0)));
    // A real panel object that was never added to the list: the lookup goes by membership, so an
    // existing object is not enough.
    FakePanel stranger("X", nullptr);
    EXPECT_FALSE(manager->isValidPanel(&stranger));
    EXPECT_FALSE(manager->isValidPanel(nullptr));
    EXPECT_NE(manager->getTerrainManager(), nullptr);  // the chart makes it at its load
}

TEST_F(PanelManagerTest, OverlapFreeSpanAtAColumn) {
    // Screen 1280 x 720, panel area rows 0..673. A is the full area; B (rows 168..336) and
    // C (rows 504..673) lie on it later in the list; D is on another page.
    load({panelSection(0, false, 0, 0, 0, 0, 1, 1, "Name = A"),
          panelSection(1, false, 0, 0, 0.25, 0.25, 0.5, 0.5, "Name = B"),
          panelSection(2, false, 0, 0, 0.375, 0.75, 0.75, 1, "Name = C"),
          panelSection(3, false, 1, 0, 0, 0, 1, 1, "Name = D")});
    // At each column the panels that lie later in the list on the same page cut rows off A; the
    // larger remaining part, above or below them, is returned.
    struct Case {
        int x;
        int top, bottom;
    };
    const Case cases[] = {
        {100, 0, 673},    // nothing over it
        {320, 336, 673},  // B's left edge: the larger part below it
        {400, 336, 673},  // B alone
        {500, 0, 168},    // B and C: the span from B's top to C's bottom is covered, above is larger
        {700, 0, 504},    // C alone covers the bottom
        {960, 0, 504},    // C's right edge counts
        {961, 0, 673},
    };
    // Column 400 meets B only: 168 rows are free above and 337 below, so the part below wins.
    // Column 500 meets B and C, which count as one block from 168 to 673; the gap between them,
    // 336 to 504, is not offered. Both edges belong to a panel, so 960 is still covered by C and
    // 961 is not.
    for (const Case& c : cases) {
        // Values outside any result make it visible if the call writes nothing.
        int top = -1, bottom = -1;
        manager->getYOverlapFreeBoundaries(top, bottom, panel(0), c.x);
        EXPECT_EQ(top, c.top) << c.x;
        EXPECT_EQ(bottom, c.bottom) << c.x;
    }
    // The later panel is not covered by the earlier one; D shares no page.
    int top = 0, bottom = 0;
    // B's own rows come back unchanged, although A covers the same column, because A is drawn
    // before B.
    manager->getYOverlapFreeBoundaries(top, bottom, panel(1), 400);
    EXPECT_EQ(top, 168);
    EXPECT_EQ(bottom, 336);
    manager->getYOverlapFreeBoundaries(top, bottom, panel(3), 400);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(bottom, 673);
    // A pointer that is no loaded panel leaves the values alone.
    top = 7, bottom = 9;
    FakePanel stranger("X", nullptr);
    // Callers therefore have to preset both values if the pointer might not be a loaded panel.
    manager->getYOverlapFreeBoundaries(top, bottom, &stranger, 400);
    EXPECT_EQ(top, 7);
    EXPECT_EQ(bottom, 9);
}

TEST_F(PanelManagerTest, EqualSpansTakeThePartBelow) {
    // B covers rows 224..449 of A (0..673): 224 rows free above and below.
    load({panelSection(0, false, 0, 0, 0, 0, 1, 1, "Name = A"),
          panelSection(1, false, 0, 0, 0, 0.333, 1, 0.6672, "Name = B")});
    int top = 0, bottom = 0;
    manager->getYOverlapFreeBoundaries(top, bottom, panel(0), 10);
    // The rows are checked first because the case depends on them: 0.6672 * 673 = 449.03 gives 449
    // and so 673 - 449 = 224 rows below, as many as above. With 0.667 the edge would be 448 and
    // there would be no tie.
    EXPECT_EQ(manager->getPanelRects()[1].UpperLeftCorner.Y, 224);
    EXPECT_EQ(manager->getPanelRects()[1].LowerRightCorner.Y, 449);
    EXPECT_EQ(top, 449);
    EXPECT_EQ(bottom, 673);
}

TEST_F(PanelManagerTest, OverlaysSwitchedByTheirCallers) {
    // PanelCount is 0 here, so whatever is drawn later comes from the overlays and not from a
    // panel.
    load({});
    ASSERT_NE(manager->getAttitudeOverlay(), nullptr);
    auto recording = std::make_unique<DrawerRecording>();
    // A reference into the recording object, so it must not be used once that object has been
    // reset further down.
    std::vector<Drawer2DCall>& drawn = recording->draws;
    manager->RenderAfterGUI();
    EXPECT_TRUE(drawn.empty());  // both start off
    irr::core::rect<int> place(10, 20, 210, 220);
    manager->setAttitudeIndicatorOverlay(true, &place);
    manager->RenderAfterGUI();
    EXPECT_FALSE(drawn.empty());
    // The list is emptied between the two overlays so that the compass has to produce its own
    // drawing.
    drawn.clear();
    manager->setAttitudeIndicatorOverlay(false, nullptr);
    // The compass is switched on without a rectangle and still draws.
    manager->setCompassOverlay(true, nullptr);
    manager->RenderAfterGUI();
    EXPECT_FALSE(drawn.empty());
    recording.reset();
    manager->setCompassOverlay(false, nullptr);
}

TEST_F(PanelManagerTest, MeshLoadedOnceAndKeptForVideoMemory) {
    // A single triangle is enough for one mesh buffer, and the file is made by the test, so no
    // media folder is needed.
    const std::string obj = program->app.write("tri.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    irr::scene::IMesh* mesh = manager->getMeshHWMapped(obj.c_str());
    ASSERT_NE(mesh, nullptr);
    // Checked before buffer 0 is accessed below.
    ASSERT_GT(mesh->getMeshBufferCount(), 0u);
    // The static hint tells Irrlicht that the data will not change, so it can stay in video
    // memory; vertices and indices each have their own hint.
    EXPECT_EQ(mesh->getMeshBuffer(0)->getHardwareMappingHint_Vertex(), irr::scene::EHM_STATIC);
    EXPECT_EQ(mesh->getMeshBuffer(0)->getHardwareMappingHint_Index(), irr::scene::EHM_STATIC);
    // The second request gives the same object, so callers share one mesh and must not change it
    // for themselves.
    EXPECT_EQ(manager->getMeshHWMapped(obj.c_str()), mesh);
    EXPECT_EQ(manager->getMeshHWMapped((program->app / "missing.obj").c_str()), nullptr);
}

TEST_F(PanelManagerTest, RenderTargetThatTheDriverCannotMakeIsNeverHandedOut) {
    // The null driver makes no render targets.
    int owner = 0;
    // The address of the local variable serves as the owner's identity; its value plays no part.
    // One owner can ask for several targets, told apart by the number.
    EXPECT_EQ(manager->requestRTT(&owner, 0, 256), nullptr);
    EXPECT_EQ(manager->requestRTT(&owner, 1, 256), nullptr);
    // A caller that got null may still withdraw its request in the usual way.
    manager->removeRequest(nullptr, &owner, 0);
}

TEST_F(PanelManagerTest, NoSetupFactoryStretchesItsPreviewImage) {
    struct Kind : NoSetupGUIPanelFactory {
        using NoSetupGUIPanelFactory::NoSetupGUIPanelFactory;
        // Needed only to make the class complete; this test creates no panel.
        IPanel* Create() override { return nullptr; }
    };
    Kind kind(context, "media/no-such-preview.png", "Side View");
    IniFile settings;
    // Setup reports success at once and writes nothing, so a panel of this kind can be added
    // without a form.
    EXPECT_TRUE(kind.setup(&settings, "P0"));
    EXPECT_EQ(settings.toString(), "");
    EXPECT_EQ(kind.getName(), "Side View");

    std::vector<Drawer2DCall> drawn;
    {
        DrawerRecording recording;
        // The rectangle is 130 - 30 = 100 wide and 90 - 40 = 50 high; the image is drawn once at
        // its corner and stretched to that size without keeping proportions.
        kind.renderPreview(irr::core::rect<int>(30, 40, 130, 90));
        // The calls are copied out because the recording ends with this block.
        drawn = recording.draws;
    }
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].pos, irr::core::vector2d<irr::f32>(30, 40));
    EXPECT_EQ(drawn[0].size, irr::core::dimension2d<irr::f32>(100, 50));
    EXPECT_EQ(drawn[0].pivot, irr::core::vector2d<irr::f32>(0, 0));
    EXPECT_EQ(drawn[0].rotation, 0.f);
}

namespace {
// Adds one to a counter of the test when it is deleted, which makes the manager's ownership
// visible.
class NamedFactory : public PendingPanelFactory {
public:
    NamedFactory(const char* name, int* destroyed) : PendingPanelFactory(nullptr, name), destroyed(destroyed) {}
    ~NamedFactory() override { ++*destroyed; }

private:
    // Belongs to the test, so the factory has to be deleted before that variable goes out of
    // scope.
    int* destroyed;
};
}  // namespace

TEST_F(PanelManagerTest, FactoriesKeptInFactoryIndexOrderAndDeletedWithManager) {
    int destroyed = 0;
    // A new manager without the fixture's fake kind, so that the positions start at 0 with the
    // first factory added here.
    manager.reset(new PanelManager(context));
    manager->addPanelFactory(new NamedFactory("AttitudeIndicator", &destroyed));
    manager->addPanelFactory(new NamedFactory("TurnCoordinator", &destroyed));
    manager->addPanelFactory(new NamedFactory("2D-Map", &destroyed));
    ASSERT_EQ(manager->getPanelFactories().size(), 3u);
    // The order of adding is kept and nothing is sorted by name. Stored layouts name a kind by
    // this position, so a changed order would turn their panels into other kinds.
    EXPECT_EQ(manager->getPanelFactories()[2]->getName(), "2D-Map");
    // Deleting the manager here, while the counter still exists, has to delete each factory
    // exactly once.
    manager.reset();
    EXPECT_EQ(destroyed, 3);
}

TEST_F(PanelManagerTest, DrawFPSSwitchFromGeneralSettings) {
    struct Case {
        const char* text;
        bool expected;
    };
    // Any number other than 0 counts as on, also -1. The key is read from the root only, so the
    // same key inside a section has no effect.
    const Case cases[] = {{"drawFPS = 1\n", true},
                          {"drawFPS = 0\n", false},
                          {"drawFPS = 7\n", true},
                          {"drawFPS = -1\n", true},
                          {"", false},
                          {"[P1]\ndrawFPS = 1\n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        IniFile settings;
        settings.setFromString(c.text);
        manager->unload(false);
        // Set to the opposite beforehand, so the check passes only if the load writes the value
        // itself, also when the key is missing.
        manager->drawFPS = !c.expected;
        manager->loadPanelSettingsFromIni(&settings, nullptr, false, false);
        EXPECT_EQ(manager->drawFPS, c.expected);
    }
}

TEST_F(PanelManagerTest, OneMessagePerOwner) {
    // The clock is given in microseconds, so it starts at 5000 ms, and the start times below can
    // be compared exactly.
    ManualClock clock(5000 * 1000);
    ScopedClock useClock(clock);
    int ownerA = 0;
    int ownerB = 0;

    // An owner without a message gets null, not an empty message.
    EXPECT_EQ(manager->getMessage(&ownerA), nullptr);
    manager->setMessage(&ownerA, "first", PanelManager::GREEN, 1000);
    manager->setMessage(&ownerB, "other", PanelManager::RED, -1);
    clock.advanceMilliSecs(250);
    // The second message of the same owner replaces text, colour, duration and start time
    // together. The two escaped bytes are one letter in UTF-8.
    manager->setMessage(&ownerA, "H\xC3\xB6he 1500 ft", PanelManager::GREY, 30000);

    // Three calls but two owners, so two messages.
    EXPECT_EQ(manager->getMessageCount(), 2u);
    const PanelManager::MessageContent* a = manager->getMessage(&ownerA);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text, L"H\u00f6he 1500 ft");  // UTF-8 in, wide text kept
    EXPECT_EQ(a->colour, PanelManager::GREY);
    EXPECT_EQ(a->duration, 30000);
    // The time is that of the replacing call, 5000 + 250, so the new message gets its full
    // duration and not what was left of the first.
    EXPECT_EQ(a->start, 5250u);

    const PanelManager::MessageContent* b = manager->getMessage(&ownerB);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text, L"other");
    EXPECT_EQ(b->colour, PanelManager::RED);
    // A negative duration is kept as it was given.
    EXPECT_EQ(b->duration, -1);
    // Replacing A's message leaves B's alone, including the time at which it was set.
    EXPECT_EQ(b->start, 5000u);
}

// The layout editor's model: snapping, the step, snap and move tools, clamping, the conversion
// between stored fractions and screen pixels, and the page and panel operations on the layout
// copy. The application runs on the null device; data/config.ini is never written here.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "PanelEditorTestKit.h"
#include "panels/PanelLayoutModel.h"

namespace panel_editor_model_test {

using editorkit::kAlpha;
using editorkit::kBeta;
using editorkit::panel;
using Rect = PanelLayoutModel::Rect;
using Tool = PanelLayoutModel::ToolResult;

namespace {

// The tolerance absorbs rounding from steps such as 0.3 - 0.01, which doubles can't hold exactly,
// yet stays far below the smallest tool step of 0.01.
void expectRect(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.UpperLeftCorner.X, expected.UpperLeftCorner.X, 1e-9);
    EXPECT_NEAR(actual.UpperLeftCorner.Y, expected.UpperLeftCorner.Y, 1e-9);
    EXPECT_NEAR(actual.LowerRightCorner.X, expected.LowerRightCorner.X, 1e-9);
    EXPECT_NEAR(actual.LowerRightCorner.Y, expected.LowerRightCorner.Y, 1e-9);
}

// Landscape pages 0, 1 and 2 with portrait sections in between; "name" tells sections apart.
std::string mixedLayout(int portraitPageOfP4 = 1) {
    // Section Pn gets letter n, so after a renumbering the string read back shows where each
    // original section went: "bcdefga" means that P0 is now P6.
    const char* names = "abcdefg";
    // The row number is the section number. Landscape holds P0 and P2 on page 0, P3 on page 1 and
    // P5 on page 2; portrait holds P1, P4 and P6.
    const struct {
        bool portrait;
        int page;
        int kind;
        Rect r;
    } sections[] = {
        {false, 0, kAlpha, {0, 0, 0.5, 0.5}},
        {true, 0, kAlpha, {0, 0, 1, 0.5}},
        {false, 0, kBeta, {0.5, 0, 1, 1}},
        {false, 1, kAlpha, {0, 0, 1, 1}},
        {true, portraitPageOfP4, kBeta, {0, 0, 1, 1}},
        {false, 2, kBeta, {0.2, 0.2, 0.4, 0.4}},
        {true, 3, kAlpha, {0, 0, 1, 1}},
    };
    // PanelCount belongs to no section, so it has to stand before the first panel's text.
    std::string text = "PanelCount = 7\n";
    for (int n = 0; n < 7; ++n) {
        const auto& s = sections[n];
        // The name line is appended straight after the panel's own keys and so falls into that
        // panel's section.
        text += panel(n, s.portrait, s.page, s.kind, s.r.UpperLeftCorner.X, s.r.UpperLeftCorner.Y,
                      s.r.LowerRightCorner.X, s.r.LowerRightCorner.Y) +
                "name = " + names[n] + "\n";
    }
    return text;
}

// The landscape application is started once for the suite: the model reads its layout from
// data/config.ini, so each test writes its own there and builds a fresh model over it, with the
// bar height and the scripted kinds set back to what a start gives. A test in another screen
// size gets an application of its own.
class PanelEditorModel : public ::testing::Test {
protected:
    // Runs once after the suite's last test. The pointer is cleared so that a repeated run of the
    // suite in the same process starts a new application instead of using a deleted one.
    static void TearDownTestSuite() {
        delete shared;
        shared = nullptr;
    }
    // The order matters: the toast is looked up by the model's address, so it goes while the model
    // still exists, and the model goes before `own`, which may hold the context it was built over.
    void TearDown() override {
        if (model && context) context->panelManager->removeMessage(model.get());
        model.reset();
        own.reset();
    }

    // Returns a reference that holds only until the next open() or reopen(), since both destroy
    // the current model. A test that loops over cases must fetch it anew in each round.
    PanelLayoutModel& open(const std::string& layout, irr::core::dimension2du size = {1280, 720}) {
        // The toast of the last model goes with it: a new one may take its address.
        if (model && context) context->panelManager->removeMessage(model.get());
        // Released before an application may be replaced below: assigning to `own` destroys the
        // previous one together with the context the old model was built over.
        model.reset();
        editorkit::EditorApp* app = nullptr;
        // The first open() at this size finds `shared` still null and takes the other branch,
        // which starts the application that later calls reuse.
        if (size == irr::core::dimension2du(1280, 720) && shared != nullptr) {
            app = shared;
            app->dir.write("data/config.ini", editorkit::EditorApp::configText(layout));
            // The screen rectangle test raises this to 120; without the reset, the pixel results
            // of later tests would depend on the order in which the tests run.
            app->context->recommendedButtonHeight = 80;
            // The records have to be empty for each model, because tests compare them whole:
            // adding a panel expects `setups` to hold exactly one section name, even in the third
            // case of the same test.
            for (editorkit::ScriptedKind* kind : {app->alpha, app->beta}) {
                kind->setups.clear();
                kind->loaded.clear();
                kind->previews.clear();
                kind->confirms = true;
                kind->fill = irr::video::SColor(0);
            }
        } else {
            // Held by a unique_ptr until it is clear who keeps it. The raw `app` stays valid
            // either way, since both release() and the move hand over the same object.
            auto started = std::make_unique<editorkit::EditorApp>();
            started->start(layout, size);
            app = started.get();
            // A start that failed is not kept: the next test tries again.
            if (size == irr::core::dimension2du(1280, 720) && started->context)
                shared = started.release();
            else
                own = std::move(started);
        }
        context = app->context.get();
        alpha = app->alpha;
        beta = app->beta;
        model = context ? std::make_unique<PanelLayoutModel>(context) : nullptr;
        return *model;
    }
    // Selects by writing the model's fields directly. The index is a position in the current
    // page's list, not a section number: on page 0 of mixedLayout(), select(1) means P2. It must
    // lie inside `pageRects`, and `moveMode` is left as it was.
    void select(int index) {
        model->selected = index;
        // The working rectangle is a copy, so a tool can change it while the page's list still
        // holds the old one.
        model->selectedRect = model->pageRects[static_cast<size_t>(index)];
    }
    // The "name" of each section P0, P1, ... up to PanelCount.
    std::string sectionNames() const {
        std::string names;
        // The loop trusts the stored count, so this helper is no use for the test with a
        // PanelCount of 2000000000.
        const int count = model->readNumber("", "PanelCount");
        for (int n = 0; n < count; ++n) {
            const std::string& name = model->layoutIni.get("P" + std::to_string(n), "name");
            // A section without a name yields a placeholder, so a gap in the numbering shows up at
            // its position instead of just shortening the string.
            names += name.empty() ? "_" : name;
        }
        return names;
    }
    // A fresh model over another layout in the running application.
    PanelLayoutModel& reopen(const std::string& layout) { return open(layout); }

    // Owns the 1280 x 720 application through a raw pointer, so that it outlives the single
    // fixture objects; TearDownTestSuite() deletes it. An application in another size belongs to
    // `own` and ends with its test.
    static editorkit::EditorApp* shared;
    std::unique_ptr<editorkit::EditorApp> own;
    // The context and both kinds are borrowed from the application last opened, and each open()
    // sets them again.
    Context* context = nullptr;
    editorkit::ScriptedKind* alpha = nullptr;
    editorkit::ScriptedKind* beta = nullptr;
    std::unique_ptr<PanelLayoutModel> model;
};
editorkit::EditorApp* PanelEditorModel::shared = nullptr;

// ---- Geometry ----

TEST_F(PanelEditorModel, FindClosestTakesTheNearestOtherEdgeOnTheAskedSide) {
    // The stored layout has no panels here: every case puts its rectangles straight into
    // `pageRects`.
    PanelLayoutModel& m = open("");
    struct Case {
        const char* what;
        std::vector<Rect> rects;  // entry 0 is the selected panel
        // The search starts at `value` and looks towards smaller coordinates if `below` is true,
        // otherwise towards greater ones. `fallback` is the screen border returned when no edge
        // qualifies.
        double value;
        bool xAxis;
        double fallback;
        bool below;
        double expected;
    };
    // In the last case the other panel's left edge lies 0.000005 beyond the start value, which
    // counts as the same place, so its right edge at 0.9 is taken. Without that margin a snap
    // could stick to an edge the panel already touches.
    const Case cases[] = {
        {"edges at 0.1 and 0.3 (the latter within 1e-5)",
         {{0.3, 0, 0.6, 1}, {0.1, 0, 0.3, 1}},
         0.3,
         true,
         0,
         true,
         0.1},
        {"no other panel: the border", {{0.3, 0, 0.6, 1}}, 0.3, true, 0, true, 0.0},
        {"nothing beyond 0.95: the right border", {{0.5, 0, 0.95, 1}, {0.1, 0, 0.4, 1}}, 0.95, true, 1, false, 1.0},
        {"the selected panel's own edges are never a target", {{0.3, 0, 0.6, 1}}, 0.3, true, 1, false, 1.0},
        {"an edge on the other side is not a target", {{0.3, 0, 0.6, 1}, {0.7, 0, 0.9, 1}}, 0.3, true, 0, true, 0.0},
        {"the nearer of two edges", {{0.3, 0, 0.6, 1}, {0.7, 0, 0.9, 1}}, 0.6, true, 1, false, 0.7},
        {"y edges with the y accessor", {{0, 0.4, 1, 0.8}, {0, 0.1, 1, 0.25}}, 0.4, false, 0, true, 0.25},
        {"an edge within 1e-5 is never a target", {{0.3, 0, 0.6, 1}, {0.300005, 0, 0.9, 1}}, 0.3, true, 1, false, 0.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.pageRects = c.rects;
        m.selected = 0;
        const double got =
            m.findClosest(c.value, c.xAxis ? PanelLayoutModel::xEdge : PanelLayoutModel::yEdge, c.fallback, c.below);
        // The expected values are edges or the fallback themselves, with no arithmetic on them, so
        // the tolerance can be tighter than in expectRect().
        EXPECT_NEAR(got, c.expected, 1e-12);
    }
}

TEST_F(PanelEditorModel, ToolsStepSnapAndMoveTheSelectedRectangle) {
    PanelLayoutModel& m = open("");
    // Selected 0.3 ... 0.6 x 0.2 ... 0.5; the others give x edges 0, 0.2, 0.55, 0.9 and y edges
    // 0, 0.1, 0.6, 0.9.
    const std::vector<Rect> page = {{0.3, 0.2, 0.6, 0.5}, {0.0, 0.0, 0.2, 0.1}, {0.55, 0.6, 0.9, 0.9}};
    struct Case {
        const char* tool;
        Tool result;
        Rect expected;
    };
    // One letter steps by 0.01, a doubled letter snaps to the next edge; l lowers a coordinate and
    // r raises it, also for top and bottom. "toprr" is refused because the next y edge after 0.2
    // is 0.6, under the bottom at 0.5. "movell" compares 0.3 to 0.2 (0.1) with 0.6 to 0.55 (0.05)
    // and shifts by 0.05; "moverr" compares 0.25 with 0.3 and shifts by 0.25.
    const Case cases[] = {
        {"leftl", Tool::Applied, {0.29, 0.2, 0.6, 0.5}},
        {"leftr", Tool::Applied, {0.31, 0.2, 0.6, 0.5}},
        {"rightl", Tool::Applied, {0.3, 0.2, 0.59, 0.5}},
        {"rightr", Tool::Applied, {0.3, 0.2, 0.61, 0.5}},
        {"topl", Tool::Applied, {0.3, 0.19, 0.6, 0.5}},
        {"topr", Tool::Applied, {0.3, 0.21, 0.6, 0.5}},
        {"bottoml", Tool::Applied, {0.3, 0.2, 0.6, 0.49}},
        {"bottomr", Tool::Applied, {0.3, 0.2, 0.6, 0.51}},
        {"leftll", Tool::Applied, {0.2, 0.2, 0.6, 0.5}},
        {"leftrr", Tool::Applied, {0.55, 0.2, 0.6, 0.5}},
        {"rightll", Tool::Applied, {0.3, 0.2, 0.55, 0.5}},
        {"rightrr", Tool::Applied, {0.3, 0.2, 0.9, 0.5}},
        {"topll", Tool::Applied, {0.3, 0.1, 0.6, 0.5}},
        {"toprr", Tool::Refused, {0.3, 0.2, 0.6, 0.5}},
        {"bottomll", Tool::Refused, {0.3, 0.2, 0.6, 0.5}},
        {"bottomrr", Tool::Applied, {0.3, 0.2, 0.6, 0.6}},
        {"movel", Tool::Applied, {0.29, 0.2, 0.59, 0.5}},
        {"mover", Tool::Applied, {0.31, 0.2, 0.61, 0.5}},
        {"moveu", Tool::Applied, {0.3, 0.19, 0.6, 0.49}},
        {"moved", Tool::Applied, {0.3, 0.21, 0.6, 0.51}},
        // The shorter of the two moves that put an edge onto the next edge in that direction.
        {"movell", Tool::Applied, {0.25, 0.2, 0.55, 0.5}},
        {"moverr", Tool::Applied, {0.55, 0.2, 0.85, 0.5}},
        {"moveuu", Tool::Applied, {0.3, 0.1, 0.6, 0.4}},
        {"movedd", Tool::Applied, {0.3, 0.3, 0.6, 0.6}},
        {"bhelp", Tool::NoOperation, {0.3, 0.2, 0.6, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        // All three fields are set again in each round, because an applied tool leaves a changed
        // working rectangle that the next case must not start from.
        m.pageRects = page;
        m.selected = 0;
        m.selectedRect = page[0];
        // Refused and NoOperation both leave the rectangle alone, so only the returned value tells
        // a rejected move from a name that is no geometry tool.
        EXPECT_EQ(m.applyTool(c.tool), c.result);
        expectRect(m.selectedRect, c.expected);
    }
}

TEST_F(PanelEditorModel, ToolsRefuseRectanglesBelowTheMinimumOrOutsideTheScreen) {
    PanelLayoutModel& m = open("");
    struct Case {
        const char* what;
        Rect start;
        const char* tool;
        Tool result;
    };
    // The smallest side is 0.01, and a panel may touch the border but not cross it: 0.99 + 0.01
    // ends on 1.0 and is applied, while "moved" from a bottom of 1.0 would reach 1.01 and is
    // refused.
    const Case cases[] = {
        {"0.015 wide to 0.005", {0.3, 0.2, 0.315, 0.5}, "rightl", Tool::Refused},
        {"0.03 wide to 0.02", {0.3, 0.2, 0.33, 0.5}, "rightl", Tool::Applied},
        {"left of the screen", {0.0, 0.2, 0.5, 0.5}, "movel", Tool::Refused},
        {"below the panel area", {0.3, 0.6, 0.5, 1.0}, "moved", Tool::Refused},
        {"to the right border", {0.5, 0.2, 0.99, 0.5}, "rightr", Tool::Applied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m.pageRects = {c.start};
        m.selected = 0;
        m.selectedRect = c.start;
        EXPECT_EQ(m.applyTool(c.tool), c.result);
        // A refusal must leave the start rectangle whole, not a half-applied or clamped one.
        if (c.result == Tool::Refused) expectRect(m.selectedRect, c.start);
        EXPECT_TRUE(PanelLayoutModel::isValid(m.selectedRect));
    }
}

// These functions are static and need no application, so the test does without the fixture.
TEST(PanelEditorGeometry, SanitizeKeepsTheSizeAndShiftsBackInside) {
    struct Case {
        const char* what;
        Rect in;
        Rect out;
    };
    // Both edges of an axis shift by the same amount: -0.2 ... 0.2 moves by 0.2 to 0 ... 0.4. A
    // collapsed rectangle grows up and to the left, from 0.5 ... 0.5 to 0.49 ... 0.5.
    const Case cases[] = {
        {"dragged to x1 = -0.2, 0.4 wide", {-0.2, 0.1, 0.2, 0.5}, {0.0, 0.1, 0.4, 0.5}},
        {"past the right border", {0.8, 0.1, 1.2, 0.5}, {0.6, 0.1, 1.0, 0.5}},
        {"above the panel area", {0.1, -0.3, 0.3, 0.2}, {0.1, 0.0, 0.3, 0.5}},
        {"below the panel area", {0.1, 0.9, 0.3, 1.1}, {0.1, 0.8, 0.3, 1.0}},
        {"collapsed: grown to the minimum", {0.5, 0.5, 0.5, 0.5}, {0.49, 0.49, 0.5, 0.5}},
        {"inside: unchanged", {0.1, 0.1, 0.9, 0.9}, {0.1, 0.1, 0.9, 0.9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // sanitize() changes its argument in place, hence the copy of the constant case.
        Rect r = c.in;
        PanelLayoutModel::sanitize(r);
        expectRect(r, c.out);
    }
}

TEST(PanelEditorGeometry, PixelsRoundHalfAwayFromZeroAndCoordinatesKeepSixDigits) {
    // Negative halves mirror positive ones, -2.5 to -3. The huge values check the clamping:
    // converting a double outside the range of int is undefined in C++.
    const struct {
        double in;
        int out;
    } pixels[] = {{2.5, 3}, {-2.5, -3}, {2.4999, 2}, {-0.4, 0}, {1e300, INT_MAX}, {-1e300, INT_MIN}};
    for (const auto& c : pixels) EXPECT_EQ(PanelLayoutModel::roundToPixel(c.in), c.out) << c.in;

    // Six significant digits without trailing zeros, and exponent form for very small values. 1/3
    // is stored as 0.333333, so a coordinate read back can differ slightly from the one in memory.
    const struct {
        double in;
        const char* out;
    } texts[] = {{0.5, "0.5"}, {1.0 / 3.0, "0.333333"}, {0.00001, "1e-05"}, {1.0, "1"}, {0.0, "0"}, {0.25, "0.25"}};
    for (const auto& c : texts) EXPECT_EQ(PanelLayoutModel::coordinateText(c.in), c.out) << c.in;
}

TEST_F(PanelEditorModel, ScreenRectanglesUseThePanelAreaTheMenuLeavesAtEachCall) {
    PanelLayoutModel& m = open("");  // 1280 x 720, bars 80 high: landscape panel area 0 ... 640
    struct Case {
        Rect stored;
        irr::core::rect<int> pixels;
    };
    // With an area of 1280 x 640 pixels, 2.5 / 1280 gives 2.5 pixels and rounds to 3, and 0.5 /
    // 640 gives 0.5 and rounds to 1. The negative row checks that the conversion doesn't clamp to
    // the screen.
    const Case cases[] = {
        {{0, 0, 0.5, 0.5}, {0, 0, 640, 320}},
        {{0.1, 0.1, 0.2, 0.2}, {128, 64, 256, 128}},
        {{2.5 / 1280, 0.5 / 640, 1, 1}, {3, 1, 1280, 640}},
        {{-2.5 / 1280, -0.5 / 640, 0, 0}, {-3, -1, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(m.convertToScreenRectS32(c.stored), c.pixels);

    // The menu's bars follow the button height at once.
    context->recommendedButtonHeight = 120;
    // The same model now gives 720 - 120 = 600 as the lower border, so the panel area must not be
    // cached when the model is built.
    EXPECT_EQ(m.convertToScreenRectS32({0, 0, 1, 1}), irr::core::rect<int>(0, 0, 1280, 600));
}

TEST_F(PanelEditorModel, PortraitPanelAreaStartsBelowTheTopBar) {
    PanelLayoutModel& m = open(mixedLayout(), {720, 1280});
    ASSERT_TRUE(context->portrait);
    EXPECT_EQ(m.convertToScreenRectS32({0, 0, 1, 1}), irr::core::rect<int>(0, 80, 720, 1200));
    // The area runs from 80 to 1200, which is 1120 high, so half of it lies at 80 + 560 = 640.
    EXPECT_EQ(m.convertToScreenRectS32({0.5, 0.5, 1, 1}), irr::core::rect<int>(360, 640, 720, 1200));
    // Only the portrait sections of page 0.
    EXPECT_EQ(m.pageSections, std::vector<int>{1});
    // The count is the highest page number of this orientation plus one: P6 lies on page 3, which
    // makes 4 although page 2 has no portrait panel. The same layout counts 3 pages in landscape.
    EXPECT_EQ(m.pageCount, 4);
}

TEST_F(PanelEditorModel, RewindWritesTheWorkingRectangleIntoTheSelectedSection) {
    PanelLayoutModel& m = open(mixedLayout());
    ASSERT_EQ(m.pageSections, (std::vector<int>{0, 2}));
    // Index 1 on this page is P2. The gap between index and section number shows whether the write
    // goes through `pageSections`.
    select(1);
    m.selectedRect = Rect(0.5, 1.0 / 3.0, 0.75, 0.99999);
    m.rewind(true);
    EXPECT_EQ(m.layoutIni.get("P2", "ViewPortSX"), "0.5");
    EXPECT_EQ(m.layoutIni.get("P2", "ViewPortSY"), "0.333333");
    EXPECT_EQ(m.layoutIni.get("P2", "ViewPortTX"), "0.75");
    EXPECT_EQ(m.layoutIni.get("P2", "ViewPortTY"), "0.99999");
    // After the write, the page's list and the working rectangle must agree again, since later
    // snapping and selecting read the list.
    expectRect(m.pageRects[1], m.selectedRect);
    EXPECT_EQ(m.layoutIni.get("P0", "ViewPortTX"), "0.5") << "the other panel keeps its rectangle";
}

TEST_F(PanelEditorModel, TypedCoordinatesArePercentAndRefusedWhenInvalid) {
    PanelLayoutModel& m = open("");
    struct Case {
        const char* box;
        const wchar_t* text;
        Tool result;
        Rect expected;
    };
    const Rect start(0.1, 0.2, 0.3, 0.4);
    // Percent are divided by 100: "40" becomes 0.4 and "55.25" becomes 0.5525. Reading "abc" as 0
    // would give a valid rectangle with its left edge on the border, so only the refusal reveals
    // the bad text.
    const Case cases[] = {
        {"righttext", L"150", Tool::Refused, start},
        {"righttext", L"40", Tool::Applied, {0.1, 0.2, 0.4, 0.4}},
        {"lefttext", L"abc", Tool::Refused, start},  // no number: not read as 0
        {"bottomtext", L"", Tool::Refused, start},
        {"bottomtext", L"150", Tool::Refused, start},
        {"toptext", L"39.5", Tool::Refused, start},                 // 0.005 high
        {"bottomtext", L"55.25", Tool::Applied, {0.1, 0.2, 0.3, 0.5525}},
        {"othertext", L"10", Tool::NoOperation, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        m.pageRects = {start};
        m.selected = 0;
        m.selectedRect = start;
        EXPECT_EQ(m.applyTypedCoordinate(c.box, c.text), c.result);
        expectRect(m.selectedRect, c.expected);
    }
    // A refusal says what the edge may take, the other edges as they are, and what it keeps.
    m.selectedRect = start;
    // The limits come from the opposite edge and the minimum size: the top is at 20, so the bottom
    // may start at 21. For the left edge below, the right one at 30 allows up to 29.
    EXPECT_EQ(m.typedCoordinateRefusal("bottomtext"),
              L"Error: Bottom must be a number from 21.00 to 100.00 (percent of the page, inside it and 1 from the "
              L"opposite edge); it stays at 40.00.");
    EXPECT_EQ(m.typedCoordinateRefusal("lefttext"),
              L"Error: Left must be a number from 0.00 to 29.00 (percent of the page, inside it and 1 from the "
              L"opposite edge); it stays at 10.00.");
    // A name that is no coordinate box has no message, matching the NoOperation it gets above.
    EXPECT_EQ(m.typedCoordinateRefusal("othertext"), L"");
}

// ---- Pages and panels ----

TEST_F(PanelEditorModel, PagesWrapAroundAndANewPageCountsOnlyOnceItHoldsAPanel) {
    PanelLayoutModel& m = open(mixedLayout());
    EXPECT_EQ(m.pageCount, 3);
    EXPECT_EQ(m.currentPage, 0);
    // Going back from page 0 wraps to the last page, 3 - 1 = 2, where P5 is the only landscape
    // panel.
    m.previousPage();
    EXPECT_EQ(m.currentPage, 2);
    EXPECT_EQ(m.pageSections, std::vector<int>{5});
    m.nextPage();
    EXPECT_EQ(m.currentPage, 0);
    EXPECT_EQ(m.pageSections, (std::vector<int>{0, 2}));

    m.newPage();
    EXPECT_EQ(m.currentPage, 3);
    // The new page exists in the model's own count only; the count taken from the layout copy
    // below is still 3.
    EXPECT_EQ(m.pageCount, 4);
    EXPECT_TRUE(m.pageSections.empty());
    EXPECT_EQ(m.selected, -1);
    EXPECT_EQ(context->panelManager->calcPageCountFromIni(&m.layoutIni), 3) << "nothing was written for it";
}

TEST_F(PanelEditorModel, AddingAPanelRunsItsSettingsAndPlacesItInTheUpperLeftQuarter) {
    struct Case {
        const char* what;
        std::string layout;
        bool confirms;
        const char* section;
        const char* panelCount;
    };
    const Case cases[] = {
        {"confirmed", mixedLayout(), true, "P7", "8"},
        {"cancelled", mixedLayout(), false, "P7", "7"},
        {"no PanelCount: the first section", "", true, "P0", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PanelLayoutModel& m = reopen(c.layout);
        // Setting the page number alone leaves the lists of the old page in place; recalc()
        // rebuilds them for page 1.
        m.currentPage = 1;
        m.recalc();
        // Has to follow reopen(), which sets `confirms` back to true.
        beta->confirms = c.confirms;
        m.addPanel(kBeta);
        // The settings run on the future section name before the panel counts as added, so the
        // setup is recorded in the cancelled case too.
        EXPECT_EQ(beta->setups, std::vector<std::string>{c.section});
        EXPECT_EQ(m.layoutIni.get("", "PanelCount"), c.panelCount);
        if (!c.confirms) {
            // Cancelling must leave nothing behind under the new name, or a later panel with that
            // number would inherit it.
            EXPECT_EQ(m.layoutIni.get(c.section, "FactoryIndex"), "");
            continue;
        }
        // The whole section is compared, so an extra key fails as well as a missing one. The
        // starting coordinates are stored as "0.0", not as the "0" that coordinateText() would
        // give.
        const IniSectionMap expected = {{"FactoryIndex", "22"}, {"FactoryName", "Beta"}, {"Page", "1"},
                                        {"Portrait", "0"},      {"ViewPortSX", "0.0"},   {"ViewPortSY", "0.0"},
                                        {"ViewPortTX", "0.5"},  {"ViewPortTY", "0.5"},   {"marker", "Beta"}};
        EXPECT_EQ(m.layoutIni.getSection(c.section), expected);
        // Skipping the first character turns "P7" into 7. The new section has the highest number
        // and therefore comes last in the page's list.
        EXPECT_EQ(m.pageSections.back(), std::stoi(c.section + 1)) << "the page shows it";
        EXPECT_EQ(m.selected, -1);
    }
}

TEST_F(PanelEditorModel, DuplicateLaysACopyOverTheSourceAndSelectsIt) {
    PanelLayoutModel& m = open(mixedLayout());
    select(1);  // P2, Beta
    // Set to false first, so that the check for true below proves that duplicating switches the
    // mode.
    m.moveMode = false;
    m.duplicateSelected();
    EXPECT_EQ(m.layoutIni.get("", "PanelCount"), "8");
    // The copy takes the old PanelCount, 7, as its number and shares every key with its source,
    // the name included.
    EXPECT_EQ(m.layoutIni.getSection("P7"), m.layoutIni.getSection("P2"));
    EXPECT_EQ(m.pageSections, (std::vector<int>{0, 2, 7}));
    EXPECT_EQ(m.selected, 2);
    EXPECT_TRUE(m.moveMode);
    expectRect(m.selectedRect, Rect(0.5, 0, 1, 1));
    const PanelManager::MessageContent* toast = context->panelManager->getMessage(model.get());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text, L"Beta");
    EXPECT_EQ(toast->duration, 1500);
}

TEST_F(PanelEditorModel, BringToFrontGivesThePanelTheHighestSectionNumber) {
    struct Case {
        int page;
        int index;  // in the page's list
        const char* order;
    };
    // The numbering runs through both orientations and all pages, so portrait sections move down
    // as well. For P3, the letters e, f and g move from P4 ... P6 to P3 ... P5 and d ends on P6.
    const Case cases[] = {
        {0, 0, "bcdefga"},  // P0 goes last, every later section moves down by one
        {2, 0, "abcdegf"},  // P5
        {1, 0, "abcefgd"},  // P3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        PanelLayoutModel& m = reopen(mixedLayout());
        m.currentPage = c.page;
        m.recalc();
        select(c.index);
        m.bringSelectedToFront();
        EXPECT_EQ(sectionNames(), c.order);
        EXPECT_EQ(m.layoutIni.get("", "PanelCount"), "7");
        // The reordering must not leave an additional section behind the last counted one.
        EXPECT_FALSE(m.layoutIni.isSectionAvailable("P7"));
        // The list positions have changed, so an index kept from before could point to another
        // panel.
        EXPECT_EQ(m.selected, -1);
    }
}

TEST_F(PanelEditorModel, BringingTheHighestSectionToFrontChangesNothing) {
    PanelLayoutModel& m = open("PanelCount = 2\n" + panel(0, false, 0, kAlpha, 0, 0, 1, 1) + "name = a\n" +
                               panel(1, false, 0, kBeta, 0, 0, 0.5, 0.5) + "name = b\n");
    ASSERT_EQ(m.pageSections, (std::vector<int>{0, 1}));
    // P1 already has the highest number, the boundary case in which no section has to move.
    select(1);
    m.bringSelectedToFront();
    EXPECT_EQ(sectionNames(), "ab");
}

TEST_F(PanelEditorModel, MoveToNextPageShowsThatPageWithThePanelSelected) {
    PanelLayoutModel& m = open(mixedLayout());
    select(0);  // P0
    m.moveSelectedToNextPage();
    EXPECT_EQ(m.currentPage, 1);
    EXPECT_EQ(m.layoutIni.get("P0", "Page"), "1");
    // The list is ordered by section number, so P0 comes before P3 and its index on the new page
    // is 0. The selection follows the panel, not the old position.
    EXPECT_EQ(m.pageSections, (std::vector<int>{0, 3}));
    EXPECT_EQ(m.selected, 0);
    EXPECT_TRUE(m.moveMode);

    // From the last page it wraps to page 0.
    m.currentPage = 2;
    m.recalc();
    select(0);  // P5
    // Page 2 is the last of 3, so the next one is (2 + 1) wrapped to 0, where P5 joins P2.
    m.moveSelectedToNextPage();
    EXPECT_EQ(m.currentPage, 0);
    EXPECT_EQ(m.layoutIni.get("P5", "Page"), "0");
}

TEST_F(PanelEditorModel, RemovingAPanelRenumbersAndClosesAPageEmptyInBothOrientations) {
    struct Case {
        const char* what;
        bool portraitOnPage1;
        const char* names;
        const char* page2PanelNow;  // the Page of the former landscape page-2 panel
        int pageCount;
    };
    // With P4 on page 5, removing P3 empties page 1 for both orientations, so the page closes and
    // the later landscape panel goes from page 2 to 1. With P4 on page 1, the page stays, though
    // it shows nothing in landscape.
    const Case cases[] = {
        {"page 1 still holds a portrait panel", true, "abcefg", "2", 3},
        {"page 1 empty in both orientations", false, "abcefg", "1", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PanelLayoutModel& m = reopen(mixedLayout(c.portraitOnPage1 ? 1 : 5));
        m.currentPage = 1;
        m.recalc();
        ASSERT_EQ(m.pageSections, std::vector<int>{3});
        // This is an index into the page's list, the value the dialog keeps while its question is
        // open; here the test sets it directly.
        m.pendingDeleteIndex = 0;
        m.removePendingPanel();
        EXPECT_EQ(sectionNames(), c.names);
        EXPECT_EQ(m.layoutIni.get("", "PanelCount"), "6");
        EXPECT_FALSE(m.layoutIni.isSectionAvailable("P6"));
        // The former P5 is called P4 by now, because P3 was taken out before it.
        EXPECT_EQ(m.layoutIni.get("P4", "Page"), c.page2PanelNow);
        EXPECT_EQ(m.pageCount, c.pageCount);
        EXPECT_EQ(m.currentPage, 1);
        // Cleared after use, so that the index can't remove a second panel.
        EXPECT_EQ(m.pendingDeleteIndex, -1);
    }
}

TEST_F(PanelEditorModel, RemovingAPageMovesOnlyThisOrientationsLaterPagesDown) {
    PanelLayoutModel& m = open(mixedLayout());
    m.currentPage = 1;
    m.recalc();
    // Capturing starts right before the call and ends right after it, so the text holds the output
    // of this removal alone. Each start needs its matching GetCapturedStdout().
    testing::internal::CaptureStdout();
    m.removeCurrentPage();
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("holeCount: 1"), std::string::npos) << console;
    EXPECT_EQ(sectionNames(), "abcefg");
    EXPECT_EQ(m.layoutIni.get("", "PanelCount"), "6");
    // Sections are renumbered first in the reader's mind: P4 is the former P5, while P3 and P5
    // below are the former portrait P4 and P6. Unlike the removal of a single panel, this shifts
    // pages in one orientation only.
    EXPECT_EQ(m.layoutIni.get("P4", "Page"), "1") << "the landscape page 2 became page 1";
    EXPECT_EQ(m.layoutIni.get("P3", "Page"), "1") << "portrait pages stay";
    EXPECT_EQ(m.layoutIni.get("P5", "Page"), "3");
    EXPECT_EQ(m.pageCount, 2);
    EXPECT_EQ(m.currentPage, 1);
    EXPECT_EQ(m.pageSections, std::vector<int>{4});
}

TEST_F(PanelEditorModel, RemovingTheOnlyPageLeavesOneEmptyPage) {
    PanelLayoutModel& m =
        open("PanelCount = 2\n" + panel(0, false, 0, kAlpha, 0, 0, 1, 1) + panel(1, false, 0, kBeta, 0, 0, 0.5, 0.5));
    m.removeCurrentPage();
    EXPECT_EQ(m.layoutIni.get("", "PanelCount"), "0");
    EXPECT_FALSE(m.layoutIni.isSectionAvailable("P0"));
    EXPECT_FALSE(m.layoutIni.isSectionAvailable("P1"));
    // The page count never drops to 0 here, so page 0 stays a valid current page even with no
    // panels stored.
    EXPECT_EQ(m.pageCount, 1);
    EXPECT_EQ(m.currentPage, 0);
    EXPECT_TRUE(m.pageSections.empty());
}

TEST_F(PanelEditorModel, ASectionWithoutAKnownKindIsShownButNeverUsedAsAnIndex) {
    // The kinds are numbered from 0 with Beta at 22, so 99 lies beyond the list and -3 before it.
    // Both sections still have a rectangle and a page and are therefore listed.
    PanelLayoutModel& m =
        open("PanelCount = 2\n" + panel(0, false, 0, 99, 0, 0, 1, 1) + panel(1, false, 0, -3, 0, 0, 0.5, 0.5));
    ASSERT_EQ(m.pageSections, (std::vector<int>{0, 1}));
    for (int i : {0, 1}) {
        select(i);
        EXPECT_EQ(m.factoryOfSection(m.getSection(i)), nullptr);
        EXPECT_EQ(m.kindNameOfSection(m.getSection(i)), "unknown panel");
        // Opening the settings and showing the name both need a factory. Without one they must
        // return with no effect, which the missing toast confirms.
        m.openSelectedSettings();
        m.setSelectedToast();
        EXPECT_EQ(context->panelManager->getMessage(model.get()), nullptr);
    }
    // It can still be removed.
    m.pendingDeleteIndex = 0;
    m.removePendingPanel();
    EXPECT_EQ(m.layoutIni.get("", "PanelCount"), "1");
    // The former P1 moves down to P0 with its odd index stored unchanged: renumbering copies the
    // value and doesn't correct it.
    EXPECT_EQ(m.layoutIni.get("P0", "FactoryIndex"), "-3");
}

TEST_F(PanelEditorModel, AHugeStoredPanelCountNeitherHangsNorLeavesEmptySections) {
    // Stored while the program runs: a start would take such a file for a damaged one.
    open("");
    PanelLayoutModel& m = reopen("PanelCount = 2000000000\n" + panel(0, false, 0, kAlpha, 0, 0, 1, 1) +
                                 panel(1, false, 0, kBeta, 0, 0, 0.5, 0.5) + "name = b\n");
    // A loop over the stored count would hang here; the test's time-out catches that.
    select(0);
    // Each of the next calls renumbers or removes sections, so each must limit its work to
    // sections that exist rather than to the stored count.
    m.bringSelectedToFront();
    m.pendingDeleteIndex = 0;
    m.removePendingPanel();
    m.removeCurrentPage();
    // Only two panels existed, so numbers 0 to 3 cover them and the places just behind. Moving a
    // section that doesn't exist could create an empty one there, which the check inside would
    // catch.
    for (int n = 0; n < 4; ++n) {
        const std::string section = "P" + std::to_string(n);
        if (m.layoutIni.isSectionAvailable(section)) {
            EXPECT_FALSE(m.layoutIni.getSection(section).empty()) << section;
        }
    }
}

}  // namespace

}  // namespace panel_editor_model_test

// The map's chart pass on the test clock: the render-target grid's size and geometry, the pass
// drawn a time slice at a time and resumed where it stopped, the order of symbols, texts and
// hooks, the static-data filter, the fit test with its altitude check, the restart hold-off and
// the slice budgets, and direct mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "DrawerRecording.h"
#include "FakeTexture.h"
#include "MapChartKit.h"
#include "MapTestContext.h"
#include "common/timing.h"
#include "core/Context.h"
#include "map2d/Map2D.h"

namespace {

class RttTestMap : public Map2D {
public:
    RttTestMap(Context* context, IChart* chart) : Map2D(context), chart(chart) {}
    IChart* getChart() override { return chart; }
    double getAltitude() override { return altitude; }
    IChart* chart;
    double altitude = 0.0;
};

constexpr int kRttElements = 100;

struct Map2DRTTPass : ::testing::Test {
    Map2DRTTPass() : clockScope(clock), renderer(&clock), map(app.context.get(), &chart) {
        app.context->getChartElementRenderer()[IChartElement::AIRPORT] = &renderer;
        const int west = chart.addLeaf({9.0, 48.5}, {9.5, 48.0});
        const int east = chart.addLeaf({9.5, 48.5}, {10.0, 48.0});
        // 60 elements in the western leaf, 40 in the eastern one; priority id % 3.
        for (int k = 0; k < kRttElements; ++k) {
            const double lon = k < 60 ? 9.01 + k * 0.008 : 9.51 + (k - 60) * 0.012;
            chart.addElement(k < 60 ? west : east, IChartElement::AIRPORT, {lon, 48.25});
            renderer.priorities[lon] = k % 3;
        }
        // 1280 x 720 panel on the whole screen over 9.5 E 48.25 N, about 0.75 degrees high.
        map.setView({9.5, 48.25}, 720 / 83396.20525904474, 1280, 720);
        map.rttTiles = {{&target}};
        map.rttColumns = map.rttRows = 1;
        map.rttSize = 2048;
    }
    ~Map2DRTTPass() override { app.context->getChartElementRenderer()[IChartElement::AIRPORT] = nullptr; }

    // The ids in the order a pass draws them: by priority, then as filed.
    static std::vector<std::string> expectedOrder(const char* prefix) {
        std::vector<std::string> order;
        for (int p = 0; p < 3; ++p)
            for (int k = p; k < kRttElements; k += 3) order.push_back(prefix + std::to_string(k));
        return order;
    }

    MapTestApp app;
    ManualClock clock{1000000};
    ScopedClock clockScope;
    mapkit::KitChart chart;
    mapkit::RecordingRenderer renderer;
    FakeTexture target{irr::core::dimension2d<irr::u32>(2048, 2048)};
    RttTestMap map;
};

}  // namespace

TEST(Map2DRTTSizing, TargetEdgeAndGridFromScreenPanelAndTextureLimit) {
    struct Case {
        int screenW, screenH;
        unsigned maxTexture;
        int panelW, panelH;
        int size, columns, rows;
    } cases[] = {
        {1920, 1080, 8192, 1920, 1080, 4096, 1, 1},
        {1920, 1080, 2048, 1920, 1080, 2048, 2, 2},  // more, smaller targets: z = ceil(2472.9 / 2048)
        {1280, 720, 8192, 1280, 720, 2048, 1, 1},    // 2560 lies nearer 2048 than 4096
        {1280, 720, 1024, 640, 720, 1024, 2, 2},     // a half-screen panel under a small limit
        {1280, 720, 0, 1280, 720, 2048, 1, 1},       // no limit known
        {800, 600, 3000, 800, 600, 2048, 1, 1},      // the limit is taken down to a power of two
    };
    for (const Case& c : cases) {
        const int size = Map2D::calcRTTSize(c.screenW, c.screenH, c.maxTexture, c.maxTexture);
        EXPECT_EQ(size, c.size) << c.screenW << "x" << c.screenH << " limit " << c.maxTexture;
        int columns = 0, rows = 0;
        Map2D::calcRTTGrid(c.panelW, c.panelH, size, columns, rows);
        EXPECT_EQ(columns, c.columns) << c.panelW << "x" << c.panelH;
        EXPECT_EQ(rows, c.rows) << c.panelW << "x" << c.panelH;
    }
    EXPECT_EQ(Map2D::calcRTTSize(0, 0, 0, 0), 0);
}

TEST(Map2DRTTSizing, HoldOffAndSliceBudgets) {
    Map2D map(nullptr);
    const std::pair<double, double> holdOffs[] = {{1000.0, 0.35}, {100.1, 0.35}, {100.0, 0.25},
                                                  {3.0, 0.25},    {2.99, -1.0},  {0.01, -1.0}};
    for (const auto& c : holdOffs) {
        map.currentDegAreaOverScreenArea = c.first;
        EXPECT_EQ(map.restartHoldOff(), c.second) << c.first;
    }
    const std::pair<int, double> budgets[] = {{0, 0.03}, {1, 0.034}, {10, 0.07}, {30, 0.15}, {200, 0.15}};
    for (const auto& c : budgets) EXPECT_NEAR(Map2D::sliceBudget(c.first), c.second, 1e-12) << c.first;
}

TEST_F(Map2DRTTPass, WithoutRenderTargetsTheMapDrawsDirectly) {
    // No panel manager to hand out targets (the null device has none either).
    map.rttTiles.clear();
    map.redrawRequested = false;
    map.createRTTs();
    EXPECT_FALSE(map.useRTT);
    EXPECT_TRUE(map.rttTiles.empty());
    EXPECT_TRUE(map.redrawRequested);
    EXPECT_EQ(map.rttSize, 2048);
    map.createRTTs();  // a second attempt changes nothing
    EXPECT_FALSE(map.useRTT);
}

TEST_F(Map2DRTTPass, SlicesKeepTheirBudgetAndResumeWhereTheyStopped) {
    map.handledIndices = {7};
    map.redrawRequested = true;
    double before = getSecs();
    map.renderIntoRTTs();
    EXPECT_TRUE(map.handledIndices.empty());
    EXPECT_FALSE(map.redrawRequested);
    EXPECT_TRUE(renderer.intoRTT);
    // The first slice is 0.03 s; the pass stops within a millisecond after it.
    EXPECT_GE(getSecs() - before, 0.030);
    EXPECT_LE(getSecs() - before, 0.0325);
    EXPECT_FALSE(map.passComplete);
    ASSERT_GE(renderer.log.size(), 2u);
    EXPECT_EQ(renderer.log[0], "pre-rtt");
    EXPECT_EQ(renderer.log[1], "pre");

    int frames = 0;
    while (!map.passComplete && frames < 50) {
        ++frames;
        before = getSecs();
        map.continueRTTRender(Map2D::sliceBudget(frames));
        EXPECT_LE(getSecs() - before, Map2D::sliceBudget(frames) + 0.0025) << "frame " << frames;
    }
    ASSERT_TRUE(map.passComplete);
    // 200 ms of drawing in slices of 34, 38, 42 ... ms after the first 32.
    EXPECT_GE(frames, 4);
    EXPECT_LE(frames, 5);

    // Every symbol once, lowest priority first and in filing order within one; the texts after
    // all symbols in the same order; one hook per finished priority; the end hook last.
    EXPECT_EQ(renderer.only("draw "), expectedOrder("draw "));
    EXPECT_EQ(renderer.only("text "), expectedOrder("text "));
    EXPECT_EQ(renderer.only("priority "), (std::vector<std::string>{"priority 0", "priority 1", "priority 2"}));
    size_t lastDraw = 0, firstText = renderer.log.size();
    for (size_t i = 0; i < renderer.log.size(); ++i) {
        if (renderer.log[i].rfind("draw ", 0) == 0) lastDraw = i;
        if (renderer.log[i].rfind("text ", 0) == 0) firstText = std::min(firstText, i);
    }
    EXPECT_LT(lastDraw, firstText);
    EXPECT_EQ(renderer.log.back(), "post");
    EXPECT_EQ(renderer.only("pre").size(), 2u);  // one pass, one target
}

TEST_F(Map2DRTTPass, GridCentredOnTheViewAndDrawnThere) {
    map.renderIntoRTTs();
    // 2048-pixel target around a 1280 x 720 panel: (2048 - 1280) / 2 and (2048 - 720) / 2 beyond it.
    const auto nw = map.calcScreenCoordinatesf32(map.gridWest, map.gridNorth, false);
    const auto se = map.calcScreenCoordinatesf32(map.gridEast, map.gridSouth, false);
    EXPECT_NEAR(nw.X, -384.f, 0.01f);
    EXPECT_NEAR(nw.Y, -664.f, 0.01f);
    EXPECT_NEAR(se.X, 1664.f, 0.01f);
    EXPECT_NEAR(se.Y, 1384.f, 0.01f);
    // Renderers drew in target pixels: the target's corner is (0, 0) there.
    EXPECT_NEAR(map.calcScreenCoordinatesf32(map.rttWest, map.rttNorth, true).X, 0.f, 1e-3f);

    DrawerRecording rec;
    map.drawRTTs();
    ASSERT_EQ(rec.draws.size(), 1u);
    EXPECT_EQ(rec.draws[0].texture, &target);
    EXPECT_NEAR(rec.draws[0].pos.X, -384.f, 0.01f);
    EXPECT_NEAR(rec.draws[0].size.Width, 2048.f, 0.01f);
    EXPECT_NEAR(rec.draws[0].size.Height, 2048.f, 0.01f);

    // Near the pole the grid stops at 89 degrees north.
    map.setView({9.5, 88.0}, 720 / 83396.20525904474, 1280, 720);
    map.renderIntoRTTs();
    EXPECT_EQ(map.gridNorth, 89.0);
    EXPECT_LE(map.rttNorth, 89.0);
}

TEST_F(Map2DRTTPass, FitsUntilPannedOffTheGridOrAnAltitudeChangeAltersElements) {
    map.renderIntoRTTs();
    EXPECT_TRUE(map.areRTTsFitting());
    // The grid reaches 384 pixels beyond each side: 0.2 of the panel width still fits, 0.35 not.
    for (const auto& c : {std::make_pair(0.2, true), std::make_pair(0.35, false), std::make_pair(-0.35, false)}) {
        map.panOffset.longitude = c.first * map.lonSpan;
        map.calculateViewPortParameters();
        EXPECT_EQ(map.areRTTsFitting(), c.second) << c.first;
    }
    map.panOffset.longitude = 0.0;
    map.calculateViewPortParameters();

    renderer.mayChange = renderer.changes = true;
    renderer.log.clear();
    map.altitude = 76.2;  // not more than 76.2 m: no test
    EXPECT_TRUE(map.areRTTsFitting());
    EXPECT_TRUE(renderer.only("may").empty());
    map.altitude = 76.3;
    EXPECT_FALSE(map.areRTTsFitting());
    EXPECT_EQ(renderer.only("will").size(), 1u);  // the first element that changes answers
    EXPECT_TRUE(map.areRTTsFitting());            // measured from the new altitude now
    renderer.changes = false;
    map.altitude = 500.0;
    EXPECT_TRUE(map.areRTTsFitting());
    EXPECT_EQ(renderer.only("will").size(), 1u + kRttElements);
    // Zoomed out beyond 15 the altitude is not looked at.
    renderer.log.clear();
    renderer.changes = true;
    map.currentDegAreaOverScreenArea = 16.0;
    map.altitude = 2000.0;
    EXPECT_TRUE(map.areRTTsFitting());
    EXPECT_TRUE(renderer.log.empty());
}

TEST_F(Map2DRTTPass, DirectModeDrawsAWholePassAndStartsItsLabelsAfresh) {
    struct Case {
        bool descriptions;
        double density;  // forced through the panel's share of the screen
        bool chartElements;
        size_t draws, texts;
    } cases[] = {
        {true, 0.0, true, kRttElements - 1, kRttElements - 1},
        {false, 0.0, true, kRttElements - 1, 0},
        {true, 7.0, true, kRttElements - 1, 0},  // texts only up to 6
        {true, 0.0, false, 0, 0},
    };
    renderer.hidden = {5};  // the static-data test turns it away
    for (const Case& c : cases) {
        renderer.log.clear();
        map.options.descriptions = c.descriptions;
        map.options.chartElements = c.chartElements;
        map.screenAreaRatio = c.density > 0.0 ? map.lonSpan * map.latSpan / c.density : 1.0;
        map.labels.emplace_back();
        map.handledIndices = {3};
        map.restartPending = true;
        map.passComplete = false;
        map.renderChartContents(false);  // 300 s: the pass always finishes
        EXPECT_EQ(renderer.only("draw ").size(), c.draws);
        EXPECT_EQ(renderer.only("text ").size(), c.texts);
        EXPECT_FALSE(renderer.intoRTT && c.draws > 0);
        EXPECT_TRUE(map.labels.empty());
        EXPECT_TRUE(map.handledIndices.empty());
        EXPECT_TRUE(map.passComplete);
        EXPECT_FALSE(map.restartPending);
        EXPECT_EQ(renderer.log.back(), "post");
    }
    EXPECT_EQ(std::count(renderer.log.begin(), renderer.log.end(), "draw 5"), 0);
}

TEST_F(Map2DRTTPass, ElementsWithoutRendererOrOutsideTheBoxAreNotFiled) {
    // A leaf beyond the target's box and an element kind without a renderer.
    const int far = chart.addLeaf({20.0, 48.5}, {20.5, 48.0});
    chart.addElement(far, IChartElement::AIRPORT, {20.2, 48.2});
    chart.addElement(1, IChartElement::GROUNDGEOMETRY, {9.3, 48.3});
    map.renderChartContents(false);
    EXPECT_EQ(renderer.only("draw ").size(), static_cast<size_t>(kRttElements));
    // A box across 0 degrees files the leaves on both sides of it.
    mapkit::KitChart wrapChart;
    const int westOf = wrapChart.addLeaf({359.5, 10.5}, {360.0, 10.0});
    const int eastOf = wrapChart.addLeaf({0.0, 10.5}, {0.5, 10.0});
    wrapChart.addElement(westOf, IChartElement::AIRPORT, {359.8, 10.2});
    wrapChart.addElement(eastOf, IChartElement::AIRPORT, {0.2, 10.2});
    map.chart = &wrapChart;
    map.setView({0.0, 10.25}, 720 / 83396.20525904474, 1280, 720);
    renderer.log.clear();
    map.renderChartContents(false);
    EXPECT_EQ(renderer.only("draw "), (std::vector<std::string>{"draw 0", "draw 1"}));
}

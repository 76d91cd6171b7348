// An airport offer's preview drawn by OpenGL under Xvfb: the own-aircraft icon at the top edge
// towards an aircraft far north, and the runway arrow ending at the landing threshold, each found
// in the frame within 2 pixels of where the preview's geometry puts it.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "GLTestWindow.h"
#include "MapTestContext.h"
#include "PlanTestKit.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "chart/AirportElement.h"
#include "chart/AirportSketch.h"
#include "chart/IChartElementRenderer.h"
#include "common/mathUtils.h"
#include "fusion/Heading_Data.h"
#include "fusion/Position_Data.h"
#include "procedures/ProcedureFactories.h"

namespace procedure_preview_pixel_test {

using namespace plantestkit;

constexpr irr::u32 kWidth = 640, kHeight = 480;
constexpr int airportId = 7;
const irr::core::rect<int> area(100, 100, 500, 400);  // 400 x 300, centre (300, 250)
const irr::video::SColor grey(0xFF808080);

// The sketch's scale without drawing it, so only the icon and the arrow stand on the grey.
class ScaleOnlyRenderer : public IChartElementRenderer {
public:
    float renderSketch(IChartElement* element, irr::core::rect<int> rect) override {
        return static_cast<AirportElement*>(element)->sketch->calculatePositionFactor(rect);
    }
    void render3D(IChartElement*, Map3D*, int) override {}
    void render2D(IChartElement*, Map2D*, int, bool, bool) override {}
    bool isMouseOver2D(Map2D*, IChartElement*, int, const irr::core::vector2d<int>&) override { return false; }
    bool isPotentiallyRenderable(int, Map2D*, char*) override { return false; }
    bool isPotentiallyRenderable3D(int, Map3D*, char*) override { return false; }
};

// The rows and columns of a picture where its alpha passes half.
struct Extent {
    int top = -1, bottom = -1;  // on the given column
    int widestRow = 0, left = 0, right = 0;
};
Extent opaqueExtent(irr::video::IImage* image, int column) {
    Extent e;
    const irr::core::dimension2du size = image->getDimension();
    int widest = -1;
    for (int y = 0; y < static_cast<int>(size.Height); ++y) {
        if (image->getPixel(static_cast<irr::u32>(column), static_cast<irr::u32>(y)).getAlpha() > 128) {
            if (e.top < 0) e.top = y;
            e.bottom = y;
        }
        int l = -1, r = -1;
        for (int x = 0; x < static_cast<int>(size.Width); ++x)
            if (image->getPixel(static_cast<irr::u32>(x), static_cast<irr::u32>(y)).getAlpha() > 128) {
                if (l < 0) l = x;
                r = x;
            }
        if (l >= 0 && r - l > widest) {
            widest = r - l;
            e.widestRow = y;
            e.left = l;
            e.right = r;
        }
    }
    return e;
}

struct PreviewPixels : ::testing::Test {
    void SetUp() override {
        window = std::make_unique<GLTestWindow>(irr::core::dimension2d<irr::u32>(kWidth, kHeight));
        if (!window->ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
        std::filesystem::create_directory_symlink(testpaths::sourceDir() + "/media", folder / "media");
        context = std::make_unique<MapTestContext>(window->device(), folder.path());
        context->screen = &screen;
        screen.chart = &chart;
        context->getChartElementRenderer()[IChartElement::AIRPORT] = &renderer;
        sensors = std::make_unique<Sensors>(context.get());
        own = sensors->load({ISensorData::POSITION, ISensorData::HEADING});
        factory = std::make_unique<ApproachProcedureFactory>(context.get());
    }
    void TearDown() override {
        factory.reset();
        sensors.reset();
        context.reset();
        window.reset();
    }
    // Whether the frame's pixel differs clearly from the grey background.
    bool marked(const std::vector<irr::u32>& frame, int x, int y) const {
        const irr::video::SColor c(frame[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)]);
        return std::abs(static_cast<int>(c.getRed()) - 128) > 48 || std::abs(static_cast<int>(c.getGreen()) - 128) > 48 ||
               std::abs(static_cast<int>(c.getBlue()) - 128) > 48;
    }
    irr::video::IImage* picture(const char* name) {
        return window->driver()->createImageFromFile((folder / name).c_str());
    }

    TempDir folder;
    std::unique_ptr<GLTestWindow> window;
    std::unique_ptr<MapTestContext> context;
    RecordingScreen screen;
    ElementsChart chart;
    ScaleOnlyRenderer renderer;
    std::unique_ptr<Sensors> sensors;
    FakeSensor* own = nullptr;
    std::unique_ptr<ApproachProcedureFactory> factory;
};

TEST_F(PreviewPixels, IconAndRunwayArrowAtTheirComputedPixels) {
    const ChartPosition field{11.0, 48.0};
    auto airport = std::make_unique<AirportElement>();
    airport->position = field;
    airport->elevation = 1500;
    Runway runway;
    runway.direction = 90;
    runway.length = 6000;
    runway.threshold0 = Vector3df642ChartPosition(field, {-900.0, 0.0, 0.0});
    runway.threshold1 = Vector3df642ChartPosition(field, {900.0, 0.0, 0.0});
    runway.hasThreshold0 = runway.hasThreshold1 = 1;
    airport->runways = {runway};
    airport->sketch = std::make_unique<AirportSketch>(airport.get());
    const float f = airport->sketch->calculatePositionFactor(area);
    chart.elements[airportId] = std::move(airport);
    const ChartPosition north = Vector3df642ChartPosition(field, {0.0, 0.0, 50000.0});
    own->add(new Position_Data(north.longitude, north.latitude, 0));
    own->add(new Heading_Data(0.0, 0));

    IndicatedProcedure offer;
    offer.elementIndex = airportId;
    offer.factory = factory.get();
    offer.parameters["RWY"] = "0";
    offer.parameters["otherSide"] = "0";  // RWY 09: landing east on the west threshold
    irr::video::IVideoDriver* driver = window->driver();
    driver->beginScene(true, true, grey);
    factory->renderPreview(&offer, area);
    const std::vector<irr::u32> frame = window->backBuffer();
    driver->endScene();
    ASSERT_EQ(frame.size(), static_cast<size_t>(kWidth * kHeight));

    const int s = static_cast<int>(0.2 * std::sqrt(400.0 * 300.0));  // icon and arrow size, 69
    const double px = s / 128.0;                                     // screen pixels per picture row

    // The icon: centred on the width, half its diagonal plus one pixel below the top edge.
    irr::video::IImage* plane = picture("media/plane.png");
    ASSERT_NE(plane, nullptr);
    const Extent icon = opaqueExtent(plane, 64);
    plane->drop();
    const int m = static_cast<int>(0.5 * std::sqrt(2.0 * s * s) + 1);
    const double iconTop = 100 + m - s / 2.0;
    const double iconLeft = 300 - s / 2.0;
    int top = -1;
    for (int y = 100; y < 250 && top < 0; ++y)
        if (marked(frame, 300, y)) top = y;
    EXPECT_NEAR(top, iconTop + icon.top * px, 2.0) << "icon's top";
    const int row = static_cast<int>(iconTop + (icon.widestRow + 0.5) * px);
    int left = -1, right = -1;
    for (int x = 100; x < 500; ++x)
        if (marked(frame, x, row)) {
            if (left < 0) left = x;
            right = x;
        }
    EXPECT_NEAR(left, iconLeft + icon.left * px, 2.0) << "icon's left wing";
    EXPECT_NEAR(right, iconLeft + (icon.right + 1) * px, 2.0) << "icon's right wing";

    // The arrow points east with its tip on the west threshold, a fifth of its size beyond the
    // picture: the picture lies west of the threshold along the centre line.
    irr::video::IImage* arrowPicture = picture("media/runArrow.png");
    ASSERT_NE(arrowPicture, nullptr);
    const Extent arrow = opaqueExtent(arrowPicture, 32);
    arrowPicture->drop();
    const double tx = 300 + static_cast<int>(f * -900.0), ty = 250;
    int tip = -1, tail = -1;
    for (int x = static_cast<int>(tx); x > 0 && tip < 0; --x)
        if (marked(frame, x, static_cast<int>(ty))) tip = x;
    for (int x = 0; x < tx && tail < 0; ++x)
        if (marked(frame, x, static_cast<int>(ty))) tail = x;
    EXPECT_NEAR(tip, tx - 0.2 * s - arrow.top * px, 2.0) << "arrow's tip";
    EXPECT_NEAR(tail, tx - 0.2 * s - (arrow.bottom + 1) * px, 2.0) << "arrow's tail";
    // Nothing drawn on the far side of the threshold.
    for (int x = static_cast<int>(tx) + 2; x < 500; x += 3) EXPECT_FALSE(marked(frame, x, static_cast<int>(ty))) << x;
}

}  // namespace procedure_preview_pixel_test

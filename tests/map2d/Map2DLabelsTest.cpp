// The map's labels: what a queued label holds, where it starts, how the optimiser's result is
// taken over, the rebuild on turning and which labels are drawn.
#include <CMeshBuffer.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>

#include "Map2DLabelsKit.h"
#include "MapTestContext.h"
#include "gui/FlexibleFont.h"
#include "gui/FlexibleFontManager.h"
#include "map2d/Map2D.h"
#include "map2d/labels/ConcurrentRectangleGradientDescent.h"

namespace {

// A map context whose font has one glyph "W", 45 pixels wide and 40 high.
class LabelsFontContext : public MapTestContext {
public:
    LabelsFontContext(irr::IrrlichtDevice* device, std::string folder)
        : MapTestContext(device, std::move(folder)), manager(new FlexibleFontManager(device)), font(new FlexibleFont(manager)) {
        IFontLoader::Font& d = font->getFontDefintion();
        d.lineHeight = 40;
        d.base = 32;
        IFontLoader::FontCharacter w;
        w.width = 40;
        w.height = 30;
        w.yoffset = 4;
        w.xadvance = 45;
        w.texCoords = irr::core::rect<irr::f32>(0.f, 0.f, 1.f, 1.f);
        d.characters['W'] = w;
    }
    ~LabelsFontContext() override {
        font->drop();
        manager->drop();
    }
    FlexibleFont* getFlexibleFont() override { return font; }

    FlexibleFontManager* manager;
    FlexibleFont* font;
};

struct LabelsApp {
    LabelsApp() {
        irr::SIrrlichtCreationParameters params;
        params.DriverType = irr::video::EDT_NULL;
        params.WindowSize = irr::core::dimension2du(1280, 720);
        params.LoggingLevel = irr::ELL_NONE;
        device = irr::createDeviceEx(params);
        context = std::make_unique<LabelsFontContext>(device, dir.path());
    }
    ~LabelsApp() {
        context.reset();
        device->drop();
    }
    TempDir dir;
    irr::IrrlichtDevice* device = nullptr;
    std::unique_ptr<LabelsFontContext> context;
};

const ChartPosition labelsCentre{9.1, 48.52};

struct Map2DLabelsTest : ::testing::Test {
    Map2DLabelsTest() : map(app.context.get()), guard(map) {
        map.setView(labelsCentre, 0.1, 800, 600);  // 10 m per pixel
        map.viewportX = 100;
        map.viewportY = 50;
        map.passComplete = true;
        map.currentDegAreaOverScreenArea = 1.0;
    }
    // A text label "W" queued at the position.
    Map2D::RGDContent& queueText(const ChartPosition& at, double angle, double boxW = 20, double boxH = 16) {
        map.addRGDText(L"W", at, angle, irr::video::SColor(0xFFFFFFFF), boxW, boxH, nullptr, false, 1.f, false, false,
                       1.f);
        return map.labels.back();
    }
    irr::core::vector2d<double> screenOf(const ChartPosition& p) const {
        const irr::core::vector2d<irr::f32> q = map.calcScreenCoordinatesf32(p.longitude, p.latitude, false);
        return irr::core::vector2d<double>(q.X, q.Y);
    }
    irr::core::vector2d<double> centreOf(const Map2D::RGDContent& label) const {
        irr::core::vector2d<double> centre;
        irr::core::rect<int> rect;
        map.calcFinalRGDContentRect(label, centre, rect);
        return centre;
    }
    const irr::core::rect<int> panel{100, 50, 900, 650};

    LabelsApp app;
    Map2D map;
    LabelsOptimizerGuard guard;
};

}  // namespace

TEST_F(Map2DLabelsTest, TextLabelColoursAndSizes) {
    struct Case {
        irr::video::SColor text;
        bool givenBox;
        float textSize, factor;
        irr::video::SColor box;
        unsigned width, height;
    };
    const irr::video::SColor given(0x80102030);
    const Case cases[] = {
        {irr::video::SColor(192, 128, 64, 32), false, 1.f, 1.f, irr::video::SColor(192, 32, 16, 8), 45, 40},
        {irr::video::SColor(255, 255, 3, 1), false, 1.f, 1.f, irr::video::SColor(255, 63, 0, 0), 45, 40},  // truncated
        {irr::video::SColor(192, 128, 64, 32), true, 1.f, 1.f, given, 45, 40},
        {irr::video::SColor(0xFFFFFFFF), true, 1.f, 0.5f, given, 23, 20},  // 22.5 rounds away from zero
        {irr::video::SColor(0xFFFFFFFF), true, 1.5f, 1.f, given, 68, 60},  // 67.5
        {irr::video::SColor(0xFFFFFFFF), true, 1e9f, 1.f, given, 4500, 4000},  // scale clamped to 100
        {irr::video::SColor(0xFFFFFFFF), true, -2.f, 1.f, given, 0, 0},        // and to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "text colour " << std::hex << c.text.color << std::dec << ", scale "
                                        << c.textSize * c.factor);
        map.textSize = c.textSize;
        irr::video::SColor box = given;
        map.addRGDText(L"W", labelsCentre, 0.0, c.text, 0.0, 0.0, c.givenBox ? &box : nullptr, false, c.factor, true,
                       false, 1.f);
        const Map2D::RGDContent& label = map.labels.back();
        EXPECT_EQ(label.kind, 0);
        EXPECT_EQ(label.size, irr::core::dimension2d<irr::u32>(c.width, c.height));
        EXPECT_EQ(label.textDimension, irr::core::dimension2d<irr::u32>(45, 40));
        EXPECT_EQ(label.videoDriver, app.device->getVideoDriver());
        // The box as it is drawn: the nine-slice mesh in the box colour, clamped, alpha-blended.
        ASSERT_EQ(label.backgroundMesh->getVertexCount(), 16u);
        for (irr::u32 i = 0; i < 16; ++i) EXPECT_EQ(label.backgroundMesh->Vertices[i].Color, c.box);
        EXPECT_EQ(label.backgroundMesh->Material.MaterialType, irr::video::EMT_TRANSPARENT_ALPHA_CHANNEL);
        EXPECT_EQ(label.backgroundMesh->Material.TextureLayer[0].TextureWrapU, irr::video::ETC_CLAMP);
        EXPECT_EQ(label.backgroundMesh->Material.TextureLayer[0].TextureWrapV, irr::video::ETC_CLAMP);
        EXPECT_GT(label.textMesh->getVertexCount(), 0u);
    }
    // Drawing them (huge ones included) on the null device is harmless.
    map.labelsDirty = false;
    map.renderLabels(panel);
}

TEST_F(Map2DLabelsTest, StartsBesideItsAnchorThenTakesTheOptimisedPlace) {
    // Angle 90: (40 / 2 + 16 / 2) pixels right of the anchor at first, although the 45 pixel wide
    // label then covers part of the 20 x 16 anchor box.
    const ChartPosition anchor{9.12, 48.51};
    const Map2D::RGDContent& label = queueText(anchor, 90.0);
    ASSERT_NE(label.rectangle, nullptr);
    const irr::core::vector2d<double> a = screenOf(anchor);
    EXPECT_NEAR(centreOf(label).X - a.X, 28.0, 0.3);
    EXPECT_NEAR(centreOf(label).Y - a.Y, 0.0, 0.3);
    labelsRunUntilTakenOver(map, panel);
    // Alone, the label converges where its rectangle starts: touching the box from the right.
    EXPECT_NEAR(centreOf(label).X - a.X, 10.0 + 22.5, 0.3);
    EXPECT_NEAR(centreOf(label).Y - a.Y, 0.0, 0.3);
}

TEST_F(Map2DLabelsTest, OverlappingLabelsArePulledApart) {
    // Two labels of the same anchor want to stand nearly in the same place above it.
    const ChartPosition anchor{9.1, 48.53};
    const Map2D::RGDContent& first = queueText(anchor, 0.0, 0, 0);
    const Map2D::RGDContent& second = queueText(anchor, 20.0, 0, 0);
    labelsRunUntilTakenOver(map, panel);
    irr::core::vector2d<double> c1, c2;
    irr::core::rect<int> r1, r2;
    map.calcFinalRGDContentRect(first, c1, r1);
    map.calcFinalRGDContentRect(second, c2, r2);
    const irr::core::rect<int> both = irr::core::rect<int>(std::max(r1.UpperLeftCorner.X, r2.UpperLeftCorner.X),
                                                           std::max(r1.UpperLeftCorner.Y, r2.UpperLeftCorner.Y),
                                                           std::min(r1.LowerRightCorner.X, r2.LowerRightCorner.X),
                                                           std::min(r1.LowerRightCorner.Y, r2.LowerRightCorner.Y));
    const int overlap = both.isValid() ? both.getArea() : 0;
    EXPECT_LT(overlap, 45 * 40 / 4) << "the optimiser turned them apart";
}

TEST_F(Map2DLabelsTest, TrackUpLabelStartsAlongTheTrackAndIsDrawnAbove) {
    map.viewMode = Map2D::TRACK_UP;
    map.topTrack = 90.0;
    map.topTrackCos = 0.0;
    map.topTrackSin = 1.0;
    const ChartPosition anchor{9.11, 48.52};
    const Map2D::RGDContent& label = queueText(anchor, 0.0, 0.0, 0.0);
    // East of the anchor in chart terms...
    const irr::core::vector2d<double> a = screenOf(anchor);
    const irr::core::vector2d<double> p = screenOf(label.placedPosition);
    EXPECT_NEAR(p.X - a.X, 20.0, 0.3);
    EXPECT_NEAR(p.Y - a.Y, 0.0, 0.3);
    // ...and above it on the turned screen, which also moves everything down by a quarter.
    const double cx = 400, cy = 300;
    const irr::core::vector2d<double> turnedAnchor(a.Y - cy + cx, -(a.X - cx) + cy + 150);
    EXPECT_NEAR(centreOf(label).X - turnedAnchor.X, 0.0, 0.3);
    EXPECT_NEAR(centreOf(label).Y - turnedAnchor.Y, -20.0, 0.3);
    // The optimiser works in the turned frame: after the run the label is still above.
    labelsRunUntilTakenOver(map, panel);
    EXPECT_NEAR(centreOf(label).X - turnedAnchor.X, 0.0, 0.3);
    EXPECT_LT(centreOf(label).Y - turnedAnchor.Y, -19.0);
}

TEST_F(Map2DLabelsTest, TurningMoreThanFiveDegreesRebuildsTheRectangles) {
    struct Case {
        double builtFor, now;
        bool rebuilt;
    };
    const Case cases[] = {{0, 4, false}, {0, 5, false}, {0, 6, true}, {358, 2, false}, {355, 1, true}, {4, -2, true}};
    map.viewMode = Map2D::TRACK_UP;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.builtFor << " -> " << c.now);
        map.clearLabels();
        map.topTrack = c.builtFor;
        queueText({9.11, 48.52}, 0.0);
        queueText({9.11, 48.52}, 180.0);
        map.labelRotation = c.builtFor;
        labelsRunUntilTakenOver(map, panel);
        std::vector<ChartPosition> placed;
        for (const Map2D::RGDContent& l : map.labels) placed.push_back(l.placedPosition);

        map.topTrack = c.now;
        map.renderLabels(panel);
        EXPECT_EQ(map.labelsDirty, c.rebuilt);
        EXPECT_FALSE(map.labelResultPending) << "no run starts in the frame that rebuilds";
        EXPECT_DOUBLE_EQ(map.labelRotation, c.rebuilt ? c.now : c.builtFor);
        size_t i = 0;
        for (const Map2D::RGDContent& l : map.labels) {
            EXPECT_DOUBLE_EQ(l.rotation, c.rebuilt ? c.now : c.builtFor);
            EXPECT_NE(l.rectangle, nullptr);
            EXPECT_EQ(l.placedPosition.longitude, placed[i].longitude) << "placed positions wait for the run";
            EXPECT_EQ(l.placedPosition.latitude, placed[i].latitude);
            ++i;
        }
        EXPECT_EQ(map.labelOptimizer->getRectangleGradientDescent().getRectangleCount(), 2u);
        if (c.rebuilt) {
            map.renderLabels(panel);  // the next frame starts the run
            EXPECT_FALSE(map.labelsDirty);
            EXPECT_TRUE(map.labelResultPending || !map.labelOptimizer->isRunning());
            labelsRunUntilTakenOver(map, panel);
        }
    }
}

TEST_F(Map2DLabelsTest, DrawsLabelsOverlappingThePanelOnly) {
    // A 20 x 20 symbol label left of its anchor by 20 pixels; the panel's left edge is at 100.
    LabelsRecordingCallback symbols;
    map.options.descriptions = false;  // symbols are queued all the same
    map.currentDegAreaOverScreenArea = 100.0;
    struct Case {
        double anchorX;  // panel pixels
        bool drawn;
    };
    // Label centre = anchor - 20: right edge = viewportX + anchor - 10.
    const Case cases[] = {{10.0, false}, {11.0, true}, {400.0, true}, {829.0, true}, {830.0, false}};
    long id = 0;
    for (const Case& c : cases) {
        const ChartPosition at = map.calcChartPositionFromScreenCoordinates(
            irr::core::vector2d<irr::f32>(static_cast<irr::f32>(c.anchorX), 300.f), false);
        map.addRGDCallback(&symbols, id++, at, 270.0, 20.0, 20.0, irr::core::dimension2d<unsigned>(20, 20));
    }
    ASSERT_EQ(map.labels.size(), 5u);
    map.labelsDirty = false;  // draw the starting places
    map.labelResultPending = false;
    map.renderLabels(panel);
    EXPECT_EQ(symbols.drawn, (std::vector<long>{1, 2, 3}));
    EXPECT_EQ(symbols.lastClip, panel);
    // A label whose right edge is the panel's left edge is not drawn.
    irr::core::vector2d<double> centre;
    irr::core::rect<int> rect;
    map.calcFinalRGDContentRect(map.labels.front(), centre, rect);
    EXPECT_EQ(rect.LowerRightCorner.X, panel.UpperLeftCorner.X);
}

TEST_F(Map2DLabelsTest, NoLabelStepBeforeThePassIsComplete) {
    queueText({9.11, 48.52}, 0.0);
    map.passComplete = false;
    map.renderLabels(panel);
    EXPECT_TRUE(map.labelsDirty);
    EXPECT_FALSE(map.labelResultPending);
}

TEST_F(Map2DLabelsTest, CopiesAreNotLinkedAndClearingEmptiesBoth) {
    const Map2D::RGDContent& label = queueText({9.11, 48.52}, 0.0);
    ASSERT_NE(label.rectangle, nullptr);
    Map2D::RGDContent copy(label);
    EXPECT_EQ(copy.rectangle, nullptr);
    EXPECT_NE(copy.textMesh, label.textMesh);
    EXPECT_EQ(copy.textMesh->getVertexCount(), label.textMesh->getVertexCount());
    EXPECT_EQ(copy.size, label.size);
    Map2D::RGDContent assigned;
    EXPECT_EQ(assigned.kind, 1);
    EXPECT_EQ(assigned.id, -1);
    assigned = label;
    EXPECT_EQ(assigned.kind, 0);
    EXPECT_EQ(assigned.rectangle, nullptr);
    EXPECT_EQ(assigned.backgroundMesh->getVertexCount(), 16u);

    map.clearLabels();
    EXPECT_TRUE(map.labels.empty());
    EXPECT_EQ(map.labelOptimizer->getRectangleGradientDescent().getRectangleCount(), 0u);
}

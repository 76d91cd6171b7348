// The airport diagram of the details panel and the previews (recorded at the 2D drawer), and the
// airport in the 3D view against the view's stand-in on the null device.
#include <IMeshBuffer.h>
#include <IMeshSceneNode.h>
#include <ISceneManager.h>

#include <cmath>

#include "AirportRendererTestKit.h"
#include "map3d/Map3D.h"

using airportkit::airport;
using airportkit::AirportRendererTest;
using airportkit::runway;

namespace {

const irr::core::rect<int> area(100, 100, 500, 400);  // 400 x 300, centre (300, 250)
// 70 % of this area would be 280 by 210 pixels, so the tenth of the screen height, 72, is the
// limit that counts. The same holds for the 300 x 200 box of the heliport.
constexpr int S = 72;  // 70 % of the area, but at most a tenth of the 1280 x 720 screen's height

}  // namespace

// With no runway to draw to scale, the sketch returns NaN and stacks pictures instead. The two
// labels are half the symbol's 72 pixels wide and stand 18 pixels left and right of the centre at
// 150, which gives 132 and 168.
TEST_F(AirportRendererTest, SymbolSketchForAnAirportWithoutAUsableRunway) {
    auto heliport = airport({});
    heliport->isPrivate = heliport->isHeliport = 1;
    DrawerRecording recording;
    EXPECT_TRUE(std::isnan(renderer->renderSketch(heliport.get(), irr::core::rect<int>(0, 0, 300, 200))));
    ASSERT_EQ(recording.draws.size(), 3u);
    EXPECT_EQ(recording.draws[0].texture, texture("media/softSurface.png"));
    EXPECT_EQ(recording.draws[0].pos, irr::core::vector2df(150.f, 100.f));
    EXPECT_EQ(recording.draws[0].size, irr::core::dimension2df(72.f, 72.f));
    EXPECT_EQ(recording.draws[1].texture, texture("media/privateLabel.png"));
    EXPECT_EQ(recording.draws[1].pos, irr::core::vector2df(132.f, 100.f));
    EXPECT_EQ(recording.draws[1].size, irr::core::dimension2df(36.f, 36.f));
    EXPECT_EQ(recording.draws[2].texture, texture("media/heliportLabel.png"));
    EXPECT_EQ(recording.draws[2].pos, irr::core::vector2df(168.f, 100.f));
    EXPECT_TRUE(recording.of(Drawer2DCall::SET_COLOR).empty());

    struct Case {
        int length;
        bool diagram;
    };
    // For a single runway the change from symbol to diagram lies between 150 and 151 ft. A
    // negative length is expected to give the diagram as well, so a plain "length > 150" in the
    // renderer would fail the last case.
    for (const Case& c : {Case{150, false}, Case{0, false}, Case{151, true}, Case{-5, true}}) {
        auto a = airport({runway(Runway::SOLID, 90, c.length)});
        a->isTowered = 1;
        a->isClosed = 1;
        // One recorder serves the whole test and goes on collecting, so it is emptied before each
        // render to keep the counts per case.
        recording.clear();
        const float f = renderer->renderSketch(a.get(), area);
        EXPECT_EQ(!std::isnan(f), c.diagram) << c.length;
        if (!c.diagram) {
            ASSERT_EQ(recording.draws.size(), 2u);
            EXPECT_EQ(recording.draws[0].texture, texture("media/softSurfaceTowered.png"));
            EXPECT_EQ(recording.draws[1].texture, texture("media/closedLabel.png"));
        }
    }
    // Two runways too short for the diagram: only the reference mark, at scale 1.
    auto pads = airport({runway(Runway::SOLID, 90, 100), runway(Runway::SOLID, 0, 100)});
    recording.clear();
    // Two runways leave the symbol path even when both are too short to draw, so the result is a
    // real number and not NaN.
    EXPECT_EQ(renderer->renderSketch(pads.get(), area), 1.f);
    ASSERT_EQ(recording.draws.size(), 1u);
    EXPECT_EQ(recording.draws[0].texture, texture("media/georef.png"));
    EXPECT_TRUE(recording.of(Drawer2DCall::DRAW_LINE).empty());
}

TEST_F(AirportRendererTest, DiagramLayers) {
    auto a = airport({runway(Runway::GRASS, 90, 3000, true), runway(Runway::WATER, 0, 2000)});
    a->runways[0].trafficPattern0 = 1;  // left-hand
    a->runways[0].trafficPattern1 = 0;  // right-hand
    a->runways[1].trafficPattern0 = 2;  // not given: no arrows
    a->runways[1].trafficPattern1 = 2;
    DrawerRecording recording;
    const float f = renderer->renderSketch(a.get(), area);
    EXPECT_FLOAT_EQ(f, a->sketch->calculatePositionFactor(area));
    const auto lines = recording.of(Drawer2DCall::DRAW_LINE);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].color, irr::video::SColor(0xFFFFFF00)) << "the halo of the lit runway, first";
    // Integer division makes the halo 24 pixels wide and the surface 14, so 5 pixels of yellow
    // show on either side of the runway.
    EXPECT_EQ(lines[0].width, S / 3);
    EXPECT_EQ(lines[1].color, irr::video::SColor(0xFF008000));
    EXPECT_EQ(lines[1].width, S / 5);
    EXPECT_EQ(lines[2].color, irr::video::SColor(0xFF0000FF));
    // True scale around the centre: the 3000 ft runway east-west through it.
    const RunwaySketch* sketch = a->sketch->getRunwaySketch(0);
    // Screen y grows downwards while the sketch's Z grows northwards, hence the -f. The casts cut
    // each product to a whole pixel before the centre is added; rounding instead could miss the
    // exact comparison by a pixel.
    EXPECT_EQ(lines[1].from, irr::core::vector2df(300 + int(sketch->end0.X * f), 250 + int(sketch->end0.Z * -f)));
    // 3000 ft are 914.4 m. The two ends are cut to whole pixels separately, which the tolerance of
    // 2 covers.
    EXPECT_NEAR(lines[1].to.X - lines[1].from.X, 3000 * 0.3048 * f, 2.0);

    const auto draws = recording.draws;
    ASSERT_EQ(draws.size(), 3u);  // two arrows, the reference mark
    const float b = static_cast<float>(180.0 - 90.0);
    EXPECT_EQ(draws[0].texture, texture("media/patternArrow.png"));
    EXPECT_EQ(draws[0].pos, lines[1].from) << "at end 0";
    EXPECT_NEAR(draws[0].rotation, b, 0.1);
    // The two pivots mirror each other: 0.109375 + 0.890625 = 1. Right-hand was set in
    // trafficPattern1, yet it appears at end 0, so the arrow at one end shows the pattern stored
    // under the other index.
    EXPECT_EQ(draws[0].pivot, irr::core::vector2df(0.109375f, 1.f)) << "right-hand towards end 0";
    EXPECT_EQ(draws[0].size, irr::core::dimension2df(S / 2, S / 2));
    EXPECT_EQ(draws[1].pos, lines[1].to) << "at end 1";
    EXPECT_NEAR(draws[1].rotation, b + 180.f, 0.1);
    EXPECT_EQ(draws[1].pivot, irr::core::vector2df(0.890625f, 1.f));
    EXPECT_EQ(draws[2].texture, texture("media/georef.png"));
    EXPECT_EQ(draws[2].pos, irr::core::vector2df(300.f, 250.f));
    EXPECT_EQ(draws[2].size, irr::core::dimension2df(45.f, 45.f));
    EXPECT_EQ(draws[2].color, irr::video::SColor(0xFFFFFFFF));
}

// ---- 3D view ----

namespace {

struct Airport3DTest : AirportRendererTest {
    Airport3DTest() {
        // X points east and Z north in the scene, so the camera looks north, the direction in
        // which north() places the airports.
        camera = app.device->getSceneManager()->addCameraSceneNode(nullptr, {0.f, 100.f, 0.f}, {0.f, 0.f, 100.f});
        view.position = ChartPosition{10.0, 50.0};
        view.altitude = 300.0;
    }
    // The runways share this one mesh buffer, and drawing one sets its number picture here. The
    // texture left behind tells which runway was drawn last, or that none was.
    irr::video::ITexture* meshTexture() { return renderer->airportMesh->getMeshBuffer(0)->getMaterial().getTexture(0); }
    irr::scene::ICameraSceneNode* camera;
    // The tests expect a label at 15000 and 19000 m and none at 21000 m, either side of this
    // 20000.
    Map3D view{nullptr, 20000.0};
};

// A point due north of the view's position, metres away.
ChartPosition north(double metres) {
    // One degree of latitude is 111194.94 m on a sphere of 6371 km radius, whatever the latitude.
    // 13000 m become 0.1169 degrees.
    return ChartPosition{10.0, 50.0 + metres / 111194.94};
}

}  // namespace

TEST_F(Airport3DTest, RunwaysNearTheViewerLabelWithinItsRange) {
    ASSERT_NE(renderer->airportMesh, nullptr);
    ASSERT_FALSE(renderer->airportNode->isVisible());
    auto a = airport({runway(Runway::SOLID, 90, 6000), runway(Runway::SOLID, 30, 3000)});
    a->runways[0].designator0 = "27";  // the designator wins over the bearing
    struct Case {
        double distance;
        bool runways, label;
    };
    for (const Case& c : {Case{13000.0, true, true}, Case{15000.0, false, true}, Case{21000.0, false, false}}) {
        SCOPED_TRACE(c.distance);
        a->position = north(c.distance);
        // The sketch was built while the airport still stood at (10, 50), so it is rebuilt after
        // the move, and again below after a runway is removed.
        airportkit::settle(*a);
        // Number 35 belongs to neither runway and serves as a marker: if it is still there after
        // render3D, no runway was drawn.
        renderer->airportMesh->getMeshBuffer(0)->getMaterial().setTexture(0, renderer->runwayTextures[35]);
        view.sortedLabels.clear();
        renderer->render3D(a.get(), &view, 1);
        EXPECT_FALSE(renderer->airportNode->isVisible());
        EXPECT_EQ(meshTexture(), renderer->runwayTextures[c.runways ? 3 : 35]) << "the last runway's number, 03";
        ASSERT_EQ(view.sortedLabels.size(), c.label ? 1u : 0u);
        if (!c.label) continue;
        const Map3D::SortedLabel& label = view.sortedLabels.begin()->second;
        EXPECT_EQ(label.text, "EDXA");
        EXPECT_DOUBLE_EQ(label.labelHeight, 300.0);
        EXPECT_DOUBLE_EQ(label.stemFootHeight, 1000 * 0.3048);
        EXPECT_EQ(label.textColour, irr::video::SColor(0xFF000000));
        EXPECT_EQ(label.boxColour, irr::video::SColor(0xFFC8C8C8));
        EXPECT_TRUE(label.drawStem && label.drawBox);
        EXPECT_NEAR(label.distance, c.distance, c.distance * 0.01);
    }
    // The last runway drawn stays on the node: scale by width and length, turned to its bearing.
    a->position = north(1000.0);
    // Removes the 30 degree runway, so that the one with designator 27 is now the last drawn.
    a->runways.pop_back();
    airportkit::settle(*a);
    renderer->render3D(a.get(), &view, 1);
    EXPECT_EQ(meshTexture(), renderer->runwayTextures[27]);
    const irr::core::vector3df scale = renderer->airportNode->getScale();
    // 100 ft of width are 30.48 m, and with the 50 added the scale is 80.48.
    EXPECT_FLOAT_EQ(scale.X, static_cast<float>(100 * 0.3048 + 50));
    EXPECT_FLOAT_EQ(scale.Y, 10.f);
    EXPECT_NEAR(scale.Z, 6000 * 0.3048, 2.0);
    EXPECT_NEAR(renderer->airportNode->getRotation().Y, 90.f, 0.1f);
    // Its eastern end (end 1) stands where the model begins.
    EXPECT_NEAR(renderer->airportNode->getPosition().X, 3000 * 0.3048, 2.0);
    EXPECT_NEAR(renderer->airportNode->getPosition().Z, 1000.0, 2.0);
}

TEST_F(Airport3DTest, RunwayNumberFromTheDesignatorOrTheBearing) {
    struct Case {
        int direction;
        const char* designator;
        int texture;
    };
    // A bearing is rounded to tens of degrees: 83 gives 8, 87 gives 9, and 356 gives 36, which
    // wraps to picture 0 just as "36L" does. A designator counts when it starts with two digits;
    // "7" and "H1" fall back to the bearing of 90, hence 9.
    const Case cases[] = {{356, "", 0},   {83, "", 8},  {87, "", 9},   {90, "36L", 0},
                          {90, "27", 27}, {90, "7", 9}, {90, "H1", 9}, {90, "09R", 9}};
    for (const Case& c : cases) {
        auto a = airport({runway(Runway::SOLID, c.direction, 3000)});
        a->runways[0].designator0 = c.designator;
        a->position = north(500.0);
        airportkit::settle(*a);
        renderer->render3D(a.get(), &view, 1);
        EXPECT_EQ(meshTexture(), renderer->runwayTextures[c.texture]) << c.direction << " " << c.designator;
    }
}

TEST_F(Airport3DTest, FilterAgreesWithTheLoadedAirport) {
    plan({5});
    for (int options = 0; options < 16; ++options) {
        view.activeFilter.heliports = options & 1;
        view.activeFilter.privateAirports = options & 2;
        view.activeFilter.glider = options & 4;
        view.activeFilter.closed = options & 8;
        for (int index : {5, 6}) {  // the current target, and not
            // What render3D does with the loaded airport, one entry per combination of the seven
            // flags. It is filled first, so the long loop over the static bytes compares against a
            // table and need not render again.
            bool shown[128];
            for (int flags = 0; flags < 128; ++flags) {
                // The flag bits follow the layout of static byte 1: bit 0 closed, 1 heliport, 2
                // private, 3 glider, 4 towered, 5 military, 6 no runways.
                auto a =
                    airport(flags & 0x40 ? std::vector<Runway>{} : std::vector<Runway>{runway(Runway::GRASS, 0, 900)});
                a->isClosed = flags & 1;
                a->isHeliport = (flags >> 1) & 1;
                a->isPrivate = (flags >> 2) & 1;
                a->hasGliderActivity = (flags >> 3) & 1;
                a->isTowered = (flags >> 4) & 1;
                a->isMilitary = (flags >> 5) & 1;
                a->position = north(19000.0);  // labelled, no runways drawn
                view.sortedLabels.clear();
                renderer->render3D(a.get(), &view, index);
                shown[flags] = view.sortedLabels.size() == 1u;
            }
            // Byte 2 means nothing to an airport, nor does bit 7 of byte 1.
            const int values = options == 0 || options == 15 ? 65536 : 256;
            // All 65536 values are tried with the four options all off or all on; the mixed
            // settings try byte 1 alone, with byte 2 at zero.
            for (int value = 0; value < values; ++value) {
                char bytes[3] = {7, static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
                ASSERT_EQ(renderer->isPotentiallyRenderable3D(index, &view, bytes), shown[value & 0x7F])
                    << "bytes " << value << ", options " << options << ", index " << index;
            }
        }
    }
    // A towered glider site is shown with "glider" off; a closed target with "closed" off.
    view.activeFilter = Map3D::ElementFilter();
    // 0x18 sets bits 3 and 4, glider activity and tower.
    char toweredGlider[3] = {7, 0x18, 0};
    char closed[3] = {7, 0x01, 0};
    EXPECT_TRUE(renderer->isPotentiallyRenderable3D(6, &view, toweredGlider));
    EXPECT_TRUE(renderer->isPotentiallyRenderable3D(5, &view, closed));
    // The same bytes passed for index 5, so being the plan's current target is what kept the
    // closed airport visible.
    EXPECT_FALSE(renderer->isPotentiallyRenderable3D(6, &view, closed));
}

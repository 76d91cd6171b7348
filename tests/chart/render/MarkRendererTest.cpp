// The mark renderer: a flag with the name beside it while the map shows marks.
#include <gtest/gtest.h>

#include "PointRendererKit.h"
#include "chart/MarkElement.h"
#include "chart/render/MarkRenderer.h"

using pointkit::at;

namespace {

// Draws one mark through its renderer into a recorded drawer and compares the calls, labels and
// hit answers with exact values. The scene supplies the context, the 2D map and the 3D view; a
// DrawerRecording collects the drawer calls made while it lives. Labels and one-time locks stay in
// the map between drawings, so a test that draws repeatedly clears them when it wants a fresh
// pass. The option for marks is on from the start, and tests that need it off switch it
// themselves.
struct MarkRendererTest : ::testing::Test {
    MarkRendererTest() {
        // The fractions are deliberate input: the drawing is expected at the whole pixel (500,
        // 250). Tests of exact box edges move the mark to whole coordinates first.
        mark.position = at(500.4, 250.4);
        mark.name = "Home Field";
        scene.map.options.marks = true;
    }
    // Has to be declared before the renderer, whose initialiser takes the context from it.
    pointkit::Scene scene;
    MarkRenderer renderer{scene.context()};
    MarkElement mark;
};

}  // namespace

TEST_F(MarkRendererTest, LoadsItsPictures) {
    ASSERT_NE(renderer.flagTexture, nullptr);
    EXPECT_EQ(renderer.flagTexture, scene.texture("media/flag.png"));
    EXPECT_EQ(renderer.selectedTexture, scene.texture("media/selected.png"));
    // The sketch size depends on this height: a tenth of 720 is the 72 pixels expected further
    // down.
    EXPECT_EQ(renderer.screenWidth, 1280);
    EXPECT_EQ(renderer.screenHeight, 720);
    EXPECT_EQ(renderer.getPriority(&mark), 600);
    EXPECT_EQ(renderer.getSelectPriority(&mark), 102010);
}

TEST_F(MarkRendererTest, TheMarksOptionDecidesEverything) {
    char staticData[3];
    // Written once before the loop, since the option belongs to the map and the mark itself
    // doesn't change.
    mark.writeStaticData(staticData);
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        scene.map.options.marks = on;
        scene.map.labels.clear();
        // A lock left from the turn before would suppress the label in this one.
        scene.map.clearOneTimeRenderLocks();
        EXPECT_EQ(renderer.isPotentiallyRenderable(3, &scene.map, staticData), on);
        // Expected false in both turns: marks have no 3D drawing, whatever the option says.
        EXPECT_FALSE(renderer.isPotentiallyRenderable3D(3, &scene.view, staticData));
        DrawerRecording rec;
        renderer.render2D(&mark, &scene.map, 3, false, false);
        EXPECT_EQ(rec.draws.size(), on ? 1u : 0u);
        EXPECT_EQ(scene.map.labels.size(), on ? 1u : 0u);
        EXPECT_EQ(renderer.isMouseOver2D(&scene.map, &mark, 3, {500, 250}), on);
    }
    // Runs with the option left on by the last turn, so the empty list is not the option's doing.
    renderer.render3D(&mark, &scene.view, 3);
    EXPECT_TRUE(scene.view.sortedLabels.empty());
}

TEST_F(MarkRendererTest, PreFiltersAgreeWithTheLoadedMarkForEveryStaticValue) {
    mark.position = at(500.0, 250.0);
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        scene.map.options.marks = on;
        // The expected side ignores the static value and asks for a hit at the mark's own point,
        // so it follows the option alone. A result of 0 means that the pre-filter gave the same
        // answer for each value tried.
        EXPECT_EQ(pointkit::preFilterMismatches(
                      4, [&](char* data) { return renderer.isPotentiallyRenderable(3, &scene.map, data); },
                      [&](int) { return renderer.isMouseOver2D(&scene.map, &mark, 3, {500, 250}); }),
                  0);
        // Never in the 3D view.
        EXPECT_EQ(pointkit::preFilterMismatches(
                      4, [&](char* data) { return renderer.isPotentiallyRenderable3D(3, &scene.view, data); },
                      [&](int) { return false; }),
                  0);
    }
}

TEST_F(MarkRendererTest, FlagSizeAndTheRingOfASelectedMark) {
    DrawerRecording rec;
    renderer.render2D(&mark, &scene.map, 3, false, true);
    // The ring is drawn first so that the flag lies on top of it.
    ASSERT_EQ(rec.draws.size(), 2u);
    const Drawer2DCall& ring = rec.draws[0];
    EXPECT_EQ(ring.texture, renderer.selectedTexture);
    EXPECT_EQ(ring.pos, irr::core::vector2d<irr::f32>(500.f, 250.f));
    // 1.5 times the icon size of 40.
    EXPECT_EQ(ring.size, irr::core::dimension2d<irr::f32>(60.f, 60.f));
    EXPECT_EQ(ring.pivot, irr::core::vector2d<irr::f32>(0.5f, 0.5f));
    EXPECT_EQ(ring.rotation, 0.f);
    const Drawer2DCall& flag = rec.draws[1];
    EXPECT_EQ(flag.texture, renderer.flagTexture);
    EXPECT_EQ(flag.pos, irr::core::vector2d<irr::f32>(500.f, 250.f));
    // The longer side 0.75 x 40, the height from the 71 : 64 aspect.
    EXPECT_EQ(flag.size, irr::core::dimension2d<irr::f32>(30.f, 27.f));
    // Selected: no label, and the pass's lock is left for the unselected drawing.
    EXPECT_TRUE(scene.map.labels.empty());
    // False means the lock for element 3 was still free.
    EXPECT_FALSE(scene.map.handleOneTimeRenderLock(3, false));
}

TEST_F(MarkRendererTest, TheNameIsShownOnlyZoomedIn) {
    struct Case {
        double zoom;
        bool labelled;
    };
    // 0.3 itself already hides the name; 0.29 is just inside the limit.
    for (const Case& c : {Case{0.29, true}, Case{0.3, false}, Case{5.0, false}}) {
        SCOPED_TRACE(c.zoom);
        scene.map.currentDegAreaOverScreenArea = c.zoom;
        scene.map.labels.clear();
        scene.map.clearOneTimeRenderLocks();
        DrawerRecording rec;
        renderer.render2D(&mark, &scene.map, 3, true, false);
        EXPECT_EQ(rec.draws.size(), 1u);  // the flag always
        ASSERT_EQ(scene.map.labels.size(), c.labelled ? 1u : 0u);
        if (!c.labelled) continue;
        const Map2D::RGDContent& label = scene.map.labels.front();
        EXPECT_EQ(label.text, L"Home Field");
        EXPECT_EQ(label.angle, 0.0);
        EXPECT_EQ(label.colour, irr::video::SColor(0xFFC900D0));
        // The label keeps clear of a square of the flag's longer side, so the height is 30 here
        // although the flag is 27 high.
        EXPECT_EQ(label.anchorWidth, 30.0);
        EXPECT_EQ(label.anchorHeight, 30.0);
        EXPECT_TRUE(label.hasBackgroundColour);
        EXPECT_EQ(label.backgroundColour, irr::video::SColor(0xFFC8C8C8));
        EXPECT_FLOAT_EQ(label.scale, scene.map.textSize);
        EXPECT_TRUE(label.hasBackground);
        EXPECT_FALSE(label.centreLines);
        EXPECT_FLOAT_EQ(label.borderFactor, 1.f);
        EXPECT_EQ(label.position.longitude, mark.position.longitude);
        EXPECT_EQ(label.position.latitude, mark.position.latitude);
    }
    // Once per pass, however many tiles the mark is drawn into.
    scene.map.currentDegAreaOverScreenArea = 0.1;
    // The labels are cleared but not the locks. The last turn of the loop took the lock at zoom
    // 5.0, where no name was shown, so drawing an unselected mark uses up the lock even without a
    // label.
    scene.map.labels.clear();
    renderer.render2D(&mark, &scene.map, 3, true, false);
    EXPECT_TRUE(scene.map.labels.empty());
}

TEST_F(MarkRendererTest, AMarkOutsideTheViewDrawsNothing) {
    // 300 pixels left of the view. The mark is drawn as selected, so the ring has to stay away as
    // well.
    mark.position = at(-300.0, 250.0);
    DrawerRecording rec;
    renderer.render2D(&mark, &scene.map, 3, false, true);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_TRUE(scene.map.labels.empty());
}

TEST_F(MarkRendererTest, HitBoxOfHalfTheIconSize) {
    mark.position = at(500.0, 250.0);
    struct Case {
        int x, y;
        bool hit;
    };
    // The box reaches 20 pixels each way, edges included: 520 is 20 to the right and hits, 521 is
    // 21 and misses, as does 229, which is 21 above.
    const Case cases[] = {{520, 270, true}, {480, 230, true}, {521, 250, false}, {500, 229, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(renderer.isMouseOver2D(&scene.map, &mark, 3, {c.x, c.y}), c.hit);
    }
    // The view's edges are outside it.
    mark.position = at(10.0, 250.0);
    // The box spans x from -10 to 30, so both points lie in it; x = 0 is refused because it is on
    // the view's edge.
    EXPECT_TRUE(renderer.isMouseOver2D(&scene.map, &mark, 3, {1, 250}));
    EXPECT_FALSE(renderer.isMouseOver2D(&scene.map, &mark, 3, {0, 250}));
}

TEST_F(MarkRendererTest, SketchIsASquareFlagAtTheCentre) {
    // 200 x 50 on a 1280 x 720 screen: a tenth of 720 is 72, the box allows 50.
    DrawerRecording rec;
    EXPECT_EQ(renderer.renderSketch(&mark, irr::core::rect<int>(100, 100, 300, 150)), 1.0f);
    ASSERT_EQ(rec.draws.size(), 1u);
    EXPECT_EQ(rec.draws[0].texture, renderer.flagTexture);
    // The top left corner, not the centre as on the map: the middle of the box is (200, 125), less
    // half of 50 each way.
    EXPECT_EQ(rec.draws[0].pos, irr::core::vector2d<irr::f32>(175.f, 100.f));
    EXPECT_EQ(rec.draws[0].size, irr::core::dimension2d<irr::f32>(50.f, 50.f));
    rec.clear();
    renderer.renderSketch(&mark, irr::core::rect<int>(0, 0, 400, 400));
    ASSERT_EQ(rec.draws.size(), 1u);
    EXPECT_EQ(rec.draws[0].size, irr::core::dimension2d<irr::f32>(72.f, 72.f));
    // Now the screen decides, as 72 is smaller than 400: 200 - 36 = 164.
    EXPECT_EQ(rec.draws[0].pos, irr::core::vector2d<irr::f32>(164.f, 164.f));
}

TEST_F(MarkRendererTest, TextsAreTheMarksName) {
    // No unit converter is passed, as a mark's texts contain no measured values.
    EXPECT_EQ(renderer.getSelectionListLabel(&mark, nullptr), mark.getIndicatedLabel(false, nullptr));
    EXPECT_TRUE(renderer.getSelectionListDetails(&mark, nullptr, true).empty());
    std::wstring title, subtitle;
    renderer.getTitles(title, subtitle, &mark, nullptr);
    EXPECT_EQ(title, L"Home Field");
    EXPECT_EQ(subtitle, L"");
}

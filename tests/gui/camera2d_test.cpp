// The 2D camera: its fixed projection, the far-plane corners and the pixel mapping, checked by
// running points through the engine's own matrix maths and the standard viewport transform.
#include "gui/Camera2D.h"

#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "GLTestWindow.h"

namespace {

using namespace irr;
using V2 = core::vector2df;
using Size = core::dimension2d<u32>;

constexpr f32 kWide = 16.f / 9.f;
constexpr double kPi = 3.14159265358979323846;

// Near plane at 1, far plane at 1000, and 0.0001 as the change of aspect ratio below which nothing
// is recalculated.
Camera2DParameterCalculator makeCamera(f32 aspect = kWide) {
    return Camera2DParameterCalculator(aspect, 1.f, 1000.f, 0.0001f);
}

// Where the engine puts a 2D point (x, y, 1) after world, view and projection, in pixels of a
// viewport of the given size (normalised device coordinates: x right, y up, both -1..1).
V2 toPixel(const core::matrix4& world, const core::matrix4& view, const core::matrix4& projection, V2 p, Size size) {
    // With z fixed at 1, the third column of a matrix acts as an offset for x and y, which lets a
    // 2D placement share one matrix with the projection's depth.
    core::vector3df placed(p.X, p.Y, 1.f);
    world.transformVect(placed);
    view.transformVect(placed);
    f32 clip[4];
    // This form of transformVect also delivers w, needed for the division below; the one used for
    // world and view drops it, which is enough as long as those matrices are affine.
    projection.transformVect(clip, placed);
    const f32 ndcX = clip[0] / clip[3];
    const f32 ndcY = clip[1] / clip[3];
    // Device y points up and pixel y points down, hence the flipped sign. For 800 x 480, device
    // (0, 0) becomes pixel (400, 240) and device (-1, 1) becomes (0, 0).
    return V2((ndcX + 1.f) * 0.5f * size.Width, (1.f - ndcY) * 0.5f * size.Height);
}

// Uses the calculator's own matrices, so no driver or window is needed.
V2 toPixel(const Camera2DParameterCalculator& cam, const core::matrix4& world, V2 p, Size size) {
    return toPixel(world, cam.getViewMatrix(), cam.getProjectionMatrix(), p, size);
}

// Applies a placement alone, without camera. A point that left z = 1 would get a wrong offset from
// the pixel mapping applied after it.
V2 place(const core::matrix4& world, V2 p) {
    core::vector3df v(p.X, p.Y, 1.f);
    world.transformVect(v);
    EXPECT_NEAR(v.Z, 1.f, 1e-6f) << "a placement keeps the point on z = 1";
    return V2(v.X, v.Y);
}

// The tolerance holds for each coordinate separately, not for the distance; 0 demands equality.
void expectNear(V2 actual, V2 expected, f32 tolerance, const char* what) {
    EXPECT_NEAR(actual.X, expected.X, tolerance) << what;
    EXPECT_NEAR(actual.Y, expected.Y, tolerance) << what;
}

void expectNear(const core::vector3df& actual, const core::vector3df& expected, f32 tolerance, const char* what) {
    EXPECT_NEAR(actual.X, expected.X, tolerance) << what;
    EXPECT_NEAR(actual.Y, expected.Y, tolerance) << what;
    EXPECT_NEAR(actual.Z, expected.Z, tolerance) << what;
}

TEST(Camera2D, ProjectionIsTheFixedPerspectiveAndTheViewIsIdentity) {
    // Half the vertical opening angle is 36 degrees, so the whole angle is 72 whatever the aspect
    // ratio.
    const double h = 1.3763818698634005;  // 1 / tan(36 degrees)
    for (f32 aspect : {kWide, 1.f, 4.f / 3.f, 0.5f}) {
        SCOPED_TRACE(aspect);
        Camera2DParameterCalculator cam = makeCamera(aspect);
        const core::matrix4& m = cam.getProjectionMatrix();
        // Elements not set below are expected to be zero.
        f32 expected[16] = {};
        // Only the horizontal scale depends on the aspect ratio: 1.37638 / 1.77778 gives 0.77421
        // for 16:9.
        expected[0] = static_cast<f32>(h / aspect);
        expected[5] = 1.3763819f;
        // Together with elements 11 and 14 this maps depth to 0..1: z = 1 gives 0, and z = 1000
        // gives 1000, which divided by w = 1000 is 1.
        expected[10] = 1000.f / 999.f;
        expected[11] = 1.f;
        expected[14] = -1000.f / 999.f;
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expected[i], 1e-6f) << "element " << i;
        EXPECT_TRUE(cam.getViewMatrix().isIdentity());
        EXPECT_FLOAT_EQ(cam.getRecommendedInverseProjectionDistance(), 2.f);
    }
}

TEST(Camera2D, ScreenParametersAreTheFarPlaneCorners) {
    // The tangent is 0.72654, so at z = 1000 the upper edge lies at 726.54, and for 16:9 the left
    // edge at -1291.63.
    const f32 t = static_cast<f32>(std::tan(36.0 * kPi / 180.0));
    for (f32 aspect : {kWide, 1.f, 4.f / 3.f, 0.5f, 3.f}) {
        SCOPED_TRACE(aspect);
        const CameraScreenParameters p = makeCamera(aspect).getCameraScreenParameters();
        expectNear(p.upperLeft, core::vector3df(-1000.f * t * aspect, 1000.f * t, 1000.f), 0.05f, "upperLeft");
        // The axes are full edges starting at the upper-left corner, not unit vectors; adding both
        // reaches the lower-right corner.
        expectNear(p.xAxis, core::vector3df(2000.f * t * aspect, 0.f, 0.f), 0.05f, "xAxis");
        expectNear(p.yAxis, core::vector3df(0.f, -2000.f * t, 0.f), 0.05f, "yAxis");
    }
    const CameraScreenParameters wide = makeCamera().getCameraScreenParameters();
    // Written-out numbers check the result independently of the formula used in the loop.
    expectNear(wide.upperLeft, core::vector3df(-1291.63f, 726.54f, 1000.f), 0.01f, "16:9 upperLeft");
    expectNear(wide.xAxis, core::vector3df(2583.26f, 0.f, 0.f), 0.01f, "16:9 xAxis");
    expectNear(wide.yAxis, core::vector3df(0.f, -1453.09f, 0.f), 0.01f, "16:9 yAxis");
}

TEST(Camera2D, SetAspectRatioRefusesNonPositiveAndRecalculatesOnlyBeyondEpsilon) {
    Camera2DParameterCalculator cam = makeCamera();
    // Copies, so that a later recalculation in the camera cannot change what is compared against.
    const core::matrix4 before = cam.getProjectionMatrix();
    const CameraScreenParameters paramsBefore = cam.getCameraScreenParameters();
    // NaN compares false with everything and infinity is greater than zero, so a plain test for
    // "not positive" would let both through.
    for (f32 bad : {0.f, -1.f, std::numeric_limits<f32>::infinity(), std::numeric_limits<f32>::quiet_NaN()}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(cam.setAspectRatio(bad));
        EXPECT_TRUE(cam.getProjectionMatrix() == before);
        expectNear(cam.getCameraScreenParameters().upperLeft, paramsBefore.upperLeft, 0.f, "unchanged");
    }
    // Refused values were not stored: the same ratio is still no change.
    EXPECT_FALSE(cam.setAspectRatio(kWide));

    // A step within epsilon is stored without recalculating ...
    EXPECT_FALSE(cam.setAspectRatio(kWide + 0.00005f));
    // The return value tells whether matrices were recalculated, not whether the ratio was stored.
    EXPECT_TRUE(cam.getProjectionMatrix() == before);
    // ... so the next step is measured from it: 0.00013 from 16/9 but only 0.00008 from the stored one.
    EXPECT_FALSE(cam.setAspectRatio(kWide + 0.00013f));

    EXPECT_TRUE(cam.setAspectRatio(1.f));
    // At a ratio of 1 the horizontal scale equals the vertical one.
    EXPECT_NEAR(cam.getProjectionMatrix()[0], 1.3763819f, 1e-6f);
    EXPECT_NEAR(cam.getCameraScreenParameters().xAxis.X, 2000.f * std::tan(36.0 * kPi / 180.0), 0.05);
}

struct Placement {
    // pos is where the mesh point centre lands. In the second row (11, 6) lies (1, 1) from the
    // centre, scaled to (2, 3), and so lands at (102, 53).
    V2 pos, scale;
    // Positive angles turn counter-clockwise on screen, where y points down: an offset (x, y)
    // becomes (x cos a + y sin a, y cos a - x sin a).
    double degrees;
    V2 centre;
    std::vector<std::pair<V2, V2>> points;  // mesh point -> where it must land, in pixels
};

// Built at the first call and shared by two tests, so the placement alone and the combined
// transform are held to the same expected pixels.
const std::vector<Placement>& placements() {
    static const std::vector<Placement> table = {
        {{0, 0}, {1, 1}, 0, {0, 0}, {{{3, 4}, {3, 4}}, {{800, 480}, {800, 480}}}},
        {{100, 50}, {2, 3}, 0, {10, 5}, {{{10, 5}, {100, 50}}, {{11, 6}, {102, 53}}, {{0, 0}, {80, 35}}}},
        // A 20 x 10 quad turned a quarter counter-clockwise about its middle: its upper-left
        // corner ends at the lower left.
        {{100, 100},
         {1, 1},
         90,
         {10, 5},
         {{{0, 0}, {95, 110}}, {{20, 0}, {95, 90}}, {{0, 10}, {105, 110}}, {{20, 10}, {105, 90}}}},
        {{0, 0}, {1, 1}, 30, {0, 0}, {{{1, 0}, {0.8660254f, -0.5f}}, {{0, 1}, {0.5f, 0.8660254f}}}},
        {{400, 240}, {2, 1}, 180, {0, 0}, {{{1, 1}, {398, 239}}, {{-5, 10}, {410, 230}}}},
    };
    return table;
}

TEST(Camera2D, WorldTransformationPlacesTurnsAndScalesAboutTheCentre) {
    for (const Placement& c : placements()) {
        SCOPED_TRACE(c.degrees);
        // The table is in degrees for the reader; the function takes radians.
        const core::matrix4 world =
            create2DWorldTransformation(c.pos, c.scale, static_cast<f32>(c.degrees * kPi / 180.0), c.centre);
        for (const auto& [point, expected] : c.points) expectNear(place(world, point), expected, 1e-3f, "placed");
    }
}

TEST(Camera2D, PixelMappingPutsEveryPixelOnItselfAfterProjection) {
    struct Case {
        Size size;
        f32 aspect;
    };
    // The mapping is exact whatever ratio the camera was built with.
    const Case cases[] = {{{800, 480}, kWide}, {{1920, 1080}, kWide}, {{1280, 1024}, 1.25f},
                          {{300, 600}, 0.5f},  {{640, 480}, kWide},   {{1, 1}, 1.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.Width << "x" << c.size.Height << " at " << c.aspect);
        const Camera2DParameterCalculator cam = makeCamera(c.aspect);
        const f32 w = static_cast<f32>(c.size.Width), h = static_cast<f32>(c.size.Height);
        // Any distance between the near and far planes must give the same pixels, since the
        // plane's size grows in step with it; the recommended value and a far larger one stand for
        // the range.
        for (f32 distance : {cam.getRecommendedInverseProjectionDistance(), 500.f}) {
            // At 16:9 and distance 2 the far-plane corner shrinks by 2 / 1000, so pixel (0, 0)
            // goes to (-2.583, 1.453, 2) and the projection brings it back to device (-1, 1).
            const core::matrix4 m = create2DInverseProjection(cam.getCameraScreenParameters(), c.size, distance);
            // Four corners, the middle, and one point off both diagonals' crossing, which exposes
            // swapped or mirrored axes that the middle would hide.
            for (V2 p : {V2(0, 0), V2(w, 0), V2(0, h), V2(w, h), V2(w / 2, h / 2), V2(0.25f * w, 0.75f * h)}) {
                expectNear(toPixel(cam, m, p, c.size), p, 2e-3f, "pixel");
                core::vector3df onPlane(p.X, p.Y, 1.f);
                m.transformVect(onPlane);
                // The tolerance grows with the distance because float precision is relative:
                // 0.0002 at 2 and 0.05 at 500.
                EXPECT_NEAR(onPlane.Z, distance, 1e-4f * distance);
            }
        }
    }
}

TEST(Camera2D, OptimizedTransformIsPlacementFollowedByPixelMapping) {
    const Camera2DParameterCalculator cam = makeCamera();
    const CameraScreenParameters& params = cam.getCameraScreenParameters();
    const f32 distance = cam.getRecommendedInverseProjectionDistance();
    // Neither size has the camera's 16:9 shape, so the pixel mapping has to stretch x and y by
    // different amounts.
    for (Size size : {Size(800, 480), Size(1024, 768)}) {
        const core::matrix4 pixels = create2DInverseProjection(params, size, distance);
        for (const Placement& c : placements()) {
            SCOPED_TRACE(c.degrees);
            const f32 angle = static_cast<f32>(c.degrees * kPi / 180.0);
            const core::matrix4 optimized =
                createOptimized2DTransform(c.pos, c.scale, angle, c.centre, params, size, distance);
            // In the engine's product the right factor acts first, so a point is placed in pixels
            // and then carried onto the plane before the camera.
            const core::matrix4 product = pixels * create2DWorldTransformation(c.pos, c.scale, angle, c.centre);
            for (int i = 0; i < 16; ++i) EXPECT_NEAR(optimized[i], product[i], 1e-5f) << "element " << i;
            // The table's pixels hold for both sizes, because a placement is given in pixels and
            // not as a share of the screen.
            for (const auto& [point, expected] : c.points)
                expectNear(toPixel(cam, optimized, point, size), expected, 2e-3f, "drawn");
        }
    }
}

// The driver tests need a driver that keeps its transforms and viewport: OpenGL on a display.
class Camera2DDriver : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<GLTestWindow>(Size(800, 480));
        // A skip leaves SetUp here and the test body does not run, but TearDown still does, so
        // TearDown may not use device or driver.
        if (!window->ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
        device = window->device();
        driver = window->driver();
        // The note that transforms are installed is static and survives the window; left over from
        // an earlier test, it would make the first set2DTransforms of this one do nothing.
        Camera2DParameterCalculator::initStaticVars();
    }
    void TearDown() override {
        Camera2DParameterCalculator::initStaticVars();
        window.reset();
    }
    // An identity matrix apart from one element, which lets a test see whether the driver's matrix
    // was overwritten.
    static core::matrix4 marker(f32 value) {
        core::matrix4 m;
        m[3] = value;  // never produced by the camera
        return m;
    }
    const core::matrix4& installed(video::E_TRANSFORMATION_STATE state) const { return driver->getTransform(state); }
    // Runs a point through what the driver holds at this moment, whichever calculator installed
    // it.
    V2 installedPixel(V2 p, Size size) const {
        return toPixel(installed(video::ETS_WORLD), installed(video::ETS_VIEW), installed(video::ETS_PROJECTION), p,
                       size);
    }

    std::unique_ptr<GLTestWindow> window;
    // Both pointers belong to window and are invalid once it is reset.
    IrrlichtDevice* device = nullptr;
    video::IVideoDriver* driver = nullptr;
};

TEST_F(Camera2DDriver, InstalledTransformsMapTheViewportsPixels) {
    Camera2DParameterCalculator cam = makeCamera();
    // With null for the world matrix the plain pixel mapping is installed.
    cam.set2DTransforms(device, nullptr, false);
    const Size full(800, 480);
    // Each row is a pixel followed by its expected device coordinates.
    const f32 ndc[][4] = {{0, 0, -1, 1}, {800, 480, 1, -1}, {400, 240, 0, 0}};
    for (const auto& n : ndc) {
        // Back from pixels to normalised device coordinates.
        const V2 px = installedPixel(V2(n[0], n[1]), full);
        // 400 and 240 are half the window's size, so x 800 gives 800 / 400 - 1 = 1.
        EXPECT_NEAR(px.X / 400.f - 1.f, n[2], 1e-4f);
        EXPECT_NEAR(1.f - px.Y / 240.f, n[3], 1e-4f);
    }
    // The camera was built for 16:9, yet the projection follows the viewport's 800 : 480 and the
    // element becomes 0.82583.
    EXPECT_NEAR(installed(video::ETS_PROJECTION)[0], 1.3763819f * 480.f / 800.f, 1e-6f);

    // A viewport of another shape is followed without force, and its own pixels map.
    driver->setViewPort(core::rect<s32>(10, 10, 110, 60));
    cam.set2DTransforms(device, nullptr, false);
    EXPECT_NEAR(installed(video::ETS_PROJECTION)[0], 1.3763819f / 2.f, 1e-6f);
    expectNear(installedPixel(V2(100, 50), Size(100, 50)), V2(100, 50), 1e-3f, "viewport corner");
    expectNear(installedPixel(V2(25, 10), Size(100, 50)), V2(25, 10), 1e-3f, "viewport pixel");
}

TEST_F(Camera2DDriver, InstallsOncePerBatchForAllCalculatorsUntilReset) {
    Camera2DParameterCalculator first = makeCamera();
    // Built with the viewport's own ratio, so no change of shape gives this calculator a reason to
    // install again.
    Camera2DParameterCalculator second = makeCamera(800.f / 480.f);
    first.set2DTransforms(device, nullptr, false);
    const core::matrix4 pixelMapping = installed(video::ETS_WORLD);

    // The marker would be overwritten by any installation, so finding it afterwards proves that
    // neither call touched the world matrix.
    driver->setTransform(video::ETS_WORLD, marker(7.f));
    first.set2DTransforms(device, nullptr, false);
    second.set2DTransforms(device, nullptr, false);
    EXPECT_EQ(installed(video::ETS_WORLD)[3], 7.f) << "installed already: the driver is left alone";

    const core::matrix4 own = createOptimized2DTransform(V2(5, 5), V2(1, 1), 0.f, V2(0, 0),
                                                         second.getCameraScreenParameters(), Size(800, 480), 2.f);
    // Force installs the given matrix even though the batch has already been set up.
    second.set2DTransforms(device, &own, true);
    EXPECT_TRUE(installed(video::ETS_WORLD) == own);

    Camera2DParameterCalculator::reset2DTransforms(device);
    EXPECT_TRUE(installed(video::ETS_WORLD).isIdentity());
    first.set2DTransforms(device, nullptr, false);
    EXPECT_TRUE(installed(video::ETS_WORLD).equals(pixelMapping, 1e-6f)) << "installed again after the reset";

    // Without a marker the world would still hold the pixel mapping, and the check below would
    // pass even if nothing were installed.
    driver->setTransform(video::ETS_WORLD, marker(8.f));
    Camera2DParameterCalculator::initStaticVars();
    first.set2DTransforms(device, nullptr, false);
    EXPECT_TRUE(installed(video::ETS_WORLD).equals(pixelMapping, 1e-6f)) << "installed again after initStaticVars";
}

TEST_F(Camera2DDriver, ResetGivesBackTheActiveCamerasTransforms) {
    Camera2DParameterCalculator cam = makeCamera();
    cam.set2DTransforms(device, nullptr, false);
    // Three different values, so that a matrix put into the wrong slot would show.
    driver->setTransform(video::ETS_VIEW, marker(1.f));
    driver->setTransform(video::ETS_PROJECTION, marker(2.f));
    driver->setTransform(video::ETS_WORLD, marker(3.f));

    // Without a 3D camera only the world is reset.
    ASSERT_EQ(device->getSceneManager()->getActiveCamera(), nullptr);
    cam.reset2DTransforms(device);
    EXPECT_EQ(installed(video::ETS_VIEW)[3], 1.f);
    EXPECT_EQ(installed(video::ETS_PROJECTION)[3], 2.f);
    EXPECT_TRUE(installed(video::ETS_WORLD).isIdentity());

    scene::ICameraSceneNode* camera =
        device->getSceneManager()->addCameraSceneNode(nullptr, core::vector3df(0, 50, -100), core::vector3df(0, 0, 0));
    // No scene is drawn here, so the steps that a scene manager would run for the camera are made
    // by hand.
    camera->updateAbsolutePosition();
    camera->OnAnimate(0);
    camera->render();  // computes its view matrix, and installs it
    // render() has just installed the camera's matrices; without new markers the comparison would
    // hold even if the reset did nothing.
    driver->setTransform(video::ETS_VIEW, marker(1.f));
    driver->setTransform(video::ETS_PROJECTION, marker(2.f));
    driver->setTransform(video::ETS_WORLD, marker(3.f));
    cam.reset2DTransforms(device);
    EXPECT_TRUE(installed(video::ETS_VIEW) == camera->getViewMatrix());
    EXPECT_TRUE(installed(video::ETS_PROJECTION) == camera->getProjectionMatrix());
    // Rules out a camera whose view was never calculated, for which the comparison above would say
    // little.
    EXPECT_FALSE(installed(video::ETS_VIEW).isIdentity());
    EXPECT_TRUE(installed(video::ETS_WORLD).isIdentity());
}

}  // namespace

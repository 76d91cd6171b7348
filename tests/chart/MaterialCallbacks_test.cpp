// The shader-constant callbacks of the named materials: the values (and order) they hand to the
// engine, the widening of the terrain height range, and the pure maths of the terrain warning
// ramp and the procedure tube, checked against the worked examples.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GLTestWindow.h"
#include "ShaderReference.h"
#include "chart/ProcedureMaterial.h"
#include "chart/SimpleMaterials.h"
#include "chart/TerrainMaterial.h"

using namespace irr;

namespace {

// Keeps what a callback sets, by uniform name, in call order.
class RecordingServices : public video::IMaterialRendererServices {
public:
    // The driver is borrowed. Callbacks get it back through getVideoDriver(), which gives them
    // access to the transforms set in SetUp().
    explicit RecordingServices(video::IVideoDriver* driver) : driver(driver) {}
    void setBasicRenderStates(const video::SMaterial&, const video::SMaterial&, bool) override {}
    // Vertex and pixel constants share the same maps and the same order list, so the tests do not
    // tell which of the two stages a callback addressed.
    bool setVertexShaderConstant(const c8* name, const f32* v, int n) override { return floats(name, v, n); }
    // The bool overloads record nothing and report failure, so a uniform sent as bool would be
    // absent from the order list.
    bool setVertexShaderConstant(const c8*, const bool*, int) override { return false; }
    bool setVertexShaderConstant(const c8* name, const s32* v, int n) override { return ints(name, v, n); }
    void setVertexShaderConstant(const f32*, s32, s32) override {}
    bool setPixelShaderConstant(const c8* name, const f32* v, int n) override { return floats(name, v, n); }
    bool setPixelShaderConstant(const c8*, const bool*, int) override { return false; }
    bool setPixelShaderConstant(const c8* name, const s32* v, int n) override { return ints(name, v, n); }
    void setPixelShaderConstant(const f32*, s32, s32) override {}
    video::IVideoDriver* getVideoDriver() override { return driver; }

    std::vector<std::string> order;
    std::map<std::string, std::vector<f32>> floatValues;
    std::map<std::string, std::vector<s32>> intValues;

private:
    // Copies the n values, so the callback may pass pointers to its own locals. The stored size
    // equals n, which lets expectFloats also check the component count. A name set twice appears
    // twice in the order list but keeps the last values.
    bool floats(const c8* name, const f32* v, int n) {
        order.push_back(name);
        floatValues[name].assign(v, v + n);
        return true;
    }
    bool ints(const c8* name, const s32* v, int n) {
        order.push_back(name);
        intValues[name].assign(v, v + n);
        return true;
    }
    video::IVideoDriver* driver;
};

// The size assertion leaves just this helper, which keeps the loop from indexing past the end of
// got; the calling test goes on. The tolerance is absolute, so very small values need a tighter
// one than the default.
void expectFloats(const std::vector<f32>& got, const std::vector<double>& want, const char* what, double tolerance = 1e-5) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << what << "[" << i << "]";
}

// Takes the sixteen elements in memory order, so a transposed matrix fails the comparison.
std::vector<double> asDoubles(const core::matrix4& m) { return std::vector<double>(m.pointer(), m.pointer() + 16); }

// A driver with distinct world, view and projection transforms (the null driver keeps none).
class CallbackTest : public testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<GLTestWindow>(core::dimension2d<u32>(16, 16));
        if (!window->ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
        device = window->device();
        driver = device->getVideoDriver();
        // In Irrlicht the rotation setter writes the upper 3x3 part and leaves the translation
        // alone, so both calls take effect. The three components differ in each, which makes
        // swapped axes show up.
        world.setTranslation(core::vector3df(1.f, 2.f, 3.f));
        world.setRotationDegrees(core::vector3df(10.f, 20.f, 30.f));
        view.buildCameraLookAtMatrixLH(core::vector3df(10.f, 20.f, 30.f), core::vector3df(0.f, 0.f, 100.f),
                                       core::vector3df(0.f, 1.f, 0.f));
        projection.buildProjectionMatrixPerspectiveFovLH(1.f, 1.5f, 1.f, 1000.f);
        driver->setTransform(video::ETS_WORLD, world);
        driver->setTransform(video::ETS_VIEW, view);
        driver->setTransform(video::ETS_PROJECTION, projection);
        // Irrlicht's product applies the right-hand matrix first: world, then view, then
        // projection. Another order would give different numbers.
        wvp = projection * view * world;
    }
    // Runs the callback once against a new recorder and returns it by value, so changing the
    // callback later leaves earlier recordings as they were.
    RecordingServices record(video::IShaderConstantSetCallBack& callback) {
        RecordingServices services(driver);
        callback.OnSetConstants(&services, 0);
        return services;
    }

    // Owns the window; device and driver below are plain pointers obtained through it and must not
    // be used after it is gone.
    std::unique_ptr<GLTestWindow> window;
    IrrlichtDevice* device = nullptr;
    video::IVideoDriver* driver = nullptr;
    core::matrix4 world, view, projection, wvp;
};

// Worked examples: flat ground, a narrow range stretched about the point halfway between minimum
// and reference, wide ranges untouched.
TEST(TerrainHeightLimits, WidenedToAtLeast1000Metres) {
    struct Case {
        float minimum, reference, maximum;
        float wantMinimum, wantReference, wantMaximum;
    };
    // The second stretched row, 200 to 700, has factor 1000 / 500 = 2 about the centre 200.025:
    // the minimum becomes 200.025 - 0.05 = 199.975 and the maximum 200.025 + 2 * 499.975 =
    // 1199.975. It shows that a reference close to the minimum does not count as flat while the
    // maximum is far away. Flat rows become minimum, minimum + 1 and minimum + 1000.
    const Case cases[] = {
        {500.f, 500.05f, 500.02f, 500.f, 501.f, 1500.f},  // flat
        {1000.f, 1000.f, 1000.f, 1000.f, 1001.f, 2000.f},
        {0.f, 100.f, 400.f, -75.f, 100.f, 925.f},        // centre 50, factor 2.5
        {200.f, 200.05f, 700.f, 199.975f, 200.05f, 1199.975f},  // only the minimum near the reference
        {0.f, 500.f, 1000.f, 0.f, 500.f, 1000.f},         // exactly 1000 m
        {-20.f, 300.f, 3000.f, -20.f, 300.f, 3000.f},
    };
    for (const Case& c : cases) {
        // Copies, because the function changes its three arguments in place and the table row is
        // still needed for the trace and the expected values.
        float minimum = c.minimum, reference = c.reference, maximum = c.maximum;
        correctHeightLimitsForTerrainGradient(minimum, reference, maximum);
        SCOPED_TRACE(std::to_string(c.minimum) + " " + std::to_string(c.reference) + " " + std::to_string(c.maximum));
        EXPECT_NEAR(minimum, c.wantMinimum, 1e-3);
        EXPECT_NEAR(reference, c.wantReference, 1e-3);
        EXPECT_NEAR(maximum, c.wantMaximum, 1e-3);
        // The small allowance absorbs float rounding in limits such as 199.975 and 1199.975.
        EXPECT_GE(maximum - minimum, 1000.f - 1e-3f);
    }
}

// The warning ramp and the tube of the references used by the rendering tests, against the
// worked examples.
TEST(ShaderFormulas, WarningRampAndTubeMatchTheWorkedExamples) {
    struct WarningCase {
        double below;
        bool shown;
        double k, k2;
    };
    // The expected numbers fit k = (below - 30) / 153 with a floor of 0, and k2 = 1 - 0.02 * (183
    // - below) with a floor of 0.2. At 150 that is 120 / 153 = 0.784 and 1 - 0.66 = 0.34; at 20
    // and -50 both floors apply. At exactly 183 the warning is already off.
    for (const WarningCase& c : {WarningCase{200.0, false, 0.0, 1.0}, WarningCase{183.0, false, 0.0, 1.0},
                                 WarningCase{150.0, true, 0.784, 0.34}, WarningCase{20.0, true, 0.0, 0.2},
                                 WarningCase{-50.0, true, 0.0, 0.2}, WarningCase{182.0, true, 0.99346, 0.98}}) {
        const shaderref::Warning w = shaderref::warning(c.below);
        EXPECT_EQ(w.shown, c.shown) << c.below;
        // The factors are compared just for visible warnings; the 0.0 and 1.0 in the hidden rows
        // are not checked.
        if (c.shown) {
            EXPECT_NEAR(w.k, c.k, 0.001) << c.below;
            EXPECT_NEAR(w.k2, c.k2, 0.001) << c.below;
        }
    }
    struct TubeCase {
        double depth, radius;
    };
    // The radius grows linearly from 0.165 by 0.00820875 per unit of depth: at 2000 it is 0.165 +
    // 16.4175 = 16.5825. It reaches 33 at 4000 and stays there, as the row for 9000 shows.
    for (const TubeCase& c : {TubeCase{0.0, 0.165}, TubeCase{2000.0, 16.5825}, TubeCase{4000.0, 33.0},
                              TubeCase{9000.0, 33.0}})
        EXPECT_NEAR(shaderref::tubeRadius(c.depth), c.radius, 0.001) << c.depth;
    const shaderref::Vec3 c = {0.2, 0.3, 0.4}, down = {0.0, -1.0, 0.0};
    const shaderref::Vec3 up = shaderref::tunnelColour(c, {0.0, 1.0, 0.0}, down);
    const shaderref::Vec3 level = shaderref::tunnelColour(c, {1.0, 0.0, 0.0}, down);
    for (int i = 0; i < 3; ++i) {
        // A direction opposite to down brightens the first two channels by 0.5 and the third by
        // 0.4, turning 0.2, 0.3, 0.4 into 0.7, 0.8, 0.8. A direction at right angles to down
        // leaves the colour unchanged.
        EXPECT_NEAR(up[i], c[i] + (i < 2 ? 0.5 : 0.4), 1e-9);
        EXPECT_NEAR(level[i], c[i], 1e-9);
    }
}

TEST_F(CallbackTest, Terrain2DSendsItsParametersInUnitsOf255Metres) {
    OGLTerrain2DCB callback;
    // Recorded before any setter runs, so these are the values a newly built callback sends. The
    // default light is already of unit length, each component being 1 / sqrt(3) in size.
    const RecordingServices defaults = record(callback);
    expectFloats(defaults.floatValues.at("lightDir"), {0.57735026, -0.57735026, -0.57735026}, "default light");
    expectFloats(defaults.floatValues.at("uWaterColor"), {0.0, 50 / 255.0, 108 / 255.0}, "default water");
    expectFloats(defaults.floatValues.at("uMinColor"), {0.0, 0.0, 0.0}, "default minimum colour");
    expectFloats(defaults.floatValues.at("normalAlpha"), {1.0}, "default alpha");
    expectFloats(defaults.floatValues.at("uAmbient"), {0.5}, "default ambient");

    // The limits pass through the widening before they are stored: 0, 100, 400 becomes -75, 100,
    // 925. The fourth argument, the altitude, is not widened.
    callback.setHeightLimits(0.f, 100.f, 400.f, 300.f);
    callback.setAlpha(0.5f, 0.85f);
    callback.setAmbientLight(0.3f, 0.6f);
    callback.setWaterColor(video::SColor(255, 10, 20, 30));
    callback.setMinColor(video::SColor(255, 51, 102, 204));
    callback.setLightDirection(core::vector3df(3.f, 0.f, 4.f));
    const RecordingServices set = record(callback);
    // Compares the complete list, so adding, dropping or moving a constant in the callback fails
    // here and this list must change with it.
    EXPECT_EQ(set.order, (std::vector<std::string>{"uWVPMatrix", "uTextureUnit0", "uTextureUnit1", "uMinH", "uMaxH",
                                                   "uAltitude", "normalAlpha", "warnAlpha", "lightDir", "uAmbient",
                                                   "uAmbientWarnings", "uWaterColor", "uMinColor"}));
    expectFloats(set.floatValues.at("uWVPMatrix"), asDoubles(wvp), "uWVPMatrix");
    EXPECT_EQ(set.intValues.at("uTextureUnit0"), std::vector<s32>{0});
    EXPECT_EQ(set.intValues.at("uTextureUnit1"), std::vector<s32>{1});
    expectFloats(set.floatValues.at("uMinH"), {-75 / 255.0}, "uMinH");
    expectFloats(set.floatValues.at("uMaxH"), {925 / 255.0}, "uMaxH");
    expectFloats(set.floatValues.at("uAltitude"), {300 / 255.0}, "uAltitude");
    expectFloats(set.floatValues.at("normalAlpha"), {0.5}, "normalAlpha");
    expectFloats(set.floatValues.at("warnAlpha"), {0.85}, "warnAlpha");
    // The vector 3, 0, 4 has length 5, so the callback sends it normalised as 0.6, 0, 0.8.
    expectFloats(set.floatValues.at("lightDir"), {0.6, 0.0, 0.8}, "lightDir");
    expectFloats(set.floatValues.at("uAmbient"), {0.3}, "uAmbient");
    expectFloats(set.floatValues.at("uAmbientWarnings"), {0.6}, "uAmbientWarnings");
    expectFloats(set.floatValues.at("uWaterColor"), {10 / 255.0, 20 / 255.0, 30 / 255.0}, "uWaterColor");
    // 51, 102 and 204 divided by 255. Three components are sent, without the colour's alpha.
    expectFloats(set.floatValues.at("uMinColor"), {0.2, 0.4, 0.8}, "uMinColor");
    // The getter also answers in units of 255 metres here, unlike the one of the 3D terrain
    // callback, which answers in metres.
    EXPECT_NEAR(callback.getReferenceHeight(), 100 / 255.0, 1e-6);

    // Without warnings the altitude is far above any terrain; a zero light stays zero.
    callback.setWarningColorsEnabled(false);
    callback.setLightDirection(core::vector3df(0.f, 0.f, 0.f));
    const RecordingServices off = record(callback);
    // This altitude is sent as it stands, not divided by 255 like the real one above.
    expectFloats(off.floatValues.at("uAltitude"), {100000.0}, "uAltitude without warnings");
    expectFloats(off.floatValues.at("lightDir"), {0.0, 0.0, 0.0}, "zero light");
}

TEST_F(CallbackTest, Terrain3DSendsMetresTransformsAndTheCameraPosition) {
    OGLES2TerrainCB callback;
    // This is the flat case of the widening, so 500, 501 and 1500 are expected below, in metres
    // and without the division by 255.
    callback.setHeightLimits(500.f, 500.05f, 500.02f, 800.f);
    video::SMaterial material;
    material.Thickness = 0.f;
    // The thickness reaches the callback through OnSetMaterial, so this has to come before the
    // recording, as it does when the engine draws.
    callback.OnSetMaterial(material);
    const RecordingServices set = record(callback);
    EXPECT_EQ(set.order, (std::vector<std::string>{"uAltitude", "uWVPMatrix", "uWVMatrix", "uWMatrix", "uThickness",
                                                   "uTextureUnit0", "uTextureUnit1", "uMinH", "uMaxH", "lightDir",
                                                   "camPos"}));
    expectFloats(set.floatValues.at("uMinH"), {500.0}, "uMinH");
    expectFloats(set.floatValues.at("uMaxH"), {1500.0}, "uMaxH");
    expectFloats(set.floatValues.at("uAltitude"), {800.0}, "uAltitude");
    EXPECT_NEAR(callback.getReferenceHeight(), 501.0, 1e-3);
    expectFloats(set.floatValues.at("uWVPMatrix"), asDoubles(wvp), "uWVPMatrix");
    expectFloats(set.floatValues.at("uWVMatrix"), asDoubles(view * world), "uWVMatrix");
    expectFloats(set.floatValues.at("uWMatrix"), asDoubles(world), "uWMatrix");
    // A thickness of 0 is sent as 1, while the 2.5 further down passes unchanged.
    expectFloats(set.floatValues.at("uThickness"), {1.0}, "thickness 0");
    // This is the eye point given to buildCameraLookAtMatrixLH in SetUp(). The test creates no
    // camera, so the position has to follow from the view transform, and the looser tolerance
    // allows for the rounding on the way.
    expectFloats(set.floatValues.at("camPos"), {10.0, 20.0, 30.0}, "camPos", 1e-3);
    EXPECT_EQ(set.intValues.at("uTextureUnit0"), std::vector<s32>{0});
    EXPECT_EQ(set.intValues.at("uTextureUnit1"), std::vector<s32>{1});

    material.Thickness = 2.5f;
    callback.OnSetMaterial(material);
    callback.setWarningColorsEnabled(false);
    const RecordingServices again = record(callback);
    expectFloats(again.floatValues.at("uThickness"), {2.5}, "thickness 2.5");
    expectFloats(again.floatValues.at("uAltitude"), {100000.0}, "uAltitude without warnings");
}

TEST_F(CallbackTest, ProcedureSendsTheTubeParameters) {
    ProcedureShaderCallback callback;
    const RecordingServices set = record(callback);
    EXPECT_EQ(set.order, (std::vector<std::string>{"uWVPMatrix", "uLightDir", "uRadius", "uMaxRadius", "uSlope",
                                                   "uWMatrix"}));
    expectFloats(set.floatValues.at("uWVPMatrix"), asDoubles(wvp), "uWVPMatrix");
    expectFloats(set.floatValues.at("uLightDir"), {0.0, -1.0, 0.0}, "uLightDir");
    expectFloats(set.floatValues.at("uRadius"), {0.165}, "uRadius");
    expectFloats(set.floatValues.at("uMaxRadius"), {33.0}, "uMaxRadius");
    // The slope is (33 - 0.165) / 4000 = 0.00820875, the growth per unit of depth used in the tube
    // examples above. With the default tolerance of 1e-5 an error of about 0.1 percent would pass
    // unnoticed, hence 1e-8.
    expectFloats(set.floatValues.at("uSlope"), {0.00820875}, "uSlope", 1e-8);
    expectFloats(set.floatValues.at("uWMatrix"), asDoubles(world), "uWMatrix");

    callback.setLightDirection(core::vector3df(0.f, 0.f, -5.f));
    // The length of 5 is normalised away, as with the terrain light.
    expectFloats(record(callback).floatValues.at("uLightDir"), {0.0, 0.0, -1.0}, "uLightDir set");
}

TEST_F(CallbackTest, PlainAndAircraftMaterialsSendTheMaterialsColours) {
    // The ambient light is set on the scene manager that both callbacks are constructed with; they
    // send it as uGlobalAmbient with its four components.
    device->getSceneManager()->setAmbientLight(video::SColorf(0.1f, 0.2f, 0.3f, 0.4f));
    OGLES2SimpleCB plain(true, device->getSceneManager());
    OGLES2PlaneCB aircraft(device->getSceneManager());
    video::SMaterial material;
    material.AmbientColor = video::SColor(255, 51, 102, 204);
    // SColor takes alpha first, while the uniforms are sent as red, green, blue, alpha. The alpha
    // of 0 here differs from the 255 of the ambient colour, so a misplaced or fixed alpha would
    // show.
    material.EmissiveColor = video::SColor(0, 255, 0, 51);
    // Zero and negative thicknesses both become 1. The 4 has to stay last, because the callback
    // keeps the latest material and the recording below expects uThickness to be 4.
    for (f32 thickness : {0.f, -3.f, 4.f}) {
        material.Thickness = thickness;
        plain.OnSetMaterial(material);
        EXPECT_FLOAT_EQ(plain.getThickness(), thickness > 0.f ? thickness : 1.f) << thickness;
    }
    aircraft.OnSetMaterial(material);

    const RecordingServices p = record(plain);
    EXPECT_EQ(p.order, (std::vector<std::string>{"uWVPMatrix", "uGlobalAmbient", "uMaterialAmbient",
                                                 "uMaterialEmissive", "uThickness", "uTextureUnit0"}));
    expectFloats(p.floatValues.at("uWVPMatrix"), asDoubles(wvp), "uWVPMatrix");
    expectFloats(p.floatValues.at("uGlobalAmbient"), {0.1, 0.2, 0.3, 0.4}, "uGlobalAmbient");
    expectFloats(p.floatValues.at("uMaterialAmbient"), {0.2, 0.4, 0.8, 1.0}, "uMaterialAmbient");
    expectFloats(p.floatValues.at("uMaterialEmissive"), {1.0, 0.0, 0.2, 0.0}, "uMaterialEmissive");
    expectFloats(p.floatValues.at("uThickness"), {4.0}, "uThickness");
    EXPECT_EQ(p.intValues.at("uTextureUnit0"), std::vector<s32>{0});

    const RecordingServices a = record(aircraft);
    // Matches the plain list up to uThickness, then sends uNMatrix in place of the texture unit.
    EXPECT_EQ(a.order, (std::vector<std::string>{"uWVPMatrix", "uGlobalAmbient", "uMaterialAmbient",
                                                 "uMaterialEmissive", "uThickness", "uNMatrix"}));
    // The expected matrix is the transposed world matrix, without an inversion.
    expectFloats(a.floatValues.at("uNMatrix"), asDoubles(world.getTransposed()), "uNMatrix");

    VertexAndTextureColorCB tinted;
    // No material is handed over first: this callback sends just the combined transform and the
    // texture unit, and neither is expected to depend on one.
    const RecordingServices t = record(tinted);
    EXPECT_EQ(t.order, (std::vector<std::string>{"uWVPMatrix", "uTextureUnit0"}));
    expectFloats(t.floatValues.at("uWVPMatrix"), asDoubles(wvp), "uWVPMatrix");
    EXPECT_EQ(t.intValues.at("uTextureUnit0"), std::vector<s32>{0});
}

}  // namespace

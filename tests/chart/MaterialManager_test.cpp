// The registry of named materials: which names get shader programs on which driver, with which
// sources, base materials and callbacks; the built-in materials everywhere else; and, on the real
// desktop driver under Xvfb, the six shader materials registered as shader ids.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "ChartTestContext.h"
#include "GLTestWindow.h"
#include "TempDir.h"
#include "chart/ChartShaders.h"
#include "chart/MaterialManager.h"
#include "chart/TerrainMaterial.h"
#include "gui/PolygonShaders.h"

using namespace irr;

namespace {

const char* const kAllNames[] = {"Solid",   "VertexAlpha", "TextureAlpha",          "Alpha",
                                 "AlphaRef", "Aircraft",    "Terrain",               "Terrain2D",
                                 "Terrain2DForRasterChart", "VertexAndTextureColor", "Procedure3D",
                                 "TerrainPerPixelLight"};

// Hands out ids from 100 on, or refuses every program (the engine's failure: the fallback stays).
struct RecordingAdder {
    bool fails = false;
    std::vector<ShaderMaterialRequest> requests;
    MaterialManager::ShaderAdder adder() {
        return [this](const ShaderMaterialRequest& request) {
            requests.push_back(request);
            return fails ? request.fallback : static_cast<s32>(99 + requests.size());
        };
    }
    const ShaderMaterialRequest* find(const std::string& name) const {
        for (const ShaderMaterialRequest& r : requests)
            if (name == r.name) return &r;
        return nullptr;
    }
};

struct Expected {
    const char* name;
    const char* vertex;
    const char* fragment;
    video::E_MATERIAL_TYPE base;
};

void expectRequests(const RecordingAdder& recorded, const std::vector<Expected>& expected) {
    ASSERT_EQ(recorded.requests.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        const ShaderMaterialRequest& r = recorded.requests[i];
        EXPECT_STREQ(r.name, expected[i].name);
        EXPECT_EQ(r.vertex, expected[i].vertex);
        EXPECT_EQ(r.fragment, expected[i].fragment);
        EXPECT_EQ(r.base, expected[i].base);
        EXPECT_NE(r.callback, nullptr);
    }
}

constexpr video::E_MATERIAL_TYPE kAlphaChannel = video::EMT_TRANSPARENT_ALPHA_CHANNEL;

TEST(MaterialManager, DesktopOpenGLRegistersTheSixShaderMaterials) {
    RecordingAdder recorded;
    MaterialManager materials(video::EDT_OPENGL, recorded.adder());
    expectRequests(recorded, {
                                 {"Terrain", OGLES2TerrainVS, OGLES2Terrain, kAlphaChannel},
                                 {"Terrain2D", OGLSimpleVS, GLSLTerrain2D, kAlphaChannel},
                                 {"Terrain2DForRasterChart", OGLSimpleVS, GLSLTerrain2DForRaster, kAlphaChannel},
                                 {"VertexAndTextureColor", VertexAndTextureColorVS, VertexAndTextureColorFS,
                                  kAlphaChannel},
                                 {"Procedure3D", ProcedureVS, ProcedureFS, kAlphaChannel},
                                 {"TerrainPerPixelLight", OGLES2TerrainPerPixelVS, OGLES2TerrainPerPixel, kAlphaChannel},
                             });
    const std::map<std::string, s32> expected = {
        {"Solid", 0},       {"VertexAlpha", 15}, {"TextureAlpha", 13},           {"Alpha", 13},
        {"AlphaRef", 14},   {"Aircraft", 0},     {"Terrain", 100},               {"Terrain2D", 101},
        {"Terrain2DForRasterChart", 102},        {"VertexAndTextureColor", 103}, {"Procedure3D", 104},
        {"TerrainPerPixelLight", 105},
    };
    for (const auto& [name, id] : expected) EXPECT_EQ(materials.getMaterialType(name), id) << name;

    // The callbacks the map panels feed are the ones the materials were registered with; the two
    // 2D terrain materials have one each, so parameters set on one do not reach the other.
    EXPECT_EQ(recorded.find("Terrain")->callback, static_cast<video::IShaderConstantSetCallBack*>(materials.getTerrainCB()));
    // The per-pixel reference of the 3D terrain takes the same constants.
    EXPECT_EQ(recorded.find("TerrainPerPixelLight")->callback, recorded.find("Terrain")->callback);
    EXPECT_EQ(recorded.find("Terrain2D")->callback, static_cast<video::IShaderConstantSetCallBack*>(materials.getTerrain2DCB()));
    EXPECT_EQ(recorded.find("Terrain2DForRasterChart")->callback, static_cast<video::IShaderConstantSetCallBack*>(materials.getTerrain2DForRasterChartCB()));
    EXPECT_NE(materials.getTerrain2DCB(), materials.getTerrain2DForRasterChartCB());
}

TEST(MaterialManager, OpenGLES2RegistersAllTwelveNames) {
    RecordingAdder recorded;
    MaterialManager materials(MaterialManager::kOpenGLES2, recorded.adder());
    expectRequests(recorded, {
                                 {"Solid", OGLES2SimpleVS, OGLES2Solid, video::EMT_SOLID},
                                 {"VertexAlpha", OGLES2SimpleVS, OGLES2VertexAlpha, kAlphaChannel},
                                 {"TextureAlpha", OGLES2SimpleVS, OGLES2TransparentAlphaChannel, kAlphaChannel},
                                 {"Alpha", OGLES2SimpleVS, OGLES2Alpha, kAlphaChannel},
                                 {"AlphaRef", OGLES2SimpleVS, OGLES2AlphaRef, video::EMT_SOLID},
                                 {"Aircraft", OGLES2PlaneVS, OGLES2Plane, video::EMT_SOLID},
                                 {"Terrain", OGLES2TerrainVS, OGLES2Terrain, kAlphaChannel},
                                 {"Terrain2D", OGLES2Terrain2DVS, GLSLTerrain2D, kAlphaChannel},
                                 {"Terrain2DForRasterChart", OGLES2Terrain2DVS, GLSLTerrain2DForRaster,
                                  kAlphaChannel},
                                 {"VertexAndTextureColor", VertexAndTextureColorVS, VertexAndTextureColorFS,
                                  kAlphaChannel},
                                 {"Procedure3D", ProcedureVS, ProcedureFS, kAlphaChannel},
                                 {"TerrainPerPixelLight", OGLES2TerrainPerPixelVS, OGLES2TerrainPerPixel, kAlphaChannel},
                             });
    std::set<s32> ids;
    for (const char* name : kAllNames) ids.insert(materials.getMaterialType(name));
    EXPECT_EQ(ids.size(), 12u);
    EXPECT_EQ(*ids.begin(), 100);
    // The five plain materials share one callback; the aircraft's is its own.
    for (const char* name : {"VertexAlpha", "TextureAlpha", "Alpha", "AlphaRef"})
        EXPECT_EQ(recorded.find(name)->callback, recorded.find("Solid")->callback) << name;
    EXPECT_NE(recorded.find("Aircraft")->callback, recorded.find("Solid")->callback);
}

// Without shaders (any other driver), and where a program cannot be built, every name keeps its
// built-in material; no name ever maps to the engine's -1.
TEST(MaterialManager, BuiltInMaterialsWithoutShadersOrWhenAProgramFails) {
    const std::map<std::string, s32> builtIn = {
        {"Solid", 0},    {"VertexAlpha", 15}, {"TextureAlpha", 13}, {"Alpha", 13},
        {"AlphaRef", 14}, {"Aircraft", 0},    {"Terrain", 0},       {"Terrain2D", 0},
        {"Terrain2DForRasterChart", 0},       {"VertexAndTextureColor", 13}, {"Procedure3D", 0},
        {"TerrainPerPixelLight", 0},
    };
    struct Case {
        const char* what;
        video::E_DRIVER_TYPE driver;
        bool fails;
        size_t requests;
    };
    for (const Case& c : {Case{"null driver", video::EDT_NULL, false, 0},
                          Case{"software driver", video::EDT_BURNINGSVIDEO, false, 0},
                          Case{"desktop, every program failing", video::EDT_OPENGL, true, 6},
                          Case{"ES, every program failing", MaterialManager::kOpenGLES2, true, 12}}) {
        SCOPED_TRACE(c.what);
        RecordingAdder recorded;
        recorded.fails = c.fails;
        MaterialManager materials(c.driver, recorded.adder());
        EXPECT_EQ(recorded.requests.size(), c.requests);
        for (const auto& [name, id] : builtIn) EXPECT_EQ(materials.getMaterialType(name), id) << name;
        if (c.requests == 0) {
            EXPECT_EQ(materials.getTerrainCB(), nullptr);
            EXPECT_EQ(materials.getTerrain2DCB(), nullptr);
            EXPECT_EQ(materials.getTerrain2DForRasterChartCB(), nullptr);
        }
    }
}

TEST(MaterialManager, UnknownNamesGiveSolidAndAreNotAdded) {
    RecordingAdder recorded;
    MaterialManager materials(video::EDT_OPENGL, recorded.adder());
    for (const char* name : {"Procedure", "solid", "terrain", "", "Procedure3D "}) {
        EXPECT_EQ(materials.getMaterialType(name), video::EMT_SOLID) << name;
        EXPECT_EQ(materials.getMaterialType(name), video::EMT_SOLID) << name;
    }
    EXPECT_EQ(materials.getMaterialType("Procedure3D"), 104);
}

// The program's own constructor on the null device: no shaders, no callbacks.
TEST(MaterialManager, NullDeviceContextGivesBuiltInMaterials) {
    ChartTestApp app;
    MaterialManager materials(app.context.get());
    EXPECT_EQ(materials.getMaterialType("VertexAndTextureColor"), kAlphaChannel);
    EXPECT_EQ(materials.getMaterialType("Alpha"), kAlphaChannel);
    EXPECT_EQ(materials.getMaterialType("Terrain2D"), video::EMT_SOLID);
    EXPECT_EQ(materials.getTerrainCB(), nullptr);
}

// On the real desktop driver the six shader programs build: each name gets its own shader id
// (beyond the engine's built-in materials), the rest keep the built-in ones.
TEST(MaterialManager, DesktopShaderMaterialsRegisterUnderXvfb) {
    GLTestWindow win({64, 64});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    TempDir folder;
    ChartTestContext context(win.device(), folder.path());
    MaterialManager materials(&context);
    std::set<s32> ids;
    for (const char* name : {"Terrain", "Terrain2D", "Terrain2DForRasterChart", "VertexAndTextureColor", "Procedure3D",
                             "TerrainPerPixelLight"}) {
        const s32 id = materials.getMaterialType(name);
        EXPECT_GT(id, video::EMT_ONETEXTURE_BLEND) << name;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 6u);
    EXPECT_EQ(materials.getMaterialType("VertexAlpha"), video::EMT_TRANSPARENT_VERTEX_ALPHA);
    EXPECT_EQ(materials.getMaterialType("AlphaRef"), video::EMT_TRANSPARENT_ALPHA_CHANNEL_REF);
    EXPECT_EQ(materials.getMaterialType("Solid"), video::EMT_SOLID);
    EXPECT_NE(materials.getTerrainCB(), nullptr);
}

// A program the engine cannot build keeps the fallback, with one line that carries the
// compiler's message; the engine's own error lines of that attempt do not reach the receiver
// the program installed, which is back in place afterwards.
TEST(MaterialManager, UnbuildableProgramKeepsItsFallbackWithOneLogLine) {
    GLTestWindow win({64, 64});
    if (!win.ok()) SKIP_OR_FAIL_IN_CI() << GLTestWindow::skipReason();
    struct ErrorCounter : IEventReceiver {
        int errors = 0;
        bool OnEvent(const SEvent& event) override {
            if (event.EventType == EET_LOG_TEXT_EVENT && event.LogEvent.Level == ELL_ERROR) ++errors;
            return event.EventType == EET_LOG_TEXT_EVENT;
        }
    } program;
    win.device()->setEventReceiver(&program);
    std::vector<std::string> lines;
    const auto log = [&lines](const std::string& line) { lines.push_back(line); };

    const char* fragment = "void main() { gl_FragColor = vec4(1.0) * unknownFactor; }\n";
    const s32 id = addShaderMaterial(win.device(),
                                     {"Terrain2D", OGLSimpleVS, fragment, nullptr, kAlphaChannel, video::EMT_SOLID}, log);
    EXPECT_EQ(id, video::EMT_SOLID);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Terrain2D"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("unknownFactor"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find('\n'), std::string::npos) << lines[0];
    EXPECT_EQ(program.errors, 0);
    EXPECT_EQ(win.device()->getEventReceiver(), &program);

    // A program that builds logs nothing and gets a fresh id.
    lines.clear();
    const s32 good = addShaderMaterial(
        win.device(), {"Terrain2D", OGLSimpleVS, GLSLTerrain2D, nullptr, kAlphaChannel, video::EMT_SOLID}, log);
    EXPECT_GT(good, video::EMT_ONETEXTURE_BLEND);
    EXPECT_TRUE(lines.empty());
    win.device()->setEventReceiver(nullptr);
}

}  // namespace

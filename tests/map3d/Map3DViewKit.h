#pragma once
// What the tests of a drawn 3D view share: the settings form's defaults, an application folder
// with the program's media, look and managers around a context, and a terrain service over a
// folder whose meshes the test builds.
#include <gtest/gtest.h>
#include <irrlicht.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MapTestContext.h"
#include "PanelManagerProbe.h"
#include "ProgramLook.h"
#include "TempDir.h"
#include "TerrainFixture.h"
#include "TestPaths.h"
#include "chart/ExtendedChart.h"
#include "chart/MaterialManager.h"
#include "common/IniFile.h"
#include "gui/FlexibleFont.h"
#include "map3d/Map3D.h"
#include "map3d/Map3DFactory.h"
#include "map3d/TerrainManager.h"
#include "panels/PanelManager.h"
#include "procedures/ProcedureManager.h"

namespace map3dviewkit {

// The section as the settings form writes it with its defaults.
inline void loadFormDefaults(IniFile& ini, const std::string& section) {
    const std::wstring spec = Map3DFactory::settingsFormText();
    for (size_t start = 0; start < spec.size();) {
        const size_t end = spec.find(L';', start);
        const std::wstring record = spec.substr(start, end - start);
        const size_t a = record.find(L','), c = record.rfind(L','), b = record.rfind(L',', c - 1);
        ini.set(section, std::string(record.begin(), record.begin() + a),
                std::string(record.begin() + b + 1, record.begin() + c));
        start = end + 1;
    }
}

// The program's context gives the panel manager's scalable font; here the one the test sets.
struct FontContext : MapTestContext {
    using MapTestContext::MapTestContext;
    FlexibleFont* getFlexibleFont() override { return font; }
    FlexibleFont* font = nullptr;
};

// An application folder with the program's media, a context over it, the program's look, and the
// material, panel and procedure managers the view asks the context for.
struct ViewScene {
    // The folder, the context and the look; the test sets the context's screen and font.
    void openContext(irr::IrrlichtDevice* device) {
        namespace fs = std::filesystem;
        fs::create_directory_symlink(testpaths::sourceDir() + "/media", app / "media");
        fs::create_directory(app / "data");
        context = std::make_unique<FontContext>(device, app.path());
        look = std::make_unique<ProgramLook>(device);
        context->skin = look->skin;
    }
    // The managers, once the context has its screen and font.
    void openManagers() {
        materials = std::make_unique<MaterialManager>(context.get());
        context->materialManager = materials.get();
        panels = std::make_unique<PanelManager>(context.get());
        context->panelManager = panels.get();
        procedures = std::make_unique<ProcedureManager>(context.get());
        context->procedureManager = procedures.get();
    }
    // After the view and its factory are gone.
    void closeScene() {
        if (context) {
            context->skin = nullptr;
            context->sensorManager = nullptr;
            context->procedureManager = nullptr;
            context->panelManager = nullptr;
            context->materialManager = nullptr;
        }
        procedures.reset();
        panels.reset();
        materials.reset();
        context.reset();
        look.reset();
    }

    // The terrain service of the chart the panel manager loads, over the folder, its thread
    // stepped by the test.
    TerrainManager* useTerrain(const TempDir& folder) {
        const std::string path = folder.path();
        context->terrainManagerMaker = [path](Context* c, const std::string&, bool, int, int) -> ITerrainSource* {
            return new TerrainManager(TerrainManager::Stepping::Manual, c, path, false, TerrainManager::TREE_DEFAULT,
                                      22);
        };
        app.write("data/data.ini", "Vendor = A\n");
        std::filesystem::create_directories(app / "ChartData");
        std::filesystem::create_directories(app / "customElements");
        PanelManagerProbe::setChart(*panels, new ExtendedChart(context.get(), false, nullptr, 100, 100));
        return static_cast<TerrainManager*>(panels->getTerrainManager());
    }

    TempDir app;
    std::unique_ptr<ProgramLook> look;
    std::unique_ptr<FontContext> context;
    std::unique_ptr<MaterialManager> materials;
    std::unique_ptr<PanelManager> panels;
    std::unique_ptr<ProcedureManager> procedures;
};

// A 500 m plateau from 8 to 9 E and 46 to 47 N, in every level of the tree.
inline void writePlateau(TerrainManager& terrain) {
    std::vector<int> chain;
    for (ITerrainNode* n = findFittingNode(terrain.getTerrainTree(), {8.0, 47.0}, {9.0, 46.0}); n != nullptr;
         n = static_cast<MMTerrainNode*>(n)->getParent())
        chain.push_back(n->getId());
    ASSERT_GT(chain.size(), 1u);
    terrainfixture::writeTiles(terrain, chain, terrainfixture::constantGrid(500));
}

// Runs the terrain thread around the place until its near mesh has known heights, and gives the
// view the meshes.
inline void buildMeshes(Map3D& view, TerrainManager& terrain, ChartPosition here, double altitude) {
    for (int cycle = 0; cycle < 4 && (terrain.getActiveMesh() == nullptr || terrain.isWholeMeshUndefined());
         ++cycle) {
        terrain.exchange(true, &here, &altitude);
        ASSERT_TRUE(terrain.runThreadCycle());
        terrain.exchange(true, &here, &altitude);
    }
    ASSERT_FALSE(terrain.isWholeMeshUndefined()) << "no near mesh";
    view.OnTerrainMeshExchanged();
    view.OnWideTerrainMeshExchanged();
    ASSERT_NE(view.terrainNode, nullptr);
}

}  // namespace map3dviewkit

#pragma once
// A Context on the null device for the chart database's tests: the four user-data locations and
// the application folder inside one temporary folder, the ten element factories, and counters of
// what the chart asked of the services above it.
#include <irrlicht.h>

#include <memory>
#include <string>

#include "chart/ChartElementFactories.h"
#include "core/Context.h"
#include "core/ITerrainSource.h"
#include "TempDir.h"

class ChartTestTerrain : public ITerrainSource {
public:
    void Update() override {}
    float getCurrentElevation(bool) const override { return 0.0f; }
    void calculateSuitableGridSizeForUnit() override {}
    void setPauseThreadRequest(bool pause) override { paused = pause; }
    bool isThreadPaused() const override { return paused; }
    void OnMustFreeMemory() override { ++freed; }
    bool paused = false;
    int freed = 0;
};

class ChartTestContext : public Context {
public:
    explicit ChartTestContext(irr::IrrlichtDevice* device, std::string folder) : Context(device), folder(std::move(folder)) {
        makeChartElementFactories(this, chartElementFactories);
        terrainManagerMaker = [this](Context*, const std::string&, bool dirtyCheckPending, int, int) -> ITerrainSource* {
            ++terrainMade;
            terrainStartupFlags += dirtyCheckPending ? "1" : "0";
            return new ChartTestTerrain();
        };
    }
    ~ChartTestContext() override { deleteChartElementFactories(chartElementFactories); }

    // "ChartData/" and the other user-data locations map into the folder like everything else.
    std::string getPath(const std::string& relative) override {
        return !relative.empty() && relative[0] == '/' ? relative : folder + "/" + relative;
    }
    FlexibleFont* getFlexibleFont() override { return nullptr; }
    void reloadAllSettings(IniFile*, bool) override {}
    void OnMustFreeMemory() override {}
    const IKnobSettings* getKnobSettings() const override { return nullptr; }
    const IDownloadIndicator* getDownloadIndicator() const override { return nullptr; }
    ITerrainSource* getTerrainSource() const override { return nullptr; }

    int terrainMade = 0;
    std::string terrainStartupFlags;

protected:
    void updateBackgroundWork() override {}
    void onScreenChanged(IniFile*) override {}
    void onChartStyleChanged() override {}
    std::string accountName() const override { return std::string(); }

private:
    std::string folder;
};

// A null device (800 x 600 unless asked otherwise) with a ChartTestContext in a fresh temporary
// folder.
struct ChartTestApp {
    explicit ChartTestApp(irr::core::dimension2du size = irr::core::dimension2du(800, 600)) {
        irr::SIrrlichtCreationParameters params;
        params.DriverType = irr::video::EDT_NULL;
        params.WindowSize = size;
        params.LoggingLevel = irr::ELL_NONE;
        device = irr::createDeviceEx(params);
        context = std::make_unique<ChartTestContext>(device, dir.path());
        dir.write("data/data.ini", "Vendor = A\n");
        std::filesystem::create_directories(dir / "ChartData");
        std::filesystem::create_directories(dir / "customElements");
    }
    ~ChartTestApp() {
        context.reset();
        device->drop();
    }
    ChartTestApp(const ChartTestApp&) = delete;
    ChartTestApp& operator=(const ChartTestApp&) = delete;

    TempDir dir;
    irr::IrrlichtDevice* device = nullptr;
    std::unique_ptr<ChartTestContext> context;
};

#pragma once
// The chart tests' context with a 2D drawer, for the map and the renderers drawn through it on
// the null device (their drawing is recorded with DrawerRecording).
#include <memory>
#include <string>

#include "ChartTestContext.h"
#include "gui/Drawer2D.h"

class MapTestContext : public ChartTestContext {
public:
    MapTestContext(irr::IrrlichtDevice* device, std::string folder) : ChartTestContext(device, std::move(folder)) {
        Drawer2D::initStaticVars();
        drawer = new Drawer2D(device);
    }
    ~MapTestContext() override {
        delete drawer;
        drawer = nullptr;
    }
};

// A 1280 x 720 null device with a MapTestContext in a fresh temporary folder.
struct MapTestApp {
    MapTestApp() {
        irr::SIrrlichtCreationParameters params;
        params.DriverType = irr::video::EDT_NULL;
        params.WindowSize = irr::core::dimension2du(1280, 720);
        params.LoggingLevel = irr::ELL_NONE;
        device = irr::createDeviceEx(params);
        context = std::make_unique<MapTestContext>(device, dir.path());
    }
    ~MapTestApp() {
        context.reset();
        device->drop();
    }
    MapTestApp(const MapTestApp&) = delete;
    MapTestApp& operator=(const MapTestApp&) = delete;

    TempDir dir;
    irr::IrrlichtDevice* device = nullptr;
    std::unique_ptr<MapTestContext> context;
};

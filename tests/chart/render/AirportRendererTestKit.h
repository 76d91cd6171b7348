#pragma once
// Airports made in the test, the airport renderer on the null device with the program's pictures,
// a map with a view whose pixel scale the test chooses, and a flight plan of chart targets.
#include <IVideoDriver.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "DrawerRecording.h"
#include "MapTestContext.h"
#include "TestPaths.h"
#include "chart/AirportElement.h"
#include "chart/AirportSketch.h"
#include "chart/render/AirportRenderer.h"
#include "map2d/Map2D.h"
#include "procedures/NullProcedure.h"
#include "procedures/ProcedureManager.h"

namespace airportkit {

inline Runway runway(Runway::Surface surface, int direction, int lengthFeet, bool lights = false) {
    Runway r;
    r.surface = surface;
    r.direction = direction;
    r.length = lengthFeet;
    r.width = 100;
    r.lights = lights ? 1 : 0;
    return r;
}

// An airport at (10, 50) with its sketch built from its runways, as a read airport has it.
inline std::unique_ptr<AirportElement> airport(std::vector<Runway> runways, const std::string& identifier = "EDXA",
                                               const std::string& name = "Testfeld") {
    auto a = std::make_unique<AirportElement>();
    a->position = ChartPosition{10.0, 50.0};
    a->identifier = identifier;
    a->name = name;
    a->runways = std::move(runways);
    a->elevation = 1000;
    a->sketch = std::make_unique<AirportSketch>(a.get());
    return a;
}

inline void settle(AirportElement& a) {
    a.sketch = std::make_unique<AirportSketch>(&a);
}

// A leg towards a chart element.
class TargetProcedure : public NullProcedure {
public:
    TargetProcedure(IProcedureFactory* factory, int target) : NullProcedure(factory), target(target) {}
    int getLocationType() override { return 2; }
    int getLocationChartIndex() override { return target; }

private:
    int target;
};

struct AirportRendererTest : ::testing::Test {
    AirportRendererTest() {
        std::filesystem::create_directory_symlink(testpaths::sourceDir() + "/media", app.dir / "media");
        app.context->procedureManager = &procedures;
        renderer = std::make_unique<AirportRenderer>(app.context.get());
        map = std::make_unique<Map2D>(app.context.get());
        view(0.01);
    }
    ~AirportRendererTest() override {
        renderer.reset();
        app.context->procedureManager = nullptr;
    }
    // A 1000 x 500 panel centred on (10, 50), degreesPerPixel in both directions.
    void view(double degreesPerPixel, double zoomMeasure = 1.0) {
        map->setView({10.0, 50.0}, 1.0, 1000, 500);
        map->viewWest = map->queryWest = 10.0 - 500 * degreesPerPixel;
        map->viewEast = map->queryEast = 10.0 + 500 * degreesPerPixel;
        map->viewNorth = map->queryNorth = 50.0 + 250 * degreesPerPixel;
        map->viewSouth = map->querySouth = 50.0 - 250 * degreesPerPixel;
        map->lonSpan = map->latSpan = 1000 * degreesPerPixel;
        map->latSpan = 500 * degreesPerPixel;
        map->metersPerPixel = degreesPerPixel * 111194.94 * 0.6428;  // at 50 degrees north, east-west
        map->currentDegAreaOverScreenArea = zoomMeasure;
    }
    void plan(std::initializer_list<int> targets) {
        for (int t : targets) procedures.addProcedure(new TargetProcedure(&procedureFactory, t));
        procedures.setCurrentProcedure(0);
    }
    irr::video::ITexture* texture(const std::string& name) {
        return app.device->getVideoDriver()->getTexture(app.context->getPath(name).c_str());
    }
    int iconSize() const { return map->iconSize; }

    NullProcedureFactory procedureFactory;
    MapTestApp app;
    ProcedureManager procedures{nullptr};
    std::unique_ptr<AirportRenderer> renderer;
    std::unique_ptr<Map2D> map;
};

}  // namespace airportkit

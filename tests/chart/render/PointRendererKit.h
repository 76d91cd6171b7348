#pragma once
// The scene of the point-symbol and airway renderer tests: a 1280 x 720 null device whose
// application folder links the program's pictures, a map panel of 1000 x 500 pixels with one
// pixel per 0.01 degree (5 to 15 east, 52.5 to 47.5 north), a 3D view, and a procedure manager
// whose plan can lead to one element.
#include <filesystem>
#include <memory>

#include "DrawerRecording.h"
#include "MapTestContext.h"
#include "TestPaths.h"
#include "map2d/Map2D.h"
#include "map3d/Map3D.h"
#include "procedures/NullProcedure.h"
#include "procedures/ProcedureManager.h"
#include "chart/IChartElementRenderer.h"

namespace pointkit {

// A leg towards a chart element.
class TargetProcedure : public NullProcedure {
public:
    TargetProcedure(IProcedureFactory* factory, int target) : NullProcedure(factory), target(target) {}
    int getLocationType() override { return 2; }
    int getLocationChartIndex() override { return target; }

private:
    int target;
};

struct Scene {
    Scene() {
        std::filesystem::create_symlink(testpaths::sourceDir() + "/media", app.dir / "media");
        context()->procedureManager = &procedures;
        map.setView({10.0, 50.0}, 1.0, 1000, 500);
        map.viewWest = map.queryWest = 5.0;
        map.viewEast = map.queryEast = 15.0;
        map.viewNorth = map.queryNorth = 52.5;
        map.viewSouth = map.querySouth = 47.5;
        // A render-target tile over the same rectangle, 1000 pixels square.
        map.setRTTView(5.0, 52.5, 15.0, 47.5, 1000);
        map.iconSize = 40;
        map.currentDegAreaOverScreenArea = 0.1;
        view.position = {10.0, 50.0};
        view.altitude = 1000.0;
    }
    ~Scene() { context()->procedureManager = nullptr; }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    MapTestContext* context() { return app.context.get(); }
    // The plan's only leg leads to the element of the id.
    void targetElement(int index) {
        procedures.deleteAllProcedures();
        procedures.addProcedure(new TargetProcedure(&factory, index));
    }
    // The texture the renderers get for a picture from the driver's cache.
    irr::video::ITexture* texture(const std::string& name) {
        return app.device->getVideoDriver()->getTexture(context()->getPath(name).c_str());
    }
    void style(IChartElementRenderer::Style2D s) { context()->setStyle2D(s); }

    MapTestApp app;
    NullProcedureFactory factory;
    ProcedureManager procedures{nullptr};
    Map2D map{app.context.get()};
    Map3D view{app.context.get(), 20000.0};
};

// The screen point of a position on the scene's map panel.
inline ChartPosition at(double x, double y) {
    return ChartPosition{5.0 + x / 100.0, 52.5 - y / 100.0};
}

}  // namespace pointkit

namespace pointkit {

// How many of the 65,536 values of static bytes 1 and 2 the pre-filter answers differently from
// the loaded element's rule, which sees only the flags of bits 0 to 4 of byte 1.
template <typename PreFilter, typename LoadedRule>
int preFilterMismatches(char type, PreFilter preFilter, LoadedRule loadedRule) {
    bool loaded[32];
    for (int flags = 0; flags < 32; ++flags) loaded[flags] = loadedRule(flags);
    int mismatches = 0;
    for (int v = 0; v < 65536; ++v) {
        char staticData[3] = {type, static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
        if (preFilter(staticData) != loaded[v & 0x1F]) ++mismatches;
    }
    return mismatches;
}

}  // namespace pointkit

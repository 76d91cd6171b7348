#pragma once
// Makes the 2D moving maps of the layout from their settings sections, runs the map's settings
// form and draws its preview. Its option table is the one vocabulary of the map's settings: keys,
// form labels and defaults, and the map's constructor arguments.
#include <string>

#include "common/ChartPosition.h"
#include "panels/IPanelFactory.h"

namespace irr {
namespace video {
class ITexture;
}
}  // namespace irr

// How far the pilot had moved the map from the aircraft when a map was last drawn. The factory
// keeps one for all the maps it makes, so that a map made again (a settings change, a rebuilt
// layout) opens where the last one was drawn: over the aircraft's last known position (the sensor
// manager keeps it, for the 3D view too) with the same pan.
struct Map2DPlace {
    ChartPosition panOffset{0.0, 0.0};
};

class Map2DFactory : public IPanelFactory {
public:
    explicit Map2DFactory(Context* context);

    void loadSetupFromIni(IniFile* ini, std::string section) override;
    bool setup(IniFile* ini, std::string section) override;
    IPanel* Create() override;
    std::string getName() override { return "2D-Map"; }
    void renderPreview(irr::core::rect<int> rect) override;

    // The settings form's text: the 30 records of the option table in order.
    static const std::wstring& settingsFormText();
    // The text of a background kind as stored ("vfr", "low ifr", "high ifr", "none", "auto"), and
    // back; any other text reads as vfr.
    static const char* bgTypeName(int bgType);
    static int bgTypeFromName(const std::string& name);

    irr::video::ITexture* previewTexture = nullptr;
    // Where the map drawn last stood; every map made here opens there and keeps it up to date.
    Map2DPlace place;

    // The options of the section read last, named after their keys.
    int bgType = 4;
    bool drawNose = true;
    int noseLength = 10;
    bool terrainEnable = true;
    bool lowObstacles = false;
    bool privateAirports = false;
    bool heliports = false;
    bool glider = false;
    bool closed = false;
    bool succeedingProcedures = true;
    bool lowIFR = true;
    bool highIFR = false;
    bool airspaces = true;
    bool irrelevant = false;
    bool marks = false;
    bool chartElements = true;
    bool descriptions = true;
    int airspacesBelow = 10000;
    bool airways = false;
    bool taxiways = true;
    bool highways = true;
    bool railways = true;
    bool water = true;
    bool coastlines = true;
    bool countryborders = true;
    bool pois = true;
    bool cities = true;
    bool peaks = true;
    float textSize = 1.f;
    int trafficFilterAlt = 0;
};

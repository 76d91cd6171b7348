// The map's factory: its option table, reading a settings section, the settings form, making a
// map and its preview; and the map's way back, storing its live options into a section.
#include "map2d/Map2DFactory.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cstdlib>
#include <sstream>

#include "common/IniFile.h"
#include "core/Context.h"
#include "core/IniEditor.h"
#include "gui/Drawer2D.h"
#include "map2d/Map2D.h"

namespace {

const char* const kBgTypeNames[] = {"vfr", "low ifr", "high ifr", "none", "auto"};

// A boolean or integer setting: the text's leading decimal integer (0 when there is none).
long leadingInteger(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);
}

}  // namespace

Map2DFactory::Map2DFactory(Context* context) : IPanelFactory(context) {
    if (context != nullptr && context->device != nullptr && context->device->getVideoDriver() != nullptr) {
        const std::string path = context->getPath("media/map_preview.png");
        if (context->device->getFileSystem()->existFile(path.c_str()))
            previewTexture = context->device->getVideoDriver()->getTexture(path.c_str());
    }
}

const std::wstring& Map2DFactory::settingsFormText() {
    static const std::wstring spec =
        L"bgType,Background Map: ,none\\;vfr\\;low ifr\\;high ifr\\;auto,ONE_OF;"
        L"drawNose,Draw distance indicating nose,1,BOOLEAN;"
        L"noseLength,Nose length: ,10,INT;"
        L"terrainEnable,Terrain & Obstacles,1,BOOLEAN;"
        L"lowObstacles,Low Obstacles,0,BOOLEAN;"
        L"privateAirports,Private Airports,0,BOOLEAN;"
        L"heliports,Heliports,0,BOOLEAN;"
        L"succeedingProcedures,Succeeding Procedures,1,BOOLEAN;"
        L"lowIFR,Low IFR Fixes/Airways,1,BOOLEAN;"
        L"highIFR,High IFR Fixes/Airways,0,BOOLEAN;"
        L"airspaces,Airspaces,1,BOOLEAN;"
        L"marks,Marks (Flags),0,BOOLEAN;"
        L"chartElements,Chart Elements,1,BOOLEAN;"
        L"descriptions,Descriptions,1,BOOLEAN;"
        L"airspacesBelow,Render only airspaces below [ft]: ,9999,INT;"
        L"closed,Render closed airports,0,BOOLEAN;"
        L"glider,Render UL/Gliderports,0,BOOLEAN;"
        L"irrelevant,Render irrelevant (blacklisted) airspaces,0,BOOLEAN;"
        L"airways,Render Airways,0,BOOLEAN;"
        L"taxiways,Render Taxiways etc,1,BOOLEAN;"
        L"highways,Render Highways,1,BOOLEAN;"
        L"railways,Render Railways,1,BOOLEAN;"
        L"water,Render Water,1,BOOLEAN;"
        L"coastlines,Render Coastlines,0,BOOLEAN;"
        L"countryborders,Render Country Borders,1,BOOLEAN;"
        L"pois,Render Points of Interest,1,BOOLEAN;"
        L"cities,Render Cities/Villages/...,1,BOOLEAN;"
        L"peaks,Render Peaks,1,BOOLEAN;"
        L"trafficFilterAlt,Max. traffic altitude diff. [ft]:,0,INT;"
        L"textSize,Text Size 1=100%: ,1,DOUBLE;";
    return spec;
}

const char* Map2DFactory::bgTypeName(int bgType) {
    return bgType >= 0 && bgType < 5 ? kBgTypeNames[bgType] : kBgTypeNames[0];
}

int Map2DFactory::bgTypeFromName(const std::string& name) {
    if (name == "none") return IArea::NONE;
    if (name == "low ifr") return IArea::IFR;
    if (name == "high ifr") return IArea::IFRH;
    if (name == "auto") return IArea::AUTO;
    return IArea::VFR;
}

void Map2DFactory::loadSetupFromIni(IniFile* ini, std::string section) {
    auto flag = [&](const char* key, const char* fallback = "") {
        return leadingInteger(ini->get(section, key, fallback)) != 0;
    };
    auto integer = [&](const char* key) { return static_cast<int>(leadingInteger(ini->get(section, key, ""))); };
    drawNose = flag("drawNose");
    noseLength = integer("noseLength");
    terrainEnable = flag("terrainEnable");
    trafficFilterAlt = integer("trafficFilterAlt");
    lowObstacles = flag("lowObstacles");
    privateAirports = flag("privateAirports");
    heliports = flag("heliports");
    glider = flag("glider");
    closed = flag("closed");
    succeedingProcedures = flag("succeedingProcedures");
    lowIFR = flag("lowIFR");
    highIFR = flag("highIFR");
    airways = flag("airways");
    airspaces = flag("airspaces");
    irrelevant = flag("irrelevant");
    marks = flag("marks");
    chartElements = flag("chartElements");
    descriptions = flag("descriptions");
    taxiways = flag("taxiways");
    highways = flag("highways");
    railways = flag("railways");
    water = flag("water");
    coastlines = flag("coastlines");
    countryborders = flag("countryborders");
    pois = flag("pois");
    cities = flag("cities", "1");
    peaks = flag("peaks", "1");
    textSize = static_cast<float>(std::strtod(ini->get(section, "textSize", "1.0").c_str(), nullptr));
    airspacesBelow = integer("airspacesBelow");
    bgType = bgTypeFromName(ini->get(section, "bgType", ""));
}

bool Map2DFactory::setup(IniFile* ini, std::string section) {
    IniEditor form(context, section, settingsFormText(), nullptr);
    const bool confirmed = runIniEditorForm(context, &form, ini, true);
    if (confirmed) {
        ini->set(section, "SensorCount", "2");
        ini->set(section, "Sensor0", "-1");
        ini->set(section, "Sensor1", "-1");
    }
    return confirmed;
}

IPanel* Map2DFactory::Create() {
    Map2D* map = new Map2D(context, 0.05, 10000.f, static_cast<IArea::BgType>(bgType), 0.1, drawNose, noseLength,
                           false, 128, true, terrainEnable, lowObstacles, privateAirports, heliports, glider, closed,
                           succeedingProcedures, lowIFR, highIFR, airspaces, irrelevant, marks, chartElements,
                           descriptions, airspacesBelow, airways, taxiways, highways, railways, water, coastlines,
                           countryborders, pois, cities, peaks, textSize, trafficFilterAlt);
    map->factory = this;
    map->sharePlace(&place);
    return map;
}

void Map2DFactory::renderPreview(irr::core::rect<int> rect) {
    if (previewTexture == nullptr || context == nullptr || context->drawer == nullptr) return;
    context->drawer->draw(previewTexture,
                          irr::core::vector2d<irr::f32>(static_cast<irr::f32>(rect.UpperLeftCorner.X),
                                                        static_cast<irr::f32>(rect.UpperLeftCorner.Y)),
                          irr::core::dimension2d<irr::f32>(static_cast<irr::f32>(rect.getWidth()),
                                                           static_cast<irr::f32>(rect.getHeight())));
}

void Map2D::applyCurrentConfiguration(IniFile* ini, const std::string& section) {
    auto flag = [&](const char* key, bool value) { ini->set(section, key, value ? "1" : "0"); };
    flag("drawNose", drawNose);
    ini->set(section, "noseLength", std::to_string(noseLength));
    flag("terrainEnable", options.terrainEnable);
    flag("lowObstacles", options.lowObstacles);
    flag("chartElements", options.chartElements);
    flag("descriptions", options.descriptions);
    flag("privateAirports", options.privateAirports);
    flag("heliports", options.heliports);
    flag("glider", options.glider);
    flag("closed", options.closed);
    flag("succeedingProcedures", options.succeedingProcedures);
    flag("lowIFR", options.lowIFR);
    flag("highIFR", options.highIFR);
    flag("airways", options.airways);
    flag("airspaces", options.airspaces);
    flag("taxiways", options.taxiways);
    flag("highways", options.highways);
    flag("railways", options.railways);
    flag("water", options.water);
    flag("coastlines", options.coastlines);
    flag("countryborders", options.countryborders);
    flag("pois", options.pois);
    flag("cities", options.cities);
    flag("peaks", options.peaks);
    std::ostringstream size;
    size << textSize;
    ini->set(section, "textSize", size.str());
    ini->set(section, "airspacesBelow", std::to_string(airspacesBelow));
    ini->set(section, "trafficFilterAlt", std::to_string(trafficFilterAlt));
    flag("irrelevant", options.irrelevant);
    flag("marks", options.marks);
    ini->set(section, "bgType", Map2DFactory::bgTypeName(bgType));
    savedOptions = options;
}

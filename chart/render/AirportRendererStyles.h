#pragma once
// The looks of an airport symbol on the 2D map: the program's own symbols with a miniature of
// the runways (dark style), and symbols in the manner of ICAO charts chosen from what the
// runways, approaches and flags say (light styles).
#include "chart/render/AirportRenderer.h"

class AirportDarkStyle : public AirportRenderer::IStyle {
public:
    explicit AirportDarkStyle(Context* context);
    void render2DIcon(Map2D* map, AirportElement* airport, bool highlighted, bool hasWater, bool hasHard, bool towered,
                      irr::core::dimension2d<int> size, bool firstTime, irr::core::vector2d<int> position) override;
    irr::video::SColor getRunwayLabelColor(bool raster) const override;
    irr::video::SColor* getRunwayLabelBgColor(bool raster) const override;

    Context* context;
    irr::video::ITexture* hardSurfaceTexture;
    irr::video::ITexture* softSurfaceTexture;
    irr::video::ITexture* hardSurfaceToweredTexture;
    irr::video::ITexture* softSurfaceToweredTexture;
    irr::video::ITexture* selectedTexture;
    irr::video::ITexture* lineTexture;
    irr::video::ITexture* heliportLabelTexture;
    irr::video::ITexture* gliderLabelTexture;
    irr::video::ITexture* seaLabelTexture;
    irr::video::ITexture* closedLabelTexture;
    irr::video::ITexture* privateLabelTexture;
};

class AirportLightICAOStyle : public AirportRenderer::IStyle {
public:
    explicit AirportLightICAOStyle(Context* context);
    // hasWater, hasHard and towered are not used: the style reads the runways itself.
    void render2DIcon(Map2D* map, AirportElement* airport, bool highlighted, bool hasWater, bool hasHard, bool towered,
                      irr::core::dimension2d<int> size, bool firstTime, irr::core::vector2d<int> position) override;
    irr::video::SColor getRunwayLabelColor(bool raster) const override;
    irr::video::SColor* getRunwayLabelBgColor(bool raster) const override;

    Context* context;
    irr::video::ITexture* icaoClosedTexture;
    irr::video::ITexture* icaoGliderTexture;
    irr::video::ITexture* icaoHeliTexture;
    irr::video::ITexture* icaoIfrTexture;
    irr::video::ITexture* icaoLightTexture;
    irr::video::ITexture* icaoSoftTexture;
    irr::video::ITexture* icaoSoft2Texture;
    irr::video::ITexture* icaoSolidTexture;
    irr::video::ITexture* icaoVfrTexture;
    irr::video::ITexture* icaoWaterTexture;
    irr::video::ITexture* selectedTexture;
    irr::video::ITexture* icaoMilitaryTexture;
};

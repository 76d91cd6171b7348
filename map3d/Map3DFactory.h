#pragma once
// Makes the 3D views of the layout from their settings sections, runs the view's settings form
// and draws its preview. Its option table is the one vocabulary of the view's settings.
#include <string>

#include "panels/IPanelFactory.h"

namespace irr {
namespace video {
class ITexture;
}
}  // namespace irr

class Map3DFactory : public IPanelFactory {
public:
    explicit Map3DFactory(Context* context);

    void loadSetupFromIni(IniFile* ini, std::string section) override;
    bool setup(IniFile* ini, std::string section) override;
    IPanel* Create() override;
    std::string getName() override { return "3D-Map"; }
    void renderPreview(irr::core::rect<int> rect) override;

    // The settings form's text: the 23 records of the option table in order.
    static const std::wstring& settingsFormText();

    irr::video::SColor backgroundColor{0xFF000000};
    irr::video::SColor labelColor{0xFFFFFFFF};
    bool useSkyBox = false;
    irr::video::ITexture* previewTexture = nullptr;
    bool renderSpeedBar = true, renderAltBar = true, renderVSpeedBar = true, renderTrackBar = true, renderBank = true;
    bool renderTrueMagHeading = false;
    bool renderTrueAirspeed = true, renderTunnel = true;
    double pfdVertRatio = 0.3;
    int speedRange = 40, altRange = 400, vSpeedRange = 400, trackRange = 40;
    bool terrain = true;
    bool lowObstacles = false, privateAirports = false, heliports = false, glider = false, closed = false;
    bool lowIFR = true;
    bool highIFR = false, standAlone = false;
};

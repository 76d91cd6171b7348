#pragma once
// The attitude gauge: sky and ground, the pitch ladder and a roll overlay turning with the
// aircraft, under a fixed top layer. Besides being a page panel it serves as a free-standing
// overlay (panel manager, calibration screens), restyled with setStyle.
#include <SColor.h>

#include "panels/GaugeFaceCache.h"
#include "common/flightMath.h"
#include "panels/IPanel.h"
#include "panels/IPanelFactory.h"

namespace irr {
class IrrlichtDevice;
namespace video {
class ITexture;
class IVideoDriver;
}  // namespace video
}  // namespace irr
class Context;
class Drawer2D;
class SensorManager;

class AttitudeIndicator : public IPanel {
public:
    explicit AttitudeIndicator(Context* context);
    ~AttitudeIndicator() override = default;

    // Bezel tint; a non-null outline switches the outline on in that colour, null switches it off.
    void setStyle(irr::video::SColor main, const irr::video::SColor* outline);
    // Bezel tint and an outline in the given colour.
    void setStyle(irr::video::SColor main, irr::video::SColor outline);

    void OnPageChange() override {}
    void render(irr::core::rect<int> rect) override;
    bool pictureKey(const irr::core::rect<int>& rect, PictureKey& key) override;
    // The gauge square: nothing is drawn beside it.
    irr::core::rect<int> pictureArea(const irr::core::rect<int>& rect) const override { return makeQuadratic(rect); }
    bool processEvent(irr::SEvent event) override { return true; }
    std::string getName() override { return "Attitude Indicator"; }

    // Pitch (folded into [-90, 90]) and roll in degrees from the default attitude sensor; false
    // (and both 0) without a sensor, without attitude support, without current data or without a
    // usable record.
    static bool readAttitude(SensorManager* sensors, double& pitch, double& roll);

    // Image file names below media/.
    static constexpr const char* backgroundImage = "media/ai_bg.png";
    static constexpr const char* pitchImage = "media/ai_pitch.png";
    static constexpr const char* overlayImage = "media/ai_roll.png";
    static constexpr const char* topImage = "media/ai_top.png";

private:
    Context* context;
    Drawer2D* drawer;
    SensorManager* sensorManager;
    irr::IrrlichtDevice* device;
    irr::video::IVideoDriver* driver;

    irr::video::ITexture* bezelBack;
    irr::video::ITexture* frame;
    irr::video::ITexture* background;
    irr::video::ITexture* pitchLayer;
    irr::video::ITexture* overlay;
    irr::video::ITexture* top;
    gauge::FaceCache bezelFace;  // bezel, frame and top, above the moving layers

    irr::video::SColor mainColor;
    irr::video::SColor outlineColor;
    bool outline = false;
};

class AttitudeIndicatorFactory : public IPanelFactory {
public:
    explicit AttitudeIndicatorFactory(Context* context) : IPanelFactory(context) {}
    void loadSetupFromIni(IniFile* ini, std::string section) override {}
    bool setup(IniFile* ini, std::string section) override;
    IPanel* Create() override;
    std::string getName() override { return "AttitudeIndicator"; }
    void renderPreview(irr::core::rect<int> rect) override;
};

#pragma once
// The vertical speed indicator: the sensor manager's filtered vertical speed on a compressed
// scale (one needle) and as a number in the pilot's vertical-speed unit.
#include <string>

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

class VerticalSpeedIndicator : public IPanel {
public:
    // preview: no number.
    VerticalSpeedIndicator(Context* context, bool preview);
    ~VerticalSpeedIndicator() override = default;

    void OnPageChange() override {}
    void render(irr::core::rect<int> rect) override;
    bool pictureKey(const irr::core::rect<int>& rect, PictureKey& key) override;
    // The gauge square: nothing is drawn beside it.
    irr::core::rect<int> pictureArea(const irr::core::rect<int>& rect) const override { return makeQuadratic(rect); }
    bool processEvent(irr::SEvent event) override { return true; }
    std::string getName() override { return "VerticalSpeedIndicator"; }

    // Needle rotation in degrees (positive counter-clockwise) for feet per minute: 90 (pointing
    // left) at 0, 0 (up) at +1500, 180 (down) at -1500, approaching -90 and 270 for fast climbs
    // and descents.
    static double needleRotation(double feetPerMinute);
    // The number shown: whole feet per minute (halves away from zero), or metres per second with
    // one decimal.
    static std::wstring valueText(double feetPerMinute, bool metresPerSecond);
    // The same into out, whose storage is reused.
    static void valueText(double feetPerMinute, bool metresPerSecond, std::wstring& out);

    static constexpr const char* frameImage = "media/gauge_back_alpha.png";
    static constexpr const char* dialImage = "media/vsi_bg.png";
    static constexpr const char* metricDialImage = "media/vsi_bg_m.png";
    static constexpr const char* needleImage = "media/alt_100.png";

private:
    bool unitIsMetresPerSecond() const;

    Context* context;
    Drawer2D* drawer;
    SensorManager* sensorManager;
    irr::IrrlichtDevice* device;
    irr::video::IVideoDriver* driver;
    bool preview;

    irr::video::ITexture* frame;
    irr::video::ITexture* dial;
    irr::video::ITexture* needle;
    gauge::FaceCache dialFace;   // the dial, below the needle
    gauge::FaceCache frameFace;  // the frame, above needle and number
    std::wstring text;           // the number, kept between frames
};

class VerticalSpeedIndicatorFactory : public IPanelFactory {
public:
    explicit VerticalSpeedIndicatorFactory(Context* context) : IPanelFactory(context) {}
    void loadSetupFromIni(IniFile* ini, std::string section) override {}
    bool setup(IniFile* ini, std::string section) override;
    IPanel* Create() override;
    std::string getName() override { return "VerticalSpeedIndicator"; }
    void renderPreview(irr::core::rect<int> rect) override;
};

#pragma once
// The three-pointer altimeter in the user's altitude unit with the altimeter setting written
// under the pointers; a tap opens the main menu's altimeter-setting window.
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

class Altimeter : public IPanel {
public:
    // preview: no altimeter-setting text.
    Altimeter(Context* context, bool preview);
    ~Altimeter() override = default;

    void OnPageChange() override { tapArea = irr::core::rect<int>(0, 0, 0, 0); }
    void render(irr::core::rect<int> rect) override;
    bool pictureKey(const irr::core::rect<int>& rect, PictureKey& key) override;
    // The gauge square: nothing is drawn beside it.
    irr::core::rect<int> pictureArea(const irr::core::rect<int>& rect) const override { return makeQuadratic(rect); }
    // A left-button release on the drawn gauge opens the altimeter-setting window; the event is
    // never consumed.
    bool processEvent(irr::SEvent event) override;
    std::string getName() override { return "Altimeter"; }

    // Whether the event is a left-button release on the gauge drawn last on this page.
    bool isTap(const irr::SEvent& event) const;

    // Rotation (degrees, counter-clockwise positive) of the pointer that turns 36 degrees
    // clockwise per unit of altitude.
    static float pointerRotation(double altitude, double unit);
    // The indicated altitude in the default altitude unit.
    double shownAltitude(SensorManager* sensors) const;

private:
    Context* context;
    Drawer2D* drawer;
    SensorManager* sensorManager;
    irr::IrrlichtDevice* device;
    irr::video::IVideoDriver* driver;
    bool preview;

    irr::video::ITexture* frame;
    irr::video::ITexture* dial;
    irr::video::ITexture* pointer10000;
    irr::video::ITexture* pointer1000;
    irr::video::ITexture* pointer100;
    gauge::FaceCache dialFace;   // the dial, below the pointers
    gauge::FaceCache frameFace;  // the frame, above them
    std::wstring setting;        // the altimeter setting's text, kept between frames

    irr::core::rect<int> tapArea{0, 0, 0, 0};
};

class AltimeterFactory : public IPanelFactory {
public:
    explicit AltimeterFactory(Context* context) : IPanelFactory(context) {}
    void loadSetupFromIni(IniFile* ini, std::string section) override {}
    bool setup(IniFile* ini, std::string section) override;
    IPanel* Create() override;
    std::string getName() override { return "Altimeter"; }

    // Whether the event is a left-button release on the gauge drawn last on this page.
    bool isTap(const irr::SEvent& event) const;
    void renderPreview(irr::core::rect<int> rect) override;
};

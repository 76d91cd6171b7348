#pragma once
// The compass card turning with the track, a fixed airplane symbol, a heading bug the pilot sets
// by tapping or dragging, and a bearing bug for the active procedure. Besides being a page panel
// it serves as a free-standing overlay (panel manager, calibration screens), restyled with
// setStyle.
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

class Compass : public IPanel {
public:
    explicit Compass(Context* context);
    ~Compass() override = default;

    // Each non-null colour sets that style and switches it on; null switches it off.
    void setStyle(const irr::video::SColor* tint, const irr::video::SColor* outline);
    // Tinted bezel and an outline in the given colours.
    void setStyle(irr::video::SColor tint, irr::video::SColor outline);

    void OnPageChange() override {}
    void render(irr::core::rect<int> rect) override;
    bool pictureKey(const irr::core::rect<int>& rect, PictureKey& key) override;
    // The gauge square: nothing is drawn beside it.
    irr::core::rect<int> pictureArea(const irr::core::rect<int>& rect) const override { return makeQuadratic(rect); }
    // A release, or a drag with the left button held, inside the panel sets the heading bug and
    // is consumed; everything else goes on.
    bool processEvent(irr::SEvent event) override;
    std::string getName() override { return "Compass"; }

    // Direction of the screen offset (dx, dy) (y downwards) in degrees counter-clockwise from the
    // positive x axis, in [0, 360); the centre itself counts as 0.
    static double tapDirection(int dx, int dy);

    // The heading bug's rotation relative to the card, degrees.
    double getBugOffset() const { return bugOffset; }
    // The heading bug, handed to the compass that replaces this one after a screen change.
    void keepRunTimeState(IniFile* scratch, const std::string& section) override;
    void restoreRunTimeState(IniFile* scratch, const std::string& section) override;

private:
    Context* context;
    Drawer2D* drawer;
    SensorManager* sensorManager;
    irr::IrrlichtDevice* device;
    irr::video::IVideoDriver* driver;

    irr::video::ITexture* bezelBack;
    irr::video::ITexture* frame;
    irr::video::ITexture* card;
    irr::video::ITexture* bug;
    irr::video::ITexture* plane;
    gauge::FaceCache bezelFace;  // tinted bezel and frame, above the card

    double bugOffset = 0.0;
    irr::core::rect<int> tapArea{0, 0, 0, 0};
    double track = 0.0;
    irr::video::SColor tintColor;
    bool tint = false;
    irr::video::SColor outlineColor;
    bool outline = false;
};

class CompassFactory : public IPanelFactory {
public:
    explicit CompassFactory(Context* context) : IPanelFactory(context) {}
    void loadSetupFromIni(IniFile* ini, std::string section) override {}
    bool setup(IniFile* ini, std::string section) override;
    IPanel* Create() override;
    std::string getName() override { return "Compass"; }
    void renderPreview(irr::core::rect<int> rect) override;
};

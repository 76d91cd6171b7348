#pragma once
// The G-meter: the load factor on a scale linear up to 5 g either way and compressed beyond, with
// one needle and as a number.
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

class GMeter : public IPanel {
public:
    // preview: no number.
    GMeter(Context* context, bool preview);
    ~GMeter() override = default;

    void OnPageChange() override {}
    void render(irr::core::rect<int> rect) override;
    bool processEvent(irr::SEvent event) override { return true; }
    std::string getName() override { return "G-Meter"; }

    // The load factor in g from the default acceleration record (-y / 9.81); false (and 0)
    // without current data or without a usable record.
    static bool readLoadFactor(SensorManager* sensors, double& loadFactor);
    // Needle rotation in degrees (positive counter-clockwise): 90 (pointing left) at 0 g, 27
    // degrees clockwise per g up to 5 g, then approaching 180 degrees of deflection.
    static double needleRotation(double loadFactor);

    static constexpr const char* dialImage = "media/acc.png";
    static constexpr const char* needleImage = "media/alt_100.png";
    static constexpr const char* frameImage = "media/gauge_back_alpha.png";

private:
    Context* context;
    Drawer2D* drawer;
    SensorManager* sensorManager;
    irr::IrrlichtDevice* device;
    irr::video::IVideoDriver* driver;
    bool preview;

    irr::video::ITexture* dial;
    irr::video::ITexture* needle;
    irr::video::ITexture* frame;
};

class GMeterFactory : public IPanelFactory {
public:
    explicit GMeterFactory(Context* context) : IPanelFactory(context) {}
    void loadSetupFromIni(IniFile* ini, std::string section) override {}
    bool setup(IniFile* ini, std::string section) override;
    IPanel* Create() override;
    std::string getName() override { return "G-Meter"; }
    void renderPreview(irr::core::rect<int> rect) override;
};

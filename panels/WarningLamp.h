#pragma once
// A square lamp tinted green, yellow or red: by default the quality of the sensors that feed the
// instruments (tap it for the details of every sensor), or whether the current procedure is
// outside its altitude, course or ground-speed tolerance.
#include <SColor.h>

#include <string>
#include <vector>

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

class WarningLamp : public IPanel {
public:
    // Stored in the settings by name (see typeNames).
    enum WarningType { DEFAULTSENSORS = 0, ALTITUDE = 1, COURSE = 2, SPEED = 3 };
    static const char* const typeNames[4];

    WarningLamp(Context* context, WarningType type, bool fillBackground, bool useCircle);

    void OnPageChange() override {}
    void render(irr::core::rect<int> rect) override;
    void renderPreview(irr::core::rect<int> rect) override { render(rect); }
    bool processEvent(irr::SEvent event) override;
    std::string getName() override { return "WarningLamp"; }

    WarningType getType() const { return type; }
    // The colour of each stripe of the lamp, left to right: one per level a sensor pushed for a
    // sensor lamp, else a single colour.
    std::vector<irr::video::SColor> lampColours() const;
    // The same into colours, whose storage is reused.
    void lampColours(std::vector<irr::video::SColor>& colours) const;

private:
    std::vector<irr::video::SColor> stripes;  // lampColours of the frame, kept between frames
    Context* context;
    Drawer2D* drawer;
    irr::IrrlichtDevice* device;
    irr::video::IVideoDriver* driver;
    WarningType type;
    bool fillBackground;
    bool useCircle;
    irr::core::rect<int> tapArea;
    irr::video::ITexture* lampImage;
    irr::video::ITexture* overlayImage;
};

class WarningLampFactory : public IPanelFactory {
public:
    explicit WarningLampFactory(Context* context);

    void loadSetupFromIni(IniFile* ini, std::string section) override;
    bool setup(IniFile* ini, std::string section) override;
    IPanel* Create() override;
    std::string getName() override { return "WarningLamp"; }
    void renderPreview(irr::core::rect<int> rect) override;

    WarningLamp::WarningType getType() const { return type; }
    bool getFillBackground() const { return fillBackground; }
    bool getUseCircle() const { return useCircle; }

private:
    WarningLamp::WarningType type = WarningLamp::DEFAULTSENSORS;
    bool fillBackground = false;
    bool useCircle = false;
    irr::video::ITexture* previewOverlay;
    irr::video::ITexture* previewLamp;
};

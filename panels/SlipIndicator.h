#pragma once
// The slip/skid band: a sideways tube on a coloured band with an upper pointer moved by the
// lateral acceleration and a lower, black pointer moved by the turn rate, optionally with the
// turn rate written in a black box that follows the lower pointer. Drawn in a band of fixed
// aspect ratio rather than a square.
#include <SColor.h>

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

class SlipIndicator : public IPanel {
public:
    SlipIndicator(Context* context, bool drawText, irr::video::SColor textColour, irr::video::SColor backgroundColour);
    ~SlipIndicator() override = default;

    void OnPageChange() override {}
    void render(irr::core::rect<int> rect) override;
    bool processEvent(irr::SEvent event) override { return true; }
    std::string getName() override { return "Slip/Skid Indicator"; }

    // Width over height of the band (747 by 142 pixels of artwork).
    static constexpr float bandRatio = 5.2605634f;
    // The largest area of the given width-to-height ratio centred in a W x H panel, as insets:
    // `side` pixels off the left and the right, or `top` pixels off the top and the bottom.
    struct Fit {
        int side = 0;
        int top = 0;
    };
    static Fit fit(int width, int height, float ratio);
    // Offset of the turn-rate pointer in 1/747 of the band's width: 28 per degree per second up
    // to 6, then flattening towards 373.
    static int rateOffset(double rate);

    static constexpr const char* tubeImage = "media/slip_bg.png";
    static constexpr const char* lowerImage = "media/slip_bot.png";
    static constexpr const char* upperImage = "media/slip_top.png";

private:
    Context* context;
    Drawer2D* drawer;
    SensorManager* sensorManager;
    irr::IrrlichtDevice* device;
    irr::video::IVideoDriver* driver;
    bool drawText;
    irr::video::SColor textColour;
    irr::video::SColor backgroundColour;

    irr::video::ITexture* tube;
    irr::video::ITexture* lower;
    irr::video::ITexture* upper;
};

class SlipIndicatorFactory : public IPanelFactory {
public:
    explicit SlipIndicatorFactory(Context* context);
    // "Color" (text), "drawText", "pfdColor" (band); a missing key reads as 0.
    void loadSetupFromIni(IniFile* ini, std::string section) override;
    // The form with the three settings; "SensorCount" is written however the form closed.
    bool setup(IniFile* ini, std::string section) override;
    IPanel* Create() override;
    std::string getName() override { return "Slip/Skid Indicator"; }
    // A still picture fitted into the rectangle.
    void renderPreview(irr::core::rect<int> rect) override;

    // Width over height of the preview picture (215 by 59).
    static constexpr float previewRatio = 3.6440678f;
    static constexpr const char* previewImage = "media/slip_preview.png";

    bool getDrawText() const { return drawText; }
    irr::video::SColor getTextColour() const { return textColour; }
    irr::video::SColor getBackgroundColour() const { return backgroundColour; }

private:
    irr::video::ITexture* preview;
    bool drawText = false;
    irr::video::SColor textColour{0};
    irr::video::SColor backgroundColour{0};
};

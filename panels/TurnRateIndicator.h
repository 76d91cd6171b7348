#pragma once
// The turn coordinator: an airplane symbol banked by the turn rate, a ball pushed sideways by the
// lateral acceleration and, when asked for, the turn rate as text.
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

class TurnRateIndicator : public IPanel {
public:
    TurnRateIndicator(Context* context, bool drawText);
    ~TurnRateIndicator() override = default;

    void OnPageChange() override {}
    void render(irr::core::rect<int> rect) override;
    bool pictureKey(const irr::core::rect<int>& rect, PictureKey& key) override;
    // The gauge square: nothing is drawn beside it.
    irr::core::rect<int> pictureArea(const irr::core::rect<int>& rect) const override { return makeQuadratic(rect); }
    bool processEvent(irr::SEvent event) override { return true; }
    std::string getName() override { return "TurnCoordinator"; }

    // Degrees per second from the default turn-rate sensor; false (and rate 0) without current
    // data or without a usable record.
    static bool readTurnRate(SensorManager* sensors, double& rate);
    // The lateral share of the default acceleration record, x over the vector's length (x itself
    // for a zero vector); false (and 0) without current data or without a usable record.
    static bool readLateral(SensorManager* sensors, double& lateral);
    // The flag area of the ball: the inclinometer tube of the dial, for the gauge square (screen
    // coordinates).
    static irr::core::rect<int> ballFlagArea(const irr::core::rect<int>& square);
    // Symbol rotation in degrees, positive counter-clockwise: a right turn (positive rate) banks
    // it clockwise, 20 degrees at the standard rate of 3 degrees per second, never 90 or more.
    static double bankAngle(double rate);
    // The ball's sideways offset as a share of the gauge square's width, below 0.3359 either way.
    static double ballOffset(double lateral);
    // "<rate with one decimal> °/s".
    static std::wstring rateText(double rate);
    // The same into out, whose storage is reused.
    static void rateText(double rate, std::wstring& out);

    static constexpr const char* frameImage = "media/gauge_back_alpha.png";
    static constexpr const char* dialImage = "media/turn_bg.png";
    static constexpr const char* planeImage = "media/turn_plane.png";
    static constexpr const char* ballImage = "media/turn_ball.png";

private:
    Context* context;
    Drawer2D* drawer;
    SensorManager* sensorManager;
    irr::IrrlichtDevice* device;
    irr::video::IVideoDriver* driver;
    bool drawText;

    irr::video::ITexture* frame;
    irr::video::ITexture* dial;
    irr::video::ITexture* plane;
    irr::video::ITexture* ball;
    gauge::FaceCache dialFace;  // frame and dial, below ball and symbol
    std::wstring text;          // the rate, kept between frames
};

class TurnRateIndicatorFactory : public IPanelFactory {
public:
    explicit TurnRateIndicatorFactory(Context* context) : IPanelFactory(context) {}
    // "DrawText?": non-zero draws the text; missing or empty leaves it off.
    void loadSetupFromIni(IniFile* ini, std::string section) override;
    // The form with the text switch; only a confirmed form also writes the sensor keys.
    bool setup(IniFile* ini, std::string section) override;
    IPanel* Create() override;
    std::string getName() override { return "TurnCoordinator"; }
    void renderPreview(irr::core::rect<int> rect) override;

    bool getDrawText() const { return drawText; }

private:
    bool drawText = true;
};

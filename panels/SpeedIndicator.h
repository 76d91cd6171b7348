#pragma once
// The airspeed indicator: a round dial over about 340 degrees whose scale, arcs and limit lines
// come from the current aircraft's V-speeds, with a needle for the airspeed, or for the ground
// speed (and the word "GroundSpeed") when no airspeed is available. The static face is drawn
// once into a texture of its own; a frame draws that texture, the needle and the bezel.
#include <SColor.h>
#include <dimension2d.h>
#include <vector2d.h>

#include <functional>
#include <string>
#include <vector>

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
class Aircraft;
class Context;
class Drawer2D;
class SensorManager;

class SpeedIndicator : public IPanel {
public:
    // The scale's ends and the V-speeds, in this order.
    struct Speeds {
        int lowest;
        int highest;
        int Vs;
        int Vno;
        int Vne;
        int Vsse;
        int Vso;
        int Vfe;
    };

    // All speeds in knots; -1 for a V-speed that is not set.
    SpeedIndicator(Context* context, int lowest, int highest, int Vs, int Vno, int Vne, int Vsse, int Vso, int Vfe,
                   double speedFallOff, int deltaDesc);
    ~SpeedIndicator() override;
    SpeedIndicator(const SpeedIndicator&) = delete;
    SpeedIndicator& operator=(const SpeedIndicator&) = delete;

    void OnPageChange() override {}
    void render(irr::core::rect<int> rect) override;
    bool pictureKey(const irr::core::rect<int>& rect, PictureKey& key) override;
    // The gauge square: nothing is drawn beside it.
    irr::core::rect<int> pictureArea(const irr::core::rect<int>& rect) const override { return makeQuadratic(rect); }
    bool processEvent(irr::SEvent event) override { return true; }
    std::string getName() override { return "Ground/AirSpeedIndicator"; }

    // The dial angle of a speed in the display unit: degrees clockwise from the top.
    double alpha(double speed) const;
    // Draws the static face into rect (the face texture's 256 x 256 pixels).
    void renderGauge(irr::core::rect<int> rect);

    // The speeds in the display unit, the scale's ends raised to the next multiple of ten.
    const Speeds& getSpeeds() const { return speeds; }
    double getSpeedFallOff() const { return speedFallOff; }
    int getDeltaDesc() const { return deltaDesc; }
    // Knots to the display unit.
    double getUnitFactor() const { return unitFactor; }

    // What the face shows, in pixels of the face rectangle.
    struct FaceLine {
        irr::core::vector2d<irr::f32> from;
        irr::core::vector2d<irr::f32> to;
        irr::video::SColor colour;
    };
    struct FaceNumber {
        int value;
        irr::core::rect<int> box;
    };
    // Angles as the arc drawer takes them: from the left, clockwise.
    struct FaceArc {
        irr::video::SColor colour;
        irr::f32 startAngle;
        irr::f32 endAngle;
        int width;
    };
    struct Face {
        std::vector<FaceLine> ticks;
        std::vector<FaceNumber> numbers;
        std::vector<FaceLine> limitLines;  // red never-exceed and blue single-engine lines
        std::vector<FaceArc> arcs;
    };
    // The size of a text in the face's font.
    using TextMeasure = std::function<irr::core::dimension2d<irr::u32>(const std::wstring&)>;
    Face layoutFace(const irr::core::rect<int>& rect, const TextMeasure& measure) const;

    // The speed the needle shows, in knots, and whether it is the ground speed; neither speed
    // with current data: not available (0, no ground speed).
    struct Reading {
        double knots;
        bool groundSpeed;
        bool available = true;
        // What a speed's title and its failure flag call it: the airspeed unless the ground
        // speed stands in for it.
        const wchar_t* name() const { return groundSpeed ? L"GS" : L"IAS"; }
    };
    static Reading readSpeed(SensorManager* sensors);

private:
    void drawFace();

    Context* context;
    Drawer2D* drawer;
    SensorManager* sensorManager;
    irr::IrrlichtDevice* device;
    irr::video::IVideoDriver* driver;
    irr::video::ITexture* bezelBack;
    irr::video::ITexture* frame;
    irr::video::ITexture* needle;
    irr::video::ITexture* plainWhite;
    irr::video::ITexture* line;
    irr::video::ITexture* face = nullptr;
    gauge::FaceCache scaleFace;  // the scale texture at the dial's size, below the needle
    gauge::FaceCache bezelFace;  // tinted bezel and frame, above it
    bool faceDrawn = false;
    Speeds speeds;
    double unitFactor = 1.0;
    double speedFallOff;
    int deltaDesc;
    irr::video::SColor tint;
};

class SpeedIndicatorFactory : public IPanelFactory {
public:
    explicit SpeedIndicatorFactory(Context* context);

    void loadSetupFromIni(IniFile* ini, std::string section) override;
    bool setup(IniFile* ini, std::string section) override;
    IPanel* Create() override;
    std::string getName() override { return "Ground/AirSpeedIndicator"; }
    void renderPreview(irr::core::rect<int> rect) override;

    // The scale in knots for the aircraft, or the standard scale without one.
    static SpeedIndicator::Speeds scaleFor(const Aircraft* aircraft);

    double getSpeedFallOff() const { return speedFallOff; }
    int getDeltaDesc() const { return deltaDesc; }

private:
    irr::video::ITexture* preview;
    irr::video::ITexture* frame;
    double speedFallOff = 1.0;
    int deltaDesc = 20;
};

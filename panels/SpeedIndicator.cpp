/*
 * Draws a round speed dial and holds the factory that derives its scale from the current aircraft.
 * The constructor converts the aircraft's speeds to the display unit, and alpha turns speeds in
 * that unit into angles for both the markings and the needle, so the two agree. The markings are
 * painted once into a texture on the first render; later renders lay that texture, the needle and
 * the bezel over one another. The reading is the airspeed or, failing that, the ground speed, and
 * a failure flag replaces the needle when there is neither.
 */
#include "panels/SpeedIndicator.h"

#include <ITexture.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>

#include "fusion/AirSpeed_Data.h"
#include "aircraft/Aircraft.h"
#include "aircraft/AircraftManager.h"
#include "core/Context.h"
#include "gui/Drawer2D.h"
#include "gui/FlexibleFont.h"
#include "panels/GaugeDrawing.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/ISensor.h"
#include "common/IniFile.h"
#include "panels/PanelManager.h"
#include "sensors/SensorManager.h"
#include "gui/Skin.h"
#include "common/StringHelpers.h"
#include "common/UnitConverter.h"
#include "common/flightMath.h"

using irr::core::dimension2d;
using irr::core::rect;
using irr::core::vector2d;
using irr::video::SColor;

namespace {

constexpr double degToRad = 3.14159265358979323846 / 180.0;
// Used for the texture and for the rectangle the markings are laid out in, so the two must stay
// equal. It makes the dial's radius 128 pixels.
constexpr int faceSize = 256;
const SColor white(0xFFFFFFFF);

// The next multiple of ten above the value (40 becomes 50, 38 becomes 40).
int raiseToTen(int value) {
    // A value already on a ten still moves up, so 0 becomes 10, while -1 becomes 0.
    return 10 * static_cast<int>(value / 10.0 + 1.0);
}

// Returns null without a panel manager; renderGauge then leaves out the numbers.
FlexibleFont* interfaceFont(Context* context) {
    return context->panelManager ? context->panelManager->getFlexibleFont() : nullptr;
}

// Without a skin the answer is false, so the frame picture is drawn.
bool isModernDark(Context* context) {
    return context->skin && context->skin->getMode() == Skin::MODERN_DARK;
}

void drawAt(Drawer2D* drawer, irr::video::ITexture* texture, const rect<int>& r) {
    gauge::drawImage(
        drawer, texture,
        vector2d<irr::f32>(static_cast<irr::f32>(r.UpperLeftCorner.X), static_cast<irr::f32>(r.UpperLeftCorner.Y)),
        dimension2d<irr::f32>(static_cast<irr::f32>(r.getWidth()), static_cast<irr::f32>(r.getHeight())), 0.f,
        vector2d<irr::f32>(0.f, 0.f));
}

}  // namespace

// The speeds arrive in knots. A deltaDesc of 0 is replaced by 20 because layoutFace uses it as a
// divisor; a negative one works like its positive counterpart there. The parameter hides the
// member of the same name, hence this-> in the body.
SpeedIndicator::SpeedIndicator(Context* context, int lowest, int highest, int Vs, int Vno, int Vne, int Vsse, int Vso,
                               int Vfe, double speedFallOff, int deltaDesc)
    : context(context),
      drawer(context->getDrawer()),
      sensorManager(context->sensorManager),
      device(context->getIrrlichtDevice()),
      driver(device->getVideoDriver()),
      bezelBack(gauge::loadImage(context, "media/gauge_back_back.png")),
      frame(gauge::loadImage(context, "media/gauge_back_alpha.png")),
      needle(gauge::loadImage(context, "media/alt_100.png")),
      plainWhite(gauge::loadImage(context, "media/white.png")),
      line(gauge::loadImage(context, "media/roundline.png")),
      scaleFace(driver, drawer),
      bezelFace(driver, drawer),
      speedFallOff(speedFallOff),
      deltaDesc(deltaDesc == 0 ? 20 : deltaDesc),
      tint(context->skin ? context->skin->getColor(std::string("bg")) : white) {
    // Unit numbers from 5 up are outside the range accepted here and leave unitFactor at its
    // initial value.
    if (context->unitConverter) {
        const unsigned unit = context->unitConverter->defaultUnits[units::SPEED];
        if (unit < 5) unitFactor = units::UnitConverter::speedFactors[unit][2];
    }
    // Cuts towards zero. A speed of -1, meaning not set, never becomes positive, so the tests for
    // > 0 in layoutFace still hold.
    const auto toUnit = [this](int knots) { return static_cast<int>(knots * unitFactor); };
    // Only the two scale ends are raised to a ten. With a factor of 1.852, lowest 40 becomes 74
    // and then 80, and highest 200 becomes 370 and then 380, while a Vne of 200 stays at 370,
    // inside the scale.
    speeds = Speeds{raiseToTen(toUnit(lowest)),
                    raiseToTen(toUnit(highest)),
                    toUnit(Vs),
                    toUnit(Vno),
                    toUnit(Vne),
                    toUnit(Vsse),
                    toUnit(Vso),
                    toUnit(Vfe)};
    // A negative exponent puts the lowest scale speed at infinity and turns the scale backwards.
    if (!std::isfinite(this->speedFallOff) || this->speedFallOff < 0.0) this->speedFallOff = 1.0;

    // One name per panel for the whole run, so two panels never share a face.
    static unsigned faceCount = 0;
    const std::string name = std::to_string(++faceCount) + "_siRTT.png";
    // Without this driver feature no texture is made, and drawFace paints nothing.
    if (driver->queryFeature(irr::video::EVDF_RENDER_TO_TARGET))
        face = driver->addRenderTargetTexture(dimension2d<irr::u32>(faceSize, faceSize), name.c_str(),
                                              irr::video::ECF_A8R8G8B8);
}

// The driver would otherwise keep the render target after the panel is gone. The pictures obtained
// through loadImage are left alone.
SpeedIndicator::~SpeedIndicator() {
    if (face) driver->removeTexture(face);
}

// Angle in degrees clockwise from the top: lowest sits at 20 and highest at 340. On a scale from
// 50 to 210 with exponent 1, a speed of 130 is halfway and gives 180; exponent 2 gives 100,
// crowding the low speeds together, and a smaller exponent spreads them.
double SpeedIndicator::alpha(double speed) const {
    const double lowest = speeds.lowest;
    const double highest = speeds.highest;
    // Avoids dividing by an empty or reversed range; every speed then shares one angle.
    if (lowest >= highest) return 340.0;
    // Below the scale the needle runs straight from 0 to 20 degrees, meeting the curve at lowest:
    // with lowest 50, a speed of 25 gives 10. This also keeps a negative base out of pow.
    if (speed < lowest) return lowest <= 0.0 ? 0.0 : 20.0 * speed / lowest;
    return std::pow((speed - lowest) / (highest - lowest), speedFallOff) * 320.0 + 20.0;
}

// Computes positions without drawing, in pixels from the dial's own top left corner. Only the
// width of r counts, so r is taken to be square.
SpeedIndicator::Face SpeedIndicator::layoutFace(const rect<int>& r, const TextMeasure& measure) const {
    Face result;
    const double radius = r.getWidth() / 2;
    const double c = radius;
    // Polar to pixel coordinates: angle 0 points up and 90 to the right, the minus sign being
    // needed because y grows downwards.
    const auto point = [c](double rho, double angle) {
        return vector2d<irr::f32>(static_cast<irr::f32>(c + rho * std::sin(angle * degToRad)),
                                  static_cast<irr::f32>(c - rho * std::cos(angle * degToRad)));
    };
    if (speeds.highest >= speeds.lowest) {
        bool anyNumber = false;
        rect<int> lastNumber(0, 0, 0, 0);
        // lowest is a multiple of ten, so steps of 5 alternate between long ticks on the tens and
        // short ones between them.
        for (int h = speeds.lowest; h <= speeds.highest; h += 5) {
            const double a = alpha(h);
            // These two speeds get a coloured line in limitLines, so no white tick is put under
            // it.
            if (h != speeds.Vne && h != speeds.Vsse) {
                const double inner = (h % 10 == 0 ? 0.75 : 0.85) * radius;
                result.ticks.push_back(FaceLine{point(inner, a), point(0.95 * radius, a), white});
            }
            // An empty measure means there is no font, hence no numbers. Only steps of 5 are
            // visited: deltaDesc 20 from 50 labels 50, 70 and 90, while deltaDesc 7 labels just
            // every 35.
            if (measure && (h - speeds.lowest) % deltaDesc == 0) {
                const dimension2d<irr::u32> size = measure(std::to_wstring(h));
                const int tw = static_cast<int>(size.Width);
                const int th = static_cast<int>(size.Height);
                // Text 24 wide and 10 high has a diagonal of 26, so at radius 128 its centre lies
                // 96 - 13 = 83 pixels from the middle.
                const double d = std::sqrt(static_cast<double>(tw) * tw + static_cast<double>(th) * th);
                // Moved inwards by half the diagonal, so no number reaches into the ticks.
                const vector2d<irr::f32> centre = point(0.75 * radius - d / 2.0, a);
                const int cx = static_cast<int>(centre.X);
                const int cy = static_cast<int>(centre.Y);
                const rect<int> box(cx - tw / 2, cy - th / 2, cx + tw / 2, cy + th / 2);
                // Compared with the last number kept, not the last one tried, so a skipped number
                // does not block the next. The first is always kept.
                if (!anyNumber || !box.isRectCollided(lastNumber)) {
                    result.numbers.push_back(FaceNumber{h, box});
                    lastNumber = box;
                    anyNumber = true;
                }
            }
        }
    }
    if (speeds.Vne > 0)
        result.limitLines.push_back(FaceLine{point(0.75 * radius, alpha(speeds.Vne)),
                                             point(0.95 * radius, alpha(speeds.Vne)), SColor(0xFFC80028)});
    if (speeds.Vsse > 0)
        result.limitLines.push_back(FaceLine{point(0.75 * radius, alpha(speeds.Vsse)),
                                             point(0.95 * radius, alpha(speeds.Vsse)), SColor(0xFF0080FF)});

    // At radius 128 these are 30 and 15 pixels.
    const int wide = static_cast<int>(std::round(0.234375 * radius));
    const int narrow = static_cast<int>(std::round(0.1171875 * radius));
    const auto arc = [&](SColor colour, int from, int to, int width) {
        // An arc needs both of its speeds: one that is not set would sweep to a made-up angle.
        if (from <= 0 || to <= 0) return;
        // Angles for drawArc are alpha's plus a quarter turn, so 180 becomes 270. A flat scale
        // uses alpha's fixed 340, giving 430 at both ends.
        const bool flat = speeds.lowest >= speeds.highest;
        result.arcs.push_back(FaceArc{colour, static_cast<irr::f32>(flat ? 430.0 : alpha(from) + 90.0),
                                      static_cast<irr::f32>(flat ? 430.0 : alpha(to) + 90.0), width});
    };
    // The order matters because renderGauge draws the arcs in this sequence: green comes after
    // white and lies on top where they overlap, for example from 58 to 105 with the default
    // speeds.
    arc(white, speeds.Vso, speeds.Vfe, wide);
    arc(SColor(0xFF007D32), speeds.Vs, speeds.Vno, narrow);
    arc(SColor(0xFFFFE11F), speeds.Vno, speeds.Vne, narrow);
    return result;
}

// Paints the markings into the current render target. The viewport and the font's scale are saved
// and put back, since the driver and font are also used elsewhere.
void SpeedIndicator::renderGauge(rect<int> r) {
    const rect<int> savedViewport = driver->getViewPort();
    driver->setViewPort(r);
    FlexibleFont* font = interfaceFont(context);
    TextMeasure measure;
    vector2d<irr::f32> savedScale(1.f, 1.f);
    if (font) {
        savedScale = font->getDefaultScale();
        // The scale must be set before layoutFace runs: measure goes through the same font, and
        // boxes measured at another scale would not fit the drawn numbers.
        const irr::f32 scale = font->calculateOptimalScale(L"O", dimension2d<unsigned>(26, 26), -1);
        font->setDefaultScale(vector2d<irr::f32>(scale, scale));
        measure = [font](const std::wstring& text) { return font->getDimension(text.c_str()); };
    }
    const Face layout = layoutFace(r, measure);
    for (const FaceLine& tick : layout.ticks) {
        drawer->setColor(tick.colour);
        drawer->drawLine(line, tick.from, tick.to, 27.f, 0.5f);
    }
    drawer->setColor(white);
    if (font)
        for (const FaceNumber& number : layout.numbers)
            font->draw(irr::core::stringw(std::to_wstring(number.value).c_str()), number.box, white, true, true, &r);
    for (const FaceLine& limit : layout.limitLines) {
        drawer->setColor(limit.colour);
        drawer->drawLine(line, limit.from, limit.to, 27.f, 0.5f);
    }
    // Put back only after the numbers are drawn, as they need the dial's scale.
    if (font) font->setDefaultScale(savedScale);
    drawer->setColor(white);
    const int radius = r.getWidth() / 2;
    for (const FaceArc& a : layout.arcs) {
        drawer->setColor(a.colour);
        drawer->drawArc(plainWhite, vector2d<irr::s32>(radius, radius), static_cast<irr::f32>(radius), a.startAngle,
                        a.endAngle, 5.f, a.width, 0.5f);
    }
    drawer->setColor(white);
    driver->setViewPort(savedViewport);
}

void SpeedIndicator::drawFace() {
    // Set before the check, so a panel without a texture does not come back here on every render.
    // Nothing here clears it again, so the markings are painted once per panel.
    faceDrawn = true;
    if (!face) return;
    // Drawn inside the frame of the first render rather than in a frame of its own while the
    // layout loads: the frame loop is not re-entered, and what this frame drew so far stays.
    const rect<int> savedViewport = driver->getViewPort();
    driver->setRenderTarget(face, true, true, SColor(0xFF000000));
    // The rectangle starts at the origin because the target is now the texture, not the screen.
    renderGauge(rect<int>(0, 0, faceSize, faceSize));
    gauge::restoreRenderTarget(driver);
    driver->setViewPort(savedViewport);
}

// Prefers airspeed and falls back to ground speed, marking the result so that render can label it.
// With neither record usable the reading is 0 and unavailable, which is different from a measured
// speed of 0.
SpeedIndicator::Reading SpeedIndicator::readSpeed(SensorManager* sensors) {
    const AirSpeed_Data* air = nullptr;
    const GroundSpeed_Data* ground = nullptr;
    if (sensors) {
        air = sensors->currentRecord<AirSpeed_Data>(ISensorData::AIR_SPEED);
        ground = sensors->currentRecord<GroundSpeed_Data>(ISensorData::GROUND_SPEED);
    }
    // Filtered first, because the airspeed branch below may hand out the ground speed.
    if (ground && !std::isfinite(ground->groundSpeed)) ground = nullptr;
    // The record says "not available" with a negative value; the needle must not show it.
    if (air && (!std::isfinite(air->airSpeed) || air->airSpeed < 0.0)) air = nullptr;
    // An airspeed of 0 with a time stamp other than 0 counts as a real reading. With both at 0 the
    // ground speed takes over if there is one; otherwise the 0 is shown as airspeed.
    if (air) {
        // A record that never received a value, while the ground speed is known.
        if (air->airSpeed == 0.0 && air->timeStamp == 0 && ground) return Reading{ground->groundSpeed, true};
        return Reading{air->airSpeed, false};
    }
    if (!ground) return Reading{0.0, false, false};
    return Reading{ground->groundSpeed, true};
}

// Gathers the values the picture depends on, so anything new that changes what render draws
// belongs here too. faceDrawn is among them because the first render turns it on.
bool SpeedIndicator::pictureKey(const rect<int>& r, PictureKey& key) {
    const Reading reading = readSpeed(sensorManager);
    key.add(r);
    key.add(faceDrawn);
    key.add(reading.available);
    key.add(reading.groundSpeed);
    key.add(reading.knots);
    key.add(unitFactor);
    key.add(context->panelManager && context->panelManager->shallMirrorRTTsVertically());
    key.add(tint.color);
    gauge::addLookKey(context, key);
    return true;
}

void SpeedIndicator::render(rect<int> r) {
    // Must come before beginSquare, since painting the face switches the render target and the
    // viewport.
    if (!faceDrawn) drawFace();
    gauge::beginSquare(driver, r);
    const Reading reading = readSpeed(sensorManager);
    const bool mirror = context->panelManager && context->panelManager->shallMirrorRTTsVertically();
    scaleFace.draw(r, mirror, [&] {
        if (mirror) drawer->setMirroring(false, true);
        gauge::drawCentred(drawer, face, r, 0.f);
        if (mirror) drawer->setMirroring(false, true);
    });
    // The label is drawn before the needle, so the needle passes over it. endSquare has to be
    // undone by setting the viewport to r again, because the needle and bezel still follow.
    if (reading.groundSpeed) {
        gauge::endSquare(driver);
        gauge::drawCentredText(interfaceFont(context), L"GroundSpeed", r, SColor(0xFFFF0000));
        driver->setViewPort(r);
    }
    // Without a speed the needle is left out: at the bottom of the scale it would read as one.
    if (reading.available)
        gauge::drawCentred(drawer, needle, r, static_cast<irr::f32>(-alpha(reading.knots * unitFactor)));
    // Packs both inputs of the bezel into one number: the 32-bit tint below, the dark mode flag in
    // bit 32. Tint 0xFF202020 in dark mode gives 0x1FF202020.
    const std::uint64_t look = tint.color | static_cast<std::uint64_t>(isModernDark(context)) << 32;
    // Drawn after the needle, so the bezel covers whatever reaches under it. The tint applies to
    // the back picture only; white is set again before the frame.
    bezelFace.draw(r, look, [&] {
        drawer->setColor(tint);
        gauge::drawFullSquare(drawer, bezelBack, r);
        drawer->setColor(white);
        if (!isModernDark(context)) gauge::drawFullSquare(drawer, frame, r);
    });
    gauge::endSquare(driver);
    if (!reading.available) gauge::drawFailureFlag(context, gauge::dialFlagArea(r), reading.name());
}

SpeedIndicatorFactory::SpeedIndicatorFactory(Context* context)
    : IPanelFactory(context),
      preview(gauge::loadImage(context, "media/speed_preview.png")),
      frame(gauge::loadImage(context, "media/gauge_back_alpha.png")) {}

// Rounds to the nearest ten: a Vso of 55 gives 38.5 and so lowest 40, and a Vne of 163 gives
// highest 160. The constructor then raises the ends, with factor 1 to 50 and 170, which brings 163
// back inside the scale. Without an aircraft a fixed set is used, in which -1 leaves out the Vsse
// line.
SpeedIndicator::Speeds SpeedIndicatorFactory::scaleFor(const Aircraft* aircraft) {
    if (!aircraft) return SpeedIndicator::Speeds{40, 200, 58, 140, 200, -1, 55, 105};
    const int lowest = 10 * static_cast<int>(static_cast<float>(aircraft->Vso) * 0.7f / 10.f + 0.5f);
    const int highest = 10 * static_cast<int>(static_cast<float>(aircraft->Vne) / 10.f + 0.5f);
    return SpeedIndicator::Speeds{lowest,        highest,        aircraft->Vs,  aircraft->Vno,
                                  aircraft->Vne, aircraft->Vsse, aircraft->Vso, aircraft->Vfe};
}

// The values are stored as read; the constructor replaces a deltaDesc of 0 and a negative or
// non-finite speedFallOff.
void SpeedIndicatorFactory::loadSetupFromIni(IniFile* ini, std::string section) {
    speedFallOff = convertStringTo<double>(ini->get(section, "speedFallOff"));
    deltaDesc = convertStringTo<int>(ini->get(section, "deltaDesc"));
}

bool SpeedIndicatorFactory::setup(IniFile* ini, std::string section) {
    std::string keys[2] = {"speedFallOff", "deltaDesc"};
    std::string labels[2] = {"Dash density at low speeds: ", "Difference between descriptions: "};
    std::string defaults[2] = {"1.0", "20"};
    CommonIniEditor::ValueType types[2] = {CommonIniEditor::DOUBLE, CommonIniEditor::INT};
    const bool confirmed = gauge::runSettingsForm(context, ini, section, 2, keys, labels, defaults, types);
    // Written whether or not the form was confirmed.
    ini->set(section, "SensorCount", "0");
    return confirmed;
}

// The aircraft is looked up at this moment and its speeds copied, so a panel keeps its scale when
// another aircraft is chosen later. A missing manager leads to the fixed set in scaleFor.
IPanel* SpeedIndicatorFactory::Create() {
    const Aircraft* aircraft = nullptr;
    if (AircraftManager* manager = context->aircraftManager)
        aircraft = manager->getAircraft(manager->getCurrentAircraftIndex());
    const SpeedIndicator::Speeds s = scaleFor(aircraft);
    IPanel* panel = new SpeedIndicator(context, s.lowest, s.highest, s.Vs, s.Vno, s.Vne, s.Vsse, s.Vso, s.Vfe,
                                       speedFallOff, deltaDesc);
    panel->factory = this;
    return panel;
}

// Works in screen coordinates on a squared rectangle and skips any picture that did not load. The
// frame is left out in dark mode, as in render.
void SpeedIndicatorFactory::renderPreview(rect<int> r) {
    r = makeQuadratic(r);
    Drawer2D* drawer = context->getDrawer();
    if (preview) drawAt(drawer, preview, r);
    if (frame && !isModernDark(context)) drawAt(drawer, frame, r);
}

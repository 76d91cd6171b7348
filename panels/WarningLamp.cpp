/*
 * Draws a lamp whose colour reports either the state of the sensors or one check of the guided
 * procedure. lampColours decides the colours anew for each render, which tints one lamp picture
 * with them, as a whole or in stripes. render also stores the square it drew, and processEvent
 * tests taps against it, so the lamp must have been drawn before a tap can find it. The factory
 * reads the lamp's kind from the ini section and draws its preview without asking sensors or
 * procedures.
 */
#include "panels/WarningLamp.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include "gui/CMBox.h"
#include "core/Context.h"
#include "gui/Drawer2D.h"
#include "panels/GaugeDrawing.h"
#include "procedures/IProcedure.h"
#include "fusion/ISensor.h"
#include "core/IniEditor.h"
#include "common/IniFile.h"
#include "procedures/ProcedureManager.h"
#include "sensors/SensorManager.h"
#include "gui/Skin.h"
#include "common/StringHelpers.h"
#include "common/flightMath.h"
#include "common/utf8.h"

using irr::core::dimension2d;
using irr::core::rect;
using irr::core::vector2d;
using irr::video::SColor;

namespace {

const SColor green(0xFF00FF00);
const SColor yellow(0xFFFFFF00);
const SColor red(0xFFFF0000);
const SColor white(0xFFFFFFFF);

// Level 1 is yellow and 2 is red; any other number comes out green.
SColor levelColour(int level) {
    return level == 1 ? yellow : (level == 2 ? red : green);
}

// A context without a skin counts as not dark, so callers may use context->skin once this has
// returned true.
bool lampIsModernDark(Context* context) {
    return context->skin && context->skin->getMode() == Skin::MODERN_DARK;
}

// The skin and the circle setting matter for the sensor lamp alone, which is the default case; the
// other three kinds have fixed pictures.
const char* lampImageOf(WarningLamp::WarningType type, bool modernDark, bool useCircle) {
    switch (type) {
        case WarningLamp::ALTITUDE:
            return "media/lamp_alt.png";
        case WarningLamp::COURSE:
            return "media/lamp_course.png";
        case WarningLamp::SPEED:
            return "media/lamp_speed.png";
        default:
            if (!modernDark) return "media/lamp_bg.png";
            return useCircle ? "media/circle.png" : "media/logo_plane.png";
    }
}

void drawAt(Drawer2D* drawer, irr::video::ITexture* texture, float x, float y, float w, float h) {
    gauge::drawImage(drawer, texture, vector2d<irr::f32>(x, y), dimension2d<irr::f32>(w, h), 0.f,
                     vector2d<irr::f32>(0.f, 0.f));
}

void drawSquare(Drawer2D* drawer, irr::video::ITexture* texture, const rect<int>& square) {
    drawAt(drawer, texture, static_cast<float>(square.UpperLeftCorner.X), static_cast<float>(square.UpperLeftCorner.Y),
           static_cast<float>(square.getWidth()), static_cast<float>(square.getHeight()));
}

}  // namespace

// loadSetupFromIni casts the index of a name to WarningType, so the order has to follow the enum.
// The Type list in the setup form spells the same names.
const char* const WarningLamp::typeNames[4] = {"DEFAULTSENSORS", "ALTITUDE", "COURSE", "SPEED"};

// The lamp picture is picked once, from the skin mode at this moment, while render asks for the
// mode again each time. overlayImage stays null for the procedure lamps, and render draws it for
// DEFAULTSENSORS only.
WarningLamp::WarningLamp(Context* context, WarningType type, bool fillBackground, bool useCircle)
    : context(context),
      drawer(context->getDrawer()),
      device(context->getIrrlichtDevice()),
      driver(device->getVideoDriver()),
      type(type),
      fillBackground(fillBackground),
      useCircle(useCircle),
      tapArea(0, 0, 0, 0),
      lampImage(gauge::loadImage(context, lampImageOf(type, lampIsModernDark(context), useCircle))),
      overlayImage(type == DEFAULTSENSORS ? gauge::loadImage(context, "media/lamp.png") : nullptr) {}

std::vector<SColor> WarningLamp::lampColours() const {
    std::vector<SColor> colours;
    lampColours(colours);
    return colours;
}

// Each path leaves at least one colour, which render needs because it divides by their number.
// More than one can come only from the override levels of the sensor manager.
void WarningLamp::lampColours(std::vector<SColor>& colours) const {
    colours.clear();
    SensorManager* sensors = context->sensorManager;
    if (type == DEFAULTSENSORS) {
        if (!sensors) {
            colours.push_back(green);
            return;
        }
        // Override levels win over the default sensors: with levels 0, 2 and 1 the lamp becomes
        // green, red and yellow, in that order.
        const std::vector<ISensor::WarningLevel>& levels = sensors->getOverrideWarningLevels();
        if (levels.empty()) {
            colours.push_back(levelColour(sensors->getDefaultSensorsWarningLevel()));
            return;
        }
        for (ISensor::WarningLevel level : levels) colours.push_back(levelColour(level));
        return;
    }
    ProcedureManager* procedures = context->procedureManager;
    IProcedure* current = procedures ? procedures->getGuidedProcedure() : nullptr;
    // The manager has a placeholder object for having no procedure, so a pointer that is not null
    // does not yet mean there is guidance.
    if (!current || current == procedures->getNullProcedure()) {
        colours.push_back(white);
        return;
    }
    bool checked = false;
    bool warning = false;
    switch (type) {
        case ALTITUDE:
            checked = current->checkAltitude;
            // The warning is asked for only when the procedure checks the altitude; the other two
            // kinds work the same way.
            warning = checked && current->getAltitudeWarning();
            break;
        case COURSE:
            checked = current->checkCourse;
            warning = checked && current->getCourseWarning();
            break;
        // This is SPEED, as DEFAULTSENSORS has returned above.
        default:
            checked = current->checkGroundSpeed;
            warning = checked && current->getGroundSpeedWarning();
            break;
    }
    // White means that nothing is being checked, which must stay distinct from green, checked and
    // in order. A procedure lamp does not turn red.
    colours.push_back(!checked ? white : warning ? yellow : green);
}

void WarningLamp::render(rect<int> r) {
    const bool modern = lampIsModernDark(context);
    // Filled before r is made square, so the strips beside the lamp get the background colour too.
    if (fillBackground && modern) driver->draw2DRectangle(context->skin->getBackgroundColor(), r);
    r = makeQuadratic(r);
    tapArea = r;
    // stripes is a member so that its storage is reused from one frame to the next.
    lampColours(stripes);
    const std::vector<SColor>& colours = stripes;
    if (colours.size() == 1) {
        drawer->setColor(colours[0]);
        drawSquare(drawer, lampImage, r);
    } else {
        // One vertical stripe of the lamp per level, side by side.
        const double n = static_cast<double>(colours.size());
        const double w = r.getWidth();
        for (std::size_t i = 0; i < colours.size(); ++i) {
            // Each stripe shows its own slice of the picture, so that together they form one lamp.
            // With three levels on a lamp 100 pixels wide, the second takes u from 1/3 to 2/3 and
            // is drawn 33 pixels from the left, 33 wide.
            const float u0 = static_cast<float>(static_cast<double>(i) / n);
            const float u1 = static_cast<float>(static_cast<double>(i + 1) / n);
            // The corners go upper left, upper right, lower left, lower right.
            const vector2d<irr::f32> tc[4] = {{u0, 0.f}, {u1, 0.f}, {u0, 1.f}, {u1, 1.f}};
            drawer->setTextureCoordinates(tc);
            drawer->setColor(colours[i]);
            drawAt(drawer, lampImage,
                   static_cast<float>(r.UpperLeftCorner.X + static_cast<int>(static_cast<double>(i) / n * w)),
                   static_cast<float>(r.UpperLeftCorner.Y), static_cast<float>(static_cast<int>(w / n)),
                   static_cast<float>(r.getHeight()));
        }
        // The drawer belongs to the context and is used by others, so the slice must not stay set;
        // the overlay below needs the whole picture as well.
        drawer->setTextureCoordinates();
    }
    // Without this the overlay would be tinted with the last lamp colour.
    drawer->setColor(white);
    if (type == DEFAULTSENSORS && !modern) drawSquare(drawer, overlayImage, r);
}

// Returns false only for a tap that was passed on to the sensor manager, and true for an event the
// lamp leaves alone.
bool WarningLamp::processEvent(irr::SEvent event) {
    if (event.EventType != irr::EET_MOUSE_INPUT_EVENT || event.MouseInput.Event != irr::EMIE_LMOUSE_PRESSED_DOWN)
        return true;
    if (type != DEFAULTSENSORS) return true;
    if (!tapArea.isPointInside(irr::core::position2d<int>(event.MouseInput.X, event.MouseInput.Y))) return true;
    SensorManager* sensors = context->sensorManager;
    if (!sensors) return true;
    std::string text;
    // A sensor that took the tap itself has shown its own screen.
    if (!sensors->OnWarningLampClick(text)) return false;
    // The box attaches itself to the GUI and goes away when answered.
    new CMBox(device, convertUtf8ToWString(text), 1.0f, 1.0f, L"OK", nullptr);
    return false;
}

// These pictures serve a preview drawn before a section is loaded; loadSetupFromIni replaces them.
WarningLampFactory::WarningLampFactory(Context* context)
    : IPanelFactory(context),
      previewOverlay(gauge::loadImage(context, "media/lamp.png")),
      previewLamp(gauge::loadImage(context, "media/lamp_bg.png")) {}

void WarningLampFactory::loadSetupFromIni(IniFile* ini, std::string section) {
    fillBackground = convertStringTo<int>(ini->get(section, "fillBackground", "0")) != 0;
    useCircle = convertStringTo<int>(ini->get(section, "useCircle", "0")) != 0;
    const std::string name = ini->get(section, "Type");
    // A section without a valid kind is a sensor lamp: taking over the kind of whatever section
    // was read before would make the lamp depend on the order of the layout.
    type = WarningLamp::DEFAULTSENSORS;
    // Starts at 1 because index 0, the sensor lamp, is already set.
    for (int i = 1; i < 4; ++i)
        if (name == WarningLamp::typeNames[i]) type = static_cast<WarningLamp::WarningType>(i);
    previewOverlay = gauge::loadImage(context, "media/lamp.png");
    // Has to follow the reading of type and useCircle, since both decide the picture.
    previewLamp = gauge::loadImage(context, lampImageOf(type, lampIsModernDark(context), useCircle));
}

bool WarningLampFactory::setup(IniFile* ini, std::string section) {
    // A Type choice that differs from its entry in typeNames would load as a sensor lamp.
    IniEditor form(context, section,
                   L"Type,WarningLamp Type: ,DEFAULTSENSORS\\;ALTITUDE\\;COURSE\\;SPEED,ONE_OF;"
                   L"fillBackground,Fill background color,0,BOOLEAN;"
                   L"useCircle,Use circle for sensor warnings,0,BOOLEAN;",
                   nullptr);
    const bool confirmed = runIniEditorForm(context, &form, ini, true);
    ini->set(section, "SensorCount", "0");
    return confirmed;
}

IPanel* WarningLampFactory::Create() {
    IPanel* panel = new WarningLamp(context, type, fillBackground, useCircle);
    panel->factory = this;
    return panel;
}

void WarningLampFactory::renderPreview(rect<int> r) {
    Drawer2D* drawer = context->getDrawer();
    const bool modern = lampIsModernDark(context);
    if (fillBackground && modern)
        context->getIrrlichtDevice()->getVideoDriver()->draw2DRectangle(context->skin->getBackgroundColor(), r);
    r = makeQuadratic(r);
    // The preview is green whatever the real state is, with the same order of background, lamp and
    // overlay as WarningLamp::render.
    drawer->setColor(green);
    drawSquare(drawer, previewLamp, r);
    drawer->setColor(white);
    if (type == WarningLamp::DEFAULTSENSORS && !modern) drawSquare(drawer, previewOverlay, r);
}

/*
 * Turns the settings of one ini section into a ready 3D view. The loaded values rest in the
 * factory's public fields: loadSetupFromIni fills them, and Create hands them to the view's
 * constructor, so a section has to be loaded before Create if its values are to count. The
 * settings form works from a text table whose keys are the ones the loader looks up. The preview
 * picture is fetched once, in the constructor, and each preview call draws that same texture.
 */
#include "map3d/Map3DFactory.h"

#include <IFileSystem.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cstdlib>

#include "common/IniFile.h"
#include "core/Context.h"
#include "core/IniEditor.h"
#include "gui/Drawer2D.h"
#include "map3d/Map3D.h"

namespace {

// Every view this factory makes draws its overlay in opaque mid grey.
const irr::video::SColor pfdColor(0xFF808080);

// Parsing stops at the first character that is no digit, so "40 kn" gives 40. Text without a
// leading number, the empty text included, gives 0 and causes no error.
long leadingInteger(const std::string& text) {
    return std::strtol(text.c_str(), nullptr, 10);
}

}  // namespace

Map3DFactory::Map3DFactory(Context* context) : IPanelFactory(context) {
    // Each test guards the pointer the next one goes through. If one fails, previewTexture keeps
    // its null and renderPreview draws nothing.
    if (context != nullptr && context->device != nullptr && context->device->getVideoDriver() != nullptr) {
        const std::string path = context->getPath("media/map3d_preview.png");
        if (context->device->getFileSystem()->existFile(path.c_str()))
            previewTexture = context->device->getVideoDriver()->getTexture(path.c_str());
    }
}

const std::wstring& Map3DFactory::settingsFormText() {
    // Built at the first call and kept for the life of the program, so the returned reference
    // stays valid. A record is key, label, default and type, closed by a semicolon; labels must
    // therefore hold neither commas nor semicolons. A key renamed here must be renamed in
    // loadSetupFromIni too.
    static const std::wstring spec =
        L"useSkyBox,Skybox,1,BOOLEAN;"
        L"renderSpeedBar,Render SpeedBar,1,BOOLEAN;"
        L"renderAltBar,Render AltitudeBar,1,BOOLEAN;"
        L"renderVSpeedBar,Render VerticalSpeedBar,1,BOOLEAN;"
        L"renderTrackBar,Render Track/BearingBar,1,BOOLEAN;"
        L"pfdVertRatio,Aspect Ratio of vertical PFD bars: ,0.3,DOUBLE;"
        L"speedRange,Speedrange of the SpeedBar [Knots]:,40,INT;"
        L"altRange,Altituderange of the AltitudeBar [feet]:,400,INT;"
        L"vSpeedRange,Verical Speedrange of the Vertical SpeedBar [feet/min]: ,400,INT;"
        L"trackRange,Range in degrees of the Track/BearingBar: ,40,INT;"
        L"terrain,Terrain & Obstacles,1,BOOLEAN;"
        L"lowObstacles,Low Obstacles,0,BOOLEAN;"
        L"privateAirports,Private Airports,0,BOOLEAN;"
        L"heliports,Heliports,0,BOOLEAN;"
        L"lowIFR,Low IFR Fixes,1,BOOLEAN;"
        L"highIFR,High IFR Fixes,0,BOOLEAN;"
        L"standAlone,standalone Fixes,0,BOOLEAN;"
        L"glider,Render UL/Gliderports,0,BOOLEAN;"
        L"closed,Render Closed Airports,0,BOOLEAN;"
        L"renderBank,Render bank angle / lateral acceleration,1,BOOLEAN;"
        L"renderTrueMagHeading,Render True/Mag. Heading,0,BOOLEAN;"
        L"renderTrueAirspeed,Render True Airspeed (if available),1,BOOLEAN;"
        L"renderTunnel,Render Tunnel in the Sky (Procedures),1,BOOLEAN;";
    return spec;
}

void Map3DFactory::loadSetupFromIni(IniFile* ini, std::string section) {
    // A flag is true for a leading number other than 0: "1" and "2" switch it on, while "0" and
    // the word "true" switch it off.
    auto flag = [&](const char* key) { return leadingInteger(ini->get(section, key)) != 0; };
    auto integer = [&](const char* key) { return static_cast<int>(leadingInteger(ini->get(section, key))); };
    useSkyBox = flag("useSkyBox");
    renderSpeedBar = flag("renderSpeedBar");
    renderAltBar = flag("renderAltBar");
    renderVSpeedBar = flag("renderVSpeedBar");
    renderTrackBar = flag("renderTrackBar");
    renderBank = flag("renderBank");
    renderTrueMagHeading = flag("renderTrueMagHeading");
    renderTrueAirspeed = flag("renderTrueAirspeed");
    // Parsed in place because flag has no way to pass the third argument on; the test for a number
    // other than 0 is the same.
    renderTunnel = leadingInteger(ini->get(section, "renderTunnel", "1")) != 0;
    pfdVertRatio = std::strtod(ini->get(section, "pfdVertRatio").c_str(), nullptr);
    speedRange = integer("speedRange");
    altRange = integer("altRange");
    vSpeedRange = integer("vSpeedRange");
    trackRange = integer("trackRange");
    terrain = flag("terrain");
    lowObstacles = flag("lowObstacles");
    privateAirports = flag("privateAirports");
    heliports = flag("heliports");
    glider = flag("glider");
    closed = flag("closed");
    lowIFR = flag("lowIFR");
    highIFR = flag("highIFR");
    standAlone = flag("standAlone");
}

bool Map3DFactory::setup(IniFile* ini, std::string section) {
    // The form lives on the stack and only its address is passed on. Nothing here refreshes the
    // factory's fields after the editing; that takes a call of loadSetupFromIni.
    IniEditor form(context, section, settingsFormText(), nullptr);
    return runIniEditorForm(context, &form, ini, true);
}

IPanel* Map3DFactory::Create() {
    // The arguments go by position, with long runs of bool and int. Two swapped neighbours would
    // still compile and silently exchange settings, so a change of the constructor's order has to
    // be repeated here.
    Map3D* view = new Map3D(context, 25000.0, 20.f, backgroundColor, labelColor, useSkyBox, renderSpeedBar, renderAltBar,
                            renderVSpeedBar, renderTrackBar, renderBank, pfdVertRatio, pfdColor, speedRange, altRange,
                            vSpeedRange, trackRange, 0.142857143, terrain, lowObstacles, privateAirports, heliports,
                            glider, closed, lowIFR, highIFR, standAlone, renderTrueMagHeading, renderTrueAirspeed,
                            renderTunnel);
    // The link is set after construction, so the constructor does not get it from here. The
    // factory keeps no pointer to the view it returns.
    view->factory = this;
    return view;
}

void Map3DFactory::renderPreview(irr::core::rect<int> rect) {
    if (previewTexture == nullptr || context == nullptr || context->drawer == nullptr) return;
    // The picture is stretched to the rectangle without regard to its own proportions: a rectangle
    // from (10, 20) to (110, 70) gives position (10, 20) and size 100 by 50.
    context->drawer->draw(previewTexture,
                          irr::core::vector2d<irr::f32>(static_cast<irr::f32>(rect.UpperLeftCorner.X),
                                                        static_cast<irr::f32>(rect.UpperLeftCorner.Y)),
                          irr::core::dimension2d<irr::f32>(static_cast<irr::f32>(rect.getWidth()),
                                                           static_cast<irr::f32>(rect.getHeight())));
}

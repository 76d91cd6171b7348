// The holding factory: offers, the setup dialog and the holdings it makes.
#include <IGUIButton.h>
#include <IGUICheckBox.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cmath>
#include <string>

#include "chart/IChart.h"
#include "chart/IChartElement.h"
#include "common/mathUtils.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/ICurrentAircraft.h"
#include "core/IScreenServices.h"
#include "fusion/Heading_Data.h"
#include "fusion/Position_Data.h"
#include "procedures/HoldingProcedure.h"
#include "procedures/ProcedureDialogs.h"
#include "procedures/ProcedureFactories.h"

using namespace irr;

namespace {

// The diameter (m) of a standard-rate turn (3 degrees/s) at the speed, knots.
double standardTurnDiameter(double knots) {
    // Knots become metres per second, and twice the speed divided by the turn rate in radians per
    // second is the diameter. 120 knots are 61.73 m/s and give about 2358 m.
    return 2.0 * knots * 1852.0 / 3600.0 / 0.052359877566666664;
}

}  // namespace

HoldingProcedureFactory::HoldingProcedureFactory(Context* context) : GeneralProcedureFactory(context) {
    initScreenRelated();
}

HoldingProcedureFactory::~HoldingProcedureFactory() {
    removeScreenRelated();
}

// The four rows are B + 5 pixels apart, starting above the middle of the screen. With H = 800 and
// B = 40 they begin at 335, 380, 425 and 470.
void HoldingProcedureFactory::initScreenRelated() {
    if (context == nullptr || context->device == nullptr) return;
    gui::IGUIEnvironment* env = context->device->getGUIEnvironment();
    const core::dimension2du size = context->device->getVideoDriver()->getScreenSize();
    const int W = static_cast<int>(size.Width);
    const int H = static_cast<int>(size.Height);
    const int B = context->getRecommendedButtonHeight();
    const int y0 = H / 2 - (3 * B + 10) / 2;
    window = addProcedureWindow(context);
    const auto label = [&](const wchar_t* text, int top) {
        gui::IGUIStaticText* t =
            env->addStaticText(text, core::rect<int>(W / 8, top, 2 * (W / 4) - 5, top + B), false, false, window, -1, false);
        t->setTextAlignment(gui::EGUIA_LOWERRIGHT, gui::EGUIA_CENTER);
        return t;
    };
    // A template at the top of the window, shifted down to each row by adding a vector. At W =
    // 1200 it spans 605 to 895, while the labels end at 595.
    const core::rect<int> field(2 * (W / 4) + 5, 0, W / 4 + W / 2 - 5, B);
    courseLabel = label(L"Holding Course [\u00b0]: ", y0);
    courseEdit = env->addEditBox(L"", field + core::vector2d<int>(0, y0), true, window, -1);
    legLabel = label(L"Leg Length [NM]: ", y0 + B + 5);
    legEdit = env->addEditBox(L"", field + core::vector2d<int>(0, y0 + B + 5), true, window, -2);
    // Both boxes are created ticked; setup leaves only the right-turn box ticked before the dialog
    // runs.
    leftTurnsBox = env->addCheckBox(true, field + core::vector2d<int>(0, y0 + 2 * B + 10), window, -1, L"Left Turns");
    rightTurnsBox = env->addCheckBox(true, field + core::vector2d<int>(0, y0 + 3 * B + 15), window, -1, L"Right Turns");
    const auto styleOf = [&](const char* name) { return procedureButtonStyle(context, name); };
    backButton = env->addButton(core::rect<int>(10, H - 10 - B, (2 * W) / 9 + W / 36, H - 10), window,
                                styleOf("cancellation"), L"Back");
    helpButton = env->addButton(core::rect<int>(W / 3 - W / 36, H - 10 - B, (4 * W) / 9 + W / 36, H - 10), window, -1,
                                L"Help");
    insertButton = env->addButton(core::rect<int>((5 * W) / 9 - W / 36, H - 10 - B, (6 * W) / 9 + W / 36, H - 10),
                                  window, styleOf("confirmation"), L"Insert");
    addDirectlyButton = env->addButton(core::rect<int>((7 * W) / 9 - W / 36, H - 10 - B, W - 10, H - 10), window,
                                       styleOf("confirmation"), L"Add Directly");
}

void HoldingProcedureFactory::removeScreenRelated() {
    removeProcedureWindow(window);
    courseLabel = legLabel = nullptr;
    courseEdit = legEdit = nullptr;
    rightTurnsBox = leftTurnsBox = nullptr;
    backButton = helpButton = addDirectlyButton = insertButton = nullptr;
}

// The base class rebuilds its settings window, and this class then does the same for its own,
// removing the old one before its pointers are overwritten.
void HoldingProcedureFactory::OnScreenChanged() {
    GeneralProcedureFactory::OnScreenChanged();
    removeScreenRelated();
    initScreenRelated();
}

// Null is not an error here: it stands for a holding at the present position, although isPointFix
// refuses it.
bool HoldingProcedureFactory::areProceduresPossible(IChartElement* element) {
    return element == nullptr || isPointFix(element);
}

std::list<IndicatedProcedure> HoldingProcedureFactory::getPossibleProcedures(IChartElement* element,
                                                                             int elementIndex) {
    if (!areProceduresPossible(element)) return {};
    IndicatedProcedure offer;
    offer.elementIndex = elementIndex;
    offer.label = "Holding";
    offer.factory = this;
    // Records whether the offer is for the present position, since the offer holds no element
    // pointer; setup reads it back.
    offer.parameters["cpos"] = element == nullptr ? "1" : "0";
    return {offer};
}

// Returns 0 for Back, 1 for Add Directly and 2 for Insert. The choices are left in the fields that
// Create reads, so Create belongs after a call that returned 1 or 2.
int HoldingProcedureFactory::setup(IndicatedProcedure& offer, IChartElement* element) {
    // The offer decides, not the argument: an element passed along with a present-position offer
    // is ignored.
    if (offer.parameters["cpos"] == "1") element = nullptr;
    setGeneralStandardValues();
    course = 0.0;
    const auto* position = defaultSensorRecord<Position_Data>(ISensorData::POSITION);
    if (position != nullptr) presentPosition = {position->longitude, position->latitude};
    const auto* heading = defaultSensorRecord<Heading_Data>(ISensorData::HEADING);
    const double track = heading != nullptr ? heading->heading : 0.0;

    AircraftValues aircraft;
    // The fallback equals standardTurnDiameter(120), matching the standard ground speed used when
    // no aircraft values are available.
    double diameter = 2358.0396365416254;
    if (context != nullptr && context->currentAircraft != nullptr &&
        context->currentAircraft->getCurrentAircraftValues(aircraft) && aircraft.Vno >= 0)
        diameter = standardTurnDiameter(aircraft.Vno);
    // Within one turn diameter of the fix the proposed course is the present heading, farther out
    // the bearing to the fix. At 120 knots, 1 km away gives the heading, and 10 km away with the
    // fix due west gives 270. Without a position or an element it is the heading, or 0 if that is
    // missing too.
    if (position != nullptr && element != nullptr)
        course = calcDistance2(presentPosition, element->getPosition()) < diameter
                     ? track
                     : calcBearing2(presentPosition, element->getPosition());
    else
        course = track;
    // The last known position goes in as the fallback, because fillAltAndPos leaves an output
    // alone without current data. Mind the order: ChartPosition takes longitude first,
    // fillAltAndPos latitude first.
    double latitude = presentPosition.latitude;
    double longitude = presentPosition.longitude;
    int altitude = 0;
    fillAltAndPos(latitude, longitude, altitude);
    presentPosition = {longitude, latitude};
    legLength = 2.0;
    rightTurns = true;
    // This test must come before the widgets are used, as they are null when no window was built.
    // The caller gets the same answer as for Back.
    if (window == nullptr) return 0;
    // The cast drops the fraction, so 87.9 is shown as 87. The accepting buttons read the box
    // again, which makes 87 the course even if nobody edits it.
    courseEdit->setText(std::to_wstring(static_cast<long long>(course)).c_str());
    legEdit->setText(L"2");
    rightTurnsBox->setChecked(true);
    leftTurnsBox->setChecked(false);

    ProcedureDialogLoop loop;
    loop.onGuiEvent = [&](const SEvent& event, int& answer) {
        gui::IGUIElement* caller = event.GUIEvent.Caller;
        if (event.GUIEvent.EventType == gui::EGET_BUTTON_CLICKED) {
            if (caller == backButton) {
                answer = 0;
            } else if (caller == helpButton) {
                if (context->screen != nullptr) context->screen->showHelpPage("Holdings.hti");
            } else if (caller == addDirectlyButton || caller == insertButton) {
                // Unlike in the general settings, the texts are read only when an accepting button
                // is clicked, so typing followed by Back leaves course and legLength at their
                // proposed values.
                course = readDialogNumber(courseEdit->getText());
                legLength = readDialogNumber(legEdit->getText());
                rightTurns = rightTurnsBox->isChecked();
                // Only an accepted dialog sets the target; after Back these two fields still hold
                // the previous one.
                elementIndex = offer.elementIndex;
                atPresentPosition = element == nullptr ? 1 : 0;
                answer = caller == addDirectlyButton ? 1 : 2;
            }
        } else if (event.GUIEvent.EventType == gui::EGET_CHECKBOX_CHANGED &&
                   checkOneOfPair(caller, rightTurnsBox, leftTurnsBox)) {
            rightTurns = rightTurnsBox->isChecked();
        }
    };
    return runProcedureDialog(context, window, backButton, loop);
}

// Each call makes a new object from the stored fields, so repeated calls give separate holdings
// with the same settings. At the present position elementIndex plays no part.
IProcedure* HoldingProcedureFactory::Create() {
    if (atPresentPosition != 0)
        return HoldingProcedure::atPresentPosition(presentPosition, course, legLength, rightTurns, this);
    IChart* chart = context != nullptr && context->screen != nullptr ? context->screen->getChartContainer() : nullptr;
    return new HoldingProcedure(chart, elementIndex, course, legLength, rightTurns, this);
}

// Uses none of the dialog's fields: the holding is built from the given section and index, on the
// caller's chart, so no setup has to come first.
IProcedure* HoldingProcedureFactory::CreateFromIni(IChart* chart, IniFile* ini, const std::string& section,
                                                   unsigned index) {
    return new HoldingProcedure(chart, ini, section, index, this);
}

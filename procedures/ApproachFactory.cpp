// The approach factory: an offer per runway end, the setup dialog with its profiles and descent
// rate, and the approaches it makes.
#include <IGUIButton.h>
#include <IGUIEnvironment.h>
#include <IGUIListBox.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "chart/AirportElement.h"
#include "chart/AirportSketch.h"
#include "chart/IChart.h"
#include "chart/Runway.h"
#include "chart/RunwayEnds.h"
#include "common/IniFile.h"
#include "common/mathUtils.h"
#include "core/Context.h"
#include "gui/Drawer2D.h"
#include "core/IScreenServices.h"
#include "gui/CMBox.h"
#include "gui/GUI.h"
#include "gui/NumberEditBox.h"
#include "procedures/ProcedureDialogs.h"
#include "procedures/ProcedureFactories.h"

using namespace irr;

namespace {

// Both layouts go to buildProcedureScreen, so both need the names that initScreenRelated looks up,
// such as lprofiles and bnext, and the rectangles sfinal and saltitude.
constexpr const char* landscapeDefinition = "media/GUI/approach.gui";
constexpr const char* portraitDefinition = "media/GUI/approach_portrait.gui";

// Rounds half away from zero.
long roundAway(double x) {
    return std::lround(x);
}

}  // namespace

// Fills the dialog with the profile's final length and an altitude 500 ft/NM above the airport,
// rounded to 100 ft. The rate is then derived anew from the rounded altitude, so a short final can
// end up off 500. With an airport at 364 ft, 10 NM gives 5364, rounded to 5400, and a rate of 500;
// 1 NM gives 864, rounded to 900, and a rate of 540. The factory's choice must be set first,
// because getElevation finds the airport through it.
void AApproachProfile::setGUI(ApproachProcedureFactory* factory) {
    const int elevation = factory->getElevation();
    if (factory->finalBox != nullptr) factory->finalBox->setValue(static_cast<int>(finalLength));
    // Stands as the rate unless updateDescentRate can work one out, which takes both boxes and a
    // final length other than zero.
    factory->descentRate = 500;
    if (factory->altitudeBox != nullptr)
        factory->altitudeBox->setValue(static_cast<int>((finalLength * 500.0 + elevation) / 100.0 + 0.5) * 100);
    factory->updateDescentRate();
}

LongFinal::LongFinal(unsigned finalLength) : AApproachProfile(finalLength) {
    label = std::to_wstring(finalLength) + L"NM Final";
}

// Turns the dialog's values into a fix relative to the threshold: distance in NM, landing course
// in degrees and altitude converted from feet to metres. The chart is looked up anew here, and
// choice must still hold what setup put there.
IProcedure* LongFinal::create(ApproachProcedureFactory* factory) {
    const int elevation = factory->getElevation();
    const int length = factory->finalBox != nullptr ? factory->finalBox->getValue() : static_cast<int>(finalLength);
    // A length of 0 would put the fix on the threshold itself, leaving a final without a
    // direction, so 0.1 NM takes its place.
    const double distance = length > 0 ? length : 0.1;
    // The fix is kept at least as high as the descent rate demands 0.1 NM out: for an airport at
    // 364 ft and 500 ft/NM that is 414 ft, even if the altitude box holds less.
    const double lowest = elevation + factory->descentRate * 0.1;
    const double altitude = factory->altitudeBox != nullptr ? factory->altitudeBox->getValue() : lowest;
    FinalApproachFix fix;
    fix.first = distance;
    fix.second = factory->choice.landingDirection;
    fix.third = std::max(lowest, altitude) * 0.3048;
    return new FinalApproach(factory->getContext(), dialogChart(factory->getContext()), factory->choice, fix,
                             IApproach::RELATIVE_TO_THRESHOLD, factory);
}

TrafficPattern::TrafficPattern(bool leftTraffic) : AApproachProfile(1), leftTraffic(leftTraffic) {
    label = leftTraffic ? L"Left Traffic Pattern" : L"Right Traffic Pattern";
}

// Works like LongFinal::create, but the shortest final is 0.5 NM and the altitude floor is taken
// at that distance. At 364 ft elevation and 500 ft/NM the floor is 614 ft.
IProcedure* TrafficPattern::create(ApproachProcedureFactory* factory) {
    const int elevation = factory->getElevation();
    const int length = factory->finalBox != nullptr ? factory->finalBox->getValue() : static_cast<int>(finalLength);
    const double distance = length > 0 ? length : 0.5;
    const double lowest = elevation + factory->descentRate * 0.5;
    const double altitude = factory->altitudeBox != nullptr ? factory->altitudeBox->getValue() : lowest;
    FinalApproachFix fix;
    fix.first = distance;
    fix.second = factory->choice.landingDirection;
    fix.third = std::max(lowest, altitude) * 0.3048;
    // The pattern is flown 1000 ft above the airport, whatever altitude the dialog gives the fix:
    // an elevation of 364 ft makes 1364 ft, passed on as about 415.7 m.
    return new TrafficPatternApproach(factory->getContext(), dialogChart(factory->getContext()), factory->choice, fix,
                                      IApproach::RELATIVE_TO_THRESHOLD, leftTraffic, (elevation + 1000.0) * 0.3048,
                                      factory);
}

// The profiles must exist before initScreenRelated, which copies their labels into the list box.
// Their order matters too: the list's row number is used directly as an index into profiles, and
// the first one is the default.
ApproachProcedureFactory::ApproachProcedureFactory(Context* context) : GeneralProcedureFactory(context) {
    profiles.emplace_back(new LongFinal(10));
    profiles.emplace_back(new LongFinal(5));
    profiles.emplace_back(new TrafficPattern(true));
    profiles.emplace_back(new TrafficPattern(false));
    initScreenRelated();
    if (context != nullptr && context->device != nullptr)
        runArrowTexture = context->device->getVideoDriver()->getTexture(context->getPath("media/runArrow.png").c_str());
}

ApproachProcedureFactory::~ApproachProcedureFactory() {
    removeScreenRelated();
}

// Builds the dialog's window and widgets. Without a window it returns early and leaves the widget
// pointers null, which is why the methods that read the boxes or the list check them first.
void ApproachProcedureFactory::initScreenRelated() {
    window = addProcedureWindow(context);
    if (window == nullptr) return;
    gui::IGUIEnvironment* env = context->device->getGUIEnvironment();
    screen = buildProcedureScreen(context, window, landscapeDefinition, portraitDefinition, false);
    DefinitionElements elements(screen);
    profileList = elements.get<gui::IGUIListBox>("lprofiles");
    backButton = elements.get<gui::IGUIButton>("bback");
    helpButton = elements.get<gui::IGUIButton>("bhelp");
    nextButton = elements.get<gui::IGUIButton>("bnext");
    insertButton = elements.get<gui::IGUIButton>("binsert");
    descentRateText = elements.get<gui::IGUIStaticText>("tdescentrate");
    elements.report("approach dialog");
    // The ID here carries the button's style. Clicks are told apart by the caller's pointer in
    // setup, so buttons may share an ID, as bnext and binsert do.
    if (backButton != nullptr) backButton->setID(procedureButtonStyle(context, "cancellation"));
    if (nextButton != nullptr) nextButton->setID(procedureButtonStyle(context, "confirmation"));
    if (insertButton != nullptr) insertButton->setID(procedureButtonStyle(context, "confirmation"));
    if (profileList != nullptr) {
        // Rows are made at least as tall as the next button and the recommended button height, so
        // that a profile is as easy to hit as a button.
        const int rowHeight = std::max(nextButton != nullptr ? nextButton->getRelativePosition().getHeight() : 0,
                                       context->getRecommendedButtonHeight());
        profileList->setItemHeight(rowHeight);
        for (const auto& profile : profiles) profileList->addItem(profile->getLabel().c_str());
    }
    const core::rect<int> finalRect = screen->getSpecialRectangle("sfinal");
    const core::rect<int> altitudeRect = screen->getSpecialRectangle("saltitude");
    finalBox = addNumberEditBox(env, window, finalRect, finalRect.getHeight(), 0, 50, 5, 1, 10, -1);
    altitudeBox = addNumberEditBox(env, window, altitudeRect, altitudeRect.getHeight(), -2000, 30000, 1000, 100, 5000, -1);
    for (NumberEditBox* box : {finalBox, altitudeBox}) {
        box->getLargeDecrementButton()->setText(L"<<");
        box->getDecrementButton()->setText(L"<");
        box->getLargeIncrementButton()->setText(L">>");
        box->getIncrementButton()->setText(L">");
        box->getStaticText()->setDrawBackground(false);
    }
}

// Also serves the rebuild in OnScreenChanged, so it has to leave the object in a state from which
// initScreenRelated can start again. The number boxes were added to the window separately from the
// screen definition and are removed before the window goes.
void ApproachProcedureFactory::removeScreenRelated() {
    delete screen;
    screen = nullptr;
    if (finalBox != nullptr) finalBox->remove();
    if (altitudeBox != nullptr) altitudeBox->remove();
    removeProcedureWindow(window);
    // Cleared because initScreenRelated may return without a window; stale pointers would then
    // pass the null checks in setGUI, create and Create.
    finalBox = altitudeBox = nullptr;
    profileList = nullptr;
    backButton = helpButton = nextButton = insertButton = nullptr;
    descentRateText = nullptr;
}

// The widgets are made afresh, so a selected profile and entered numbers are not carried over.
// Create falls back to the first profile until a row is selected again.
void ApproachProcedureFactory::OnScreenChanged() {
    GeneralProcedureFactory::OnScreenChanged();
    removeScreenRelated();
    initScreenRelated();
}

// Adds an arrow at the offered runway end to the picture drawn by the base class. It needs the
// airport's sketch for the scale, and draws no arrow if the sketch, the runway, the texture or the
// drawer is unavailable.
void ApproachProcedureFactory::renderPreview(IndicatedProcedure* offer, core::rect<int> area) {
    GeneralProcedureFactory::renderPreview(offer, area);
    IChart* chart = dialogChart(context);
    IChartElement* element = offer != nullptr && chart != nullptr ? chart->getChartElement(offer->elementIndex) : nullptr;
    if (element == nullptr || element->getType() != IChartElement::AIRPORT) return;
    auto* airport = static_cast<AirportElement*>(element);
    const int runwayIndex = std::atoi(offer->parameters["RWY"].c_str());
    if (airport->sketch == nullptr || runwayIndex < 0 || runwayIndex >= static_cast<int>(airport->runways.size()) ||
        runArrowTexture == nullptr || context->drawer == nullptr)
        return;
    const float factor = airport->sketch->calculatePositionFactor(area);
    const int x1 = area.UpperLeftCorner.X, y1 = area.UpperLeftCorner.Y;
    const int x2 = area.LowerRightCorner.X, y2 = area.LowerRightCorner.Y;
    const int cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    Runway* runway = &airport->runways[static_cast<size_t>(runwayIndex)];
    // Anything but "0" means the second end, which agrees with setup, where only "0" selects the
    // first.
    const bool otherSide = offer->parameters["otherSide"] != "0";
    ChartPosition end0, end1;
    selectThreshholdPosition(airport, runway, true, end0);
    selectThreshholdPosition(airport, runway, false, end1);
    core::vector3d<double> first = ChartPosition2Vector3df64(airport->position, end0, 0.0, 10000.0);
    core::vector3d<double> second = ChartPosition2Vector3df64(airport->position, end1, 0.0, 10000.0);
    correctThreshholdPosition(runway, first, second);
    // The bearing from the first end to the second, negated for the drawer: a runway whose second
    // end lies due east gives -90 degrees. For the other end the arrow is turned round, here to
    // 90.
    double angle = -std::atan2(second.X - first.X, second.Z - first.Z) * core::RADTODEG64;
    if (otherSide) angle = Angle0to360(angle + 180.0);
    const core::vector3d<double>& threshold = otherSide ? second : first;
    // The airport's position is the origin and sits at the centre of the area. Z grows northwards
    // but screen Y grows downwards, hence the minus sign.
    const core::vector2d<int> at(cx + static_cast<int>(factor * threshold.X), cy + static_cast<int>(-factor * threshold.Z));
    // A fifth of the side of a square with the picture's area: 400 by 225 pixels give a root of
    // 300 and an arrow of 60.
    const int size = static_cast<int>(static_cast<int>(std::sqrt(static_cast<double>(x2 - x1) * (y2 - y1))) * 0.2);
    // The arrow's tip, a fifth of its height above the picture, on the threshold.
    context->drawer->draw(runArrowTexture, at, core::dimension2d<s32>(size, size), static_cast<f32>(angle),
                          core::vector2d<f32>(0.5f, -0.2f));
}

bool ApproachProcedureFactory::areProceduresPossible(IChartElement* element) {
    return element != nullptr && element->getType() == IChartElement::AIRPORT;
}

// Makes two offers per runway, one for each landing direction. The parameters are the link to
// renderPreview and setup, which parse them back: RWY is the index into the airport's runways, not
// its designator.
std::list<IndicatedProcedure> ApproachProcedureFactory::getPossibleProcedures(IChartElement* element,
                                                                             int elementIndex) {
    std::list<IndicatedProcedure> offers;
    if (!areProceduresPossible(element)) return offers;
    auto* airport = static_cast<AirportElement*>(element);
    for (size_t i = 0; i < airport->runways.size(); ++i) {
        const Runway& runway = airport->runways[i];
        for (int side = 0; side < 2; ++side) {
            std::string designator = side == 0 ? runway.designator0 : runway.designator1;
            // A runway end without a designator is labelled by its direction; the second end is
            // the reciprocal, so a direction of 70 is labelled from 250 there.
            if (designator.empty()) designator = dir2Label(static_cast<float>(runway.direction + 180 * side));
            IndicatedProcedure offer;
            offer.elementIndex = elementIndex;
            offer.label = "RWY " + designator + " Approach";
            offer.factory = this;
            offer.parameters["RWY"] = std::to_string(i);
            offer.parameters["otherSide"] = side == 0 ? "0" : "1";
            offers.push_back(offer);
        }
    }
    return offers;
}

// The elevation in feet of the airport in choice, or the unknownElevation marker if that index no
// longer leads to an airport. The marker is an ordinary int, so callers doing arithmetic depend on
// setup having turned away airports without an elevation.
int ApproachProcedureFactory::getElevation() {
    IChart* chart = dialogChart(context);
    IChartElement* element = chart != nullptr ? chart->getChartElement(choice.airportIndex) : nullptr;
    if (element == nullptr || element->getType() != IChartElement::AIRPORT) return AirportElement::unknownElevation;
    return static_cast<AirportElement*>(element)->elevation;
}

// Derives the rate from the height above the airport and the final length, rounded to 10 ft/NM.
// From 900 ft to 364 ft over 1 NM, 536 * 0.1 is 53.6, rounded to 54, so the rate is 540.
void ApproachProcedureFactory::updateDescentRate() {
    if (finalBox == nullptr || altitudeBox == nullptr) return;
    const int length = finalBox->getValue();
    // A final of no length has no gradient: the rate stays as it was.
    if (length != 0) descentRate = static_cast<int>(roundAway((altitudeBox->getValue() - getElevation()) * 0.1 / length)) * 10;
    if (descentRateText != nullptr)
        descentRateText->setText((L"=> Descent Rate: " + std::to_wstring(descentRate) + L" ft/NM").c_str());
}

// Runs the dialog for one offer and returns its answer: 0 for back, 1 for next, 2 for insert. An
// unknown elevation, a bad runway index or a lacking window also gives 0. It leaves its results in
// choice, descentRate and the widgets, where Create picks them up.
int ApproachProcedureFactory::setup(IndicatedProcedure& offer, IChartElement* element) {
    auto* airport = element != nullptr && element->getType() == IChartElement::AIRPORT ? static_cast<AirportElement*>(element)
                                                                                       : nullptr;
    if (airport == nullptr || airport->elevation == AirportElement::unknownElevation) {
        if (context != nullptr && context->device != nullptr)
            new CMBox(context->device, L"Error: Unknown elevation.", 0.75f, 0.75f, L"OK", nullptr);
        return 0;
    }
    // Has to precede setGUI, since getElevation reads this index.
    choice.airportIndex = offer.elementIndex;
    choice.runwayIndex = std::atoi(offer.parameters["RWY"].c_str());
    choice.firstEnd = offer.parameters["otherSide"] == "0";
    if (choice.runwayIndex < 0 || choice.runwayIndex >= static_cast<int>(airport->runways.size())) return 0;
    selectRunwayDirection(&airport->runways[choice.runwayIndex], choice.firstEnd, choice.landingDirection);
    descentRate = 500;
    if (window == nullptr) return 0;
    // Row 0 and profiles.front() must stay the same profile, or the list would show one and the
    // boxes another.
    if (profileList != nullptr) profileList->setSelected(0);
    profiles.front()->setGUI(this);
    setGeneralStandardValues();

    ProcedureDialogLoop loop;
    // The approach dialog keeps its window where it was built.
    loop.refitWindow = false;
    // Final length, altitude and rate depend on one another. Selecting a profile resets all three,
    // a new length keeps the rate and moves the altitude, and a new altitude keeps the length and
    // changes the rate.
    loop.onGuiEvent = [&](const SEvent& event, int& answer) {
        gui::IGUIElement* caller = event.GUIEvent.Caller;
        const gui::EGUI_EVENT_TYPE type = event.GUIEvent.EventType;
        if (type == gui::EGET_LISTBOX_CHANGED && caller == profileList && profileList->getSelected() >= 0 &&
            profileList->getSelected() < static_cast<int>(profiles.size())) {
            profiles[profileList->getSelected()]->setGUI(this);
        } else if (type == EGET_VALUE_CHANGED && caller == finalBox) {
            // With 364 ft elevation and 500 ft/NM, shortening the final to 8 NM gives 4364,
            // rounded to 4400 ft. The rate is deliberately not recomputed from the rounded
            // altitude, so rounding does not creep into it with repeated changes.
            altitudeBox->setValue(static_cast<int>(roundAway((getElevation() + descentRate * finalBox->getValue()) / 100.0)) *
                                  100);
        } else if (type == EGET_VALUE_CHANGED && caller == altitudeBox) {
            updateDescentRate();
        } else if (type == gui::EGET_BUTTON_CLICKED) {
            // Help leaves answer untouched, unlike the three buttons that set it.
            if (caller == backButton) answer = 0;
            if (caller == helpButton && context->screen != nullptr) context->screen->showHelpPage("ApproachProcedure.hti");
            if (caller == nextButton) answer = 1;
            if (caller == insertButton) answer = 2;
        }
    };
    return runProcedureDialog(context, window, backButton, loop);
}

// Builds the procedure from the present contents of the dialog, so it belongs after a setup that
// was confirmed and before the widgets are rebuilt.
IProcedure* ApproachProcedureFactory::Create() {
    int selected = profileList != nullptr ? profileList->getSelected() : 0;
    // A list box without a selection reports -1, which is mapped to the first profile.
    if (selected < 0 || selected >= static_cast<int>(profiles.size())) selected = 0;
    return profiles[selected]->create(this);
}

// Picks the class by the id that insertInIni stored under appId. An id that matches neither class
// gives null, so the caller has to check the result.
IProcedure* ApproachProcedureFactory::CreateFromIni(IChart* chart, IniFile* ini, const std::string& section,
                                                    unsigned index) {
    const std::string& id = ini->get(section, procedureKey(index, "appId"));
    if (id == FinalApproach::appId) return new FinalApproach(context, chart, ini, section, index, this);
    if (id == TrafficPatternApproach::appId) return new TrafficPatternApproach(context, chart, ini, section, index, this);
    return nullptr;
}

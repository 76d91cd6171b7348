// The intercept factory: offers, the setup dialog with its airway and radial modes, and the
// intercepts it makes.
#include <IGUIButton.h>
#include <IGUICheckBox.h>
#include <IGUIEditBox.h>
#include <IGUIEnvironment.h>
#include <IGUIListBox.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "chart/AirwayElement.h"
#include "chart/IChart.h"
#include "chart/IChartElement.h"
#include "chart/area/AreaTree.h"
#include "common/IniFile.h"
#include "common/mathUtils.h"
#include "common/utf8.h"
#include "core/Context.h"
#include "core/IScreenServices.h"
#include "core/Logger.h"
#include "fusion/Position_Data.h"
#include "gui/CMBox.h"
#include "gui/GUI.h"
#include "procedures/InterceptProcedure.h"
#include "procedures/ProcedureDialogs.h"
#include "procedures/ProcedureFactories.h"

using namespace irr;

namespace {

constexpr const char* landscapeDefinition = "media/GUI/intercept.gui";
constexpr const char* portraitDefinition = "media/GUI/intercept_portrait.gui";
// An airway ends at the fix when one of its end points lies this close (m).
constexpr double fixTolerance = 100.0;

// Checks the type before the static_cast, so null covers a missing chart, a missing element and an
// element of another kind. Callers keep chart indices instead of pointers and test the result on
// each use.
AirwayElement* airwayOf(IChart* chart, int index) {
    IChartElement* element = chart != nullptr ? chart->getChartElement(index) : nullptr;
    return element != nullptr && element->getType() == IChartElement::AIRWAY_SEGMENT ? static_cast<AirwayElement*>(element)
                                                                                      : nullptr;
}

// This helper and the next two accept null because a definition may lack an element; a missing
// check box counts as not ticked.
void setVisible(gui::IGUIElement* element, bool visible) {
    if (element != nullptr) element->setVisible(visible);
}

void setChecked(gui::IGUICheckBox* box, bool checked) {
    if (box != nullptr) box->setChecked(checked);
}

bool isChecked(gui::IGUICheckBox* box) {
    return box != nullptr && box->isChecked();
}

}  // namespace

// Walks the tree down to its leaves and appends the chart indices of airways with an end near the
// fix. result is neither cleared nor checked for duplicates, so an airway held by two leaves is
// appended twice; setup() folds such repeats through its label map. A null area ends its branch.
void appendAirwaysInVicinity(IChart* chart, IArea* area, ChartPosition fix, std::list<int>& result) {
    if (chart == nullptr || area == nullptr) return;
    if (!area->isLeaf()) {
        auto* node = dynamic_cast<AreaNode*>(area);
        if (node == nullptr) return;
        for (int child : node->getChildren()) appendAirwaysInVicinity(chart, chart->getArea(child), fix, result);
        return;
    }
    auto* leaf = dynamic_cast<AreaLeaf*>(area);
    if (leaf == nullptr) return;
    // staticData holds three values per element, the first at 3 * k. The bound asks for the whole
    // triple: k = 2 reads entry 6 but needs entry 8 to exist, so a short array ends the loop
    // early.
    for (size_t k = 0; k < leaf->elementIds.size() && 3 * k + 2 < leaf->staticData.size(); ++k) {
        // The low six bits of the first value are compared with the element type, which drops
        // other kinds before the chart lookup.
        if ((leaf->staticData[3 * k] & 63) != IChartElement::AIRWAY_SEGMENT) continue;
        AirwayElement* airway = airwayOf(chart, leaf->elementIds[k]);
        if (airway == nullptr) continue;
        if (calcDistance2(airway->start, fix) < fixTolerance || calcDistance2(airway->end, fix) < fixTolerance) {
            std::printf("Connected airway %s found.\n", airway->name.c_str());
            result.push_back(leaf->elementIds[k]);
        }
    }
}

InterceptProcedureFactory::InterceptProcedureFactory(Context* context) : GeneralProcedureFactory(context) {
    initScreenRelated();
}

InterceptProcedureFactory::~InterceptProcedureFactory() {
    removeScreenRelated();
}

// Builds the window, then looks up each widget by its id in the definition. It runs at
// construction and again after a screen change, and ends by resetting the dialog, so entered
// values do not survive a rebuild.
void InterceptProcedureFactory::initScreenRelated() {
    window = addProcedureWindow(context);
    if (window == nullptr) return;
    gui = buildProcedureScreen(context, window, landscapeDefinition, portraitDefinition, true);
    DefinitionElements elements(gui);
    airwayMode = elements.get<gui::IGUICheckBox>("cairway");
    radialMode = elements.get<gui::IGUICheckBox>("cradial");
    airwayCaption = elements.get<gui::IGUIStaticText>("tconnawy");
    airwayList = elements.get<gui::IGUIListBox>("lbox");
    airwayTo = elements.get<gui::IGUICheckBox>("cawyto");
    airwayFrom = elements.get<gui::IGUICheckBox>("cawyfrom");
    airwayOffsetCaption = elements.get<gui::IGUIStaticText>("tawyintoff");
    airwayOffset = elements.get<gui::IGUIEditBox>("eawyintoff");
    radialCaption = elements.get<gui::IGUIStaticText>("tradial");
    radialEdit = elements.get<gui::IGUIEditBox>("eradial");
    radialTo = elements.get<gui::IGUICheckBox>("cradto");
    radialFrom = elements.get<gui::IGUICheckBox>("cradfrom");
    radialOffsetCaption = elements.get<gui::IGUIStaticText>("tradintoff");
    radialOffset = elements.get<gui::IGUIEditBox>("eradintoff");
    backButton = elements.get<gui::IGUIButton>("back");
    helpButton = elements.get<gui::IGUIButton>("help");
    nextButton = elements.get<gui::IGUIButton>("next");
    insertButton = elements.get<gui::IGUIButton>("binsert");
    elements.report("intercept dialog");
    if (backButton != nullptr) backButton->setID(procedureButtonStyle(context, "cancellation"));
    if (nextButton != nullptr) nextButton->setID(procedureButtonStyle(context, "confirmation"));
    if (insertButton != nullptr) insertButton->setID(procedureButtonStyle(context, "confirmation"));
    if (airwayList != nullptr)
        airwayList->setItemHeight(std::max(backButton != nullptr ? backButton->getRelativePosition().getHeight() : 0,
                                           context->getRecommendedButtonHeight()));
    setDefaults();
    updateGuiVisibility();
}

// Undoes initScreenRelated() and may be called again without harm, since the pointers are null by
// then. The widgets go with the window, and the null tests elsewhere rely on their pointers being
// cleared here.
void InterceptProcedureFactory::removeScreenRelated() {
    delete gui;
    gui = nullptr;
    removeProcedureWindow(window);
    airwayMode = radialMode = airwayTo = airwayFrom = radialTo = radialFrom = nullptr;
    airwayCaption = airwayOffsetCaption = radialCaption = radialOffsetCaption = nullptr;
    airwayList = nullptr;
    airwayOffset = radialEdit = radialOffset = nullptr;
    backButton = helpButton = nextButton = insertButton = nullptr;
}

void InterceptProcedureFactory::OnScreenChanged() {
    GeneralProcedureFactory::OnScreenChanged();
    removeScreenRelated();
    initScreenRelated();
}

// Resets values, lists and widgets together. airwayIndices must stay in step with the lines of
// airwayList, so both are emptied here. Visibility is not touched, which is why both callers run
// updateGuiVisibility() afterwards.
void InterceptProcedureFactory::setDefaults() {
    elementIndex = 0;
    to = true;
    courseToElement = 0.0;
    interceptOffset = 45.0;
    airwayLabels.clear();
    airwayIndices.clear();
    if (airwayList != nullptr) airwayList->clear();
    setChecked(airwayMode, true);
    setChecked(radialMode, false);
    setChecked(airwayTo, true);
    setChecked(airwayFrom, false);
    setChecked(radialTo, true);
    setChecked(radialFrom, false);
    if (airwayOffset != nullptr) airwayOffset->setText(L"45");
    if (radialEdit != nullptr) radialEdit->setText(L"0");
    if (radialOffset != nullptr) radialOffset->setText(L"45");
}

// Shows the widgets of the ticked mode and hides the others. checkOneOfPair() keeps the two modes
// exclusive, so the groups do not show at once.
void InterceptProcedureFactory::updateGuiVisibility() {
    const bool airways = isChecked(airwayMode);
    for (gui::IGUIElement* e : std::initializer_list<gui::IGUIElement*>{airwayCaption, airwayList, airwayTo, airwayFrom,
                                                                        airwayOffsetCaption, airwayOffset})
        setVisible(e, airways);
    const bool radial = isChecked(radialMode);
    for (gui::IGUIElement* e : std::initializer_list<gui::IGUIElement*>{radialCaption, radialEdit, radialTo, radialFrom,
                                                                        radialOffsetCaption, radialOffset})
        setVisible(e, radial);
}

bool InterceptProcedureFactory::areProceduresPossible(IChartElement* element) { return isPointFix(element); }

// One offer covers both modes; the airway or radial is chosen later in setup(), which takes only
// the element index from the offer.
std::list<IndicatedProcedure> InterceptProcedureFactory::getPossibleProcedures(IChartElement* element,
                                                                               int elementIndex) {
    if (!areProceduresPossible(element)) return {};
    IndicatedProcedure offer;
    offer.elementIndex = elementIndex;
    offer.label = "Intercept Airway/Radial";
    offer.factory = this;
    return {offer};
}

// Fills the airway list for the fix, runs the dialog and leaves the chosen course, offset and
// direction in the members for Create(). Returns 0 for cancelled, 1 for the next button and 2 for
// the insert button.
int InterceptProcedureFactory::setup(IndicatedProcedure& offer, IChartElement* /*element*/) {
    setDefaults();
    setGeneralStandardValues();
    // Has to follow setDefaults(), which sets elementIndex to 0.
    elementIndex = offer.elementIndex;
    updateGuiVisibility();

    // The fix: the element's position, else the own position, else (0, 0).
    ChartPosition fix;
    const auto* position = defaultSensorRecord<Position_Data>(ISensorData::POSITION);
    if (position != nullptr) fix = {position->longitude, position->latitude};
    IChart* chart = dialogChart(context);
    IChartElement* fixElement = chart != nullptr ? chart->getChartElement(elementIndex) : nullptr;
    if (fixElement != nullptr) fix = fixElement->getPosition();

    // The airways that end at the fix, searched 20 NM around it.
    std::list<int> found;
    if (chart != nullptr) {
        constexpr double halfHeight = 0.3331086817884572;  // 37040 m in degrees
        // A degree of longitude shrinks with the cosine of the latitude, so the box widens in
        // degrees to keep its width in metres: 0.333 degrees each way at the equator, 0.666 at
        // latitude 60. Nearer the poles than 89.9 degrees the cosine approaches zero, so the value
        // for 89.9 is kept: 0.3331 / cos(89.9) = 190.857.
        const double halfWidth = fix.latitude >= -89.9 && fix.latitude <= 89.9
                                     ? 74080.0 / std::cos(fix.latitude / 57.29577950560105) / 111194.940345393 * 0.5
                                     : 190.85733515763965;
        const ChartPosition northWest{Angle0to360(fix.longitude - halfWidth), Angle0to360(fix.latitude + halfHeight)};
        const ChartPosition southEast{Angle180(fix.longitude + halfWidth), fix.latitude - halfHeight};
        for (int leaf : chart->getOverlappingLeafes(northWest, southEast)) {
            IArea* area = chart->getArea(leaf);
            if (area != nullptr) appendAirwaysInVicinity(chart, area, fix, found);
        }
    }
    for (int index : found) {
        AirwayElement* airway = airwayOf(chart, index);
        if (airway == nullptr) continue;
        // Course along the airway away from the fix, measured from the end that lies there.
        // Without a fix element it stays -1 and the label reads "(Course -1)".
        double course = -1.0;
        if (fixElement != nullptr)
            course = calcDistance2(airway->start, fix) < fixTolerance ? calcBearing2(airway->start, airway->end)
                                                                       : calcBearing2(airway->end, airway->start);
        // Airways with the same name and rounded course share one label, so the last index found
        // replaces the earlier ones.
        airwayLabels[airway->name + " (Course " + std::to_string(std::lround(course)) + ")"] = index;
    }
    // Lines and indices are added in the same order, so that a selected line number can index
    // airwayIndices.
    for (const auto& entry : airwayLabels) {
        if (airwayList != nullptr) airwayList->addItem(convertUtf8ToWString(entry.first).c_str());
        airwayIndices.push_back(entry.second);
    }
    if (airwayList != nullptr && airwayList->getItemCount() > 0) airwayList->setSelected(0);
    if (window == nullptr) return 0;

    const auto message = [&](const wchar_t* text) {
        new CMBox(context->device, text, 0.75f, 0.75f, L"OK", nullptr);
    };
    // Unreadable text comes back as 0 and is therefore refused like an angle that is too small;
    // exactly 25 passes.
    const auto offsetTaken = [&](gui::IGUIEditBox* box) {
        interceptOffset = readDialogNumber(box != nullptr ? box->getText() : nullptr);
        if (interceptOffset >= 25.0) return true;
        message(L"The interception course offset must be >= 25\u00b0.");
        return false;
    };
    // True when the dialog may close with the values taken over.
    const auto accept = [&]() {
        if (isChecked(airwayMode)) {
            const int line = airwayList != nullptr ? airwayList->getSelected() : -1;
            if (line < 0 || line >= static_cast<int>(airwayIndices.size())) {
                message(L"You need to specify an airway.");
                return false;
            }
            AirwayElement* airway = airwayOf(dialogChart(context), airwayIndices[static_cast<size_t>(line)]);
            if (airway == nullptr) {
                if (logger != nullptr) logger->log(std::string("Error: Airway not found.\n"), 3, 0);
                else Logger::logStringConsole("Error: Airway not found.\n");
                return false;
            }
            // Along the airway towards the fix.
            courseToElement = calcDistance2(airway->end, fix) > calcDistance2(airway->start, fix)
                                  ? calcBearing2(airway->end, airway->start)
                                  : calcBearing2(airway->start, airway->end);
            // courseToElement now points at the fix, opposite to the course in the label: an
            // airway leaving the fix due east along the equator is listed with course 90 and gives
            // 270 here.
            if (!offsetTaken(airwayOffset)) return false;
            to = isChecked(airwayTo);
            return true;
        }
        // A radial points away from the fix, so the course to it is the reverse: radial 90 gives
        // 270, and radial 270 gives 450, wrapped to 90. An unreadable radial counts as 0 and gives
        // 180.
        courseToElement = Angle0to360(readDialogNumber(radialEdit != nullptr ? radialEdit->getText() : nullptr) + 180.0);
        if (!offsetTaken(radialOffset)) return false;
        to = isChecked(radialTo);
        return true;
    };
    ProcedureDialogLoop loop;
    loop.onGuiEvent = [&](const SEvent& event, int& answer) {
        gui::IGUIElement* caller = event.GUIEvent.Caller;
        if (event.GUIEvent.EventType == gui::EGET_CHECKBOX_CHANGED) {
            if (checkOneOfPair(caller, airwayMode, radialMode)) updateGuiVisibility();
            checkOneOfPair(caller, airwayTo, airwayFrom);
            checkOneOfPair(caller, radialTo, radialFrom);
        } else if (event.GUIEvent.EventType == gui::EGET_BUTTON_CLICKED) {
            // A missing button is a null pointer, so a null caller would match it and, in the case
            // of backButton, cancel the dialog.
            if (caller == nullptr) return;
            if (caller == backButton) {
                answer = 0;
            } else if (caller == helpButton) {
                if (context->screen != nullptr) context->screen->showHelpPage("Intercept.hti");
            } else if ((caller == nextButton || caller == insertButton) && accept()) {
                // Reached only when accept() took the values over; after a refusal answer is
                // unchanged and the dialog stays open.
                answer = caller == nextButton ? 1 : 2;
            }
        }
    };
    return runProcedureDialog(context, window, backButton, loop);
}

// Builds from what setup() left in the members, so call it after setup() has returned non-zero. A
// cancelled setup leaves defaults or half-entered values there.
IProcedure* InterceptProcedureFactory::Create() {
    return new InterceptProcedure(dialogChart(context), elementIndex, courseToElement, interceptOffset, to, this);
}

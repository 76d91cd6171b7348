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
#include "core/EventReceiver.h"
#include "core/IScreenServices.h"
#include "core/Logger.h"
#include "core/ScreenLoop.h"
#include "fusion/ISensor.h"
#include "fusion/Position_Data.h"
#include "gui/CMBox.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"
#include "gui/Skin.h"
#include "procedures/InterceptProcedure.h"
#include "procedures/ProcedureFactories.h"
#include "sensors/SensorManager.h"

using namespace irr;

namespace {

constexpr const char* landscapeDefinition = "media/GUI/intercept.gui";
constexpr const char* portraitDefinition = "media/GUI/intercept_portrait.gui";
// An airway ends at the fix when one of its end points lies this close (m).
constexpr double fixTolerance = 100.0;

IChart* chartOf(Context* context) {
    return context != nullptr && context->screen != nullptr ? context->screen->getChartContainer() : nullptr;
}

AirwayElement* airwayOf(IChart* chart, int index) {
    IChartElement* element = chart != nullptr ? chart->getChartElement(index) : nullptr;
    return element != nullptr && element->getType() == IChartElement::AIRWAY_SEGMENT ? static_cast<AirwayElement*>(element)
                                                                                      : nullptr;
}

// A number as the dialog reads it: what a stream takes from the start of the text, else 0.
double readNumber(const wchar_t* text) {
    try {
        return std::stod(convertWStringToUtf8String(text != nullptr ? text : L""));
    } catch (...) {
        return 0.0;
    }
}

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
    for (size_t k = 0; k < leaf->elementIds.size() && 3 * k + 2 < leaf->staticData.size(); ++k) {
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

void InterceptProcedureFactory::initScreenRelated() {
    if (context == nullptr || context->device == nullptr) return;
    IrrlichtDevice* device = context->device;
    gui::IGUIEnvironment* env = device->getGUIEnvironment();
    const core::dimension2du size = device->getVideoDriver()->getScreenSize();
    const core::rect<int> whole(0, 0, static_cast<int>(size.Width), static_cast<int>(size.Height));
    window = env->addWindow(whole, false, L"", nullptr, -1);
    window->grab();
    window->setDrawTitlebar(false);
    window->setVisible(false);
    window->getCloseButton()->setVisible(false);
    window->setDraggable(false);
    IniFile definition;
    readIniWithAssetSupport(device->getFileSystem(),
                            context->getPath(context->portrait ? portraitDefinition : landscapeDefinition), definition);
    gui = new GUI(env, &definition, whole, window, true);
    std::string missing;
    const auto element = [&](const char* id) {
        gui::IGUIElement* found = gui->getElement(id);
        if (found == nullptr) missing += std::string(missing.empty() ? "" : ", ") + id;
        return found;
    };
    airwayMode = static_cast<gui::IGUICheckBox*>(element("cairway"));
    radialMode = static_cast<gui::IGUICheckBox*>(element("cradial"));
    airwayCaption = static_cast<gui::IGUIStaticText*>(element("tconnawy"));
    airwayList = static_cast<gui::IGUIListBox*>(element("lbox"));
    airwayTo = static_cast<gui::IGUICheckBox*>(element("cawyto"));
    airwayFrom = static_cast<gui::IGUICheckBox*>(element("cawyfrom"));
    airwayOffsetCaption = static_cast<gui::IGUIStaticText*>(element("tawyintoff"));
    airwayOffset = static_cast<gui::IGUIEditBox*>(element("eawyintoff"));
    radialCaption = static_cast<gui::IGUIStaticText*>(element("tradial"));
    radialEdit = static_cast<gui::IGUIEditBox*>(element("eradial"));
    radialTo = static_cast<gui::IGUICheckBox*>(element("cradto"));
    radialFrom = static_cast<gui::IGUICheckBox*>(element("cradfrom"));
    radialOffsetCaption = static_cast<gui::IGUIStaticText*>(element("tradintoff"));
    radialOffset = static_cast<gui::IGUIEditBox*>(element("eradintoff"));
    backButton = static_cast<gui::IGUIButton*>(element("back"));
    helpButton = static_cast<gui::IGUIButton*>(element("help"));
    nextButton = static_cast<gui::IGUIButton*>(element("next"));
    insertButton = static_cast<gui::IGUIButton*>(element("binsert"));
    if (!missing.empty()) logLine("The intercept dialog's definition lacks " + missing);
    const auto styleOf = [&](const char* name) { return context->skin != nullptr ? context->skin->getButtonStyle(name) : -1; };
    if (backButton != nullptr) backButton->setID(styleOf("cancellation"));
    if (nextButton != nullptr) nextButton->setID(styleOf("confirmation"));
    if (insertButton != nullptr) insertButton->setID(styleOf("confirmation"));
    if (airwayList != nullptr)
        airwayList->setItemHeight(std::max(backButton != nullptr ? backButton->getRelativePosition().getHeight() : 0,
                                           context->getRecommendedButtonHeight()));
    setDefaults();
    updateGuiVisibility();
}

void InterceptProcedureFactory::removeScreenRelated() {
    delete gui;
    gui = nullptr;
    if (window != nullptr) {
        window->remove();
        window->drop();
    }
    window = nullptr;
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

bool InterceptProcedureFactory::areProceduresPossible(IChartElement* element) {
    if (element == nullptr) return false;
    switch (element->getType()) {
        case IChartElement::WAYPOINT:
        case IChartElement::NDB:
        case IChartElement::VOR:
            return true;
        default:
            return false;
    }
}

std::list<IndicatedProcedure> InterceptProcedureFactory::getPossibleProcedures(IChartElement* element,
                                                                               int elementIndex) {
    if (!areProceduresPossible(element)) return {};
    IndicatedProcedure offer;
    offer.elementIndex = elementIndex;
    offer.label = "Intercept Airway/Radial";
    offer.factory = this;
    return {offer};
}

int InterceptProcedureFactory::setup(IndicatedProcedure& offer, IChartElement* /*element*/) {
    setDefaults();
    setGeneralStandardValues();
    elementIndex = offer.elementIndex;
    updateGuiVisibility();

    // The fix: the element's position, else the own position, else (0, 0).
    ChartPosition fix;
    SensorManager* sensors = context != nullptr ? context->sensorManager : nullptr;
    ISensor* positionSensor = sensors != nullptr ? sensors->getDefaultSensor(ISensorData::POSITION) : nullptr;
    const auto* position = positionSensor != nullptr
                               ? dynamic_cast<const Position_Data*>(positionSensor->getData(ISensorData::POSITION))
                               : nullptr;
    if (position != nullptr) fix = {position->longitude, position->latitude};
    IChart* chart = chartOf(context);
    IChartElement* fixElement = chart != nullptr ? chart->getChartElement(elementIndex) : nullptr;
    if (fixElement != nullptr) fix = fixElement->getPosition();

    // The airways that end at the fix, searched 20 NM around it.
    std::list<int> found;
    if (chart != nullptr) {
        constexpr double halfHeight = 0.3331086817884572;  // 37040 m in degrees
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
        double course = -1.0;
        if (fixElement != nullptr)
            course = calcDistance2(airway->start, fix) < fixTolerance ? calcBearing2(airway->start, airway->end)
                                                                       : calcBearing2(airway->end, airway->start);
        airwayLabels[airway->name + " (Course " + std::to_string(std::lround(course)) + ")"] = index;
    }
    for (const auto& entry : airwayLabels) {
        if (airwayList != nullptr) airwayList->addItem(convertUtf8ToWString(entry.first).c_str());
        airwayIndices.push_back(entry.second);
    }
    if (airwayList != nullptr && airwayList->getItemCount() > 0) airwayList->setSelected(0);
    if (window == nullptr) return 0;

    window->setVisible(true);
    if (context->eventReceiver != nullptr) context->eventReceiver->setBackButton(backButton);
    context->device->getGUIEnvironment()->setFocus(window);

    const auto message = [&](const wchar_t* text) {
        new CMBox(context->device, text, 0.75f, 0.75f, L"OK", nullptr);
    };
    const auto offsetTaken = [&](gui::IGUIEditBox* box) {
        interceptOffset = readNumber(box != nullptr ? box->getText() : nullptr);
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
            AirwayElement* airway = airwayOf(chartOf(context), airwayIndices[static_cast<size_t>(line)]);
            if (airway == nullptr) {
                if (logger != nullptr) logger->log(std::string("Error: Airway not found.\n"), 3, 0);
                else Logger::logStringConsole("Error: Airway not found.\n");
                return false;
            }
            // Along the airway towards the fix.
            courseToElement = calcDistance2(airway->end, fix) > calcDistance2(airway->start, fix)
                                  ? calcBearing2(airway->end, airway->start)
                                  : calcBearing2(airway->start, airway->end);
            if (!offsetTaken(airwayOffset)) return false;
            to = isChecked(airwayTo);
            return true;
        }
        courseToElement = Angle0to360(readNumber(radialEdit != nullptr ? radialEdit->getText() : nullptr) + 180.0);
        if (!offsetTaken(radialOffset)) return false;
        to = isChecked(radialTo);
        return true;
    };
    // Two boxes that stand for one choice: the clicked one is checked.
    const auto pair = [](gui::IGUIElement* caller, gui::IGUICheckBox* a, gui::IGUICheckBox* b) {
        if (caller != a && caller != b) return false;
        setChecked(a, caller == a);
        setChecked(b, caller == b);
        return true;
    };

    int answer = -1;
    ScreenLoopOptions loop;
    loop.clearColour = video::SColor(0xFF808080);
    loop.keepRunning = [&] { return answer < 0; };
    loop.deviceFirst = true;
    loop.passStart = [&] {
        const core::dimension2du size = context->device->getVideoDriver()->getScreenSize();
        window->setRelativePosition(core::rect<int>(0, 0, static_cast<int>(size.Width), static_cast<int>(size.Height)));
    };
    loop.events = ModalEvents::AllQueued;
    loop.eventsToScreen = true;
    loop.onEvent = [&](const SEvent& event) {
        if (answer >= 0 || event.EventType != EET_GUI_EVENT || window == nullptr) return;
        gui::IGUIElement* caller = event.GUIEvent.Caller;
        if (event.GUIEvent.EventType == gui::EGET_CHECKBOX_CHANGED) {
            if (pair(caller, airwayMode, radialMode)) updateGuiVisibility();
            pair(caller, airwayTo, airwayFrom);
            pair(caller, radialTo, radialFrom);
        } else if (event.GUIEvent.EventType == gui::EGET_BUTTON_CLICKED) {
            if (caller == nullptr) return;
            if (caller == backButton) {
                answer = 0;
            } else if (caller == helpButton) {
                if (context->screen != nullptr) context->screen->showHelpPage("Intercept.hti");
            } else if ((caller == nextButton || caller == insertButton) && accept()) {
                answer = caller == nextButton ? 1 : 2;
            }
        }
    };
    loop.sensors = ScreenLoopOptions::SENSORS_AFTER_EVENTS;
    loop.stopAfterEvents = true;
    loop.onFrameWork = [&](int change) {
        if (change != 0) answer = 0;
        return change != 0;
    };
    loop.renderAfterGUI = true;
    loop.textInput = true;
    loop.screenshot = true;
    runScreenLoop(context, loop);
    if (window != nullptr) window->setVisible(false);
    return answer < 0 ? 0 : answer;
}

IProcedure* InterceptProcedureFactory::Create() {
    return new InterceptProcedure(chartOf(context), elementIndex, courseToElement, interceptOffset, to, this);
}

#include "sensors/PositionSimulationSensor.h"

#include <irrlicht.h>

#include <climits>
#include <cmath>

#include "fusion/Altitude_Data.h"
#include "fusion/Attitude_Data.h"
#include "gui/BeautifulListBox.h"
#include "gui/CMBox.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "fusion/GPS_Data.h"
#include "gui/GUI.h"
#include "gui/GUIUtils.h"
#include "fusion/GroundSpeed_Data.h"
#include "fusion/Heading_Data.h"
#include "core/IChartElementLookup.h"
#include "core/ICurrentAircraft.h"
#include "core/ISearchBoxHandler.h"
#include "core/IScreenServices.h"
#include "common/IniFile.h"
#include "common/Matrix3x3.h"
#include "fusion/Position_Data.h"
#include "core/ScreenLoop.h"
#include "sensors/SensorManager.h"
#include "gui/Skin.h"
#include "common/StringHelpers.h"
#include "common/UnitConverter.h"
#include "common/mathUtils.h"
#include "common/utf8.h"

using namespace irr;

namespace {

constexpr const char* kDefinitionPath = "media/GUI/simulation.gui";

// The skin's button style of that name as a GUI id (-1, the default look, when unknown).
void setButtonStyle(Context* context, gui::IGUIButton* button, const char* style) {
    if (button == nullptr || context->skin == nullptr) return;
    button->setID(context->skin->getButtonStyle(style));
}

}  // namespace

PositionSimulationSensor::PositionSimulationSensor(Context* context)
    : NullSensor(context->sensorManager), context(context) {
    initScreenRelated();
    searchHandler = context->createSearchBoxHandler();
}

PositionSimulationSensor::~PositionSimulationSensor() {
    delete searchHandler;
    removeScreen();
}

int PositionSimulationSensor::parseTrack(const std::wstring& text) {
    const int typed = convertStringTo<int>(convertWStringToUtf8String(text));
    return static_cast<int>(Angle0to360(static_cast<double>(typed)));
}

int PositionSimulationSensor::parseAltitude(const std::wstring& text, unsigned lengthUnit) {
    if (lengthUnit >= 5) return 0;
    const int typed = convertStringTo<int>(convertWStringToUtf8String(text));
    const double metres = std::round(static_cast<double>(typed) * units::UnitConverter::lengthFactors[0][lengthUnit]);
    // A huge number in a large unit would not fit: keep the nearest representable altitude.
    if (metres >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (metres <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(metres);
}

bool PositionSimulationSensor::Update() {
    if (firstPlacementPending && hasChartData()) {
        OnCalibrate();
        firstPlacementPending = false;
    }
    return false;
}

bool PositionSimulationSensor::hasChartData() {
    IChartElementLookup* chart = context->chartLookup.get();
    return chart != nullptr && chart->getStaticElementCount() > 0;
}

bool PositionSimulationSensor::getSelectedLocation(ChartPosition& position) {
    IChartElementLookup* chart = context->chartLookup.get();
    if (chart == nullptr || searchHandler == nullptr) return false;
    return chart->getElementPosition(searchHandler->getSelectedChartElement(), position);
}

bool PositionSimulationSensor::getCurrentAircraft(AircraftValues& aircraft) {
    return context->currentAircraft != nullptr && context->currentAircraft->getCurrentAircraftValues(aircraft);
}

void PositionSimulationSensor::initScreenRelated() {
    IrrlichtDevice* device = context->device;
    gui::IGUIEnvironment* env = device->getGUIEnvironment();
    const core::dimension2du size = device->getVideoDriver()->getScreenSize();
    const int w = static_cast<int>(size.Width);
    const int h = static_cast<int>(size.Height);

    IniFile definition;
    readIniWithAssetSupport(device->getFileSystem(), context->getPath(kDefinitionPath), definition);

    window = static_cast<gui::IGUIWindow*>(
        addWindowForRatio(env, &definition, core::rect<int>(0, 0, w, h * 7 / 8), false, nullptr, -1));
    // Our own reference: the pointer stays valid even if the GUI tree is cleared behind us.
    window->grab();
    window->setDraggable(false);
    const core::rect<int> area(10, 10, window->getRelativePosition().getWidth() - 20,
                               window->getRelativePosition().getHeight() - 20);
    screen = new GUI(env, &definition, area, window, false);

    destinationBox = static_cast<gui::IGUIEditBox*>(screen->getElement("edest"));
    recentButton = static_cast<gui::IGUIButton*>(screen->getElement("brecent"));
    trackBox = static_cast<gui::IGUIEditBox*>(screen->getElement("eheading"));
    startButton = static_cast<gui::IGUIButton*>(screen->getElement("bstart"));
    stopButton = static_cast<gui::IGUIButton*>(screen->getElement("bstop"));
    altitudeText = static_cast<gui::IGUIStaticText*>(screen->getElement("textaltitude"));
    altitudeBox = static_cast<gui::IGUIEditBox*>(screen->getElement("ealtitude"));

    // The list belongs to the window, which holds it.
    resultList = new BeautifulListBox(env, 4, 4, 10, 5, 0, window, screen->getSpecialRectangle("sdest"), -1, false);
    resultList->setItemHeight(context->getRecommendedButtonHeight());

    window->setVisible(false);
    setButtonStyle(context, stopButton, "cancellation");
    setButtonStyle(context, startButton, "confirmation");
    searchBoxNeedsBinding = true;
}

void PositionSimulationSensor::removeScreen() {
    delete screen;
    screen = nullptr;
    if (window != nullptr) {
        window->remove();
        window->drop();
    }
    window = nullptr;
    destinationBox = nullptr;
    recentButton = nullptr;
    resultList = nullptr;
    trackBox = nullptr;
    altitudeText = nullptr;
    altitudeBox = nullptr;
    startButton = nullptr;
    stopButton = nullptr;
}

void PositionSimulationSensor::OnScreenChanged() {
    removeScreen();
    initScreenRelated();
}

void PositionSimulationSensor::bindSearchBox() {
    if (searchHandler == nullptr) return;
    searchHandler->init(nullptr, 0, destinationBox, resultList, nullptr, nullptr, recentButton, nullptr, nullptr,
                        nullptr, nullptr, true);
}

void PositionSimulationSensor::showAndFocus() {
    window->setVisible(true);
    focusTargetBox(context->device, destinationBox);
}

bool PositionSimulationSensor::accept() {
    ChartPosition position;
    if (!getSelectedLocation(position)) {
        new CMBox(context->device, L"Error: No location selected.", 0.75f, 0.75f, L"OK", nullptr);
        return false;
    }
    const int track = parseTrack(trackBox ? trackBox->getText() : L"");
    const unsigned unit = context->unitConverter ? context->unitConverter->defaultUnits[units::ALTITUDE] : 0;
    const int altitude = parseAltitude(altitudeBox ? altitudeBox->getText() : L"", unit);
    setSimulation(position, track, altitude);
    if (searchHandler != nullptr) searchHandler->finish();
    return true;
}

bool PositionSimulationSensor::OnCalibrate() {
    if (firstPlacementPending || searchBoxNeedsBinding) {
        searchBoxNeedsBinding = false;
        bindSearchBox();
    }
    if (!hasChartData()) {
        new CMBox(context->device,
                  L"Error: No chart data installed.\nYou need to install chart data to use a location.", 0.75f, 0.75f,
                  L"OK", nullptr);
        return true;
    }

    IScreenServices* services = context->screen;
    const bool wasModal = services ? services->getMessagesHidden() : false;
    if (services) services->setMessagesHidden(true);
    showAndFocus();

    bool open = true;
    ScreenLoopOptions loop;
    loop.clearColour = video::SColor(255, 128, 128, 128);
    loop.keepRunning = [&] { return open; };
    loop.events = ModalEvents::UntilStopped;
    loop.eventsToScreen = true;
    loop.onEvent = [&](const SEvent& event) {
        if (searchHandler != nullptr) searchHandler->processEvent(event);
        if (event.EventType != EET_GUI_EVENT) return;
        // The screen may have been rebuilt meanwhile; compare with the current widgets only.
        if (screen) screen->Update(event.GUIEvent);
        const gui::EGUI_EVENT_TYPE kind = event.GUIEvent.EventType;
        if (kind != gui::EGET_BUTTON_CLICKED && kind != gui::EGET_EDITBOX_ENTER) return;
        gui::IGUIElement* caller = event.GUIEvent.Caller;
        if (caller == nullptr) return;
        if (caller == startButton || caller == destinationBox) {
            if (accept()) open = false;
        } else if (caller == stopButton) {
            open = false;
        }
    };
    loop.stopAfterEvents = true;
    loop.onFrameWork = [&](int screenChange) {
        if (screenChange == 1) {
            // Rebuilt for the new size: bind the search to the new widgets.
            searchBoxNeedsBinding = false;
            bindSearchBox();
            showAndFocus();
        }
        return false;
    };
    loop.renderBeforeGUI = true;
    loop.renderAfterGUI = true;
    loop.textInput = true;
    loop.screenshot = true;
    runScreenLoop(context, loop);

    if (window) window->setVisible(false);
    if (services) services->setMessagesHidden(wasModal);
    return true;
}

void PositionSimulationSensor::setSimulation(const ChartPosition& position, int track, int altitude) {
    auto* positionRecord = dynamic_cast<Position_Data*>(getData(ISensorData::POSITION));
    auto* headingRecord = dynamic_cast<Heading_Data*>(getData(ISensorData::HEADING));
    auto* altitudeRecord = dynamic_cast<Altitude_Data*>(getData(ISensorData::ALTITUDE));
    auto* gpsRecord = dynamic_cast<GPS_Data*>(getData(ISensorData::GPS));
    auto* attitudeRecord = dynamic_cast<Attitude_Data*>(getData(ISensorData::ATTITUDE));
    auto* speedRecord = dynamic_cast<GroundSpeed_Data*>(getData(ISensorData::GROUND_SPEED));
    if (!positionRecord || !headingRecord || !altitudeRecord || !gpsRecord || !attitudeRecord || !speedRecord) return;

    positionRecord->longitude = position.longitude;
    positionRecord->latitude = position.latitude;
    // The fix's availability flags stay as they were.
    gpsRecord->latitude = position.latitude;
    gpsRecord->longitude = position.longitude;
    gpsRecord->altitude = altitude;
    gpsRecord->groundTrack = track;

    altitudeRecord->altitude = altitude;
    headingRecord->heading = track;
    // Level flight along the track.
    attitudeRecord->orientation = createYawMatrix(track / kDegreesPerRadian);

    placed = true;

    // A profile without a cruising speed would give a negative ground speed: keep the record.
    AircraftValues aircraft;
    if (getCurrentAircraft(aircraft) && aircraft.Vno >= 0) {
        speedRecord->groundSpeed = aircraft.Vno;
        groundSpeedPlaced = true;
    }
}

bool PositionSimulationSensor::hasCurrentData(ISensorData::Type type) {
    switch (type) {
        case ISensorData::POSITION:
        case ISensorData::HEADING:
        case ISensorData::ALTITUDE:
        case ISensorData::GPS:
        case ISensorData::ATTITUDE:
            return placed;
        case ISensorData::GROUND_SPEED:
            return groundSpeedPlaced;
        default:
            return false;
    }
}

PositionSimulationSensorFactory::PositionSimulationSensorFactory(Context* context)
    : NoSetupGUISensorFactory("Position Simulation",
                              [] {
                                  std::vector<ISensorData::Type> types;
                                  for (int t = 0; t < ISensorData::TYPE_COUNT; ++t)
                                      types.push_back(static_cast<ISensorData::Type>(t));
                                  return types;
                              }()),
      context(context) {}

ISensor* PositionSimulationSensorFactory::Create() {
    return new PositionSimulationSensor(context);
}

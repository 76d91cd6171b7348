// What the map answers to the panel manager's notices: named panel events ("gotoPos", "zoom"),
// page changes, hiding of the panels' GUI and the usage profiles.
#include "map2d/Map2D.h"
#include "map2d/Map2DInternal.h"

#include <IGUIButton.h>
#include <IGUIElement.h>
#include <IGUIEnvironment.h>
#include <IGUIWindow.h>
#include <IrrlichtDevice.h>

#include <iostream>
#include <sstream>

#include "common/mathUtils.h"
#include "common/timing.h"
#include "core/Context.h"
#include "panels/PanelManager.h"
#include "panels/UsageProfileOptions.h"

using namespace map2d_internal;

namespace {

// Whether the element is visible and is, or holds at any depth, a visible window.
bool existsVisibleWindow(irr::gui::IGUIElement* element) {
    if (element == nullptr || !element->isVisible()) return false;
    if (element->getType() == irr::gui::EGUIET_WINDOW) return true;
    for (irr::gui::IGUIElement* child : element->getChildren())
        if (existsVisibleWindow(child)) return true;
    return false;
}

// A decimal text as the stream reads it; 0 when it does not start with a number.
double readNumber(const std::string& text) {
    std::istringstream stream(text);
    double value = 0.0;
    if (!(stream >> value)) return 0.0;
    return value;
}

// The map's display options in the order of the settings keys.
struct OptionField {
    const char* key;
    bool Map2D::MapOptions::*flag;
};
const OptionField optionFields[24] = {
    {"terrainEnable", &Map2D::MapOptions::terrainEnable},
    {"lowObstacles", &Map2D::MapOptions::lowObstacles},
    {"chartElements", &Map2D::MapOptions::chartElements},
    {"descriptions", &Map2D::MapOptions::descriptions},
    {"privateAirports", &Map2D::MapOptions::privateAirports},
    {"heliports", &Map2D::MapOptions::heliports},
    {"glider", &Map2D::MapOptions::glider},
    {"closed", &Map2D::MapOptions::closed},
    {"succeedingProcedures", &Map2D::MapOptions::succeedingProcedures},
    {"lowIFR", &Map2D::MapOptions::lowIFR},
    {"highIFR", &Map2D::MapOptions::highIFR},
    {"airspaces", &Map2D::MapOptions::airspaces},
    {"irrelevant", &Map2D::MapOptions::irrelevant},
    {"marks", &Map2D::MapOptions::marks},
    {"airways", &Map2D::MapOptions::airways},
    {"taxiways", &Map2D::MapOptions::taxiways},
    {"highways", &Map2D::MapOptions::highways},
    {"railways", &Map2D::MapOptions::railways},
    {"water", &Map2D::MapOptions::water},
    {"coastlines", &Map2D::MapOptions::coastlines},
    {"countryborders", &Map2D::MapOptions::countryborders},
    {"pois", &Map2D::MapOptions::pois},
    {"cities", &Map2D::MapOptions::cities},
    {"peaks", &Map2D::MapOptions::peaks},
};

}  // namespace

void Map2D::processPanelEvent(const std::string& name,
                              const std::unordered_map<std::string, std::string>& parameters) {
    if (name == "gotoPos") {
        if (viewMode == TRACK_UP) return;
        const auto longitude = parameters.find("longitude");
        const auto latitude = parameters.find("latitude");
        if (longitude == parameters.end() || latitude == parameters.end()) return;
        viewMode = INTERACTIVE;
        lastInteractionMs = static_cast<uint32_t>(getMilliSecs());
        ChartPosition position{readNumber(longitude->second), readNumber(latitude->second)};
        if (PanelManager* panels = panelsOf(*this)) panels->setInterestingPoint(&position);
        panOffset.longitude = Angle0to360(position.longitude - aircraftPosition.longitude);
        panOffset.latitude = position.latitude - aircraftPosition.latitude;
        liveDragOffset = ChartPosition();
    } else if (name == "zoom") {
        irr::gui::IGUIEnvironment* gui = guiEnvironment != nullptr ? guiEnvironment
                                         : device != nullptr       ? device->getGUIEnvironment()
                                                                   : nullptr;
        if (gui != nullptr && existsVisibleWindow(gui->getRootGUIElement())) return;
        const auto increment = parameters.find("increment");
        if (increment == parameters.end()) return;
        modifyZoom(increment->second == "1" ? 1.5 : 2.0 / 3.0, true, true);
    }
}

void Map2D::OnPageChange() {
    OnHideGUI();
    redrawRequested = true;
    // The targets may be lent to a panel of the other page meanwhile.
    forgetCoverage();
    removeLongTapWin();
}

void Map2D::OnHideGUI() {
    if (viewMode == INTERACTIVE || viewMode == DRAGGING) {
        viewMode = savedMode;
        mouseSpeed.set(0.0, 0.0);
    }
    selectedRow = 0;
    tapArmed = false;
    if (optionsWindow != nullptr) optionsWindow->setVisible(false);
    for (irr::gui::IGUIButton* button :
         {menuButton, settingsButton, helpButton, addElementButton, menuCloseButton, infoButton, directButton})
        if (button != nullptr) button->setVisible(false);
}

void Map2D::applyOptimizedSettings(OptimizedSettings settings) {
    const int profile = static_cast<int>(settings);
    std::cout << "applyOptimizedSettings: " << profile << std::endl;
    if (profile == 0) {
        options = savedOptions;
    } else {
        if (profile >= 1 && profile <= 4)
            for (const OptionField& field : optionFields)
                options.*field.flag = usageprofiles::profileOptionValue(usageprofiles::map2DOptions, 24, field.key, profile);
        if (context != nullptr && static_cast<int>(context->getStyle2D()) == 2)
            bgType = usageprofiles::autoBackgroundType;
    }
    redrawRequested = true;
}

void Map2D::setButtonsVisibility(bool) {}

// The map's own GUI: its menu buttons, the options window (filled from and stored into the map's
// options), the help pages, the selection's info and direct buttons and the window that creates
// a user-made chart element at the view centre or at the aircraft.
#include "map2d/Map2D.h"
#include "map2d/Map2DInternal.h"

#include <IGUIButton.h>
#include <IGUICheckBox.h>
#include <IGUIComboBox.h>
#include <IGUIElement.h>
#include <IGUIEnvironment.h>
#include <IGUIStaticText.h>
#include <IGUIWindow.h>
#include <IrrlichtDevice.h>

#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>

#include "chart/ExtendedChart.h"
#include "chart/IChart.h"
#include "chart/IChartElement.h"
#include "chart/IChartElementFactory.h"
#include "core/Context.h"
#include "core/EventReceiver.h"
#include "core/IScreenServices.h"
#include "panels/IPanelFactory.h"
#include "panels/PanelManager.h"
#include "panels/UsageProfileOptions.h"
#include "procedures/ProcedureManager.h"

using namespace map2d_internal;

namespace {

// The options window's check boxes and the option each one edits.
struct OptionBox {
    const char* id;
    bool Map2D::MapOptions::*flag;
};
const OptionBox optionBoxes[] = {
    {"cterrain", &Map2D::MapOptions::terrainEnable},
    {"clowObstacles", &Map2D::MapOptions::lowObstacles},
    {"cchartElements", &Map2D::MapOptions::chartElements},
    {"cdescriptions", &Map2D::MapOptions::descriptions},
    {"cprivateAirports", &Map2D::MapOptions::privateAirports},
    {"cheliports", &Map2D::MapOptions::heliports},
    {"cglider", &Map2D::MapOptions::glider},
    {"cclosed", &Map2D::MapOptions::closed},
    {"csucceedingProcedures", &Map2D::MapOptions::succeedingProcedures},
    {"clowIFR", &Map2D::MapOptions::lowIFR},
    {"chighIFR", &Map2D::MapOptions::highIFR},
    {"cairways", &Map2D::MapOptions::airways},
    {"cairspaces", &Map2D::MapOptions::airspaces},
    {"cirrelevant", &Map2D::MapOptions::irrelevant},
    {"cmarks", &Map2D::MapOptions::marks},
    {"ctaxiways", &Map2D::MapOptions::taxiways},
    {"chighways", &Map2D::MapOptions::highways},
    {"crailways", &Map2D::MapOptions::railways},
    {"cwater", &Map2D::MapOptions::water},
    {"ccoastline", &Map2D::MapOptions::coastlines},
    {"cborder", &Map2D::MapOptions::countryborders},
    {"cpois", &Map2D::MapOptions::pois},
    {"ccities", &Map2D::MapOptions::cities},
    {"cpeaks", &Map2D::MapOptions::peaks},
};

// The check boxes shown only while "cchartElements" is ticked.
const char* const chartElementDependents[] = {"cdescriptions", "cprivateAirports", "cheliports", "cclosed",
                                              "cglider",       "ctaxiways",        "chighways",  "crailways",
                                              "cwater",        "ccoastline",       "cborder"};

// The options window's element of the identifier, or null when its screen definition has none.
irr::gui::IGUIElement* element(const Map2D& map, const char* id) {
    const auto found = map.optionsElements.find(id);
    return found != map.optionsElements.end() ? found->second : nullptr;
}

irr::gui::IGUICheckBox* checkBox(const Map2D& map, const char* id) {
    irr::gui::IGUIElement* e = element(map, id);
    return e != nullptr && e->getType() == irr::gui::EGUIET_CHECK_BOX ? static_cast<irr::gui::IGUICheckBox*>(e)
                                                                       : nullptr;
}

irr::gui::IGUIComboBox* comboBox(const Map2D& map, const char* id) {
    irr::gui::IGUIElement* e = element(map, id);
    return e != nullptr && e->getType() == irr::gui::EGUIET_COMBO_BOX ? static_cast<irr::gui::IGUIComboBox*>(e)
                                                                       : nullptr;
}

bool isChecked(const Map2D& map, const char* id) {
    irr::gui::IGUICheckBox* box = checkBox(map, id);
    return box != nullptr && box->isChecked();
}

void setVisible(const Map2D& map, const char* id, bool visible) {
    if (irr::gui::IGUIElement* e = element(map, id)) e->setVisible(visible);
}

void setText(const Map2D& map, const char* id, const std::wstring& text) {
    if (irr::gui::IGUIElement* e = element(map, id)) e->setText(text.c_str());
}

// The number at the start of an element's text, as the stream reads it; 0 when there is none.
template <typename T>
T leadingNumber(irr::gui::IGUIElement* e) {
    if (e == nullptr || e->getText() == nullptr) return T(0);
    std::wistringstream stream(e->getText());
    T value = T(0);
    if (!(stream >> value)) return T(0);
    return value;
}

int roundHalfAwayFromZero(double v) {
    return v < 0.0 ? -static_cast<int>(0.5 - v) : static_cast<int>(v + 0.5);
}

// The visibility of the controls that only matter while another one is ticked.
void updateDependentVisibility(const Map2D& map) {
    setVisible(map, "clowObstacles", isChecked(map, "cterrain"));
    setVisible(map, "enose", isChecked(map, "cnose"));
    const bool elements = isChecked(map, "cchartElements");
    for (const char* id : chartElementDependents) setVisible(map, id, elements);
    setVisible(map, "cairways", isChecked(map, "clowIFR") || isChecked(map, "chighIFR"));
}

void fillOptionsControls(Map2D& map) {
    if (irr::gui::IGUICheckBox* box = checkBox(map, "cnose")) box->setChecked(map.drawNose);
    setText(map, "enose", std::to_wstring(map.noseLength));
    for (const OptionBox& option : optionBoxes)
        if (irr::gui::IGUICheckBox* box = checkBox(map, option.id)) box->setChecked(map.options.*option.flag);
    setText(map, "eairspaces", std::to_wstring(map.airspacesBelow));
    setText(map, "etraffic", std::to_wstring(map.trafficFilterAlt));
    if (irr::gui::IGUIComboBox* combo = comboBox(map, "cbackground")) {
        for (irr::u32 i = 0; i < combo->getItemCount(); ++i)
            if (combo->getItemData(i) == static_cast<irr::u32>(map.bgType)) combo->setSelected(static_cast<irr::s32>(i));
    }
    setText(map, "tcurrenttextsize", std::to_wstring(roundHalfAwayFromZero(100.0 * map.textSize)) + L"%");
    // All dependents, not only the terrain's and the nose's: a usage profile may have changed
    // the options since the window was last shown.
    updateDependentVisibility(map);
}

// The controls into the map's options, both the live and the stored set.
void storeOptionsControls(Map2D& map) {
    if (irr::gui::IGUICheckBox* box = checkBox(map, "cnose")) map.drawNose = box->isChecked();
    if (irr::gui::IGUIElement* e = element(map, "enose")) map.noseLength = leadingNumber<int>(e);
    for (const OptionBox& option : optionBoxes) {
        if (irr::gui::IGUICheckBox* box = checkBox(map, option.id)) {
            map.options.*option.flag = box->isChecked();
            map.savedOptions.*option.flag = box->isChecked();
        }
    }
    if (irr::gui::IGUIElement* e = element(map, "tcurrenttextsize")) map.textSize = leadingNumber<float>(e) / 100.f;
    if (irr::gui::IGUIElement* e = element(map, "eairspaces")) map.airspacesBelow = leadingNumber<int>(e);
    if (irr::gui::IGUIElement* e = element(map, "etraffic")) map.trafficFilterAlt = leadingNumber<int>(e);
    if (irr::gui::IGUIComboBox* combo = comboBox(map, "cbackground")) {
        const irr::s32 selected = combo->getSelected();
        if (selected >= 0) map.bgType = static_cast<int>(combo->getItemData(static_cast<irr::u32>(selected)));
    }
}

// Hides the options window. The back key stops clicking its Cancel button and the focus leaves
// it: a hidden focused window would keep the map from panning, and a map rebuilt with the
// layout must leave no pointer to its old button behind.
void hideOptionsWindow(Map2D& map) {
    if (map.optionsWindow == nullptr) return;
    map.optionsWindow->setVisible(false);
    irr::gui::IGUIElement* cancel = element(map, "boptCancel");
    EventReceiver* receiver = map.context != nullptr ? map.context->eventReceiver : nullptr;
    if (receiver != nullptr && cancel != nullptr && receiver->getBackButton() == cancel) receiver->setBackButton(nullptr);
    irr::gui::IGUIEnvironment* gui = guiOf(map);
    if (gui == nullptr) return;
    for (irr::gui::IGUIElement* e = gui->getFocus(); e != nullptr; e = e->getParent()) {
        if (e == map.optionsWindow) {
            gui->setFocus(nullptr);
            break;
        }
    }
}

void showHelpPage(Map2D& map, const char* page) {
    if (PanelManager* panels = panelsOf(map)) panels->showHelpPage(page);
}

std::wstring positionText(const ChartPosition& position) {
    std::wostringstream text;
    text << std::fixed << std::setprecision(4) << L"Position:\n" << position.longitude << L"\u00b0 E\n"
         << position.latitude << L"\u00b0 N";
    return text.str();
}

void showCreationPosition(Map2D& map) {
    if (map.positionText == nullptr) return;
    const bool marked = map.markedPositionCheckBox == nullptr || map.markedPositionCheckBox->isChecked();
    map.positionText->setText(positionText(marked ? map.creationCentre : map.aircraftPosition).c_str());
}

// A click in the map's menu or dialogs ends the user's work with the map.
void endInteraction(Map2D& map) {
    if (map.viewMode != Map2D::INTERACTIVE) return;
    map.viewMode = map.savedMode;
    map.selectedRow = 0;
    map.tapArmed = false;
    map.longTapCandidate = false;
    map.mouseSpeed.set(0.0, 0.0);
}

bool is(irr::gui::IGUIElement* caller, const void* element) {
    return element != nullptr && caller == element;
}

}  // namespace

bool Map2D::processMapGUIEvent(const irr::SEvent::SGUIEvent& event) {
    if (processLangTapGUIEvents(event)) return true;
    irr::gui::IGUIElement* caller = event.Caller;

    if (event.EventType == irr::gui::EGET_CHECKBOX_CHANGED) {
        if (is(caller, markedPositionCheckBox) || is(caller, aircraftPositionCheckBox)) {
            auto* changed = static_cast<irr::gui::IGUICheckBox*>(caller);
            irr::gui::IGUICheckBox* other =
                caller == markedPositionCheckBox ? aircraftPositionCheckBox : markedPositionCheckBox;
            if (other != nullptr) other->setChecked(!changed->isChecked());
            showCreationPosition(*this);
        }
        updateDependentVisibility(*this);
        return true;
    }
    if (event.EventType != irr::gui::EGET_BUTTON_CLICKED) return true;

    if (is(caller, settingsButton)) {
        if (optionsWindow != nullptr) {
            optionsWindow->setVisible(true);
            if (irr::gui::IGUIElement* parent = optionsWindow->getParent()) parent->bringToFront(optionsWindow);
            irr::gui::IGUIElement* cancel = element(*this, "boptCancel");
            if (context != nullptr && context->eventReceiver != nullptr && cancel != nullptr &&
                cancel->getType() == irr::gui::EGUIET_BUTTON)
                context->eventReceiver->setBackButton(static_cast<irr::gui::IGUIButton*>(cancel));
            if (irr::gui::IGUIEnvironment* gui = guiOf(*this)) gui->setFocus(optionsWindow);
            fillOptionsControls(*this);
        }
    } else if (is(caller, menuButton)) {
        menuOpen = !menuOpen;
        return true;
    } else if (is(caller, menuCloseButton)) {
        menuOpen = false;
    } else if (is(caller, element(*this, "btextsizeminus")) || is(caller, element(*this, "btextsizeplus"))) {
        irr::gui::IGUIElement* size = element(*this, "tcurrenttextsize");
        int value = leadingNumber<int>(size);
        value += caller == element(*this, "btextsizeplus") ? 10 : -10;
        if (value < 10) value = 10;
        setText(*this, "tcurrenttextsize", std::to_wstring(value) + L"%");
    } else if (is(caller, element(*this, "boptCancel"))) {
        hideOptionsWindow(*this);
    } else if (is(caller, element(*this, "boptHelp"))) {
        showHelpPage(*this, "Map2DOptions.hti");
    } else if (is(caller, element(*this, "boptOk")) || is(caller, element(*this, "bapplyall"))) {
        const bool toAll = caller == element(*this, "bapplyall");
        storeOptionsControls(*this);
        hideOptionsWindow(*this);
        redrawRequested = true;
        if (context != nullptr) setProfilePreference(context, IPanel::DEFAULT);
        // Applying to all maps rebuilds the layout, which deletes this map: from here on only
        // locals are used, and the map's address serves only as the message's owner key.
        PanelManager* panels = panelsOf(*this);
        void* owner = this;
        if (panels != nullptr) {
            if (toAll) {
                const std::string kind = factory != nullptr ? factory->getName() : getName();
                panels->applyToConfiguration(
                    {{"FactoryName", kind}},
                    [this](IniFile* ini, const std::string& section) { applyCurrentConfiguration(ini, section); },
                    true);
            } else {
                panels->applyToConfiguration();
            }
            panels->setMessage(owner, std::string("Changes successfully saved in \"Custom\" profile."),
                               IScreenServices::GREY, 10000);
        }
        return false;
    } else if (is(caller, helpButton)) {
        showHelpPage(*this, "Map2D.hti");
    } else if (is(caller, infoButton)) {
        showSelectionDetails();
        return true;
    } else if (is(caller, directButton)) {
        return runDirectButton();
    } else if (is(caller, addElementButton)) {
        creationCentre = calcChartPositionFromScreenCoordinates(
            {static_cast<irr::f32>(viewportWidth / 2.0), static_cast<irr::f32>(viewportHeight / 2.0)}, false);
        if (createWindow != nullptr) {
            createWindow->setRelativePosition(createWindowRect);
            createWindow->setVisible(true);
            if (irr::gui::IGUIElement* parent = createWindow->getParent()) parent->bringToFront(createWindow);
        }
        if (aircraftPositionCheckBox != nullptr) aircraftPositionCheckBox->setChecked(false);
        if (markedPositionCheckBox != nullptr) markedPositionCheckBox->setChecked(true);
        showCreationPosition(*this);
    } else if (is(caller, createCloseButton)) {
        if (createWindow != nullptr) createWindow->setVisible(false);
    } else if (is(caller, createButton)) {
        const irr::s32 selected = elementTypeCombo != nullptr ? elementTypeCombo->getSelected() : -1;
        PanelManager* panels = panelsOf(*this);
        IChart* chart = panels != nullptr ? panels->getChart() : nullptr;
        if (selected >= 0 && chart != nullptr) {
            const auto type =
                static_cast<IChartElement::Type>(elementTypeCombo->getItemData(static_cast<irr::u32>(selected)));
            if (IChartElementFactory* elementFactory = chart->getChartElementFactory(type)) {
                const bool marked = markedPositionCheckBox == nullptr || markedPositionCheckBox->isChecked();
                ChartPosition position = marked ? creationCentre : aircraftPosition;
                // The editor runs its own frames; a screen change meanwhile would rebuild the
                // layout and delete this map under it, so it waits until the editor is closed.
                if (context != nullptr) context->grabResizeLock();
                elementFactory->edit(chart, true, 0, &position);
                if (context != nullptr) context->dropResizeLock();
                if (createWindow != nullptr) createWindow->setVisible(false);
            }
        }
    }
    endInteraction(*this);
    return true;
}
